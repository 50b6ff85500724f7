#pragma once

// What the table tells the one who sits at it, as typed events: the view draws them, and the
// texts for them are made in table/Texts.

#include "game/Game.h"
#include "game/Score.h"

#include <string>
#include <vector>

// Whose turn it is, during a match.
struct Turn {
    bool mine;
    int myColour;  // 1 black, 0 white
    bool computer; // the peer is the computer: its turn is its thinking
};

// A match has ended.
struct Ended {
    enum class Outcome { won, lost, draw };
    Outcome outcome;
    int winner;              // 1 black, 0 white, -1 a draw
    std::vector<Cell> line;  // the stones of the five (or more) in a row
    std::string me;          // the names the score is kept under
    std::string opponent;
    Score::Tally score;      // against that opponent so far, this match counted
};

// The peer has greeted.
struct Joined {
    std::string name;
    bool hosting; // we host: the peer has joined our game, else it accepted our joining
};

// Who plays which colour in the match that starts, and who moves first: told when the peer has
// greeted and at each new match.
struct Sides {
    std::string me;
    std::string peer;
    int myColour; // 1 black, 0 white
    bool meFirst;
};

// The peer has said goodbye and left.
struct Left {
    std::string name;
};
