// Two main windows in one process play each other over 127.0.0.1: one hosts, one joins.
#include "Loopback.h"
#include "Answerer.h"
#include "MainWindowProbe.h"
#include "toolkit/Text.h"
#include "ui_Main.h"

#include <QFile>
#include <QTemporaryDir>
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
bool meet(TForm1& host, TForm1& joiner, const std::string& hostName = "Alice", const std::string& joinName = "Bob")
{
    host.show();
    joiner.show();
    host.setPlayerName(hostName);
    joiner.setPlayerName(joinName);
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
    void init() { settings_.reset(); }
    void hostAndJoinerPlayAMatchChatAndQuit();
    void crossingRestartsAreOneRequest();
    void aFullBoardIsADrawAtBothEnds();
    void hostingAgainEndsTheConnectedGame();
    void computerJoinsAndAnswers();
    void externalBrainPlaysInTheWindow();
    void recordSavedAndReplayedOffTheWire();
    void textInAnyScript();
    void storedRecordThroughTheWindow();
    void computerTakesBackAPair();
    void computerColourFromMatchToMatch();

private:
    FreshSettings settings_;
};

namespace {

std::string fileText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().toStdString();
}

bool noConnection(TForm1& w)
{
    return !in(w).hostThread() && !in(w).joinThread();
}

// Against the computer at level 1 with the player's colour, until the player may move.
bool startComputer(TForm1& w, computer::Side side)
{
    w.setPlayerName("Ann");
    w.playComputer(1, side);
    w.show();
    w.setEnabled(false); // as under the name prompt, which enables the window when it closes
    w.setEnabled(true);
    return QTest::qWaitFor([&] { return w.isConnected() && in(w).theGame.turn == in(w).theGame.myColor; }, 10000);
}

} // namespace

void TwoWindowsTest::hostAndJoinerPlayAMatchChatAndQuit()
{
    TForm1 host(loopback), joiner;
    QVERIFY(meet(host, joiner));
    QTRY_COMPARE_WITH_TIMEOUT(status(joiner), QString("Oponents turn..."), 5000);
    // Each side is told who plays which colour and who begins.
    QCOMPARE(log(host), (QStringList{"*** Bob has joined your game.", "*** Alice plays black, Bob plays white. Alice moves first."}));
    QCOMPARE(log(joiner), (QStringList{"*** Alice has accepted your game.", "*** Bob plays white, Alice plays black. Alice moves first."}));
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
        // Between people there is no taking back: the connection has no message for it.
        QVERIFY(!in(host).ui.Undo1->isEnabled());
        host.undo();
        QCOMPARE(in(host).theGame.moves().size(), std::size_t(2 * i + 2));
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
    QCOMPARE(log(joiner).last(), QString("*** Bob plays white, Alice plays black. Bob moves first."));
    QTRY_COMPARE_WITH_TIMEOUT(log(host).last(), QString("*** Alice plays black, Bob plays white. Bob moves first."), 5000);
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
    // After the match, each side's score against the other.
    QCOMPARE(log(host).mid(2), (QStringList{"*** Score: Alice 1, Bob 0.", "*** Alice plays black, Bob plays white. Bob moves first.",
                                            "Alice: good game", "Bob: again?"}));
    QCOMPARE(log(joiner).mid(2, 1), QStringList{"*** Score: Bob 0, Alice 1."});

    // The joiner leaves; the host is told and can no longer play.
    Answerer yes(Qt::Key_Return);
    joiner.Exit1Click();
    QTRY_COMPARE_WITH_TIMEOUT(status(host), QString(" 127.0.0.1 has quit the game."), 5000);
    QVERIFY(!host.isConnected());
    // The goodbye names the player who left, once.
    QCOMPARE(log(host).filter("has left"), QStringList{"*** Bob has left the game."});
    QCOMPARE(log(host).last(), QString("*** Bob has left the game."));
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

    Answerer yes(Qt::Key_Return);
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

// The computer as an external Gomocup brain: here our own program as a brain, started by its
// command line. It answers, says no hello, and takes nothing back.
void TwoWindowsTest::externalBrainPlaysInTheWindow()
{
    TForm1 w;
    w.setPlayerName("Ann");
    w.playComputer(1, computer::Side::black, BOT_PROGRAM " --brain --level 1");
    w.show();
    w.setEnabled(false);
    w.setEnabled(true);
    QTRY_COMPARE_WITH_TIMEOUT(status(w), QString("Your turn! (you are playing black)"), 10000);
    QCOMPARE(log(w), (QStringList{"*** Computer has joined your game.", "*** Ann plays black, Computer plays white. Ann moves first."}));
    QVERIFY(noConnection(w));
    click(w, 7, 7);
    QCOMPARE(status(w), QString("Computer is thinking..."));
    QTRY_COMPARE_WITH_TIMEOUT(stones(in(w).theGame), 2, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(status(w), QString("Your turn! (you are playing black)"), 5000);
    QVERIFY(!in(w).ui.Undo1->isEnabled());
    w.undo();
    QCOMPARE(stones(in(w).theGame), 2);
}

void TwoWindowsTest::computerJoinsAndAnswers()
{
    TForm1 w;
    w.setPlayerName("Ann");
    w.playComputer(1, computer::Side::black);
    w.show();
    w.setEnabled(false); // as under the name prompt, which enables the window when it closes
    w.setEnabled(true);
    QTRY_VERIFY_WITH_TIMEOUT(log(w).contains("*** Computer has joined your game."), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(status(w), QString("Your turn! (you are playing black)"), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(log(w).contains("Computer: Hello! I play at level 1."), 5000);
    // The computer plays in this program: no connection, no port.
    QVERIFY(noConnection(w));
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

void TwoWindowsTest::recordSavedAndReplayedOffTheWire()
{
    QTemporaryDir dir;
    TForm1 host(loopback), joiner;
    QVERIFY(meet(host, joiner));
    QVERIFY(!in(host).ui.SaveRecord1->isEnabled());
    QVERIFY(hostWins(host, joiner));

    const QString hostFile = dir.filePath("host.sgf"), joinerFile = dir.filePath("joiner.sgf");
    QVERIFY(host.saveRecord(hostFile));
    QVERIFY(joiner.saveRecord(joinerFile));
    // Both sides keep the same record.
    QCOMPARE(fileText(hostFile), fileText(joinerFile));
    std::string error;
    const auto r = fromSgf(fileText(hostFile), error);
    QVERIFY2(r, error.c_str());
    QCOMPARE(r->black, std::string("Alice"));
    QCOMPARE(r->white, std::string("Bob"));
    QCOMPARE(r->result, Record::Result::black);
    QCOMPARE(r->date, today());
    const std::vector<Record::Move> played{{1, 0, 0}, {0, 5, 0}, {1, 0, 1}, {0, 5, 1}, {1, 0, 2},
                                           {0, 5, 2}, {1, 0, 3}, {0, 5, 3}, {1, 0, 4}};
    QCOMPARE(r->moves, played);

    // No replay while a game is on.
    QVERIFY(!joiner.openRecord(hostFile));
    QVERIFY(joiner.isConnected());
    QVERIFY(in(joiner).gameOver());

    host.stopGame();
    joiner.stopGame();
    QVERIFY(joiner.openRecord(hostFile));
    QCOMPARE(stones(in(joiner).theGame), 9);
    QCOMPARE(in(joiner).theGame.winner(), 1);
    const struct {
        QAction* step;
        int stones;
    } steps[] = {{in(joiner).ui.ReplayBack1, 8}, {in(joiner).ui.ReplayStart1, 0}, {in(joiner).ui.ReplayBack1, 0},
                 {in(joiner).ui.ReplayForward1, 1}, {in(joiner).ui.ReplayForward1, 2}, {in(joiner).ui.ReplayEnd1, 9},
                 {in(joiner).ui.ReplayForward1, 9}};
    for (const auto& s : steps) {
        QVERIFY(s.step->isEnabled());
        s.step->trigger();
        QCOMPARE(stones(in(joiner).theGame), s.stones);
        // Replaying is local: no connection is made.
        QVERIFY(noConnection(joiner));
    }
    QCOMPARE(in(joiner).theGame.at(5, 3), 0);
    QVERIFY(in(joiner).ui.status->text().contains("Alice (black) against Bob (white), move 9 of 9"));
    // A new game ends the replay.
    joiner.Hostgame1Click();
    QCOMPARE(stones(in(joiner).theGame), 0);
    QVERIFY(!in(joiner).ui.ReplayForward1->isEnabled());
    joiner.stopGame();
}

// Names and chat in Chinese, Hebrew and emoji reach the other window's log and both records as
// they were typed.
void TwoWindowsTest::textInAnyScript()
{
    QTemporaryDir dir;
    TForm1 host(loopback), joiner;
    const QString zoe = QString::fromUtf8("Zo\u00eb \u4f60\u597d"), shalom = QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd");
    QVERIFY(meet(host, joiner, tk::text(zoe), tk::text(shalom)));
    // Each side names its own player first.
    QCOMPARE(log(host), (QStringList{"*** " + shalom + " has joined your game.",
                                     "*** " + zoe + " plays black, " + shalom + " plays white. " + zoe + " moves first."}));
    QCOMPARE(log(joiner), (QStringList{"*** " + zoe + " has accepted your game.",
                                       "*** " + shalom + " plays white, " + zoe + " plays black. " + zoe + " moves first."}));
    const QString said = QString::fromUtf8("\U0001F600 \u4f60\u597d \u05e9\u05dc\u05d5\u05dd");
    in(host).ui.message->setText(said);
    QTest::keyClick(in(host).ui.message, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(log(joiner).contains(zoe + ": " + said), 5000);
    QVERIFY(log(host).contains(zoe + ": " + said));

    QVERIFY(hostWins(host, joiner));
    const QString hostFile = dir.filePath("host.sgf"), joinerFile = dir.filePath("joiner.sgf");
    QVERIFY(host.saveRecord(hostFile));
    QVERIFY(joiner.saveRecord(joinerFile));
    QCOMPARE(fileText(hostFile), fileText(joinerFile));
    std::string error;
    const auto r = fromSgf(fileText(hostFile), error);
    QVERIFY2(r, error.c_str());
    QCOMPARE(r->black, tk::text(zoe));
    QCOMPARE(r->white, tk::text(shalom));
}

void TwoWindowsTest::storedRecordThroughTheWindow()
{
    QTemporaryDir dir;
    TForm1 w;
    QVERIFY(w.openRecord(QFINDTESTDATA("data/match.sgf")));
    QCOMPARE(stones(in(w).theGame), 9);
    QVERIFY(w.saveRecord(dir.filePath("again.sgf")));
    QCOMPARE(fileText(dir.filePath("again.sgf")), fileText(QFINDTESTDATA("data/match.sgf")));
    // Files that are no record leave the window as it was.
    QFile bad(dir.filePath("bad.sgf"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("(;GM[1]SZ[19];B[aa])");
    bad.close();
    QVERIFY(!w.openRecord(bad.fileName()));
    QCOMPARE(stones(in(w).theGame), 9);
    QVERIFY(!w.openRecord(dir.filePath("missing.sgf")));
}

void TwoWindowsTest::computerTakesBackAPair()
{
    TForm1 w;
    QVERIFY(startComputer(w, computer::Side::black));
    QVERIFY(!in(w).ui.Undo1->isEnabled());
    click(w, 7, 7);
    // The status line says the computer thinks, where a person's turn reads "Oponents turn...".
    QCOMPARE(status(w), QString("Computer is thinking..."));
    QTRY_COMPARE_WITH_TIMEOUT(stones(in(w).theGame), 2, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(status(w), QString("Your turn! (you are playing black)"), 5000);
    QVERIFY(in(w).ui.Undo1->isEnabled());

    // Twice, from the menu and with Ctrl+Z: the same move again gets a reply each time, which
    // the computer could not give had it kept the stones.
    for (const bool shortcut : {false, true}) {
        if (shortcut)
            QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
        else
            in(w).ui.Undo1->trigger();
        QCOMPARE(stones(in(w).theGame), 0);
        QCOMPARE(in(w).theGame.turn, 1);
        QVERIFY(!in(w).ui.Undo1->isEnabled());
        click(w, 7, 7);
        QTRY_COMPARE_WITH_TIMEOUT(stones(in(w).theGame), 2, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(status(w), QString("Your turn! (you are playing black)"), 5000);
    }
    QVERIFY(w.isConnected());
    // Two moves on, one undo takes back only the last pair.
    const std::vector<Stone> before = in(w).theGame.moves();
    click(w, before[1].x == 8 && before[1].y == 8 ? 6 : 8, 8);
    QTRY_COMPARE_WITH_TIMEOUT(stones(in(w).theGame), 4, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(in(w).ui.Undo1->isEnabled(), 5000);
    in(w).ui.Undo1->trigger();
    QCOMPARE(in(w).theGame.moves(), before);
}

void TwoWindowsTest::computerColourFromMatchToMatch()
{
    TForm1 w;
    QVERIFY(startComputer(w, computer::Side::alternate));
    QTRY_VERIFY_WITH_TIMEOUT(log(w).contains("Computer: Hello! I play at level 1."), 5000);
    QCOMPARE(in(w).theGame.myColor, 1);
    QCOMPARE(stones(in(w).theGame), 0);
    // The match ends (five given to the player here); the computer waits for the click.
    for (int y = 0; y < 5; ++y)
        in(w).theGame.place(1, 0, y);
    in(w).updateStatus();
    QVERIFY(in(w).gameOver());
    QCOMPARE(status(w), QString("Click on the board to play again."));
    QVERIFY(log(w).contains("*** Score: Ann 1, Computer 0."));
    // No taking back across the end of a match.
    QVERIFY(!in(w).ui.Undo1->isEnabled());
    w.undo();
    QCOMPARE(stones(in(w).theGame), 5);
    click(w, 7, 7);
    // Now white: the computer, black, has moved first.
    QTRY_VERIFY_WITH_TIMEOUT(w.isConnected() && in(w).theGame.myColor == 0 && stones(in(w).theGame) == 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(status(w), QString("Your turn! (you are playing white)"), 5000);
    // With only the computer's stone there is nothing of the player's to take back.
    QVERIFY(!in(w).ui.Undo1->isEnabled());
    // The greeting and the hello were told once.
    QCOMPARE(log(w).count("Computer: Hello! I play at level 1."), 1);
}

QTEST_MAIN(TwoWindowsTest)
#include "test_twowindows.moc"
