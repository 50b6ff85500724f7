// The engine: its five-in-a-row rule against the board model's, its line shapes kept stone by
// stone against a fresh board, move legality, tactics it must find and forced wins it must
// take away (tables of positions), answering when cancelled, and a whole game against itself.
#include "engine/Board.h"
#include "engine/Engine.h"
#include "engine/Order.h"
#include "game/Game.h"
#include "Tactics.h"

#include <QSet>
#include <QTest>

#include <random>
#include <thread>
#include <vector>

using engine::Black;
using engine::Empty;
using engine::Move;
using engine::White;
using Diagram = QStringList;
using Moves = QList<Move>;

namespace {

using namespace std::chrono_literals;

// Sets up a diagram as in Tactics.h; returns the cells marked as right answers.
Moves setUp(engine::Engine& e, int top, const Diagram& rows, int toMove)
{
    e.newMatch();
    Moves answers;
    for (int y = 0; y < rows.size(); ++y)
        for (int x = 0; x < rows[y].size(); ++x) {
            const QChar c = rows[y][x];
            const Move m{x, top + y};
            if (c == 'X')
                e.place(m, Black);
            else if (c == 'O')
                e.place(m, White);
            else if (c == '*')
                answers << m;
        }
    e.setToMove(toMove);
    return answers;
}

QByteArray show(Move m)
{
    return QByteArray::number(m.x) + "," + QByteArray::number(m.y);
}

// Plays the position out between the side to move and a defender; the winner, or Empty.
int playOut(engine::Engine& attacker, engine::Engine& defender, int moves)
{
    for (int i = 0; i < moves && attacker.winner() == Empty && !attacker.full(); ++i) {
        engine::Engine& e = i % 2 == 0 ? attacker : defender;
        const Move m = e.bestByNodes(200'000);
        if (!attacker.play(m) || !defender.play(m))
            return -2;
    }
    return attacker.winner();
}

} // namespace

class EngineTest : public QObject {
    Q_OBJECT

private slots:
    void fiveInARow_data();
    void fiveInARow();
    void sameRuleAsTheBoardModel();
    void rules_data();
    void rules();
    void renju_data();
    void renju();
    void winsByRule_data();
    void winsByRule();
    void incrementalShapes_data();
    void incrementalShapes();
    void moveOrder_data();
    void moveOrder();
    void orderMirrored();
    void valuesTurned();
    void legality();
    void tactics_data();
    void tactics();
    void defends_data();
    void defends();
    void winsRemembered();
    void noFalseMates_data();
    void noFalseMates();
    void cancelled();
    void threads_data();
    void threads();
    void threadsUntilCancelled();
    void moveTime_data();
    void moveTime();
    void wholeGame();
};

void EngineTest::fiveInARow_data()
{
    QTest::addColumn<Diagram>("rows");
    QTest::addColumn<int>("winner");
    QTest::newRow("four") << Diagram{"XXXX..........."} << -1;
    QTest::newRow("five across") << Diagram{"..XXXXX........"} << Black;
    QTest::newRow("overline") << Diagram{"OOOOOOO........"} << White;
    QTest::newRow("broken") << Diagram{"XXX.XX........."} << -1;
    QTest::newRow("down") << Diagram{"O", "O", "O", "O", "O"} << White;
    QTest::newRow("diagonal") << Diagram{"....X", "...X", "..X", ".X", "X"} << Black;
    QTest::newRow("across the right edge") << Diagram{"...........XXXX", "X"} << -1;
    QTest::newRow("mixed") << Diagram{"XXOXX..........", "OOXOO"} << -1;
}

void EngineTest::fiveInARow()
{
    QFETCH(Diagram, rows);
    QFETCH(int, winner);
    engine::Engine e;
    setUp(e, 10, rows, Black);
    QCOMPARE(e.winner(), winner);
    game g;
    for (int x = 0; x < 15; ++x)
        for (int y = 0; y < 15; ++y)
            g.place(e.at({x, y}), x, y);
    QCOMPARE(g.winner(), winner);
}

using engine::Rule;

void EngineTest::rules_data()
{
    QTest::addColumn<Rule>("rule");
    QTest::addColumn<Diagram>("rows");   // '*': the move played
    QTest::addColumn<int>("toMove");
    QTest::addColumn<int>("winner");
    for (Rule r : {Rule::FiveOrMore, Rule::ExactlyFive, Rule::Renju}) {
        const char* name = r == Rule::FiveOrMore ? "five or more" : r == Rule::ExactlyFive ? "exactly five" : "renju";
        QTest::addRow("%s: black's five", name) << r << Diagram{".XX*XX"} << Black << Black;
        QTest::addRow("%s: white's five", name) << r << Diagram{".OO*OO"} << White << White;
        QTest::addRow("%s: black's five beside a white stone", name) << r << Diagram{"OXX*XXO"} << Black << Black;
        QTest::addRow("%s: a four", name) << r << Diagram{".XX*X."} << Black << -1;
        // An overline wins for both under five or more; only for white under renju, where
        // black's is forbidden and loses; for nobody under exactly five.
        QTest::addRow("%s: black's overline", name) << r << Diagram{".XXX*XX"} << Black
                                                    << (r == Rule::FiveOrMore ? Black : r == Rule::Renju ? White : -1);
        QTest::addRow("%s: white's overline", name) << r << Diagram{".OOO*OO"} << White << (r == Rule::ExactlyFive ? -1 : White);
        QTest::addRow("%s: an overline with a five across it", name) << r << Diagram{
            "....X",
            "....X",
            ".XXX*XX",
            "....X",
            "....X",
        } << Black << Black;
    }
}

// Who wins by a move under each rule.
void EngineTest::rules()
{
    QFETCH(Rule, rule);
    QFETCH(Diagram, rows);
    QFETCH(int, toMove);
    QFETCH(int, winner);
    engine::Engine e;
    e.setRule(rule);
    const Moves at = setUp(e, 5, rows, toMove);
    QCOMPARE(e.winner(), Empty);
    QVERIFY(e.play(at.value(0)));
    QCOMPARE(e.winner(), winner);
}

void EngineTest::renju_data()
{
    QTest::addColumn<int>("top");
    QTest::addColumn<Diagram>("rows");   // '*': the cell asked about
    QTest::addColumn<bool>("forbidden");
    QTest::newRow("a double three") << 5 << Diagram{
        "......X",
        ".....X*X",
        "......X",
    } << true;
    QTest::newRow("split threes") << 4 << Diagram{
        "......X",
        "...............",
        "......X",
        "...X.X*",
        "...............",
    } << true;
    QTest::newRow("a four and a three") << 5 << Diagram{
        "......X",
        "....XX*X",
        "......X",
    } << false;
    QTest::newRow("a double four") << 4 << Diagram{
        "......X",
        "......X",
        "......X",
        "...XXX*O",
        "......O",
    } << true;
    QTest::newRow("a four-four on one line") << 7 << Diagram{".XXX.*.XXX"} << true;
    QTest::newRow("a split four-four on one line") << 7 << Diagram{"..X.X*X.X"} << true;
    QTest::newRow("an open four is one four") << 7 << Diagram{"...XX*X.."} << false;
    QTest::newRow("an overline") << 7 << Diagram{".XXX*XX"} << true;
    QTest::newRow("a five beside an overline's cell") << 7 << Diagram{".XX*XX"} << false;
    QTest::newRow("a five and an open four") << 6 << Diagram{
        "..XXX*X",
        ".....X",
        ".....X",
        ".....X",
    } << false;
    QTest::newRow("a three blocked at both ends is no three") << 5 << Diagram{
        "......X",
        "..O.XX*.O",
        "......X",
    } << false;
    QTest::newRow("a three by the wall is no three") << 5 << Diagram{
        "X",
        "*XX",
        "X",
    } << false;
    // The second three's only straight four is a forbidden point (an overline down the
    // column): it is no three, so there is no double three.
    QTest::newRow("a false double three") << 2 << Diagram{
        "...............",
        "...............",
        ".......X.......",
        ".......X.......",
        "......XX.......",
        "..O.XX*........",
        "......XX.......",
        ".......X.......",
        ".......X.......",
    } << false;
    QTest::newRow("the same with the point allowed") << 2 << Diagram{
        "...............",
        "...............",
        "...............",
        "...............",
        "......XX.......",
        "..O.XX*........",
        "......XX.......",
    } << true;
}

// Black's forbidden moves under renju: the cell judged, playing there, and the search, which
// must never choose a forbidden move (at first, or after the cell asked about is taken away).
void EngineTest::renju()
{
    QFETCH(int, top);
    QFETCH(Diagram, rows);
    QFETCH(bool, forbidden);
    engine::Engine e;
    e.setRule(Rule::Renju);
    const Move m = setUp(e, top, rows, Black).value(0);
    QCOMPARE(e.forbidden(m), forbidden);
    // Under the other rules nothing is forbidden.
    e.setRule(Rule::ExactlyFive);
    QVERIFY(!e.forbidden(m));
    e.setRule(Rule::Renju);
    QCOMPARE(e.forbidden(m), forbidden);
    const Move chosen = e.bestByNodes(20'000);
    QVERIFY2(!e.forbidden(chosen), show(chosen));
    QVERIFY(e.play(m));
    if (forbidden)
        QCOMPARE(e.winner(), White);
    else
        QVERIFY(e.winner() != White);
}

void EngineTest::winsByRule_data()
{
    QTest::addColumn<Rule>("rule");
    QTest::addColumn<Diagram>("rows");   // '*': the winning move, if any
    QTest::addColumn<int>("toMove");
    QTest::newRow("five or more: an overline to make") << Rule::FiveOrMore << Diagram{".XXX*XX"} << Black;
    QTest::newRow("exactly five: no five to make") << Rule::ExactlyFive << Diagram{".XXX.XX"} << Black;
    QTest::newRow("renju: white's overline") << Rule::Renju << Diagram{".OOO*OO"} << White;
    QTest::newRow("renju: no five for black") << Rule::Renju << Diagram{".XXX.XX"} << Black;
    // White's four where black's block would be a double four: under renju black cannot block
    // it; otherwise blocking wins for black.
    const Diagram blocked{
        ".X.............",
        "..O............",
        "...O..X........",
        "....O.X........",
        "......X........",
        "...XXX.O.......",
        "......O........",
    };
    QTest::newRow("renju: a four black may not block") << Rule::Renju << Diagram(blocked).replaceInStrings("......X........", ".....*X........") << White;
    QTest::newRow("five or more: the same four") << Rule::FiveOrMore << blocked << White;
}

// Wins by fours under each rule: the one marked, or none.
void EngineTest::winsByRule()
{
    QFETCH(Rule, rule);
    QFETCH(Diagram, rows);
    QFETCH(int, toMove);
    engine::Engine e;
    e.setRule(rule);
    const Moves win = setUp(e, 2, rows, toMove);
    QCOMPARE(e.winByFours(), win.value(0));
    const Move m = e.bestByNodes(50'000);
    if (!win.isEmpty()) {
        QCOMPARE(m, win.value(0));
        QVERIFY(e.stats().forced);
    }
}

// Random games in random corners of the board until someone makes five: the engine must see
// every five the board model sees, and no other.
void EngineTest::sameRuleAsTheBoardModel()
{
    std::mt19937 random(7);
    engine::Engine e;
    for (int round = 0; round < 300; ++round) {
        const int w = 5 + int(random() % 11), h = 5 + int(random() % 11);
        const int left = int(random() % (16 - w)), top = int(random() % (16 - h));
        e.newMatch(int(random() % 2));
        game g;
        for (int n = 0; n < w * h && e.winner() == Empty; ++n) {
            Move m;
            do
                m = {left + int(random() % w), top + int(random() % h)};
            while (e.at(m) != Empty);
            const int colour = e.toMove();
            QVERIFY(e.play(m));
            g.place(colour, m.x, m.y);
            QCOMPARE(e.toMove(), 1 - colour);
            QCOMPARE(e.winner(), g.winner());
        }
    }
}

void EngineTest::incrementalShapes_data()
{
    QTest::addColumn<engine::detail::Rules>("rules");
    QTest::newRow("five or more") << engine::detail::FiveOrMore;
    QTest::newRow("exactly five") << engine::detail::ExactlyFive;
    QTest::newRow("renju") << engine::detail::Renju;
}

// The line shapes kept up to date stone by stone, stones taken back included (the last one put,
// as the search does, or any other), must be what a board built from scratch with the same
// stones has, under each rule: under exactly five and renju a stone reshapes the cells five
// steps away as well, and under renju black's forbidden points count for nothing.
void EngineTest::incrementalShapes()
{
    using engine::detail::Board;
    QFETCH(engine::detail::Rules, rules);
    std::mt19937 random(3);
    auto kept = std::make_unique<Board>();
    kept->setRules(rules);
    std::vector<int> order;   // the stones on the board, last put last
    for (int step = 0; step < 600; ++step) {
        const int i = Board::cells()[random() % 225];
        if (kept->cell[i] == engine::detail::Free) {
            kept->put(i, int(random() % 2));
            order.push_back(i);
        } else if (random() % 3 == 0) {
            kept->remove(i);
            std::erase(order, i);
        } else if (random() % 2 == 0) {
            kept->remove(order.back());
            order.pop_back();
        }
        if (step % 50 != 49)
            continue;
        auto fresh = std::make_unique<Board>();
        fresh->setRules(rules);
        for (int j : Board::cells())
            if (kept->cell[j] != engine::detail::Free)
                fresh->put(j, kept->cell[j]);
        for (int j : Board::cells()) {
            if (kept->cell[j] != engine::detail::Free)
                continue;
            for (int c = 0; c < 2; ++c) {
                QCOMPARE(QByteArray(reinterpret_cast<const char*>(kept->shape[c][j]), 4),
                         QByteArray(reinterpret_cast<const char*>(fresh->shape[c][j]), 4));
                QCOMPARE(kept->value[c][j], fresh->value[c][j]);
                QCOMPARE(kept->mover[c][j], fresh->mover[c][j]);
            }
        }
        for (int c = 0; c < 2; ++c) {
            QCOMPARE(kept->total[c], fresh->total[c]);
            QCOMPARE(kept->moverTotal[c], fresh->moverTotal[c]);
            for (int t = engine::detail::MakesThree; t < engine::detail::Threats; ++t)
                QCOMPARE(kept->count[c][t], fresh->count[c][t]);
        }
        QCOMPARE(kept->hash, fresh->hash);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(kept->near), sizeof kept->near),
                 QByteArray(reinterpret_cast<const char*>(fresh->near), sizeof fresh->near));
    }
}

void EngineTest::moveOrder_data()
{
    QTest::addColumn<Diagram>("rows");
    QTest::addColumn<int>("toMove");
    QTest::addColumn<bool>("own");   // whose threat the first move makes: the side to move's, or the other's to block
    QTest::addColumn<int>("threat");
    using namespace engine::detail;
    const Diagram fourThree{"....OXXX.......", "...............", "........X......", "........X......", "...O...........", ".....O........."};
    const Diagram openThrees{"...............", ".....XXX.......", "..........O....", "........X......", "........X......", "........X..O...", "......O........"};
    QTest::newRow("own four-three") << fourThree << Black << true << int(MakesFourThree);
    QTest::newRow("the other's four-three blocked") << fourThree << White << false << int(MakesFourThree);
    // Both can make a four-three: the side to move makes its own first.
    Diagram both = fourThree;
    for (const QString& row : fourThree)
        both << QString(row).replace('X', 'x').replace('O', 'X').replace('x', 'O');
    QTest::newRow("own four-three before the other's") << both << Black << true << int(MakesFourThree);
    QTest::newRow("own open four") << openThrees << Black << true << int(MakesOpenFour);
    QTest::newRow("the other's open four blocked") << openThrees << White << false << int(MakesOpenFour);
}

// The fitted order looks at the winning threats first: the side to move's, else the other's.
void EngineTest::moveOrder()
{
    using namespace engine::detail;
    QFETCH(Diagram, rows);
    QFETCH(int, toMove);
    QFETCH(bool, own);
    QFETCH(int, threat);
    auto b = std::make_unique<Board>();
    for (int y = 0; y < rows.size(); ++y)
        for (int x = 0; x < rows[y].size(); ++x)
            if (rows[y][x] != '.')
                b->put(index(x, y + 2), rows[y][x] == 'X' ? Black : White);
    const Order::Recent recent = Order::recent(*b);
    int first = -1, most = -1;
    for (int i : Board::cells())
        if (b->cell[i] == Free && b->near[i])
            if (const int v = order().score(*b, toMove, i, recent); v > most)
                most = v, first = i;
    QVERIFY(first >= 0);
    QCOMPARE(int(b->threat[own ? toMove : toMove ^ 1][first]), threat);
}

// A line looks the same both ways: a position and its mirror image order their moves alike.
void EngineTest::orderMirrored()
{
    using namespace engine::detail;
    const int stones[][2] = {{7, 7}, {8, 7}, {8, 8}, {6, 6}, {9, 9}, {7, 9}, {10, 10}, {5, 8}, {6, 9}, {9, 6}, {7, 8}};
    auto b = std::make_unique<Board>(), m = std::make_unique<Board>();
    int side = Black;
    for (const auto& st : stones) {
        b->put(index(st[0], st[1]), side);
        m->put(index(N - 1 - st[0], st[1]), side);
        side ^= 1;
    }
    const Order::Recent recent = Order::recent(*b), mirrored = Order::recent(*m);
    QSet<int> scores;
    for (int x = 0; x < N; ++x)
        for (int y = 0; y < N; ++y) {
            const int i = index(x, y), j = index(N - 1 - x, y);
            if (b->cell[i] != Free || !b->near[i])
                continue;
            const int v = order().score(*b, side, i, recent);
            QCOMPARE(order().score(*m, side, j, mirrored), v);
            scores.insert(v);
        }
    QVERIFY(scores.size() > 20);
}

// A cell's value depends on its four line shapes, not on which line holds which: a position and
// the same turned a quarter round (across becomes down, and the diagonals change places) value
// every cell alike for both colours.
void EngineTest::valuesTurned()
{
    using namespace engine::detail;
    const int stones[][2] = {{7, 7}, {8, 7}, {8, 8}, {6, 6}, {9, 9}, {7, 9}, {10, 10}, {5, 8}, {6, 9}, {9, 6}, {7, 8}, {4, 7}};
    auto b = std::make_unique<Board>(), t = std::make_unique<Board>();
    int side = Black;
    for (const auto& st : stones) {
        b->put(index(st[0], st[1]), side);
        t->put(index(st[1], N - 1 - st[0]), side);
        side ^= 1;
    }
    QSet<int> values;
    for (int x = 0; x < N; ++x)
        for (int y = 0; y < N; ++y) {
            const int i = index(x, y), j = index(y, N - 1 - x);
            if (b->cell[i] != Free)
                continue;
            for (int c : {Black, White}) {
                QCOMPARE(t->value[c][j], b->value[c][i]);
                QCOMPARE(t->mover[c][j], b->mover[c][i]);
                values.insert(b->mover[c][i]);
            }
        }
    QVERIFY(values.size() > 20);
    for (int c : {Black, White}) {
        QCOMPARE(t->total[c], b->total[c]);
        QCOMPARE(t->moverTotal[c], b->moverTotal[c]);
    }
}

void EngineTest::legality()
{
    engine::Engine e;
    e.newMatch(White);
    QCOMPARE(e.toMove(), White);
    QVERIFY(e.play({7, 7}));
    QCOMPARE(e.at({7, 7}), White);
    QVERIFY(!e.play({7, 7}));
    QVERIFY(!e.play({15, 0}));
    QVERIFY(!e.play({0, -1}));
    QCOMPARE(e.toMove(), Black);

    setUp(e, 0, {"XXXX"}, Black);
    QVERIFY(e.play({4, 0}));
    QCOMPARE(e.winner(), Black);
    QVERIFY(!e.play({0, 5}));
    QCOMPARE(e.bestByNodes(1000), Move{});
    QVERIFY(e.take({2, 0}));
    QCOMPARE(e.winner(), Empty);
    QVERIFY(!e.take({2, 0}));

    // A full board without five: no move left.
    e.newMatch();
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x)
            QVERIFY(e.place({x, y}, (x / 2 + y) % 2 ? Black : White));
    QCOMPARE(e.winner(), Empty);
    QVERIFY(e.full());
    QCOMPARE(e.bestByNodes(1000), Move{});
}

void EngineTest::tactics_data()
{
    QTest::addColumn<int>("top");
    QTest::addColumn<Diagram>("rows");
    QTest::addColumn<int>("toMove");
    QTest::addColumn<bool>("wins");
    for (const tactics::Position& p : tactics::all()) {
        Diagram rows;
        for (const std::string& r : p.rows)
            rows << QString::fromStdString(r);
        QTest::newRow(p.name) << p.top << rows << p.toMove << p.wins;
    }
}

void EngineTest::tactics()
{
    QFETCH(int, top);
    QFETCH(Diagram, rows);
    QFETCH(int, toMove);
    QFETCH(bool, wins);
    engine::Engine e(4), defender(4);
    const Moves answers = setUp(e, top, rows, toMove);
    setUp(defender, top, rows, toMove);
    const Move m = e.bestByNodes(300'000);
    QVERIFY2(answers.contains(m), show(m));
    if (wins) {
        QCOMPARE(playOut(e, defender, 20), toMove);
    }
}

void EngineTest::defends_data()
{
    QTest::addColumn<int>("top");
    QTest::addColumn<Diagram>("rows");
    QTest::addColumn<int>("toMove");
    QTest::addColumn<bool>("threes");
    // The wins by fours of the tactics table, with the other side to move.
    for (const tactics::Position& p : tactics::all()) {
        if (p.kind != tactics::ByFours)
            continue;
        Diagram rows;
        for (const std::string& r : p.rows)
            rows << QString::fromStdString(r).replace('*', '.');
        QTest::newRow(p.name) << p.top << rows << 1 - p.toMove << false;
    }
    QTest::newRow("a four and a three") << 6 << Diagram{
        "...............",
        "...OXXX........",
        "........O......",
        ".....O.X.......",
        ".......X.......",
        "......O........",
    } << White << false;
    QTest::newRow("threes") << 6 << Diagram{
        "...............",
        "...OXXX........",
        "......O.O......",
        "....O..X.......",
        ".......X.......",
        ".......O.......",
    } << White << true;
}

// Positions where the side not to move would have a forced win: the side to move must take it
// away.
void EngineTest::defends()
{
    QFETCH(int, top);
    QFETCH(Diagram, rows);
    QFETCH(int, toMove);
    QFETCH(bool, threes);
    engine::Engine e;
    const auto forcedWin = [&] { return threes ? e.winByThrees() : e.winByFours(); };
    setUp(e, top, rows, 1 - toMove);
    QVERIFY(forcedWin().onBoard());
    setUp(e, top, rows, toMove);
    const Move m = e.bestByNodes(300'000);
    QVERIFY(e.play(m));
    QVERIFY2(!forcedWin().onBoard(), show(m));
}

// The searches for wins by fours remember what they found. A win remembered from a deeper
// search must not turn up where fewer fours were allowed, and a search again still names the
// winning move.
void EngineTest::winsRemembered()
{
    for (const tactics::Position& p : tactics::all()) {
        if (p.kind != tactics::ByFours)
            continue;
        Diagram rows;
        for (const std::string& r : p.rows)
            rows << QString::fromStdString(r);
        int least = 0;   // the fewest plies a fresh engine needs to find the win
        for (int plies = 1; plies <= 29 && least == 0; plies += 2) {
            engine::Engine fresh;
            setUp(fresh, p.top, rows, p.toMove);
            if (fresh.winByFours(plies).onBoard())
                least = plies;
        }
        QVERIFY2(least > 0, p.name);
        engine::Engine e;
        const Moves answers = setUp(e, p.top, rows, p.toMove);
        QVERIFY2(answers.contains(e.winByFours(29)), p.name);
        if (least > 1)
            QVERIFY2(!e.winByFours(least - 2).onBoard(), p.name);
        QVERIFY2(answers.contains(e.winByFours(29)), p.name);
    }
}

void EngineTest::noFalseMates_data()
{
    QTest::addColumn<QString>("moves");
    QTest::addColumn<int>("claims");   // the least budget, of those tried, where the engine claims a win; 0: none
    // Positions where the engine before mate scores were proven claimed a win in as many plies
    // for the side to move but made no five in them against a defender (bench/claims). In "12
    // plies, white" it did not win at all: there its claim was false, and the engine claims
    // nothing there now (nor at 1.6 M positions).
    QTest::newRow("14 plies") << "8,9 9,8 6,9 9,10 6,10 9,9 9,11 6,8 5,9 8,8 7,8 7,7 10,10 9,7 9,6 8,7 6,7" << 400'000;
    QTest::newRow("12 plies") << "9,8 9,5 7,6 10,6 8,7 6,5 8,8 11,7 8,4 7,5 8,5 8,6 6,7 5,8 10,8 11,8 7,7 9,7" << 100'000;
    QTest::newRow("16 plies") << "5,9 9,8 9,5 10,8 8,8 10,9 7,7 10,7 10,6 8,6 8,4 11,7 9,7 7,9 7,5 7,6 6,5 5,5" << 400'000;
    QTest::newRow("10 plies") << "7,9 7,8 6,6 6,9 8,7 5,10 8,8 3,12 4,11 6,7 8,9 8,6" << 400'000;
    QTest::newRow("12 plies, white") << "8,6 7,9 8,8 9,9 6,9 8,10 6,8 7,11 6,12 8,9 9,6 10,6 11,7" << 0;
    QTest::newRow("8 plies") << "5,7 7,5 9,7 7,4 7,7 7,3 7,6 6,7 7,9 7,2 7,1 6,8 9,6 6,6" << 20'000;
}

// Wherever the engine claims a win, at any budget, it wins against a defender (not always by the
// shortest road: after the first moves, the search for wins by threats may find a longer one);
// and it still claims the wins it claimed, so that claiming none cannot pass.
void EngineTest::noFalseMates()
{
    QFETCH(QString, moves);
    QFETCH(int, claims);
    const auto setUp = [&](engine::Engine& e) {
        e.newMatch();
        for (const QString& m : moves.split(' '))
            QVERIFY(e.play({m.section(',', 0, 0).toInt(), m.section(',', 1, 1).toInt()}));
    };
    for (const std::int64_t nodes : {20'000, 100'000, 400'000}) {
        engine::Engine e(5), defender(5);
        setUp(e);
        e.bestByNodes(nodes);
        const int plies = e.stats().mate;
        QVERIFY2(claims == 0 || nodes < claims || plies > 0, qPrintable(QString("no win claimed at %1 positions").arg(nodes)));
        if (plies <= 0)
            continue;
        setUp(e);
        setUp(defender);
        const int side = e.toMove();
        for (int k = 0; k < 60 && e.winner() == Empty; ++k) {
            const Move m = (k % 2 == 0 ? e : defender).bestByNodes(nodes);
            QVERIFY(e.play(m) && defender.play(m));
        }
        QVERIFY2(e.winner() == side, qPrintable(QString("claimed a win in %1 plies at %2 positions").arg(plies).arg(nodes)));
    }
}

// The searches below end by themselves or by a cancel, whatever the clock; one that does not
// stops at these many positions and fails instead of hanging.
constexpr std::int64_t Cap = 20'000'000;

// A cancel flag that is already set: the engine answers at once with a legal move even when
// given an hour.
void EngineTest::cancelled()
{
    engine::Engine e(5);
    setUp(e, 5, {"....O.X", ".....X.", "....XO.", "...O..."}, White);
    const std::atomic<bool> cancel{true};
    const Move m = e.best(1h, &cancel, Cap);
    QVERIFY(m.onBoard());
    QCOMPARE(e.at(m), Empty);
    QVERIFY2(e.stats().nodes < 1000, qPrintable(QString::number(e.stats().nodes)));
}

void EngineTest::threads_data()
{
    QTest::addColumn<int>("threads");
    for (int n : {1, 2, 4})
        QTest::addRow("%d", n) << n;
}

// Level 2 looks three plies deep and no more, so its search ends by itself whatever the clock:
// with helpers searching beside it, it still blocks the open three at one of its ends (a cell
// two away lets the three become an open four, and only the third ply shows it).
void EngineTest::threads()
{
    QFETCH(int, threads);
    engine::Engine e(2);
    e.setThreads(threads);
    for (int k = 0; k < 3; ++k) {
        const Moves answers = setUp(e, 5, {
            "...............",
            "...X.......X...",
            "..*OOO*........",
            "........X......",
            "..X...........O",
        }, Black);
        const Move m = e.best(1h, nullptr, Cap);
        QVERIFY2(answers.contains(m), show(m));
        QCOMPARE(e.stats().depth, 3);
        QVERIFY(e.stats().nodes < Cap);
    }
}

// Four threads on a position with much to search, until a cancel stops them at whatever point:
// the answer is a legal move, and the engine searches again afterwards.
void EngineTest::threadsUntilCancelled()
{
    engine::Engine e(5);
    e.setThreads(4);
    for (int k = 0; k < 2; ++k) {
        setUp(e, 5, {"....O.X", ".....X.", "....XO.", "...O..."}, White);
        std::atomic<bool> cancel{false};
        std::thread stopper([&cancel] {
            std::this_thread::sleep_for(200ms);
            cancel = true;
        });
        const Move m = e.best(1h, &cancel, Cap);
        stopper.join();
        QVERIFY(e.stats().nodes < Cap);
        QVERIFY(m.onBoard());
        QCOMPARE(e.at(m), Empty);
    }
}

void EngineTest::moveTime_data()
{
    QTest::addColumn<int>("turn");     // ms, -1: no limit
    QTest::addColumn<int>("left");     // of the match, ms, -1: no limit
    QTest::addColumn<int>("stones");
    QTest::addColumn<int>("expected");
    QTest::newRow("no limit") << -1 << -1 << 0 << -1;
    QTest::newRow("a turn alone") << 700 << -1 << 30 << 700;
    QTest::newRow("an empty board shares the match over a whole game") << -1 << 24000 << 0 << 1000;
    QTest::newRow("the game is older") << -1 << 24000 << 20 << 24000 / 14;
    QTest::newRow("a long game still keeps some for later") << -1 << 24000 << 120 << 3000;
    QTest::newRow("the turn is shorter than the share") << 800 << 24000 << 120 << 800;
    QTest::newRow("the share is shorter than the turn") << 5000 << 24000 << 0 << 1000;
    QTest::newRow("nothing left") << 5000 << 0 << 10 << 0;
}

// The time a move may take under a turn limit and a match's time: the turn never exceeded, the
// match's time never given all to one move.
void EngineTest::moveTime()
{
    QFETCH(int, turn);
    QFETCH(int, left);
    QFETCH(int, stones);
    QFETCH(int, expected);
    using std::chrono::milliseconds;
    QCOMPARE(engine::moveTime(milliseconds(turn), milliseconds(left), stones).count(), expected);
}

// Two engines play one whole game to a result, with legal moves only, the loser's colour first.
void EngineTest::wholeGame()
{
    engine::Engine a(1), b(2);
    a.seed(1);
    b.seed(2);
    a.newMatch(White);
    b.newMatch(White);
    game g;
    for (int n = 0; n < 225 && a.winner() == Empty; ++n) {
        engine::Engine& e = n % 2 == 0 ? a : b;
        const Move m = e.bestByNodes(20'000);
        const int colour = a.toMove();
        QVERIFY2(a.play(m) && b.play(m), show(m));
        g.place(colour, m.x, m.y);
    }
    QVERIFY(a.winner() != Empty || a.full());
    QCOMPARE(b.winner(), a.winner());
    QCOMPARE(g.winner(), a.winner());
}

QTEST_APPLESS_MAIN(EngineTest)
#include "test_engine.moc"
