#include "bot/Network.h"

#include "bot/Player.h"
#include "bot/Session.h"
#include "engine/Engine.h"

#include <cstdio>

namespace bot {

int playNetwork(const Options& options)
{
    std::string error;
    const auto turnTime = engine::levelLimits(options.level).time;
    std::unique_ptr<Player> player = options.engine.isEmpty()
                                         ? ownPlayer(options.level)
                                         : externalPlayer(options.engine.toStdString(), turnTime, error);
    if (!player) {
        std::fprintf(stderr, "pentalink-bot: %s\n", error.c_str());
        return 1;
    }

    SessionConfig config;
    config.hosting = options.mode == Options::Mode::Host;
    config.hostLookup = options.hostLookup;
    config.joinAddress = options.address.toStdString();
    config.port = options.port;
    config.name = options.name.toLatin1().toStdString();
    if (options.engine.isEmpty())
        config.hello = "Hello! I play at level " + std::to_string(options.level) + ".";
    config.games = options.games;
    if (!options.quiet)
        config.say = [](const std::string& line) {
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        };
    config.complain = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    Session session(*player, std::move(config));
    return session.run();
}

} // namespace bot
