/*
 * Seats a bot player at the table as a peer. Apart from cancel(), the player's calls are queued on
 * the thinker's thread, and whatever they leave for the table comes back as a step for the
 * user-interface thread. Each step carries its match number, so a late result cannot reach a newer
 * match.
 */
#include "table/EnginePeer.h"

#include "player/Gomocup.h"
#include "table/Table.h"
#include "table/Texts.h"

// The cancel callback takes its pointer from player_, as the parameter has been moved from;
// player_ must be initialised before thinker_.
EnginePeer::EnginePeer(Table& table, std::shared_ptr<tk::HandOff> ui, std::unique_ptr<bot::Player> player,
                       bool takesBack, std::string hello, std::function<int(int)> colourOf)
    : table_(table), player_(std::move(player)), takesBack_(takesBack), hello_(std::move(hello)),
      colourOf_(std::move(colourOf)),
      thinker_(tk::startThread<bot::Thinker>([p = player_.get()] { p->cancel(); }, std::move(ui)))
{
}

void EnginePeer::begin()
{
    table_.sideChosen(colourOf_(match_));
    table_.peerGreeted(name);
    if (!hello_.empty())
        table_.chatReceived(texts::chat(name, hello_));
    startMatch();
}

void EnginePeer::askNext()
{
    ++match_;
    table_.sideChosen(colourOf_(match_));
    startMatch();
}

void EnginePeer::startMatch()
{
    // A reply still being thought out belongs to the match before: cut it short.
    player_->cancel();
    // Copied now, because match_ may have moved on when the job runs.
    const int match = match_;
    thinker_->post([this, match]() -> std::function<void()> {
        std::string error;
        return player_->newMatch(error) ? nullptr : failure(match, error);
    });
    // Colour 0 opens the match; this request queues behind newMatch(), so the board is reset
    // first.
    if (colourOf_(match_) == 0)
        think(std::nullopt);
}

void EnginePeer::think(std::optional<engine::Move> peer)
{
    const int match = match_;
    thinker_->post([this, match, peer]() -> std::function<void()> {
        engine::Move m;
        std::string error;
        if (!player_->reply(peer, m, error))
            return failure(match, error);
        return then(match, [this, match, m] {
            if (!game::onBoard(m.x, m.y) || !table_.board().isFree(m.x, m.y))
                return failure(match, "the brain chose " + bot::cellText(m) + ", which is not a free cell")();
            table_.peerMoved(m.x, m.y);
        });
    });
}

void EnginePeer::takeBack(const std::vector<Stone>& taken)
{
    const int match = match_;
    thinker_->post([this, match, taken]() -> std::function<void()> {
        std::string error;
        // Stops at the first stone the player refuses; later ones are not tried.
        for (const Stone& s : taken)
            if (!player_->takeBack({s.x, s.y}, error))
                return failure(match, error);
        return nullptr;
    });
}

std::function<void()> EnginePeer::then(int match, std::function<void()> step)
{
    return [this, match, step = std::move(step)] {
        // Checked when the step runs, not when it is made. After one failure, later results and
        // errors are dropped.
        if (match == match_ && !failed_ && table_.isCurrent(*this))
            step();
    };
}

std::function<void()> EnginePeer::failure(int match, const std::string& error)
{
    return then(match, [this, error] {
        failed_ = true;
        table_.errorOccurred(" Error: " + error);
    });
}
