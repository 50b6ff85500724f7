#include "game/BoardView.h"

#include "game/Game.h"
#include "toolkit/Canvas.h"

namespace view {

std::optional<Cell> cellAt(int x, int y)
{
    // Integer division truncates toward zero, so the margin pixels 0 and 1 still fall in
    // the first cell.
    const int column = (x - firstCell) / pitch;
    const int row = (y - firstCell) / pitch;
    if (!game::onBoard(column, row))
        return std::nullopt;
    return Cell{column, row};
}

} // namespace view

void game::drawStones(tk::Canvas& canvas, const tk::Picture& blackStone, const tk::Picture& whiteStone) const
{
    for (int y = 0; y < game::size; ++y)
        for (int x = 0; x < game::size; ++x) {
            const int cell = at(x, y);
            if (cell == 1 || cell == 0)
                canvas.draw(view::pitch * x + view::stoneInset, view::pitch * y + view::stoneInset,
                            cell == 1 ? blackStone : whiteStone);
        }
}
