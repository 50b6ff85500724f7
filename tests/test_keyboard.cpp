// Playing without a mouse: the board's keyboard cursor, what it tells a screen reader, and the
// menus opened from the keyboard.
#include "MainWindowProbe.h"
#include "app/BoardWidget.h"
#include "game/Game.h"
#include "ui_Main.h"

#include <QAccessible>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

using Keys = QList<QKeyCombination>;
using Cells = QList<QPoint>;
// Drives the board and the main window with simulated keys and clicks, then checks the cursor
// cell, the presses sent out, the spoken description and the pixels shown. The path tests use a
// board widget alone with two stones on it; the others open the whole window, since they need its
// entry line, picture or menus. Widgets must be in an active window before keys are sent, because
// focus depends on it. Settings are reset before each test.
Q_DECLARE_METATYPE(Keys)
Q_DECLARE_METATYPE(Cells)

class KeyboardTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init() before each test function and again before each data row, so no row
    // sees settings left by another.
    void init() { settings_.reset(); }
    void paths_data();
    void paths();
    void frameOnlyWithTheKeyboard();
    void frameFollowsTheLastDevice_data();
    void frameFollowsTheLastDevice();
    void altOpensTheMenus_data();
    void altOpensTheMenus();

private:
    FreshSettings settings_;
};

// Each path starts from the middle cell (7, 7), on a board with black at (8, 8) and white at (0,
// 0). Cursor and presses count from 0, the speech from 1.
void KeyboardTest::paths_data()
{
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<Cells>("pressed");
    QTest::addColumn<QString>("speech");

    // QKeyCombination takes the modifiers first; this lets the rows name the key first and leave
    // the modifiers out.
    const auto k = [](Qt::Key key, Qt::KeyboardModifiers m = {}) { return QKeyCombination(m, key); };
    QTest::newRow("focus alone") << Keys{} << QPoint(7, 7) << Cells{} << "column 8, row 8, empty";
    QTest::newRow("right") << Keys{k(Qt::Key_Right)} << QPoint(8, 7) << Cells{} << "column 9, row 8, empty";
    QTest::newRow("left and up") << Keys{k(Qt::Key_Left), k(Qt::Key_Up)} << QPoint(6, 6) << Cells{}
                                 << "column 7, row 7, empty";
    QTest::newRow("down onto black") << Keys{k(Qt::Key_Right), k(Qt::Key_Down)} << QPoint(8, 8) << Cells{}
                                     << "column 9, row 9, black";
    QTest::newRow("home") << Keys{k(Qt::Key_Home)} << QPoint(0, 7) << Cells{} << "column 1, row 8, empty";
    QTest::newRow("end") << Keys{k(Qt::Key_End)} << QPoint(14, 7) << Cells{} << "column 15, row 8, empty";
    QTest::newRow("page up") << Keys{k(Qt::Key_PageUp)} << QPoint(7, 0) << Cells{} << "column 8, row 1, empty";
    QTest::newRow("page down") << Keys{k(Qt::Key_PageDown)} << QPoint(7, 14) << Cells{} << "column 8, row 15, empty";
    QTest::newRow("top left corner, white") << Keys{k(Qt::Key_Home), k(Qt::Key_PageUp)} << QPoint(0, 0) << Cells{}
                                            << "column 1, row 1, white";
    // End reaches column 14 and Right must stay there; Page Down and Down do the same for the
    // rows. There is no wrapping to the other side.
    QTest::newRow("stops at the right and bottom edges")
        << Keys{k(Qt::Key_End), k(Qt::Key_Right), k(Qt::Key_PageDown), k(Qt::Key_Down)} << QPoint(14, 14) << Cells{}
        << "column 15, row 15, empty";
    QTest::newRow("stops at the left and top edges")
        << Keys{k(Qt::Key_Home), k(Qt::Key_Left), k(Qt::Key_PageUp), k(Qt::Key_Up)} << QPoint(0, 0) << Cells{}
        << "column 1, row 1, white";
    // The cell is already taken, yet the press is still sent: the widget reports it without
    // judging the move.
    QTest::newRow("return presses the cursor's cell")
        << Keys{k(Qt::Key_Right), k(Qt::Key_Down), k(Qt::Key_Return)} << QPoint(8, 8) << Cells{{8, 8}}
        << "column 9, row 9, black";
    // The keypad's Enter comes with a modifier of its own, which must not block it as Ctrl blocks
    // the arrows.
    QTest::newRow("keypad enter") << Keys{k(Qt::Key_Enter, Qt::KeypadModifier)} << QPoint(7, 7) << Cells{{7, 7}}
                                  << "column 8, row 8, empty";
    QTest::newRow("space, move, space")
        << Keys{k(Qt::Key_Space), k(Qt::Key_End), k(Qt::Key_Space)} << QPoint(14, 7) << Cells{{7, 7}, {14, 7}}
        << "column 15, row 8, empty";
    QTest::newRow("arrows with Ctrl are not the cursor's")
        << Keys{k(Qt::Key_Right, Qt::ControlModifier), k(Qt::Key_Home, Qt::ControlModifier)} << QPoint(7, 7) << Cells{}
        << "column 8, row 8, empty";
    QTest::newRow("letters do nothing") << Keys{k(Qt::Key_A), k(Qt::Key_Escape)} << QPoint(7, 7) << Cells{}
                                        << "column 8, row 8, empty";
}

void KeyboardTest::paths()
{
    QFETCH(Keys, keys);
    QFETCH(QPoint, cursor);
    QFETCH(Cells, pressed);
    QFETCH(QString, speech);

    game g;
    g.place(1, 8, 8);
    g.place(0, 0, 0);
    view::BoardWidget board;
    board.setSource(":/board.png");
    board.resize(454, 454);
    board.setModel(g);
    board.show();
    QVERIFY(QTest::qWaitForWindowActive(&board));
    board.setFocus();
    QVERIFY(board.hasFocus());
    // The spy has to exist before the first key is sent, or presses would be missed.
    QSignalSpy presses(&board, &tk::Image::mouseDown);
    for (const QKeyCombination& key : keys)
        QTest::keyClick(&board, key.key(), key.keyboardModifiers());

    QCOMPARE(QPoint(board.cursor().x, board.cursor().y), cursor);
    // A press goes where a click on the cell would: the same signal, at a pixel of that cell.
    Cells cells;
    // Arguments 2 and 3 are the pixel's x and y; cellAt turns them back into a cell, and its
    // result is checked before use because a pixel may belong to none.
    for (const QList<QVariant>& p : presses) {
        QCOMPARE(p[0].value<Qt::MouseButton>(), Qt::LeftButton);
        const auto c = view::cellAt(p[2].toInt(), p[3].toInt());
        QVERIFY(c);
        cells << QPoint(c->x, c->y);
    }
    QCOMPARE(cells, pressed);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&board);
    QVERIFY(a);
    QCOMPARE(a->text(QAccessible::Description), speech);
}

void KeyboardTest::frameOnlyWithTheKeyboard()
{
    TForm1 w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    view::BoardWidget* board = in(w).ui.im;
    // A copy of its own, so that later drawing into the window's picture could not change what is
    // compared against.
    const QImage picture = in(w).boardPicture->image().copy();
    // The grab is converted to the picture's format, since images in different formats do not
    // compare as equal.
    const auto shown = [&] { return board->grab().toImage().convertToFormat(picture.format()); };
    QCOMPARE(shown(), picture);
    QTest::keyClick(in(w).ui.message, Qt::Key_Tab);
    QVERIFY(board->hasFocus());
    // Home and Page Up take the cursor to cell (0, 0), where the two pixels checked below lie on
    // the frame's left and top sides.
    QTest::keyClick(board, Qt::Key_Home);
    QTest::keyClick(board, Qt::Key_PageUp);
    const QImage framed = shown();
    // Round the first cell, in the gaps between the stones; the picture itself is untouched.
    QVERIFY(framed.pixel(3, 15) != picture.pixel(3, 15));
    QVERIFY(framed.pixel(15, 3) != picture.pixel(15, 3));
    QCOMPARE(framed.copy(40, 40, 400, 400), picture.copy(40, 40, 400, 400));
    // The frame is painted by the widget over the picture, not into it, so it can vanish without a
    // redraw of the board.
    QCOMPARE(in(w).boardPicture->image(), picture);
    // Moving the focus away is enough to remove the frame.
    in(w).ui.message->setFocus();
    QCOMPARE(shown(), picture);
}

void KeyboardTest::frameFollowsTheLastDevice_data()
{
    // Steps: c a click on a cell, t Tab from the entry line, r the Right arrow, s Space.
    QTest::addColumn<QString>("steps");
    // The last step decides: a click hides the frame however many keys came before, and a key
    // brings it back.
    QTest::addColumn<bool>("framed");
    QTest::newRow("a click") << "c" << false;
    QTest::newRow("clicks") << "ccc" << false;
    QTest::newRow("Tab in") << "t" << true;
    QTest::newRow("Tab in, then a click") << "tc" << false;
    QTest::newRow("a click, then an arrow") << "cr" << true;
    QTest::newRow("a click, then Space") << "cs" << true;
    QTest::newRow("arrows, then a click") << "trrc" << false;
}

// Mouse play leaves the board's pixels exactly as drawn; the keyboard brings the frame back.
void KeyboardTest::frameFollowsTheLastDevice()
{
    QFETCH(QString, steps);
    QFETCH(bool, framed);
    TForm1 w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    view::BoardWidget* board = in(w).ui.im;
    const QImage picture = in(w).boardPicture->image().copy();
    for (const QChar step : steps) {
        if (step == 'c')
            QTest::mouseClick(board, Qt::LeftButton, {}, QPoint(view::centre(3), view::centre(4)));
        else if (step == 't')
            QTest::keyClick(in(w).ui.message, Qt::Key_Tab);
        else
            QTest::keyClick(board, step == 'r' ? Qt::Key_Right : Qt::Key_Space);
        // Holds after each kind of step, so a click must give the board the focus as well;
        // otherwise an arrow after it would go elsewhere.
        QVERIFY(board->hasFocus());
    }
    // Both the widget's own answer and the pixels are checked, so neither can drift from the
    // other.
    QCOMPARE(board->showsCursor(), framed);
    const QImage shown = board->grab().toImage().convertToFormat(picture.format());
    QCOMPARE(shown == picture, !framed);
}

void KeyboardTest::altOpensTheMenus_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("menu");
    // The second value is the menu's object name, by which findChild looks it up, and not the
    // caption the user sees.
    QTest::newRow("Alt+G: Game") << int(Qt::Key_G) << "File1";
    QTest::newRow("Alt+M: Match") << int(Qt::Key_M) << "Match1";
}

void KeyboardTest::altOpensTheMenus()
{
    QFETCH(int, key);
    QFETCH(QString, menu);
    TForm1 w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::AltModifier);
    // The menu may open only after some events have run, so this waits for it instead of checking
    // once.
    QTRY_VERIFY(QApplication::activePopupWidget());
    QCOMPARE(QApplication::activePopupWidget(), w.findChild<QMenu*>(menu));
    // Closes the menu before the window is destroyed, so that no popup is left to take the next
    // row's keys.
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
}

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(KeyboardTest)
#include "test_keyboard.moc"
