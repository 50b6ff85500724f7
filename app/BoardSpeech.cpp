/*
 * Builds one spoken line from left to right: first the last stone, then at most one ending chosen
 * by early returns, so a win outranks a full board and a full board outranks the turn.
 */
#include "app/BoardSpeech.h"

namespace {

// Any colour but 1 reads as white, so callers pass only 0 or 1.
std::string colourName(int colour, bool capital)
{
    if (colour == 1)
        return capital ? "Black" : "black";
    return capital ? "White" : "white";
}

} // namespace

std::string cellWords(int column, int row, bool coordinates)
{
    // Both counts start at 0: column 7, row 8 gives H9.
    if (coordinates)
        return char('A' + column) + std::to_string(row + 1);
    return "column " + std::to_string(column + 1) + ", row " + std::to_string(row + 1);
}

std::string boardSpeech(const game& g, const std::optional<Stone>& last, bool coordinates)
{
    std::string s = "No stones yet.";
    if (last)
        s = colourName(last->colour, true) + " played " + cellWords(last->x, last->y, coordinates) + ".";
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
