#pragma once

// The engine frozen after step 27 of bench/README.md (the second baseline of the match program;
// bench/baseline holds the first), under the namespace baseline2. Not to be changed: only
// Stats::reach was added since, which changes no move.

// A five-in-a-row player for the 15 x 15 board: threat-space search for forced wins (by
// continuous fours, then by threes and fours), then iterative-deepening principal-variation
// search with a transposition table over the moves near the stones.
//
// Cells are (x, y): x the column 0..14 from the left, y the row 0..14 from the top. Colours are
// 1 black and 0 white; 5 or more in a line win. Either colour may move first: newMatch() says
// which, and from then on play() alternates. place(), take() and setToMove() set up any position.
// An Engine is used from one thread; only the cancel flag given to best() may be set elsewhere.
// Within best() it may search on more threads of its own, sharing the transposition table.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

namespace baseline2 {

constexpr int Size = 15;
constexpr int Black = 1, White = 0, Empty = -1;

struct Move {
    int x = -1, y = -1;
    bool operator==(const Move&) const = default;
    bool onBoard() const { return x >= 0 && x < Size && y >= 0 && y < Size; }
};

// What a level may spend and use. Level 1 is shallow and blunders on purpose, 2 and 3 look 3 and
// 5 plies ahead; 4 and 5 search as deep as their time allows, 5 thinks 5 s.
struct Limits {
    std::chrono::milliseconds time;
    int depth;          // most plies of the main search
    bool threats;       // looks for forced wins and forced losses before searching
    int blunders;       // percent of quiet positions where it plays a random good-looking move
};
Limits levelLimits(int level);   // level is clamped to 1..5

// The time one move may take when each turn allows `turn` and `left` remains of the whole match
// (negative: no such limit) with `stones` on the board: the match's time is shared over the
// moves a game is likely still to last, and never more than the turn allows. Negative when
// neither limits it.
std::chrono::milliseconds moveTime(std::chrono::milliseconds turn, std::chrono::milliseconds left, int stones);

// What the last best() did, for benchmarks and tests.
struct Stats {
    std::int64_t nodes = 0;      // positions searched
    int depth = 0;               // deepest main-search iteration finished
    int reach = 0;               // the longest line the main search looked down, in plies
    int score = 0;
    int mate = 0;                // plies to a win (> 0) or loss (< 0) the main search proved
    bool forced = false;         // won or defended by threat search or a single reply
};

class Engine {
public:
    static constexpr std::int64_t NoNodeLimit = INT64_MAX / 2;

    explicit Engine(int level = 4);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void setLevel(int level);
    // Threads searching together for best() within a time (1 by default); bestByNodes() uses one.
    void setThreads(int n);
    // Whether a move's unused time goes to later moves, as under a clock for the whole match:
    // then best() stops early once its best move has settled. Off by default: with a time for
    // each move, what one move leaves is lost.
    void shareTime(bool shared);
    // The same seed gives the same blunders; without one they differ from engine to engine.
    void seed(std::uint32_t value);
    int level() const;

    void newMatch(int first = Black);   // empty board, `first` to move
    bool play(Move m);                  // by the side to move; false if off the board, taken or over
    bool place(Move m, int colour);     // a stone without changing the side to move
    bool take(Move m);                  // removes a stone; false if the cell is empty
    void setToMove(int colour);
    int toMove() const;
    int at(Move m) const;               // colour on the cell, or Empty
    int winner() const;                 // colour that made five, or Empty
    bool full() const;
    int stones() const;

    // The move for the side to move, within the level's time or the given one; stops early when
    // *cancel becomes true, and (when the time is shared) when the best move has held for several
    // iterations once half the time is gone. Always legal, except {-1, -1} when the match is over or the board full.
    // `nodes` caps the positions this thread searches as well (tests: a search that should end
    // by itself or by a cancel ends there at the latest, instead of hanging).
    Move best(const std::atomic<bool>* cancel = nullptr);
    Move best(std::chrono::milliseconds limit, const std::atomic<bool>* cancel = nullptr, std::int64_t nodes = NoNodeLimit);
    // The same within a number of positions searched instead of a time, on one thread: the answer
    // depends on the position alone, not on the machine's speed or load (tests, benchmarks, tuning).
    Move bestByNodes(std::int64_t nodes, const std::atomic<bool>* cancel = nullptr);

    // The first move of a forced win for the side to move by fours only (plies counts both
    // sides), or by threes and fours as deep as best() looks; {-1, -1} if none is found.
    Move winByFours(int plies = 30);
    Move winByThrees();
    const Stats& stats() const;

private:
    Move forcedWin(bool threes, int depth);
    Move search(std::chrono::milliseconds limit, std::int64_t nodes, bool threaded, const std::atomic<bool>* cancel);

    struct Search;
    std::unique_ptr<Search> s;
};

} // namespace baseline2
