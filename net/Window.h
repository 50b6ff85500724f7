#pragma once

#include <cstdint>
#include <string>

class game;

namespace net {

class Connection;

// What the player set, as a connection thread reads it.
struct Settings {
    std::string playerName;
    std::int32_t serverPort = 0;
    std::string joinAddress;
    std::int32_t joinPort = 0;
};

// The window side of a connection. A connection thread calls these only from inside a
// hand-off, that is on the user-interface thread while the connection thread waits.
class Window {
public:
    virtual ~Window() = default;

    // False once the window has stopped and forgotten the connection: its hand-offs then
    // change nothing.
    virtual bool isCurrent(const Connection& c) const = 0;
    virtual Settings settings() const = 0;
    virtual game& board() = 0;
    virtual bool matchOver() const = 0;
    virtual void setStatus(const std::string& text) = 0;
    virtual void appendChat(const std::string& line) = 0;
    virtual void drawStones() = 0;
    virtual void updateStatus() = 0;
    virtual void newMatch() = 0;
    // The peer has moved, written or started the next match: the player should look.
    virtual void peerActivity() {}
};

} // namespace net
