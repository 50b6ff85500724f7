#pragma once

// How promising a move looks before it is searched: values fitted by bench/tune (order) to the
// moves the engine chose in self-play, by the shapes a stone on the cell makes for the side to
// move and for the other side, and by where the cell lies from the last stone and from the one
// before it. The shapes' values of the evaluation ordered moves before; these put the move the
// engine chose among the first 12 more often (see bench/README.md).

#include "engine/Board.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace engine::detail {

struct Order {
    static constexpr int Places = 12;

    std::int16_t own[Board::LineKeys], other[Board::LineKeys];   // by line key
    std::int16_t last[Places], before[Places];

    // Where cell i lies from stone j (-1: none known): 0 for none, then by the larger of the
    // steps across and down (up to 5), twice, plus one on a line through j.
    static int place(int i, int j)
    {
        if (j < 0)
            return 0;
        const int dx = std::abs(column(i) - column(j)), dy = std::abs(row(i) - row(j));
        return std::min(std::max(dx, dy), 5) * 2 + (dx == 0 || dy == 0 || dx == dy);
    }
    // A line key with its four shapes in order, strongest first: the same for every order of them.
    static int sorted(int lineKey);
    // The score of a move by colour s on free cell i, the last two stones on lastStone and
    // stoneBefore (-1: not known).
    int score(const Board& b, int s, int i, int lastStone, int stoneBefore) const
    {
        return own[b.lineKey(s, i)] + other[b.lineKey(s ^ 1, i)] + last[place(i, lastStone)] + before[place(i, stoneBefore)];
    }
};

const Order& order();

} // namespace engine::detail
