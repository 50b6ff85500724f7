// The board model's rules, the click-to-cell mapping and the board picture, checked by pixels.
#include "MainWindowProbe.h"
#include "game/BoardView.h"
#include "game/Game.h"
#include "ui_Main.h"

#include <QTest>

using Stones = QList<QPoint>;
Q_DECLARE_METATYPE(Stones)

namespace {

Stones line(int x, int y, int dx, int dy, int n)
{
    Stones s;
    for (int i = 0; i < n; ++i)
        s << QPoint(x + i * dx, y + i * dy);
    return s;
}

const QRgb key = qRgb(222, 189, 115);

} // namespace

class BoardTest : public QObject {
    Q_OBJECT

private slots:
    void newModel();
    void winner_data();
    void winner();
    void nextTurn_data();
    void nextTurn();
    void otherColor();
    void placeAndClear();
    void cellAt_data();
    void cellAt();

    void pictures();
    void drawStonesPaintsOnlyTheDisc();
    void drawStonesTwiceEqualsOnce();
    void restoreWipesAndLeavesTheLastColumnAndRow();
    void banner();
    void bannerOfEmptyText();
};

void BoardTest::newModel()
{
    game g;
    for (int x = 0; x < 15; ++x)
        for (int y = 0; y < 15; ++y)
            QVERIFY(g.isFree(x, y));
    QCOMPARE(g.turn, 1);
    QCOMPARE(g.started, 0);
    QCOMPARE(g.winner(), -1);
}

void BoardTest::winner_data()
{
    QTest::addColumn<Stones>("black");
    QTest::addColumn<Stones>("white");
    QTest::addColumn<int>("result");

    QTest::newRow("empty") << Stones{} << Stones{} << -1;
    QTest::newRow("black down a column") << line(3, 0, 0, 1, 5) << Stones{} << 1;
    QTest::newRow("white six across") << Stones{} << line(2, 7, 1, 0, 6) << 0;
    QTest::newRow("black along the bottom edge") << line(10, 14, 1, 0, 5) << Stones{} << 1;
    QTest::newRow("black down the right edge") << line(14, 10, 0, 1, 5) << Stones{} << 1;
    QTest::newRow("black diagonal to the corner") << line(10, 10, 1, 1, 5) << Stones{} << 1;
    QTest::newRow("black diagonal from the top right") << line(14, 0, -1, 1, 5) << Stones{} << 1;
    QTest::newRow("four to the left edge") << line(3, 8, -1, 1, 4) << Stones{} << -1;
    QTest::newRow("four only") << line(4, 4, 1, 1, 4) << Stones{} << -1;
    QTest::newRow("a column does not run into the next")
        << (line(3, 12, 0, 1, 3) + line(4, 0, 0, 1, 2)) << Stones{} << -1;
    QTest::newRow("broken by a gap") << (line(0, 0, 0, 1, 2) + line(0, 3, 0, 1, 3)) << Stones{} << -1;
    QTest::newRow("broken by the other colour")
        << (line(5, 5, 0, 1, 2) + line(5, 8, 0, 1, 2)) << Stones{QPoint(5, 7)} << -1;
    QTest::newRow("both: the earlier column decides") << line(5, 0, 1, 0, 5) << line(2, 10, 0, 1, 5) << 0;
    QTest::newRow("both: black first in scan order") << line(0, 0, 0, 1, 5) << line(2, 10, 0, 1, 5) << 1;
}

void BoardTest::winner()
{
    QFETCH(Stones, black);
    QFETCH(Stones, white);
    QFETCH(int, result);
    game g;
    for (const QPoint& p : black)
        g.place(1, p.x(), p.y());
    for (const QPoint& p : white)
        g.place(0, p.x(), p.y());
    QCOMPARE(g.winner(), result);
}

void BoardTest::nextTurn_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("black") << 1 << 0;
    QTest::newRow("white") << 0 << 1;
}

void BoardTest::nextTurn()
{
    QFETCH(int, from);
    QFETCH(int, to);
    game g;
    g.turn = from;
    g.nextTurn();
    QCOMPARE(g.turn, to);
}

void BoardTest::otherColor()
{
    game g;
    g.myColor = 1;
    QCOMPARE(g.otherColor(), 0);
    g.myColor = 0;
    QCOMPARE(g.otherColor(), 1);
}

void BoardTest::placeAndClear()
{
    game g;
    g.place(1, 7, 3);
    QVERIFY(!g.isFree(7, 3));
    QCOMPARE(g.at(7, 3), 1);
    QVERIFY(g.isFree(3, 7)); // column first, row second
    g.place(0, 7, 3);
    QVERIFY(!g.isFree(7, 3));
    QCOMPARE(g.at(7, 3), 0);

    g.turn = 0;
    g.myColor = 0;
    g.started = 1;
    g.clear();
    QVERIFY(g.isFree(7, 3));
    QCOMPARE(g.turn, 0);
    QCOMPARE(g.myColor, 0);
    QCOMPARE(g.started, 1);
}

void BoardTest::cellAt_data()
{
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<QPoint>("cell");
    QTest::newRow("0,0") << QPoint(0, 0) << true << QPoint(0, 0);
    QTest::newRow("1,1") << QPoint(1, 1) << true << QPoint(0, 0);
    QTest::newRow("31,31") << QPoint(31, 31) << true << QPoint(0, 0);
    QTest::newRow("32,61") << QPoint(32, 61) << true << QPoint(1, 1);
    QTest::newRow("column first") << QPoint(100, 32) << true << QPoint(3, 1);
    QTest::newRow("451,451") << QPoint(451, 451) << true << QPoint(14, 14);
    QTest::newRow("452,100") << QPoint(452, 100) << false << QPoint();
    QTest::newRow("100,453") << QPoint(100, 453) << false << QPoint();
    QTest::newRow("453,453") << QPoint(453, 453) << false << QPoint();
}

void BoardTest::cellAt()
{
    QFETCH(QPoint, pixel);
    QFETCH(bool, inside);
    QFETCH(QPoint, cell);
    const auto c = view::cellAt(pixel.x(), pixel.y());
    QCOMPARE(c.has_value(), inside);
    if (inside)
        QCOMPARE(QPoint(c->x, c->y), cell);
}

void BoardTest::pictures()
{
    TForm1 w;
    QCOMPARE(in(w).boardPicture->image().size(), QSize(454, 454));
    for (tk::Image* stone : {in(w).ui.black, in(w).ui.white}) {
        const QImage& img = stone->picture().image();
        QCOMPARE(img.size(), QSize(26, 26));
        QCOMPARE(img.pixel(0, 25), key);
        int corners = 0;
        for (int y = 0; y < 26; ++y)
            for (int x = 0; x < 26; ++x)
                corners += img.pixel(x, y) == key;
        QCOMPARE(corners, 143);
    }
}

void BoardTest::drawStonesPaintsOnlyTheDisc()
{
    TForm1 w;
    const QImage before = in(w).boardPicture->image().copy();
    in(w).theGame.place(1, 0, 0);
    in(w).theGame.place(0, 14, 14);
    in(w).theGame.place(1, 6, 9);
    in(w).drawStones();
    const QImage after = in(w).boardPicture->image();

    struct Placed { QPoint cell; const QImage& stone; };
    const Placed placed[] = {{{0, 0}, in(w).ui.black->picture().image()},
                             {{14, 14}, in(w).ui.white->picture().image()},
                             {{6, 9}, in(w).ui.black->picture().image()}};
    QImage expected = before.copy();
    for (const Placed& p : placed) {
        const QPoint corner(30 * p.cell.x() + 4, 30 * p.cell.y() + 4);
        for (int y = 0; y < 26; ++y)
            for (int x = 0; x < 26; ++x)
                if (p.stone.pixel(x, y) != key)
                    expected.setPixel(corner + QPoint(x, y), p.stone.pixel(x, y));
    }
    QCOMPARE(after, expected);
    // The stone of cell (14, 14) ends at pixel 449.
    QVERIFY(after.pixel(449, 437) != before.pixel(449, 437));
    QCOMPARE(after.pixel(450, 437), before.pixel(450, 437));
}

void BoardTest::drawStonesTwiceEqualsOnce()
{
    TForm1 w;
    const QImage empty = in(w).boardPicture->image().copy();
    in(w).drawStones();
    QCOMPARE(in(w).boardPicture->image(), empty);

    for (int i = 0; i < 15; ++i)
        in(w).theGame.place(i % 2, i, (i * 7) % 15);
    in(w).drawStones();
    const QImage once = in(w).boardPicture->image().copy();
    in(w).drawStones();
    QCOMPARE(in(w).boardPicture->image(), once);

    // Emptying the model leaves the stones on the picture until the clean board is restored.
    in(w).theGame.clear();
    in(w).drawStones();
    QCOMPARE(in(w).boardPicture->image(), once);
}

void BoardTest::restoreWipesAndLeavesTheLastColumnAndRow()
{
    TForm1 w;
    const QImage art = in(w).boardPicture->image().copy();
    in(w).theGame.place(1, 14, 14);
    in(w).drawStones();
    in(w).showBanner("You have lost the match!");
    // Mark the never-copied column and row: restoring must not touch them.
    QImage& shown = const_cast<QImage&>(in(w).boardPicture->image());
    shown.setPixel(453, 10, qRgb(1, 2, 3));
    shown.setPixel(10, 453, qRgb(4, 5, 6));
    in(w).restoreCleanBoard();

    QImage expected = art.copy();
    expected.setPixel(453, 10, qRgb(1, 2, 3));
    expected.setPixel(10, 453, qRgb(4, 5, 6));
    QCOMPARE(in(w).boardPicture->image(), expected);
}

void BoardTest::banner()
{
    TForm1 w;
    const QImage art = in(w).boardPicture->image().copy();
    in(w).showBanner("Congratulations! You have won.");
    const QImage drawn = in(w).boardPicture->image();
    // A black copy of the 16-point text, and a white one a pixel up and left, without a
    // background box, as drawn with the typeface the test set-up installs.
    const QRect area(20, 200, 414, 48);
    const QImage reference(QFINDTESTDATA("data/banner-won.png"));
    QVERIFY(!reference.isNull());
    QCOMPARE(drawn.copy(area).convertToFormat(reference.format()), reference);
    // Nothing else of the board changed.
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (!area.contains(x, y) && drawn.pixel(x, y) != art.pixel(x, y))
                QFAIL(qPrintable(QString("pixel (%1, %2) outside the banner changed").arg(x).arg(y)));
    QCOMPARE(in(w).boardPicture->canvas().font.color, QColor(Qt::black));
}

void BoardTest::bannerOfEmptyText()
{
    TForm1 w;
    const QImage art = in(w).boardPicture->image().copy();
    in(w).showBanner("");
    QCOMPARE(in(w).boardPicture->image(), art);
}

QTEST_MAIN(BoardTest)
#include "test_board.moc"
