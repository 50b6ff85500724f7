#pragma once

#include "toolkit/CommandLine.h"
#include "game/Computer.h"
#include "net/Socket.h"

#include <QStringList>

// What the command line asks of the game.
struct Options {
    // Where hosting listens.
    net::AddressLookup hostLookup;
    // Play against the computer at this level (1 to 5); 0: no.
    int computerLevel = 0;
    // Host on this port for this run (0: the system chooses); none: the port in the settings.
    std::optional<std::int32_t> port;
    // Ask the home router to open the hosting port.
    bool mapPort = true;
    // The player's colour against the computer, when the command line chooses it.
    std::optional<computer::Side> side;
    // The computer is this external Gomocup brain's command line; empty: our engine.
    std::string engine;
};

// Play with `options`, or leave at once as the outcome says. Reading it needs a
// QCoreApplication but no display.
struct ParsedOptions : tk::Outcome {
    Options options;
};

// Reads the command line (program name first).
ParsedOptions readOptions(const QStringList& arguments);
