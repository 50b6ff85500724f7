#include "app/Main.h"

#include "bot/Opponent.h"
#include "dialogs/Conenct.h"
#include "game/BoardView.h"
#include "dialogs/Entername.h"
#include "dialogs/Settings.h"
#include "toolkit/Keys.h"
#include "toolkit/QtHandOff.h"
#include "toolkit/Text.h"
#include "ui_Main.h"

#include <QLayout>
#include <QScreen>
#include <QShowEvent>

#include "net/Client.h"
#include "net/Listener.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace {

// The chat log keeps this many of its last lines, however much a peer sends.
constexpr int chatLines = 5000;
// Continuation lines of a wrapped chat entry are indented by this much, so that every line that
// starts at the margin is an entry of its own.
constexpr qreal chatHangingIndent = 16;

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

TForm1::TForm1(net::AddressLookup hostLookup)
    : QMainWindow(nullptr,
                  Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                      Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TForm1>()), handOff_(tk::qtHandOff(this)), hostLookup_(std::move(hostLookup))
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
    ui->chat->document()->setMaximumBlockCount(chatLines);
    ui->client->setFixedSize(view::boardPixels, 607);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(ui->Hostgame1, &QAction::triggered, this, &TForm1::Hostgame1Click);
    connect(ui->Joingame1, &QAction::triggered, this, &TForm1::Joingame1Click);
    connect(ui->Playersettings1, &QAction::triggered, this, &TForm1::Playersettings1Click);
    connect(ui->Exit1, &QAction::triggered, this, &TForm1::Exit1Click);
    connect(ui->SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
    connect(ui->im, &tk::Image::mouseDown, this, &TForm1::imMouseDown);
    tk::onKeyDown(ui->message, [this](int key, Qt::KeyboardModifiers shift) { messageKeyDown(key, shift); });
    ui->im->setModel(theGame);
    // The entry line has the keyboard first; Tab goes on to the board.
    ui->message->setFocus();

    FormCreate();
}

TForm1::~TForm1()
{
    // No hand-off may run against a window that is going. Closing the hand-off releases any
    // thread waiting in one; every thread is then stopped and joined, which its wake-up makes
    // immediate.
    handOff_->close();
    opponent_.reset();
    forgetCurrent();
    retired_.clear();
}

void TForm1::FormCreate()
{
    playerName_ = "Unnamed";
    serverPort_ = 2002;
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

void TForm1::playComputer(int level)
{
    computerLevel_ = level;
    computerPending_ = true;
}

void TForm1::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    // The name prompt enables the window when it closes: the player is ready.
    if (e->type() == QEvent::EnabledChange && isEnabled() && computerPending_) {
        computerPending_ = false;
        stopGame();
        computerGame_ = true;
        startHosting();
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
    if (match_.over()) {
        current()->requestRestart();
        match_.askNext();
        restoreCleanBoard();
        updateStatus();
        return;
    }
    if (theGame.turn != theGame.myColor) {
        updateStatus();
        return;
    }
    if (const auto cell = view::cellAt(x, y); cell && match_.playOwn(cell->x, cell->y))
        current()->queueMove(net::move(cell->x, cell->y).payload);
    drawStones();
    updateStatus();
}

void TForm1::updateStatus()
{
    if (!isConnected() || match_.over() || theGame.started != 1)
        return;
    if (theGame.turn == theGame.myColor)
        setStatus(std::string("Your turn! (you are playing ") + (theGame.myColor == 1 ? "black" : "white") + ")");
    else
        setStatus("Oponents turn...");
    const int r = match_.settle();
    if (r == theGame.myColor || r == theGame.otherColor()) {
        setStatus("Click on the board to play again.");
        showBanner(r == theGame.myColor ? "Congratulations! You have won." : "You have lost the match!");
        return;
    }
    drawStones();
}

void TForm1::newMatch()
{
    match_.newMatch();
    restoreCleanBoard();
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
    opponent_.reset();
    computerGame_ = false;
    forgetCurrent();
    // Release the stopped threads whose body has ended; the others wait for a later stop.
    std::erase_if(retired_, [](const auto& t) { return t->finished(); });
    match_.reset();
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
    appendChat(playerName_ + ": " + t);
    ui->message->clear();
}

void TForm1::startHosting()
{
    // The game against the computer stays on this computer.
    hostThread = tk::startThread<listener>(*this, handOff_, computerGame_ ? net::loopbackAddress() : hostLookup_);
}

void TForm1::startJoining()
{
    joinThread = tk::startThread<client>(*this, handOff_);
}

void TForm1::joinGame(const std::string& address, std::int32_t port)
{
    joinAddress = address;
    joinPort = port;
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
    return {playerName_, computerGame_ ? 0 : serverPort_, joinAddress, joinPort};
}

void TForm1::listening(int port)
{
    if (computerGame_ && !opponent_)
        opponent_ = std::make_unique<bot::Opponent>(computerLevel_, port, true);
}

void TForm1::sideChosen(int color)
{
    match_.chooseSide(color);
}

void TForm1::peerGreeted(const std::string& line)
{
    match_.greet();
    appendChat(line);
    updateStatus();
}

void TForm1::peerMoved(int column, int row)
{
    if (!match_.playPeer(column, row))
        return;
    drawStones();
    updateStatus();
    peerActivity();
}

void TForm1::peerRestarted()
{
    if (match_.peerAsksNext()) {
        restoreCleanBoard();
        updateStatus();
        peerActivity();
    }
}

void TForm1::chatReceived(const std::string& line)
{
    appendChat(line);
    updateStatus();
    peerActivity();
}

void TForm1::statusChanged(const std::string& text)
{
    setStatus(text);
    updateStatus();
}

void TForm1::errorOccurred(const std::string& text)
{
    setStatus(text);
    updateStatus();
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
    QScrollBar* bar = ui->chat->verticalScrollBar();
    const bool followed = bar->value() == bar->maximum();
    QTextBlockFormat hanging;
    hanging.setLeftMargin(chatHangingIndent);
    hanging.setTextIndent(-chatHangingIndent);
    QTextCursor end(ui->chat->document());
    end.movePosition(QTextCursor::End);
    if (chatEmpty_)
        end.setBlockFormat(hanging);
    else
        end.insertBlock(hanging);
    chatEmpty_ = false;
    end.insertText(tk::qtext(net::clean(line)));
    if (followed)
        bar->setValue(bar->maximum());
}

void TForm1::peerActivity()
{
    attention.request(this);
}
