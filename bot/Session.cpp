/*
 * Runs the event loop of one network game: the connection's hand-offs and the thinker queue steps
 * under a mutex, and run() executes them one at a time on its own thread, so the match state needs
 * no lock. A peer's move goes through peerPlayed() to think(), and the answer returns as a step to
 * thought(), which plays it. settle() looks for the end of the match after either side's move.
 */
#include "bot/Session.h"

#include "table/Texts.h"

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

// The thinker gets the same hand-off as the table, so its answers also return through post(). The
// player is held by reference and must outlive the session.
Session::Session(Player& player, SessionConfig config)
    : player_(player), config_(std::move(config)),
      handOff_(std::make_shared<tk::HandOff>([this](std::function<void()> step) { post(std::move(step)); })),
      thinker_(tk::startThread<Thinker>([&player] { player.cancel(); }, handOff_))
{
}

Session::~Session()
{
    // Release the connection thread and the thinker from any hand-off, then stop and join the
    // connection thread; the thinker goes with its handle.
    table_.close();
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
    // Goes through the queue so that finish() runs on the loop's thread; steps queued earlier run
    // first.
    post([this] { finish(0); });
}

int Session::run()
{
    table_.setPlayerName(config_.name);
    if (config_.hosting)
        table_.startHosting(config_.hostLookup, config_.port, config_.hostOptions);
    else
        table_.startJoining(config_.joinAddress, config_.port);
    for (;;) {
        std::function<void()> step;
        {
            std::unique_lock lock(mutex_);
            const auto ready = [&] { return !steps_.empty() || done_; };
            // While leaving, the wait lasts at most 10 ms, so that table_.finished() is polled
            // even when no step arrives.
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
            // Runs with the mutex released: a step may call post() or finish(), which lock it
            // again.
            step();
        } else if (leaveBy_) {
            if (table_.finished() || Clock::now() >= *leaveBy_)
                finish(0);
        } else if (nextMatchAt_ && Clock::now() >= *nextMatchAt_) {
            nextMatchAt_.reset();
            if (table_.over())
                table_.askNext();
        }
    }
    table_.close();
    return code_;
}

void Session::finish(int code, const std::string& error)
{
    if (!error.empty() && config_.complain)
        config_.complain(error);
    // No wake-up is needed, as the loop's own thread tests done_ before it waits again. The first
    // code stays: finish(0) after finish(1) still leaves 1.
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
    // The new number makes thought() ignore answers for the previous match, whose search is
    // cancelled before the new calls are queued.
    ++matchId_;
    thinking_ = false;
    nextMatchAt_.reset();
    player_.cancel();
    thinker_->post([this, id = matchId_]() -> std::function<void()> {
        std::string error;
        if (player_.newMatch(error))
            return nullptr;
        return [this, id, error] { thought(id, false, {}, error); };
    });
    // Queued behind newMatch(), so the player knows of the new match before it is asked to open
    // it.
    if (table_.myTurn())
        think(std::nullopt);
}

void Session::think(std::optional<engine::Move> peer)
{
    thinking_ = true;
    thinker_->post([this, peer, id = matchId_]() -> std::function<void()> {
        engine::Move m;
        std::string error;
        const bool ok = player_.reply(peer, m, error);
        return [this, id, ok, m, error] { thought(id, ok, m, error); };
    });
}

void Session::thought(int match, bool ok, engine::Move m, const std::string& error)
{
    if (match != matchId_)
        return; // an answer for a match that has ended
    // Tested before thinking_, since newMatch() can fail while no move is awaited.
    if (!ok)
        return finish(1, "pentalink-bot: " + error);
    if (!thinking_)
        return;
    thinking_ = false;
    if (!table_.play(m.x, m.y))
        return finish(1, "pentalink-bot: the brain chose " + cell(m) + ", which is not a free cell in its turn");
    say("move " + cell(m));
    settle();
}

void Session::settle()
{
    if (!table_.over())
        return;
    const game& board = table_.board();
    const int winner = table_.match().result();
    say(winner == -1 ? "result: draw" : winner == board.myColor ? "result: won" : "result: lost");
    if (config_.matchEnded) {
        std::vector<engine::Move> moves;
        for (const Stone& s : board.moves())
            moves.push_back({s.x, s.y});
        config_.matchEnded(moves, winner);
    }
    ++played_;
    if (config_.games > 0 && played_ >= config_.games) {
        // What is queued, the last move above all, still goes out before the connection ends.
        table_.leave();
        leaveBy_ = Clock::now() + std::chrono::seconds(5);
        return;
    }
    if (config_.nextMatchDelay)
        nextMatchAt_ = Clock::now() + *config_.nextMatchDelay;
}

void Session::listening(int port)
{
    if (config_.listening)
        config_.listening(port);
}

void Session::routerReported(const std::string& line)
{
    say(line);
}

void Session::joined(const Joined& j)
{
    say(texts::joined(j));
    // Later calls only report their line: the greeting and the first match happen once.
    if (greeted_)
        return;
    greeted_ = true;
    if (!config_.hello.empty())
        table_.sendChat(config_.hello);
    startMatch();
}

void Session::peerPlayed(int column, int row)
{
    const engine::Move m{column, row};
    say("peer " + cell(m));
    settle();
    if (!table_.over() && table_.myTurn())
        think(m);
}

void Session::matchStarted()
{
    startMatch();
}

void Session::connectionNews(const std::string& text, bool failed)
{
    // The text up to its first colon gives way to the bot's name. Without a colon find() returns
    // npos, which plus 1 wraps to 0, and the whole text is kept.
    if (failed)
        return finish(1, "pentalink-bot:" + text.substr(text.find(':') + 1));
    say(trimmed(text));
    // The connection ended without an error: the peer has left.
    if (table_.ended())
        finish(0);
}

} // namespace bot
