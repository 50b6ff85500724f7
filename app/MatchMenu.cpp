// The main window's Match menu: what is drawn over the stones, the records of the matches and
// their replay, the score, and the choices against the computer.
#include "app/Main.h"

#include "table/Texts.h"
#include "toolkit/Text.h"
#include "ui_Main.h"

#include <QActionGroup>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

namespace {

const char* const lastMoveKey = "board/lastMove";
const char* const numbersKey = "board/numbers";
const char* const colourKey = "computer/colour";
const char* const coordinatesKey = "board/coordinates";
const char* const sizeKey = "board/size"; // percent

} // namespace

// Runs once, at the end of the constructor. FormCreate must have come before it, because
// showBoardView and redrawBoard draw into boardPicture and copy from cleanBoard, which
// saveCleanBoard sets up there.
void TForm1::setUpMatchMenu()
{
    const QSettings stored;
    marks_.last = stored.value(lastMoveKey, true).toBool();
    marks_.numbers = stored.value(numbersKey, false).toBool();
    side_ = computer::sideNamed(stored.value(colourKey, "alternate").toString().toStdString())
                .value_or(computer::Side::alternate);
    // The stored choices are checked before the toggled handlers are connected below, so restoring
    // them neither writes them back nor redraws the board.
    ui->MarkLast1->setChecked(marks_.last);
    ui->Numbers1->setChecked(marks_.numbers);
    ui->Coordinates1->setChecked(stored.value(coordinatesKey, false).toBool());
    const int percent = stored.value(sizeKey, 100).toInt();

    // showBoardView finds the chosen size through this group, so the group must be filled before
    // the first call.
    auto* sizes = new QActionGroup(this);
    for (auto [action, size] : {std::pair{ui->Size100, 100}, std::pair{ui->Size150, 150}, std::pair{ui->Size200, 200}}) {
        sizes->addAction(action);
        action->setData(size);
        action->setChecked(size == percent);
        connect(action, &QAction::triggered, this, [this, size] {
            QSettings().setValue(sizeKey, size);
            showBoardView();
        });
    }
    connect(ui->Coordinates1, &QAction::toggled, this, [this](bool on) {
        QSettings().setValue(coordinatesKey, on);
        showBoardView();
    });
    // Recorded before showBoardView first moves anything. Each later layout starts from these
    // rectangles and not from the current ones, so changing the size back and forth adds up no
    // shifts.
    for (QWidget* w : {static_cast<QWidget*>(ui->Panel3), static_cast<QWidget*>(ui->Panel1), static_cast<QWidget*>(ui->panel4),
                       static_cast<QWidget*>(ui->status), static_cast<QWidget*>(ui->chat), static_cast<QWidget*>(ui->message),
                       static_cast<QWidget*>(ui->SpeedButton1)})
        belowBoard_.emplace_back(w, w->geometry());
    showBoardView();

    auto* colours = new QActionGroup(this);
    const std::pair<QAction*, computer::Side> sides[] = {{ui->ColourBlack1, computer::Side::black},
                                                         {ui->ColourWhite1, computer::Side::white},
                                                         {ui->ColourAlternate1, computer::Side::alternate}};
    for (const auto& [action, side] : sides) {
        colours->addAction(action);
        // Connected to triggered, which setChecked does not emit: showSide can check the colour
        // given to playComputer without storing it.
        connect(action, &QAction::triggered, this, [this, side] {
            // From the next match on; a colour from the command line is for its run only.
            side_ = side;
            QSettings().setValue(colourKey, computer::sideName(side));
        });
    }

    const auto redraw = [this] {
        marks_ = {ui->MarkLast1->isChecked(), ui->Numbers1->isChecked()};
        QSettings stored;
        stored.setValue(lastMoveKey, marks_.last);
        stored.setValue(numbersKey, marks_.numbers);
        redrawBoard();
    };
    showSide();
    connect(ui->MarkLast1, &QAction::toggled, this, redraw);
    connect(ui->Numbers1, &QAction::toggled, this, redraw);
    connect(ui->Undo1, &QAction::triggered, this, &TForm1::undo);
    connect(ui->LeaveGame1, &QAction::triggered, this, [this] {
        // The peer is dropped as by Host game, and the program goes on without a game.
        stopGame();
        setStatus(texts::leftGame);
    });
    connect(ui->SaveRecord1, &QAction::triggered, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, "Save record", "match.sgf", "Game records (*.sgf)");
        if (!path.isEmpty())
            saveRecord(path);
    });
    connect(ui->OpenRecord1, &QAction::triggered, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, "Open record", {}, "Game records (*.sgf);;All files (*)");
        if (!path.isEmpty())
            openRecord(path);
    });
    connect(ui->ReplayStart1, &QAction::triggered, this, [this] { replayStep(&Replay::start); });
    connect(ui->ReplayBack1, &QAction::triggered, this, [this] { replayStep(&Replay::back); });
    connect(ui->ReplayForward1, &QAction::triggered, this, [this] { replayStep(&Replay::forward); });
    connect(ui->ReplayEnd1, &QAction::triggered, this, [this] { replayStep(&Replay::end); });
    updateMatchMenu();
}

void TForm1::showSide()
{
    ui->ColourBlack1->setChecked(side_ == computer::Side::black);
    ui->ColourWhite1->setChecked(side_ == computer::Side::white);
    ui->ColourAlternate1->setChecked(side_ == computer::Side::alternate);
}

void TForm1::showBoardView()
{
    // With no size checked, as when the stored percentage is none of the three, the board is shown
    // at 100%.
    const QAction* checked = ui->Size100->actionGroup()->checkedAction();
    const qreal zoom = (checked ? checked->data().toInt() : 100) / 100.0;
    // The stones are drawn at the board picture's resolution.
    ui->black->setScale(zoom);
    ui->white->setScale(zoom);
    // The present margin is passed on, so only the zoom changes here. When setScale returns true,
    // the clean copy is taken again before redrawBoard, which begins by copying it back; in the
    // other order the old copy would land in the new picture.
    if (ui->im->setScale(zoom, ui->im->margin())) {
        saveCleanBoard();
        redrawBoard();
    }
    ui->im->setCoordinates(ui->Coordinates1->isChecked());
    // setCoordinates has just put the cursor's cell into the board's accessible description. This
    // replaces it with the last move and the turn, so it has to come second.
    describeBoard();

    // Everything below the board moves down by what it grew, and widens as much.
    const int grown = ui->im->width() - view::boardPixels;
    // A board 681 pixels wide has grown by 227, which makes the client area 681 by 834.
    ui->client->setFixedSize(ui->im->width(), 607 + grown);
    for (const auto& [w, at] : belowBoard_) {
        // A child's geometry is relative to its parent. What sits in Panel1 moves down with the
        // panel, and shifting it here too would move it twice.
        const bool inPanel = w->parentWidget() == ui->Panel1;
        QRect r = at;
        if (w == ui->SpeedButton1)
            r.translate(grown, 0);
        else
            r.setWidth(at.width() + grown);
        if (!inPanel)
            r.translate(0, grown);
        w->setGeometry(r);
    }
}

// Works out each item afresh from the table, replay_ and lastRecord_, so it has to be called again
// after a change that may enable or disable one.
void TForm1::updateMatchMenu()
{
    const game& g = table_.board();
    ui->Undo1->setEnabled(table_.canUndo());
    ui->LeaveGame1->setEnabled(table_.gameOn());
    // A game that still waits for its peer gives way to a record; a connected one does not.
    ui->OpenRecord1->setEnabled(!isConnected());
    ui->SaveRecord1->setEnabled(replay_ || lastRecord_ || (isConnected() && !g.moves().empty()));
    for (QAction* a : {ui->ReplayStart1, ui->ReplayBack1, ui->ReplayForward1, ui->ReplayEnd1})
        a->setEnabled(bool(replay_));
}

void TForm1::drawMarks()
{
    view::drawMarks(boardPicture->canvas(), table_.board().moves(), marks_);
}

// The order matters: the clean board wipes everything, the stones bring their marks with them, and
// the rings and banner go on last because the stones would paint over them. drawBanner rings the
// line itself; without a banner, a replay standing at a won position gets the rings alone.
// winner() is -1 while nobody has won.
void TForm1::redrawBoard()
{
    restoreCleanBoard();
    drawStones();
    if (!banner_.empty())
        drawBanner();
    else if (replay_ && table_.board().winner() != -1)
        view::drawLine(boardPicture->canvas(), winningLine(table_.board()));
}

void TForm1::turn(const Turn& t)
{
    setStatus(texts::turn(t));
    updateMatchMenu();
}

void TForm1::connectionNews(const std::string& text, bool)
{
    setStatus(text);
    updateMatchMenu();
}

// The name is kept for the records and for the question before dropping the peer, until stopGame
// clears it.
void TForm1::joined(const Joined& j)
{
    peerName_ = j.name;
    appendChat(texts::joined(j));
}

void TForm1::sides(const Sides& s)
{
    appendChat(texts::sides(s));
}

void TForm1::left(const Left& l)
{
    appendChat(texts::left(l));
}

void TForm1::ended(const Ended& e)
{
    setStatus(texts::playAgain);
    updateMatchMenu();
    // Taken while the board still holds the match and peerName_ its opponent. The record has its
    // own copy of the moves, so the match can still be saved after the board is cleared. A winner
    // of neither 1 nor 0 is a draw.
    lastRecord_ = recordOf(e.winner == 1 ? Record::Result::black : e.winner == 0 ? Record::Result::white : Record::Result::draw);
    appendChat(texts::score(e));
    // Kept as text, so that redrawBoard can draw the banner again after a change of size or marks;
    // showEmptyBoard clears it.
    banner_ = texts::banner(e);
    drawBanner();
}

// Names and colours are read as they stand at the call, so a match must be recorded before
// stopGame clears the peer's name or the sides change.
Record TForm1::recordOf(Record::Result result) const
{
    const game& g = table_.board();
    Record r;
    r.black = g.myColor == 1 ? playerName() : peerName_;
    r.white = g.myColor == 1 ? peerName_ : playerName();
    r.moves = g.moves();
    r.result = result;
    r.date = today();
    return r;
}

// Chooses the first that applies: the record being replayed, the match in play, then the last one
// that ended. A match that is over but still on the board is passed by in the second step, because
// lastRecord_ holds it with its result and not as unfinished. A connected game without a stone
// also falls through to the last match.
bool TForm1::saveRecord(const QString& path)
{
    Record r;
    if (replay_)
        r = replay_->record();
    else if (isConnected() && !table_.over() && !table_.board().moves().empty())
        r = recordOf(Record::Result::unfinished);
    else if (lastRecord_)
        r = *lastRecord_;
    else {
        setStatus(" No match to save yet.");
        return false;
    }
    const std::string text = toSgf(r);
    QFile f(path);
    // Truncate empties an existing file first, so no tail of a longer old record is left behind
    // the new text.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text.data(), qint64(text.size())) != qint64(text.size())) {
        setStatus(" Error: cannot write " + tk::text(path));
        return false;
    }
    setStatus(" Saved " + tk::text(QFileInfo(path).fileName()));
    return true;
}

bool TForm1::openRecord(const QString& path)
{
    // The menu item is disabled while a peer is connected; this check covers calls that do not
    // come from the menu.
    if (isConnected()) {
        setStatus(" Records are replayed while no game is on.");
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        setStatus(" Error: cannot read " + tk::text(path));
        return false;
    }
    // One byte past the limit tells a file that is too large.
    const QByteArray bytes = f.read(qint64(sgfLimit) + 1);
    std::string error;
    auto r = fromSgf(std::string_view(bytes.constData(), std::size_t(bytes.size())), error);
    // The file is read and parsed before anything is stopped, so a bad one leaves a waiting game
    // or the present replay as it was.
    if (!r) {
        setStatus(" Error: " + error);
        return false;
    }
    // A game waiting for its peer ends: the board is the record's now.
    stopGame();
    // Has to follow stopGame, which resets replay_.
    replay_.emplace(std::move(*r));
    replayStep(&Replay::end);
    return true;
}

// The step is a pointer to one of Replay's moving methods, so the four menu items share this path.
// The position reached is put on the table's own board, since the drawing, the marks and the
// spoken description all read from there, and then the whole picture is redrawn, because going
// back takes stones away.
void TForm1::replayStep(void (Replay::*step)())
{
    if (!replay_)
        return;
    (*replay_.*step)();
    replay_->show(table_.board());
    redrawBoard();
    const Record& r = replay_->record();
    setStatus(" Replay: " + r.black + " (black) against " + r.white + " (white), move " +
              std::to_string(replay_->position()) + " of " + std::to_string(replay_->length()) + ".");
}
