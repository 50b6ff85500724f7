// Two main windows in one process play each other over 127.0.0.1: one hosts, one joins.
#include "Loopback.h"
#include "MainWindowProbe.h"
#include "ui_Main.h"

#include <QTest>

namespace {

void click(TForm1& w, int column, int row)
{
    QTest::mouseClick(in(w).ui.im, Qt::LeftButton, Qt::NoModifier, QPoint(30 * column + 17, 30 * row + 17));
}

QString status(TForm1& w)
{
    return in(w).ui.status->text();
}

QStringList log(TForm1& w)
{
    return in(w).ui.chat->toPlainText().split('\n', Qt::SkipEmptyParts);
}

bool sameBoards(TForm1& a, TForm1& b)
{
    for (int x = 0; x < game::size; ++x)
        for (int y = 0; y < game::size; ++y)
            if (in(a).theGame.at(x, y) != in(b).theGame.at(x, y))
                return false;
    return in(a).theGame.turn == in(b).theGame.turn;
}

// Alice hosts on a free loopback port and Bob joins her; true once both are greeted.
bool meet(TForm1& host, TForm1& joiner)
{
    host.show();
    joiner.show();
    host.setPlayerName("Alice");
    joiner.setPlayerName("Bob");
    host.setServerPort(freePort());
    host.Hostgame1Click();
    const QString started = QString(" Game started at address 127.0.0.1, port %1").arg(host.serverPort());
    if (!QTest::qWaitFor([&] { return status(host) == started; }, 5000))
        return false;
    joiner.joinGame("127.0.0.1", host.serverPort());
    return QTest::qWaitFor([&] { return host.isConnected() && joiner.isConnected(); }, 5000) &&
           QTest::qWaitFor([&] { return status(joiner) == "Oponents turn..."; }, 5000);
}

// Black (the host) gets five down column 0 while white answers down column 5.
bool hostWins(TForm1& host, TForm1& joiner)
{
    for (int i = 0; i < 5; ++i) {
        click(host, 0, i);
        if (!QTest::qWaitFor([&] { return in(joiner).theGame.at(0, i) == 1; }, 5000))
            return false;
        if (i == 4)
            break;
        click(joiner, 5, i);
        if (!QTest::qWaitFor([&] { return in(host).theGame.at(5, i) == 0; }, 5000))
            return false;
    }
    return QTest::qWaitFor([&] { return in(joiner).gameOver() && in(host).gameOver(); }, 5000);
}

// Fills the board without five: the colours of pairs of columns swap from row to row. Black
// (the host) has the one stone more and moves first; false when a move does not arrive.
bool fillTheBoard(TForm1& host, TForm1& joiner)
{
    std::vector<QPoint> black, white;
    for (int x = 0; x < game::size; ++x)
        for (int y = 0; y < game::size; ++y)
            ((x / 2 + y) % 2 ? white : black).push_back({x, y});
    for (std::size_t i = 0; i < black.size(); ++i) {
        const QPoint b = black[i];
        click(host, b.x(), b.y());
        if (!QTest::qWaitFor([&] { return in(joiner).theGame.at(b.x(), b.y()) == 1; }, 5000))
            return false;
        if (i == white.size())
            break;
        const QPoint w = white[i];
        click(joiner, w.x(), w.y());
        if (!QTest::qWaitFor([&] { return in(host).theGame.at(w.x(), w.y()) == 0; }, 5000))
            return false;
    }
    return true;
}

QImage withBanner(const game& model, const std::string& text)
{
    TForm1 ref;
    in(ref).theGame = model;
    in(ref).drawStones();
    in(ref).showBanner(text);
    return in(ref).boardPicture->image();
}

} // namespace

class TwoWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void hostAndJoinerPlayAMatchChatAndQuit();
    void crossingRestartsAreOneRequest();
    void aFullBoardIsADrawAtBothEnds();
    void hostingAgainEndsTheConnectedGame();
    void computerJoinsAndAnswers();
};

void TwoWindowsTest::hostAndJoinerPlayAMatchChatAndQuit()
{
    TForm1 host(loopback), joiner;
    QVERIFY(meet(host, joiner));
    QTRY_COMPARE_WITH_TIMEOUT(status(joiner), QString("Oponents turn..."), 5000);
    QCOMPARE(log(host), QStringList{"*** Bob has joined your game."});
    QCOMPARE(log(joiner), QStringList{"*** Alice has accepted your game."});
    QCOMPARE(status(host), QString("Your turn! (you are playing black)"));

    // Black (the host) gets five across the top row; white answers on row 5.
    for (int i = 0; i < 5; ++i) {
        click(host, i, 0);
        QTRY_COMPARE_WITH_TIMEOUT(in(joiner).theGame.at(i, 0), 1, 5000);
        if (i == 4)
            break;
        QCOMPARE(status(joiner), QString("Your turn! (you are playing white)"));
        click(joiner, i, 5);
        QTRY_COMPARE_WITH_TIMEOUT(in(host).theGame.at(i, 5), 0, 5000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(in(joiner).gameOver(), 5000);
    QVERIFY(in(host).gameOver());
    QVERIFY(sameBoards(host, joiner));
    QCOMPARE(status(host), QString("Click on the board to play again."));
    QCOMPARE(status(joiner), QString("Click on the board to play again."));
    QCOMPARE(in(host).boardPicture->image(), withBanner(in(host).theGame, "Congratulations! You have won."));
    QCOMPARE(in(joiner).boardPicture->image(), withBanner(in(joiner).theGame, "You have lost the match!"));

    // A click by the loser starts the next match on both boards, and the loser moves first.
    click(joiner, 7, 7);
    QVERIFY(!in(joiner).gameOver());
    QTRY_VERIFY_WITH_TIMEOUT(!in(host).gameOver(), 5000);
    QVERIFY(in(joiner).theGame.isFree(7, 7));
    QCOMPARE(in(host).theGame.turn, 0);
    QCOMPARE(in(joiner).theGame.turn, 0);
    QCOMPARE(status(joiner), QString("Your turn! (you are playing white)"));
    QCOMPARE(status(host), QString("Oponents turn..."));
    TForm1 clean;
    QCOMPARE(in(host).boardPicture->image(), in(clean).boardPicture->image());
    QCOMPARE(in(joiner).boardPicture->image(), in(clean).boardPicture->image());

    click(joiner, 7, 7);
    QTRY_COMPARE_WITH_TIMEOUT(in(host).theGame.at(7, 7), 0, 5000);

    // Chat both ways.
    QTest::keyClicks(in(host).ui.message, "good game");
    QTest::keyClick(in(host).ui.message, Qt::Key_Return);
    QTest::keyClicks(in(joiner).ui.message, "again?");
    QTest::mouseClick(in(joiner).ui.SpeedButton1, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(log(joiner).contains("Alice: good game"), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(log(host).contains("Bob: again?"), 5000);
    QCOMPARE(log(host).mid(1), (QStringList{"Alice: good game", "Bob: again?"}));

    // The joiner leaves; the host is told and can no longer play.
    joiner.Exit1Click();
    QTRY_COMPARE_WITH_TIMEOUT(status(host), QString(" 127.0.0.1 has quit the game."), 5000);
    QVERIFY(!host.isConnected());
    click(host, 1, 1);
    QVERIFY(in(host).theGame.isFree(1, 1));
    host.stopGame();
}

void TwoWindowsTest::crossingRestartsAreOneRequest()
{
    TForm1 host(loopback), joiner;
    QVERIFY(meet(host, joiner));
    QVERIFY(hostWins(host, joiner));

    // Both ask for the next match before either has heard the other, and the loser moves at
    // once: the other's request arrives after that move and starts no further match.
    click(host, 9, 9);
    click(joiner, 9, 9);
    click(joiner, 3, 3);
    QTRY_COMPARE_WITH_TIMEOUT(in(host).theGame.at(3, 3), 0, 5000);
    // The host's answer leaves after its request, so once it has arrived so has the request.
    click(host, 4, 4);
    QTRY_COMPARE_WITH_TIMEOUT(in(joiner).theGame.at(4, 4), 1, 5000);
    QCOMPARE(in(joiner).theGame.at(3, 3), 0);
    QVERIFY(sameBoards(host, joiner));
    QCOMPARE(status(host), QString("Oponents turn..."));
    QCOMPARE(status(joiner), QString("Your turn! (you are playing white)"));
}

void TwoWindowsTest::aFullBoardIsADrawAtBothEnds()
{
    TForm1 host(loopback), joiner;
    QVERIFY(meet(host, joiner));
    QVERIFY(fillTheBoard(host, joiner));
    QTRY_VERIFY_WITH_TIMEOUT(in(joiner).gameOver(), 5000);
    QVERIFY(in(host).gameOver());
    QVERIFY(sameBoards(host, joiner));
    for (TForm1* w : {&host, &joiner}) {
        QCOMPARE(status(*w), QString("Click on the board to play again."));
        QCOMPARE(in(*w).boardPicture->image(), withBanner(in(*w).theGame, "The match is a draw."));
    }

    // A click by black, who moved first, starts the next match on both boards, and white,
    // who moved second, moves first.
    click(host, 7, 7);
    QVERIFY(!in(host).gameOver());
    QTRY_VERIFY_WITH_TIMEOUT(!in(joiner).gameOver(), 5000);
    QVERIFY(in(host).theGame.isFree(7, 7));
    QCOMPARE(in(host).theGame.turn, 0);
    QCOMPARE(in(joiner).theGame.turn, 0);
    QCOMPARE(status(host), QString("Oponents turn..."));
    QCOMPARE(status(joiner), QString("Your turn! (you are playing white)"));
    click(joiner, 7, 7);
    QTRY_COMPARE_WITH_TIMEOUT(in(host).theGame.at(7, 7), 0, 5000);
}

void TwoWindowsTest::hostingAgainEndsTheConnectedGame()
{
    TForm1 host(loopback), joiner;
    QVERIFY(meet(host, joiner));
    const int port = host.serverPort();

    host.Hostgame1Click();
    QTRY_COMPARE_WITH_TIMEOUT(status(joiner), QString(" 127.0.0.1 has quit the game."), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(status(host), QString(" Game started at address 127.0.0.1, port %1").arg(port), 5000);
    QVERIFY(!host.isConnected());

    // The player may join the new game at once.
    joiner.joinGame("127.0.0.1", port);
    QTRY_VERIFY_WITH_TIMEOUT(host.isConnected() && joiner.isConnected(), 5000);
    click(host, 2, 2);
    QTRY_COMPARE_WITH_TIMEOUT(in(joiner).theGame.at(2, 2), 1, 5000);
}

void TwoWindowsTest::computerJoinsAndAnswers()
{
    TForm1 w;
    w.setPlayerName("Ann");
    w.playComputer(1);
    w.show();
    w.setEnabled(false); // as under the name prompt, which enables the window when it closes
    w.setEnabled(true);
    QTRY_VERIFY_WITH_TIMEOUT(log(w).contains("*** Computer has joined your game."), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(status(w), QString("Your turn! (you are playing black)"), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(log(w).contains("Computer: Hello! I play at level 1."), 5000);
    click(w, 7, 7);
    QCOMPARE(in(w).theGame.at(7, 7), 1);
    // The computer answers in its turn with a stone of its own.
    QTRY_COMPARE_WITH_TIMEOUT(status(w), QString("Your turn! (you are playing black)"), 5000);
    int white = 0;
    for (int x = 0; x < game::size; ++x)
        for (int y = 0; y < game::size; ++y)
            white += in(w).theGame.at(x, y) == 0;
    QCOMPARE(white, 1);
}

QTEST_MAIN(TwoWindowsTest)
#include "test_twowindows.moc"
