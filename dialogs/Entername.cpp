#include "dialogs/Entername.h"

#include "dialogs/PlayerSettings.h"
#include "toolkit/Keys.h"
#include "toolkit/Text.h"
#include "ui_Entername.h"

#include <QCloseEvent>

// Centred on the screen, not over the main window.
TForm4::TForm4(PlayerSettings& settings, QWidget& mainWindow)
    : tk::Dialog(nullptr), ui(std::make_unique<Ui::TForm4>()), settings_(settings), main_(mainWindow)
{
    ui->setupUi(this);
    fixSize();
    setAcceptButton(ui->Button1);
    setFirstField(ui->name);
    // The name of the last run, which Return accepts and typing replaces.
    ui->name->setText(tk::qtext(settings_.playerName()));
    connect(ui->Button1, &QPushButton::clicked, this, &TForm4::Button1Click);
    tk::onKeyDown(ui->name, [this](int key, Qt::KeyboardModifiers shift) { nameKeyDown(key, shift); });
    tk::onKeyDown(ui->Button1, [this](int key, Qt::KeyboardModifiers shift) { Button1KeyDown(key, shift); });
    main_.installEventFilter(this);
}

TForm4::~TForm4() = default;

void TForm4::Button1Click()
{
    settings_.setPlayerName(tk::text(ui->name->text()));
    main_.setEnabled(true);
    close();
}

void TForm4::nameKeyDown(int key, Qt::KeyboardModifiers)
{
    if (key == tk::keyEnter)
        Button1Click();
}

void TForm4::Button1KeyDown(int key, Qt::KeyboardModifiers)
{
    if (key == tk::keyEnter)
        Button1Click();
}

void TForm4::closeEvent(QCloseEvent* e)
{
    FormClose();
    tk::Dialog::closeEvent(e);
}

// The main window, shown after the prompt or clicked while disabled, may become the active
// window; it hands the keyboard on to the prompt, which would otherwise be left without it.
bool TForm4::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == &main_ && e->type() == QEvent::WindowActivate && isVisible())
        activateWindow();
    return tk::Dialog::eventFilter(watched, e);
}

void TForm4::FormClose()
{
    main_.setEnabled(true);
}
