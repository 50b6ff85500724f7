/*
 * Converts the side choice to and from its text name, and works out the player's colour for a
 * given match.
 */
#include "game/Computer.h"

namespace computer {

std::optional<Side> sideNamed(std::string_view name)
{
    for (Side s : {Side::black, Side::white, Side::alternate})
        if (name == sideName(s))
            return s;
    return std::nullopt;
}

const char* sideName(Side side)
{
    switch (side) {
    case Side::black: return "black";
    case Side::white: return "white";
    case Side::alternate: break;
    }
    return "alternate";
}

int playerColour(Side side, int match)
{
    // Matches 0, 2 and 4 give black, 1 and 3 give white.
    if (side == Side::alternate)
        return match % 2 == 0 ? 1 : 0;
    return side == Side::black ? 1 : 0;
}

} // namespace computer
