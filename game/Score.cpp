#include "game/Score.h"

std::string Score::add(const std::string& me, const std::string& opponent, int result)
{
    Tally& t = tallies_[opponent];
    (result == 1 ? t.won : result == 0 ? t.lost : t.drawn) += 1;
    std::string line = "*** Score: " + me + " " + std::to_string(t.won) + ", " + opponent + " " + std::to_string(t.lost);
    if (t.drawn > 0)
        line += ", " + std::to_string(t.drawn) + (t.drawn == 1 ? " draw" : " draws");
    return line + ".";
}
