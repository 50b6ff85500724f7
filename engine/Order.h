#pragma once

// How promising a move looks before it is searched: values fitted by bench/tune (order) to the
// moves the engine chose in self-play, by the shapes a stone on the cell makes for the side to
// move and for the other side, by what lies along its lines near it for each side, and by where
// the cell lies from each of the last four stones. The shapes' values of the evaluation ordered
// moves before; these put the move the engine chose among the first 12 more often (see
// bench/README.md).

#include "engine/Board.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

namespace engine::detail {

struct Order {
    static constexpr int Places = 12;
    static constexpr int Remembered = 4;           // stones whose place counts, the last first
    static constexpr int Reach = 3;                // cells a window looks along a line each way
    static constexpr int Windows = 729;            // 3 to the 6th
    // The values a score sums: two by shapes, one by each place, and two by each line.
    static constexpr int Terms = 2 + Remembered + 2 * 4;

    std::int16_t own[Board::LineKeys], other[Board::LineKeys];   // by line key
    // The value of each place (below) from each of the last stones, by the steps across and down
    // from it; then, for a stone not known, the value of none.
    static constexpr int Span = 2 * N - 1;
    std::int16_t around[Remembered][2 * Span * Span];
    // By a line's neighbours (Board::neighbours), as their window says, summed over the four lines.
    std::int16_t ownLine[Board::Neighbours], otherLine[Board::Neighbours];

    // Where cell i lies from stone j (-1: none known): 0 for none, then by the larger of the
    // steps across and down (up to 5), twice, plus one on a line through j.
    static int place(int i, int j) { return j < 0 ? 0 : steps(column(i) - column(j), row(i) - row(j)); }
    // The same by the steps across and down from the stone.
    static int steps(int dx, int dy)
    {
        dx = std::abs(dx), dy = std::abs(dy);
        return std::min(std::max(dx, dy), 5) * 2 + (dx == 0 || dy == 0 || dx == dy);
    }
    // A line key with its four shapes in order, strongest first: the same for every order of them.
    static int sorted(int lineKey);
    // The Reach cells each way of a line's neighbours (Board::neighbours) in base three, the
    // farthest before the cell lowest.
    static int window(int neighbours) { return neighbours / 3 % Windows; }
    // A window or its mirror image, whichever is less: a line looks the same both ways.
    static int unmirrored(int window);
    // Where each of the last Remembered stones' values start in `around`, for the cell (0, 0).
    using Recent = std::array<int, Remembered>;
    static Recent recent(const Board& b)
    {
        Recent r;
        for (int k = 0; k < Remembered; ++k) {
            const int j = b.last(k);
            r[std::size_t(k)] = j < 0 ? Span * Span : (N - 1 - column(j)) * Span + N - 1 - row(j);
        }
        return r;
    }
    // The score of a move by colour s on free cell i, the last stones on `recent`.
    int score(const Board& b, int s, int i, const Recent& recent) const
    {
        int v = own[b.lineKey(s, i)] + other[b.lineKey(s ^ 1, i)];
        const int at = column(i) * Span + row(i);
        for (int r = 0; r < Remembered; ++r)
            v += around[r][recent[std::size_t(r)] + at];
        for (int d = 0; d < 4; ++d)
            v += ownLine[b.neighbours(s, i, d)] + otherLine[b.neighbours(s ^ 1, i, d)];
        return v;
    }
};

const Order& order();

} // namespace engine::detail
