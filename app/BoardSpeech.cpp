#include "app/BoardSpeech.h"

#include "game/Game.h"

#include <algorithm>

namespace {

std::string colourName(int colour, bool capital)
{
    if (colour == 1)
        return capital ? "Black" : "black";
    return capital ? "White" : "white";
}

} // namespace

std::string boardSpeech(const game& g, const std::optional<Move>& last)
{
    std::string s = "No stones yet.";
    if (last)
        s = colourName(last->colour, true) + " played column " + std::to_string(last->cell.x + 1) + ", row " +
            std::to_string(last->cell.y + 1) + ".";
    const int winner = g.winner();
    if (winner == 0 || winner == 1)
        return s + " " + colourName(winner, true) + " has five in a row.";
    if (g.started != 1)
        return s;
    if (g.turn == g.myColor)
        return s + " Your turn, you play " + colourName(g.myColor, false) + ".";
    return s + " Your opponent's turn, " + colourName(g.turn, false) + " to play.";
}

MoveWatch::MoveWatch()
{
    std::fill(std::begin(seen_), std::end(seen_), -1);
}

std::optional<Move> MoveWatch::update(const game& g)
{
    std::optional<Move> added;
    bool removed = false;
    for (int x = 0; x < 15; ++x)
        for (int y = 0; y < 15; ++y) {
            int& was = seen_[x * 15 + y];
            const int now = g.at(x, y);
            if (now == was)
                continue;
            if (now == -1)
                removed = true;
            else
                added = Move{now, {x, y}};
            was = now;
        }
    if (added)
        last_ = added;
    else if (removed)
        last_.reset();
    return last_;
}
