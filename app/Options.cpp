#include "app/Options.h"

#include <QCommandLineParser>
#include <QCoreApplication>

void readOptions(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate("main", "Five in a row for two players over the network."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.process(arguments);
}
