#pragma once

#include <QObject>

#include <functional>

namespace tk {

// Key codes of the key handlers.
constexpr int keyEnter = 13;
constexpr int keyUp = 38;
constexpr int keyDown = 40;

// The key code of a Qt key, or 0 for the keys no handler looks at.
int keyCode(int qtKey);

// Calls `handler` for every key pressed in `widget`, and leaves the key to the widget.
void onKeyDown(QObject* widget, std::function<void(int key, Qt::KeyboardModifiers shift)> handler);

} // namespace tk
