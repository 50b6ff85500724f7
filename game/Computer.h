#pragma once

#include "game/Record.h"

#include <optional>
#include <string_view>
#include <vector>

// The player's choices against the computer.
namespace computer {

// The colour the player takes: always black (who moves first), always white, or each in turn
// from one match to the next, starting with black.
enum class Side { black, white, alternate };

std::optional<Side> sideNamed(std::string_view name); // "black", "white" or "alternate"
const char* sideName(Side side);

// The player's colour (1 black, 0 white) in the match numbered `match`, counted from 0.
int playerColour(Side side, int match);

// How many of the match's last moves Undo takes back where the player plays `colour`: the
// computer's reply and the player's move before it, 2; 0 when there is no such pair (the
// computer has not answered yet, or only the computer has moved) or the match is over.
int takeBack(const std::vector<Record::Move>& moves, int colour, bool over);

} // namespace computer
