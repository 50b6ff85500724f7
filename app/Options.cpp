#include "app/Options.h"

#include "net/Address.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

Options readOptions(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription("Five in a row for two players over the network.");
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption address("address", "Host games on this IPv4 address instead of the computer's own.",
                                     "A.B.C.D");
    parser.addOption(address);
    const QCommandLineOption computer("computer", "Play against the computer on this computer.");
    parser.addOption(computer);
    const QCommandLineOption level("level", "How strongly the computer plays, 1 to 5 (default 4).", "L", "4");
    parser.addOption(level);
    const QCommandLineOption color("color", "Against the computer, play black, white, or alternate from match to match (default: the choice last made in the menu, at first alternate).",
                                   "black|white|alternate");
    parser.addOption(color);

    const auto bad = [&](const QString& text) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(text));
        std::exit(2);
    };
    if (!parser.parse(arguments))
        bad(parser.errorText());
    if (parser.isSet("help"))
        parser.showHelp(0);
    if (parser.isSet("version"))
        parser.showVersion();
    if (!parser.positionalArguments().isEmpty())
        bad("unexpected argument " + parser.positionalArguments().first());

    Options options{net::hostAddress};
    if (parser.isSet(address)) {
        const auto chosen = net::parseIPv4(parser.value(address).toStdString());
        if (!chosen)
            bad("--address needs a dotted IPv4 address such as 192.168.1.20, not \"" + parser.value(address) + "\"");
        options.hostLookup = net::fixedAddress(*chosen);
    }
    if (parser.isSet(level) && !parser.isSet(computer))
        bad("--level goes with --computer");
    if (parser.isSet(color) && !parser.isSet(computer))
        bad("--color goes with --computer");
    if (parser.isSet(computer)) {
        if (parser.isSet(color)) {
            options.side = computer::sideNamed(parser.value(color).toStdString());
            if (!options.side)
                bad("--color needs black, white or alternate, not \"" + parser.value(color) + "\"");
        }
        bool number = false;
        options.computerLevel = parser.value(level).toInt(&number);
        if (!number || options.computerLevel < 1 || options.computerLevel > 5)
            bad("--level needs a number from 1 to 5, not \"" + parser.value(level) + "\"");
    }
    return options;
}
