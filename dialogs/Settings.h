#pragma once

#include "toolkit/Dialog.h"

#include <memory>

namespace Ui {
class TForm2;
}
class TForm1;

// The settings dialog: the player's nickname and the port to host games on. Shows what is
// stored at every opening, so edits abandoned through "Cancel" or the close box are gone.
class TForm2 : public tk::Dialog {
    Q_OBJECT

public:
    explicit TForm2(TForm1& main);
    ~TForm2() override;

    std::unique_ptr<Ui::TForm2> ui;

public slots:
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormShow();

    TForm1& main_;
};
