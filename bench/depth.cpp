// Depth reached and positions searched per second by the frozen engine and this tree's, each given
// the same time a move, on fixed positions: the first openings of the file, and the same after 8
// and 16 plies of the frozen engine playing itself at 20,000 positions a move.
// Usage: depth [MS] [OPENINGS]   (1000 ms and 5 openings by default)
#include "Players.h"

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
        for (int plies = 0; plies <= 16; ++plies) {
            if (plies % 8 == 0)
                positions.push_back(moves);
            const engine::Move m = p->best({std::chrono::milliseconds(0), 20'000});
            p->play(m);
            moves.push_back(m);
        }
    }
    std::printf("position           old depth  old nodes/s  new depth  new nodes/s\n");
    double sums[2][2] = {};
    for (std::size_t k = 0; k < positions.size(); ++k) {
        std::printf("opening %2zu + %2zu   ", k / 3, positions[k].size() - 3);
        for (int side = 0; side < 2; ++side) {
            auto p = bench::makePlayer(side ? "new:5" : "old:5");
            p->newMatch();
            for (engine::Move m : positions[k])
                p->play(m);
            const auto start = std::chrono::steady_clock::now();
            p->best({std::chrono::milliseconds(ms), 0});
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const double rate = double(p->nodes()) / seconds;
            std::printf("%9d  %11.0f", p->depth(), rate);
            sums[side][0] += p->depth();
            sums[side][1] += rate;
        }
        std::printf("\n");
    }
    const double n = double(positions.size());
    std::printf("mean             %9.1f  %11.0f  %9.1f  %11.0f\n", sums[0][0] / n, sums[0][1] / n, sums[1][0] / n, sums[1][1] / n);
    return 0;
}
