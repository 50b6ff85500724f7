#pragma once

#include "app/BoardView.h"
#include "toolkit/Image.h"

#include <string>

class game;

namespace view {

// Where a key moves the keyboard cursor from `from`: the arrows by one cell, Home and End to
// the first and last column, Page Up and Page Down to the first and last row; none for a key
// that does not move it. The cursor stops at the edges.
std::optional<Cell> cursorStep(Cell from, int qtKey);
// What a screen reader says of the cursor's cell, counted from 1: "column 8, row 9, empty", or
// with the coordinates shown "H9, empty".
std::string cursorSpeech(const game& g, Cell at, bool coordinates = false);
// The width of the margin the coordinates take on the left and at the top, in picture pixels.
constexpr int coordinatesMargin = 16;

// The board picture as a control: it takes the keyboard focus (Tab reaches it) and then shows a
// frame on the cursor's cell. Enter or Space reports a press at the middle of that cell, just
// as a click there does. The frame is for keyboard play only, as desktop toolkits show focus:
// it appears when the keyboard brings the focus in or moves the cursor, and a click hides it.
class BoardWidget : public tk::Image {
    Q_OBJECT

public:
    explicit BoardWidget(QWidget* parent = nullptr);

    // The board the cursor tells a screen reader about.
    void setModel(const game& g) { model_ = &g; }
    Cell cursor() const { return cursor_; }
    // Labels the columns A to O and the rows 1 to 15 in a margin, and names cells so.
    void setCoordinates(bool on);
    bool coordinates() const { return margin() > 0; }
    // The frame is drawn: the board has the focus and the keyboard was the last to use it.
    bool showsCursor() const { return keyboard_ && hasFocus(); }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void speak();

    const game* model_ = nullptr;
    Cell cursor_{7, 7};
    bool keyboard_ = false;
};

} // namespace view
