/*
 * Converts between board cells and picture pixels, and paints stones, marks and winning rings into
 * the picture. No state is kept here: the functions work from the game, moves or line they are
 * given. Painting only adds, so a caller copies the clean board back first when something must
 * vanish, then draws the stones, then the marks and rings, because a stone drawn again covers what
 * lay on it.
 */
#include "app/BoardView.h"

#include "game/Game.h"
#include "toolkit/Canvas.h"

#include <QRect>

namespace view {

namespace {

const QColor markColour(220, 30, 30);

QPointF middle(int x, int y)
{
    // The stone's pixels span [corner, corner + 26): its middle is 13 pixels in.
    return {pitch * x + stoneInset + stonePixels / 2.0, pitch * y + stoneInset + stonePixels / 2.0};
}

QRect stoneRect(const Cell& c)
{
    return QRect(pitch * c.x + stoneInset, pitch * c.y + stoneInset, stonePixels, stonePixels);
}

} // namespace

std::optional<Cell> cellAt(int x, int y)
{
    // Integer division truncates toward zero, so the margin pixels 0 and 1 still fall in
    // the first cell.
    // Left of or above the picture (the coordinates' margin) is no cell.
    if (x < 0 || y < 0)
        return std::nullopt;
    const int column = (x - firstCell) / pitch;
    const int row = (y - firstCell) / pitch;
    // Pixel 452 gives (452 - 2) / 30 = 15, one past the last cell, so the far margin is caught
    // here.
    if (!game::onBoard(column, row))
        return std::nullopt;
    return Cell{column, row};
}

void drawMarks(tk::Canvas& canvas, const std::vector<Record::Move>& moves, Marks marks)
{
    if (moves.empty())
        return;
    if (marks.numbers) {
        // The canvas keeps its font between calls, so size and colour are put back once the
        // numbers are drawn.
        const int size = canvas.font.size;
        const QColor colour = canvas.font.color;
        canvas.font.size = 7;
        for (std::size_t i = 0; i < moves.size(); ++i) {
            const Record::Move& m = moves[i];
            const QPointF at = middle(m.x, m.y);
            // The last move's number stands on the red of the mark, in white on either colour.
            const bool last = marks.last && i + 1 == moves.size();
            if (last)
                canvas.disc(at, 8, markColour);
            canvas.font.color = last || m.colour == 1 ? Qt::white : Qt::black;
            const std::string n = std::to_string(i + 1);
            canvas.textOut(int(at.x() - canvas.textWidth(n) / 2.0 + 0.5), int(at.y() - canvas.textHeight() / 2.0 + 0.5), n);
        }
        canvas.font.size = size;
        canvas.font.color = colour;
        return;
    }
    if (marks.last) {
        const Record::Move& m = moves.back();
        canvas.disc(middle(m.x, m.y), 4, markColour);
    }
}

void drawLine(tk::Canvas& canvas, const std::vector<Cell>& line)
{
    for (const Cell& c : line)
        canvas.ring(middle(c.x, c.y), stonePixels / 2.0 - 1, markColour, 2.5);
}

int bannerTopFor(int width, int height, const std::vector<Cell>& line)
{
    // The extra pixels take in the banner's shadow, which is drawn one pixel to the right and
    // down.
    const auto clear = [&](int top) {
        const QRect banner(225 - width / 2, top, width + 2, height + 1);
        for (const Cell& c : line)
            if (banner.intersects(stoneRect(c)))
                return false;
        return true;
    };
    // Tries 219, then 189, 249, 159 and so on, above before below. A horizontal line through the
    // middle in row 7 covers 214 to 239, so a text 24 high moves up to 189 and ends, shadow
    // included, at 213. The limit of cleanPixels keeps the banner where copying the clean board
    // back can wipe it.
    for (int step = 0; step <= game::size; ++step)
        for (int top : {bannerTop - step * pitch, bannerTop + step * pitch})
            if (top >= 0 && top + height < cleanPixels && clear(top))
                return top;
    return bannerTop;
}

QRegion stoneArea(const game& g)
{
    QRegion area;
    for (int y = 0; y < game::size; ++y)
        for (int x = 0; x < game::size; ++x)
            if (!g.isFree(x, y))
                area += stoneRect({x, y});
    return area;
}

void drawStones(tk::Canvas& canvas, const game& g, const tk::Picture& blackStone, const tk::Picture& whiteStone)
{
    for (int y = 0; y < game::size; ++y)
        for (int x = 0; x < game::size; ++x) {
            const int cell = g.at(x, y);
            if (cell == 1 || cell == 0)
                canvas.draw(pitch * x + stoneInset, pitch * y + stoneInset, cell == 1 ? blackStone : whiteStone);
        }
}

} // namespace view
