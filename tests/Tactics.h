#pragma once

// Positions with their right answers, for the engine's tests and benchmarks. Rows of the board
// from row `top` down, columns from 0: X black, O white, . empty, * an empty cell that is a right
// answer. Where several cells are marked, each of them wins (checked by playing on against the
// engine at its strongest).

#include <string>
#include <vector>

namespace tactics {

enum Kind { Plain, ByFours, ByThrees };

struct Position {
    const char* name;
    int top;
    std::vector<std::string> rows;
    int toMove;      // 1 black, 0 white
    bool wins;       // the answer wins against any defence
    Kind kind;
};

inline const std::vector<Position>& all()
{
    static const std::vector<Position> positions = {
        {"win in one before blocking", 5, {
            "..OXXXX*.......",
            "...............",
            "...*OOOOX......",
        }, 1, true, Plain},
        {"block a four, not make an open four", 5, {
            "..OXXXX*.......",
            "...............",
            "....OOO........",
        }, 0, false, Plain},
        {"block a four, white first", 3, {
            "....O..........",
            "....X..........",
            "....X....O.....",
            "....X..........",
            "....X..........",
            "....*..........",
        }, 0, false, Plain},
        {"block an open three", 6, {
            "...............",
            ".....O.........",
            "...*XXX*.......",
            "...............",
            ".........O.....",
        }, 0, false, Plain},
        {"block a broken three", 6, {
            "...............",
            "..*X*XX*.......",
            "...............",
            "......O...O....",
        }, 0, false, Plain},
        {"win by fours", 3, {
            "......O........",
            "......X........",
            "......X........",
            ".....**XXXO....",
            "..OXXX**.......",
            "...............",
            "...............",
            "...............",
            "...........O...",
        }, 1, true, ByFours},
        {"win by five fours, black", 3, {
            ".......*.......",
            "...*..X*.......",
            "....XXOX.......",
            "....X.O........",
            "...OOOXX.......",
            "......OX.......",
            ".......OO......",
        }, 1, true, ByFours},
        {"win by fours, white", 6, {
            "......XX..*....",
            "......XO.O.....",
            "......XOO......",
            ".....XOO.O*....",
            ".....XX*..*....",
            "....X..*.......",
        }, 0, true, ByFours},
        {"win by a double three", 0, {
            "O.............O",
            "...............",
            "...............",
            "...............",
            "...............",
            "...............",
            "........X......",
            ".......*X......",
            "......XX*......",
            "...............",
            "...............",
            "...............",
            "...............",
            "...............",
            "O.............O",
        }, 1, true, ByThrees},
    };
    return positions;
}

} // namespace tactics
