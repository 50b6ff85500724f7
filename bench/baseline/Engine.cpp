/*
 * Plays five in a row by search on a board that keeps pattern counts for both colours. Choosing a
 * move goes from cheap to costly: a forced move, then a win by continuous threats, then a
 * deepening alpha-beta search over the moves left. The public methods are a thin layer over one
 * Search object, which holds the board, the side to move, the tables and the stop conditions. The
 * searches put stones on that same board, so each stone placed must be removed again before
 * returning, even when time runs out.
 */
#include "bench/baseline/Engine.h"

#include "bench/baseline/Board.h"

#include <algorithm>
#include <random>
#include <vector>

namespace baseline {

using namespace detail;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

constexpr int Win = 1'000'000;
// Scores beyond this bound, either way, are proven wins or losses. The margin of 1000 is far more
// than the plies a search can reach, so Win less a ply stays above it.
constexpr int WinBound = Win - 1000;
// Greater than every win score, so it serves as an open window and also puts the table's move
// first in the ordering.
constexpr int Infinity = Win + 1;
constexpr int MaxPly = 64;
constexpr int Breadth = 16;           // moves searched in an inner node, best-looking first
constexpr int RootBreadth = 40;
constexpr int ThreatBreadth = 20;
constexpr int FoursDepth = 15;        // attacking moves in a search by fours
constexpr int ThreesDepth = 4;        // attacking moves in a search by threes
constexpr std::uint64_t SideKey = 0xD1B54A32D192ED03ull;
// This key and the next keep failures of the two kinds of threat search apart in their common
// table.
constexpr std::uint64_t FoursKey = 0x8CB92BA72F3D8DD7ull;
constexpr std::uint64_t ThreesKey = 0xA0761D6478BD642Full;

// Lower means the true score is at least the stored one (the search was cut off), Upper that it is
// at most that.
enum Bound : std::uint8_t { Exact, Lower, Upper };

struct Entry {
    std::uint64_t key = 0;
    int score = 0;
    std::int16_t move = -1;
    // A depth of -1 in an unused entry is below every depth asked for, so such an entry never
    // gives a score.
    std::int8_t depth = -1;
    std::uint8_t bound = Exact;
};

// Positions where a threat search of at least `depth` attacking moves found nothing.
struct Failed {
    std::uint64_t key = 0;
    int depth = 0;
};

constexpr int TableBits = 19;
constexpr int FailedBits = 16;

// Mate scores are stored relative to the node, so that they stay right at another ply.
int toTable(int v, int ply) { return v > WinBound ? v + ply : v < -WinBound ? v - ply : v; }
// Example: at ply 5, Win - 9 is stored as Win - 4, a win 4 plies on from that node. Met again at
// ply 3, it reads as Win - 7.
int fromTable(int v, int ply) { return v > WinBound ? v - ply : v < -WinBound ? v + ply : v; }

struct Scored {
    int cell;
    int score;
};

} // namespace

// Gives time, search depth, use of threat searches and percentage of blunders. Levels out of range
// are clamped: 0 plays as 1, and 9 as 5.
Limits levelLimits(int level)
{
    switch (std::clamp(level, 1, 5)) {
    case 1: return {100ms, 1, false, 35};
    case 2: return {250ms, 3, false, 0};
    case 3: return {500ms, MaxPly, true, 0};
    case 4: return {1000ms, MaxPly, true, 0};
    default: return {5000ms, MaxPly, true, 0};
    }
}

struct Engine::Search {
    Board b;
    int side = Black;
    int won = Empty;
    int level = 4;
    Stats stats;
    std::vector<Entry> table = std::vector<Entry>(std::size_t(1) << TableBits);
    std::vector<Failed> failed = std::vector<Failed>(std::size_t(1) << FailedBits);
    // By colour and cell: how often, weighted by depth, a move caused a cut-off. It only affects
    // move ordering.
    int history[2][Cells] = {};
    std::mt19937 random{std::random_device{}()};

    Clock::time_point deadline;
    // Belongs to the caller and may be null; set only while best() runs.
    const std::atomic<bool>* cancel = nullptr;
    bool stopped = false;
    // The first move of the win found, written by attack() at ply 0 only.
    int rootWin = -1;
    std::int64_t nodeLimit = INT64_MAX;

    std::uint64_t hash() const { return b.hash ^ (side ? SideKey : 0); }
    // Calls to make() and unmake() must pair up: both turn the side, so a missing one would spoil
    // the hash and the scores as well as the board.
    void make(int i) { b.put(i, side); side ^= 1; }
    void unmake(int i) { b.remove(i); side ^= 1; }

    // Looks at the clock only at each 1024th node, so a node limit of 1500 stops at 2048. Once
    // `stopped` is set it stays so, and callers must drop the results they get while unwinding.
    bool tick()
    {
        if ((++stats.nodes & 1023) == 0 && !stopped)
            stopped = (cancel && cancel->load(std::memory_order_relaxed)) || Clock::now() >= deadline || stats.nodes >= nodeLimit;
        return stopped;
    }

    int eval() const
    {
        // The side to move gets to use its chances first.
        return b.total[side] * 9 / 8 - b.total[side ^ 1];
    }

    // The moves worth trying for the side to move, best-looking first: the block of a four,
    // the answers to an open three, or the cells near the stones.
    int generate(int* out, int first, int breadth)
    {
        const int s = side, o = s ^ 1;
        // Own fives are not looked for here; negamax() and think() have dealt with them before
        // calling.
        if (b.count[o][MakesFive]) {
            out[0] = b.first(o, MakesFive);
            return 1;
        }
        const bool answer = b.count[o][MakesOpenFour] > 0;
        Scored moves[N * N];
        int n = 0;
        // Every cell worth a move is near a stone, answers to a three included.
        const Board::Area area = b.area(answer ? 4 : 2);
        for (int x = area.left; x <= area.right; ++x)
            for (int i = index(x, area.top), end = index(x, area.bottom); i <= end; ++i) {
                if (b.cell[i] != Free)
                    continue;
                // When answering, a move must either make a four of its own or take a cell where
                // the opponent would get at least a four. Otherwise a nearby stone is enough.
                if (answer ? b.threat[s][i] >= MakesFour || b.best(o, i) >= Four : b.near[i] > 0) {
                    int score = b.value[s][i] * 5 / 4 + b.value[o][i] + history[s][i];
                    moves[n++] = {i, i == first ? Infinity : score};
                }
            }
        // Answers are all kept, as cutting the list could drop the only defence.
        const int keep = answer ? n : std::min(n, breadth);
        const auto better = [](const Scored& x, const Scored& y) { return x.score > y.score; };
        // Brings the best `keep` moves to the front, so that only those need a full sort.
        std::nth_element(moves, moves + keep - 1, moves + n, better);
        std::sort(moves, moves + keep, better);
        for (int k = 0; k < keep; ++k)
            out[k] = moves[k].cell;
        return keep;
    }

    // Returns the score as the side to move sees it, within the window alpha to beta. Wins count
    // Win less the ply of the fifth stone, so a quicker win scores higher and a later loss is less
    // bad.
    int negamax(int depth, int alpha, int beta, int ply)
    {
        if (tick())
            return 0;
        const int s = side, o = s ^ 1;
        if (b.count[s][MakesFive])
            return Win - ply;
        const int fours = b.count[o][MakesFive];
        // Only one of two winning cells can be blocked, so the opponent makes five at the next
        // ply.
        if (fours >= 2)
            return -(Win - ply - 1);
        // With no five to block, the open four goes down now and becomes five two plies later. At
        // ply 3 that is Win - 5.
        if (fours == 0 && b.count[s][MakesOpenFour])
            return Win - ply - 2;
        if (b.stones == N * N)
            return 0;
        // A four that must be blocked is searched on even at depth 0, since a static score would
        // miss the threat. MaxPly still ends such chains.
        if ((fours == 0 && depth <= 0) || ply >= MaxPly)
            return eval();

        const std::uint64_t h = hash();
        Entry& e = table[h & ((1u << TableBits) - 1)];
        int first = -1;
        if (e.key == h) {
            // The stored move is tried first even if its entry is too shallow for its score to
            // count.
            first = e.move;
            if (e.depth >= depth) {
                int v = fromTable(e.score, ply);
                // A bound is enough only if it already falls outside the window.
                if (e.bound == Exact || (e.bound == Lower && v >= beta) || (e.bound == Upper && v <= alpha))
                    return v;
            }
        }

        int moves[N * N];
        const int n = generate(moves, first, Breadth);
        const int alpha0 = alpha;
        // Blocking a four costs no depth: the reply is forced.
        const int next = fours ? depth : depth - 1;
        int bestScore = -Infinity, bestMove = moves[0];
        for (int k = 0; k < n; ++k) {
            const int i = moves[k];
            make(i);
            int v;
            if (k == 0) {
                v = -negamax(next, -beta, -alpha, ply + 1);
            } else {
                // A window one point wide only asks whether the move beats alpha. If it does, and
                // stays below beta, it is searched again for its real score.
                v = -negamax(next, -alpha - 1, -alpha, ply + 1);
                if (v > alpha && v < beta)
                    v = -negamax(next, -beta, -alpha, ply + 1);
            }
            unmake(i);
            // Leaves after unmake() and before the table is written, so the board is restored and
            // no half-searched score is kept.
            if (stopped)
                return 0;
            if (v > bestScore) {
                bestScore = v;
                bestMove = i;
                if (v > alpha) {
                    alpha = v;
                    if (v >= beta) {
                        // Deeper cut-offs weigh more: depth 4 adds 17, depth 1 adds 2.
                        history[s][i] += depth * depth + 1;
                        break;
                    }
                }
            }
        }
        // Deeper calls may have reused this slot in the meantime, so every field is written again.
        e.key = h;
        e.move = std::int16_t(bestMove);
        e.depth = std::int8_t(std::max(depth, 0));
        e.score = toTable(bestScore, ply);
        // Compared with the alpha on entry, because alpha itself has risen with each better move.
        e.bound = bestScore <= alpha0 ? Upper : bestScore >= beta ? Lower : Exact;
        return bestScore;
    }

    // Threat-space search. The attacker is to move and must keep the defender busy: with fours
    // only, or (threes) also with open threes. The defender's replies considered are complete
    // for the threats made, and any four of the defender's that the attacker cannot answer with a
    // four of its own counts as a failure, so a win found is a real one.
    bool attack(int depth, bool threes, int ply)
    {
        if (tick())
            return false;
        const int a = side, d = a ^ 1;
        // The order of these tests matters: the attacker's five comes before any threat of the
        // defender's, and an open four counts only once no five needs blocking.
        if (b.count[a][MakesFive]) {
            if (ply == 0)
                rootWin = b.first(a, MakesFive);
            return true;
        }
        const int fours = b.count[d][MakesFive];
        if (fours >= 2)
            return false;
        // The block is the only legal continuation for the attack, and it must make a four itself
        // or the defender gets a free move. It uses up no depth.
        if (fours == 1) {
            const int f = b.first(d, MakesFive);
            if (b.threat[a][f] < MakesFour)
                return false;
            make(f);
            const bool r = defend(depth, threes, ply + 1);
            unmake(f);
            if (r && ply == 0)
                rootWin = f;
            return r;
        }
        if (b.count[a][MakesOpenFour]) {
            if (ply == 0)
                rootWin = b.first(a, MakesOpenFour);
            return true;
        }
        // Comes after the immediate wins, so these are still seen when no attacking moves are
        // left.
        if (depth <= 0)
            return false;
        const std::uint64_t h = hash() ^ (threes ? ThreesKey : FoursKey);
        Failed& known = failed[h & ((1u << FailedBits) - 1)];
        // A failure at depth 10 also answers a question for depth 8, but not one for 12.
        if (known.key == h && known.depth >= depth)
            return false;
        // Fours leave the defender fewer replies, so they are tried alone first. The same ply is
        // passed on, so that a win found at the root still sets rootWin.
        if (threes && attack(FoursDepth, false, ply))
            return true;

        Scored moves[N * N];
        int n = 0;
        for (int i : Board::cells())
            if (b.cell[i] == Free && (threes ? b.best(a, i) >= OpenThree : b.threat[a][i] >= MakesFour))
                moves[n++] = {i, b.value[a][i] + b.value[d][i] / 2};
        // Only the 20 best-looking attacks are tried, so a failure does not prove that there is no
        // win.
        const int keep = std::min(n, ThreatBreadth);
        std::partial_sort(moves, moves + keep, moves + n, [](const Scored& x, const Scored& y) { return x.score > y.score; });
        for (int k = 0; k < keep; ++k) {
            const int i = moves[k].cell;
            make(i);
            const bool r = defend(depth - 1, threes, ply + 1);
            unmake(i);
            if (stopped)
                return false;
            if (r) {
                if (ply == 0)
                    rootWin = i;
                return true;
            }
        }
        // Reached only if each attack tried has failed; a loop cut short returns above without
        // recording anything.
        known = {h, depth};
        return false;
    }

    // The other half of attack(): true if the attacker wins against every reply considered.
    // Running out of time counts as false, so it never yields a false win.
    bool defend(int depth, bool threes, int ply)
    {
        if (tick())
            return false;
        const int d = side, a = d ^ 1;
        if (b.count[d][MakesFive])
            return false;
        const int fours = b.count[a][MakesFive];
        if (fours >= 2)
            return true;
        // A single four leaves one reply, the block, after which the attack goes on at the same
        // depth.
        if (fours == 1) {
            const int f = b.first(a, MakesFive);
            make(f);
            const bool r = attack(depth, threes, ply + 1);
            unmake(f);
            return r;
        }
        // Without a four, only an open three in a search by threes still forces the defender;
        // otherwise the initiative is gone.
        if (!threes || b.count[a][MakesOpenFour] == 0)
            return false;
        int replies[N * N];
        int n = 0;
        for (int i : Board::cells())
            if (b.cell[i] == Free && (b.threat[d][i] >= MakesFour || b.best(a, i) >= Four))
                replies[n++] = i;
        // One reply that holds refutes the attack. With no replies at all, the loop is skipped and
        // the attack has won.
        for (int k = 0; k < n; ++k) {
            make(replies[k]);
            const bool r = attack(depth, threes, ply + 1);
            unmake(replies[k]);
            if (!r)
                return false;
        }
        return true;
    }

    int threatWin(bool threes, int depth)
    {
        rootWin = -1;
        return attack(depth, threes, 0) ? rootWin : -1;
    }

    bool cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }

    // Whether the side not to move would have a win by fours if it were its turn.
    bool threatened()
    {
        // Turns the side without placing a stone, as if the player had passed. Ply 1 keeps
        // attack() from overwriting rootWin.
        side ^= 1;
        const bool r = attack(FoursDepth, false, 1);
        side ^= 1;
        return r;
    }

    // Keeps the moves after which the opponent has no win by fours, if there are any and time
    // allows to check them all; returns how many are left. (Doing the same for wins by threes
    // made level 5 weaker: with a free move nearly every middle game has one, and answering
    // them all gave up the attack.)
    int keepDefences(int* moves, int n)
    {
        int kept[N * N];
        int k = 0;
        for (int m = 0; m < n; ++m) {
            make(moves[m]);
            const bool lost = attack(FoursDepth, false, 1);
            unmake(moves[m]);
            // An incomplete check proves nothing about the remaining moves, so the list is left as
            // it was.
            if (stopped)
                return n;
            if (!lost)
                kept[k++] = moves[m];
        }
        // If every move loses to fours, all are kept for the main search to choose from.
        if (k == 0)
            return n;
        std::copy(kept, kept + k, moves);
        return k;
    }

    // The order is the rule of urgency: win now, stop a five, then make an open four, which is too
    // slow while the opponent threatens five. Gives -1 if nothing is forced.
    int forcedMove()
    {
        const int s = side, o = s ^ 1;
        if (b.count[s][MakesFive])
            return b.first(s, MakesFive);
        if (b.count[o][MakesFive])
            return b.first(o, MakesFive);
        if (b.count[s][MakesOpenFour])
            return b.first(s, MakesOpenFour);
        return -1;
    }

    // Needs at least one stone on the board and a match not yet decided; best() sees to both. The
    // side to move and the stones are the same afterwards.
    int think(std::chrono::milliseconds limit)
    {
        const Limits l = levelLimits(level);
        const Clock::time_point start = Clock::now();
        deadline = start + limit;
        stats = {};
        stopped = false;
        // Older cut-offs count for less, and the counts stay far from overflowing.
        for (auto& side : history)
            for (int& h : side)
                h /= 2;

        if (int f = forcedMove(); f >= 0) {
            stats.forced = true;
            return f;
        }
        const Clock::time_point end = start + limit;
        // Each threat search gets a share of the time; the main search gets the rest.
        const auto within = [&](std::chrono::milliseconds share) {
            // With a limit of 1000 ms the fours get 125 ms and the threes 250 ms, but never past
            // the overall end. Clearing `stopped` lets the next search run after one that used up
            // its share, unless the caller has cancelled.
            deadline = std::min(end, Clock::now() + share);
            stopped = cancelled();
        };
        if (l.threats) {
            for (bool threes : {false, true}) {
                within(threes ? limit / 4 : limit / 8);
                if (int w = threatWin(threes, threes ? ThreesDepth : FoursDepth); w >= 0) {
                    stats.forced = true;
                    return w;
                }
            }
        }

        int moves[N * N];
        int n = generate(moves, -1, RootBreadth);
        if (l.threats) {
            within(limit / 8);
            // The costly check of each move is made only if the opponent would win by fours after
            // a pass.
            if (threatened()) {
                within(limit / 4);
                n = keepDefences(moves, n);
            }
        }
        deadline = end;
        // Clears a stop left by the threat searches; without this the main search would not start.
        stopped = cancelled();
        if (n == 1 || stopped) {
            stats.forced = n == 1;
            return moves[0];
        }
        // At level 1, about 35 times in 100, one of the six best-looking moves is played at
        // random. An open three of the opponent's is always answered in earnest.
        if (l.blunders && b.count[side ^ 1][MakesOpenFour] == 0 && int(random() % 100) < l.blunders)
            return moves[random() % std::min(n, 6)];

        std::vector<int> root(moves, moves + n);
        // Each depth starts with the best move of the one before, which gives a good alpha early
        // and makes the narrow windows pay off.
        for (int depth = 1; depth <= l.depth; ++depth) {
            int alpha = -Infinity, bestScore = -Infinity, best = -1;
            for (std::size_t k = 0; k < root.size(); ++k) {
                make(root[k]);
                int v;
                if (k == 0) {
                    v = -negamax(depth - 1, -Infinity, Infinity, 1);
                } else {
                    v = -negamax(depth - 1, -alpha - 1, -alpha, 1);
                    if (!stopped && v > alpha)
                        v = -negamax(depth - 1, -Infinity, -alpha, 1);
                }
                unmake(root[k]);
                // The move cut short is not counted, but a better one found earlier in this round
                // still moves to the front below.
                if (stopped)
                    break;
                if (v > bestScore) {
                    bestScore = v;
                    best = int(k);
                    alpha = std::max(alpha, v);
                }
            }
            // The first move searched is the last iteration's best, so any move that beat it
            // before time ran out is better still.
            if (best > 0)
                std::rotate(root.begin(), root.begin() + best, root.begin() + best + 1);
            if (stopped)
                break;
            // Depth and score describe the last round that was completed.
            stats.depth = depth;
            stats.score = bestScore;
            // A deeper round usually takes longer than the one before, so none is begun after half
            // the time. A decided game needs none either.
            if (std::abs(bestScore) > WinBound || Clock::now() - start > limit / 2)
                break;
        }
        return root[0];
    }

    // Scans the whole board, since after a stone is taken back another five may remain.
    int findWinner() const
    {
        for (int i : Board::cells())
            if (b.cell[i] != Free && b.fiveThrough(i))
                return b.cell[i];
        return Empty;
    }
};

Engine::Engine(int level) : s(std::make_unique<Search>())
{
    setLevel(level);
}

Engine::~Engine() = default;

void Engine::setLevel(int level)
{
    s->level = std::clamp(level, 1, 5);
}

int Engine::level() const
{
    return s->level;
}

void Engine::newMatch(int first)
{
    s->b.clear();
    // Only the ordering counts are cleared. The tables stay, as their entries are keyed by
    // position and not by match.
    std::fill(&s->history[0][0], &s->history[0][0] + 2 * Cells, 0);
    s->side = first == White ? White : Black;
    s->won = Empty;
}

bool Engine::play(Move m)
{
    if (!place(m, s->side))
        return false;
    s->side ^= 1;
    return true;
}

// Puts down a stone of either colour without changing whose turn it is. It refuses cells off the
// board or taken, unknown colours, and any stone once there is a winner.
bool Engine::place(Move m, int colour)
{
    if (!m.onBoard() || at(m) != Empty || s->won != Empty || (colour != Black && colour != White))
        return false;
    const int i = index(m.x, m.y);
    s->b.put(i, colour);
    // The stone must already be on the board, and only lines through it can be new fives.
    if (s->b.fiveThrough(i))
        s->won = colour;
    return true;
}

// Works after a win too, and may reopen the match. The turn stays as it is; setToMove() changes
// it.
bool Engine::take(Move m)
{
    if (!m.onBoard() || at(m) == Empty)
        return false;
    s->b.remove(index(m.x, m.y));
    s->won = s->findWinner();
    return true;
}

void Engine::setToMove(int colour)
{
    s->side = colour == White ? White : Black;
}

int Engine::toMove() const
{
    return s->side;
}

int Engine::at(Move m) const
{
    if (!m.onBoard())
        return Empty;
    const int c = s->b.cell[index(m.x, m.y)];
    // The board's own mark for a free cell is turned into the public Empty.
    return c == Free ? Empty : c;
}

int Engine::winner() const
{
    return s->won;
}

bool Engine::full() const
{
    return s->b.stones == N * N;
}

Move Engine::best(const std::atomic<bool>* cancel)
{
    return best(levelLimits(s->level).time, cancel);
}

Move Engine::best(std::chrono::milliseconds limit, const std::atomic<bool>* cancel)
{
    s->stats = {};
    // A finished match gives a default Move; an empty board gives the centre without a search.
    if (s->won != Empty || full())
        return {};
    if (s->b.stones == 0)
        return {N / 2, N / 2};
    s->cancel = cancel;
    const int i = s->think(limit);
    // Dropped at once, as the caller's flag may not outlive this call.
    s->cancel = nullptr;
    return {column(i), row(i)};
}

Move Engine::bestByNodes(std::int64_t nodes)
{
    s->nodeLimit = nodes;
    // An hour is meant never to run out, so the node count decides. The limit is lifted afterwards
    // for later timed searches.
    const Move m = best(std::chrono::hours(1));
    s->nodeLimit = INT64_MAX;
    return m;
}

Move Engine::winByFours(int plies)
{
    // Plies count both sides' moves, the attacker's first: 5 plies are 3 attacking moves, and so
    // are 6.
    return forcedWin(false, (plies + 1) / 2);
}

Move Engine::winByThrees()
{
    return forcedWin(true, ThreesDepth);
}

Move Engine::forcedWin(bool threes, int depth)
{
    s->stats = {};
    if (s->won != Empty)
        return {};
    // These searches have a fixed limit of ten seconds. Running out of it gives the same default
    // Move as finding no win.
    s->deadline = Clock::now() + 10s;
    s->stopped = false;
    const int i = s->threatWin(threes, depth);
    return i < 0 ? Move{} : Move{column(i), row(i)};
}

const Stats& Engine::stats() const
{
    return s->stats;
}

} // namespace baseline
