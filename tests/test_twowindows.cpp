// Two main windows in one process play each other over 127.0.0.1: one hosts, one joins.
#include "Loopback.h"
#include "app/Main.h"
#include "ui_Main.h"

#include <QTest>

namespace {

void click(TForm1& w, int column, int row)
{
    QTest::mouseClick(w.ui->im, Qt::LeftButton, Qt::NoModifier, QPoint(30 * column + 17, 30 * row + 17));
}

QString status(const TForm1& w)
{
    return w.ui->status->text();
}

QStringList log(const TForm1& w)
{
    return w.ui->chat->toPlainText().split('\n', Qt::SkipEmptyParts);
}

QImage withBanner(const game& model, const std::string& text)
{
    TForm1 ref;
    ref.theGame = model;
    ref.drawStones();
    ref.showBanner(text);
    return ref.boardPicture->image();
}

} // namespace

class TwoWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void hostAndJoinerPlayAMatchChatAndQuit();
};

void TwoWindowsTest::hostAndJoinerPlayAMatchChatAndQuit()
{
    TForm1 host, joiner;
    host.show();
    joiner.show();
    host.playerName = "Alice";
    joiner.playerName = "Bob";
    host.hostLookup = loopback;
    host.serverPort = freePort();

    host.Hostgame1Click();
    const QString started = QString(" Game started at address 127.0.0.1, port %1").arg(host.serverPort);
    QTRY_COMPARE_WITH_TIMEOUT(status(host), started, 5000);

    joiner.joinAddress = "127.0.0.1";
    joiner.joinPort = host.serverPort;
    joiner.joinGame();
    QTRY_VERIFY_WITH_TIMEOUT(host.isConnected() && joiner.isConnected(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(status(joiner), QString("Oponents turn..."), 5000);
    QCOMPARE(log(host), QStringList{"*** Bob has joined your game."});
    QCOMPARE(log(joiner), QStringList{"*** Alice has accepted your game."});
    QCOMPARE(status(host), QString("Your turn! (you are playing black)"));

    // Black (the host) gets five across the top row; white answers on row 5.
    for (int i = 0; i < 5; ++i) {
        click(host, i, 0);
        QTRY_COMPARE_WITH_TIMEOUT(joiner.theGame.at(i, 0), 1, 5000);
        if (i == 4)
            break;
        QCOMPARE(status(joiner), QString("Your turn! (you are playing white)"));
        click(joiner, i, 5);
        QTRY_COMPARE_WITH_TIMEOUT(host.theGame.at(i, 5), 0, 5000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(joiner.gameOver, 5000);
    QVERIFY(host.gameOver);
    QVERIFY(std::equal(std::begin(host.theGame.board), std::end(host.theGame.board), std::begin(joiner.theGame.board)));
    QCOMPARE(status(host), QString("Click on the board to play again."));
    QCOMPARE(status(joiner), QString("Click on the board to play again."));
    QCOMPARE(host.boardPicture->image(), withBanner(host.theGame, "Congratulations! You have won."));
    QCOMPARE(joiner.boardPicture->image(), withBanner(joiner.theGame, "You have lost the match!"));

    // A click by the loser starts the next match on both boards, and the loser moves first.
    click(joiner, 7, 7);
    QVERIFY(!joiner.gameOver);
    QTRY_VERIFY_WITH_TIMEOUT(!host.gameOver, 5000);
    QVERIFY(joiner.theGame.isFree(7, 7));
    QCOMPARE(host.theGame.turn, 0);
    QCOMPARE(joiner.theGame.turn, 0);
    QCOMPARE(status(joiner), QString("Your turn! (you are playing white)"));
    QCOMPARE(status(host), QString("Oponents turn..."));
    TForm1 clean;
    QCOMPARE(host.boardPicture->image(), clean.boardPicture->image());
    QCOMPARE(joiner.boardPicture->image(), clean.boardPicture->image());

    click(joiner, 7, 7);
    QTRY_COMPARE_WITH_TIMEOUT(host.theGame.at(7, 7), 0, 5000);

    // Chat both ways.
    QTest::keyClicks(host.ui->message, "good game");
    QTest::keyClick(host.ui->message, Qt::Key_Return);
    QTest::keyClicks(joiner.ui->message, "again?");
    QTest::mouseClick(joiner.ui->SpeedButton1, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(log(joiner).contains("Alice: good game"), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(log(host).contains("Bob: again?"), 5000);
    QCOMPARE(log(host).mid(1), (QStringList{"Alice: good game", "Bob: again?"}));

    // The joiner leaves; the host is told and can no longer play.
    joiner.Exit1Click();
    QTRY_COMPARE_WITH_TIMEOUT(status(host), QString(" 127.0.0.1 has quit the game."), 5000);
    QVERIFY(!host.isConnected());
    click(host, 1, 1);
    QVERIFY(host.theGame.isFree(1, 1));
    host.stopGame();
}

QTEST_MAIN(TwoWindowsTest)
#include "test_twowindows.moc"
