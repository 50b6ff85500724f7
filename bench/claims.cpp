// Finds false mate claims: an engine plays itself from each opening at NODES positions a move;
// wherever it scores the position as a win for the side to move, a fresh copy of it plays on
// from there against this tree's engine, both at DEFENCE positions a move. If the claimant does
// not win that game (by any road: a win found is not always taken the shortest way), the claim
// was false, and the moves leading to it are printed, one position a line, with the plies the
// claim gave. Usage: claims ENGINE NODES DEFENCE [OPENINGS]
// (ENGINE as for match; "old" for the frozen engine)
#include "Players.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

using Moves = std::vector<engine::Move>;

constexpr int WinBound = 999'000;   // both engines' scores above it are wins in 1'000'000 - score plies

std::unique_ptr<bench::Player> at(const std::string& who, const Moves& moves)
{
    auto p = bench::makePlayer(who);
    p->newMatch();
    for (engine::Move m : moves)
        p->play(m);
    return p;
}

// Whether the side to move after `moves` wins.
bool converts(const std::string& who, const std::int64_t nodes, Moves moves)
{
    auto claimant = at(who, moves);
    auto defender = at("new:5", moves);
    engine::Engine referee;
    referee.newMatch();
    for (engine::Move m : moves)
        referee.play(m);
    const int side = referee.toMove();
    for (int k = 0; referee.winner() == engine::Empty && !referee.full(); ++k) {
        const engine::Move m = (k % 2 == 0 ? claimant : defender)->best({std::chrono::milliseconds(0), nodes});
        if (!referee.play(m))
            return false;
        claimant->play(m);
        defender->play(m);
    }
    return referee.winner() == side;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s ENGINE NODES DEFENCE [OPENINGS]\n", argv[0]);
        return 2;
    }
    const std::string who = argv[1];
    const bench::Limit limit{std::chrono::milliseconds(0), std::atoll(argv[2])};
    const std::int64_t defence = std::atoll(argv[3]);
    std::ifstream in(argc > 4 ? argv[4] : PENTALINK_SOURCE_DIR "/bench/openings.txt");
    std::string line;
    int claims = 0, falseClaims = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        Moves moves;
        std::istringstream words(line);
        int x, y;
        char comma;
        while (words >> x >> comma >> y)
            moves.push_back({x, y});
        auto p = at(who, moves);
        engine::Engine referee;
        referee.newMatch();
        for (engine::Move m : moves)
            referee.play(m);
        while (referee.winner() == engine::Empty && !referee.full()) {
            const engine::Move m = p->best(limit);
            if (p->score() > WinBound) {
                ++claims;
                if (!converts(who, defence, moves)) {
                    ++falseClaims;
                    std::printf("%d plies:", 1'000'000 - p->score());
                    for (engine::Move s : moves)
                        std::printf(" %d,%d", s.x, s.y);
                    std::printf("\n");
                    std::fflush(stdout);
                }
            }
            referee.play(m);
            p->play(m);
            moves.push_back(m);
        }
    }
    std::printf("# %s at %s nodes: %d claims, %d false\n", who.c_str(), argv[2], claims, falseClaims);
    return 0;
}
