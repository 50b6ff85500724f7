#pragma once

namespace tk {
class Canvas;
class Picture;
}

// The whole state of play: the 15 x 15 board, whose turn it is, the local colour,
// and whether the peer has greeted. Colours: 1 black, 0 white, -1 empty or no result.
// Used on the user-interface thread only.
class game {
public:
    game();

    void clear();
    bool isFree(int x, int y) const;
    void place(int colour, int x, int y);
    void nextTurn();
    int otherColor() const;
    int winner() const;
    int lineLength(int direction, int x, int y, int colour) const;
    int at(int x, int y) const { return board[x * 15 + y]; }

    // Draws every stone onto the canvas; implemented with the board view.
    void drawStones(tk::Canvas& canvas, const tk::Picture& blackStone, const tk::Picture& whiteStone) const;

    int turn;
    int myColor;
    int started;
    int board[225];
    int size;
};
