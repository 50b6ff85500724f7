#pragma once

// One network game of the computer player: it sits at a table, as the window does, whose peer is
// a copy of the game across the network, and its Player (our engine or an external brain) thinks
// on a thread of its own, so that the connection is served while it thinks.

#include "player/Player.h"
#include "player/Thinker.h"
#include "net/Address.h"
#include "table/Table.h"
#include "thread/Thread.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace bot {

struct SessionConfig {
    bool hosting = false;
    net::AddressLookup hostLookup;     // hosting: where to listen
    net::Hosting hostOptions;          // hosting: the router and silent connections
    std::string joinAddress;           // joining: the host's IPv4 address or name
    int port = 2002;                   // hosting: 0 lets the system choose
    std::string name = "Computer";
    std::string hello;                 // said once the peer has greeted, unless empty
    int games = 0;                     // matches before leaving; 0: until the peer leaves
    // After a result, before asking for the next match; none: the peer asks.
    std::optional<std::chrono::milliseconds> nextMatchDelay{std::chrono::milliseconds(3000)};
    std::function<void(const std::string&)> say;      // one line per event
    std::function<void(const std::string&)> complain; // the error that ends the session
    // Hosting: the game listens on this port.
    std::function<void(int port)> listening;
    // Called at the end of each match with its moves in order and the winner's colour (-1: the
    // board is full).
    std::function<void(const std::vector<engine::Move>&, int winner)> matchEnded;
};

class Session : public TableView {
public:
    Session(Player& player, SessionConfig config);
    ~Session() override;

    // Plays until the peer leaves (0), the matches are played (0), stop() is called (0) or the
    // connection or the player fails (1, after complaining).
    int run();
    // From any thread: run() ends soon.
    void stop();

    // What the table shows: a computer player looks at the board, not at the pictures.
    void turn(const Turn&) override {}
    void ended(const Ended&) override {}
    void showChat(const std::string&) override {}
    void sides(const Sides&) override {}
    void left(const Left&) override {}
    void showStones() override {}
    void showEmptyBoard() override {}
    void peerActivity() override {}
    void listening(int port) override;
    void connectionNews(const std::string& text, bool failed) override;
    void joined(const Joined& j) override;
    void peerPlayed(int column, int row) override;
    void matchStarted() override;
    void routerReported(const std::string& line) override;

private:
    using Clock = std::chrono::steady_clock;

    void post(std::function<void()> step);
    void startMatch();
    void think(std::optional<engine::Move> peer);
    void thought(int match, bool ok, engine::Move m, const std::string& error);
    void settle();
    void finish(int code, const std::string& error = {});
    void say(const std::string& line) const;

    Player& player_;
    SessionConfig config_;
    std::shared_ptr<tk::HandOff> handOff_;

    // The event loop: steps posted by the connection's hand-offs and by the thinker.
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> steps_;
    bool done_ = false;
    int code_ = 0;

    // Used on the loop's thread only.
    Table table_{*this, handOff_};
    int matchId_ = 0;
    bool thinking_ = false;
    bool greeted_ = false;
    int played_ = 0;
    std::optional<Clock::time_point> nextMatchAt_;
    std::optional<Clock::time_point> leaveBy_; // leaving: the connection ends once its queue is sent

    // The Player's calls, in order; declared last, so that it goes first.
    tk::Running<Thinker> thinker_;
};

} // namespace bot
