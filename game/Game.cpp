/*
 * Keeps the board and the move list in step and finds runs of five or more stones. A placed stone
 * goes into both, so that the last one can be taken off again; the turn is separate and is left to
 * the caller. Winner, fives and the winning line all measure through runFrom.
 */
#include "game/Game.h"

#include <algorithm>
#include <initializer_list>

game::game() : turn(1), myColor(1), started(0)
{
    clear();
}

void game::clear()
{
    board_.fill(-1);
    moves_.clear();
}

bool game::isFree(int x, int y) const
{
    return at(x, y) == -1;
}

void game::place(int colour, int x, int y)
{
    // Nothing is checked here: the caller must already know that the cell is on the board and
    // free.
    board_[index(x, y)] = colour;
    moves_.push_back({colour, x, y});
}

void game::removeLast()
{
    if (moves_.empty())
        return;
    board_[index(moves_.back().x, moves_.back().y)] = -1;
    moves_.pop_back();
}

bool game::full() const
{
    return std::ranges::none_of(board_, [](int c) { return c == -1; });
}

void game::nextTurn()
{
    turn = turn == 1 ? 0 : 1;
}

int game::otherColor() const
{
    return myColor == 1 ? 0 : 1;
}

namespace {

// The fourth direction steps left and down. Opposite directions are left out, since they would
// find the same runs from the other end.
const int stepX[4] = {0, 1, 1, -1};
const int stepY[4] = {1, 0, 1, 1};

} // namespace

int game::runFrom(int x, int y, int d) const
{
    // Only from the first stone of a run, so that each run is walked once.
    const int colour = at(x, y);
    const int px = x - stepX[d], py = y - stepY[d];
    // The onBoard test comes first because at() does no range check.
    if (colour == -1 || (onBoard(px, py) && at(px, py) == colour))
        return 0;
    int n = 0;
    while (onBoard(x + n * stepX[d], y + n * stepY[d]) && at(x + n * stepX[d], y + n * stepY[d]) == colour)
        ++n;
    return n;
}

std::vector<Cell> game::fives(int colour) const
{
    std::vector<Cell> cells;
    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y)
            for (int d = 0; d < 4; ++d) {
                const int n = at(x, y) == colour ? runFrom(x, y, d) : 0;
                for (int i = 0; n >= 5 && i < n; ++i)
                    cells.push_back({x + i * stepX[d], y + i * stepY[d]});
            }
    // A stone where two runs cross has been pushed twice; sorting brings the copies together,
    // which unique needs.
    std::ranges::sort(cells, [](const Cell& a, const Cell& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    // Not std::ranges::unique: clang 14's ranges reject its result with this standard library.
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    return cells;
}

int game::winner() const
{
    // The first run in the order of the cells, column by column.
    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y)
            for (int d = 0; d < 4; ++d)
                if (runFrom(x, y, d) >= 5)
                    return at(x, y);
    return -1;
}

std::vector<Cell> winningLine(const game& g)
{
    const int colour = g.winner();
    return colour == -1 ? std::vector<Cell>{} : g.fives(colour);
}
