#include "app/BoardSpeech.h"

namespace {

std::string colourName(int colour, bool capital)
{
    if (colour == 1)
        return capital ? "Black" : "black";
    return capital ? "White" : "white";
}

} // namespace

std::string boardSpeech(const game& g, const std::optional<Stone>& last)
{
    std::string s = "No stones yet.";
    if (last)
        s = colourName(last->colour, true) + " played column " + std::to_string(last->x + 1) + ", row " +
            std::to_string(last->y + 1) + ".";
    const int winner = g.winner();
    if (winner == 0 || winner == 1)
        return s + " " + colourName(winner, true) + " has five in a row.";
    if (g.full())
        return s + " The board is full: the match is a draw.";
    if (g.started != 1)
        return s;
    if (g.turn == g.myColor)
        return s + " Your turn, you play " + colourName(g.myColor, false) + ".";
    return s + " Your opponent's turn, " + colourName(g.turn, false) + " to play.";
}
