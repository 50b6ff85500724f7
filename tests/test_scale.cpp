// The board picture on a screen Qt scales (QT_SCALE_FACTOR): CTest runs this program at 1x,
// 1.5x and 2x. Above 1x the pictures are the 2x art, drawn pixel for pixel, and clicks still
// map to the cells the player sees.
#include "MainWindowProbe.h"
#include "app/BoardView.h"
#include "ui_Main.h"

#include <QAccessible>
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
    void boardSizeAndCoordinates_data();
    void boardSizeAndCoordinates();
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

void ScaleTest::boardSizeAndCoordinates_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<bool>("coordinates");
    for (const char* size : {"100", "150", "200"})
        for (const bool coordinates : {false, true})
            QTest::addRow("%s%%%s", size, coordinates ? ", coordinates" : "") << QString(size) << coordinates;
}

// Match > Board size and Match > Show coordinates: the board grows (from the 2x art above 1x),
// the window round it; clicks, the keyboard and the screen reader's words follow; both are
// remembered.
void ScaleTest::boardSizeAndCoordinates()
{
    QFETCH(QString, size);
    QFETCH(bool, coordinates);
    const qreal zoom = size.toInt() / 100.0;
    const int margin = coordinates ? view::coordinatesMargin : 0;
    {
        TForm1 w;
        w.findChild<QAction*>("Size" + size)->trigger();
        in(w).ui.Coordinates1->setChecked(coordinates);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        view::BoardWidget* board = in(w).ui.im;
        const int side = qRound((454 + margin) * zoom);
        QCOMPARE(board->size(), QSize(side, side));
        const QImage& picture = in(w).boardPicture->image();
        QCOMPARE(picture.devicePixelRatio(), qApp->devicePixelRatio() * zoom > 1 ? 2.0 : 1.0);
        QCOMPARE(picture.size() / picture.devicePixelRatio(), QSize(454, 454));
        // Everything below the board moved down and widened with it.
        QCOMPARE(w.centralWidget()->size(), QSize(side, 607 + side - 454));
        QCOMPARE(in(w).ui.status->geometry(), QRect(0, 581 + side - 454, side, 26));
        QCOMPARE(in(w).ui.SpeedButton1->geometry().right(), side - 2);

        // A click on a cell's middle, as the player sees it, is that cell; the margin is none.
        QSignalSpy pressed(board, &tk::Image::mouseDown);
        const auto shown = [&](int index) { return int((view::centre(index) + margin) * zoom); };
        QTest::mouseClick(board, Qt::LeftButton, {}, QPoint(shown(3), shown(11)));
        QTest::mouseClick(board, Qt::LeftButton, {}, QPoint(shown(14), shown(0)));
        QTest::mouseClick(board, Qt::LeftButton, {}, QPoint(int(margin * zoom / 2), shown(5)));
        QCOMPARE(pressed.size(), 3);
        QList<QPoint> cells;
        for (const QList<QVariant>& p : pressed) {
            const auto c = view::cellAt(p[2].toInt(), p[3].toInt());
            cells << (c ? QPoint(c->x, c->y) : QPoint(-1, -1));
        }
        QCOMPARE(cells, (QList<QPoint>{{3, 11}, {14, 0}, coordinates ? QPoint(-1, -1) : QPoint(0, 5)}));

        // The keyboard's cursor, and what a screen reader hears of it and of the board.
        QVERIFY(board->hasFocus());
        QTest::keyClick(board, Qt::Key_Right);
        QVERIFY(board->showsCursor());
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(board);
        QCOMPARE(a->text(QAccessible::Name), QString("Board"));
        QCOMPARE(a->text(QAccessible::Description), coordinates ? QString("I8, empty") : QString("column 9, row 8, empty"));
        in(w).theGame.place(1, 7, 8);
        in(w).drawStones();
        QCOMPARE(board->accessibleDescription(),
                 coordinates ? QString("Black played H9.") : QString("Black played column 8, row 9."));

        // The labels are drawn in the margin, left of and above the picture.
        const QImage grab = board->grab().toImage();
        const QRgb background = grab.pixel(0, 0);
        int labelled = 0;
        for (int y = 0; y < grab.height(); ++y)
            for (int x = 0; x < grab.width(); ++x)
                labelled += (x < margin * zoom * grab.devicePixelRatio() || y < margin * zoom * grab.devicePixelRatio()) &&
                            grab.pixel(x, y) != background;
        QCOMPARE(labelled > 100, coordinates);
    }
    TForm1 next;
    QVERIFY(next.findChild<QAction*>("Size" + size)->isChecked());
    QCOMPARE(in(next).ui.Coordinates1->isChecked(), coordinates);
    QCOMPARE(in(next).ui.im->width(), qRound((454 + margin) * zoom));
}

QTEST_MAIN(ScaleTest)
#include "test_scale.moc"
