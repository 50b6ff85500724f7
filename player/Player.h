#pragma once

// One side of a game played by a program: our engine, or an external brain process speaking the
// Gomocup protocol. The network bot drives both the same way. A Player is used from one thread;
// only cancel() may be called from another.
//
// Per match: newMatch(), then reply() for each of our turns (with the peer's move, or none when
// we move first).

#include "engine/Engine.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace bot {

class Player {
public:
    virtual ~Player() = default;
    // An empty board for the next match; false with `error` set if the brain failed.
    virtual bool newMatch(std::string& error) = 0;
    // The peer's move (if any) and then ours; false with `error` set on failure.
    virtual bool reply(std::optional<engine::Move> peer, engine::Move& ours, std::string& error) = 0;
    // Takes the stone of a move back off the board, the latest first; false with `error` set
    // when this player cannot.
    virtual bool takeBack(engine::Move m, std::string& error)
    {
        (void)m;
        error = "this player cannot take a move back";
        return false;
    }
    // Stops the thinking now: reply() then returns soon (our engine: its best move so far;
    // an external brain: an error, and the brain's late answer is dropped by newMatch()).
    virtual void cancel() = 0;
};

std::unique_ptr<Player> ownPlayer(int level, int threads = 1);
// Starts the brain (the command is split into words, no shell) and greets it; null with
// `error` set when it cannot be started or does not answer. turnTime is what it may think per
// move; it gets a little more before it counts as silent.
std::unique_ptr<Player> externalPlayer(const std::string& command, std::chrono::milliseconds turnTime, std::string& error);

} // namespace bot
