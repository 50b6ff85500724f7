#include "engine/Engine.h"

#include "engine/Board.h"
#include "engine/Order.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <optional>
#include <random>
#include <thread>
#include <type_traits>
#include <vector>

namespace engine {

using namespace detail;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

constexpr int Win = 1'000'000;
constexpr int WinBound = Win - 1000;
constexpr int Infinity = Win + 1;
constexpr int MaxPly = 64;
// Moves searched in an inner node with a null window, best-looking first. Where a cut is
// expected (the move before it looked worse than one already searched), one of the first moves
// nearly always cuts, and the moves after them cost more than they find; where every move is
// expected to fail, a reply left out may be the one that holds. (With the earlier reductions
// below, against 10 moves in both and no earlier reductions: +26 Elo at 1 s a move, 800 games.)
constexpr int CutBreadth = 8, AllBreadth = 10;
// One move fewer than those where NarrowDepth plies or more are left: there each move costs most.
constexpr int NarrowDepth = 6;
// In a node searched with a full window, on the line the search means to play, where a reply
// left out costs most; such nodes are few, so the wider look costs little depth.
constexpr int PvBreadth = 20;
// The moves after these (after CutFullDepthMoves where a cut is expected), where neither side
// would make a three, are first searched a ply shallower when at least ReducedDepth plies are
// left (after LastMoves, two plies shallower when a ply more is left), and again at full depth
// if they beat alpha.
constexpr int FullDepthMoves = 5, CutFullDepthMoves = 3;
constexpr int LastMoves = 8;
constexpr int ReducedDepth = 2;
// Answers to an open three cost no depth on paths shorter than this times the iteration's
// depth: at 1 (50,000 positions a move, against old2) +26 Elo, at 2 +72, and with no bound +40 at
// 50,000 but -19 at 100 ms a move, the deepest lines costing more time than they found.
constexpr int AnswerStretch = 2;
// The null move: in a node with a null window and NullDepth plies or more left.
constexpr int NullDepth = 2, NullCut = 4;
// The table's move, where every other move falls short of what the table knows of the node by
// SingularMargin for each ply left (searched to half the depth), at SingularDepth plies left or
// more: it is the only move there, and searched a ply deeper, as a forced reply is.
constexpr int SingularDepth = 4, SingularMargin = 192;
constexpr int RootBreadth = 40;
constexpr int ThreatBreadth = 20;
constexpr int FoursDepth = 15;        // attacking moves in a search by fours
constexpr int ThreesDepth = 4;        // attacking moves in a search by threes
constexpr std::uint64_t SideKey = 0xD1B54A32D192ED03ull;
constexpr std::uint64_t FoursKey = 0x8CB92BA72F3D8DD7ull;
constexpr std::uint64_t ThreesKey = 0xA0761D6478BD642Full;

// A loss the search saw but did not prove: a reply it left untried may hold. Not a mate score.
constexpr int Doomed = WinBound;
// Iterations in a row that must end on the same best move before the search stops with half
// its time left: a deeper look seldom changes a move that held so long, and the time saved goes
// to later moves when the match's time is shared out.
constexpr int Settled = 3;
// Moves a game is taken to last for each side, and the fewest still ahead, when sharing out
// the match's time.
constexpr int GameMoves = 24;
constexpr int FewestMovesLeft = 8;
// Positions the check for the opponent's wins by fours may search. It ends at the move's time
// as well: a manager forfeits a brain that overruns its time.
constexpr std::int64_t DefenceNodes = 400'000;
// What making a four-three or a double three is worth to the side to move when the other side
// has no four to answer with (an unproven win: no mate score). Fitted with the weights of Board.cpp.
constexpr int TempoFourThree = 7467, TempoDoubleThree = 15622;

enum Bound : std::uint8_t { Exact, Lower, Upper };

struct Entry {
    int score = 0;
    std::int16_t move = -1;
    std::int8_t depth = -1;
    std::uint8_t bound = Exact;
    std::uint8_t age = 0;      // the search (move) that stored it
};

// Scores and cells fit the fields an entry is packed into.
static_assert(Infinity < (1 << 23) && Cells <= (1 << 15));

// The table in buckets of four entries (one cache line). A new result replaces the same
// position's entry, else the entry worth least: shallow ones and ones left from earlier moves.
// The search threads share it without locks: an entry is two words, its data packed into one and
// the key XORed with the data in the other, each read and written whole. Two threads writing one
// slot at once may leave one's key with the other's data; then the key does not check out and
// the slot reads as empty.
class Table {
public:
    static constexpr int Ways = 4;
    static constexpr int BucketBits = 18;

    Table() : buckets(std::size_t(1) << BucketBits) {}
    void nextSearch() { ++age; }
    // Entries of the last match are worth least from now on.
    void nextMatch() { age += 128; }

    std::optional<Entry> probe(std::uint64_t key) const
    {
        const Bucket& b = bucket(key);
        for (int k = 0; k < Ways; ++k) {
            const std::uint64_t data = b.data[k].load(std::memory_order_relaxed);
            if ((b.check[k].load(std::memory_order_relaxed) ^ data) == key)
                return unpack(data);
        }
        return std::nullopt;
    }

    // Starts loading the bucket of a position about to be probed, so as not to wait for memory then.
    void prefetch(std::uint64_t key) const { __builtin_prefetch(&bucket(key)); }

    void store(std::uint64_t key, int move, int depth, int score, Bound bound)
    {
        Bucket& b = bucket(key);
        int victim = 0, least = INT_MAX;
        for (int k = 0; k < Ways; ++k) {
            const std::uint64_t data = b.data[k].load(std::memory_order_relaxed);
            if ((b.check[k].load(std::memory_order_relaxed) ^ data) == key) {
                victim = k;
                break;
            }
            if (const int w = worth(unpack(data)); w < least) {
                least = w;
                victim = k;
            }
        }
        const std::uint64_t data = pack({score, std::int16_t(move), std::int8_t(depth), bound, age});
        b.check[victim].store(key ^ data, std::memory_order_relaxed);
        b.data[victim].store(data, std::memory_order_relaxed);
    }

private:
    struct alignas(64) Bucket {
        std::atomic<std::uint64_t> check[Ways] = {};
        std::atomic<std::uint64_t> data[Ways] = {};
    };

    // Score in the low 24 bits, then the cell, the depth (plus one: an empty slot is at depth
    // -1), the bound and the age.
    static std::uint64_t pack(const Entry& e)
    {
        return (std::uint64_t(std::uint32_t(e.score)) & 0xFFFFFF) | std::uint64_t(std::uint16_t(e.move)) << 24
               | std::uint64_t(std::uint8_t(e.depth + 1)) << 40 | std::uint64_t(e.bound) << 48 | std::uint64_t(e.age) << 56;
    }
    static Entry unpack(std::uint64_t d)
    {
        return {std::int32_t(std::uint32_t(d << 8)) >> 8, std::int16_t(d >> 24), std::int8_t(int(d >> 40 & 0xFF) - 1),
                std::uint8_t(d >> 48), std::uint8_t(d >> 56)};
    }

    int worth(const Entry& e) const { return e.depth - 8 * std::uint8_t(age - e.age); }
    Bucket& bucket(std::uint64_t key) { return buckets[key & ((1u << BucketBits) - 1)]; }
    const Bucket& bucket(std::uint64_t key) const { return buckets[key & ((1u << BucketBits) - 1)]; }

    std::vector<Bucket> buckets;
    std::uint8_t age = 0;
};

// A position's threat search: of at least `depth` attacking moves it found nothing, or (won) of
// at most `depth` it found a win.
struct Known {
    std::uint64_t key = 0;
    int depth = 0;
    bool won = false;
};

constexpr int KnownBits = 16;

// Mate scores are stored relative to the node, so that they stay right at another ply.
int toTable(int v, int ply) { return v > WinBound ? v + ply : v < -WinBound ? v - ply : v; }
int fromTable(int v, int ply) { return v > WinBound ? v - ply : v < -WinBound ? v + ply : v; }

struct Scored {
    int cell;
    int score;
};

// A move's score in generate(), its order's values and then its history, fits.
constexpr long long MostValue = std::numeric_limits<std::remove_all_extents_t<decltype(Order::own)>>::max();
static_assert(MostValue * Order::Terms * 1024 + 1023 < INT_MAX);

// The cells of the `keep` best-scored moves, best first, found in one pass; false if equal scores
// make which moves or their order a choice. Those choices are left to nth_element and sort,
// which made them before this pass was added: the engine's games stay as they were, and most
// calls are spared the partitioning, the costliest part of generating moves.
bool bestFirst(const Scored* moves, int n, int keep, int* out)
{
    Scored top[N * N];
    int m = 0;
    int left = INT_MIN;   // the best score left out
    for (int k = 0; k < n; ++k) {
        const Scored x = moves[k];
        if (m == keep) {
            if (x.score <= top[m - 1].score) {
                left = std::max(left, x.score);
                continue;
            }
            left = std::max(left, top[--m].score);
        }
        int p = m++;
        for (; p > 0 && top[p - 1].score < x.score; --p)
            top[p] = top[p - 1];
        top[p] = x;
    }
    for (int k = 1; k < keep; ++k)
        if (top[k].score == top[k - 1].score)
            return false;
    if (keep > 0 && left >= top[keep - 1].score)
        return false;
    for (int k = 0; k < keep; ++k)
        out[k] = top[k].cell;
    return true;
}

// Proven plies to the end from a score, 0 for none.
int mateIn(int v) { return v > WinBound ? Win - v : v < -WinBound ? -(Win + v) : 0; }

} // namespace

Limits levelLimits(int level)
{
    switch (std::clamp(level, 1, 5)) {
    case 1: return {100ms, 1, false, 35};
    case 2: return {250ms, 3, false, 0};
    case 3: return {500ms, 5, true, 0};   // 5 plies: with the full depth it played level 4 even
    case 4: return {1000ms, MaxPly, true, 0};
    default: return {5000ms, MaxPly, true, 0};
    }
}

std::chrono::milliseconds moveTime(std::chrono::milliseconds turn, std::chrono::milliseconds left, int stones)
{
    if (left < 0ms)
        return turn;
    const auto share = left / std::max(FewestMovesLeft, GameMoves - stones / 2);
    return turn < 0ms ? share : std::min(turn, share);
}

struct Engine::Search {
    explicit Search(std::shared_ptr<Table> t) : shared(std::move(t)), table(*shared) {}

    Board b;
    int side = Black;
    int won = Empty;
    Rule rule = Rule::FiveOrMore;
    int level = 4;
    Stats stats;
    std::shared_ptr<Table> shared;   // with the helpers
    Table& table;
    std::uint64_t matches = 0;
    std::uint64_t matchKey = 0;
    std::vector<Known> known = std::vector<Known>(std::size_t(1) << KnownBits);
    int history[2][Cells] = {};
    std::mt19937 random{std::random_device{}()};

    Clock::time_point deadline;
    std::int64_t nodeLimit = INT64_MAX;   // stop when stats.nodes reaches it
    const std::atomic<bool>* cancel = nullptr;
    bool stopped = false;
    int rootWin = -1;
    int rootDepth = 0;   // of the iteration under way

    // Lazy SMP: helpers search the same root moves on threads of their own while this one does,
    // and share what they find through the table only.
    int threads = 1;
    bool timeShared = false;   // time left unused goes to later moves
    std::vector<std::unique_ptr<Search>> helpers;
    std::vector<std::thread> running;
    std::atomic<bool> halt{false};
    int found = -1;   // a helper's: the best move of its deepest finished iteration

    // The match's own key in every hash: what the tables hold from earlier matches is never
    // found again, as if they had been wiped, without writing tens of megabytes each match.
    std::uint64_t hash() const { return b.hash ^ (side ? SideKey : 0) ^ matchKey; }
    void make(int i) { b.put(i, side); side ^= 1; }
    void unmake(int i) { b.remove(i); side ^= 1; }

    bool tick()
    {
        if (++stats.nodes >= nodeLimit)
            stopped = true;
        else if ((stats.nodes & 1023) == 0 && !stopped)
            stopped = (cancel && cancel->load(std::memory_order_relaxed)) || Clock::now() >= deadline;
        return stopped;
    }

    int eval() const
    {
        // The side to move gets to use its chances first.
        const int s = side, o = s ^ 1;
        int v = b.moverTotal[s] - b.total[o];
        // A four-three or a double three to make wins unless the other side can answer with a
        // four of its own: the side to move makes it before the other side can block it.
        if (b.count[o][MakesFour] + b.count[o][MakesFourThree] + b.count[o][MakesOpenFour] == 0) {
            if (b.count[s][MakesFourThree])
                v += TempoFourThree;
            else if (b.count[s][MakesDoubleThree])
                v += TempoDoubleThree;
        }
        return v;
    }

    // The moves worth trying for the side to move, best-looking first (by the fitted order): the
    // block of a four, the answers to an open three, or the cells near the stones. History only
    // orders moves the order values alike. `all` tells whether every move that could matter is
    // among them.
    int generate(int* out, int first, int breadth, bool& all)
    {
        const int s = side, o = s ^ 1;
        all = true;
        const bool fouls = b.renju && s == Black;
        if (b.count[o][MakesFive]) {
            out[0] = b.first(o, MakesFive);
            // Where black may not block, it has lost: any move does.
            if (!fouls || !b.foul(s, out[0]))
                return 1;
        }
        const bool answer = b.count[o][MakesOpenFour] > 0;
        Scored moves[N * N];
        int n = 0;
        const Order& rank = order();
        const Order::Recent recent = Order::recent(b);
        // Every cell worth a move is near a stone, answers to a three included.
        const Board::Area area = b.area(answer ? 4 : 2);
        for (int x = area.left; x <= area.right; ++x)
            for (int i = index(x, area.top), end = index(x, area.bottom); i <= end; ++i) {
                if (worthTrying(i, answer)) {
                    const int looks = rank.score(b, s, i, recent);
                    moves[n++] = {i, i == first ? INT_MAX : looks * 1024 + std::min(history[s][i], 1023)};
                }
            }
        // Apart from the loop above: a check inside it slowed every rule. When every move is
        // forbidden (black has lost), they stay.
        if (fouls)
            if (const int allowed = int(std::remove_if(moves, moves + n, [&](const Scored& m) { return b.foul(s, m.cell); }) - moves))
                n = allowed;
        const int keep = answer ? n : std::min(n, breadth);
        all = keep == n;
        if (!bestFirst(moves, n, keep, out)) {
            const auto better = [](const Scored& x, const Scored& y) { return x.score > y.score; };
            std::nth_element(moves, moves + keep - 1, moves + n, better);
            std::sort(moves, moves + keep, better);
            for (int k = 0; k < keep; ++k)
                out[k] = moves[k].cell;
        }
        return keep;
    }

    // Whether a free cell i is among the moves generate() chooses from, `answer` telling whether
    // the other side has an open three.
    bool worthTrying(int i, bool answer) const
    {
        const int s = side, o = s ^ 1;
        return b.cell[i] == Free && (answer ? b.threat[s][i] >= MakesFour || b.best(o, i) >= Four : b.near[i] > 0);
    }

    // `cut`: a cut is expected here (the move that led here looks worse than one searched before
    // it); never in a node with a full window. Below a node where one is expected, none is; below
    // the others, one is expected after each move but the first, and after the first too unless
    // the node has a full window.
    int negamax(int depth, int alpha, int beta, int ply, bool cut)
    {
        if (tick())
            return 0;
        stats.reach = std::max(stats.reach, ply);
        const int s = side, o = s ^ 1;
        if (b.count[s][MakesFive])
            return Win - ply;
        const int fours = b.count[o][MakesFive];
        if (fours >= 2)
            return -(Win - ply - 1);
        if (fours == 0 && b.count[s][MakesOpenFour])
            return Win - ply - 2;
        // Black may not block where it is forbidden.
        if (fours == 1 && b.renju && b.foul(s, b.first(o, MakesFive)))
            return -(Win - ply - 1);
        if (b.stones == N * N)
            return 0;
        if ((fours == 0 && depth <= 0) || ply >= MaxPly)
            return eval();

        const std::uint64_t h = hash();
        int first = -1, known = 0, knownDepth = -1;
        bool lower = false;   // whether `known` is the node's score or bounds it from below
        if (const auto e = table.probe(h)) {
            first = e->move;
            known = fromTable(e->score, ply);
            knownDepth = e->depth;
            lower = e->bound != Upper;
            // A win or a loss the table proves holds at any depth.
            if ((e->depth >= depth || known > WinBound || known < -WinBound)
                && (e->bound == Exact || (e->bound == Lower && known >= beta) || (e->bound == Upper && known <= alpha)))
                return known;
        }

        // Having the move is never worse than passing in five in a row: where the side to move
        // still reaches beta after passing, searched NullCut plies shallower than a move, the node
        // is cut. Not where a four must be blocked or an open three answered, when passing
        // would lose at once; and a win found that way is no proof, so it cuts at beta only.
        const bool pv = beta - alpha > 1;
        if (!pv && depth >= NullDepth && fours == 0 && b.count[o][MakesOpenFour] == 0 && eval() >= beta) {
            side ^= 1;
            const int v = -negamax(depth - 1 - NullCut, -beta, -beta + 1, ply + 1, !cut);
            side ^= 1;
            if (stopped)
                return 0;
            if (v >= beta)
                return beta;
        }

        // The table's move is searched before the others are chosen: it often cuts, and then
        // they are never needed. generate() puts it first whenever it is among its moves.
        int moves[N * N];
        bool all = true;
        const int breadth = pv ? PvBreadth : (cut ? CutBreadth : AllBreadth) - (depth >= NarrowDepth);
        // Where the table's move may be the only one, the others are needed to tell.
        const bool three = b.count[o][MakesOpenFour] > 0;   // the other side's, to answer
        const bool single = depth >= SingularDepth && lower && knownDepth >= depth - 3 && !fours && !three;
        bool chosen = single || !(fours == 0 && first >= 0 && worthTrying(first, three) && !b.foul(s, first));
        int n = 1;
        if (chosen)
            n = generate(moves, first, breadth, all);
        else
            moves[0] = first;
        const int alpha0 = alpha;
        // Blocking a four costs no depth: the reply is forced. Nor, on paths AnswerStretch bounds,
        // does answering an open three: its replies are few and forced as well.
        const bool answer = fours == 0 && three && ply < AnswerStretch * rootDepth;
        const int next = fours || answer ? depth : depth - 1;
        // The positions after these moves look in the table unless they are leaves.
        const auto prefetch = [&](int from) {
            if (next > 0)
                for (int k = from; k < n; ++k)
                    table.prefetch(h ^ SideKey ^ Board::zobrist(s, moves[k]));
        };
        prefetch(0);
        const int extend = single ? singular(moves, n, first, depth, ply, known) : 0;
        int bestScore = -Infinity, bestMove = moves[0];
        for (int k = 0; k < n || !chosen; ++k) {
            if (!chosen && k == 1) {
                chosen = true;
                n = generate(moves, first, breadth, all);
                prefetch(1);
                if (k >= n)
                    break;
            }
            const int i = moves[k];
            const bool reduce = k >= (cut ? CutFullDepthMoves : FullDepthMoves) && depth >= ReducedDepth && !fours
                                && b.threat[s][i] < MakesThree && b.threat[o][i] < MakesThree;
            make(i);
            int v;
            if (k == 0) {
                v = -negamax(next + extend, -beta, -alpha, ply + 1, !pv && !cut);
            } else {
                const int less = reduce ? 1 + (k >= LastMoves && depth > ReducedDepth) : 0;
                v = -negamax(next - less, -alpha - 1, -alpha, ply + 1, pv || !cut);
                if (less && v > alpha)
                    v = -negamax(next, -alpha - 1, -alpha, ply + 1, pv || !cut);
                if (v > alpha && v < beta)
                    v = -negamax(next, -beta, -alpha, ply + 1, false);
            }
            unmake(i);
            if (stopped)
                return 0;
            if (v > bestScore) {
                bestScore = v;
                bestMove = i;
                if (v > alpha) {
                    alpha = v;
                    if (v >= beta) {
                        history[s][i] += depth * depth + 1;
                        break;
                    }
                }
            }
        }
        // Every move tried loses, but one left out may not: that is no proof.
        if (!chosen && bestScore < -WinBound)
            generate(moves, first, breadth, all);
        if (!all && bestScore < -WinBound)
            bestScore = -Doomed;
        table.store(h, bestMove, std::max(depth, 0), toTable(bestScore, ply),
                    bestScore <= alpha0 ? Upper : bestScore >= beta ? Lower : Exact);
        return bestScore;
    }

    // 1 where the table's move, first of `moves`, is the only one near the score the table
    // knows (`known`): every other move fails to reach SingularMargin a ply below it. Only on the
    // paths that bound the free answers to open threes, so that extensions cannot run away.
    int singular(const int* moves, int n, int first, int depth, int ply, int known)
    {
        if (n < 2 || moves[0] != first || known <= -WinBound || known >= WinBound || ply >= AnswerStretch * rootDepth)
            return 0;
        const int bar = known - SingularMargin * depth;
        for (int k = 1; k < n; ++k) {
            make(moves[k]);
            const int v = -negamax(depth / 2 - 1, -bar, -bar + 1, ply + 1, true);
            unmake(moves[k]);
            if (stopped || v >= bar)
                return 0;
        }
        return 1;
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
        if (b.count[a][MakesFive]) {
            if (ply == 0)
                rootWin = b.first(a, MakesFive);
            return true;
        }
        const int fours = b.count[d][MakesFive];
        if (fours >= 2)
            return false;
        if (fours == 1) {
            const int f = b.first(d, MakesFive);
            if (b.threat[a][f] < MakesFour || b.foul(a, f))
                return false;
            make(f);
            const bool r = defend(depth, threes, ply + 1);
            unmake(f);
            if (r && ply == 0)
                rootWin = f;
            return r;
        }
        if (b.count[a][MakesOpenFour] && !(b.renju && b.foul(a, b.first(a, MakesOpenFour)))) {
            if (ply == 0)
                rootWin = b.first(a, MakesOpenFour);
            return true;
        }
        if (depth <= 0)
            return false;
        const std::uint64_t h = hash() ^ (threes ? ThreesKey : FoursKey);
        Known& seen = known[h & ((1u << KnownBits) - 1)];
        if (seen.key == h && (seen.won ? seen.depth <= depth && ply > 0 : seen.depth >= depth))
            return seen.won;   // the root needs the winning move, which is not kept
        if (threes && attack(FoursDepth, false, ply))
            return true;

        Scored moves[N * N];
        int n = 0;
        for (int i : Board::cells())
            if (b.cell[i] == Free && (threes ? b.best(a, i) >= OpenThree : b.threat[a][i] >= MakesFour) && !b.foul(a, i))
                moves[n++] = {i, b.value[a][i] + b.value[d][i] / 2};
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
                seen = {h, depth, true};
                return true;
            }
        }
        seen = {h, depth, false};
        return false;
    }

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
        if (fours == 1) {
            const int f = b.first(a, MakesFive);
            if (b.foul(d, f))
                return true;
            make(f);
            const bool r = attack(depth, threes, ply + 1);
            unmake(f);
            return r;
        }
        if (!threes || b.count[a][MakesOpenFour] == 0)
            return false;
        int replies[N * N];
        int n = 0;
        for (int i : Board::cells())
            if (b.cell[i] == Free && (b.threat[d][i] >= MakesFour || b.best(a, i) >= Four) && !b.foul(d, i))
                replies[n++] = i;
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
        side ^= 1;
        const bool r = attack(FoursDepth, false, 1);
        side ^= 1;
        return r;
    }

    // Keeps the moves after which the opponent has no win by fours, if there are any; returns
    // how many are left. If the budget runs out first, the moves found safe so far are kept.
    // (Doing the same for wins by threes made level 5 weaker: with a free move nearly every
    // middle game has one, and answering them all gave up the attack.)
    int keepDefences(int* moves, int n)
    {
        int kept[N * N];
        int k = 0;
        for (int m = 0; m < n && !stopped; ++m) {
            make(moves[m]);
            const bool lost = attack(FoursDepth, false, 1);
            unmake(moves[m]);
            if (!lost && !stopped)
                kept[k++] = moves[m];
        }
        if (k == 0)
            return n;
        std::copy(kept, kept + k, moves);
        return k;
    }

    int forcedMove()
    {
        const int s = side, o = s ^ 1;
        if (b.count[s][MakesFive])
            return b.first(s, MakesFive);
        // A forbidden move is never forced: the search finds the moves that are allowed.
        const auto allowed = [&](int i) { return b.foul(s, i) ? -1 : i; };
        if (b.count[o][MakesFive])
            return allowed(b.first(o, MakesFive));
        if (b.count[s][MakesOpenFour])
            return allowed(b.first(s, MakesOpenFour));
        return -1;
    }

    // The move within `limit` and `nodes` positions (the main search and the searches for
    // forced wins share both; the check for the opponent's wins has its own budget of positions,
    // but not of time).
    int think(std::chrono::milliseconds limit, std::int64_t nodes, bool threaded)
    {
        const Limits l = levelLimits(level);
        const Clock::time_point start = Clock::now(), end = start + limit;
        stats = {};
        table.nextSearch();
        // Older cut-offs count for less, and the counts stay far from overflowing.
        for (auto& side : history)
            for (int& h : side)
                h /= 2;

        if (int f = forcedMove(); f >= 0) {
            stats.forced = true;
            return f;
        }
        const auto budget = [&](Clock::time_point until, std::int64_t positions) {
            deadline = until;
            nodeLimit = stats.nodes + positions;
            stopped = cancelled();
        };
        if (l.threats) {
            for (bool threes : {false, true}) {
                budget(std::min(end, Clock::now() + (threes ? limit / 4 : limit / 8)), threes ? nodes / 4 : nodes / 8);
                if (int w = threatWin(threes, threes ? ThreesDepth : FoursDepth); w >= 0) {
                    stats.forced = true;
                    return w;
                }
            }
        }

        int moves[N * N];
        bool all = true;
        int n = generate(moves, -1, RootBreadth, all);
        std::int64_t defence = 0;
        if (l.threats) {
            const std::int64_t before = stats.nodes;
            budget(end, DefenceNodes);
            if (threatened())
                n = keepDefences(moves, n);
            defence = stats.nodes - before;
        }
        budget(end, nodes - (stats.nodes - defence));
        if (n == 1 || stopped) {
            stats.forced = n == 1;
            return moves[0];
        }
        if (l.blunders && b.count[side ^ 1][MakesOpenFour] == 0 && int(random() % 100) < l.blunders)
            return moves[random() % std::min(n, 6)];

        std::vector<int> root(moves, moves + n);
        // By positions, the answer must not depend on how the threads were scheduled.
        if (threaded)
            startHelpers(root, l.depth);
        int held = 0;
        for (int depth = 1; depth <= l.depth; ++depth) {
            const int previous = root[0];
            int bestScore = iterate(root, depth);
            if (stopped)
                break;
            if (!all && bestScore < -WinBound)
                bestScore = -Doomed;
            stats.depth = depth;
            stats.score = bestScore;
            stats.mate = mateIn(bestScore);
            held = root[0] == previous ? held + 1 : 0;
            if (stats.mate || stats.nodes - defence > nodes / 2 || (timeShared && held >= Settled && Clock::now() - start > limit / 2))
                break;
        }
        return stopHelpers(root[0]);
    }

    // One iteration over the root moves, the last best first; moves the best found to the front
    // (the first move searched is the last iteration's best, so any move that beat it before
    // time ran out is better still) and returns its score.
    int iterate(std::vector<int>& root, int depth)
    {
        rootDepth = depth;
        int alpha = -Infinity, bestScore = -Infinity, best = -1;
        for (std::size_t k = 0; k < root.size(); ++k) {
            make(root[k]);
            int v;
            if (k == 0) {
                v = -negamax(depth - 1, -Infinity, Infinity, 1, false);
            } else {
                v = -negamax(depth - 1, -alpha - 1, -alpha, 1, true);
                if (!stopped && v > alpha)
                    v = -negamax(depth - 1, -Infinity, -alpha, 1, false);
            }
            unmake(root[k]);
            if (stopped)
                break;
            if (v > bestScore) {
                bestScore = v;
                best = int(k);
                alpha = std::max(alpha, v);
            }
        }
        if (best > 0)
            std::rotate(root.begin(), root.begin() + best, root.begin() + best + 1);
        return bestScore;
    }

    // Every other helper starts a ply deeper than this thread, so that they seldom search the
    // same tree at the same time.
    void startHelpers(const std::vector<int>& root, int deepest)
    {
        halt = false;
        while (int(helpers.size()) < threads - 1)
            helpers.push_back(std::make_unique<Search>(shared));
        for (int k = 0; k < threads - 1; ++k) {
            Search& h = *helpers[std::size_t(k)];
            h.b = b;
            h.side = side;
            h.level = level;
            h.matchKey = matchKey;
            std::copy(&history[0][0], &history[0][0] + 2 * Cells, &h.history[0][0]);
            h.stats = {};
            h.deadline = deadline;
            h.nodeLimit = INT64_MAX;
            h.cancel = &halt;
            h.stopped = false;
            running.emplace_back([&h, root, deepest, from = 2 - k % 2] {
                std::vector<int> own = root;
                for (int depth = from; depth <= deepest && !h.stopped; ++depth)
                    if (h.iterate(own, depth), !h.stopped) {
                        h.stats.depth = depth;
                        h.found = own[0];
                    }
            });
        }
    }

    // Stops the helpers; the move of the deepest iteration any thread finished, this thread's
    // `own` on a tie.
    int stopHelpers(int own)
    {
        halt = true;
        for (std::thread& t : running)
            t.join();
        int move = own;
        for (std::size_t k = 0; k < running.size(); ++k) {
            const Search& h = *helpers[k];
            stats.nodes += h.stats.nodes;
            stats.reach = std::max(stats.reach, h.stats.reach);
            if (h.stats.depth > stats.depth) {
                stats.depth = h.stats.depth;
                move = h.found;
            }
        }
        running.clear();
        return move;
    }

    int findWinner() const
    {
        for (int i : Board::cells())
            if (b.cell[i] != Free && b.fiveThrough(i))
                return b.cell[i];
        return Empty;
    }
};

Engine::Engine(int level) : s(std::make_unique<Search>(std::make_shared<Table>()))
{
    setLevel(level);
}

Engine::~Engine() = default;

void Engine::setLevel(int level)
{
    s->level = std::clamp(level, 1, 5);
}

void Engine::setRule(Rule r)
{
    s->rule = r;
    s->b.setRules(r == Rule::Renju ? Renju : r == Rule::ExactlyFive ? ExactlyFive : FiveOrMore);
    s->won = s->findWinner();
}

Rule Engine::rule() const
{
    return s->rule;
}

void Engine::seed(std::uint32_t value)
{
    s->random.seed(value);
}

int Engine::level() const
{
    return s->level;
}

void Engine::setThreads(int n)
{
    s->threads = std::max(1, n);
}

void Engine::shareTime(bool shared)
{
    s->timeShared = shared;
}

void Engine::newMatch(int first)
{
    s->b.clear();
    setRule(s->rule);
    // A new key for every match (splitmix64 of the match's number): no position of this match
    // meets an entry of an earlier one, and entries of earlier matches are the first replaced.
    std::uint64_t z = ++s->matches * 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    s->matchKey = z ^ (z >> 31);
    s->table.nextMatch();
    std::fill(&s->history[0][0], &s->history[0][0] + 2 * Cells, 0);
    s->side = first == White ? White : Black;
    s->won = Empty;
}

bool Engine::play(Move m)
{
    const bool foul = s->side == Black && forbidden(m);
    if (!place(m, s->side))
        return false;
    if (foul && s->won == Empty)
        s->won = White;
    s->side ^= 1;
    return true;
}

bool Engine::forbidden(Move m)
{
    return at(m) == Empty && m.onBoard() && s->won == Empty && s->b.foul(Black, index(m.x, m.y));
}

bool Engine::place(Move m, int colour)
{
    if (!m.onBoard() || at(m) != Empty || s->won != Empty || (colour != Black && colour != White))
        return false;
    const int i = index(m.x, m.y);
    s->b.put(i, colour);
    if (s->b.fiveThrough(i))
        s->won = colour;
    return true;
}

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

int Engine::stones() const
{
    return s->b.stones;
}

Move Engine::best(const std::atomic<bool>* cancel)
{
    return best(levelLimits(s->level).time, cancel);
}

Move Engine::best(std::chrono::milliseconds limit, const std::atomic<bool>* cancel, std::int64_t nodes)
{
    return search(limit, nodes, true, cancel);
}

Move Engine::bestByNodes(std::int64_t nodes, const std::atomic<bool>* cancel)
{
    return search(std::chrono::hours(24), nodes, false, cancel);
}

Move Engine::search(std::chrono::milliseconds limit, std::int64_t nodes, bool threaded, const std::atomic<bool>* cancel)
{
    s->stats = {};
    if (s->won != Empty || full())
        return {};
    if (s->b.stones == 0)
        return {N / 2, N / 2};
    s->cancel = cancel;
    const int i = s->think(limit, nodes, threaded);
    s->cancel = nullptr;
    return {column(i), row(i)};
}

Move Engine::winByFours(int plies)
{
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
    s->deadline = Clock::now() + 10s;
    s->nodeLimit = INT64_MAX;
    s->stopped = false;
    const int i = s->threatWin(threes, depth);
    return i < 0 ? Move{} : Move{column(i), row(i)};
}

const Stats& Engine::stats() const
{
    return s->stats;
}

} // namespace engine
