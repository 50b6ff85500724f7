#include "bot/Opponent.h"

#include "bot/Session.h"

namespace bot {

Opponent::Opponent(int level, int port) : player_(ownPlayer(level))
{
    SessionConfig config;
    config.joinAddress = "127.0.0.1";
    config.port = port;
    config.hello = "Hello! I play at level " + std::to_string(level) + ".";
    session_ = std::make_unique<Session>(*player_, std::move(config));
    thread_ = std::thread([this] { session_->run(); });
}

Opponent::~Opponent()
{
    session_->stop();
    thread_.join();
}

} // namespace bot
