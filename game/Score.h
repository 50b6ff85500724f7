#pragma once

#include <map>
#include <string>

// The matches won against each opponent, by name, since the program started.
class Score {
public:
    // Counts a match against `opponent`: 1 won by us, 0 won by them, -1 drawn. Gives the chat
    // line of the score so far against that opponent ("*** Score: Ann 2, Bob 1.").
    std::string add(const std::string& me, const std::string& opponent, int result);

private:
    struct Tally {
        int won = 0;
        int lost = 0;
        int drawn = 0;
    };
    std::map<std::string, Tally> tallies_;
};
