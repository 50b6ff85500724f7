#pragma once

#include "toolkit/Dialog.h"

#include <memory>

namespace Ui {
class TForm3;
}
class PlayerSettings;

// The connect dialog: the address and port of a host, and the command to join it. Its
// fields keep what was last typed from one opening to the next.
class TForm3 : public tk::Dialog {
    Q_OBJECT

public:
    TForm3(PlayerSettings& settings, QWidget& mainWindow);
    ~TForm3() override;

    std::unique_ptr<Ui::TForm3> ui;

public slots:
    void Button1Click();
    void Button2Click();
    void ipKeyDown(int key, Qt::KeyboardModifiers shift);

private:
    PlayerSettings& settings_;
};
