// pentalink-bot: a computer player for Pentalink, over the network or as a Gomocup brain.
#include "bot/Brain.h"
#include "bot/Network.h"
#include "bot/Options.h"

#include <QCoreApplication>

#include <iostream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("pentalink-bot");
    QCoreApplication::setApplicationVersion(PENTALINK_VERSION);
    const bot::Parsed parsed = bot::parseOptions(QCoreApplication::arguments());
    if (parsed.exitCode >= 0)
        return bot::leave(parsed);
    if (parsed.options.mode == bot::Options::Mode::Brain) {
        std::ios::sync_with_stdio(false);
        return bot::runBrain(std::cin, std::cout, parsed.options.level);
    }
    return bot::playNetwork(parsed.options);
}
