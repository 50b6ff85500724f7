#pragma once

#include "game/Game.h"

#include <optional>
#include <string>

// What a screen reader says about the board: the last move in words, then who has won, that
// the full board is a draw, or whose turn it is ("White played column 8, row 9. Your turn,
// you play black.").
// Columns and rows are counted from 1, from the left and from the top, as a player counts.
// With `coordinates` a cell is named as the board's labels name it: "H9".
std::string boardSpeech(const game& g, const std::optional<Stone>& last, bool coordinates = false);
// A cell in words: "column 8, row 9", or with `coordinates` the labels' letter and number, "H9".
std::string cellWords(int column, int row, bool coordinates);
