#pragma once

// The one the table plays against. Whoever it is, a copy of the game across the network or the
// computer in this program, it tells the table what it did through the same events (the
// table's net::Events side), on the thread the table is used on, and only while it is the
// table's current peer.

#include "game/Game.h"

#include <string>
#include <vector>

namespace net {
class Connection;
}

class Peer {
public:
    virtual ~Peer() = default;

    // It has greeted and has not left or failed.
    virtual bool connected() const = 0;
    // Ended by leaving or by a failure.
    virtual bool ended() const = 0;
    // Our move, our chat text, our request for the next match.
    virtual void sendMove(int column, int row) = 0;
    virtual void sendChat(const std::string& text) = 0;
    virtual void askNext() = 0;
    // Ends the game once everything sent so far has left.
    virtual void leave() {}
    // Stops it soon, without waiting: the table keeps it until finished() says so.
    virtual void stop() = 0;
    virtual bool finished() const = 0;

    // The computer: its turn is its thinking, and its name greets once for the whole game.
    virtual bool computer() const { return false; }
    // Whether our last move and its reply may be taken back: over the network they may not, as
    // the connection has no message for it.
    virtual bool takesBack() const { return false; }
    // The stones taken back off the board, the latest first.
    virtual void takeBack(const std::vector<Stone>& taken) { (void)taken; }
    // The connection thread behind a network peer.
    virtual net::Connection* connection() const { return nullptr; }
};
