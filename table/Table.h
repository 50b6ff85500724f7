#pragma once

// One table of the game: this player, the peer it plays against, and the match between them. It
// keeps the rules of play, the current peer (a copy of the game across the network, or the
// computer in this program) and what the peer's events mean; whoever sits at it (the main
// window, pentalink-bot's player) sees the table through TableView, as typed events.
// Plain C++: used on one thread, the one the hand-off delivers to.

#include "game/Game.h"
#include "game/Match.h"
#include "game/Score.h"
#include "net/Address.h"
#include "net/Listener.h"
#include "net/Events.h"
#include "table/Events.h"
#include "table/Peer.h"
#include "thread/Thread.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// What the table tells the one who sits at it.
class TableView {
public:
    virtual ~TableView() = default;

    // Whose turn it is: after the greeting, each move and the start of a match.
    virtual void turn(const Turn& t) = 0;
    // The match has ended: its result, its winning line and the score.
    virtual void ended(const Ended& e) = 0;
    // The peer has greeted.
    virtual void joined(const Joined& j) = 0;
    // The colours of the match that starts.
    virtual void sides(const Sides& s) = 0;
    // The greeted peer has left.
    virtual void left(const Left& l) = 0;
    // The connection's own news, a whole status line: its progress, the peer leaving, or its
    // failure.
    virtual void connectionNews(const std::string& text, bool failed) = 0;
    // A line for the chat log.
    virtual void showChat(const std::string& line) = 0;
    // The peer's last chat line went on: `line` stands in its place when it is still the last
    // line, else it is shown as a new one.
    virtual void chatContinued(const std::string& line) { showChat(line); }
    // The stones on the board have changed.
    virtual void showStones() = 0;
    // The stones and any banner are wiped: a match starts or the game stops.
    virtual void showEmptyBoard() = 0;
    // The peer did something a player looking elsewhere should notice.
    virtual void peerActivity() = 0;

    // For a player that is not a person; the defaults are what a window does.
    // Hosting: the game listens on this port.
    virtual void listening(int port) { (void)port; }
    // The peer's move is on the board.
    virtual void peerPlayed(int column, int row)
    {
        (void)column;
        (void)row;
    }
    // The next match has started on an empty board, asked for by either side.
    virtual void matchStarted() {}
    // What the home router made of our request to open the hosting port.
    virtual void routerReported(const std::string& line) { showChat(line); }
};

class Table : public net::Events {
public:
    // `handOff` delivers the connection threads' steps to the thread this table is used on.
    Table(TableView& view, std::shared_ptr<tk::HandOff> handOff);
    ~Table() override;
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // Releases every thread waiting in a hand-off, then stops and joins every connection thread.
    void close();

    // The player's settings, as the next connection reads them.
    const std::string& playerName() const { return playerName_; }
    void setPlayerName(const std::string& name) { playerName_ = name; }
    const std::string& joinAddress() const { return joinAddress_; }
    std::int32_t joinPort() const { return joinPort_; }

    // Game control; each one first stops the game that is on.
    // Hosts a game: listens at the address `lookup` gives, on `port` (0: the system chooses).
    void startHosting(const net::AddressLookup& lookup, std::int32_t port, const net::Hosting& hosting = {});
    // Joins the game at this address and port.
    void startJoining(const std::string& address, std::int32_t port);
    // Plays the computer in this program: our engine at `level` (1 to 5), or the external
    // Gomocup brain that `engine` starts, given as long a move as that level takes. `colourOf`
    // gives the player's colour (1 black, 0 white) in each match, numbered from 0.
    void playComputer(int level, const std::string& engine, std::function<int(int match)> colourOf);
    // Stops and forgets the current peer, and empties the board.
    void stopGame();
    bool isConnected() const;
    // A game is on: hosting or joining under way, or a peer connected.
    bool gameOn() const { return peer_ && !peer_->ended(); }
    // Against the computer, which this table's texts and Undo know.
    bool computer() const { return peer_ && peer_->computer(); }
    // Sends a chat line and logs it as ours.
    void sendChat(const std::string& text);
    // Ends the game once what was sent has left.
    void leave();

    // Play
    // This player chooses a cell (off the board: none): a move in our turn, or after a match
    // the request for the next.
    void choose(int column, int row);
    // Places our stone and sends it, when the match allows it; true when it was placed.
    bool play(int column, int row);
    // Asks the peer for the next match, which starts here at once.
    void askNext();
    // Undo: in our turn, where the peer allows it, our last move and the peer's reply leave
    // the board on both sides.
    bool canUndo() const;
    bool undo();
    // Writes whose turn it is; ends the match on a result.
    void updateStatus();

    bool over() const { return match_.over(); }
    bool myTurn() const { return board_.turn == board_.myColor; }
    game& board() { return board_; }
    const game& board() const { return board_; }
    Match& match() { return match_; }

    // The connection thread behind the current peer, if it is one across the network.
    net::Connection* current() const;
    // Ended by the peer or by a failure, and no longer connected.
    bool ended() const;
    // The current peer has stopped all its work.
    bool finished() const;
    bool isCurrent(const Peer& p) const { return peer_.get() == &p; }

    // The peer's events
    bool isCurrent(const net::Connection& c) const override;
    net::Settings settings() const override;
    void listening(int port) override;
    void routerReported(const std::string& line) override;
    void sideChosen(int color) override;
    void peerGreeted(const std::string& name) override;
    void peerMoved(int column, int row) override;
    void peerRestarted() override;
    void chatReceived(const std::string& line) override;
    void chatContinued(const std::string& line) override;
    void statusChanged(const std::string& text) override;
    void errorOccurred(const std::string& text) override;

private:
    friend struct MainWindowProbe; // the tests' view of the window's insides

    // Tells the view the colours of the match that starts.
    void tellSides();
    // After a stone: draws it and ends the match on a result.
    void showMove();
    // The match that has just ended, as the view is told it.
    Ended ending();
    // Stops the current peer, if any, and keeps it until all its work has ended: a thread may
    // be waiting for this one in a hand-off.
    void forgetCurrent();
    void setPeer(std::unique_ptr<Peer> peer, bool hosting);

    TableView& view_;
    std::shared_ptr<tk::HandOff> handOff_;
    game board_;
    Match match_{board_};
    std::unique_ptr<Peer> peer_;
    bool hosting_ = false; // the peer joined our game, rather than we its
    std::vector<std::unique_ptr<Peer>> retired_;
    std::string playerName_;
    std::string peerName_; // as its latest greeting gave it
    bool peerLeft_ = false; // the current peer's goodbye has been told
    Score score_;
    std::int32_t listenPort_ = 0;
    std::string joinAddress_;
    std::int32_t joinPort_ = 0;
};
