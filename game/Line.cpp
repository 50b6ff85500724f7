/*
 * Collects the winner's stones that lie in runs of five or more. It marks them in a flat array
 * while walking the runs, then reads the array out in column order.
 */
#include "game/Line.h"

#include "game/Game.h"

#include <array>

std::vector<view::Cell> winningLine(const game& g)
{
    const int colour = g.winner();
    std::vector<view::Cell> cells;
    if (colour == -1)
        return cells;
    static const int stepX[4] = {0, 1, 1, -1};
    static const int stepY[4] = {1, 0, 1, 1};
    // One flag per cell, so a stone shared by two crossing runs is listed once.
    std::array<bool, game::size * game::size> in{};
    for (int x = 0; x < game::size; ++x)
        for (int y = 0; y < game::size; ++y)
            for (int d = 0; d < 4; ++d) {
                // Only from the first stone of a run, so that each run is walked once.
                const int px = x - stepX[d], py = y - stepY[d];
                if (g.at(x, y) != colour || (game::onBoard(px, py) && g.at(px, py) == colour))
                    continue;
                int n = 0;
                while (game::onBoard(x + n * stepX[d], y + n * stepY[d]) &&
                       g.at(x + n * stepX[d], y + n * stepY[d]) == colour)
                    ++n;
                if (n >= 5)
                    for (int i = 0; i < n; ++i)
                        in[(x + i * stepX[d]) * game::size + y + i * stepY[d]] = true;
            }
    // Index order is already column order, so no sort is needed: index 32 gives column 2, row 2.
    for (int i = 0; i < game::size * game::size; ++i)
        if (in[i])
            cells.push_back({i / game::size, i % game::size});
    return cells;
}
