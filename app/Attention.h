#pragma once

#include <QWidget>

#include <functional>

// Draws the player's eye to a window that is not the active one, when the peer has done
// something: the desktop flashes its task bar entry (the urgency hint on X11) until the
// player comes back to it. Nothing happens while the window is the active one.
class Attention {
public:
    void request(QWidget* window) const;

    // How the desktop is asked; tests put a recorder here.
    std::function<void(QWidget*)> alert;
};
