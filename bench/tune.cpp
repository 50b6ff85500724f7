// Fits the evaluation's weights to the results of self-play games (a texel-style fit).
//   tune play GAMES NODES > bench/tune-games.txt
// This tree's engine plays itself from each opening of openings.txt, after two random moves
// drawn with a fixed seed, at NODES positions a move; one game a line: the winner (1 black,
// 0 white, - drawn), then the moves as x,y. Only the arguments and the engine decide the file.
//   tune label NODES [EVERY] < bench/tune-games.txt > labels
// Searches every EVERY-th quiet position the engine played in those games (1: all) with this
// tree's engine at NODES positions; one position a line: the search's score for the side to
// move (a forced win counts as a win), the game's result for it (1, 0, 0.5), then the moves.
//   tune fit [ROUNDS] < bench/tune-games.txt (or labels)
// Scores every quiet position the engine played in those games by the evaluation as a sum of weighted counts
// (the line shapes and threats of each empty cell, for the side to move and the other) and
// moves the weights to bring the logistic of that score closest to each game's result; prints
// the weights found. From labels, the target is the logistic of the deeper search's score
// instead, with the scale at which that score best foretells the games' results.
#include "engine/Board.h"
#include "engine/Engine.h"

#include <algorithm>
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
constexpr double start[Weights] = {16, 8, 83, 114, 408, 676, 1136, 36, 3047, 936, 7400, 13567};   // the weights in use

struct Sample {
    std::array<float, Weights> x{};   // the score is the dot product with the weights
    float result;                    // for the side to move: 1 won, 0 lost, 0.5 drawn
    double score = 0;                // a deeper search's, when labelled
    float target = 0;                // what the logistic of the score is fitted to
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
        sum += (p - s.target) * (p - s.target);
    }
    return sum / double(data.size());
}

// How well the labels' search scores foretell the games' results at scale k.
double labelLoss(const std::vector<Sample>& data, double k)
{
    double sum = 0;
    for (const Sample& s : data) {
        const double p = 1 / (1 + std::exp(-s.score / k));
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

// Calls f(board, side, moves) for each quiet position the engine played in a game line (the
// moves after the result), with the moves that led there.
template <class F>
void quietPositions(std::istringstream& words, F f)
{
    Board b;
    int side = 1, x, y;
    char comma;
    std::vector<engine::Move> moves;
    while (words >> x >> comma >> y && comma == ',') {
        // The engine's own positions only: none of the opening and the random moves.
        if (b.stones >= 5 && quiet(b, side))
            f(b, side, moves);
        b.put(index(x, y), side);
        moves.push_back({x, y});
        side ^= 1;
    }
}

float resultFor(const std::string& winner, int side)
{
    return winner == "-" ? 0.5f : std::stoi(winner) == side ? 1.0f : 0.0f;
}

// The engine's score of a win it has found, for the wins a threat search finds with no score.
constexpr int Won = 1'000'000;

void label(std::int64_t nodes, int every)
{
    engine::Engine e(4);
    std::string line;
    long seen = 0;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string winner;
        words >> winner;
        quietPositions(words, [&](const Board&, int side, const std::vector<engine::Move>& moves) {
            if (seen++ % every)
                return;
            e.newMatch();
            for (engine::Move m : moves)
                e.play(m);
            e.bestByNodes(nodes);
            int score = e.stats().score;
            if (e.stats().forced) {
                // Won by threats, or a single defence, whose score no search gave: left out.
                if (!e.winByFours().onBoard() && !e.winByThrees().onBoard())
                    return;
                score = Won;
            } else if (e.stats().depth == 0) {
                return;
            }
            std::printf("%d %g", score, resultFor(winner, side));
            for (engine::Move m : moves)
                std::printf(" %d,%d", m.x, m.y);
            std::printf("\n");
            std::fflush(stdout);
        });
    }
}

// Games (the result, then the moves) or labels (a score, a result, then the moves up to the
// position): a label's second word holds no comma.
std::vector<Sample> read(bool& labelled)
{
    std::vector<Sample> data;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string first, second;
        words >> first >> second;
        if (second.find(',') == std::string::npos) {
            Board b;
            int side = 1, x, y;
            char comma;
            while (words >> x >> comma >> y && comma == ',') {
                b.put(index(x, y), side);
                side ^= 1;
            }
            data.push_back({features(b, side), std::stof(second), std::stod(first)});
            labelled = true;
            continue;
        }
        words.clear();
        words.str(line);
        words >> first;
        quietPositions(words, [&](const Board& b, int side, const std::vector<engine::Move>&) {
            data.push_back({features(b, side), resultFor(first, side)});
        });
    }
    return data;
}

void fit(int rounds)
{
    bool labelled = false;
    std::vector<Sample> data = read(labelled);
    std::array<double, Weights> w;
    std::copy(std::begin(start), std::end(start), w.begin());
    for (Sample& s : data)
        s.target = s.result;
    // The logistic's scale: where the labels' scores best foretell the results, or else where
    // the weights as they are do; then only the weights move.
    const auto fitness = [&](double t) { return labelled ? labelLoss(data, t) : loss(data, w, t); };
    double k = 100;
    for (double t = 100; t <= 5000; t *= 1.1)
        if (fitness(t) < fitness(k))
            k = t;
    if (labelled)
        for (Sample& s : data)
            s.target = float(1 / (1 + std::exp(-s.score / k)));
    double best = loss(data, w, k);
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
            const double g = 2 * (p - s.target) * p * (1 - p) / k;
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
    if (mode == "label" && (argc == 3 || argc == 4)) {
        label(std::atoll(argv[2]), argc == 4 ? std::max(1, std::atoi(argv[3])) : 1);
        return 0;
    }
    if (mode == "fit" && argc <= 3) {
        fit(argc == 3 ? std::atoi(argv[2]) : 1000);
        return 0;
    }
    std::fprintf(stderr, "usage: %s play GAMES NODES > games | %s label NODES [EVERY] < games > labels | %s fit [ROUNDS] < games or labels\n",
                 argv[0], argv[0], argv[0]);
    return 2;
}
