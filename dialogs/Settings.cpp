#include "dialogs/Settings.h"

#include "app/Main.h"
#include "toolkit/Text.h"
#include "ui_Settings.h"

#include <QShowEvent>

TForm2::TForm2(TForm1& main) : tk::Dialog(&main), ui(std::make_unique<Ui::TForm2>()), main_(main)
{
    ui->setupUi(this);
    fixSize();
    connect(ui->Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
}

TForm2::~TForm2() = default;

void TForm2::showEvent(QShowEvent* e)
{
    tk::Dialog::showEvent(e);
    // Spontaneous shows come from the window system (a restore), not from hidden to shown.
    if (!e->spontaneous())
        FormShow();
}

void TForm2::FormShow()
{
    ui->port->setValue(main_.serverPort);
    ui->name->setText(tk::qtext(main_.playerName));
}

void TForm2::Button1Click()
{
    main_.serverPort = ui->port->value();
    main_.playerName = tk::text(ui->name->text());
    close();
}

void TForm2::Button2Click()
{
    close();
}
