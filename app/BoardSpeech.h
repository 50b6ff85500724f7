#pragma once

#include "game/Game.h"

#include <optional>
#include <string>

// What a screen reader says about the board: the last move in words, then who has won, that
// the full board is a draw, or whose turn it is ("White played column 8, row 9. Your turn,
// you play black.").
// Columns and rows are counted from 1, from the left and from the top, as a player counts.
std::string boardSpeech(const game& g, const std::optional<Stone>& last);
