// Fits the evaluation's weights to the results of self-play games (a texel-style fit).
//   tune play GAMES NODES > bench/tune-games.txt
// This tree's engine plays itself from each opening of openings.txt, after two random moves
// drawn with a fixed seed, at NODES positions a move; one game a line: the winner (1 black,
// 0 white, - drawn), then the moves as x,y. Only the arguments and the engine decide the file.
//   tune label NODES [EVERY] < bench/tune-games.txt > labels
// Searches every EVERY-th quiet position the engine played in those games (1: all) with this
// tree's engine at NODES positions; one position a line: the search's score for the side to
// move (a forced win counts as a win), the game's result for it (1, 0, 0.5), then the moves.
//   tune fit [ROUNDS] < games (or labels)
// Scores every quiet position the engine played in those games by the evaluation as a sum of weighted counts
// (the line shapes and threats of each empty cell, for the side to move and the other) and
// moves the weights to bring the logistic of that score closest to each game's result; prints
// the weights found. From labels, the target is the logistic of the deeper search's score
// instead, with the scale at which that score best foretells the games' results.
//   tune play GAMES NODES SEED > games
// The same from openings drawn at random with SEED (and the random moves from it too).
//   tune order [ROUNDS] < games > table
// Fits the move ordering of engine/Order.cpp to the moves the engine played in those games:
// a value for the shapes a stone on the cell makes for the side to move, one for those it makes
// for the other side, one for what lies within three cells along each of its lines for each
// side, and one for where the cell lies from each of the last four stones, so that a softmax of
// their sum over the cells near the stones gives the move played the most likelihood. Every
// fifth game is held out; prints how often the move played was the first and among the first 12
// and 20 by the values in use and by the fitted ones, then the table.
//   tune combos [ROUNDS] < games > table
// Fits the evaluation's values by the combination of a cell's four line shapes (engine/Board.cpp)
// to the games' results, every fifth game held out; prints the table.
#include "engine/Board.h"
#include "engine/Engine.h"
#include "engine/Order.h"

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

// The weights: the value of each line shape (One .. OpenFour), then of each threat made, for
// the side to move and then for the other side.
constexpr int Shapes = 7;   // One .. OpenFour; a five to make is never quiet
constexpr Threat Counted[] = {MakesDoubleThree, MakesFourThree, MakesOpenFour};
constexpr int PerSide = Shapes + 3;
constexpr int Weights = 2 * PerSide + 2;   // and two terms for the side to move's threats
const char* names[Weights] = {"One", "Two", "OpenTwo", "Three", "OpenThree", "Four", "OpenFour",
                              "threat DoubleThree", "threat FourThree", "threat OpenFour",
                              "other's One", "other's Two", "other's OpenTwo", "other's Three", "other's OpenThree",
                              "other's Four", "other's OpenFour", "other's threat DoubleThree",
                              "other's threat FourThree", "other's threat OpenFour",
                              "tempo FourThree", "tempo DoubleThree"};
// The weights in use.
constexpr double start[Weights] = {3, 54, 57, 205, 474, 692, 1278, 35, 16396, 1053,
                                   2, 42, 41, 158, 361, 840, 1189, 31, 2201, 1007, 7467, 15622};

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
        const float sign = c == s ? 1.0f : -1.0f;
        const std::size_t side = c == s ? 0 : PerSide;
        for (int i : Board::cells()) {
            if (b.cell[i] != Free)
                continue;
            for (int d = 0; d < 4; ++d)
                if (int k = b.shape[c][i][d]; k >= One && k <= OpenFour)
                    f[side + std::size_t(k - One)] += sign;
        }
        for (int t = 0; t < 3; ++t)
            f[side + std::size_t(Shapes + t)] += sign * float(b.count[c][Counted[t]]);
    }
    if (b.count[o][MakesFour] + b.count[o][MakesFourThree] + b.count[o][MakesOpenFour] == 0) {
        if (b.count[s][MakesFourThree])
            f[2 * PerSide] = 1;
        else if (b.count[s][MakesDoubleThree])
            f[2 * PerSide + 1] = 1;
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

// With a seed (> 0) the openings are drawn at random too.
void play(int games, std::int64_t nodes, int seed)
{
    const auto openings = readOpenings();
    std::mt19937 random(seed > 0 ? std::uint32_t(seed) : 20261215);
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
        for (engine::Move m : openings[seed > 0 ? random() % openings.size() : std::size_t(g) % openings.size()])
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
        std::printf("%-26s %6.0f (was %5.0f)\n", names[j], w[std::size_t(j)], start[j]);
}

// A position of the games for the move ordering: the cells near the stones, each by its features
// (see order()), and which of them was played.
struct Choice {
    struct Cell {
        short feature[Order::Terms];
        int inUse;   // its score in the ordering by the sums of the shapes' and threats' values
    };
    std::vector<Cell> cells;
    int played = -1;
    bool heldOut = false;
};

// The softmax of the cells' scores into p; returns minus the log of the move played's share.
template <class F>
double surprise(const Choice& c, std::vector<double>& p, F score)
{
    p.resize(c.cells.size());
    double most = -1e9;
    for (std::size_t j = 0; j < c.cells.size(); ++j)
        most = std::max(most, p[j] = score(c.cells[j]));
    double sum = 0;
    for (double& e : p) {
        e = std::exp(e - most);
        sum += e;
    }
    for (double& e : p)
        e /= sum;
    return -std::log(p[std::size_t(c.played)]);
}

// A window of the line as text: the side's stones x, the cells it cannot use #, free cells .,
// the cell itself _.
std::string windowText(int w)
{
    std::string t(Order::Reach * 2 + 1, '_');
    for (int k = 0; k < Order::Reach * 2; ++k, w /= 3)
        t[std::size_t(k < Order::Reach ? k : k + 1)] = ".x#"[w % 3];
    return t;
}

// The numbers from `from` up to `count` that `canonical` leaves as they are, in order, and each
// number's place among them (-1 for the others).
struct Numbered {
    std::vector<int> place, values;
};

template <class F>
Numbered numbered(int from, int count, F canonical)
{
    Numbered r{std::vector<int>(std::size_t(count), -1), {}};
    for (int k = from; k < count; ++k)
        if (canonical(k) == k) {
            r.place[std::size_t(k)] = int(r.values.size());
            r.values.push_back(k);
        }
    return r;
}

void order(int rounds)
{
    const Numbered keys = numbered(0, Board::LineKeys, Order::sorted);   // line keys, sorted
    const Numbered windows = numbered(0, Order::Windows, Order::unmirrored);   // windows as their mirror or themselves
    const std::vector<int>& keyOf = keys.values;
    // The feature groups, and which group each of a cell's features belongs to: its combination of
    // shapes for the side to move and for the other side; its place from each of the last four
    // stones; the window of each of its lines for the side to move, then for the other side.
    enum { Own, Other, Place0, OwnLine = Place0 + Order::Remembered, OtherLine, Groups };
    const int n = int(keyOf.size());
    const std::size_t sizes[Groups] = {keyOf.size(), keyOf.size(), Order::Places, Order::Places, Order::Places, Order::Places, windows.values.size(), windows.values.size()};
    constexpr int group[Order::Terms] = {Own, Other, Place0, Place0 + 1, Place0 + 2, Place0 + 3, OwnLine, OwnLine, OwnLine, OwnLine, OtherLine, OtherLine, OtherLine, OtherLine};
    static_assert(Order::Remembered == 4);
    std::vector<Choice> data;
    std::string line;
    for (int game = 1; std::getline(std::cin, line); ++game) {
        std::istringstream words(line);
        std::string winner;
        words >> winner;
        Board b;
        int side = 1, x, y, k = 0;
        char comma;
        while (words >> x >> comma >> y && comma == ',') {
            const int s = side, o = s ^ 1, played = index(x, y);
            // The engine's own moves (not the opening's nor the random ones) where it had a choice.
            if (k++ >= 5 && !b.count[s][MakesFive] && !b.count[o][MakesFive] && !b.count[s][MakesOpenFour] && !b.count[o][MakesOpenFour]) {
                Choice c;
                c.heldOut = game % 5 == 0;
                for (int i : Board::cells()) {
                    if (b.cell[i] != Free || !b.near[i])
                        continue;
                    if (i == played)
                        c.played = int(c.cells.size());
                    Choice::Cell cell{};
                    cell.feature[0] = short(keys.place[std::size_t(Order::sorted(b.lineKey(s, i)))]);
                    cell.feature[1] = short(keys.place[std::size_t(Order::sorted(b.lineKey(o, i)))]);
                    for (int r = 0; r < Order::Remembered; ++r)
                        cell.feature[2 + r] = short(Order::place(i, b.last(r)));
                    for (int d = 0; d < 4; ++d) {
                        cell.feature[6 + d] = short(windows.place[std::size_t(Order::unmirrored(Order::window(b.neighbours(s, i, d))))]);
                        cell.feature[10 + d] = short(windows.place[std::size_t(Order::unmirrored(Order::window(b.neighbours(o, i, d))))]);
                    }
                    cell.inUse = Board::valueOf(b.lineKey(s, i)) * 5 / 4 + Board::valueOf(b.lineKey(o, i));
                    c.cells.push_back(cell);
                }
                if (c.played >= 0)
                    data.push_back(std::move(c));
            }
            b.put(played, side);
            side ^= 1;
        }
    }
    // How often the move played comes first, and among the first 12 and 20 (a tie counts against it).
    const auto report = [&](const char* name, auto score) {
        for (bool held : {false, true}) {
            long count = 0, top[3] = {};
            for (const Choice& c : data) {
                if (c.heldOut != held)
                    continue;
                ++count;
                const double mine = score(c.cells[std::size_t(c.played)]);
                int ahead = 0;
                for (std::size_t j = 0; j < c.cells.size(); ++j)
                    ahead += int(j) != c.played && score(c.cells[j]) >= mine;
                top[0] += ahead == 0;
                top[1] += ahead < 12;
                top[2] += ahead < 20;
            }
            std::printf("// %s, %s (%ld positions): first %.3f, among 12 %.3f, among 20 %.3f\n", name, held ? "held out" : "fitted", count,
                        double(top[0]) / double(count), double(top[1]) / double(count), double(top[2]) / double(count));
        }
    };
    report("values in use", [](const Choice::Cell& c) { return double(c.inUse); });
    // Start from the values in use over the scale that fits best, and pull back toward them
    // gently, so that the combinations seldom seen keep their place; the windows start at nothing
    // and are pulled toward it, so that those seldom seen count for little.
    std::vector<double> value(keyOf.size());
    for (int k = 0; k < n; ++k)
        value[std::size_t(k)] = Board::valueOf(keyOf[std::size_t(k)]);
    const auto start = [&](double scale) {
        double loss = 0;
        long count = 0;
        std::vector<double> p;
        for (const Choice& c : data)
            if (!c.heldOut) {
                loss += surprise(c, p, [&](const Choice::Cell& x) { return (1.25 * value[std::size_t(x.feature[0])] + value[std::size_t(x.feature[1])]) / scale; });
                ++count;
            }
        return loss / double(count);
    };
    double scale = 300, least = 1e9;
    for (double t : {50., 75., 100., 150., 200., 300., 450., 700.})
        if (const double l = start(t); l < least)
            least = l, scale = t;
    std::vector<double> w[Groups], w0[Groups], m[Groups], v[Groups];
    for (int p = 0; p < Groups; ++p)
        w[p] = m[p] = v[p] = std::vector<double>(sizes[p]);
    for (int k = 0; k < n; ++k) {
        w[Own][std::size_t(k)] = value[std::size_t(k)] * 1.25 / scale;
        w[Other][std::size_t(k)] = value[std::size_t(k)] / scale;
    }
    for (int p = 0; p < Groups; ++p)
        w0[p] = w[p];
    const auto score = [&](const Choice::Cell& x) {
        double sum = 0;
        for (int f = 0; f < Order::Terms; ++f)
            sum += w[group[f]][std::size_t(x.feature[f])];
        return sum;
    };
    constexpr double pull = 1e-4, rate = 0.02;
    // Adam, every fitted position in each round.
    for (int r = 1; r <= rounds; ++r) {
        std::vector<double> g[Groups];
        for (int p = 0; p < Groups; ++p)
            g[p] = std::vector<double>(sizes[p]);
        double loss = 0;
        long count = 0;
        std::vector<double> z;
        for (const Choice& c : data) {
            if (c.heldOut)
                continue;
            loss += surprise(c, z, score);
            ++count;
            for (std::size_t j = 0; j < c.cells.size(); ++j) {
                const double d = z[j] - (int(j) == c.played);
                for (int f = 0; f < Order::Terms; ++f)
                    g[group[f]][std::size_t(c.cells[j].feature[f])] += d;
            }
        }
        for (int p = 0; p < Groups; ++p)
            for (std::size_t k = 0; k < w[p].size(); ++k) {
                const bool pulled = p <= Other || p >= OwnLine;
                const double d = g[p][k] / double(count) + (pulled ? 2 * pull * (w[p][k] - w0[p][k]) : 0);
                m[p][k] = 0.9 * m[p][k] + 0.1 * d;
                v[p][k] = 0.999 * v[p][k] + 0.001 * d * d;
                const double mean = m[p][k] / (1 - std::pow(0.9, r)), square = v[p][k] / (1 - std::pow(0.999, r));
                w[p][k] -= rate * mean / (std::sqrt(square) + 1e-8);
            }
        if (r % 100 == 0)
            std::fprintf(stderr, "round %d: loss %.4f\n", r, loss / double(count));
    }
    report("fitted values", score);
    std::printf("// %d rounds from the scale %.0f; then the shapes strongest first, own, other's\n", rounds, scale);
    for (int k = 0; k < n; ++k) {
        const int key = keyOf[std::size_t(k)];
        std::printf("{{%d, %d, %d, %d}, %.4f, %.4f},\n", key / 729, key / 81 % 9, key / 9 % 9, key % 9, w[Own][std::size_t(k)], w[Other][std::size_t(k)]);
    }
    std::printf("// by place from the last stone, the one before, and the two before those\n");
    for (int k = 0; k < Order::Places; ++k)
        std::printf("{%.4f, %.4f, %.4f, %.4f},\n", w[Place0][std::size_t(k)], w[Place0 + 1][std::size_t(k)], w[Place0 + 2][std::size_t(k)], w[Place0 + 3][std::size_t(k)]);
    std::printf("// by window of a line, for the side to move and for the other side\n");
    for (std::size_t k = 0; k < windows.values.size(); ++k)
        std::printf("{\"%s\", %.4f, %.4f},\n", windowText(windows.values[k]).c_str(), w[OwnLine][k], w[OtherLine][k]);
}

// The evaluation's values by combination (Board.cpp): for each combination of the four line
// shapes a stone on an empty cell makes, in any order of the lines, a value for the side to move
// and one for the other side, starting from the sums of their shapes' and threat's values and
// moved, with the two side-to-move terms, to bring the logistic of the score closest to each
// game's result, at the scale that fits the sums best. Every fifth game is held out.
void combos(int rounds)
{
    const Numbered keys = numbered(1, Board::LineKeys, Order::sorted);   // line keys, sorted, but the empty one
    const std::vector<int>& keyOf = keys.values;
    // The side to move's values, the other side's, then the two terms.
    const std::size_t n = keyOf.size(), values = 2 * n + 2;
    std::vector<double> w(values);
    std::vector<long> seen(values);
    for (std::size_t k = 0; k < n; ++k) {
        w[k] = Board::moverValueOf(keyOf[k]);
        w[n + k] = Board::valueOf(keyOf[k]);
    }
    w[2 * n] = start[2 * PerSide];
    w[2 * n + 1] = start[2 * PerSide + 1];
    struct Term {
        std::uint16_t value;
        std::int16_t count;   // of cells, negative for the other side's
    };
    struct Position {
        std::vector<Term> terms;
        float result;
        bool heldOut;
    };
    std::vector<Position> data;
    std::string line;
    for (int game = 1; std::getline(std::cin, line); ++game) {
        std::istringstream words(line);
        std::string winner;
        words >> winner;
        quietPositions(words, [&](const Board& b, int s, const std::vector<engine::Move>&) {
            const int o = s ^ 1;
            std::vector<int> count(values);
            for (int i : Board::cells()) {
                if (b.cell[i] != Free)
                    continue;
                if (const int k = keys.place[std::size_t(Order::sorted(b.lineKey(s, i)))]; k >= 0)
                    count[std::size_t(k)]++;
                if (const int k = keys.place[std::size_t(Order::sorted(b.lineKey(o, i)))]; k >= 0)
                    count[n + std::size_t(k)]--;
            }
            const std::array<float, Weights> f = features(b, s);
            count[2 * n] = int(f[2 * PerSide]);
            count[2 * n + 1] = int(f[2 * PerSide + 1]);
            Position x{{}, resultFor(winner, s), game % 5 == 0};
            for (std::size_t k = 0; k < values; ++k)
                if (count[k]) {
                    x.terms.push_back({std::uint16_t(k), std::int16_t(count[k])});
                    seen[k] += !x.heldOut;
                }
            data.push_back(std::move(x));
        });
    }
    const auto score = [&](const Position& x) {
        double v = 0;
        for (const Term& t : x.terms)
            v += w[t.value] * t.count;
        return v;
    };
    const auto loss = [&](bool heldOut, double k) {
        double sum = 0;
        long count = 0;
        for (const Position& x : data)
            if (x.heldOut == heldOut) {
                const double p = 1 / (1 + std::exp(-score(x) / k));
                sum += (p - x.result) * (p - x.result);
                ++count;
            }
        return sum / double(count);
    };
    double k = 100;
    for (double t = 100; t <= 8000; t *= 1.1)
        if (loss(false, t) < loss(false, k))
            k = t;
    std::fprintf(stderr, "%zu positions; scale %.0f, loss %.5f, held out %.5f\n", data.size(), k, loss(false, k), loss(true, k));
    // Adam, each value moving about 5 a round, every fitted position in each round.
    constexpr double rate = 5;
    std::vector<double> m(values), v(values);
    for (int r = 1; r <= rounds; ++r) {
        std::vector<double> g(values);
        long count = 0;
        for (const Position& x : data) {
            if (x.heldOut)
                continue;
            const double p = 1 / (1 + std::exp(-score(x) / k));
            const double d = 2 * (p - x.result) * p * (1 - p) / k;
            for (const Term& t : x.terms)
                g[t.value] += d * t.count;
            ++count;
        }
        for (std::size_t j = 0; j < values; ++j) {
            const double d = g[j] / double(count);
            m[j] = 0.9 * m[j] + 0.1 * d;
            v[j] = 0.999 * v[j] + 0.001 * d * d;
            const double mean = m[j] / (1 - std::pow(0.9, r)), square = v[j] / (1 - std::pow(0.999, r));
            w[j] -= rate * mean / (std::sqrt(square) + 1e-12);
        }
        if (r % 50 == 0)
            std::fprintf(stderr, "round %d: loss %.5f, held out %.5f\n", r, loss(false, k), loss(true, k));
    }
    std::printf("// %d rounds at the scale %.0f: loss %.5f, held out %.5f\n", rounds, k, loss(false, k), loss(true, k));
    const auto value = [&](std::size_t j) { return seen[j] ? std::to_string(std::lround(w[j])) : std::string("Unseen"); };
    for (std::size_t j = 0; j < n; ++j) {
        const int key = keyOf[j];
        std::printf("{{%d, %d, %d, %d}, %s, %s},\n", key / 729, key / 81 % 9, key / 9 % 9, key % 9, value(j).c_str(), value(n + j).c_str());
    }
    std::printf("// the side to move's four-three and double three: %.0f, %.0f\n", w[2 * n], w[2 * n + 1]);
}

} // namespace

int main(int argc, char* argv[])
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "play" && (argc == 4 || argc == 5)) {
        play(std::atoi(argv[2]), std::atoll(argv[3]), argc == 5 ? std::max(1, std::atoi(argv[4])) : 0);
        return 0;
    }
    if (mode == "order" && argc <= 3) {
        order(argc == 3 ? std::atoi(argv[2]) : 800);
        return 0;
    }
    if (mode == "label" && (argc == 3 || argc == 4)) {
        label(std::atoll(argv[2]), argc == 4 ? std::max(1, std::atoi(argv[3])) : 1);
        return 0;
    }
    if (mode == "combos" && argc <= 3) {
        combos(argc == 3 ? std::atoi(argv[2]) : 400);
        return 0;
    }
    if (mode == "fit" && argc <= 3) {
        fit(argc == 3 ? std::atoi(argv[2]) : 1000);
        return 0;
    }
    std::fprintf(stderr,
                 "usage: %s play GAMES NODES [SEED] > games | %s label NODES [EVERY] < games > labels | %s fit [ROUNDS] < games or labels"
                 " | %s order [ROUNDS] < games > table | %s combos [ROUNDS] < games > table\n",
                 argv[0], argv[0], argv[0], argv[0], argv[0]);
    return 2;
}
