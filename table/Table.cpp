/*
 * Runs one player's side of the game: keeps the current peer, applies both sides' moves to the
 * match and tells the view what changed. Starting a game goes through stopGame() and setPeer(),
 * and a replaced peer waits in retired_ until its work has finished. Our moves enter through
 * choose(), the peer's through peerMoved(), and both reach showMove() and updateStatus(), where a
 * result is settled and reported.
 */
#include "table/Table.h"

#include "engine/Engine.h"
#include "net/Client.h"
#include "net/Listener.h"
#include "table/EnginePeer.h"
#include "table/NetworkPeer.h"
#include "table/Texts.h"

Table::Table(TableView& view, std::shared_ptr<tk::HandOff> handOff) : view_(view), handOff_(std::move(handOff)) {}

Table::~Table()
{
    close();
}

void Table::close()
{
    // No hand-off may run against a table that is going. Closing the hand-off releases any
    // thread waiting in one; every thread is then stopped and joined, which its wake-up makes
    // immediate.
    handOff_->close();
    // This moves the current peer in among the retired ones, so the clear that follows destroys
    // them all.
    forgetCurrent();
    retired_.clear();
}

// ---- Game control ----

net::Connection* Table::current() const
{
    // Null with no peer and also against the computer, which keeps the base class's answer.
    return peer_ ? peer_->connection() : nullptr;
}

bool Table::ended() const
{
    return peer_ && peer_->ended();
}

bool Table::finished() const
{
    return !peer_ || peer_->finished();
}

void Table::forgetCurrent()
{
    if (!peer_)
        return;
    peer_->stop();
    // The move leaves peer_ null, so from here on the table counts as having no peer.
    retired_.push_back(std::move(peer_));
}

void Table::setPeer(std::unique_ptr<Peer> peer, bool hosting)
{
    forgetCurrent();
    peer_ = std::move(peer);
    hosting_ = hosting;
    // The flag belongs to the peer just replaced; the new one's goodbye must be told afresh.
    peerLeft_ = false;
}

void Table::startHosting(const net::AddressLookup& lookup, std::int32_t port, const net::Hosting& hosting)
{
    stopGame();
    // Stored before the thread starts, because settings() hands it to the connection.
    listenPort_ = port;
    setPeer(std::make_unique<NetworkPeer>(tk::startThread<listener>(*this, handOff_, lookup, hosting)), true);
}

void Table::startJoining(const std::string& address, std::int32_t port)
{
    stopGame();
    joinAddress_ = address;
    joinPort_ = port;
    setPeer(std::make_unique<NetworkPeer>(tk::startThread<client>(*this, handOff_)), false);
}

void Table::playComputer(int level, const std::string& engine, std::function<int(int)> colourOf)
{
    stopGame();
    std::string error;
    std::unique_ptr<bot::Player> player =
        engine.empty() ? bot::ownPlayer(level) : bot::externalPlayer(engine, engine::levelLimits(level).time, error);
    // The old game is already stopped by now, so a failed start leaves an empty board and no peer.
    if (!player)
        return view_.connectionNews(" Error: " + error, true);
    // Our engine says what it is; an external brain is whatever it is.
    const std::string hello = engine.empty() ? texts::hello(level) : "";
    // Playing black in match 0 counts as hosting. It is worked out here because colourOf is moved
    // away below.
    const bool hosting = colourOf(0) == 1;
    auto peer = std::make_unique<EnginePeer>(*this, handOff_, std::move(player), engine.empty(), hello, std::move(colourOf));
    EnginePeer& computer = *peer;
    setPeer(std::move(peer), hosting);
    // The peer must be the table's current one before it begins, since its steps run only while it
    // is.
    computer.begin();
}

void Table::stopGame()
{
    forgetCurrent();
    // Release the stopped peers whose work has ended; the others wait for a later stop.
    std::erase_if(retired_, [](const auto& p) { return p->finished(); });
    match_.reset();
    // An empty name marks a peer that has not greeted; statusChanged() relies on it.
    peerName_.clear();
    view_.showEmptyBoard();
    view_.showStones();
}

bool Table::isConnected() const
{
    return peer_ && peer_->connected();
}

void Table::sendChat(const std::string& text)
{
    if (!isConnected())
        return;
    peer_->sendChat(text);
    view_.showChat(texts::chat(playerName_, text));
}

void Table::leave()
{
    if (peer_)
        peer_->leave();
}

// ---- Play ----

void Table::choose(int column, int row)
{
    if (!isConnected())
        return;
    // Tested before the turn, so after a match a click asks for the next one whoever was to move.
    if (match_.over())
        return askNext();
    if (!myTurn())
        return updateStatus();
    if (!play(column, row)) {
        view_.showStones();
        updateStatus();
    }
}

bool Table::play(int column, int row)
{
    // The match must accept the move first: a refused one is neither sent nor shown.
    if (!match_.playOwn(column, row))
        return false;
    peer_->sendMove(column, row);
    showMove();
    return true;
}

void Table::showMove()
{
    view_.showStones();
    updateStatus();
    // The match ends on a result also when the connection ended just now and nothing was
    // shown: the peer may have left on seeing this very move.
    match_.settle();
}

void Table::askNext()
{
    // Needs a current peer, which choose() makes sure of before calling.
    peer_->askNext();
    match_.newMatch();
    view_.showEmptyBoard();
    tellSides();
    updateStatus();
    view_.matchStarted();
}

bool Table::canUndo() const
{
    return isConnected() && peer_->takesBack() && myTurn() && match_.undoable() > 0;
}

bool Table::undo()
{
    if (!canUndo())
        return false;
    const std::vector<Stone>& played = board_.moves();
    // Copied before the match takes the stones off, newest first: with moves A, B, C, D and two
    // undoable, this holds D, C.
    const std::vector<Stone> taken(played.rbegin(), played.rbegin() + match_.undoable());
    match_.takeBack(int(taken.size()));
    peer_->takeBack(taken);
    // The wipe removes the taken stones from the view, then the remaining ones are drawn again.
    view_.showEmptyBoard();
    view_.showStones();
    updateStatus();
    return true;
}

void Table::updateStatus()
{
    // Returning once the match is over keeps a later call from reporting the same end, and
    // counting its score, again.
    if (!isConnected() || match_.over() || board_.started != 1)
        return;
    view_.turn({myTurn(), board_.myColor, computer()});
    match_.settle();
    if (match_.over())
        return view_.ended(ending());
    view_.showStones();
}

Ended Table::ending()
{
    const int winner = match_.result();
    // From our side: 1 won, 0 lost, -1 drawn. If we play white (0) and black (1) wins, this gives
    // 0, a loss; a winner of -1 matches neither colour and stays a draw.
    const int mine = winner == board_.myColor ? 1 : winner == board_.otherColor() ? 0 : -1;
    const auto outcome = mine == 1 ? Ended::Outcome::won : mine == 0 ? Ended::Outcome::lost : Ended::Outcome::draw;
    // Adding to the score makes this more than a query: call it once for each ended match.
    return {outcome, winner, winningLine(board_), playerName_, peerName_, score_.add(peerName_, mine)};
}

// ---- The connection's events ----

bool Table::isCurrent(const net::Connection& c) const
{
    // Compared by address, so a retired connection no longer counts as current.
    return current() == &c;
}

net::Settings Table::settings() const
{
    return {playerName_, listenPort_, joinAddress_, joinPort_};
}

void Table::listening(int port)
{
    view_.listening(port);
}

void Table::routerReported(const std::string& line)
{
    view_.routerReported(line);
}

void Table::sideChosen(int color)
{
    match_.chooseSide(color);
}

void Table::peerGreeted(const std::string& name)
{
    // Set before tellSides(), which passes this name to the view.
    peerName_ = name;
    match_.greet();
    view_.joined({name, hosting_});
    tellSides();
    updateStatus();
}

void Table::tellSides()
{
    view_.sides({playerName_, peerName_, board_.myColor, board_.turn == board_.myColor});
}

void Table::peerMoved(int column, int row)
{
    if (!match_.playPeer(column, row))
        return;
    showMove();
    view_.peerActivity();
    // Told last, so a view that replies from inside this call finds the board, turn and result up
    // to date.
    view_.peerPlayed(column, row);
}

void Table::peerRestarted()
{
    // A request the match does not accept changes nothing. Unlike askNext(), an accepted one sends
    // nothing back.
    if (!match_.peerAsksNext())
        return;
    view_.showEmptyBoard();
    tellSides();
    updateStatus();
    view_.peerActivity();
    view_.matchStarted();
}

void Table::chatReceived(const std::string& line)
{
    view_.showChat(line);
    updateStatus();
    view_.peerActivity();
}

void Table::chatContinued(const std::string& line)
{
    view_.chatContinued(line);
    view_.peerActivity();
}

void Table::statusChanged(const std::string& text)
{
    view_.connectionNews(text, false);
    // Only a peer that has greeted can say goodbye; a failure is no goodbye.
    if (ended() && !peerName_.empty() && !peerLeft_) {
        // Set so that further status lines from the same ended peer do not announce its leaving
        // again.
        peerLeft_ = true;
        view_.left({peerName_});
    }
    updateStatus();
}

void Table::errorOccurred(const std::string& text)
{
    view_.connectionNews(text, true);
    updateStatus();
}
