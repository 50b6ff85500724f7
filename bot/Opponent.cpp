/*
 * Runs a computer player's Session over loopback on a thread of its own, with both public
 * constructors feeding one private constructor that fills the SessionConfig.
 */
#include "bot/Opponent.h"

#include "bot/Session.h"
#include "net/Address.h"

namespace bot {

Opponent::Opponent(int level, int port, bool hello) : Opponent(level, false, port, {}, hello) {}

Opponent::Opponent(int level, std::function<void(int port)> listening, bool hello)
    : Opponent(level, true, 0, std::move(listening), hello)
{
}

Opponent::Opponent(int level, bool hosting, int port, std::function<void(int)> listening, bool hello)
    : player_(ownPlayer(level))
{
    SessionConfig config;
    config.hosting = hosting;
    config.hostLookup = net::loopbackAddress();
    config.joinAddress = "127.0.0.1";
    config.port = port;
    config.listening = std::move(listening);
    config.nextMatchDelay.reset();
    if (hello)
        config.hello = "Hello! I play at level " + std::to_string(level) + ".";
    session_ = std::make_unique<Session>(*player_, std::move(config));
    // Started last, since the thread uses the session, and the session the player, as soon as it
    // runs.
    thread_ = std::thread([this] { session_->run(); });
}

Opponent::~Opponent()
{
    // Stop comes before join, which would otherwise wait for the game to end by itself.
    session_->stop();
    thread_.join();
}

void Opponent::takeBack(int moves)
{
    session_->takeBack(moves);
}

} // namespace bot
