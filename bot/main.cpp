// pentalink-bot: a computer player for Pentalink, over the network or as a Gomocup brain.
#include "bot/Brain.h"
#include "bot/Network.h"
#include "bot/Options.h"

#include <QCoreApplication>

#include <algorithm>
#include <iostream>
#include <thread>

int main(int argc, char* argv[])
{
    // Must exist before QCoreApplication::arguments() is called below.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("pentalink-bot");
    QCoreApplication::setApplicationVersion(PENTALINK_VERSION);
    const bot::Parsed parsed = bot::parseOptions(QCoreApplication::arguments());
    if (parsed.exitCode >= 0)
        return tk::leave(parsed);
    bot::Options options = parsed.options;
    // hardware_concurrency() may return 0 when the count is unknown; the maximum with 1 then still
    // gives one search thread.
    if (options.threads == 0)
        options.threads = int(std::max(1u, std::thread::hardware_concurrency()));
    if (options.mode == bot::Options::Mode::Brain) {
        // Has to come before the first input or output; afterwards C stdio must not be mixed with
        // these streams.
        std::ios::sync_with_stdio(false);
        return bot::runBrain(std::cin, std::cout, options.level, options.threads);
    }
    return bot::playNetwork(options);
}
