// The board model's rules, the click-to-cell mapping and the board picture, checked by pixels.
#include "MainWindowProbe.h"
#include "app/BoardView.h"
#include "game/Game.h"
#include "game/Game.h"
#include "ui_Main.h"

#include <QTest>

using Stones = QList<QPoint>;
// Lets lists of cells be used as table columns; each point holds the column in x and the row in y.
Q_DECLARE_METATYPE(Stones)

namespace {

// Steps from the first cell without checking the board's edges, so the caller must keep all n
// cells within 0 to 14. For example, (14, 0) with step (-1, 1) and n = 5 ends at (10, 4).
Stones line(int x, int y, int dx, int dy, int n)
{
    Stones s;
    for (int i = 0; i < n; ++i)
        s << QPoint(x + i * dx, y + i * dy);
    return s;
}

// The background colour of the stone pictures. Pixels of this colour lie outside the disc and must
// not reach the board when a stone is drawn.
const QRgb key = qRgb(222, 189, 115);

} // namespace

class BoardTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and again before each data row, so settings
    // left by one window don't carry over into the next.
    void init() { settings_.reset(); }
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
    void bannerLegibleOverWhiteStones();
    void marksChangeOnlyTheirStones_data();
    void marksChangeOnlyTheirStones();
    void winningLineIsRinged();
    void bannerLeavesTheLineFree_data();
    void bannerLeavesTheLineFree();

private:
    FreshSettings settings_;
};

namespace {

using Moves = std::vector<Record::Move>;

// Cells are 30 pixels apart and a stone is 26 pixels square, starting 4 pixels in. Column 14 thus
// covers pixels 424 to 449.
QRect stoneArea(int x, int y)
{
    return QRect(30 * x + 4, 30 * y + 4, 26, 26);
}

// The smallest rectangle around every pixel that differs.
QRect changedArea(const QImage& a, const QImage& b)
{
    // Starts as a null rectangle, which uniting ignores, so equal pictures give a null result.
    // Both images must have the same size, as only the first one's is used for the loops.
    QRect changed;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    return changed;
}

// The board picture with the moves' stones, and with their marks.
struct Drawn {
    QImage plain;
    QImage marked;
};

// Draws on the window's own board picture but from a local game, so the window's model stays
// untouched. The clean board comes first because stones of an earlier call would otherwise remain.
Drawn draw(TForm1& w, const Moves& moves, view::Marks marks)
{
    game g;
    for (const Record::Move& m : moves)
        g.place(m.colour, m.x, m.y);
    tk::Picture& board = *in(w).boardPicture;
    in(w).restoreCleanBoard();
    view::drawStones(board.canvas(), g, in(w).ui.black->picture(), in(w).ui.white->picture());
    // A deep copy is taken between the two drawing steps, so that the marks drawn next can't show
    // up in the plain picture.
    Drawn d{board.image().copy(), {}};
    view::drawMarks(board.canvas(), moves, marks);
    d.marked = board.image().copy();
    return d;
}

} // namespace

// Black is colour 1 and has the first turn; -1 from winner() means that nobody has five yet.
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

// The result is 1 for black, 0 for white and -1 for none. A line of more than five also wins, and
// all its cells are expected, as in the row with six.
void BoardTest::winner_data()
{
    QTest::addColumn<Stones>("black");
    QTest::addColumn<Stones>("white");
    QTest::addColumn<int>("result");

    QTest::addColumn<Stones>("winning");

    QTest::newRow("empty") << Stones{} << Stones{} << -1 << Stones{};
    QTest::newRow("black down a column") << line(3, 0, 0, 1, 5) << Stones{} << 1 << line(3, 0, 0, 1, 5);
    QTest::newRow("white six across") << Stones{} << line(2, 7, 1, 0, 6) << 0 << line(2, 7, 1, 0, 6);
    QTest::newRow("black along the bottom edge") << line(10, 14, 1, 0, 5) << Stones{} << 1 << line(10, 14, 1, 0, 5);
    QTest::newRow("black down the right edge") << line(14, 10, 0, 1, 5) << Stones{} << 1 << line(14, 10, 0, 1, 5);
    QTest::newRow("black diagonal to the corner") << line(10, 10, 1, 1, 5) << Stones{} << 1 << line(10, 10, 1, 1, 5);
    // The stones run down to the left, while the expected cells are written from the left end
    // upwards: (10, 4) to (14, 0) are the same five cells.
    QTest::newRow("black diagonal from the top right") << line(14, 0, -1, 1, 5) << Stones{} << 1 << line(10, 4, 1, -1, 5);
    // The four stones end at column 0, so a search that steps past the edge must not find a fifth.
    QTest::newRow("four to the left edge") << line(3, 8, -1, 1, 4) << Stones{} << -1 << Stones{};
    QTest::newRow("four only") << line(4, 4, 1, 1, 4) << Stones{} << -1 << Stones{};
    // Rows 12 to 14 of column 3 and rows 0 and 1 of column 4 would be five in succession if the
    // board were read as one flat array, column after column.
    QTest::newRow("a column does not run into the next")
        << (line(3, 12, 0, 1, 3) + line(4, 0, 0, 1, 2)) << Stones{} << -1 << Stones{};
    QTest::newRow("broken by a gap") << (line(0, 0, 0, 1, 2) + line(0, 3, 0, 1, 3)) << Stones{} << -1 << Stones{};
    QTest::newRow("broken by the other colour")
        << (line(5, 5, 0, 1, 2) + line(5, 8, 0, 1, 2)) << Stones{QPoint(5, 7)} << -1 << Stones{};
    // The board is searched column by column. White's five stands in column 2 and black's begins
    // in column 5, so white is met first; in the next row black's column 0 comes before it.
    QTest::newRow("both: the earlier column decides")
        << line(5, 0, 1, 0, 5) << line(2, 10, 0, 1, 5) << 0 << line(2, 10, 0, 1, 5);
    QTest::newRow("both: black first in scan order")
        << line(0, 0, 0, 1, 5) << line(2, 10, 0, 1, 5) << 1 << line(0, 0, 0, 1, 5);
    // Stones of the winner outside the line are left out; two fives through one stone are both kept.
    QTest::newRow("only the line, not the other stones")
        << (line(4, 2, 1, 1, 5) + line(0, 9, 1, 0, 4) + Stones{QPoint(9, 2)}) << line(6, 12, 1, 0, 3) << 1
        << line(4, 2, 1, 1, 5);
    // Both fives share (5, 7), so the nine distinct cells must each be listed once. The expected
    // list leaves that cell out of the horizontal parts and takes it from the vertical one.
    QTest::newRow("a cross of two fives")
        << (line(3, 7, 1, 0, 5) + line(5, 5, 0, 1, 2) + line(5, 8, 0, 1, 2)) << Stones{} << 1
        << (line(3, 7, 1, 0, 2) + line(5, 5, 0, 1, 5) + line(6, 7, 1, 0, 2));
}

// Stones go straight into the model with no regard to turns, so a table row may hold any position,
// even one with two winners.
void BoardTest::winner()
{
    QFETCH(Stones, black);
    QFETCH(Stones, white);
    QFETCH(int, result);
    QFETCH(Stones, winning);
    game g;
    for (const QPoint& p : black)
        g.place(1, p.x(), p.y());
    for (const QPoint& p : white)
        g.place(0, p.x(), p.y());
    QCOMPARE(g.winner(), result);
    Stones found;
    for (const view::Cell& c : winningLine(g))
        found << QPoint(c.x, c.y);
    // In column order, as the cells are listed.
    std::sort(winning.begin(), winning.end(), [](QPoint a, QPoint b) { return std::pair(a.x(), a.y()) < std::pair(b.x(), b.y()); });
    // List comparison depends on the order, which is why the expected cells were sorted by column
    // and then row. A cell reported twice would fail here too.
    QCOMPARE(found, winning);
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

// The result follows myColor, the player's side, and not whose turn it is.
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
    // The model does not refuse an occupied cell; the new colour replaces the old one. Callers
    // that must keep the rules have to ask isFree first.
    g.place(0, 7, 3);
    QVERIFY(!g.isFree(7, 3));
    QCOMPARE(g.at(7, 3), 0);

    // Turn and started are set away from the values of a new game, so a clear() that reset them
    // would be noticed. It empties the cells only, and a caller starting a new match must set the
    // rest itself.
    g.turn = 0;
    g.myColor = 0;
    g.started = 1;
    g.clear();
    QVERIFY(g.isFree(7, 3));
    QCOMPARE(g.turn, 0);
    QCOMPARE(g.myColor, 0);
    QCOMPARE(g.started, 1);
}

// The rows fit (pixel - 2) / 30 in whole numbers: 31 gives 0, 32 gives 1, 451 gives 14, and 452
// gives 15, which is off the board. Pixels 0 and 1 still belong to the first cell.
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
    // The expected cell of an outside row is only a filler, and the optional must not be read when
    // it is empty.
    if (inside)
        QCOMPARE(QPoint(c->x, c->y), cell);
}

// Pins the sizes and the transparent background that the other pixel tests build on. Of 26 * 26 =
// 676 pixels, 143 carry the background colour, which leaves 533 for the disc.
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

// Builds the expected board by hand, copying only the disc's pixels of each stone onto the earlier
// picture, and then compares every pixel. The cells include two opposite corners, where an offset
// error would show.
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
    // The stone placed last carries the mark of the last move in its middle, and only there.
    const QRect mark(30 * 6 + 4 + 7, 30 * 9 + 4 + 7, 12, 12);
    // The mark's square starts at 191, 281 and leaves 7 pixels on each side of the 26. It must
    // differ from the bare stone; then its pixels are taken over into the expected picture, so the
    // full comparison judges everything else.
    QVERIFY(after.copy(mark) != expected.copy(mark));
    for (int y = mark.top(); y <= mark.bottom(); ++y)
        for (int x = mark.left(); x <= mark.right(); ++x)
            expected.setPixel(x, y, after.pixel(x, y));
    QCOMPARE(after, expected);
    // The stone of cell (14, 14) ends at pixel 449.
    QVERIFY(after.pixel(449, 437) != before.pixel(449, 437));
    // Row 437 is 13 pixels below the stone's top at 424, near its widest part, so the disc reaches
    // its last column there.
    QCOMPARE(after.pixel(450, 437), before.pixel(450, 437));
}

void BoardTest::drawStonesTwiceEqualsOnce()
{
    TForm1 w;
    const QImage empty = in(w).boardPicture->image().copy();
    in(w).drawStones();
    // An empty model must draw nothing at all, neither a stone nor a mark.
    QCOMPARE(in(w).boardPicture->image(), empty);

    // Since 7 and 15 share no factor, the 15 columns get 15 different rows, for example 0, 7, 14,
    // 6. The colours alternate, so both stone pictures are used.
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
    // The picture is 454 pixels wide and high, but restoring covers only 0 to 452. The two odd
    // colours at 453 would vanish if it copied the full size.
    shown.setPixel(453, 10, qRgb(1, 2, 3));
    shown.setPixel(10, 453, qRgb(4, 5, 6));
    in(w).restoreCleanBoard();

    QImage expected = art.copy();
    expected.setPixel(453, 10, qRgb(1, 2, 3));
    expected.setPixel(10, 453, qRgb(4, 5, 6));
    QCOMPARE(in(w).boardPicture->image(), expected);
}

// Compares with a stored picture, so the result depends on the typeface, its size and its
// smoothing. A wanted change to any of these needs a new reference picture.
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
    // Equal pixels in different formats need not compare as equal images, so the drawn part is
    // first brought into the format of the loaded file.
    QCOMPARE(drawn.copy(area).convertToFormat(reference.format()), reference);
    // Nothing else of the board changed.
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (!area.contains(x, y) && drawn.pixel(x, y) != art.pixel(x, y))
                QFAIL(qPrintable(QString("pixel (%1, %2) outside the banner changed").arg(x).arg(y)));
    // The banner uses two text colours on a shared canvas; it must leave the font black for
    // whatever is drawn there next.
    QCOMPARE(in(w).boardPicture->canvas().font.color, QColor(Qt::black));
}

// The draw banner over a board full of white stones: every white letter pixel is edged with
// dark, none touches the white of a stone; away from the letters the stones stay as drawn.
void BoardTest::bannerLegibleOverWhiteStones()
{
    TForm1 w;
    for (int x = 0; x < game::size; ++x)
        for (int y = 0; y < game::size; ++y)
            in(w).theGame.place(0, x, y);
    in(w).drawStones();
    const QImage stones = in(w).boardPicture->image().copy();
    in(w).showBanner("The match is a draw.");
    const QImage drawn = in(w).boardPicture->image();
    const auto luma = [](QRgb c) { return qGray(c); };
    // Hides the helper function of the same name within this test: here it is the region of all
    // stones on the board, not the square of one cell.
    const QRegion stoneArea = view::stoneArea(in(w).theGame);
    int letters = 0, dark = 0, bare = 0;
    // The outermost pixels are skipped so that all four neighbours of each pixel exist.
    for (int y = 1; y < drawn.height() - 1; ++y)
        for (int x = 1; x < drawn.width() - 1; ++x) {
            if (drawn.pixel(x, y) == stones.pixel(x, y))
                continue;
            if (luma(drawn.pixel(x, y)) < 80)
                ++dark;
            // The letters' own pixels, not the edges that smoothing mixes with the stone.
            if (luma(drawn.pixel(x, y)) < 250)
                continue;
            ++letters;
            // A neighbour counts as bare when it belongs to a stone, was left unchanged by the
            // banner and is bright, at 200 or more. One such pixel would let a letter run into the
            // stone.
            for (const QPoint n : {QPoint(x - 1, y), QPoint(x + 1, y), QPoint(x, y - 1), QPoint(x, y + 1)})
                if (stoneArea.contains(n) && drawn.pixel(n) == stones.pixel(n) && luma(stones.pixel(n)) >= 200)
                    ++bare;
        }
    // Guards the next check, which would also hold if no letters had been drawn at all.
    QVERIFY2(letters > 200, qPrintable(QString::number(letters)));
    QCOMPARE(bare, 0);
    QVERIFY2(dark > letters, qPrintable(QString("%1 dark pixels round %2 of letters").arg(dark).arg(letters)));
}

// Empty text must leave no trace, so the banner may not draw a background of its own.
void BoardTest::bannerOfEmptyText()
{
    TForm1 w;
    const QImage art = in(w).boardPicture->image().copy();
    in(w).showBanner("");
    QCOMPARE(in(w).boardPicture->image(), art);
}

void BoardTest::marksChangeOnlyTheirStones_data()
{
    QTest::addColumn<bool>("last");
    QTest::addColumn<bool>("numbers");
    QTest::newRow("the last move") << true << false;
    QTest::newRow("numbers") << false << true;
    QTest::newRow("numbers with the last move") << true << true;
    QTest::newRow("nothing") << false << false;
}

void BoardTest::marksChangeOnlyTheirStones()
{
    QFETCH(bool, last);
    QFETCH(bool, numbers);
    TForm1 w;
    // Both colours appear, with two stones in corners of the board, and the last move is at (14,
    // 0). The order matters, as the list also gives the numbers.
    const Moves moves{{1, 7, 7}, {0, 8, 7}, {1, 0, 14}, {0, 14, 0}};
    const Drawn d = draw(w, moves, {last, numbers});
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const QRect area = stoneArea(moves[i].x, moves[i].y);
        // Numbers mark all the stones, the other option only the final one. With four moves and
        // only the last marked, i = 3 is the one index for which this is true.
        const bool marked = numbers || (last && i + 1 == moves.size());
        QCOMPARE(d.marked.copy(area) != d.plain.copy(area), marked);
    }
    // Outside the stones nothing changed.
    QImage outside = d.marked.copy();
    // Puts the plain pixels back inside each stone's square, so any difference that is left must
    // lie outside the stones.
    for (const Record::Move& m : moves) {
        const QRect area = stoneArea(m.x, m.y);
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                outside.setPixel(x, y, d.plain.pixel(x, y));
    }
    QCOMPARE(outside, d.plain);
    // Drawing the stones again wipes the marks: the mark of an earlier last move goes.
    if (last && !numbers) {
        Moves more = moves;
        more.push_back({1, 3, 3});
        const Drawn next = draw(w, more, {last, numbers});
        QCOMPARE(next.marked.copy(stoneArea(14, 0)), next.plain.copy(stoneArea(14, 0)));
        // Intersecting with the new stone's square must not shrink the changed area, which means
        // that it lies wholly inside the square.
        QCOMPARE(changedArea(next.plain, next.marked) & stoneArea(3, 3), changedArea(next.plain, next.marked));
    }
}

void BoardTest::winningLineIsRinged()
{
    TForm1 w;
    const Moves moves{{1, 3, 3}, {0, 9, 9}, {1, 4, 4}, {0, 9, 10}, {1, 5, 5}, {0, 9, 11}, {1, 6, 6}, {0, 9, 12}, {1, 7, 7}};
    // Both kinds of marks are off, so any later difference comes from drawLine alone.
    const Drawn d = draw(w, moves, {false, false});
    tk::Picture& board = *in(w).boardPicture;
    const std::vector<view::Cell> line{{3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}};
    view::drawLine(board.canvas(), line);
    const QImage ringed = board.image();
    QRect around;
    for (const view::Cell& c : line) {
        // A ring may reach 2 pixels past the stone on each side, making 30 in all, the distance
        // between cells. It therefore can't touch the square of a neighbouring stone.
        const QRect area = stoneArea(c.x, c.y).adjusted(-2, -2, 2, 2);
        QVERIFY(ringed.copy(area) != d.plain.copy(area));
        around |= area;
    }
    // The united area is one square round the whole diagonal, from pixel 92 to 241 both ways. It
    // also covers cells beside the line, so this check only bounds the change from outside.
    QVERIFY(around.contains(changedArea(d.plain, ringed)));
    // White's stones beside it keep their pixels.
    QCOMPARE(ringed.copy(stoneArea(9, 10)), d.plain.copy(stoneArea(9, 10)));
}

void BoardTest::bannerLeavesTheLineFree_data()
{
    QTest::addColumn<Stones>("line");
    QTest::addColumn<int>("top");
    // A banner 300 pixels wide and 22 high: from x 75 to 376.
    QTest::newRow("no line") << Stones{} << 219;
    // Tops are 30 pixels apart, one per board row, with 219 for the middle row 7. The nearest row
    // free of the line is taken, and the one above when two are equally near: here 189 for row 6,
    // not 249 for row 8.
    QTest::newRow("across the middle row") << line(5, 7, 1, 0, 5) << 189;
    QTest::newRow("down to the middle row") << line(7, 3, 0, 1, 5) << 249;
    // Rows 5 to 9 are taken, so rows 4 and 10 are equally near and the upper one gives 4 * 30 + 9
    // = 129.
    QTest::newRow("down through the middle") << line(7, 5, 0, 1, 5) << 129;
    // Columns 0 and 13 cover pixels 4 to 29 and 394 to 419. Both miss the banner sideways, so
    // sharing its rows doesn't move it.
    QTest::newRow("beside the banner's ends") << line(0, 5, 0, 1, 5) + line(13, 5, 0, 1, 5) << 219;
    QTest::newRow("a long diagonal") << line(3, 3, 1, 1, 9) << 69;
    // Built by a function called on the spot, as ten lines are needed. With rows 0 to 9 taken
    // nothing above is free, and row 10 gives 309.
    QTest::newRow("top rows full, bottom free") << [] {
        Stones s;
        for (int y = 0; y < 10; ++y)
            s += line(5, y, 1, 0, 5);
        return s;
    }() << 309;
}

void BoardTest::bannerLeavesTheLineFree()
{
    QFETCH(Stones, line);
    QFETCH(int, top);
    std::vector<view::Cell> cells;
    for (const QPoint& p : line)
        cells.push_back({p.x(), p.y()});
    QCOMPARE(view::bannerTopFor(300, 22, cells), top);
}

// The tests create real windows, so they need the application object that this macro sets up.
QTEST_MAIN(BoardTest)
#include "test_board.moc"
