/*
 * Applies moves, undo and match changes to a game object owned elsewhere. A move does not look for
 * five in a row itself, so settle() has to follow it before the match can end.
 */
#include "game/Match.h"

void Match::reset()
{
    newMatch();
    g_.started = 0;
}

void Match::chooseSide(int color)
{
    g_.myColor = color;
    g_.turn = 1;
}

bool Match::play(int colour, int x, int y)
{
    if (over_ || g_.turn != colour || !game::onBoard(x, y) || !g_.isFree(x, y))
        return false;
    g_.place(colour, x, y);
    g_.nextTurn();
    return true;
}

bool Match::playOwn(int x, int y)
{
    return play(g_.myColor, x, y);
}

bool Match::playPeer(int x, int y)
{
    return play(g_.otherColor(), x, y);
}

int Match::settle()
{
    result_ = g_.winner();
    if (result_ != -1 || g_.full())
        over_ = true;
    return result_;
}

int Match::undoable() const
{
    const std::vector<Stone>& moves = g_.moves();
    const std::size_t n = moves.size();
    // Black, white with myColor 1 gives 2; black, white, black gives 0, because the last move is
    // still unanswered.
    if (over_ || n < 2 || moves[n - 1].colour == g_.myColor || moves[n - 2].colour != g_.myColor)
        return 0;
    return 2;
}

bool Match::takeBack(int moves)
{
    if (over_ || moves < 0 || std::size_t(moves) > g_.moves().size())
        return false;
    for (int i = 0; i < moves; ++i) {
        // The turn flips once per stone removed, so taking back two leaves it unchanged.
        g_.removeLast();
        g_.nextTurn();
    }
    return true;
}

void Match::newMatch()
{
    g_.clear();
    over_ = false;
    result_ = -1;
}

bool Match::peerAsksNext()
{
    if (!over_)
        return false;
    newMatch();
    return true;
}
