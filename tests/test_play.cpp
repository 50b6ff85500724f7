// The play controller and the game control of the main window, driven by simulated clicks and
// keys, with a connection thread whose body only runs, so that `connected` is set by hand.
#include "Loopback.h"
#include "app/Main.h"
#include "ui_Main.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTextBlock>

#include <thread>

using namespace std::chrono_literals;

namespace {

class Idle : public net::Connection {
public:
    Idle(net::Window& w, std::shared_ptr<tk::HandOff> ui) : Connection(w, std::move(ui)) {}
    ~Idle() override { join(); }

protected:
    void Execute() override
    {
        while (running)
            std::this_thread::sleep_for(5ms);
    }
};

QPoint centre(int column, int row)
{
    return {30 * column + 17, 30 * row + 17};
}

QString status(const TForm1& w)
{
    return w.ui->status->text();
}

} // namespace

class PlayTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void clickPlaysAMove();
    void clicksThatPlaceNothing_data();
    void clicksThatPlaceNothing();
    void everyMouseButtonPlays();
    void noClickBeforeTheGreetingOrAfterTheEnd();
    void winningClickDrawsTheStoneThenTheBanner();
    void losingShowsItsBanner();
    void fullBoardEndsNothing();
    void clickAfterTheMatchRestarts();
    void chatLinesReachTheOutboxInOrder();
    void chatWithoutAConnectionDoesNothing();
    void chatLogKeepsItsLastLines();
    void stopGameForgetsAndWipes();
    void startingAGameClearsAnOldResult();
    void closingDropsAPendingHandOff();

private:
    Idle* connectHost();
    void click(QPoint at, Qt::MouseButton button = Qt::LeftButton);

    std::unique_ptr<TForm1> w;
    std::shared_ptr<tk::HandOff> unused = std::make_shared<tk::HandOff>([](std::function<void()>) {});
};

void PlayTest::init()
{
    w = std::make_unique<TForm1>();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
}

void PlayTest::cleanup()
{
    w.reset();
}

// A greeted host: black, to move.
Idle* PlayTest::connectHost()
{
    auto t = tk::startThread<Idle>(*w, unused);
    Idle* idle = t.get();
    w->hostThread = std::move(t);
    idle->connected = true;
    w->theGame.myColor = 1;
    w->theGame.turn = 1;
    w->theGame.started = 1;
    return idle;
}

void PlayTest::click(QPoint at, Qt::MouseButton button)
{
    QTest::mouseClick(w->ui->im, button, Qt::NoModifier, at);
}

void PlayTest::clickPlaysAMove()
{
    Idle* c = connectHost();
    click(centre(3, 12));
    QCOMPARE(w->theGame.at(3, 12), 1);
    QCOMPARE(w->theGame.turn, 0);
    QCOMPARE(c->queued(), (std::vector<net::Message>{{net::Kind::Move, "3 12"}}));
    QCOMPARE(status(*w), QString("Oponents turn..."));
    // The stone shows on the board picture.
    const QImage& black = w->ui->black->picture().image();
    QCOMPARE(w->boardPicture->image().pixel(30 * 3 + 4 + 13, 30 * 12 + 4 + 13), black.pixel(13, 13));
}

void PlayTest::clicksThatPlaceNothing_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("turn");
    QTest::addColumn<QString>("status");
    QTest::newRow("opponent to move") << centre(5, 5) << 0 << "Oponents turn...";
    QTest::newRow("taken cell") << centre(7, 7) << 1 << "Your turn! (you are playing black)";
    QTest::newRow("right margin") << QPoint(452, 100) << 1 << "Your turn! (you are playing black)";
    QTest::newRow("bottom margin") << QPoint(100, 453) << 1 << "Your turn! (you are playing black)";
}

void PlayTest::clicksThatPlaceNothing()
{
    QFETCH(QPoint, at);
    QFETCH(int, turn);
    QFETCH(QString, status);
    Idle* c = connectHost();
    w->theGame.place(0, 7, 7);
    w->theGame.turn = turn;
    click(at);
    int stones = 0;
    for (int cell : w->theGame.board)
        stones += cell != -1;
    QCOMPARE(stones, 1);
    QCOMPARE(w->theGame.at(7, 7), 0);
    QCOMPARE(w->theGame.turn, turn);
    QVERIFY(c->queued().empty());
    QCOMPARE(::status(*w), status);
}

void PlayTest::everyMouseButtonPlays()
{
    connectHost();
    int column = 0;
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        w->theGame.turn = 1;
        click(centre(column, 0), b);
        QCOMPARE(w->theGame.at(column, 0), 1);
        ++column;
    }
    // A click in the margin pixels 0 and 1 still lands in the first column and row.
    w->theGame.turn = 1;
    click(QPoint(1, 0));
    QCOMPARE(w->theGame.at(0, 0), 1);
}

void PlayTest::noClickBeforeTheGreetingOrAfterTheEnd()
{
    const QImage board = w->boardPicture->image().copy();
    Idle* c = connectHost();
    w->theGame.started = 0;
    c->connected = false; // not greeted yet
    w->ui->status->setText("waiting");
    click(centre(1, 1));
    QVERIFY(w->theGame.isFree(1, 1));
    QCOMPARE(status(*w), QString("waiting"));

    c->connected = true; // greeted, then the peer leaves
    w->theGame.started = 1;
    c->connected = false;
    click(centre(1, 1));
    QVERIFY(w->theGame.isFree(1, 1));
    QVERIFY(c->queued().empty());
    QCOMPARE(status(*w), QString("waiting"));
    QCOMPARE(w->boardPicture->image(), board);
}

void PlayTest::winningClickDrawsTheStoneThenTheBanner()
{
    Idle* c = connectHost();
    for (int x = 0; x < 4; ++x)
        w->theGame.place(1, x, 0);
    w->drawStones();
    const QImage fourStones = w->boardPicture->image().copy();
    click(centre(4, 0));

    QVERIFY(w->gameOver);
    QCOMPARE(status(*w), QString("Click on the board to play again."));
    QCOMPARE(c->queued(), (std::vector<net::Message>{{net::Kind::Move, "4 0"}}));

    // The fifth stone and the winner's banner, as drawn on the board with four.
    TForm1 ref;
    ref.theGame = w->theGame;
    ref.drawStones();
    ref.showBanner("Congratulations! You have won.");
    QCOMPARE(w->boardPicture->image(), ref.boardPicture->image());
    QVERIFY(w->boardPicture->image() != fourStones);
}

void PlayTest::losingShowsItsBanner()
{
    connectHost();
    w->theGame.myColor = 0;
    for (int y = 0; y < 5; ++y)
        w->theGame.place(1, 9, y);
    w->theGame.turn = 0;
    w->drawStones();
    w->updateStatus();
    QVERIFY(w->gameOver);
    QCOMPARE(status(*w), QString("Click on the board to play again."));
    TForm1 ref;
    ref.theGame = w->theGame;
    ref.drawStones();
    ref.showBanner("You have lost the match!");
    QCOMPARE(w->boardPicture->image(), ref.boardPicture->image());
}

void PlayTest::fullBoardEndsNothing()
{
    Idle* c = connectHost();
    // Pairs of columns whose colours swap from row to row: no five anywhere.
    for (int x = 0; x < 15; ++x)
        for (int y = 0; y < 15; ++y)
            w->theGame.place((x / 2 + y) % 2, x, y);
    QCOMPARE(w->theGame.winner(), -1);
    w->updateStatus();
    QVERIFY(!w->gameOver);
    click(centre(7, 7));
    QVERIFY(!w->gameOver);
    QVERIFY(c->queued().empty());
}

void PlayTest::clickAfterTheMatchRestarts()
{
    Idle* c = connectHost();
    for (int x = 0; x < 4; ++x)
        w->theGame.place(1, x, 3);
    click(centre(4, 3));
    QVERIFY(w->gameOver);
    QCOMPARE(w->theGame.turn, 0); // the loser, white, is to move

    const auto before = c->queued().size();
    click(centre(10, 10));
    const auto out = c->queued();
    QCOMPARE(out.size(), before + 1);
    QCOMPARE(out.back().kind, net::Kind::Restart);
    QVERIFY(!w->gameOver);
    for (int cell : w->theGame.board)
        QCOMPARE(cell, -1);
    QCOMPARE(w->theGame.turn, 0);
    QCOMPARE(status(*w), QString("Oponents turn..."));

    TForm1 clean;
    QCOMPARE(w->boardPicture->image(), clean.boardPicture->image());
}

void PlayTest::chatLinesReachTheOutboxInOrder()
{
    Idle* c = connectHost();
    w->ui->message->setFocus();
    QTest::keyClicks(w->ui->message, "hello");
    QTest::keyClick(w->ui->message, Qt::Key_Return);
    QTest::keyClicks(w->ui->message, "again");
    QTest::mouseClick(w->ui->SpeedButton1, Qt::LeftButton);
    QTest::keyClick(w->ui->message, Qt::Key_Enter, Qt::ShiftModifier); // empty: logged, nothing sent

    QCOMPARE(c->queued(), (std::vector<net::Message>{{net::Kind::Chat, "hello"}, {net::Kind::Chat, "again"}}));
    QCOMPARE(w->ui->chat->toPlainText(), QString("Unnamed: hello\nUnnamed: again\nUnnamed: "));
    QVERIFY(w->ui->message->text().isEmpty());
}

void PlayTest::chatWithoutAConnectionDoesNothing()
{
    w->ui->message->setFocus();
    QTest::keyClicks(w->ui->message, "anyone?");
    QTest::keyClick(w->ui->message, Qt::Key_Return);
    QTest::mouseClick(w->ui->SpeedButton1, Qt::LeftButton);
    QCOMPARE(w->ui->message->text(), QString("anyone?"));
    QVERIFY(w->ui->chat->toPlainText().isEmpty());
}

void PlayTest::chatLogKeepsItsLastLines()
{
    for (int i = 0; i < 5003; ++i)
        w->appendChat("line " + std::to_string(i));
    QCOMPARE(w->ui->chat->blockCount(), 5000);
    QCOMPARE(w->ui->chat->document()->firstBlock().text(), QString("line 3"));
    QCOMPARE(w->ui->chat->document()->lastBlock().text(), QString("line 5002"));
}

void PlayTest::stopGameForgetsAndWipes()
{
    Idle* c = connectHost();
    click(centre(6, 6));
    w->showBanner("You have lost the match!");
    QVERIFY(w->isCurrent(*c));
    w->stopGame();
    QVERIFY(!w->current());
    QVERIFY(!w->isConnected());
    QVERIFY(!w->isCurrent(*c));
    QVERIFY(w->theGame.isFree(6, 6));
    TForm1 clean;
    QCOMPARE(w->boardPicture->image(), clean.boardPicture->image());
    // The forgotten thread was told to stop, and ends by itself.
    QVERIFY(c->waitFinished(2s));
}

void PlayTest::startingAGameClearsAnOldResult()
{
    w->hostLookup = loopback;
    w->serverPort = 0;
    w->gameOver = true;
    w->Hostgame1Click();
    QVERIFY(!w->gameOver);
    QVERIFY(w->hostThread);
    QTRY_VERIFY_WITH_TIMEOUT(status(*w).startsWith(" Game started at address 127.0.0.1, port 0"), 5000);
    w->stopGame();
}

void PlayTest::closingDropsAPendingHandOff()
{
    w->hostLookup = loopback;
    w->serverPort = 0;
    w->Hostgame1Click(); // the new thread's first hand-off now waits for the event loop
    QElapsedTimer timer;
    timer.start();
    w.reset();
    // Released at once, the thread ends without waiting out the window's grace period for
    // stopped threads (250 ms).
    QVERIFY(timer.elapsed() < 200);
    // What was posted for the window went with it; nothing runs against it now.
    QCoreApplication::processEvents();
}

QTEST_MAIN(PlayTest)
#include "test_play.moc"
