/*
 * Redraws a recorded position by replaying its moves from an empty board.
 */
#include "game/Replay.h"

#include "game/Game.h"

void Replay::show(game& g) const
{
    g.clear();
    for (int i = 0; i < position_; ++i) {
        const Record::Move& m = record_.moves[std::size_t(i)];
        g.place(m.colour, m.x, m.y);
    }
}
