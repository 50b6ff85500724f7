#pragma once

#include "toolkit/Dialog.h"

#include <memory>

namespace Ui {
class TForm2;
}
class PlayerSettings;

// The settings dialog: the player's nickname and the port to host games on. Shows what is
// stored at every opening, so edits abandoned through "Cancel" or the close box are gone.
class TForm2 : public tk::Dialog {
    Q_OBJECT

public:
    TForm2(PlayerSettings& settings, QWidget& mainWindow);
    ~TForm2() override;

    std::unique_ptr<Ui::TForm2> ui;

public slots:
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormShow();

    PlayerSettings& settings_;
};
