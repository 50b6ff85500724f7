/*
 * Adds a keyboard cursor, coordinate labels and spoken cell descriptions to the board picture. A
 * key moves cursor_ through cursorStep, while Enter or Space emits the mouseDown signal, so the
 * listener handles keyboard and mouse in one way. The frame depends on keyboard_ and the focus
 * together, so the handlers that change either ask for a repaint.
 */
#include "app/BoardWidget.h"

#include "app/BoardSpeech.h"
#include "game/Game.h"
#include "toolkit/Canvas.h"
#include "toolkit/Text.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace view {

std::optional<Cell> cursorStep(Cell from, int qtKey)
{
    Cell to = from;
    switch (qtKey) {
    case Qt::Key_Left: to.x = std::max(from.x - 1, 0); break;
    case Qt::Key_Right: to.x = std::min(from.x + 1, game::size - 1); break;
    case Qt::Key_Up: to.y = std::max(from.y - 1, 0); break;
    case Qt::Key_Down: to.y = std::min(from.y + 1, game::size - 1); break;
    case Qt::Key_Home: to.x = 0; break;
    case Qt::Key_End: to.x = game::size - 1; break;
    case Qt::Key_PageUp: to.y = 0; break;
    case Qt::Key_PageDown: to.y = game::size - 1; break;
    default: return std::nullopt;
    }
    return to;
}

std::string cursorSpeech(const game& g, Cell at, bool coordinates)
{
    const int stone = g.at(at.x, at.y);
    return cellWords(at.x, at.y, coordinates) + ", " + (stone == 1 ? "black" : stone == 0 ? "white" : "empty");
}

BoardWidget::BoardWidget(QWidget* parent) : tk::Image(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void BoardWidget::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) {
        keyboard_ = true;
        update();
        // In picture pixels: cell 7 sends 227, which cellAt turns back into (227 - 2) / 30 = 7.
        emit mouseDown(Qt::LeftButton, e->modifiers(), centre(cursor_.x), centre(cursor_.y));
        return;
    }
    const auto to = cursorStep(cursor_, e->key());
    // Shift is not in the mask and still moves the cursor; with Ctrl, Alt or Meta the key is left
    // to the base class.
    if (!to || e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        tk::Image::keyPressEvent(e);
        return;
    }
    cursor_ = *to;
    keyboard_ = true;
    speak();
    update();
}

void BoardWidget::setCoordinates(bool on)
{
    setScale(zoom(), on ? coordinatesMargin : 0);
    // Must follow setScale, because coordinates() reads the margin just set.
    speak();
}

void BoardWidget::paintEvent(QPaintEvent* e)
{
    tk::Image::paintEvent(e);
    // Over the picture, never in it: the picture stays what the game drew.
    QPainter p(this);
    p.scale(zoom(), zoom());
    // Applied after the scaling, so the margin counts in picture pixels. The board's corner is now
    // 0, 0 and the labels lie at negative positions.
    p.translate(margin(), margin());
    if (coordinates()) {
        p.setFont(tk::uiFont(10, true));
        for (int i = 0; i < game::size; ++i) {
            const int middle = pitch * i + firstCell;
            p.drawText(QRect(middle, -coordinatesMargin, pitch, coordinatesMargin), Qt::AlignCenter,
                       QString(QChar('A' + i)));
            p.drawText(QRect(-coordinatesMargin, middle, coordinatesMargin - 2, pitch), Qt::AlignRight | Qt::AlignVCenter,
                       QString::number(i + 1));
        }
    }
    if (!showsCursor())
        return;
    p.setPen(QPen(QColor(30, 90, 220), 2));
    p.setBrush(Qt::NoBrush);
    // One pixel in, so that the 2 pixel pen stays inside the cell: for column 7 it spans 212 to
    // 242.
    p.drawRect(QRect(pitch * cursor_.x + firstCell + 1, pitch * cursor_.y + firstCell + 1, pitch - 2, pitch - 2));
}

void BoardWidget::focusInEvent(QFocusEvent* e)
{
    tk::Image::focusInEvent(e);
    // Any other reason, such as the window becoming active again, leaves keyboard_ as it was.
    if (e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason)
        keyboard_ = true;
    speak();
    update();
}

void BoardWidget::focusOutEvent(QFocusEvent* e)
{
    tk::Image::focusOutEvent(e);
    update();
}

void BoardWidget::mousePressEvent(QMouseEvent* e)
{
    // cursor_ keeps its cell, so the arrows later go on from there and not from the click.
    keyboard_ = false;
    update();
    tk::Image::mousePressEvent(e);
}

void BoardWidget::speak()
{
    if (model_)
        setAccessibleDescription(tk::qtext(cursorSpeech(*model_, cursor_, coordinates())));
}

} // namespace view
