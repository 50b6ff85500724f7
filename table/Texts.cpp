/*
 * Turns the table's typed events into the English lines the player reads. The functions keep no
 * state and build their text from the arguments alone, so the caller decides where and when a line
 * appears.
 */
#include "table/Texts.h"

namespace texts {

const char* const playAgain = "Click on the board to play again.";
const char* const leftGame = " You have left the game.";

std::string turn(const Turn& t)
{
    if (t.mine)
        return std::string("Your turn! (you are playing ") + (t.myColour == 1 ? "black" : "white") + ")";
    return t.computer ? "Computer is thinking..." : "Oponents turn...";
}

std::string banner(const Ended& e)
{
    switch (e.outcome) {
    case Ended::Outcome::won: return "Congratulations! You have won.";
    case Ended::Outcome::lost: return "You have lost the match!";
    // A draw leaves the switch for the return below it, which also gives the function a value on
    // every path.
    case Ended::Outcome::draw: break;
    }
    return "The match is a draw.";
}

std::string score(const Ended& e)
{
    // Our losses are printed as the opponent's wins: won 2, lost 1, drawn 1 gives "Ann 2, Bob 1, 1
    // draw.".
    std::string line = "*** Score: " + e.me + " " + std::to_string(e.score.won) + ", " + e.opponent + " " +
                       std::to_string(e.score.lost);
    if (e.score.drawn > 0)
        line += ", " + std::to_string(e.score.drawn) + (e.score.drawn == 1 ? " draw" : " draws");
    return line + ".";
}

std::string joined(const Joined& j)
{
    return "*** " + j.name + (j.hosting ? " has joined your game." : " has accepted your game.");
}

std::string sides(const Sides& s)
{
    const auto colour = [](int c) { return c == 1 ? "black" : "white"; };
    // Colours are 1 and 0, so 1 - myColour is the peer's: for white, 1 - 0 gives black.
    return "*** " + s.me + " plays " + colour(s.myColour) + ", " + s.peer + " plays " + colour(1 - s.myColour) + ". " +
           (s.meFirst ? s.me : s.peer) + " moves first.";
}

std::string left(const Left& l)
{
    return "*** " + l.name + " has left the game.";
}

std::string dropPeer(const std::string& peer)
{
    // The name is empty until the peer has greeted.
    return "Leave the game with " + (peer.empty() ? std::string("your opponent") : peer) + "?";
}

std::string hello(int level)
{
    return "Hello! I play at level " + std::to_string(level) + ".";
}

std::string chat(const std::string& name, const std::string& text)
{
    return name + ": " + text;
}

} // namespace texts
