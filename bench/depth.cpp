// Depth reached (the iterations finished, and the longest line searched where the engine tells
// it) and positions searched per second by a frozen engine and this tree's, each given
// the same time a move, on fixed positions: the first openings of the file, and the same after 4
// and 8 plies of the first frozen engine playing itself at 20,000 positions a move (the same
// positions whichever engine is compared). Positions where either engine's answer is forced (no
// main search) are shown but left out of the means.
// Usage: depth [MS] [OPENINGS] [old|old2]   (1000 ms, 5 openings and old2 by default)
#include "Players.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

int main(int argc, char* argv[])
{
    const int ms = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int count = argc > 2 ? std::atoi(argv[2]) : 5;
    const std::string frozen = argc > 3 ? argv[3] : "old2";
    if (frozen != "old" && frozen != "old2") {
        std::fprintf(stderr, "usage: %s [MS] [OPENINGS] [old|old2]\n", argv[0]);
        return 2;
    }
    std::ifstream in(PENTALINK_SOURCE_DIR "/bench/openings.txt");
    std::vector<std::vector<engine::Move>> positions;
    std::string line;
    while (int(positions.size()) < 3 * count && std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<engine::Move> moves;
        std::istringstream words(line);
        int x, y;
        char comma;
        while (words >> x >> comma >> y)
            moves.push_back({x, y});
        auto p = bench::makePlayer("old:5");
        p->newMatch();
        for (engine::Move m : moves)
            p->play(m);
        for (int plies = 0; plies <= 8; ++plies) {
            if (plies % 4 == 0)
                positions.push_back(moves);
            const engine::Move m = p->best({std::chrono::milliseconds(0), 20'000});
            p->play(m);
            moves.push_back(m);
        }
    }
    std::printf("position         %4s depth reach %4s nodes/s  new depth reach  new nodes/s\n", frozen.c_str(), frozen.c_str());
    double sums[2][3] = {};
    int counted = 0;
    for (std::size_t k = 0; k < positions.size(); ++k) {
        std::printf("opening %2zu + %2zu   ", k / 3, positions[k].size() - 3);
        int depths[2], reaches[2];
        double rates[2];
        for (int side = 0; side < 2; ++side) {
            auto p = bench::makePlayer((side ? "new" : frozen) + ":5");
            p->newMatch();
            for (engine::Move m : positions[k])
                p->play(m);
            const auto start = std::chrono::steady_clock::now();
            p->best({std::chrono::milliseconds(ms), 0});
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            depths[side] = p->depth();
            reaches[side] = p->reach();
            rates[side] = double(p->nodes()) / seconds;
            std::printf("%9d %5d  %11.0f", depths[side], reaches[side], rates[side]);
        }
        if (depths[0] > 0 && depths[1] > 0) {
            ++counted;
            for (int side = 0; side < 2; ++side) {
                sums[side][0] += depths[side];
                sums[side][1] += reaches[side];
                sums[side][2] += rates[side];
            }
        }
        std::printf("%s\n", depths[0] > 0 && depths[1] > 0 ? "" : "  (forced)");
    }
    const double n = std::max(1, counted);
    std::printf("mean of %2d        %9.1f %5.1f  %11.0f  %9.1f %5.1f  %11.0f\n", counted, sums[0][0] / n, sums[0][1] / n, sums[0][2] / n,
                sums[1][0] / n, sums[1][1] / n, sums[1][2] / n);
    return 0;
}
