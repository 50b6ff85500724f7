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

int game::lineLength(int direction, int x, int y, int colour) const
{
    static const int stepX[4] = {0, 1, 1, -1};
    static const int stepY[4] = {1, 0, 1, 1};
    int n = 0;
    while (n < 5 && onBoard(x, y) && at(x, y) == colour) {
        ++n;
        x += stepX[direction];
        y += stepY[direction];
    }
    return n;
}

int game::winner() const
{
    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y)
            for (int colour : {1, 0})
                for (int d = 0; d < 4; ++d)
                    if (lineLength(d, x, y, colour) == 5)
                        return colour;
    return -1;
}
