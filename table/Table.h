#pragma once

// One table of the game: this player, the peer across the current connection, and the match
// between them. It owns the rules of play, the connection threads and what their events mean;
// whoever sits at it (the main window, the computer player) sees the table through TableView.
// Plain C++: used on one thread, the one the hand-off delivers to.

#include "game/Game.h"
#include "game/Match.h"
#include "net/Address.h"
#include "net/Connection.h"
#include "net/Listener.h"
#include "net/Window.h"
#include "thread/Thread.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What the table tells the one who sits at it.
class TableView {
public:
    virtual ~TableView() = default;

    // The status line's text: the connection's progress, whose turn it is, a result.
    virtual void showStatus(const std::string& text) = 0;
    // A line for the chat log.
    virtual void showChat(const std::string& line) = 0;
    // The peer's last chat line went on: `line` stands in its place when it is still the last
    // line, else it is shown as a new one.
    virtual void chatContinued(const std::string& line) { showChat(line); }
    // The stones on the board have changed.
    virtual void showStones() = 0;
    // The stones and any banner are wiped: a match starts or the game stops.
    virtual void showEmptyBoard() = 0;
    // The match has ended; this is its banner.
    virtual void showBanner(const std::string& text) = 0;
    // The peer did something a player looking elsewhere should notice.
    virtual void peerActivity() = 0;

    // For a player that is not a person; the defaults are what a window does.
    // Hosting: the game listens on this port.
    virtual void listening(int port) { (void)port; }
    // The connection's own news: its progress, the peer leaving, or its failure.
    virtual void connectionNews(const std::string& text, bool failed)
    {
        (void)failed;
        showStatus(text);
    }
    // The peer has greeted; `line` announces it.
    virtual void greeted(const std::string& line) { showChat(line); }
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

class Table : public net::Window {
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

    // Game control
    // Hosts a game: listens at the address `lookup` gives, on `port` (0: the system chooses).
    void startHosting(const net::AddressLookup& lookup, std::int32_t port, const net::Hosting& hosting = {});
    // Joins the game at this address and port.
    void startJoining(const std::string& address, std::int32_t port);
    // Stops and forgets the current connection, and empties the board.
    void stopGame();
    bool isConnected() const;
    // Sends a chat line and logs it as ours.
    void sendChat(const std::string& text);

    // Play
    // This player chooses a cell (off the board: none): a move in our turn, or after a match
    // the request for the next.
    void choose(int column, int row);
    // Places our stone and sends it, when the match allows it; true when it was placed.
    bool play(int column, int row);
    // Asks the peer for the next match, which starts here at once.
    void askNext();
    // Writes whose turn it is; ends the match on a result.
    void updateStatus();
    void newMatch();

    bool over() const { return match_.over(); }
    bool myTurn() const { return board_.turn == board_.myColor; }
    game& board() { return board_; }
    const game& board() const { return board_; }
    Match& match() { return match_; }

    // The current connection thread: the listener while hosting, the client while joining.
    net::Connection* current() const;
    // Ended by the peer or by a failure, and no longer connected.
    bool ended() const;

    // The connection's events
    bool isCurrent(const net::Connection& c) const override;
    net::Settings settings() const override;
    void listening(int port) override;
    void routerReported(const std::string& line) override;
    void sideChosen(int color) override;
    void peerGreeted(const std::string& line) override;
    void peerMoved(int column, int row) override;
    void peerRestarted() override;
    void chatReceived(const std::string& line) override;
    void chatContinued(const std::string& line) override;
    void statusChanged(const std::string& text) override;
    void errorOccurred(const std::string& text) override;

private:
    friend struct MainWindowProbe; // the tests' view of the window's insides

    // After a stone: draws it and ends the match on a result.
    void showMove();
    // Stops the current connection thread, if any, and keeps it until its body has ended.
    void forgetCurrent();

    TableView& view_;
    std::shared_ptr<tk::HandOff> handOff_;
    game board_;
    Match match_{board_};
    tk::Running<net::Connection> hostThread_;
    tk::Running<net::Connection> joinThread_;
    // Stopped threads that may still be running; released once their body has ended.
    std::vector<tk::Running<net::Connection>> retired_;
    std::string playerName_;
    std::int32_t listenPort_ = 0;
    std::string joinAddress_;
    std::int32_t joinPort_ = 0;
};
