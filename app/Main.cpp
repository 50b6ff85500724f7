#include "app/Main.h"

#include "dialogs/Conenct.h"
#include "app/BoardView.h"
#include "dialogs/Entername.h"
#include "dialogs/Settings.h"
#include "table/Texts.h"
#include "toolkit/Keys.h"
#include "toolkit/QtHandOff.h"
#include "toolkit/Text.h"
#include "ui_Main.h"

#include <QCloseEvent>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QShowEvent>

#include <QScrollBar>
#include <QSettings>
#include <QTextBlock>
#include <QTextCursor>

namespace {

// The chat log keeps this many of its last lines, however much a peer sends, and no more
// characters than this: a received text is shown with 1,000 characters at most (net::shown),
// and a log of a few hundred thousand stays quick to lay out and to add to.
constexpr int chatLines = 5000;
constexpr int chatCharacters = 200000;
// Continuation lines of a wrapped chat entry are indented by this much, so that every line that
// starts at the margin is an entry of its own.
constexpr qreal chatHangingIndent = 16;

const QColor silver(192, 192, 192);

const char* const nameKey = "player/name";
const char* const portKey = "player/port";
const char* const joinAddressKey = "join/address";
const char* const joinPortKey = "join/port";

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
      ui(std::make_unique<Ui::TForm1>()), table_(*this, tk::qtHandOff(this)), hostLookup_(std::move(hostLookup))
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
    ui->im->setModel(table_.board());
    // The entry line has the keyboard first; Tab goes on to the board.
    ui->message->setFocus();

    FormCreate();
    setUpMatchMenu();
}

TForm1::~TForm1()
{
    table_.close();
}

void TForm1::FormCreate()
{
    const QSettings stored;
    table_.setPlayerName(tk::text(stored.value(nameKey, "Unnamed").toString()));
    serverPort_ = stored.value(portKey, 2002).toInt();
    lastJoin_ = {tk::text(stored.value(joinAddressKey).toString()), stored.value(joinPortKey, 2002).toInt()};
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

void TForm1::playComputer(int level, std::optional<computer::Side> side, const std::string& engine)
{
    computerLevel_ = level;
    computerEngine_ = engine;
    computerPending_ = true;
    if (side) {
        side_ = *side;
        showSide();
    }
}

void TForm1::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    // The name prompt enables the window when it closes: the player is ready.
    if (e->type() == QEvent::EnabledChange && isEnabled() && computerPending_) {
        computerPending_ = false;
        stopGame();
        table_.playComputer(computerLevel_, computerEngine_, [this](int match) { return computer::playerColour(side_, match); });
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
    // A click beside the cells chooses none.
    const auto cell = view::cellAt(x, y);
    table_.choose(cell ? cell->x : -1, cell ? cell->y : -1);
}

// ---- Game control and chat ----

void TForm1::stopGame()
{
    replay_.reset();
    peerName_.clear();
    table_.stopGame();
}

bool TForm1::mayDropPeer()
{
    if (!isConnected())
        return true;
    QMessageBox question(QMessageBox::Question, windowTitle(), tk::qtext(texts::dropPeer(peerName_)),
                         QMessageBox::Yes | QMessageBox::No, this);
    // Return goes ahead, as the player asked; Escape keeps the game.
    question.setDefaultButton(QMessageBox::Yes);
    question.setEscapeButton(QMessageBox::No);
    return question.exec() == QMessageBox::Yes;
}

bool TForm1::isConnected() const
{
    return table_.isConnected();
}

void TForm1::sendChat()
{
    if (!isConnected())
        return;
    table_.sendChat(tk::text(ui->message->text()));
    ui->message->clear();
}

void TForm1::startHosting()
{
    table_.startHosting(hostLookup_, serverPort_, hosting_);
    updateMatchMenu();
}

void TForm1::startJoining(const std::string& address, std::int32_t port)
{
    table_.startJoining(address, port);
    updateMatchMenu();
}

void TForm1::setPlayerName(const std::string& name)
{
    table_.setPlayerName(name);
    QSettings().setValue(nameKey, tk::qtext(name));
}

void TForm1::setServerPort(std::int32_t port)
{
    serverPort_ = port;
    QSettings().setValue(portKey, port);
}

void TForm1::joinGame(const std::string& address, std::int32_t port)
{
    lastJoin_ = {address, port};
    QSettings stored;
    stored.setValue(joinAddressKey, tk::qtext(address));
    stored.setValue(joinPortKey, port);
    stopGame();
    startJoining(address, port);
}

void TForm1::Hostgame1Click()
{
    if (!mayDropPeer())
        return;
    stopGame();
    startHosting();
}

void TForm1::Joingame1Click()
{
    if (connectDialog_ && mayDropPeer())
        connectDialog_->showDialog();
}

void TForm1::Playersettings1Click()
{
    if (settingsDialog_)
        settingsDialog_->showDialog();
}

void TForm1::Exit1Click()
{
    if (!mayDropPeer())
        return;
    stopGame();
    close();
}

void TForm1::closeEvent(QCloseEvent* e)
{
    if (!mayDropPeer())
        return e->ignore();
    QMainWindow::closeEvent(e);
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
    updateMatchMenu();
}

void TForm1::drawBanner()
{
    tk::Canvas& canvas = boardPicture->canvas();
    const std::vector<Cell> line = winningLine(table_.board());
    view::drawLine(canvas, line);
    canvas.font.size = 16;
    const int width = canvas.textWidth(banner_);
    const int half = width / 2;
    // Where the banner hides none of the line, so that the end can be studied before the next click.
    const int top = view::bannerTopFor(width, canvas.textHeight(), line);
    canvas.font.color = Qt::black;
    canvas.textOut(226 - half, top + 1, banner_);
    // Over stones a dark outline keeps the white letters legible; the board's wood needs none.
    canvas.textOutline(225 - half, top, banner_, view::stoneArea(table_.board()));
    canvas.font.color = Qt::white;
    canvas.textOut(225 - half, top, banner_);
    canvas.font.color = Qt::black;
}

void TForm1::drawStones()
{
    view::drawStones(boardPicture->canvas(), table_.board(), ui->black->picture(), ui->white->picture());
    drawMarks();
    describeBoard();
    updateMatchMenu();
}

void TForm1::describeBoard()
{
    const game& g = table_.board();
    std::optional<Stone> last;
    if (!g.moves().empty())
        last = g.moves().back();
    ui->im->setAccessibleDescription(tk::qtext(boardSpeech(g, last, ui->im->coordinates())));
}

// ---- What the table shows ----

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
    lastLine_ = line;
    // The oldest lines go first, the last one is always kept.
    QTextDocument* log = ui->chat->document();
    while (log->characterCount() > chatCharacters && log->blockCount() > 1) {
        QTextCursor first(log->firstBlock());
        first.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        first.removeSelectedText();
    }
    if (followed)
        bar->setValue(bar->maximum());
}

void TForm1::chatContinued(const std::string& line)
{
    if (lastLine_.empty() || !line.starts_with(lastLine_))
        return appendChat(line);
    QTextCursor end(ui->chat->document());
    end.movePosition(QTextCursor::End);
    end.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    end.insertText(tk::qtext(net::clean(line)));
    lastLine_ = line;
}

void TForm1::peerActivity()
{
    attention.request(this);
}
