#include "bot/Session.h"

#include "net/Client.h"
#include "net/Listener.h"
#include "net/Protocol.h"

namespace bot {

namespace {

std::string trimmed(const std::string& text)
{
    return text.starts_with(' ') ? text.substr(1) : text;
}

std::string cell(engine::Move m)
{
    return std::to_string(m.x) + " " + std::to_string(m.y);
}

} // namespace

Session::Session(Player& player, SessionConfig config)
    : player_(player), config_(std::move(config)),
      handOff_(std::make_shared<tk::HandOff>([this](std::function<void()> step) { post(std::move(step)); })),
      thinker_([this] { work(); })
{
}

Session::~Session()
{
    // Release the connection thread from any hand-off, then stop and join it; then the thinker.
    handOff_->close();
    link_.reset();
    player_.cancel();
    {
        std::lock_guard lock(jobsMutex_);
        closing_ = true;
    }
    jobsCv_.notify_all();
    thinker_.join();
}

void Session::post(std::function<void()> step)
{
    {
        std::lock_guard lock(mutex_);
        steps_.push_back(std::move(step));
    }
    cv_.notify_all();
}

void Session::stop()
{
    post([this] { finish(0); });
}

void Session::takeBack(int moves)
{
    post([this, moves] { undo(moves); });
}

void Session::undo(int moves)
{
    if (thinking_ || ended_ || moves < 1 || std::size_t(moves) > moves_.size())
        return;
    std::vector<engine::Move> taken(moves_.end() - moves, moves_.end());
    moves_.resize(moves_.size() - std::size_t(moves));
    for (const engine::Move& m : taken) {
        board_.place(-1, m.x, m.y);
        board_.nextTurn();
    }
    {
        std::lock_guard lock(jobsMutex_);
        jobs_.push_back([this, taken, id = matchId_] {
            std::string error;
            for (auto m = taken.rbegin(); m != taken.rend(); ++m)
                if (!player_.takeBack(*m, error)) {
                    post([this, id, error] { thought(id, false, {}, error); });
                    return;
                }
        });
    }
    jobsCv_.notify_all();
    say("took back " + std::to_string(moves));
}

int Session::run()
{
    if (config_.hosting)
        link_ = tk::startThread<listener>(*this, handOff_, config_.hostLookup);
    else
        link_ = tk::startThread<client>(*this, handOff_);
    for (;;) {
        std::function<void()> step;
        {
            std::unique_lock lock(mutex_);
            const auto ready = [&] { return !steps_.empty() || done_; };
            if (leaveBy_)
                cv_.wait_for(lock, std::chrono::milliseconds(10), ready);
            else if (nextMatchAt_)
                cv_.wait_until(lock, *nextMatchAt_, ready);
            else
                cv_.wait(lock, ready);
            if (done_)
                break;
            if (!steps_.empty()) {
                step = std::move(steps_.front());
                steps_.pop_front();
            }
        }
        if (step) {
            step();
        } else if (leaveBy_) {
            if (link_->finished() || Clock::now() >= *leaveBy_)
                finish(0);
        } else if (nextMatchAt_ && Clock::now() >= *nextMatchAt_) {
            nextMatchAt_.reset();
            if (ended_) {
                link_->requestRestart();
                match_.askNext();
                startMatch();
            }
        }
    }
    handOff_->close();
    link_.reset();
    return code_;
}

void Session::finish(int code, const std::string& error)
{
    if (!error.empty() && config_.complain)
        config_.complain(error);
    std::lock_guard lock(mutex_);
    if (!done_)
        code_ = code;
    done_ = true;
}

void Session::say(const std::string& line) const
{
    if (config_.say)
        config_.say(line);
}

void Session::startMatch()
{
    ++matchId_;
    thinking_ = false;
    ended_ = false;
    nextMatchAt_.reset();
    moves_.clear();
    player_.cancel();
    {
        std::lock_guard lock(jobsMutex_);
        jobs_.push_back([this, id = matchId_] {
            std::string error;
            if (!player_.newMatch(error))
                post([this, id, error] { thought(id, false, {}, error); });
        });
    }
    jobsCv_.notify_all();
    if (board_.turn == board_.myColor)
        think(std::nullopt);
}

void Session::think(std::optional<engine::Move> peer)
{
    thinking_ = true;
    {
        std::lock_guard lock(jobsMutex_);
        jobs_.push_back([this, peer, id = matchId_] {
            engine::Move m;
            std::string error;
            const bool ok = player_.reply(peer, m, error);
            post([this, id, ok, m, error] { thought(id, ok, m, error); });
        });
    }
    jobsCv_.notify_all();
}

void Session::thought(int match, bool ok, engine::Move m, const std::string& error)
{
    if (match != matchId_)
        return; // an answer for a match that has ended
    if (!ok)
        return finish(1, "pentalink-bot: " + error);
    if (!thinking_)
        return;
    thinking_ = false;
    if (!match_.playOwn(m.x, m.y))
        return finish(1, "pentalink-bot: the brain chose " + cell(m) + ", which is not a free cell in its turn");
    link_->queueMove(net::move(m.x, m.y).payload);
    moves_.push_back(m);
    say("move " + cell(m));
    settle();
}

void Session::settle()
{
    const int winner = match_.settle();
    const bool full = moves_.size() == std::size_t(game::size * game::size);
    if (winner == -1 && !full)
        return;
    ended_ = true;
    say(winner == -1 ? "result: draw" : winner == board_.myColor ? "result: won" : "result: lost");
    if (config_.matchEnded)
        config_.matchEnded(moves_, winner);
    ++played_;
    if (config_.games > 0 && played_ >= config_.games) {
        // What is queued, the last move above all, still goes out before the connection ends.
        link_->leave();
        leaveBy_ = Clock::now() + std::chrono::seconds(5);
        return;
    }
    if (config_.nextMatchDelay)
        nextMatchAt_ = Clock::now() + *config_.nextMatchDelay;
}

void Session::work()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(jobsMutex_);
            jobsCv_.wait(lock, [&] { return !jobs_.empty() || closing_; });
            if (closing_)
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

bool Session::isCurrent(const net::Connection& c) const
{
    return &c == link_.get();
}

net::Settings Session::settings() const
{
    return {config_.name, config_.port, config_.joinAddress, config_.port};
}

void Session::listening(int port)
{
    if (config_.listening)
        config_.listening(port);
}

void Session::sideChosen(int color)
{
    match_.chooseSide(color);
}

void Session::peerGreeted(const std::string& line)
{
    match_.greet();
    say(line);
    if (greeted_)
        return;
    greeted_ = true;
    if (!config_.hello.empty())
        link_->queueChat(config_.hello);
    startMatch();
}

void Session::peerMoved(int column, int row)
{
    if (!match_.playPeer(column, row))
        return;
    const engine::Move m{column, row};
    moves_.push_back(m);
    say("peer " + cell(m));
    settle();
    if (!ended_ && board_.turn == board_.myColor)
        think(m);
}

void Session::peerRestarted()
{
    if (match_.peerAsksNext())
        startMatch();
}

void Session::chatReceived(const std::string&) {}

void Session::statusChanged(const std::string& text)
{
    say(trimmed(text));
    // The connection ended without an error: the peer has left.
    if (!link_->running && !link_->connected)
        finish(0);
}

void Session::errorOccurred(const std::string& text)
{
    finish(1, "pentalink-bot:" + text.substr(text.find(':') + 1));
}

} // namespace bot
