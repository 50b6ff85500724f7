#pragma once

// The engine's board: stones on a padded array, and for every empty cell what one more stone
// there would make for each colour in each of its four lines. A stone updates only the cells
// within four steps of it along its lines, so the evaluation costs nothing extra per node.

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace engine::detail {

constexpr int N = 15;
constexpr int Pad = 4;                 // a wall four cells wide: line windows need no bounds checks
constexpr int W = N + 2 * Pad;
constexpr int Cells = W * W;
constexpr int Free = 2, Wall = 3;      // cell contents besides the colours 0 and 1
constexpr int Step[4] = {W, 1, W + 1, W - 1};   // across, down, and the two diagonals

inline int index(int x, int y) { return (x + Pad) * W + y + Pad; }
inline int column(int i) { return i / W - Pad; }
inline int row(int i) { return i % W - Pad; }

// What a stone makes in one line, weakest first. A four has one cell left to five; an open
// four has two or more; an open three can become an open four in one move, and so on down.
enum Shape : std::uint8_t { None, One, Two, OpenTwo, Three, OpenThree, Four, OpenFour, Five };

// What a stone makes over its four lines together, weakest first.
enum Threat : std::uint8_t { Quiet, MakesThree, MakesDoubleThree, MakesFour, MakesFourThree, MakesOpenFour, MakesFive, Threats };

struct Tables;

// What wins: five or more in a line, exactly five (six or more is no win), or renju, where black
// wins by exactly five and may not make an overline, two fours or two threes at once.
enum Rules : std::uint8_t { FiveOrMore, ExactlyFive, Renju };

class Board {
public:
    Board();
    void clear();                             // and five or more wins
    void setRules(Rules r);                   // for the stones on the board as well
    void put(int i, int colour);
    void remove(int i);
    bool fiveThrough(int i) const;            // a winning line through the stone on i
    // Whether colour's stone on free cell i is forbidden: under renju, black's overline, double
    // four or double three, unless it makes five.
    bool foul(int colour, int i)
    {
        return renju && colour == 1 && mayBeFoul(i) && forbidden(i, 0);
    }
    int first(int colour, Threat t) const;    // a cell where colour's stone makes t, or -1
    Shape best(int colour, int i) const       // the strongest line a stone on i makes
    {
        const std::uint8_t* s = shape[colour][i];
        return Shape(std::max(std::max(s[0], s[1]), std::max(s[2], s[3])));
    }
    struct Area {
        int left, top, right, bottom;
    };
    Area area(int margin) const;              // around the stones, within the board

    int cell[Cells];
    std::uint32_t key[Cells][4];               // both colours' eight neighbours in each line, see Board.cpp
    std::uint8_t shape[2][Cells][4];
    std::uint8_t threat[2][Cells];
    std::int16_t value[2][Cells];
    std::int16_t mover[2][Cells];             // the same for the colour to move
    int total[2];                              // sum of value over the empty cells
    int moverTotal[2];                         // and of mover
    int count[2][Threats];                     // empty cells by threat
    std::uint8_t near[Cells];                  // stones within two cells either way
    std::uint8_t inColumn[N], inRow[N];        // stones in each column and row
    std::uint64_t hash;
    int stones;
    bool exact[2] = {};                       // colour wins by exactly five only
    bool renju = false;                       // black's forbidden moves count

    static const std::array<int, N * N>& cells();   // every index on the board
    static std::uint64_t zobrist(int colour, int i);
    static constexpr int LineKeys = 9 * 9 * 9 * 9;
    // A free cell's four line shapes for colour as one number (base 9), and the sum of the values
    // of its shapes and threat for a colour not to move and for the colour to move (before renju's
    // forbidden moves count): where the evaluation's values by combination start from.
    int lineKey(int colour, int i) const { return lines[colour][i]; }
    static int valueOf(int lineKey);
    static int moverValueOf(int lineKey);
    // Colour's eight neighbours of cell i along a line as one number in base three (0 free, 1
    // its own, 2 blocked: the other colour's or off the board), offsets -4 to -1 then 1 to 4
    // from the lowest digit up.
    static constexpr int Neighbours = 6561;   // 3 to the 8th
    int neighbours(int colour, int i, int line) const { return int(key[i][line] >> (16 * colour) & 0xFFFF); }
    // The cell of the last stone put (k = 0) or of the one before it, and so on; -1 when not
    // known (after a stone was taken out of turn, or the rules changed).
    int last(int k) const { return int(placed.size()) > k ? placed[placed.size() - 1 - std::size_t(k)].cell : -1; }

private:
    struct Blank {};
    explicit Board(Blank);
    void setUp();                             // the empty board, cell by cell

    const Tables* t;
    std::uint16_t lines[2][Cells];            // the four shapes as one number in base 9

    // What put() changed, so that taking back the last stone restores it instead of working it
    // all out again: the search takes back every stone it tries, last first.
    struct Change {
        std::uint16_t cell, lines;
        std::uint8_t colour, line, shape, threat;
        std::int16_t value, mover;
    };
    struct Placed {
        int cell;
        std::size_t changes;                  // where its changes start
        int total[2], moverTotal[2];
        int count[2][Threats];
        std::uint8_t threat[2];               // of its own cell
        std::int16_t value[2], mover[2];
    };
    std::vector<Change> changes;
    std::vector<Placed> placed;               // the stones whose changes are kept, last on top

    std::uint32_t stoneKeys(int i) const;
    template <bool Ruled> void place(int i, int colour);
    void reshapeAll(int colour, int i);
    template <bool Ruled> void reshape(int colour, int j, int line, bool log);
    template <bool Ruled> void refresh(int colour, int i);
    std::uint8_t exactShape(int colour, int j, int line) const;   // a Shape
    int run(int i, int line) const;           // the stones of i's colour in a row through i
    bool mayBeFoul(int i) const;
    bool forbidden(int i, int depth);
    int foursAt(int i, int line);
    bool threeAt(int i, int line, int depth);
    bool straightFour(int i, int line) const;
    void forget(int i);
    void takeBack(int i);
};

} // namespace engine::detail
