#pragma once

#include <QWidget>

namespace tk {

// A small modeless dialog window: fixed size, above ordinary windows, no default or cancel
// button, hidden (never destroyed) when closed. Placed once, at its first showing: centred
// over `owner`, or over the screen when there is none; later showings keep its position.
class Dialog : public QWidget {
    Q_OBJECT

public:
    explicit Dialog(QWidget* owner = nullptr);

    // Shows the dialog, or brings it to the front when it is already shown.
    void showDialog();

protected:
    // Fixes the client size of the form as laid out.
    void fixSize();

private:
    QWidget* owner_;
    bool placed_ = false;
};

} // namespace tk
