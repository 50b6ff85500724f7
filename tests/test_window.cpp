// The main window as the player first sees it, and the error box for a failing handler.
#include "MainWindowProbe.h"
#include "app/Options.h"
#include "toolkit/Application.h"
#include "ui_Main.h"

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <stdexcept>

// Checks the main window from the outside: its look, texts, tab order and menus, the chat log's
// limits, what it stores between windows, the command-line options and the box for a throwing
// handler. A test that needs a window builds its own TForm1 and reaches its controls and the table
// through in(w), so no window state passes between tests; stored settings could, and init resets
// them. The _data slots supply rows that Qt Test feeds one by one to the test of the same name.
// main must create the application object before any of this runs.
class WindowTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row. It matters
    // because windows store settings: portOption leaves port 2200 behind, while texts expects
    // 2002.
    void init() { settings_.reset(); }
    void captionAndFrame();
    void controls_data();
    void controls();
    void texts();
    void tabGoesBetweenTheEntryLineAndTheBoard();
    void menu();
    void displayChoicesAreRemembered();
    void portOption_data();
    void portOption();
    void colourOption_data();
    void colourOption();
    void handlerExceptionShowsTheErrorBox();
    void chatLogIsBoundedBySize();
    void restOfATextJoinsItsLine();

private:
    FreshSettings settings_;
};

// A flood of a peer's long texts, each cut as the connection cuts it for showing: the log keeps
// its last lines, within a bound of characters, however many come.
void WindowTest::chatLogIsBoundedBySize()
{
    TForm1 w;
    QTextDocument* log = in(w).ui.chat->document();
    // One such line is 9 + 1000 + 1 = 1010 characters, and the document counts one more for the
    // end of the block, so 400 of them would come to 404400, about twice the bound.
    const std::string cut = "Mallory: " + std::string(1000, 'x') + "\u2026";
    for (int i = 0; i < 400; ++i)
        in(w).table.chatReceived(cut);
    // At 1011 characters a line, 197 lines make 199167 and one more would pass 200000. The lower
    // bound needs at least 188 lines, so a log that cleared itself or dropped far more than
    // necessary fails too.
    const int characters = log->characterCount();
    QVERIFY2(characters <= 200000, qPrintable(QString::number(characters)));
    QVERIFY(characters > 190000);
    // The emoji is four bytes in UTF-8 but two UTF-16 units in the document, so this line also
    // shows that text outside the basic plane arrives whole in a log that is already full.
    in(w).table.chatReceived("Mallory: \xF0\x9F\x98\x80 last");
    QCOMPARE(log->lastBlock().text(), QString::fromUtf8("Mallory: \xF0\x9F\x98\x80 last"));
    // The oldest line left is still complete: trimming takes whole lines from the top and doesn't
    // cut into one.
    QCOMPARE(log->firstBlock().text(), QString::fromUtf8(cut));
    QVERIFY(log->characterCount() <= 200000);
}

// The rest of the peer's text, come after its line was shown, joins that line while it is the
// last; after another line it is a line of its own.
void WindowTest::restOfATextJoinsItsLine()
{
    TForm1 w;
    QTextDocument* log = in(w).ui.chat->document();
    in(w).table.chatReceived("Bob: hello wo");
    // chatContinued is given the whole line so far, not just the new part, so the shown line has
    // to be replaced; appending would repeat "Bob: hello wo".
    in(w).table.chatContinued("Bob: hello world");
    QCOMPARE(in(w).ui.chat->toPlainText(), QString("Bob: hello world"));
    in(w).table.chatContinued("Bob: hello world, again");
    QCOMPARE(in(w).ui.chat->toPlainText(), QString("Bob: hello world, again"));
    in(w).appendChat("Unnamed: hi");
    in(w).table.chatContinued("Bob: hello world, again and again");
    // The three blocks are Bob's line as it stood, "Unnamed: hi", and Bob's longer text as a new
    // line. The earlier line is not rewritten once another has followed it.
    QCOMPARE(log->blockCount(), 3);
    QCOMPARE(log->lastBlock().text(), QString("Bob: hello world, again and again"));
}

void WindowTest::captionAndFrame()
{
    TForm1 w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QString("Pentalink v1.0 by Dorvek"));
    // The height is the sum of the stacked parts listed in controls_data: 454 + 22 + 83 + 22 + 26
    // = 607.
    QCOMPARE(w.centralWidget()->size(), QSize(454, 607));
    // Equal minimum and maximum sizes are what keep the window from being resized.
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(w.windowFlags() & Qt::WindowCloseButtonHint);
    // The menu bar lies above the client area, not in it.
    QCOMPARE(w.centralWidget()->geometry().top(), w.menuBar()->geometry().bottom() + 1);
}

// Bounds are relative to the parent widget, which is why chat, message and SpeedButton1 have small
// coordinates: they lie inside a panel. The full-width rows stack without gaps, each top being the
// previous top plus height, as in 454 + 22 = 476 and 476 + 83 = 559. A change to one height
// therefore moves the rows below it and the window height in captionAndFrame.
void WindowTest::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<bool>("visible");
    QTest::newRow("im") << "im" << QRect(0, 0, 454, 454) << true;
    QTest::newRow("Panel3") << "Panel3" << QRect(0, 454, 454, 22) << true;
    QTest::newRow("Panel1") << "Panel1" << QRect(0, 476, 454, 83) << true;
    QTest::newRow("chat") << "chat" << QRect(1, 1, 452, 57) << true;
    QTest::newRow("message") << "message" << QRect(1, 60, 376, 21) << true;
    QTest::newRow("SpeedButton1") << "SpeedButton1" << QRect(378, 60, 75, 22) << true;
    QTest::newRow("panel4") << "panel4" << QRect(0, 559, 454, 22) << true;
    QTest::newRow("status") << "status" << QRect(0, 581, 454, 26) << true;
    QTest::newRow("white") << "white" << QRect(32, 32, 26, 26) << false;
    QTest::newRow("black") << "black" << QRect(32, 64, 26, 26) << false;
}

void WindowTest::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, bounds);
    QFETCH(bool, visible);
    TForm1 w;
    // isVisible is false for any child of a window that isn't shown, so without this the rows
    // expecting true would fail.
    w.show();
    auto* c = w.findChild<QWidget*>(name);
    QVERIFY(c);
    QCOMPARE(c->geometry(), bounds);
    QCOMPARE(c->isVisible(), visible);
}

void WindowTest::texts()
{
    TForm1 w;
    QCOMPARE(in(w).ui.Panel3->text(), QString(" Chat:"));
    QCOMPARE(in(w).ui.panel4->text(), QString(" Status:"));
    QCOMPARE(in(w).ui.status->text(), QString(" Welcome to Pentalink. Use the game menu to start playing..."));
    QCOMPARE(in(w).ui.SpeedButton1->text(), QString("Send"));
    QVERIFY(in(w).ui.chat->isReadOnly());
    QVERIFY(in(w).ui.chat->toPlainText().isEmpty());
    QVERIFY(in(w).ui.message->text().isEmpty());
    QVERIFY(in(w).ui.Panel3->font().bold());
    QCOMPARE(in(w).ui.Panel3->font().pixelSize(), 11);
    QCOMPARE(in(w).ui.status->font().pixelSize(), 13);
    QCOMPARE(in(w).ui.Panel3->palette().color(QPalette::Window), QColor(192, 192, 192));
    QCOMPARE(in(w).ui.Panel3->palette().color(QPalette::WindowText), QColor(Qt::white));
    QCOMPARE(w.playerName(), std::string("Unnamed"));
    QCOMPARE(w.serverPort(), 2002);
    QCOMPARE(in(w).joinPort(), 0);
    QVERIFY(in(w).joinAddress().empty());
    QVERIFY(!in(w).gameOver());
    QVERIFY(!in(w).current());
}

void WindowTest::tabGoesBetweenTheEntryLineAndTheBoard()
{
    TForm1 w;
    w.show();
    // QApplication::focusWidget gives null until a window of the application is active, so the
    // focus checks have to wait for it.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QList<QWidget*> tabStops;
    for (QWidget* c : w.findChildren<QWidget*>())
        if ((c->focusPolicy() & Qt::TabFocus) && c->isVisibleTo(&w) && c->isEnabled())
            tabStops << c;
    QCOMPARE(tabStops, (QList<QWidget*>{in(w).ui.im, in(w).ui.message}));
    // The entry line has the keyboard first, so that a player can chat at once.
    QCOMPARE(QApplication::focusWidget(), in(w).ui.message);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), in(w).ui.im);
    // With two stops, Tab from the board wraps round to the entry line.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), in(w).ui.message);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), in(w).ui.im);
}

void WindowTest::menu()
{
    TForm1 w;
    const QList<QAction*> top = w.menuBar()->actions();
    QCOMPARE(top.size(), 2);
    // "Game" keeps its text; the ampersand only marks the letter Alt opens it with.
    QCOMPARE(top[0]->text(), QString("&Game"));
    QCOMPARE(top[0]->iconText(), QString("Game"));
    QStringList entries;
    for (QAction* a : top[0]->menu()->actions()) {
        // A separator is written as a dash so that its place in the order is compared too.
        entries << (a->isSeparator() ? QString("-") : a->text());
        QVERIFY(a->isEnabled() && a->isVisible());
        QVERIFY(a->shortcut().isEmpty());
    }
    QCOMPARE(entries, (QStringList{"Host game", "Join game", "-", "Settings", "-", "Exit"}));
    // The new commands come after it, in a menu of their own.
    QCOMPARE(top[1]->text(), QString("&Match"));
}

void WindowTest::displayChoicesAreRemembered()
{
    QTemporaryDir dir;
    // The path has to be set before the first window is made, since it affects only QSettings
    // objects created afterwards. dir is declared ahead of the windows and so outlives them.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    {
        TForm1 first;
        // At first: the last move marked, no numbers, colours alternating against the computer.
        QVERIFY(in(first).ui.MarkLast1->isChecked());
        QVERIFY(!in(first).ui.Numbers1->isChecked());
        QVERIFY(in(first).ui.ColourAlternate1->isChecked());
        in(first).ui.MarkLast1->trigger();
        in(first).ui.Numbers1->trigger();
        in(first).ui.ColourWhite1->trigger();
        // Choosing one colour unchecks the other: the colour entries exclude each other.
        QVERIFY(!in(first).ui.ColourAlternate1->isChecked());
    }
    TForm1 next;
    QVERIFY(!in(next).ui.MarkLast1->isChecked());
    QVERIFY(in(next).ui.Numbers1->isChecked());
    QVERIFY(in(next).ui.ColourWhite1->isChecked());
    QVERIFY(!QDir(dir.path()).isEmpty());
    // A colour from the command line shows in the menu for its run, and is not kept.
    next.playComputer(1, computer::Side::black);
    QVERIFY(in(next).ui.ColourBlack1->isChecked());
    // Changing another choice while Black is showing must not store Black along with it. The
    // window next is still open when third is made, so third sees the change only if it was stored
    // at once and not on closing.
    in(next).ui.Numbers1->trigger();
    TForm1 third;
    QVERIFY(in(third).ui.ColourWhite1->isChecked());
    QVERIFY(!in(third).ui.Numbers1->isChecked());
}

void WindowTest::portOption_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("port"); // -1: none given; -2: refused with exit code 2
    QTest::newRow("not given") << QStringList{} << -1;
    QTest::newRow("a port") << QStringList{"--port", "2100"} << 2100;
    // Zero is a real value here and must stay distinct from no option at all, which is why absence
    // is marked by -1.
    QTest::newRow("the system chooses") << QStringList{"--port=0"} << 0;
    QTest::newRow("the highest") << QStringList{"--port", "65535"} << 65535;
    QTest::newRow("too high") << QStringList{"--port", "65536"} << -2;
    QTest::newRow("negative") << QStringList{"--port", "-1"} << -2;
    QTest::newRow("not a number") << QStringList{"--port", "http"} << -2;
}

// --port hosts on its port for the run; the settings keep theirs for the next.
void WindowTest::portOption()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, port);
    const ParsedOptions o = readOptions(QStringList{"pentalink"} + arguments);
    if (port == -2) {
        QCOMPARE(o.exitCode, 2);
        QVERIFY(o.message.contains("--port"));
        return;
    }
    QCOMPARE(o.exitCode, -1);
    QCOMPARE(o.options.port.value_or(-1), port);
    // Without a port there is nothing to host on, so the window part is left to the rows that give
    // one.
    if (!o.options.port)
        return;
    {
        TForm1 run;
        run.setServerPort(2200);
        // The stored 2200 is set first and then overridden, so that a run port leaking into the
        // settings would show up below as the row's port, such as 2100.
        run.hostOnPortThisRun(*o.options.port);
        QCOMPARE(run.serverPort(), port);
    }
    // A fresh window, made after the first is gone, reads the port back from the settings.
    QCOMPARE(TForm1().serverPort(), 2200);
}

// The side is passed as an int so that the two negative marks fit in the same column. The accepted
// rows cover both ways of writing the value and both orders of the options; the refused ones show
// that the value is case-sensitive and that a colour needs --computer.
void WindowTest::colourOption_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("side"); // -1: none chosen; -2: refused with exit code 2
    QTest::newRow("not given") << QStringList{"--computer"} << -1;
    QTest::newRow("black") << QStringList{"--computer", "--color", "black"} << int(computer::Side::black);
    QTest::newRow("white") << QStringList{"--computer", "--color=white"} << int(computer::Side::white);
    QTest::newRow("alternate") << QStringList{"--color", "alternate", "--computer"} << int(computer::Side::alternate);
    QTest::newRow("another colour") << QStringList{"--computer", "--color", "red"} << -2;
    QTest::newRow("capitals") << QStringList{"--computer", "--color", "White"} << -2;
    QTest::newRow("without the computer") << QStringList{"--color", "white"} << -2;
    QTest::newRow("no value") << QStringList{"--computer", "--color"} << -2;
}

void WindowTest::colourOption()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, side);
    const ParsedOptions o = readOptions(QStringList{"pentalink"} + arguments);
    if (side == -2) {
        QCOMPARE(o.exitCode, 2);
        QVERIFY(o.message.contains("color"));
        return;
    }
    QCOMPARE(o.exitCode, -1);
    // The accepted rows give --computer without a level, so this is the level used by default.
    QCOMPARE(o.options.computerLevel, 4);
    QCOMPARE(o.options.side ? int(*o.options.side) : -1, side);
}

namespace {
// Stands for any handler that fails: it throws from event() on a posted User event and leaves
// other events to QObject. The exception leaves this class uncaught, so the application object has
// to deal with it.
class Thrower : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("the handler failed");
        return QObject::event(e);
    }
};
} // namespace

void WindowTest::handlerExceptionShowsTheErrorBox()
{
    Thrower thrower;
    QString shown;
    // The timer is set before the event is posted because the modal box runs its own event loop
    // and holds up the test until it closes; the timer fires inside that loop. If no box is active
    // by then, shown stays empty and the comparison below times out.
    QTimer::singleShot(50, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        shown = box->text();
        // Closing the box ends its nested loop and lets the test continue.
        box->close();
    });
    // postEvent takes ownership of the event, so it must come from new. Nothing is thrown here;
    // delivery waits until the comparison below runs the event loop.
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QTRY_COMPARE_WITH_TIMEOUT(shown, QString("the handler failed"), 5000);
    // The loop goes on after the box.
    bool later = false;
    QTimer::singleShot(0, [&] { later = true; });
    QTRY_VERIFY_WITH_TIMEOUT(later, 2000);
}

int main(int argc, char** argv)
{
    // The toolkit's application class is used in place of a QTEST_MAIN one because
    // handlerExceptionShowsTheErrorBox depends on how it treats exceptions. It is created before
    // the test object and destroyed after it.
    tk::Application app(argc, argv);
    WindowTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_window.moc"
