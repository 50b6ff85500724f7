#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace net {

class Connection;

// What the player set, as a connection thread reads it.
struct Settings {
    std::string playerName;
    std::int32_t serverPort = 0;
    std::string joinAddress;
    std::int32_t joinPort = 0;
    // How long a peer may leave what we sent unacknowledged, or stay silent to keep-alive
    // probes, before its machine counts as gone.
    std::chrono::seconds vanishAfter{30};
};

// What a peer reports to the table it plays at, which decides what it means for the game: a
// connection thread, or the computer in the program. A connection thread calls these only from
// inside a hand-off, that is on the user-interface thread while the connection thread waits, and
// only while it is the table's current connection (`settings` and `isCurrent` excepted).
class Events {
public:
    virtual ~Events() = default;

    // False once the table has stopped and forgotten the connection.
    virtual bool isCurrent(const Connection& c) const = 0;
    virtual Settings settings() const = 0;

    // Hosting: the game listens on this port (the one the system chose for port 0).
    virtual void listening(int port) { (void)port; }
    // Hosting: what the home router did with the port, as one line for the player.
    virtual void routerReported(const std::string& line) { (void)line; }
    // The side this connection plays: 1 black (the host), 0 white; black is to move.
    virtual void sideChosen(int color) = 0;
    // The peer has greeted with this name (each greeting, the first one answered).
    virtual void peerGreeted(const std::string& name) = 0;
    // The peer says it placed a stone on this cell (0 to 14 each); the table judges it.
    virtual void peerMoved(int column, int row) = 0;
    // The peer asks for the next match.
    virtual void peerRestarted() = 0;
    virtual void chatReceived(const std::string& line) = 0;
    // The rest of the peer's last chat text came after its line was shown: `line` is that line
    // whole, to stand in its place.
    virtual void chatContinued(const std::string& line) { chatReceived(line); }
    // A text for the status line, with its leading blank.
    virtual void statusChanged(const std::string& text) = 0;
    // The connection has failed; `text` is the whole status line (" Error: ...").
    virtual void errorOccurred(const std::string& text) = 0;
};

} // namespace net
