/*
 * Plays one side with the built-in engine, whose board persists between calls: each reply enters
 * the peer's stone, searches, then enters its own. The search watches a stop flag that cancel()
 * raises and newMatch() lowers.
 */
#include "player/Player.h"

#include "player/Gomocup.h"

#include <atomic>

namespace bot {

namespace {

// Our stones are black in the engine, the peer's white, whoever moves first.
class Own : public Player {
public:
    Own(int level, int threads) : e(level) { e.setThreads(threads); }

    bool newMatch(std::string&) override
    {
        stop = false;
        e.newMatch();
        return true;
    }

    bool reply(std::optional<engine::Move> peer, engine::Move& ours, std::string& error) override
    {
        if (peer && !e.place(*peer, engine::White)) {
            error = "the peer's move " + cellText(*peer) + " is not legal";
            return false;
        }
        // When we open, no white stone was placed first, so the side to move is set explicitly.
        e.setToMove(engine::Black);
        ours = e.best(&stop);
        // Our own stone must go on the board too, or the next search would start without it.
        if (!e.place(ours, engine::Black)) {
            error = "no move left";
            return false;
        }
        return true;
    }

    bool takeBack(engine::Move m, std::string& error) override
    {
        if (e.take(m))
            return true;
        error = "no stone to take back at " + std::to_string(m.x) + "," + std::to_string(m.y);
        return false;
    }
    void cancel() override { stop = true; }

private:
    engine::Engine e;
    std::atomic<bool> stop{false};
};

} // namespace

std::unique_ptr<Player> ownPlayer(int level, int threads)
{
    return std::make_unique<Own>(level, threads);
}

} // namespace bot
