#pragma once

#include <map>
#include <string>

// The matches won against each opponent, by name, since the program started.
class Score {
public:
    struct Tally {
        int won = 0;
        int lost = 0;
        int drawn = 0;
        bool operator==(const Tally&) const = default;
    };

    // Counts a match against `opponent`: 1 won by us, 0 won by them, -1 drawn. Gives the score
    // so far against that opponent.
    Tally add(const std::string& opponent, int result);

private:
    std::map<std::string, Tally> tallies_;
};
