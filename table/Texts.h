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
// The status line once the player has left the game.
extern const char* const leftGame;
// The question before a command drops the connected peer ("Leave the game with Bob?").
std::string dropPeer(const std::string& peer);
// The chat line of the colours as a match starts ("*** Ann plays black, Bob plays white. Bob
// moves first.").
std::string sides(const Sides& s);
// The chat line when the peer has left ("*** Bob has left the game.").
std::string left(const Left& l);
// What our engine says after its greeting.
std::string hello(int level);
// A chat line of either player ("Bob: hello").
std::string chat(const std::string& name, const std::string& text);

} // namespace texts
