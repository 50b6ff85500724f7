#pragma once

#include "toolkit/Dialog.h"

#include <memory>

namespace Ui {
class TForm4;
}
class PlayerSettings;

// The name prompt of the first showing of the main window, which stays disabled until the
// prompt closes, whatever closes it.
class TForm4 : public tk::Dialog {
    Q_OBJECT

public:
    TForm4(PlayerSettings& settings, QWidget& mainWindow);
    ~TForm4() override;

    std::unique_ptr<Ui::TForm4> ui;

public slots:
    void Button1Click();
    void nameKeyDown(int key, Qt::KeyboardModifiers shift);
    void Button1KeyDown(int key, Qt::KeyboardModifiers shift);

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FormClose();

    PlayerSettings& settings_;
    QWidget& main_;
};
