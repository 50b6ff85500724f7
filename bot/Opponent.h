#pragma once

#include <memory>
#include <thread>

namespace bot {

class Player;
class Session;

// A computer player in this process, on a thread of its own, that joins the game hosted on
// this computer's loopback address and port. Going, it leaves the game and joins its thread.
class Opponent {
public:
    Opponent(int level, int port);
    ~Opponent();
    Opponent(const Opponent&) = delete;
    Opponent& operator=(const Opponent&) = delete;

private:
    std::unique_ptr<Player> player_;
    std::unique_ptr<Session> session_;
    std::thread thread_;
};

} // namespace bot
