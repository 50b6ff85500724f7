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

    // A new game: an empty board, no result, and no peer greeted yet.
    void reset();
    // The side this player takes; black is to move.
    void chooseSide(int color);
    // The peer has greeted: play may start.
    void greet() { g_.started = 1; }

    // A move of this player or of the peer: placed, and the turn passed, only in the mover's
    // turn, during a match and on a free cell of the board.
    bool playOwn(int x, int y);
    bool playPeer(int x, int y);
    // After a move: the colour that has five in a row, or -1. Five in a row ends the match,
    // and so does a full board without it: a draw.
    int settle();
    // Of the match that is over: the winner's colour, -1 for a draw.
    int result() const { return result_; }

    // The last `moves` moves leave the board and the turn goes back with them; false, with
    // nothing done, once the match is over or when it has fewer moves.
    bool takeBack(int moves);
    // How many of the last moves Undo takes back: this player's move and the peer's reply to it,
    // 2; 0 when there is no such pair (the peer has not answered yet, or only the peer has
    // moved) or the match is over.
    int undoable() const;

    // The next match on an empty board; this player's request for it starts it here at once.
    void newMatch();
    // The peer asks for the next match: it starts only when our match is over. A request
    // during play is refused (false), so that no peer can wipe a match in play; so is one
    // that crosses our own, which has already started the next match.
    bool peerAsksNext();

private:
    bool play(int colour, int x, int y);

    game& g_;
    bool over_ = false;
    int result_ = -1;
};
