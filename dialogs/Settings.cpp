/*
 * Copies the stored port and nickname into the fields at each opening, and back to the settings
 * only when Button1 is clicked.
 */
#include "dialogs/Settings.h"

#include "dialogs/PlayerSettings.h"
#include "toolkit/Text.h"
#include "ui_Settings.h"

#include <QShowEvent>

TForm2::TForm2(PlayerSettings& settings, QWidget& mainWindow)
    : tk::Dialog(&mainWindow), ui(std::make_unique<Ui::TForm2>()), settings_(settings)
{
    ui->setupUi(this);
    fixSize();
    setAcceptButton(ui->Button1);
    setFirstField(ui->name);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
}

TForm2::~TForm2() = default;

// The fields are filled here and not in the constructor, since the settings may change between two
// openings of the same dialog.
void TForm2::showEvent(QShowEvent* e)
{
    tk::Dialog::showEvent(e);
    // Spontaneous shows come from the window system (a restore), not from hidden to shown.
    if (!e->spontaneous())
        FormShow();
}

void TForm2::FormShow()
{
    ui->port->setValue(settings_.serverPort());
    ui->name->setText(tk::qtext(settings_.playerName()));
}

void TForm2::Button1Click()
{
    settings_.setServerPort(ui->port->value());
    settings_.setPlayerName(tk::text(ui->name->text()));
    close();
}

void TForm2::Button2Click()
{
    // Nothing is stored, and FormShow() overwrites the abandoned edits at the next opening.
    close();
}
