#pragma once

// What the command lines of both programs share: help, the version, a mistake, and how the
// program leaves with them.

#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

namespace tk {

// Leave at once with exitCode after printing `message` (help or the version on standard output
// with 0, a one-line mistake on standard error with 2); -1: go on and play.
struct Outcome {
    int exitCode = -1;
    QString message;
};

// Parses `arguments` (program name first) for `options` besides help and the version. False,
// with `leave` set, when the program leaves at once: for help, the version, an unknown option or
// a stray argument.
bool readCommandLine(QCommandLineParser& parser, const QList<QCommandLineOption>& options, const QStringList& arguments,
                     Outcome& leave);

// "program: what (see --help)", exit code 2.
Outcome mistake(const QString& what);

// Prints the outcome's message where it belongs; its exit code.
int leave(const Outcome& outcome);

} // namespace tk
