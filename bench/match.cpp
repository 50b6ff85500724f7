// Two engines (this tree's and a frozen one, or two levels of either) play each opening of a
// file twice, colours swapped, one game at a time; prints each pair and then wins, draws and
// losses with an Elo estimate and its 95% interval. Usage:
//   match [--a ENGINE] [--b ENGINE] [--ms N | --nodes N | --own PERCENT] [--bank MS] [--rule 0|1|4] [--openings FILE] [--first K] [--count N] [--log]
// ENGINE is new|old|old2[:LEVEL] (old: the first frozen engine, old2: the one after step 27, the
// default --b), for new and old2 also with :tTHREADS (new:4:t2), or beginner; --own gives each level its own time scaled to PERCENT. With --bank
// each side has MS for its whole game besides the --ms a turn allows, shares it out as a brain
// does, and loses when it runs out. --rule takes Gomocup's numbers: 0 five or more (the default),
// 1 exactly five, 4 renju (only this tree's engine knows the last two: the others play five or
// more there, the referee keeps the rule, and one that takes a line the rule does not count for a
// win, and so plays no more, loses the game). --log prints every move with the positions searched, the
// depth and the score: two builds that play alike print the same lines at --nodes.
#include "Players.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

using Opening = std::vector<engine::Move>;

std::vector<Opening> readOpenings(const char* path)
{
    std::vector<Opening> all;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        Opening o;
        int x, y;
        char comma;
        while (words >> x >> comma >> y && comma == ',')
            o.push_back({x, y});
        if (!o.empty())
            all.push_back(o);
    }
    return all;
}

bool logMoves = false;
engine::Rule rule = engine::Rule::FiveOrMore;

struct Side {
    std::string who;
    bench::Limit limit;
    std::chrono::milliseconds bank{-1};
    mutable double seconds = 0, longest = 0;   // thinking, over all moves and the longest move
    mutable int moves = 0, outOfTime = 0;
};

// 1 if `black` wins, 0 if it loses, 0.5 for a draw; -1 for an illegal move.
double play(const Side& black, const Side& white, const Opening& o, int& moves)
{
    std::unique_ptr<bench::Player> p[2] = {bench::makePlayer(white.who), bench::makePlayer(black.who)};
    const bench::Limit limits[2] = {white.limit, black.limit};
    engine::Engine referee;   // keeps the rules: whose turn, five in a row, forbidden moves
    referee.setRule(rule);
    referee.newMatch();
    bool knows[2];
    for (int k = 0; k < 2; ++k) {
        knows[k] = p[k]->setRule(rule);
        p[k]->newMatch();
    }
    for (engine::Move m : o)
        if (!referee.play(m) || !p[0]->play(m) || !p[1]->play(m))
            return -1;
    moves = 0;
    double left[2] = {white.bank.count() / 1000.0, black.bank.count() / 1000.0};
    while (referee.winner() == engine::Empty && !referee.full()) {
        const int mover = referee.toMove();
        const Side& side = mover ? black : white;
        bench::Limit limit = limits[mover];
        limit.shared = side.bank >= std::chrono::milliseconds(0);
        if (limit.shared)
            limit.time = std::max(std::chrono::milliseconds(1),
                                  engine::moveTime(limit.time, std::chrono::milliseconds(std::int64_t(left[mover] * 1000)), referee.stones()));
        const auto start = std::chrono::steady_clock::now();
        const engine::Move m = p[mover]->best(limit);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (side.bank >= std::chrono::milliseconds(0) && (left[mover] -= took) < 0) {
            ++side.outOfTime;
            return mover ? 0 : 1;
        }
        // The time last: at --nodes, what comes before it is the same from run to run.
        if (logMoves)
            std::printf("%s %d,%d nodes %lld depth %d score %d ms %.0f\n", side.who.c_str(), m.x, m.y, (long long)p[mover]->nodes(),
                        p[mover]->depth(), p[mover]->score(), took * 1000);
        side.seconds += took;
        side.longest = std::max(side.longest, took);
        ++side.moves;
        if (mover == engine::Black && referee.forbidden(m))
            std::fprintf(stderr, "a forbidden move %d,%d by %s: it loses\n", m.x, m.y, side.who.c_str());
        if (!referee.play(m)) {
            // Only a player that does not know the rule can think the game over before it is.
            if (!knows[mover] && !m.onBoard())
                return mover ? 0 : 1;
            std::fprintf(stderr, "illegal move %d,%d by %s\n", m.x, m.y, side.who.c_str());
            return -1;
        }
        for (int k = 0; k < 2; ++k)
            if (!p[k]->play(m) && (knows[k] || !m.onBoard())) {
                std::fprintf(stderr, "illegal move %d,%d by %s\n", m.x, m.y, side.who.c_str());
                return -1;
            }
        ++moves;
    }
    return referee.winner() == engine::Black ? 1 : referee.winner() == engine::White ? 0 : 0.5;
}

double elo(double p)
{
    p = std::clamp(p, 0.001, 0.999);
    return -400 * std::log10(1 / p - 1);
}

} // namespace

int main(int argc, char* argv[])
{
    Side a{"new", {std::chrono::milliseconds(100), 0}}, b{"old2", {std::chrono::milliseconds(100), 0}};
    const char* openings = PENTALINK_SOURCE_DIR "/bench/openings.txt";
    int first = 0, count = 1 << 30, own = 0;
    std::vector<char*> args;   // the options with a value
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--log") == 0)
            logMoves = true;
        else
            args.push_back(argv[i]);
    argc = int(args.size()) + 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = args[std::size_t(i - 1)];
        const char* v = args[std::size_t(i)];
        if (k == "--a")
            a.who = v;
        else if (k == "--b")
            b.who = v;
        else if (k == "--ms")
            a.limit = b.limit = {std::chrono::milliseconds(std::atoi(v)), 0};
        else if (k == "--nodes")
            a.limit = b.limit = {std::chrono::milliseconds(0), std::atoll(v)};
        else if (k == "--rule")
            rule = std::atoi(v) == 4 ? engine::Rule::Renju : std::atoi(v) == 1 ? engine::Rule::ExactlyFive : engine::Rule::FiveOrMore;
        else if (k == "--bank")
            a.bank = b.bank = std::chrono::milliseconds(std::atoi(v));
        else if (k == "--own")
            own = std::atoi(v);
        else if (k == "--openings")
            openings = v;
        else if (k == "--first")
            first = std::atoi(v);
        else if (k == "--count")
            count = std::atoi(v);
        else {
            std::fprintf(stderr, "unknown option %s\n", k.c_str());
            return 2;
        }
    }
    if (argc % 2 == 0 || !bench::makePlayer(a.who) || !bench::makePlayer(b.who)) {
        std::fprintf(stderr, "usage: %s [--a new|old2[:LEVEL][:tTHREADS]|old[:LEVEL]|beginner] [--b ...] [--ms N | --nodes N | --own PERCENT] [--bank MS] [--rule 0|1|4] [--openings FILE] [--first K] [--count N] [--log]\n", argv[0]);
        return 2;
    }
    if (own > 0)
        for (Side* s : {&a, &b}) {
            s->limit = {engine::levelLimits(bench::levelOf(s->who)).time * own / 100, 0};
        }
    const std::vector<Opening> all = readOpenings(openings);
    if (all.empty()) {
        std::fprintf(stderr, "no openings in %s\n", openings);
        return 1;
    }
    int wins = 0, draws = 0, losses = 0, moves = 0;
    double blackScore = 0;   // how far the openings favour a colour: half of the games if balanced
    std::vector<double> pairs;   // A's score over each pair, 0..1
    for (int k = first; k < int(all.size()) && k < first + count; ++k) {
        double pair = 0, black = 0;
        for (int aBlack : {1, 0}) {
            int n = 0;
            const double r = aBlack ? play(a, b, all[std::size_t(k)], n) : play(b, a, all[std::size_t(k)], n);
            if (r < 0)
                return 1;
            const double forA = aBlack ? r : 1 - r;
            pair += forA / 2;
            black += r;
            moves += n;
            (forA == 1 ? wins : forA == 0 ? losses : draws)++;
        }
        pairs.push_back(pair);
        blackScore += black;
        std::printf("opening %d: %s %.1f of 2, black %.1f (+%d =%d -%d so far)\n", k, a.who.c_str(), pair * 2, black, wins, draws,
                    losses);
        std::fflush(stdout);
    }
    const double n = double(pairs.size());
    double mean = 0, variance = 0;
    for (double s : pairs)
        mean += s / n;
    for (double s : pairs)
        variance += (s - mean) * (s - mean) / n;
    // Paired games share their opening, so the interval comes from the spread of the pairs.
    const double margin = 1.96 * std::sqrt(variance / n);
    std::printf("%s against %s, %s: +%d =%d -%d in %d games (%d moves), score %.1f%%, Elo %+.0f [%+.0f, %+.0f]\n",
                a.who.c_str(), b.who.c_str(),
                own ? ("own times x" + std::to_string(own) + "%").c_str()
                    : a.limit.nodes ? (std::to_string(a.limit.nodes) + " nodes/move").c_str() : (std::to_string(a.limit.time.count()) + " ms/move").c_str(),
                wins, draws, losses, wins + draws + losses, moves, mean * 100, elo(mean), elo(mean - margin), elo(mean + margin));
    std::printf("black scored %.1f of the %d games\n", blackScore, wins + draws + losses);
    for (const Side* s : {&a, &b})
        std::printf("%s: %.0f ms a move on average, %.0f ms the longest, %d games lost on time\n", s->who.c_str(),
                    1000 * s->seconds / std::max(1, s->moves), 1000 * s->longest, s->outOfTime);
    return 0;
}
