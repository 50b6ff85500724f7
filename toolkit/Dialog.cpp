#include "toolkit/Dialog.h"

#include "toolkit/Canvas.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>

namespace tk {

Dialog::Dialog(QWidget* owner)
    : QWidget(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      owner_(owner)
{
    // Not a child of the main window: disabling that must not disable its dialogs.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(uiFont(11));
}

void Dialog::fixSize()
{
    setFixedSize(size());
}

void Dialog::showDialog()
{
    if (!placed_) {
        const QRect area = owner_ ? owner_->frameGeometry() : screen()->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
        placed_ = true;
    }
    opening_ = !isVisible();
    show();
    raise();
    activateWindow();
    if (isActiveWindow())
        focusFirstField();
}

void Dialog::focusFirstField()
{
    if (!opening_ || !first_)
        return;
    opening_ = false;
    first_->setFocus(Qt::TabFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(first_))
        edit->selectAll();
}

// The window system's activation moves the focus about; the first field takes it after that.
void Dialog::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        focusFirstField();
}

void Dialog::keyPressEvent(QKeyEvent* e)
{
    const bool plain = (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    // A control's own use of the key (which may have closed the dialog) comes first.
    if (plain && isVisible() && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        auto* button = qobject_cast<QAbstractButton*>(focusWidget());
        if (!button)
            button = accept_;
        if (button) {
            // Leaving a field first settles what it holds, as a click on the button would.
            button->setFocus(Qt::OtherFocusReason);
            button->click();
            return;
        }
    }
    QWidget::keyPressEvent(e);
}

} // namespace tk
