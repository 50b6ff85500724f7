#include "table/Table.h"

#include "net/Client.h"
#include "net/Listener.h"
#include "net/Protocol.h"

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
    forgetCurrent();
    retired_.clear();
}

// ---- Game control ----

net::Connection* Table::current() const
{
    if (hostThread_)
        return hostThread_.get();
    return joinThread_.get();
}

bool Table::ended() const
{
    const net::Connection* c = current();
    return c && !c->running && !c->connected;
}

void Table::forgetCurrent()
{
    for (auto* thread : {&hostThread_, &joinThread_})
        if (*thread) {
            (*thread)->stop();
            retired_.push_back(std::move(*thread));
        }
}

void Table::startHosting(const net::AddressLookup& lookup, std::int32_t port, const net::Hosting& hosting)
{
    listenPort_ = port;
    hostThread_ = tk::startThread<listener>(*this, handOff_, lookup, hosting);
}

void Table::startJoining(const std::string& address, std::int32_t port)
{
    joinAddress_ = address;
    joinPort_ = port;
    joinThread_ = tk::startThread<client>(*this, handOff_);
}

void Table::stopGame()
{
    forgetCurrent();
    // Release the stopped threads whose body has ended; the others wait for a later stop.
    std::erase_if(retired_, [](const auto& t) { return t->finished(); });
    match_.reset();
    view_.showEmptyBoard();
    view_.showStones();
}

bool Table::isConnected() const
{
    const net::Connection* c = current();
    return c && c->connected;
}

void Table::sendChat(const std::string& text)
{
    if (!isConnected())
        return;
    current()->queueChat(text);
    view_.showChat(playerName_ + ": " + text);
}

// ---- Play ----

void Table::choose(int column, int row)
{
    if (!isConnected())
        return;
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
    if (!match_.playOwn(column, row))
        return false;
    current()->queueMove(net::move(column, row).payload);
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
    current()->requestRestart();
    match_.newMatch();
    view_.showEmptyBoard();
    updateStatus();
    view_.matchStarted();
}

void Table::updateStatus()
{
    if (!isConnected() || match_.over() || board_.started != 1)
        return;
    view_.showStatus(myTurn() ? std::string("Your turn! (you are playing ") + (board_.myColor == 1 ? "black" : "white") + ")"
                              : "Oponents turn...");
    const int r = match_.settle();
    if (match_.over()) {
        view_.showStatus("Click on the board to play again.");
        view_.showBanner(r == board_.myColor      ? "Congratulations! You have won."
                         : r == board_.otherColor() ? "You have lost the match!"
                                                    : "The match is a draw.");
        return;
    }
    view_.showStones();
}

void Table::newMatch()
{
    match_.newMatch();
    view_.showEmptyBoard();
    updateStatus();
}

// ---- The connection's events ----

bool Table::isCurrent(const net::Connection& c) const
{
    return &c == current();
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

void Table::peerGreeted(const std::string& line)
{
    match_.greet();
    view_.greeted(line);
    updateStatus();
}

void Table::peerMoved(int column, int row)
{
    if (!match_.playPeer(column, row))
        return;
    showMove();
    view_.peerActivity();
    view_.peerPlayed(column, row);
}

void Table::peerRestarted()
{
    if (!match_.peerAsksNext())
        return;
    view_.showEmptyBoard();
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
    updateStatus();
}

void Table::errorOccurred(const std::string& text)
{
    view_.connectionNews(text, true);
    updateStatus();
}
