// Writes the match program's openings: three stones (black, white, black) in the SIDE x SIDE
// square at the centre (5 x 5 unless given), drawn at random with a fixed seed, one of each set
// of mirror images and turns, kept when ENGINE (the first frozen engine at level 5 unless named),
// searching NODES positions with white to move, scores them within CUTOFF of even. Only the
// arguments decide the file, not the machine.
// Usage: openings COUNT NODES CUTOFF [ENGINE [SIDE]] > bench/openings.txt
#include "Players.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>

namespace {

using Stones = std::array<engine::Move, 3>;

// The same stones turned and mirrored about the centre: the smallest of the eight, for duplicates.
std::array<int, 3> canonical(const Stones& s)
{
    std::array<int, 3> best{999, 999, 999};
    for (int t = 0; t < 8; ++t) {
        std::array<int, 3> cells{};
        for (int k = 0; k < 3; ++k) {
            int x = s[std::size_t(k)].x - 7, y = s[std::size_t(k)].y - 7;
            if (t & 1)
                std::swap(x, y);
            if (t & 2)
                x = -x;
            if (t & 4)
                y = -y;
            cells[std::size_t(k)] = (x + 7) * 15 + y + 7;
        }
        const std::array<int, 3> key{std::min(cells[0], cells[2]), cells[1], std::max(cells[0], cells[2])};
        best = std::min(best, key);
    }
    return best;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 4 || argc > 6) {
        std::fprintf(stderr, "usage: %s COUNT NODES CUTOFF [ENGINE [SIDE]]\n", argv[0]);
        return 2;
    }
    const int wanted = std::atoi(argv[1]), cutoff = std::atoi(argv[3]);
    const std::string engine = argc >= 5 ? argv[4] : "old:5";
    const int side = argc == 6 ? std::clamp(std::atoi(argv[5]), 3, 15) : 5, low = 7 - side / 2;
    const bench::Limit limit{std::chrono::milliseconds(0), std::atoll(argv[2])};
    std::mt19937 random(20261215);
    std::set<std::array<int, 3>> seen;
    std::string args;
    for (int k = 1; k < argc; ++k)
        args += std::string(k > 1 ? " " : "") + argv[k];
    std::printf("# black, white, black; white to move. openings %s\n", args.c_str());
    int kept = 0, tried = 0;
    long draws = 0;   // all stone sets drawn, duplicates too: the square holds only so many
    while (kept < wanted && tried < 50 * wanted && draws++ < 1000L * wanted) {
        Stones s;
        for (std::size_t k = 0; k < 3; ++k)
            do
                s[k] = {low + int(random() % unsigned(side)), low + int(random() % unsigned(side))};
            while (std::find(s.begin(), s.begin() + long(k), s[k]) != s.begin() + long(k));
        if (!seen.insert(canonical(s)).second)
            continue;
        ++tried;
        auto p = bench::makePlayer(engine);
        p->newMatch();
        for (engine::Move m : s)
            p->play(m);
        p->best(limit);
        std::fprintf(stderr, "%d,%d %d,%d %d,%d: %d (depth %d)\n", s[0].x, s[0].y, s[1].x, s[1].y, s[2].x, s[2].y, p->score(), p->depth());
        if (std::abs(p->score()) > cutoff)
            continue;
        std::printf("%d,%d %d,%d %d,%d\n", s[0].x, s[0].y, s[1].x, s[1].y, s[2].x, s[2].y);
        std::fflush(stdout);
        ++kept;
    }
    return kept == wanted ? 0 : 1;
}
