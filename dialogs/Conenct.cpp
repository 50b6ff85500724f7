/*
 * Offers the last joined address and port, filled in once at construction, and passes what the
 * fields hold to joinGame() before closing. Button2 closes without passing anything on.
 */
#include "dialogs/Conenct.h"

#include "dialogs/PlayerSettings.h"
#include "toolkit/Keys.h"
#include "toolkit/Text.h"
#include "ui_Conenct.h"

TForm3::TForm3(PlayerSettings& settings, QWidget& mainWindow)
    : tk::Dialog(&mainWindow), ui(std::make_unique<Ui::TForm3>()), settings_(settings)
{
    ui->setupUi(this);
    fixSize();
    setAcceptButton(ui->Button1);
    setFirstField(ui->ip);
    ui->ip->setText(tk::qtext(settings_.lastJoinAddress()));
    ui->port->setValue(settings_.lastJoinPort());
    connect(ui->Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm3::Button2Click);
    tk::onKeyDown(ui->ip, [this](int key, Qt::KeyboardModifiers shift) { ipKeyDown(key, shift); });
}

// Defined here, where ui_Conenct.h has completed Ui::TForm3, because the unique_ptr cannot delete
// a type that is only declared.
TForm3::~TForm3() = default;

// The port field has lost the focus before either way of connecting, so what it holds lies
// within its bounds.
void TForm3::Button1Click()
{
    settings_.joinGame(tk::text(ui->ip->text()), ui->port->value());
    close();
}

void TForm3::Button2Click()
{
    close();
}

void TForm3::ipKeyDown(int key, Qt::KeyboardModifiers)
{
    // Return in the address field joins just as a click on Button1 does.
    if (key == tk::keyEnter)
        Button1Click();
}
