#pragma once

#include <array>
#include <vector>

namespace tk {
class Canvas;
class Picture;
}

// A stone as it was played: its colour and its cell.
struct Stone {
    int colour;
    int x;
    int y;
    bool operator==(const Stone&) const = default;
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
    int winner() const;
    int lineLength(int direction, int x, int y, int colour) const;
    int at(int x, int y) const { return board_[index(x, y)]; }
    // Every cell is taken.
    bool full() const;
    // The stones in the order they were placed since the board was last cleared.
    const std::vector<Stone>& moves() const { return moves_; }
    // Empties the cell of the last stone placed; nothing when there is none.
    void removeLast();
    static bool onBoard(int x, int y) { return x >= 0 && x < size && y >= 0 && y < size; }

    // Draws every stone onto the canvas; implemented with the board view.
    void drawStones(tk::Canvas& canvas, const tk::Picture& blackStone, const tk::Picture& whiteStone) const;

    int turn;
    int myColor;
    int started;

private:
    static int index(int x, int y) { return x * size + y; }

    std::array<int, size * size> board_;
    std::vector<Stone> moves_;
};
