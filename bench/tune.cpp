// Fits the evaluation's weights to the results of self-play games (a texel-style fit).
//   tune play GAMES NODES > bench/tune-games.txt
// This tree's engine plays itself from each opening of openings.txt, after two random moves
// drawn with a fixed seed, at NODES positions a move; one game a line: the winner (1 black,
// 0 white, - drawn), then the moves as x,y. Only the arguments and the engine decide the file.
//   tune fit [ROUNDS] < bench/tune-games.txt
// Scores every quiet position the engine played in those games by the evaluation as a sum of weighted counts
// (the line shapes and threats of each empty cell, for the side to move and the other) and
// moves the weights to bring the logistic of that score closest to each game's result; prints
// the weights found.
#include "engine/Board.h"
#include "engine/Engine.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace engine::detail;

// The weights: the value of each line shape (One .. OpenFour), then of each threat made.
constexpr int Shapes = 7;   // One .. OpenFour; a five to make is never quiet
constexpr Threat Counted[] = {MakesDoubleThree, MakesFourThree, MakesOpenFour};
constexpr int Weights = Shapes + 3 + 2;   // and two terms for the side to move's threats
const char* names[Weights] = {"One", "Two", "OpenTwo", "Three", "OpenThree", "Four", "OpenFour",
                              "threat DoubleThree", "threat FourThree", "threat OpenFour",
                              "tempo FourThree", "tempo DoubleThree"};
constexpr double start[Weights] = {2, 6, 20, 25, 100, 120, 600, 400, 800, 1500, 5000, 2500};

struct Sample {
    std::array<float, Weights> x{};   // the score is the dot product with the weights
    float result;                    // for the side to move: 1 won, 0 lost, 0.5 drawn
};

std::array<float, Weights> features(const Board& b, int s)
{
    std::array<float, Weights> f{};
    const int o = s ^ 1;
    for (int c : {s, o}) {
        const float sign = c == s ? 9.0f / 8 : -1.0f;
        for (int i : Board::cells()) {
            if (b.cell[i] != Free)
                continue;
            for (int d = 0; d < 4; ++d)
                if (int k = b.shape[c][i][d]; k >= One && k <= OpenFour)
                    f[std::size_t(k - One)] += sign;
        }
        for (int t = 0; t < 3; ++t)
            f[std::size_t(Shapes + t)] += sign * float(b.count[c][Counted[t]]);
    }
    if (b.count[o][MakesFour] + b.count[o][MakesFourThree] + b.count[o][MakesOpenFour] == 0) {
        if (b.count[s][MakesFourThree])
            f[Shapes + 3] = 1;
        else if (b.count[s][MakesDoubleThree])
            f[Shapes + 4] = 1;
    }
    return f;
}

bool quiet(const Board& b, int s)
{
    const int o = s ^ 1;
    return !b.count[s][MakesFive] && !b.count[o][MakesFive] && !b.count[s][MakesOpenFour];
}

std::vector<std::vector<engine::Move>> readOpenings()
{
    std::vector<std::vector<engine::Move>> all;
    std::ifstream in(PENTALINK_SOURCE_DIR "/bench/openings.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::vector<engine::Move> o;
        int x, y;
        char comma;
        while (words >> x >> comma >> y && comma == ',')
            o.push_back({x, y});
        all.push_back(o);
    }
    return all;
}

double loss(const std::vector<Sample>& data, const std::array<double, Weights>& w, double k)
{
    double sum = 0;
    for (const Sample& s : data) {
        double v = 0;
        for (int j = 0; j < Weights; ++j)
            v += w[std::size_t(j)] * s.x[std::size_t(j)];
        const double p = 1 / (1 + std::exp(-v / k));
        sum += (p - s.result) * (p - s.result);
    }
    return sum / double(data.size());
}

void play(int games, std::int64_t nodes)
{
    const auto openings = readOpenings();
    std::mt19937 random(20261215);
    engine::Engine e(4);
    for (int g = 0; g < games; ++g) {
        e.newMatch();
        Board b;
        std::string moves;
        const auto play = [&](engine::Move m) {
            b.put(index(m.x, m.y), e.toMove());
            e.play(m);
            moves += " " + std::to_string(m.x) + "," + std::to_string(m.y);
        };
        for (engine::Move m : openings[std::size_t(g) % openings.size()])
            play(m);
        for (int r = 0; r < 2; ++r) {
            std::vector<int> near;
            for (int i : Board::cells())
                if (b.cell[i] == Free && b.near[i])
                    near.push_back(i);
            const int i = near[random() % near.size()];
            play({column(i), row(i)});
        }
        while (e.winner() == engine::Empty && !e.full())
            play(e.bestByNodes(nodes));
        const int w = e.winner();
        std::printf("%s%s\n", w == engine::Empty ? "-" : w == engine::Black ? "1" : "0", moves.c_str());
        std::fflush(stdout);
    }
}

std::vector<Sample> read()
{
    std::vector<Sample> data;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string winner;
        words >> winner;
        Board b;
        int side = 1, x, y;
        char comma;
        std::vector<std::pair<std::array<float, Weights>, int>> seen;
        while (words >> x >> comma >> y && comma == ',') {
            // The engine's own positions only: none of the opening and the random moves.
            if (b.stones >= 5 && quiet(b, side))
                seen.push_back({features(b, side), side});
            b.put(index(x, y), side);
            side ^= 1;
        }
        for (const auto& [f, s] : seen)
            data.push_back({f, winner == "-" ? 0.5f : std::stoi(winner) == s ? 1.0f : 0.0f});
    }
    return data;
}

void fit(int rounds)
{
    const std::vector<Sample> data = read();
    std::array<double, Weights> w;
    std::copy(std::begin(start), std::end(start), w.begin());
    // The logistic's scale that fits the weights as they are; then only the weights move.
    double k = 100, best = loss(data, w, k);
    for (double t = 100; t <= 5000; t *= 1.1)
        if (double l = loss(data, w, t); l < best)
            best = l, k = t;
    std::printf("# %zu positions; scale %.0f, loss before %.5f\n", data.size(), k, best);
    // Gradient descent in the log of each weight: every weight stays positive and moves in
    // proportion to its size. A step that makes the fit worse is taken back and the rate halved.
    double rate = 50, now = best;
    for (int r = 0; r < rounds && rate > 1e-3; ++r) {
        std::array<double, Weights> grad{};
        for (const Sample& s : data) {
            double v = 0;
            for (int j = 0; j < Weights; ++j)
                v += w[std::size_t(j)] * s.x[std::size_t(j)];
            const double p = 1 / (1 + std::exp(-v / k));
            const double g = 2 * (p - s.result) * p * (1 - p) / k;
            for (int j = 0; j < Weights; ++j)
                grad[std::size_t(j)] += g * s.x[std::size_t(j)] * w[std::size_t(j)] / double(data.size());
        }
        std::array<double, Weights> next;
        for (int j = 0; j < Weights; ++j)
            next[std::size_t(j)] = w[std::size_t(j)] * std::exp(-rate * grad[std::size_t(j)]);
        if (const double l = loss(data, next, k); l < now) {
            w = next;
            now = l;
            rate *= 1.2;
        } else {
            rate /= 2;
        }
        if ((r + 1) % 100 == 0)
            std::fprintf(stderr, "round %d: loss %.5f, rate %g\n", r + 1, now, rate);
    }
    std::printf("# loss after %d rounds %.5f\n", rounds, loss(data, w, k));
    for (int j = 0; j < Weights; ++j)
        std::printf("%-18s %6.0f (was %4.0f)\n", names[j], w[std::size_t(j)], start[j]);
}

} // namespace

int main(int argc, char* argv[])
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "play" && argc == 4) {
        play(std::atoi(argv[2]), std::atoll(argv[3]));
        return 0;
    }
    if (mode == "fit" && argc <= 3) {
        fit(argc == 3 ? std::atoi(argv[2]) : 1000);
        return 0;
    }
    std::fprintf(stderr, "usage: %s play GAMES NODES > games | %s fit [ROUNDS] < games\n", argv[0], argv[0]);
    return 2;
}
