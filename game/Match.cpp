#include "game/Match.h"

void Match::reset()
{
    g_.clear();
    g_.started = 0;
    over_ = false;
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
    const int r = g_.winner();
    if (r != -1 || g_.full())
        over_ = true;
    return r;
}

bool Match::takeBack(int moves)
{
    if (over_ || moves < 0 || std::size_t(moves) > g_.moves().size())
        return false;
    for (int i = 0; i < moves; ++i) {
        g_.removeLast();
        g_.nextTurn();
    }
    return true;
}

void Match::newMatch()
{
    g_.clear();
    over_ = false;
}

bool Match::peerAsksNext()
{
    if (!over_)
        return false;
    newMatch();
    return true;
}
