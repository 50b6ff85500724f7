#pragma once

#include "game/Game.h"

// The rules of play between this side and its peer: whose turn it is, which cells are free,
// when a match is over and how the next one starts. Plain C++, so that every player of the
// game, on screen or not, keeps the same rules.
class Match {
public:
    explicit Match(game& board) : g_(board) {}

    game& board() { return g_; }
    const game& board() const { return g_; }
    bool over() const { return over_; }

    // A new game: an empty board, no result, nothing asked.
    void reset();
    // The side this player takes; black is to move.
    void chooseSide(int color);
    // The peer has greeted: play may start.
    void greet() { g_.started = 1; }

    // A move of this player or of the peer: placed, and the turn passed, only in the mover's
    // turn, during a match and on a free cell of the board.
    bool playOwn(int x, int y);
    bool playPeer(int x, int y);
    // After a move: the colour that has five in a row, which ends the match, or -1.
    int settle();

    // The last `moves` moves leave the board and the turn goes back with them; false, with
    // nothing done, once the match is over or when it has fewer moves.
    bool takeBack(int moves);

    // The next match on an empty board.
    void newMatch();
    // This player asks for the next match, which starts here at once.
    void askNext();
    // The peer asks for the next match. False, with nothing done, when the request crosses one
    // of our own since the last match ended: both asked for the same next match.
    bool peerAsksNext();

private:
    bool play(int colour, int x, int y);

    game& g_;
    bool over_ = false;
    bool asked_ = false; // we asked since the last match ended and have not heard the peer ask
};
