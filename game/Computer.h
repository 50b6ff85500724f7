#pragma once

#include <optional>
#include <string_view>

// The player's choices against the computer.
namespace computer {

// The colour the player takes: always black (who moves first), always white, or each in turn
// from one match to the next, starting with black.
enum class Side { black, white, alternate };

std::optional<Side> sideNamed(std::string_view name); // "black", "white" or "alternate"
const char* sideName(Side side);

// The player's colour (1 black, 0 white) in the match numbered `match`, counted from 0.
int playerColour(Side side, int match);

} // namespace computer
