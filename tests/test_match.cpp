// The rules of play: whose turn, free cells, the end of a match and the requests for the next.
#include "game/Match.h"

#include <QTest>

class MatchTest : public QObject {
    Q_OBJECT

private slots:
    void movesOnlyInTurnOnFreeCellsDuringAMatch_data();
    void movesOnlyInTurnOnFreeCellsDuringAMatch();
    void fiveEndsTheMatch();
    void theBoardKeepsTheMovesInOrder();
    void takeBack_data();
    void takeBack();
    void undoTakesBackAPair_data();
    void undoTakesBackAPair();
    void aFullBoardIsADraw();
    void requestsForTheNextMatch_data();
    void requestsForTheNextMatch();
};

using Moves = std::vector<Stone>;

namespace {

// A match as the host sees it: black, to move.
struct Fixture {
    game g;
    Match m{g};
    Fixture()
    {
        m.chooseSide(1);
        m.greet();
    }
    void fiveForBlack()
    {
        for (int y = 0; y < 5; ++y)
            g.place(1, 2, y);
        m.settle();
    }
    // Pairs of columns whose colours swap from row to row: no five anywhere. The cell at
    // column 13, row 14 (white's) may be left free.
    void fullWithoutFive(bool lastFree = false)
    {
        for (int x = 0; x < game::size; ++x)
            for (int y = 0; y < game::size; ++y)
                if (!lastFree || x != 13 || y != 14)
                    g.place((x / 2 + y) % 2, x, y);
    }
};

} // namespace

void MatchTest::movesOnlyInTurnOnFreeCellsDuringAMatch_data()
{
    QTest::addColumn<bool>("own");
    QTest::addColumn<int>("turn");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("over");
    QTest::addColumn<bool>("placed");

    QTest::newRow("own, in turn") << true << 1 << 4 << 9 << false << true;
    QTest::newRow("own, out of turn") << true << 0 << 4 << 9 << false << false;
    QTest::newRow("own, taken cell") << true << 1 << 7 << 7 << false << false;
    QTest::newRow("own, off the board") << true << 1 << 15 << 0 << false << false;
    QTest::newRow("own, match over") << true << 1 << 4 << 9 << true << false;
    QTest::newRow("peer, in turn") << false << 0 << 14 << 14 << false << true;
    QTest::newRow("peer, out of turn") << false << 1 << 4 << 9 << false << false;
    QTest::newRow("peer, taken cell") << false << 0 << 7 << 7 << false << false;
    QTest::newRow("peer, below the board") << false << 0 << 0 << -1 << false << false;
    QTest::newRow("peer, match over") << false << 0 << 4 << 9 << true << false;
}

void MatchTest::movesOnlyInTurnOnFreeCellsDuringAMatch()
{
    QFETCH(bool, own);
    QFETCH(int, turn);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(bool, over);
    QFETCH(bool, placed);
    Fixture f;
    f.g.place(0, 7, 7);
    if (over) {
        f.fiveForBlack();
        QVERIFY(f.m.over());
    }
    f.g.turn = turn;
    const int mover = own ? 1 : 0;
    QCOMPARE(own ? f.m.playOwn(x, y) : f.m.playPeer(x, y), placed);
    QCOMPARE(f.g.turn, placed ? 1 - turn : turn);
    if (placed)
        QCOMPARE(f.g.at(x, y), mover);
    QCOMPARE(f.g.at(7, 7), 0);
}

void MatchTest::fiveEndsTheMatch()
{
    Fixture f;
    for (int x = 0; x < 4; ++x)
        f.g.place(0, x, 0);
    QCOMPARE(f.m.settle(), -1);
    QVERIFY(!f.m.over());
    f.g.turn = 0;
    QVERIFY(f.m.playPeer(4, 0));
    QCOMPARE(f.m.settle(), 0);
    QVERIFY(f.m.over());
    // The loser is to move when the next match starts, on an empty board.
    f.m.newMatch();
    QVERIFY(!f.m.over());
    QVERIFY(f.g.isFree(0, 0));
    QCOMPARE(f.g.turn, 1);
}

void MatchTest::theBoardKeepsTheMovesInOrder()
{
    Fixture f;
    QVERIFY(f.g.moves().empty());
    QVERIFY(f.m.playOwn(7, 7));
    QVERIFY(!f.m.playOwn(8, 8)); // out of turn: not recorded
    QVERIFY(f.m.playPeer(0, 14));
    QCOMPARE(f.g.moves(), (std::vector<Stone>{{1, 7, 7}, {0, 0, 14}}));
    QVERIFY(!f.g.full());
    // The next match starts with no moves.
    f.m.newMatch();
    QVERIFY(f.g.moves().empty());
    f.fullWithoutFive();
    QVERIFY(f.g.full());
    QCOMPARE(int(f.g.moves().size()), game::size * game::size);
    QCOMPARE(f.g.moves().back(), (Stone{(7 + 14) % 2, 14, 14}));
}

void MatchTest::undoTakesBackAPair_data()
{
    QTest::addColumn<Moves>("moves");
    QTest::addColumn<int>("colour");
    QTest::addColumn<bool>("over");
    QTest::addColumn<int>("taken");
    QTest::newRow("nothing played") << Moves{} << 1 << false << 0;
    QTest::newRow("black, the peer thinks") << Moves{{1, 7, 7}} << 1 << false << 0;
    QTest::newRow("black, answered") << Moves{{1, 7, 7}, {0, 8, 8}} << 1 << false << 2;
    QTest::newRow("white, only the peer's first move") << Moves{{1, 7, 7}} << 0 << false << 0;
    QTest::newRow("white, the peer thinks") << Moves{{1, 7, 7}, {0, 8, 8}} << 0 << false << 0;
    QTest::newRow("white, answered") << Moves{{1, 7, 7}, {0, 8, 8}, {1, 9, 9}} << 0 << false << 2;
    QTest::newRow("the match is over") << Moves{{1, 0, 0}, {0, 8, 8}, {1, 0, 1}, {0, 8, 9}, {1, 0, 2}, {0, 8, 10}, {1, 0, 3}, {0, 8, 11}, {1, 0, 4}} << 1 << true << 0;
}

// The pair Undo takes back, and that taking it back leaves the player to move.
void MatchTest::undoTakesBackAPair()
{
    QFETCH(Moves, moves);
    QFETCH(int, colour);
    QFETCH(bool, over);
    QFETCH(int, taken);
    game g;
    Match m(g);
    m.chooseSide(colour);
    m.greet();
    for (const Stone& s : moves) {
        g.place(s.colour, s.x, s.y);
        g.nextTurn();
    }
    m.settle();
    QCOMPARE(m.over(), over);
    QCOMPARE(m.undoable(), taken);
    if (taken == 0)
        return;
    QVERIFY(m.takeBack(taken));
    QCOMPARE(g.moves(), Moves(moves.begin(), moves.end() - taken));
    QCOMPARE(g.turn, colour);
}

void MatchTest::aFullBoardIsADraw()
{
    Fixture f;
    f.fullWithoutFive(true);
    QCOMPARE(f.m.settle(), -1);
    QVERIFY(!f.m.over());
    f.g.turn = 0;
    QVERIFY(f.m.playPeer(13, 14));
    QCOMPARE(f.m.settle(), -1);
    QVERIFY(f.m.over());
    QVERIFY(!f.m.playOwn(0, 0));
    // The next match starts with the turn the last move passed on.
    f.m.newMatch();
    QVERIFY(!f.m.over());
    QCOMPARE(f.g.turn, 1);
}

void MatchTest::takeBack_data()
{
    QTest::addColumn<int>("moves");
    QTest::addColumn<bool>("over");
    QTest::addColumn<bool>("done");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("turn");
    QTest::newRow("a pair") << 2 << false << true << 1 << 0;
    QTest::newRow("one") << 1 << false << true << 2 << 1;
    QTest::newRow("all") << 3 << false << true << 0 << 1;
    QTest::newRow("none") << 0 << false << true << 3 << 0;
    QTest::newRow("more than played") << 4 << false << false << 3 << 0;
    QTest::newRow("after the end") << 2 << true << false << 3 << 0;
}

void MatchTest::takeBack()
{
    QFETCH(int, moves);
    QFETCH(bool, over);
    QFETCH(bool, done);
    QFETCH(int, left);
    QFETCH(int, turn);
    Fixture f;
    QVERIFY(f.m.playOwn(7, 7));
    QVERIFY(f.m.playPeer(8, 8));
    QVERIFY(f.m.playOwn(9, 9));
    if (over) {
        // The end as settle() finds it, with the moves kept as they are.
        game five;
        for (int y = 0; y < 5; ++y)
            five.place(1, 0, y);
        Match ended(five);
        ended.settle();
        QVERIFY(ended.over());
        QVERIFY(!ended.takeBack(moves));
        QCOMPARE(five.moves().size(), std::size_t(5));
        return;
    }
    QCOMPARE(f.m.takeBack(moves), done);
    const std::vector<Stone> played{{1, 7, 7}, {0, 8, 8}, {1, 9, 9}};
    QCOMPARE(f.g.moves(), std::vector<Stone>(played.begin(), played.begin() + left));
    QCOMPARE(f.g.turn, turn);
    for (std::size_t i = 0; i < played.size(); ++i)
        QCOMPARE(f.g.at(played[i].x, played[i].y), int(i) < left ? played[i].colour : -1);
    // The cells taken back can be played again.
    if (done && left < 3)
        QVERIFY(turn == 1 ? f.m.playOwn(played[std::size_t(left)].x, played[std::size_t(left)].y)
                          : f.m.playPeer(played[std::size_t(left)].x, played[std::size_t(left)].y));
}

// Steps: "win" ends a match, "draw" fills the board without five, "ask" is this side's request, "peer" the peer's (its result in
// the column "acted": '1' cleared the board, '0' did nothing).
void MatchTest::requestsForTheNextMatch_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("acted");

    QTest::newRow("peer asks") << QStringList{"win", "peer"} << "1";
    QTest::newRow("peer asks after a draw") << QStringList{"draw", "peer"} << "1";
    // A peer's request during play would wipe the match: refused.
    QTest::newRow("peer asks mid-match") << QStringList{"peer"} << "0";
    QTest::newRow("peer asks again after the next match started") << QStringList{"win", "peer", "peer"} << "10";
    QTest::newRow("requests cross") << QStringList{"win", "ask", "peer"} << "0";
    QTest::newRow("a stale request after crossing ones") << QStringList{"win", "ask", "peer", "peer"} << "00";
    // A peer that answers no request of ours: the next match's request is its own.
    QTest::newRow("our request went unanswered") << QStringList{"win", "ask", "win", "peer"} << "1";
    QTest::newRow("our request before the match ended") << QStringList{"ask", "win", "peer"} << "1";
}

void MatchTest::requestsForTheNextMatch()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, acted);
    Fixture f;
    QString seen;
    for (const QString& step : steps) {
        if (step == "win") {
            f.m.newMatch();
            f.fiveForBlack();
        } else if (step == "draw") {
            f.m.newMatch();
            f.fullWithoutFive();
            f.m.settle();
        } else if (step == "ask") {
            f.m.newMatch();
            QVERIFY(!f.m.over());
            f.g.place(0, 9, 9); // the first stone of the new match
        } else {
            f.g.place(0, 9, 9);
            const bool cleared = f.m.peerAsksNext();
            seen += cleared ? '1' : '0';
            QCOMPARE(f.g.isFree(9, 9), cleared);
        }
    }
    QCOMPARE(seen, acted);
}

QTEST_APPLESS_MAIN(MatchTest)
#include "test_match.moc"
