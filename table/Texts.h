#pragma once

// The texts of the table's events, as the player reads them: made here, and only here.

#include "table/Events.h"

#include <string>

namespace texts {

// "Your turn! (you are playing black)", "Oponents turn..." or, against the computer,
// "Computer is thinking...".
std::string turn(const Turn& t);
// The status line once a match has ended.
extern const char* const playAgain;
// The banner over the board: won, lost or drawn.
std::string banner(const Ended& e);
// The chat line of the score so far against this opponent ("*** Score: Ann 2, Bob 1.").
std::string score(const Ended& e);
// The chat line that announces the peer ("*** Bob has joined your game.").
std::string joined(const Joined& j);
// What our engine says after its greeting.
std::string hello(int level);
// A chat line of either player ("Bob: hello").
std::string chat(const std::string& name, const std::string& text);

} // namespace texts
