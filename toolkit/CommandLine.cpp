/*
 * Turns a command line into either leave to go on or an Outcome that ends the program. When
 * readCommandLine returns false, the Outcome it filled is ready for leave, which prints it and
 * returns the exit code.
 */
#include "toolkit/CommandLine.h"

#include <QCoreApplication>

#include <cstdio>

namespace tk {

bool readCommandLine(QCommandLineParser& parser, const QList<QCommandLineOption>& options, const QStringList& arguments,
                     Outcome& leave)
{
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addOptions(options);
    // The first matching branch wins: a parse error comes before help, and --help beside a stray
    // argument still shows the help.
    if (!parser.parse(arguments))
        leave = mistake(parser.errorText());
    else if (parser.isSet(help))
        leave = {0, parser.helpText()};
    else if (parser.isSet(version))
        leave = {0, QCoreApplication::applicationName() + " " + QCoreApplication::applicationVersion() + "\n"};
    else if (!parser.positionalArguments().isEmpty())
        leave = mistake("unexpected argument \"" + parser.positionalArguments().first() + "\"");
    else
        return true;
    return false;
}

Outcome mistake(const QString& what)
{
    return {2, QCoreApplication::applicationName() + ": " + what + " (see --help)"};
}

int leave(const Outcome& outcome)
{
    const QByteArray text = outcome.message.toLocal8Bit();
    std::FILE* to = outcome.exitCode == 0 ? stdout : stderr;
    std::fputs(text.constData(), to);
    // A mistake's text has no line end of its own; the version's has one.
    if (outcome.exitCode != 0)
        std::fputs("\n", to);
    return outcome.exitCode;
}

} // namespace tk
