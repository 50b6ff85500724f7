#pragma once

// The command line of pentalink-bot, read with Qt's parser and checked.

#include "toolkit/CommandLine.h"
#include "net/Address.h"

#include <QString>
#include <QStringList>

namespace bot {

struct Options {
    enum class Mode { Brain, Host, Join };
    Mode mode = Mode::Brain;
    QString address;            // host: the IPv4 address to listen on (empty: any); join: the host's
    net::AddressLookup hostLookup = net::hostAddress; // host: where it listens, from the address
    int port = 2002;            // host: 0 lets the system choose
    QString name = "Computer";
    int level = 4;              // 1..5: our engine's strength, or an external brain's time a move
    int threads = 0;            // our engine's search threads; 0: one for each of the computer's cores
    int games = 0;              // matches to play before leaving; 0: until the peer leaves
    bool quiet = false;
    QString engine;             // an external brain's command line instead of our engine
    bool mapPort = true;        // host: ask the home router to open the port
    int greetingLimit = 10000;  // host: milliseconds a new connection has to greet
};

// What the command line asks for: run with `options` (exitCode -1), or exit at once with
// exitCode after printing `message` (help or version on standard output with 0, a one-line
// error on standard error with 2).
struct Parsed : tk::Outcome {
    Options options;
};

Parsed parseOptions(const QStringList& arguments);

} // namespace bot
