// The board picture on a screen Qt scales (QT_SCALE_FACTOR): CTest runs this program at 1x,
// 1.5x and 2x. Above 1x the pictures are the 2x art, drawn pixel for pixel, and clicks still
// map to the cells the player sees.
#include "MainWindowProbe.h"
#include "app/BoardView.h"
#include "ui_Main.h"

#include <QSignalSpy>
#include <QTest>

namespace {

const QRgb key = qRgb(222, 189, 115);

// The device pixel ratio the pictures must have on this screen: the art exists at 1x and 2x.
int pictureRatio()
{
    return qApp->devicePixelRatio() > 1 ? 2 : 1;
}

QString art(const char* name)
{
    return QString(":/%1%2.png").arg(name, pictureRatio() == 2 ? "@2x" : "");
}

QRect changedArea(const QImage& before, const QImage& after)
{
    QRect changed;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    return changed;
}

} // namespace

class ScaleTest : public QObject {
    Q_OBJECT

private slots:
    void init() { settings_.reset(); }
    void initTestCase();
    void pictures();
    void stonesAreTheArtPixelForPixel();
    void restoreBringsBackTheArt();
    void bannerIsDrawnAtTheScreensSize();
    void clickMapsToTheSameCell_data();
    void clickMapsToTheSameCell();

private:
    FreshSettings settings_;
};

void ScaleTest::initTestCase()
{
    // The scale CTest asks for is the one the screen has.
    QCOMPARE(qApp->devicePixelRatio(), qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble());
}

void ScaleTest::pictures()
{
    const int r = pictureRatio();
    TForm1 w;
    const QImage& board = in(w).boardPicture->image();
    QCOMPARE(board.size(), QSize(454, 454) * r);
    QCOMPARE(board.devicePixelRatio(), qreal(r));
    QCOMPARE(board, QImage(art("board")).convertToFormat(board.format()));
    for (tk::Image* stone : {in(w).ui.black, in(w).ui.white}) {
        const tk::Picture& p = stone->picture();
        QCOMPARE(p.image().size(), QSize(26, 26) * r);
        QCOMPARE(p.keyed().devicePixelRatio(), qreal(r));
        QCOMPARE(p.image().pixel(0, 26 * r - 1), key);
    }
}

void ScaleTest::stonesAreTheArtPixelForPixel()
{
    const int r = pictureRatio();
    TForm1 w;
    const QImage before = in(w).boardPicture->image().copy();
    struct Placed { int colour; QPoint cell; };
    const Placed placed[] = {{1, {0, 0}}, {0, {14, 14}}, {1, {6, 9}}, {0, {7, 0}}};
    for (const Placed& p : placed)
        in(w).theGame.place(p.colour, p.cell.x(), p.cell.y());
    in(w).drawStones();

    const QImage black(art("black")), white(art("white"));
    QImage expected = before.copy();
    for (const Placed& p : placed) {
        const QImage& stone = p.colour == 1 ? black : white;
        const QPoint at((30 * p.cell.x() + 4) * r, (30 * p.cell.y() + 4) * r);
        for (int y = 0; y < stone.height(); ++y)
            for (int x = 0; x < stone.width(); ++x)
                if (stone.pixel(x, y) != key)
                    expected.setPixel(at + QPoint(x, y), stone.pixel(x, y));
    }
    // The stone placed last carries the mark of the last move in its middle, and only there.
    const QImage& drawn = in(w).boardPicture->image();
    const QRect mark((30 * 7 + 4 + 7) * r, (30 * 0 + 4 + 7) * r, 12 * r, 12 * r);
    QVERIFY(drawn.copy(mark) != expected.copy(mark));
    for (int y = mark.top(); y <= mark.bottom(); ++y)
        for (int x = mark.left(); x <= mark.right(); ++x)
            expected.setPixel(x, y, drawn.pixel(x, y));
    QCOMPARE(drawn, expected);
}

void ScaleTest::restoreBringsBackTheArt()
{
    const int r = pictureRatio();
    TForm1 w;
    const QImage art = in(w).boardPicture->image().copy();
    in(w).theGame.place(1, 14, 14);
    in(w).drawStones();
    in(w).showBanner("You have lost the match!");
    in(w).restoreCleanBoard();
    // Everything up to logical pixel 452 comes back; the last column and row are never copied.
    const QRect clean(0, 0, 453 * r, 453 * r);
    QCOMPARE(in(w).boardPicture->image().copy(clean), art.copy(clean));
}

void ScaleTest::bannerIsDrawnAtTheScreensSize()
{
    const int r = pictureRatio();
    const std::string text = "Congratulations! You have won.";
    TForm1 w;
    const QImage art = in(w).boardPicture->image().copy();
    in(w).showBanner(text);
    const QRect drawn = changedArea(art, in(w).boardPicture->image());

    // The same banner on a 1x picture.
    tk::Picture flat(QImage(":/board.png"));
    tk::Canvas& c = flat.canvas();
    c.font.size = 16;
    const int half = c.textWidth(text) / 2;
    c.textOut(226 - half, 220, text);
    c.font.color = Qt::white;
    c.textOut(225 - half, 219, text);
    const QRect at1x = changedArea(QImage(":/board.png").convertToFormat(QImage::Format_RGB32), flat.image());
    QVERIFY(at1x.width() > 100);

    // Scaled by the ratio, give or take the glyphs' own rounding.
    const int slack = 3 * r;
    QVERIFY2(std::abs(drawn.left() - at1x.left() * r) <= slack, qPrintable(QString::number(drawn.left())));
    QVERIFY2(std::abs(drawn.top() - at1x.top() * r) <= slack, qPrintable(QString::number(drawn.top())));
    QVERIFY2(std::abs(drawn.width() - at1x.width() * r) <= 4 * slack, qPrintable(QString::number(drawn.width())));
    QVERIFY2(std::abs(drawn.height() - at1x.height() * r) <= slack, qPrintable(QString::number(drawn.height())));

    // Drawn at the scaled font size, not enlarged from 1x: the letters' edges do not all
    // fall on whole 2 x 2 blocks.
    if (r == 2) {
        const QImage& img = in(w).boardPicture->image();
        int split = 0;
        for (int y = drawn.top() & ~1; y < drawn.bottom(); y += 2)
            for (int x = drawn.left() & ~1; x < drawn.right(); x += 2) {
                const QRgb p = img.pixel(x, y);
                split += img.pixel(x + 1, y) != p || img.pixel(x, y + 1) != p || img.pixel(x + 1, y + 1) != p;
            }
        QVERIFY(split > 100);
    }
}

void ScaleTest::clickMapsToTheSameCell_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<QPoint>("cell");
    QTest::newRow("top-left margin") << QPoint(1, 1) << true << QPoint(0, 0);
    QTest::newRow("end of the first cell") << QPoint(31, 31) << true << QPoint(0, 0);
    QTest::newRow("start of the second") << QPoint(32, 61) << true << QPoint(1, 1);
    QTest::newRow("column first") << QPoint(100, 32) << true << QPoint(3, 1);
    QTest::newRow("middle") << QPoint(227, 227) << true << QPoint(7, 7);
    QTest::newRow("last cell") << QPoint(451, 451) << true << QPoint(14, 14);
    QTest::newRow("right margin") << QPoint(452, 100) << false << QPoint();
    QTest::newRow("bottom margin") << QPoint(100, 453) << false << QPoint();
}

void ScaleTest::clickMapsToTheSameCell()
{
    QFETCH(QPoint, at);
    QFETCH(bool, inside);
    QFETCH(QPoint, cell);
    TForm1 w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QSignalSpy pressed(in(w).ui.im, &tk::Image::mouseDown);
    QTest::mouseClick(in(w).ui.im, Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(pressed.size(), 1);
    const auto c = view::cellAt(pressed[0][2].toInt(), pressed[0][3].toInt());
    QCOMPARE(c.has_value(), inside);
    if (inside)
        QCOMPARE(QPoint(c->x, c->y), cell);
}

QTEST_MAIN(ScaleTest)
#include "test_scale.moc"
