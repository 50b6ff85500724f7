#pragma once

// A five-in-a-row player for the 15 x 15 board: threat-space search for forced wins (by
// continuous fours, then by threes and fours), then iterative-deepening principal-variation
// search with a transposition table over the moves near the stones.
//
// Cells are (x, y): x the column 0..14 from the left, y the row 0..14 from the top. Colours are
// 1 black and 0 white; 5 or more in a line win. Either colour may move first: newMatch() says
// which, and from then on play() alternates. place(), take() and setToMove() set up any position.
// An Engine is used from one thread; only the cancel flag given to best() may be set elsewhere.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

namespace baseline {

constexpr int Size = 15;
constexpr int Black = 1, White = 0, Empty = -1;

struct Move {
    int x = -1, y = -1;
    bool operator==(const Move&) const = default;
    bool onBoard() const { return x >= 0 && x < Size && y >= 0 && y < Size; }
};

// What a level may spend and use. Level 1 is shallow and blunders on purpose; 5 thinks 5 s.
struct Limits {
    std::chrono::milliseconds time;
    int depth;          // most plies of the main search
    bool threats;       // looks for forced wins and forced losses before searching
    int blunders;       // percent of quiet positions where it plays a random good-looking move
};
Limits levelLimits(int level);   // level is clamped to 1..5

// What the last best() did, for benchmarks and tests.
struct Stats {
    std::int64_t nodes = 0;      // positions searched
    int depth = 0;               // deepest main-search iteration finished
    int score = 0;
    bool forced = false;         // won or defended by threat search or a single reply
};

class Engine {
public:
    explicit Engine(int level = 4);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void setLevel(int level);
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

    // The move for the side to move, within the level's time or the given one; stops early when
    // *cancel becomes true. Always legal, except {-1, -1} when the match is over or the board full.
    Move best(const std::atomic<bool>* cancel = nullptr);
    Move best(std::chrono::milliseconds limit, const std::atomic<bool>* cancel = nullptr);
    Move bestByNodes(std::int64_t nodes);   // added for the match program: one budget for the whole move

    // The first move of a forced win for the side to move by fours only (plies counts both
    // sides), or by threes and fours as deep as best() looks; {-1, -1} if none is found.
    Move winByFours(int plies = 30);
    Move winByThrees();
    const Stats& stats() const;

private:
    Move forcedWin(bool threes, int depth);

    struct Search;
    std::unique_ptr<Search> s;
};

} // namespace baseline
