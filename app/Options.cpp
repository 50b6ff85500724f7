/*
 * Turns the program's arguments into the settings of one run. The toolkit parses them first; what
 * it accepts is then checked option by option, and the first mistake ends the reading with a
 * message in the outcome part of the result. Options about the computer player are refused without
 * --computer, so a slip is reported instead of being ignored.
 */
#include "app/Options.h"

#include "net/Address.h"

#include <QCommandLineParser>

ParsedOptions readOptions(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription("Five in a row for two players over the network.");
    const QCommandLineOption address("address", "Host games on this IPv4 address instead of the computer's own.",
                                     "A.B.C.D");
    const QCommandLineOption port("port", "Host games on this TCP port for this run (0: the system chooses one).", "P");
    const QCommandLineOption computer("computer", "Play against the computer on this computer.");
    const QCommandLineOption level("level", "How strongly the computer plays, 1 to 5 (default 4).", "L", "4");
    const QCommandLineOption noUpnp("no-upnp", "Do not ask the home router (UPnP, NAT-PMP) to open the port while hosting.");
    const QCommandLineOption color("color", "Against the computer, play black, white, or alternate from match to match (default: the choice last made in the menu, at first alternate).",
                                   "black|white|alternate");
    const QCommandLineOption engine("engine", "Against the computer, let the external Gomocup brain COMMAND play (its time a move is the level's).",
                                    "COMMAND");

    ParsedOptions r;
    if (!tk::readCommandLine(parser, {address, port, computer, level, noUpnp, color, engine}, arguments, r))
        return r;
    // Replaces only the outcome part of r and returns a copy; the options read so far stay in it.
    const auto bad = [&r](const QString& text) {
        static_cast<tk::Outcome&>(r) = tk::mistake(text);
        return r;
    };
    std::string error;
    r.options.hostLookup = net::listenLookup(parser.value(address).toStdString(), error);
    if (!r.options.hostLookup)
        return bad("--address: " + QString::fromStdString(error));
    r.options.mapPort = !parser.isSet(noUpnp);
    // Without --port the optional stays empty, which differs from 0. A value of 80x clears
    // `number`, and 70000 fails the range test.
    if (parser.isSet(port)) {
        bool number = false;
        const int p = parser.value(port).toInt(&number);
        if (!number || p < 0 || p > 65535)
            return bad("--port needs a number from 0 to 65535, not \"" + parser.value(port) + "\"");
        r.options.port = p;
    }
    // isSet() is false for a value that comes from the default, so the default level 4 does not
    // trip this.
    if (parser.isSet(level) && !parser.isSet(computer))
        return bad("--level goes with --computer");
    if (parser.isSet(color) && !parser.isSet(computer))
        return bad("--color goes with --computer");
    if (parser.isSet(engine) && !parser.isSet(computer))
        return bad("--engine goes with --computer");
    if (parser.isSet(computer)) {
        if (parser.isSet(color)) {
            r.options.side = computer::sideNamed(parser.value(color).toStdString());
            if (!r.options.side)
                return bad("--color needs black, white or alternate, not \"" + parser.value(color) + "\"");
        }
        if (parser.isSet(engine)) {
            // Trimmed first, so that a command of blanks counts as empty; an empty engine would
            // mean our own one.
            r.options.engine = parser.value(engine).trimmed().toStdString();
            if (r.options.engine.empty())
                return bad("the engine command is empty");
        }
        bool number = false;
        // Without --level this reads the default 4. Level 0 must be refused, as it stands for no
        // computer game.
        r.options.computerLevel = parser.value(level).toInt(&number);
        if (!number || r.options.computerLevel < 1 || r.options.computerLevel > 5)
            return bad("--level needs a number from 1 to 5, not \"" + parser.value(level) + "\"");
    }
    return r;
}
