#pragma once

#include <array>
#include <vector>

// A stone as it was played: its colour and its cell.
struct Stone {
    int colour;
    int x;
    int y;
    bool operator==(const Stone&) const = default;
};

// A cell of the board: its column and row, from 0.
struct Cell {
    int x;
    int y;
    bool operator==(const Cell&) const = default;
};

// The whole state of play: the board of size x size cells, whose turn it is, the local colour,
// and whether the peer has greeted. Colours: 1 black, 0 white, -1 empty or no result.
// Used on one thread only (the user-interface thread in the window).
class game {
public:
    static constexpr int size = 15;

    game();

    void clear();
    bool isFree(int x, int y) const;
    void place(int colour, int x, int y);
    void nextTurn();
    int otherColor() const;
    // The colour with five or more stones in an unbroken line (down, across or diagonally);
    // where both have, the one whose run comes first column by column. -1 when neither has.
    int winner() const;
    // The stones of `colour` in runs of five or more, in column order.
    std::vector<Cell> fives(int colour) const;
    int at(int x, int y) const { return board_[index(x, y)]; }
    // Every cell is taken.
    bool full() const;
    // The stones in the order they were placed since the board was last cleared.
    const std::vector<Stone>& moves() const { return moves_; }
    // Empties the cell of the last stone placed; nothing when there is none.
    void removeLast();
    static bool onBoard(int x, int y) { return x >= 0 && x < size && y >= 0 && y < size; }

    int turn;
    int myColor;
    int started;

private:
    static int index(int x, int y) { return x * size + y; }
    // The length of the run of one colour that starts on this stone in direction `d` (down,
    // across and the two diagonals), 0 where the run starts elsewhere or the cell is empty: the
    // one place where a line of stones is measured.
    int runFrom(int x, int y, int d) const;

    std::array<int, size * size> board_;
    std::vector<Stone> moves_;
};

// The stones of the winner's five or more in a row, in column order: every stone of that colour
// that lies in a run of five or more in any direction (a move may close two such runs at once).
// Empty while nobody has five.
std::vector<Cell> winningLine(const game& g);
