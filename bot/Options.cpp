/*
 * Turns the program's arguments into a Parsed: the options are declared, the toolkit reads them,
 * then combinations and ranges are checked while the values are copied into r.options. The mode is
 * settled first because most later checks depend on it. The first check that fails ends the parse,
 * so one mistake is reported at a time. An option that is not given mostly leaves its field at the
 * default Options holds.
 */
#include "bot/Options.h"

#include "toolkit/CommandLine.h"
#include "net/Address.h"
#include "net/Lookup.h"

#include <QCommandLineParser>

namespace bot {

namespace {

bool whole(const QString& s, int low, int high, int& n)
{
    // The number is stored before the range is tested, so n changes even on failure: "70000" for a
    // port leaves 70000 there, and text that is no number leaves 0. Callers must give up on false.
    bool ok = false;
    n = s.toInt(&ok);
    return ok && n >= low && n <= high;
}

} // namespace

Parsed parseOptions(const QStringList& arguments)
{
    QCommandLineParser p;
    p.setApplicationDescription("Plays Pentalink (five in a row) as a computer player: against a person over "
                                "the network, or as a Gomocup brain over standard input and output.");
    const QCommandLineOption host("host", "Host a game and wait for a player to join.");
    const QCommandLineOption address("address", "With --host: the IPv4 address to listen on (default: this computer's network address).", "A");
    const QCommandLineOption port("port", "The port to listen on (0: any free one) or to join (default 2002).", "P");
    const QCommandLineOption join("join", "Join the game hosted at A: an IPv4 address or a host name.", "A");
    const QCommandLineOption name("name", "The nickname shown to the other player (default \"Computer\").", "N");
    const QCommandLineOption level("level", "Strength 1 (weakest) to 5 (default 4); with --engine, the brain thinks as long a move as the level does.", "L");
    const QCommandLineOption threads("threads", "Search on N threads (default: one for each of the computer's cores).", "N");
    const QCommandLineOption games("games", "Leave after N matches (default: play until the other player leaves).", "N");
    const QCommandLineOption quiet("quiet", "Print nothing but errors.");
    const QCommandLineOption brain("brain", "Be a Gomocup brain on standard input and output.");
    const QCommandLineOption engine("engine", "Let the external Gomocup brain COMMAND choose the moves.", "COMMAND");
    const QCommandLineOption noUpnp("no-upnp", "With --host: do not ask the home router (UPnP, NAT-PMP) to open the port.");
    // For tests, which cannot wait the usual 10 s.
    QCommandLineOption greetingLimit("greeting-limit", "With --host: milliseconds a new connection has to greet.", "MS");
    greetingLimit.setFlags(QCommandLineOption::HiddenFromHelp);

    Parsed r;
    if (!tk::readCommandLine(p, {host, address, port, join, name, level, threads, games, quiet, brain, engine, noUpnp, greetingLimit}, arguments, r))
        return r;
    auto fail = [&r](const QString& message) {
        // Only the Outcome part of r is replaced; options filled in so far stay, and the caller
        // gets a copy.
        static_cast<tk::Outcome&>(r) = tk::mistake(message);
        return r;
    };
    // Counting refuses both none (0) and several: --host with --brain gives 2.
    const int modes = int(p.isSet(host)) + int(p.isSet(join)) + int(p.isSet(brain));
    if (modes != 1)
        return fail("choose one of --host, --join and --brain");

    Options& o = r.options;
    o.mode = p.isSet(brain) ? Options::Mode::Brain : p.isSet(host) ? Options::Mode::Host : Options::Mode::Join;
    const bool network = o.mode != Options::Mode::Brain;
    // --level and --threads are not in this list, so a brain accepts them.
    for (const QCommandLineOption* only : {&port, &name, &games, &quiet, &engine})
        if (!network && p.isSet(*only))
            return fail("--" + only->names().first() + " is for network play, not with --brain");
    if (p.isSet(address) && o.mode != Options::Mode::Host)
        return fail("--address is for --host");
    // The cast gives both pointers one type, which the braced list needs: greetingLimit is not
    // const, as its flags are set after construction.
    for (const QCommandLineOption* only : {&noUpnp, static_cast<const QCommandLineOption*>(&greetingLimit)})
        if (p.isSet(*only) && o.mode != Options::Mode::Host)
            return fail("--" + only->names().first() + " is for --host");
    o.mapPort = !p.isSet(noUpnp);
    if (p.isSet(greetingLimit) && !whole(p.value(greetingLimit), 1, 3600000, o.greetingLimit))
        return fail("the greeting limit must be a number of milliseconds from 1 to 3600000");

    o.address = o.mode == Options::Mode::Join ? p.value(join) : p.value(address);
    // A host to join may be a name, looked up when joining; digits and dots are an address.
    const bool byName = o.mode == Options::Mode::Join && !net::numeric(o.address.toStdString());
    if (o.mode == Options::Mode::Join && !byName && !net::parseIPv4(o.address.toStdString()))
        return fail("\"" + o.address + "\" is not an IPv4 address");
    if (o.mode == Options::Mode::Host) {
        std::string error;
        // Called without --address too, then with an empty string, so a host gets past here only
        // with a lookup set.
        o.hostLookup = net::listenLookup(o.address.toStdString(), error);
        if (!o.hostLookup)
            return fail("--address: " + QString::fromStdString(error));
    }
    if (p.isSet(port)) {
        // Port 0 means any free port to a host but names nothing to join, so --join with --port 0
        // is refused as outside 1 to 65535.
        const int low = o.mode == Options::Mode::Host ? 0 : 1;
        if (!whole(p.value(port), low, 65535, o.port))
            return fail("the port must be a number from " + QString::number(low) + " to 65535");
    }
    if (p.isSet(name)) {
        // Trimmed before the test, so a name of blanks alone is refused rather than shown as
        // nothing.
        o.name = p.value(name).trimmed();
        if (o.name.isEmpty())
            return fail("the name is empty");
    }
    if (p.isSet(level) && !whole(p.value(level), 1, 5, o.level))
        return fail("the level must be a number from 1 to 5");
    if (p.isSet(threads) && !whole(p.value(threads), 1, 256, o.threads))
        return fail("the number of threads must be from 1 to 256");
    // Asks whether the option was given, not what it holds, so even a value equal to the default
    // conflicts with --engine.
    if (p.isSet(threads) && p.isSet(engine))
        return fail("--threads is for the bot's own search, not with --engine");
    if (p.isSet(games) && !whole(p.value(games), 1, 1000000, o.games))
        return fail("the number of games must be at least 1");
    o.quiet = p.isSet(quiet);
    if (p.isSet(engine)) {
        o.engine = p.value(engine).trimmed();
        // An empty engine is how playNetwork recognises the bot's own player, so a blank command
        // let through would quietly play with that instead.
        if (o.engine.isEmpty())
            return fail("the engine command is empty");
    }
    return r;
}

} // namespace bot
