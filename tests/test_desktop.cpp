// What the desktop around the game needs: a name for every control that a screen reader
// reads, the board and the status line in words, and a call for attention when the peer
// acts while the window is in the background.
#include "app/BoardSpeech.h"
#include "MainWindowProbe.h"
#include "dialogs/Conenct.h"
#include "dialogs/Entername.h"
#include "dialogs/Settings.h"
#include "toolkit/SpinEdit.h"
#include "ui_Main.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QTest>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

using Names = QMap<QString, QString>;
using Stones = QList<QPoint>;
using OptionalMove = std::optional<Stone>;
// The board tables below carry these two types as columns. The macro specialises a Qt template, so
// it must stay at global scope and come before the first use of the types in a table.
Q_DECLARE_METATYPE(Stones)
Q_DECLARE_METATYPE(OptionalMove)

namespace {

// An empty result means either no accessible interface or no text, so a caller that expects words
// fails in both cases.
QString accessibleText(QWidget* w, QAccessible::Text t)
{
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
    return i ? i->text(t) : QString();
}

// What a screen reader meets in a window: every visible control a player reads or uses.
QList<QWidget*> controls(QWidget* window)
{
    QList<QWidget*> found;
    // The search goes through nested children but leaves out the window itself. Children count as
    // visible only once the window is shown, so calling this earlier gives an empty list.
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->isVisible() && (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                               qobject_cast<QTextEdit*>(w) || qobject_cast<QLabel*>(w) ||
                               qobject_cast<QGroupBox*>(w) || qobject_cast<tk::Image*>(w)))
            found << w;
    return found;
}

// The accessibility events raised while it lives.
struct EventLog {
    struct Event {
        QObject* object;
        QAccessible::Event type;
    };
    // Static because the update handler is a plain function pointer and cannot capture a
    // particular log. Two logs must therefore not overlap: the second would empty the first one's
    // list, and whichever ended first would remove the handler for both.
    static inline QList<Event> events;

    EventLog()
    {
        events.clear();
        // The event belongs to its sender and may be gone after this call, so only the object's
        // address and the type are kept. The address is compared later, never followed.
        QAccessible::installUpdateHandler([](QAccessibleEvent* e) { events << Event{e->object(), e->type()}; });
        // As when a screen reader listens: Qt raises no events otherwise.
        platform()->setActive(true);
    }
    ~EventLog()
    {
        platform()->setActive(false);
        // A null handler lets events go to the platform again; while ours is installed it receives
        // them instead.
        QAccessible::installUpdateHandler(nullptr);
    }

    static QPlatformAccessibility* platform()
    {
        return QGuiApplicationPrivate::platformIntegration()->accessibility();
    }

    // Matches the exact object, not its parents or children, and counts from the log's
    // construction. To see the effect of one action, compare the counts before and after it.
    static int count(QObject* o, QAccessible::Event type)
    {
        return int(std::count_if(events.begin(), events.end(), [&](const Event& e) { return e.object == o && e.type == type; }));
    }
};

} // namespace

// Qt Test finds the slots by name: one ending in _data fills the table for its namesake, which
// then runs once per row. Rename both together.
class DesktopTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every row, not just once per test function, so rows of the same table also start
    // from reset settings.
    void init() { settings_.reset(); }
    void everyControlHasAName_data();
    void everyControlHasAName();
    void statusChangesAreAnnounced();
    void boardSpeech_data();
    void boardSpeech();
    void boardDescriptionFollowsThePlay();
    void attentionOnlyInTheBackground_data();
    void attentionOnlyInTheBackground();

private:
    FreshSettings settings_;
};

void DesktopTest::everyControlHasAName_data()
{
    // Counted from 1: window 3 picks windows[2], which is form3.
    QTest::addColumn<int>("window");
    QTest::addColumn<Names>("names");
    // Object names mapped to the exact names expected. A visible control that is not listed still
    // needs a name that is not blank.
    QTest::newRow("main") << 1
                          << Names{{"im", "Board"}, {"chat", "Chat log"}, {"message", "Chat message"},
                                   {"SpeedButton1", "Send"}, {"status", "Status"}};
    QTest::newRow("settings") << 2 << Names{{"name", "Your nickname"}, {"port", "Server port"}};
    QTest::newRow("connect") << 3 << Names{{"ip", "IP address"}, {"port", "Port"}};
    QTest::newRow("name prompt") << 4 << Names{{"name", "Your name"}};
}

void DesktopTest::everyControlHasAName()
{
    QFETCH(int, window);
    QFETCH(Names, names);
    // The other forms take references to this one, so it is declared first and destroyed last.
    TForm1 form1;
    TForm2 form2(form1, form1);
    TForm3 form3(form1, form1);
    TForm4 form4(form1, form1);
    QWidget* const windows[] = {&form1, &form2, &form3, &form4};
    QWidget* shown = windows[window - 1];
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown));

    const QList<QWidget*> all = controls(shown);
    // Without this, an empty list would let the loop below pass with nothing checked.
    QVERIFY(all.size() >= names.size());
    for (QWidget* c : all)
        QVERIFY2(!accessibleText(c, QAccessible::Name).trimmed().isEmpty(),
                 qPrintable(c->metaObject()->className() + QString(" ") + c->objectName()));

    for (auto [object, name] : names.asKeyValueRange()) {
        QWidget* c = shown->findChild<QWidget*>(object);
        QVERIFY2(c, qPrintable(object));
        // A spin field is read through its line edit, which has the keyboard.
        if (auto* spin = qobject_cast<tk::SpinEdit*>(c))
            c = spin->lineEdit();
        QCOMPARE(accessibleText(c, QAccessible::Name), name);
    }
}

void DesktopTest::statusChangesAreAnnounced()
{
    TForm1 w;
    QCOMPARE(accessibleText(in(w).ui.status, QAccessible::Description),
             QString("Welcome to Pentalink. Use the game menu to start playing..."));
    // The log uses this pointer unchecked when it is built and when it ends, so a platform without
    // accessibility has to stop the test here.
    QVERIFY(EventLog::platform());
    EventLog log;
    const std::string texts[] = {"Your turn! (you are playing black)", " 127.0.0.1 has quit the game.",
                                 "Click on the board to play again."};
    for (const std::string& t : texts) {
        const int before = EventLog::count(in(w).ui.status, QAccessible::DescriptionChanged);
        in(w).setStatus(t);
        // More than one event per change is accepted; none is a failure.
        QVERIFY(EventLog::count(in(w).ui.status, QAccessible::DescriptionChanged) > before);
        // The second text begins with a space, which must not reach the screen reader.
        QCOMPARE(accessibleText(in(w).ui.status, QAccessible::Description), QString::fromLatin1(t).trimmed());
        QCOMPARE(accessibleText(in(w).ui.status, QAccessible::Name), QString("Status"));
    }
}

void DesktopTest::boardSpeech_data()
{
    QTest::addColumn<Stones>("black");
    QTest::addColumn<Stones>("white");
    QTest::addColumn<int>("started");
    QTest::addColumn<int>("mine");
    QTest::addColumn<int>("turn");
    QTest::addColumn<OptionalMove>("last");
    QTest::addColumn<QString>("said");

    QTest::newRow("before a match") << Stones{} << Stones{} << 0 << 1 << 1 << OptionalMove() << "No stones yet.";
    QTest::newRow("first move is mine")
        << Stones{} << Stones{} << 1 << 1 << 1 << OptionalMove() << "No stones yet. Your turn, you play black.";
    // Stones count from 0 and speech from 1: colour 0 at x 7, y 8 is white at column 8, row 9. The
    // turn equals my colour, so it is mine.
    QTest::newRow("white answered")
        << Stones{{7, 7}} << Stones{{7, 8}} << 1 << 1 << 1 << OptionalMove(Stone{0, 7, 8})
        << "White played column 8, row 9. Your turn, you play black.";
    // An off-diagonal corner shows up swapped axes, which would give column 1, row 15.
    QTest::newRow("I played white in the corner")
        << Stones{{7, 7}} << Stones{{14, 0}} << 1 << 0 << 1 << OptionalMove(Stone{0, 14, 0})
        << "White played column 15, row 1. Your opponent's turn, black to play.";
    // Turn and own colour are both 0 here, yet the win takes the place of "Your turn".
    QTest::newRow("five in a row")
        << Stones{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}} << Stones{{0, 5}, {1, 5}, {2, 5}, {3, 5}} << 1 << 0 << 0
        << OptionalMove(Stone{1, 4, 0}) << "Black played column 5, row 1. Black has five in a row.";
    // Fills the board with no five in a row. The colour alternates along y and changes every
    // second step along x, and diagonals also have runs of at most two. The last stone fits: 14 /
    // 2 + 13 is 20, even, so black.
    Stones black, white;
    for (int x = 0; x < game::size; ++x)
        for (int y = 0; y < game::size; ++y)
            ((x / 2 + y) % 2 ? white : black) << QPoint(x, y);
    QTest::newRow("full board") << black << white << 1 << 1 << 0 << OptionalMove(Stone{1, 14, 13})
                                << "Black played column 15, row 14. The board is full: the match is a draw.";
}

void DesktopTest::boardSpeech()
{
    QFETCH(Stones, black);
    QFETCH(Stones, white);
    QFETCH(int, started);
    QFETCH(int, mine);
    QFETCH(int, turn);
    QFETCH(OptionalMove, last);
    QFETCH(QString, said);
    game g;
    for (const QPoint& p : black)
        g.place(1, p.x(), p.y());
    for (const QPoint& p : white)
        g.place(0, p.x(), p.y());
    // Set after the stones, so that the row's values stand whatever placing them does to the game.
    g.started = started;
    g.myColor = mine;
    g.turn = turn;
    // The leading colons are needed: inside the class, the test slot of the same name hides the
    // function under test.
    QCOMPARE(QString::fromStdString(::boardSpeech(g, last)), said);
}

void DesktopTest::boardDescriptionFollowsThePlay()
{
    TForm1 w;
    QCOMPARE(accessibleText(in(w).ui.im, QAccessible::Description), QString("No stones yet."));
    // The match is started by hand, without a peer. The sentences expected below rely on the
    // window playing black by default.
    in(w).theGame.started = 1;
    in(w).theGame.place(1, 7, 7);
    in(w).theGame.nextTurn();
    in(w).drawStones();
    QCOMPARE(accessibleText(in(w).ui.im, QAccessible::Description),
             QString("Black played column 8, row 8. Your opponent's turn, white to play."));
    in(w).theGame.place(0, 7, 8);
    in(w).theGame.nextTurn();
    in(w).drawStones();
    QCOMPARE(accessibleText(in(w).ui.im, QAccessible::Description),
             QString("White played column 8, row 9. Your turn, you play black."));
    // Once the game is stopped nobody is to move.
    w.stopGame();
    // The stones placed above must be gone from the description too, not just the turn.
    QCOMPARE(accessibleText(in(w).ui.im, QAccessible::Description), QString("No stones yet."));
}

void DesktopTest::attentionOnlyInTheBackground_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("byChat");
    QTest::addColumn<int>("alerts");
    QTest::newRow("background, peer acts") << false << false << 1;
    QTest::newRow("background, peer writes") << false << true << 1;
    QTest::newRow("active, peer acts") << true << false << 0;
    QTest::newRow("active, peer writes") << true << true << 0;
}

void DesktopTest::attentionOnlyInTheBackground()
{
    QFETCH(bool, active);
    QFETCH(bool, byChat);
    QFETCH(int, alerts);
    TForm1 w;
    QList<QWidget*> asked;
    // Replaces the real call for attention with a recorder, so the test sees which window asked
    // and how often.
    w.attention.alert = [&](QWidget* window) { asked << window; };
    QWidget other;
    w.show();
    other.show();
    QWidget* front = active ? static_cast<QWidget*>(&w) : &other;
    front->activateWindow();
    // Activation is asynchronous; acting sooner could find the wrong window in front.
    QVERIFY(QTest::qWaitForWindowActive(front));

    in(w).theGame.turn = 0; // the peer's turn
    if (byChat)
        in(w).table.chatReceived("Bob: your move");
    else
        in(w).table.peerMoved(7, 7);
    // The expected list holds the main window `alerts` times: one entry for 1, empty for 0. A
    // repeated call or another window therefore fails as well.
    QCOMPARE(asked, QList<QWidget*>(alerts, &w));
}

// Supplies main with the application object the widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(DesktopTest)
#include "test_desktop.moc"
