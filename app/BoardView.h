#pragma once

#include "game/Game.h"
#include "game/Record.h"

#include <QRegion>

#include <optional>
#include <vector>

namespace tk {
class Canvas;
class Picture;
}

// Geometry of the board picture: 15 x 15 cells at a pitch of 30 pixels from pixel 2,
// stones of 26 x 26 drawn 2 pixels inside their cell.
namespace view {

constexpr int boardPixels = 454;
constexpr int pitch = 30;
constexpr int firstCell = 2;
constexpr int stoneInset = 4;
constexpr int stonePixels = 26;
// The clean copy covers 0..452 on both axes; column and row 453 are never copied.
constexpr int cleanPixels = 453;
// The banner's top edge when nothing is in its way.
constexpr int bannerTop = 219;

using ::Cell;

// The cell under a click on the board picture, or none in the outer margins.
std::optional<Cell> cellAt(int x, int y);
// The pixel at the middle of a cell's stone, where a click on the cell lands.
inline int centre(int index)
{
    return pitch * index + stoneInset + stonePixels / 2;
}

// What is drawn over the stones besides them.
struct Marks {
    bool last = true;     // a mark on the most recent stone
    bool numbers = false; // every stone with its number in the order of play (the last on the mark)
};

// Draws the marks for the match's moves, on stones just drawn (a stone drawn again wipes its
// marks, so the mark of an earlier last move goes with the next drawing of the stones).
void drawMarks(tk::Canvas& canvas, const std::vector<Record::Move>& moves, Marks marks);
// Draws every stone of the board.
void drawStones(tk::Canvas& canvas, const game& g, const tk::Picture& blackStone, const tk::Picture& whiteStone);
// The pixels the stones on the board cover.
QRegion stoneArea(const game& g);
// Rings the stones of the winning line.
void drawLine(tk::Canvas& canvas, const std::vector<Cell>& line);
// The top edge of a banner of this size, centred across the board: in the middle when the
// line leaves it free, else the nearest row band above or below that hides none of its stones.
int bannerTopFor(int width, int height, const std::vector<Cell>& line);

} // namespace view
