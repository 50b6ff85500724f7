#pragma once

#include <optional>

// Geometry of the board picture: 15 x 15 cells at a pitch of 30 pixels from pixel 2,
// stones of 26 x 26 drawn 2 pixels inside their cell.
namespace view {

constexpr int boardPixels = 454;
constexpr int pitch = 30;
constexpr int firstCell = 2;
constexpr int stoneInset = 4;
// The clean copy covers 0..452 on both axes; column and row 453 are never copied.
constexpr int cleanPixels = 453;

struct Cell {
    int x;
    int y;
    bool operator==(const Cell&) const = default;
};

// The cell under a click on the board picture, or none in the outer margins.
std::optional<Cell> cellAt(int x, int y);

} // namespace view
