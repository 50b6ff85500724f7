#pragma once

#include "game/BoardView.h"

#include <vector>

class game;

// The stones of the winner's five or more in a row, in column order: every stone of that colour
// that lies in a run of five or more in any direction (a move may close two such runs at once).
// Empty while nobody has five.
std::vector<view::Cell> winningLine(const game& g);
