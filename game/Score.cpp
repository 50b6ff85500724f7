/*
 * Tallies match results per opponent; an unseen name starts at zero.
 */
#include "game/Score.h"

Score::Tally Score::add(const std::string& opponent, int result)
{
    Tally& t = tallies_[opponent];
    (result == 1 ? t.won : result == 0 ? t.lost : t.drawn) += 1;
    return t;
}
