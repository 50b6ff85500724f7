#pragma once

#include <functional>
#include <memory>
#include <thread>

namespace bot {

class Player;
class Session;

// A computer player in this process, on a thread of its own, in a game on this computer's
// loopback address. It never asks for the next match: the player does, with a click. Going,
// it leaves the game and joins its thread.
class Opponent {
public:
    // Joins the game hosted here on `port`, and so plays white.
    Opponent(int level, int port, bool hello);
    // Hosts, and so plays black, on a port the system chooses; `listening` is told the port
    // from the opponent's thread.
    Opponent(int level, std::function<void(int port)> listening, bool hello);
    ~Opponent();
    Opponent(const Opponent&) = delete;
    Opponent& operator=(const Opponent&) = delete;

    // The player takes back a move and the reply to it (see Session::takeBack).
    void takeBack(int moves);

private:
    Opponent(int level, bool hosting, int port, std::function<void(int)> listening, bool hello);

    std::unique_ptr<Player> player_;
    std::unique_ptr<Session> session_;
    std::thread thread_;
};

} // namespace bot
