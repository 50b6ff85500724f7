#include "app/Main.h"

#include "dialogs/Conenct.h"
#include "dialogs/Entername.h"
#include "dialogs/Settings.h"
#include "toolkit/Keys.h"
#include "toolkit/QtHandOff.h"
#include "toolkit/Text.h"
#include "ui_Main.h"

#include <QLayout>
#include <QScreen>
#include <QShowEvent>

#include <chrono>

namespace {

// The chat log keeps this many of its last lines, however much a peer sends.
constexpr int chatLines = 5000;
// How long the end of the program waits for stopped threads to notice.
constexpr auto exitWait = std::chrono::milliseconds(250);

const QColor silver(192, 192, 192);

} // namespace

// The pictures live in the static library, whose resources must be registered by hand.
static void loadResources()
{
    static const bool loaded = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    (void)loaded;
}

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent,
                  Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                      Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TForm1>()), handOff_(tk::qtHandOff(this))
{
    loadResources();
    ui->setupUi(this);
    setFont(tk::uiFont(11));
    for (QLabel* bar : {ui->Panel3, ui->panel4}) {
        QPalette p = bar->palette();
        p.setColor(QPalette::Window, silver);
        p.setColor(QPalette::WindowText, Qt::white);
        bar->setPalette(p);
        bar->setFont(tk::uiFont(11, true));
    }
    ui->status->setFont(tk::uiFont(13, true));
    ui->chat->setMaximumBlockCount(chatLines);
    ui->client->setFixedSize(view::boardPixels, 607);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(ui->Hostgame1, &QAction::triggered, this, &TForm1::Hostgame1Click);
    connect(ui->Joingame1, &QAction::triggered, this, &TForm1::Joingame1Click);
    connect(ui->Playersettings1, &QAction::triggered, this, &TForm1::Playersettings1Click);
    connect(ui->Exit1, &QAction::triggered, this, &TForm1::Exit1Click);
    connect(ui->SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
    connect(ui->im, &tk::Image::mouseDown, this, &TForm1::imMouseDown);
    tk::onKeyDown(ui->message, [this](int key, Qt::KeyboardModifiers shift) { messageKeyDown(key, shift); });

    FormCreate();
}

TForm1::~TForm1()
{
    // No hand-off may run against a window that is going; stopped threads get a moment to end
    // and are released, and one still blocked (in a connect) is left to the process exit.
    handOff_->close();
    forgetCurrent();
    const auto deadline = std::chrono::steady_clock::now() + exitWait;
    for (auto& t : retired_) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (!t->waitFinished(std::max(left, std::chrono::milliseconds(0)))) {
            t->detach();
            (void)t.release();
        }
    }
}

void TForm1::FormCreate()
{
    playerName = "Unnamed";
    serverPort = 2002;
    saveCleanBoard();
    describeBoard();
    ui->status->setAccessibleDescription(ui->status->text().trimmed());
}

void TForm1::attachDialogs(TForm2& settings, TForm3& connect, TForm4& namePrompt)
{
    settingsDialog_ = &settings;
    connectDialog_ = &connect;
    namePrompt_ = &namePrompt;
}

void TForm1::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!shown_ && !e->spontaneous()) {
        shown_ = true;
        move(screen()->availableGeometry().center() - QPoint(width() / 2, height() / 2));
        FormShow();
    }
}

void TForm1::FormShow()
{
    if (!namePrompt_)
        return;
    setEnabled(false);
    namePrompt_->showDialog();
}

// ---- Play ----

void TForm1::imMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)
{
    if (!isConnected())
        return;
    if (gameOver) {
        current()->requestRestart();
        newMatch();
        return;
    }
    if (theGame.turn != theGame.myColor) {
        updateStatus();
        return;
    }
    if (const auto cell = view::cellAt(x, y); cell && theGame.isFree(cell->x, cell->y)) {
        theGame.place(theGame.myColor, cell->x, cell->y);
        theGame.nextTurn();
        current()->queueMove(net::move(cell->x, cell->y).payload);
    }
    drawStones();
    updateStatus();
}

void TForm1::updateStatus()
{
    if (!isConnected() || gameOver || theGame.started != 1)
        return;
    if (theGame.turn == theGame.myColor)
        setStatus(std::string("Your turn! (you are playing ") + (theGame.myColor == 1 ? "black" : "white") + ")");
    else
        setStatus("Oponents turn...");
    const int r = theGame.winner();
    if (r == theGame.myColor || r == theGame.otherColor()) {
        setStatus("Click on the board to play again.");
        showBanner(r == theGame.myColor ? "Congratulations! You have won." : "You have lost the match!");
        gameOver = true;
        return;
    }
    drawStones();
}

void TForm1::newMatch()
{
    theGame.clear();
    restoreCleanBoard();
    gameOver = false;
    updateStatus();
}

// ---- Game control and chat ----

net::Connection* TForm1::current() const
{
    if (hostThread)
        return hostThread.get();
    return joinThread.get();
}

void TForm1::forgetCurrent()
{
    for (auto* thread : {&hostThread, &joinThread})
        if (*thread) {
            (*thread)->stop();
            retired_.push_back(std::move(*thread));
        }
}

void TForm1::stopGame()
{
    forgetCurrent();
    // Release the stopped threads whose body has ended; the others wait for a later stop.
    std::erase_if(retired_, [](const auto& t) { return t->finished(); });
    theGame.clear();
    restoreCleanBoard();
    drawStones();
}

bool TForm1::isConnected() const
{
    const net::Connection* c = current();
    return c && c->connected;
}

void TForm1::sendChat()
{
    if (!isConnected())
        return;
    const std::string t = tk::text(ui->message->text());
    current()->queueChat(t);
    writeChat(playerName + ": " + t);
    ui->message->clear();
}

void TForm1::startHosting()
{
    gameOver = false;
    hostThread = tk::startThread<listener>(*this, handOff_, hostLookup);
}

void TForm1::startJoining()
{
    gameOver = false;
    joinThread = tk::startThread<client>(*this, handOff_);
}

void TForm1::joinGame()
{
    stopGame();
    startJoining();
}

void TForm1::Hostgame1Click()
{
    stopGame();
    startHosting();
}

void TForm1::Joingame1Click()
{
    if (connectDialog_)
        connectDialog_->showDialog();
}

void TForm1::Playersettings1Click()
{
    if (settingsDialog_)
        settingsDialog_->showDialog();
}

void TForm1::Exit1Click()
{
    stopGame();
    close();
}

void TForm1::SpeedButton1Click()
{
    sendChat();
}

void TForm1::messageKeyDown(int key, Qt::KeyboardModifiers)
{
    if (key == tk::keyEnter)
        sendChat();
}

// ---- The board picture ----

void TForm1::saveCleanBoard()
{
    boardPicture = &ui->im->picture();
    const QImage& board = boardPicture->image();
    QImage blank(board.size(), QImage::Format_RGB32);
    blank.setDevicePixelRatio(board.devicePixelRatio());
    blank.fill(Qt::black);
    cleanBoard.load(blank);
    const QRect clean(0, 0, view::cleanPixels, view::cleanPixels);
    cleanBoard.canvas().copyRect(clean, boardPicture->image(), clean);
}

void TForm1::restoreCleanBoard()
{
    const QRect clean(0, 0, view::cleanPixels, view::cleanPixels);
    boardPicture->canvas().copyRect(clean, cleanBoard.image(), clean);
}

void TForm1::showBanner(const std::string& text)
{
    tk::Canvas& canvas = boardPicture->canvas();
    canvas.font.size = 16;
    const int half = canvas.textWidth(text) / 2;
    canvas.font.color = Qt::black;
    canvas.textOut(226 - half, 220, text);
    canvas.font.color = Qt::white;
    canvas.textOut(225 - half, 219, text);
    canvas.font.color = Qt::black;
}

void TForm1::drawStones()
{
    theGame.drawStones(boardPicture->canvas(), ui->black->picture(), ui->white->picture());
    describeBoard();
}

void TForm1::describeBoard()
{
    ui->im->setAccessibleDescription(tk::qtext(boardSpeech(theGame, moves_.update(theGame))));
}

// ---- The window side of a connection ----

bool TForm1::isCurrent(const net::Connection& c) const
{
    return &c == current();
}

net::Settings TForm1::settings() const
{
    return {playerName, serverPort, joinAddress, joinPort};
}

void TForm1::setStatus(const std::string& text)
{
    ui->status->setText(tk::qtext(text));
    // The status line's accessible name stays "Status"; its text is the description, whose
    // change Qt tells a listening screen reader.
    ui->status->setAccessibleDescription(tk::qtext(text).trimmed());
}

void TForm1::appendChat(const std::string& line)
{
    writeChat(line);
    peerActivity();
}

void TForm1::writeChat(const std::string& line)
{
    ui->chat->appendPlainText(tk::qtext(net::clean(line)));
}

void TForm1::peerActivity()
{
    attention.request(this);
}
