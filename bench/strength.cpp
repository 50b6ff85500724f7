// Strength of the levels: two levels play each other, each half of the games as black (who
// moves first), from a random opening stone each near the centre, with every level's thinking
// time scaled down. Usage: strength LEVEL LEVEL GAMES [PERCENT-OF-TIME]
#include "engine/Engine.h"

#include <cstdio>
#include <cstdlib>
#include <random>

int main(int argc, char* argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s LEVEL LEVEL GAMES [PERCENT-OF-TIME]\n", argv[0]);
        return 2;
    }
    const int levels[2] = {std::atoi(argv[1]), std::atoi(argv[2])};
    const int games = std::atoi(argv[3]);
    const int percent = argc > 4 ? std::atoi(argv[4]) : 100;
    std::mt19937 random(1);
    int wins[2][2] = {};   // [player][as black]
    int draws = 0, moves = 0;
    for (int g = 0; g < games; ++g) {
        const int black = g % 2;           // the player with black this game
        engine::Engine e[2] = {engine::Engine(levels[0]), engine::Engine(levels[1])};
        const engine::Move opening[2] = {{5 + int(random() % 5), 5 + int(random() % 5)}, {0, 0}};
        engine::Move reply;
        do
            reply = {opening[0].x + int(random() % 3) - 1, opening[0].y + int(random() % 3) - 1};
        while (reply == opening[0]);
        for (auto& p : e) {
            p.newMatch(engine::Black);
            p.play(opening[0]);
            p.play(reply);
        }
        int player = black;
        while (e[0].winner() == engine::Empty && !e[0].full()) {
            const auto time = engine::levelLimits(levels[player]).time * percent / 100;
            const engine::Move m = e[player].best(time);
            if (!e[0].play(m) || !e[1].play(m)) {
                std::fprintf(stderr, "illegal move %d,%d\n", m.x, m.y);
                return 1;
            }
            ++moves;
            player ^= 1;
        }
        const int w = e[0].winner();
        if (w == engine::Empty)
            ++draws;
        else
            ++wins[w == engine::Black ? black : 1 - black][w == engine::Black];
        std::printf("game %d: level %d black, %s\n", g + 1, levels[black],
                    w == engine::Empty ? "draw" : w == engine::Black ? "black won" : "white won");
        std::fflush(stdout);
    }
    for (int p = 0; p < 2; ++p)
        std::printf("level %d: won %d of %d (%d as black, %d as white)\n", levels[p], wins[p][0] + wins[p][1], games,
                    wins[p][1], wins[p][0]);
    std::printf("draws %d, %d moves played, thinking time %d%% of each level's\n", draws, moves, percent);
    return 0;
}
