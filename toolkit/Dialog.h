#pragma once

#include <QWidget>

class QAbstractButton;

namespace tk {

// A small modeless dialog window: fixed size, above ordinary windows, hidden (never destroyed)
// when closed. Escape closes it; Return or Enter presses the focused button, or else the
// dialog's accepting button, wherever the focused control leaves the key unused. Placed once, at its first showing: centred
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
    void setAcceptButton(QAbstractButton* button) { accept_ = button; }
    // The control that has the keyboard at every showing, its text selected so that typing
    // replaces it.
    void setFirstField(QWidget* field) { first_ = field; }

    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void focusFirstField();

    QWidget* owner_;
    QAbstractButton* accept_ = nullptr;
    QWidget* first_ = nullptr;
    bool opening_ = false; // shown, and the first field not yet given the focus
    bool placed_ = false;
};

} // namespace tk
