#include "toolkit/Dialog.h"

#include "toolkit/Canvas.h"

#include <QGuiApplication>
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
    show();
    raise();
    activateWindow();
}

} // namespace tk
