#pragma once

#include "game/BoardView.h"

#include <optional>
#include <string>

class game;

// A stone as it was played: its colour (1 black, 0 white) and its cell.
struct Move {
    int colour;
    view::Cell cell;
    bool operator==(const Move&) const = default;
};

// What a screen reader says about the board: the last move in words, then who has won or
// whose turn it is ("White played column 8, row 9. Your turn, you play black.").
// Columns and rows are counted from 1, from the left and from the top, as a player counts.
std::string boardSpeech(const game& g, const std::optional<Move>& last);

// The board model keeps no history, so the last move is found by comparing the board with
// the one seen before.
class MoveWatch {
public:
    MoveWatch();

    // The stone that has appeared since the last call (the last in column order when
    // several have), else the last move still; none once the board has been cleared.
    std::optional<Move> update(const game& g);

private:
    int seen_[225];
    std::optional<Move> last_;
};
