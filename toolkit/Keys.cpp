/*
 * Passes a widget's key presses to a handler, translated to the codes of the key handlers, by
 * means of an event filter.
 */
#include "toolkit/Keys.h"

#include <QKeyEvent>

namespace tk {

int keyCode(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return keyEnter;
    case Qt::Key_Up:
        return keyUp;
    case Qt::Key_Down:
        return keyDown;
    default:
        return 0;
    }
}

namespace {

class KeyFilter : public QObject {
public:
    KeyFilter(QObject* parent, std::function<void(int, Qt::KeyboardModifiers)> handler)
        : QObject(parent), handler_(std::move(handler))
    {
    }

    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            // Runs before the widget handles the key; a key without a code arrives as 0.
            handler_(keyCode(k->key()), k->modifiers());
        }
        return false;
    }

private:
    std::function<void(int, Qt::KeyboardModifiers)> handler_;
};

} // namespace

void onKeyDown(QObject* widget, std::function<void(int, Qt::KeyboardModifiers)> handler)
{
    // The widget, as parent, deletes the filter. Calling again adds a second handler beside the
    // first.
    widget->installEventFilter(new KeyFilter(widget, std::move(handler)));
}

} // namespace tk
