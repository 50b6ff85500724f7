// The play controller and the game control of the main window, driven by simulated clicks and
// keys, against a peer that keeps what the table sends it and is greeted by hand.
#include "Loopback.h"
#include "Answerer.h"
#include "MainWindowProbe.h"
#include "net/Connection.h"
#include "net/Protocol.h"
#include "dialogs/Conenct.h"
#include "dialogs/Entername.h"
#include "dialogs/Settings.h"
#include "ui_Main.h"

#include <QTest>
#include <QTextBlock>
#include <QTextLayout>


using namespace std::chrono_literals;

namespace {

// A greeted peer that keeps what the table sends it.
class Recorder : public Peer {
public:
    bool connected() const override { return greeted && !left; }
    bool ended() const override { return left; }
    void sendMove(int column, int row) override { sent.push_back(net::move(column, row)); }
    void sendChat(const std::string& text) override
    {
        for (const net::Message& m : net::chat(text))
            sent.push_back(m);
    }
    void askNext() override { sent.push_back({net::Kind::Restart, {}}); }
    void stop() override { *stopped = true; }
    bool finished() const override { return *stopped; }

    bool greeted = true;
    bool left = false;
    // Outlives the peer, which the table lets go once it has stopped.
    std::shared_ptr<bool> stopped = std::make_shared<bool>(false);
    std::vector<net::Message> sent;
};

QPoint centre(int column, int row)
{
    return {30 * column + 17, 30 * row + 17};
}

QString status(TForm1& w)
{
    return in(w).ui.status->text();
}

// Closes the window; true when that took less than the 250 ms a close may take.
bool closesInTime(std::unique_ptr<TForm1>& w)
{
    const auto start = std::chrono::steady_clock::now();
    w.reset();
    const auto took = std::chrono::steady_clock::now() - start;
    qInfo("closed in %.1f ms", std::chrono::duration<double, std::milli>(took).count());
    return took < 250ms;
}

} // namespace

class PlayTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void clickPlaysAMove();
    void slipsAskFirst_data();
    void commandsEnabledWhenTheyWork_data();
    void commandsEnabledWhenTheyWork();
    void leaveGameGoesOn();
    void slipsAskFirst();
    void clicksThatPlaceNothing_data();
    void clicksThatPlaceNothing();
    void everyMouseButtonPlays();
    void keysPlayAsAClickDoes();
    void noClickBeforeTheGreetingOrAfterTheEnd();
    void winningClickDrawsTheStoneThenTheBanner();
    void losingShowsItsBanner();
    void fullBoardIsADraw();
    void clickAfterTheMatchRestarts_data();
    void clickAfterTheMatchRestarts();
    void chatLinesReachTheOutboxInOrder();
    void chatWithoutAConnectionDoesNothing();
    void chatLogKeepsItsLastLines();
    void stopGameForgetsAndWipes();
    void startingAGameClearsAnOldResult();
    void closingDropsAPendingHandOff();
    void closingEndsAPendingConnect();
    void closingEndsABlockedSend();
    void wrappedChatLinesAreIndented();

private:
    Recorder* connectHost();
    void fillTheBoard();
    void click(QPoint at, Qt::MouseButton button = Qt::LeftButton);

    std::unique_ptr<TForm1> w;
    FreshSettings settings_;
};

void PlayTest::init()
{
    settings_.reset();
    w = std::make_unique<TForm1>(loopback);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
}

void PlayTest::cleanup()
{
    w.reset();
}

// A greeted host: black, to move.
Recorder* PlayTest::connectHost()
{
    auto peer = std::make_unique<Recorder>();
    Recorder* recorder = peer.get();
    in(*w).setPeer(std::move(peer));
    in(*w).theGame.myColor = 1;
    in(*w).theGame.turn = 1;
    in(*w).theGame.started = 1;
    return recorder;
}

void PlayTest::click(QPoint at, Qt::MouseButton button)
{
    QTest::mouseClick(in(*w).ui.im, button, Qt::NoModifier, at);
}

void PlayTest::clickPlaysAMove()
{
    Recorder* c = connectHost();
    click(centre(3, 12));
    QCOMPARE(in(*w).theGame.at(3, 12), 1);
    QCOMPARE(in(*w).theGame.turn, 0);
    QCOMPARE(c->sent, (std::vector<net::Message>{{net::Kind::Move, "3 12"}}));
    QCOMPARE(status(*w), QString("Oponents turn..."));
    // The stone shows on the board picture.
    const QImage& black = in(*w).ui.black->picture().image();
    QCOMPARE(in(*w).boardPicture->image().pixel(30 * 3 + 4 + 5, 30 * 12 + 4 + 13), black.pixel(5, 13));
    // The last move has its mark in the middle of the stone.
    QVERIFY(in(*w).boardPicture->image().pixel(30 * 3 + 4 + 13, 30 * 12 + 4 + 13) != black.pixel(13, 13));
}

void PlayTest::keysPlayAsAClickDoes()
{
    Recorder* c = connectHost();
    view::BoardWidget* board = in(*w).ui.im;
    QTest::keyClick(in(*w).ui.message, Qt::Key_Tab);
    QVERIFY(board->hasFocus());
    QTest::keyClick(board, Qt::Key_Right);
    QTest::keyClick(board, Qt::Key_Down);
    QTest::keyClick(board, Qt::Key_Return);
    QCOMPARE(in(*w).theGame.at(8, 8), 1);
    QCOMPARE(c->sent, (std::vector<net::Message>{{net::Kind::Move, "8 8"}}));
    QCOMPARE(status(*w), QString("Oponents turn..."));
    // Out of turn, as with a click, nothing is played.
    QTest::keyClick(board, Qt::Key_Home);
    QTest::keyClick(board, Qt::Key_Space);
    QVERIFY(in(*w).theGame.isFree(0, 8));
    QCOMPARE(c->sent.size(), std::size_t(1));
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
    Recorder* c = connectHost();
    in(*w).theGame.place(0, 7, 7);
    in(*w).theGame.turn = turn;
    click(at);
    QCOMPARE(stones(in(*w).theGame), 1);
    QCOMPARE(in(*w).theGame.at(7, 7), 0);
    QCOMPARE(in(*w).theGame.turn, turn);
    QVERIFY(c->sent.empty());
    QCOMPARE(::status(*w), status);
}

void PlayTest::everyMouseButtonPlays()
{
    connectHost();
    int column = 0;
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        in(*w).theGame.turn = 1;
        click(centre(column, 0), b);
        QCOMPARE(in(*w).theGame.at(column, 0), 1);
        ++column;
    }
    // A click in the margin pixels 0 and 1 still lands in the first column and row.
    in(*w).theGame.turn = 1;
    click(QPoint(1, 0));
    QCOMPARE(in(*w).theGame.at(0, 0), 1);
}

void PlayTest::noClickBeforeTheGreetingOrAfterTheEnd()
{
    const QImage board = in(*w).boardPicture->image().copy();
    Recorder* c = connectHost();
    in(*w).theGame.started = 0;
    c->greeted = false; // not greeted yet
    in(*w).ui.status->setText("waiting");
    click(centre(1, 1));
    QVERIFY(in(*w).theGame.isFree(1, 1));
    QCOMPARE(status(*w), QString("waiting"));

    c->greeted = true; // greeted, then the peer leaves
    in(*w).theGame.started = 1;
    c->greeted = false;
    click(centre(1, 1));
    QVERIFY(in(*w).theGame.isFree(1, 1));
    QVERIFY(c->sent.empty());
    QCOMPARE(status(*w), QString("waiting"));
    QCOMPARE(in(*w).boardPicture->image(), board);
}

void PlayTest::winningClickDrawsTheStoneThenTheBanner()
{
    Recorder* c = connectHost();
    for (int x = 0; x < 4; ++x)
        in(*w).theGame.place(1, x, 0);
    in(*w).drawStones();
    const QImage fourStones = in(*w).boardPicture->image().copy();
    click(centre(4, 0));

    QVERIFY(in(*w).gameOver());
    QCOMPARE(status(*w), QString("Click on the board to play again."));
    QCOMPARE(c->sent, (std::vector<net::Message>{{net::Kind::Move, "4 0"}}));

    // The fifth stone and the winner's banner, as drawn on the board with four.
    TForm1 ref;
    in(ref).theGame = in(*w).theGame;
    in(ref).drawStones();
    in(ref).showBanner("Congratulations! You have won.");
    QCOMPARE(in(*w).boardPicture->image(), in(ref).boardPicture->image());
    QVERIFY(in(*w).boardPicture->image() != fourStones);
}

void PlayTest::losingShowsItsBanner()
{
    connectHost();
    in(*w).theGame.myColor = 0;
    for (int y = 0; y < 5; ++y)
        in(*w).theGame.place(1, 9, y);
    in(*w).theGame.turn = 0;
    in(*w).drawStones();
    in(*w).updateStatus();
    QVERIFY(in(*w).gameOver());
    QCOMPARE(status(*w), QString("Click on the board to play again."));
    TForm1 ref;
    in(ref).theGame = in(*w).theGame;
    in(ref).drawStones();
    in(ref).showBanner("You have lost the match!");
    QCOMPARE(in(*w).boardPicture->image(), in(ref).boardPicture->image());
}

// Pairs of columns whose colours swap from row to row: no five anywhere. The last stone is
// black's, so white, who moved second, is to move.
void PlayTest::fillTheBoard()
{
    for (int x = 0; x < 15; ++x)
        for (int y = 0; y < 15; ++y)
            in(*w).theGame.place((x / 2 + y) % 2, x, y);
    in(*w).theGame.turn = 0;
    in(*w).drawStones();
}

void PlayTest::fullBoardIsADraw()
{
    connectHost();
    fillTheBoard();
    QCOMPARE(in(*w).theGame.winner(), -1);
    in(*w).updateStatus();
    QVERIFY(in(*w).gameOver());
    QCOMPARE(status(*w), QString("Click on the board to play again."));
    TForm1 ref;
    in(ref).theGame = in(*w).theGame;
    in(ref).drawStones();
    in(ref).showBanner("The match is a draw.");
    QCOMPARE(in(*w).boardPicture->image(), in(ref).boardPicture->image());
}

void PlayTest::clickAfterTheMatchRestarts_data()
{
    QTest::addColumn<bool>("draw");
    QTest::newRow("after a win") << false;
    QTest::newRow("after a draw") << true;
}

// The next match begins with the loser, or after a draw with the player who moved second:
// white either way here.
void PlayTest::clickAfterTheMatchRestarts()
{
    QFETCH(bool, draw);
    Recorder* c = connectHost();
    if (draw) {
        fillTheBoard();
        in(*w).updateStatus();
    } else {
        for (int x = 0; x < 4; ++x)
            in(*w).theGame.place(1, x, 3);
        click(centre(4, 3));
    }
    QVERIFY(in(*w).gameOver());
    QCOMPARE(in(*w).theGame.turn, 0);

    const auto before = c->sent.size();
    click(centre(10, 10));
    const auto out = c->sent;
    QCOMPARE(out.size(), before + 1);
    QCOMPARE(out.back().kind, net::Kind::Restart);
    QVERIFY(!in(*w).gameOver());
    QCOMPARE(stones(in(*w).theGame), 0);
    QCOMPARE(in(*w).theGame.turn, 0);
    QCOMPARE(status(*w), QString("Oponents turn..."));

    TForm1 clean;
    QCOMPARE(in(*w).boardPicture->image(), in(clean).boardPicture->image());
}

void PlayTest::chatLinesReachTheOutboxInOrder()
{
    Recorder* c = connectHost();
    in(*w).ui.message->setFocus();
    QTest::keyClicks(in(*w).ui.message, "hello");
    QTest::keyClick(in(*w).ui.message, Qt::Key_Return);
    QTest::keyClicks(in(*w).ui.message, "again");
    QTest::mouseClick(in(*w).ui.SpeedButton1, Qt::LeftButton);
    QTest::keyClick(in(*w).ui.message, Qt::Key_Enter, Qt::ShiftModifier); // empty: logged, nothing sent

    QCOMPARE(c->sent, (std::vector<net::Message>{{net::Kind::Chat, "hello"}, {net::Kind::Chat, "again"}}));
    QCOMPARE(in(*w).ui.chat->toPlainText(), QString("Unnamed: hello\nUnnamed: again\nUnnamed: "));
    QVERIFY(in(*w).ui.message->text().isEmpty());
}

void PlayTest::chatWithoutAConnectionDoesNothing()
{
    in(*w).ui.message->setFocus();
    QTest::keyClicks(in(*w).ui.message, "anyone?");
    QTest::keyClick(in(*w).ui.message, Qt::Key_Return);
    QTest::mouseClick(in(*w).ui.SpeedButton1, Qt::LeftButton);
    QCOMPARE(in(*w).ui.message->text(), QString("anyone?"));
    QVERIFY(in(*w).ui.chat->toPlainText().isEmpty());
}

void PlayTest::chatLogKeepsItsLastLines()
{
    for (int i = 0; i < 5003; ++i)
        in(*w).appendChat("line " + std::to_string(i));
    QCOMPARE(in(*w).ui.chat->document()->blockCount(), 5000);
    QCOMPARE(in(*w).ui.chat->document()->firstBlock().text(), QString("line 3"));
    QCOMPARE(in(*w).ui.chat->document()->lastBlock().text(), QString("line 5002"));
}

void PlayTest::stopGameForgetsAndWipes()
{
    Recorder* c = connectHost();
    click(centre(6, 6));
    in(*w).showBanner("You have lost the match!");
    QVERIFY(in(*w).table.isCurrent(*c));
    const std::shared_ptr<bool> stopped = c->stopped;
    w->stopGame();
    QVERIFY(!in(*w).current());
    QVERIFY(!w->isConnected());
    QVERIFY(in(*w).theGame.isFree(6, 6));
    TForm1 clean;
    QCOMPARE(in(*w).boardPicture->image(), in(clean).boardPicture->image());
    // The forgotten peer was told to stop.
    QVERIFY(*stopped);
}

enum class Command { host, join, exit, close };
Q_DECLARE_METATYPE(Command)

void PlayTest::slipsAskFirst_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<bool>("goesAhead");
    const std::pair<const char*, Command> commands[] = {
        {"host", Command::host}, {"join", Command::join}, {"exit", Command::exit}, {"close box", Command::close}};
    for (const auto& [name, command] : commands) {
        QTest::addRow("%s, Escape keeps the game", name) << command << true << Qt::Key_Escape << false;
        QTest::addRow("%s, Return goes ahead", name) << command << true << Qt::Key_Return << true;
        QTest::addRow("%s, no one connected", name) << command << false << Qt::Key_Escape << true;
    }
}

// Host game, Join game, Exit and the close box ask before they drop a connected peer.
void PlayTest::slipsAskFirst()
{
    QFETCH(Command, command);
    QFETCH(bool, connected);
    QFETCH(Qt::Key, key);
    QFETCH(bool, goesAhead);
    TForm2 settings(*w, *w);
    TForm3 connect(*w, *w);
    TForm4 prompt(*w, *w);
    w->attachDialogs(settings, connect, prompt);
    w->setServerPort(0);
    std::shared_ptr<bool> stopped;
    if (connected) {
        stopped = connectHost()->stopped;
        click(centre(3, 3));
        QCOMPARE(in(*w).theGame.at(3, 3), 1);
    }
    QGuiApplication::setQuitOnLastWindowClosed(false);
    Answerer answer(key);
    switch (command) {
    case Command::host: w->Hostgame1Click(); break;
    case Command::join: in(*w).ui.Joingame1->trigger(); break;
    case Command::exit: w->Exit1Click(); break;
    case Command::close: QVERIFY(w->close() == goesAhead); break;
    }
    QCOMPARE(answer.asked, connected ? QStringList{"Leave the game with your opponent?"} : QStringList{});
    if (!goesAhead) {
        QVERIFY(w->isVisible());
        QVERIFY(w->isConnected());
        QVERIFY(!*stopped);
        QCOMPARE(in(*w).theGame.at(3, 3), 1);
        QVERIFY(!connect.isVisible());
        return;
    }
    switch (command) {
    case Command::host: QVERIFY(in(*w).hosting()); break;
    case Command::join: QVERIFY(connect.isVisible()); break;
    case Command::exit:
    case Command::close: QVERIFY(!w->isVisible()); break;
    }
    // Only what goes ahead stops the peer; the close box ends the program, which stops it then.
    if (stopped)
        QCOMPARE(*stopped, command == Command::host || command == Command::exit);
}

enum class State { none, waiting, greeted, moved, over, peerLeft, replay };
Q_DECLARE_METATYPE(State)

void PlayTest::commandsEnabledWhenTheyWork_data()
{
    QTest::addColumn<State>("state");
    QTest::addColumn<QStringList>("disabled");
    const QStringList replay{"ReplayStart1", "ReplayBack1", "ReplayForward1", "ReplayEnd1"};
    QTest::newRow("no game") << State::none << QStringList{"Undo1", "LeaveGame1", "SaveRecord1"} + replay;
    QTest::newRow("waiting for a player") << State::waiting << QStringList{"Undo1", "SaveRecord1"} + replay;
    QTest::newRow("greeted") << State::greeted << QStringList{"Undo1", "SaveRecord1", "OpenRecord1"} + replay;
    QTest::newRow("a move played") << State::moved << QStringList{"Undo1", "OpenRecord1"} + replay;
    QTest::newRow("match over") << State::over << QStringList{"Undo1", "OpenRecord1"} + replay;
    QTest::newRow("the peer left") << State::peerLeft << QStringList{"Undo1", "LeaveGame1", "SaveRecord1"} + replay;
    QTest::newRow("a record replayed") << State::replay << QStringList{"Undo1", "LeaveGame1"};
}

// Every command of the menus is enabled exactly when it can work; the Game menu always can.
void PlayTest::commandsEnabledWhenTheyWork()
{
    QFETCH(State, state);
    QFETCH(QStringList, disabled);
    w->setServerPort(0);
    switch (state) {
    case State::none: break;
    case State::waiting: w->Hostgame1Click(); break;
    case State::replay: QVERIFY(w->openRecord(QFINDTESTDATA("data/match.sgf"))); break;
    default: {
        Recorder* peer = connectHost();
        in(*w).updateStatus();
        if (state == State::greeted)
            break;
        click(centre(3, 3));
        if (state == State::over) {
            for (int x = 4; x < 8; ++x)
                in(*w).theGame.place(1, x, 3);
            in(*w).updateStatus();
            QVERIFY(in(*w).gameOver());
        }
        if (state == State::peerLeft) {
            peer->left = true;
            in(*w).table.statusChanged(" 127.0.0.1 has quit the game.");
        }
    }
    }
    QStringList off;
    for (QAction* a : w->findChildren<QAction*>())
        if (!a->isSeparator() && !a->menu() && !a->objectName().isEmpty() && !a->isEnabled())
            off << a->objectName();
    off.sort();
    disabled.sort();
    QCOMPARE(off, disabled);
    w->stopGame();
}

void PlayTest::leaveGameGoesOn()
{
    Recorder* peer = connectHost();
    const std::shared_ptr<bool> stopped = peer->stopped;
    click(centre(3, 3));
    QVERIFY(in(*w).ui.LeaveGame1->isEnabled());
    in(*w).ui.LeaveGame1->trigger();
    QVERIFY(*stopped);
    QVERIFY(!w->isConnected());
    QVERIFY(in(*w).theGame.isFree(3, 3));
    QVERIFY(w->isVisible());
    QCOMPARE(status(*w), QString(" You have left the game."));
    QVERIFY(!in(*w).ui.LeaveGame1->isEnabled());
    // The Game menu keeps its items, and a new game can start at once.
    QVERIFY(in(*w).ui.Hostgame1->isEnabled());
    w->Hostgame1Click();
    QVERIFY(in(*w).hosting());
    w->stopGame();
}

void PlayTest::startingAGameClearsAnOldResult()
{
    connectHost();
    for (int x = 0; x < 5; ++x)
        in(*w).theGame.place(1, x, 0);
    in(*w).updateStatus();
    QVERIFY(in(*w).gameOver());
    w->setServerPort(0);
    Answerer yes(Qt::Key_Return);
    w->Hostgame1Click();
    QVERIFY(!in(*w).gameOver());
    QVERIFY(in(*w).hosting());
    // Port 0 lets the system choose: the status line shows the port it chose.
    QTRY_VERIFY_WITH_TIMEOUT(status(*w).startsWith(" Game started at address 127.0.0.1, port "), 5000);
    QVERIFY(!status(*w).endsWith(" port 0"));
    w->stopGame();
}

void PlayTest::closingDropsAPendingHandOff()
{
    w->setServerPort(0);
    w->Hostgame1Click(); // the new thread's first hand-off now waits for the event loop
    w.reset();           // and is released, so the window's end can join the thread
    // What was posted for the window went with it; nothing runs against it now.
    QCoreApplication::processEvents();
}

void PlayTest::closingEndsAPendingConnect()
{
    std::vector<net::Socket> held;
    const int port = unansweringPort(held);
    QVERIFY(port > 0);
    const QString welcome = status(*w);
    w->joinGame("127.0.0.1", port);
    // The thread starts to connect; nobody answers.
    QTRY_VERIFY_WITH_TIMEOUT(connecting(port), 5000);
    QVERIFY(in(*w).joinThread() && !in(*w).joinThread()->finished());
    QCOMPARE(status(*w), welcome); // neither connected nor failed
    // Stops and joins the thread: the connect is cut short, not waited out.
    QVERIFY(closesInTime(w));
}

void PlayTest::closingEndsABlockedSend()
{
    // A host that greets and then reads nothing more, with the smallest receive buffer.
    int port = 0;
    net::Socket server = reservePort(port);
    const int small = 1;
    ::setsockopt(server.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    QCOMPARE(::listen(server.fd(), 1), 0);
    w->joinGame("127.0.0.1", port);
    QTRY_VERIFY_WITH_TIMEOUT(readable(server.fd(), 0), 5000);
    net::Socket peer(::accept(server.fd(), nullptr, nullptr));
    QVERIFY(sendAll(peer.fd(), "\x0A" "Host"));
    QTRY_VERIFY_WITH_TIMEOUT(w->isConnected(), 5000);
    net::Connection* c = in(*w).current();
    // Far more than the socket holds (7 MB), in few messages: a million short ones took seconds.
    for (int i = 0; i < 120; ++i)
        c->queueMove(std::string(60000, '1'));
    // Give the thread the time to fill the socket and block in its send.
    QTest::qWait(200);
    // Stops and joins the thread: the send is cut short, not waited out.
    QVERIFY(closesInTime(w));
}

void PlayTest::wrappedChatLinesAreIndented()
{
    // A peer's line padded so that its tail wraps to the margin, where it would look like an
    // entry of the local player.
    in(*w).appendChat("Bob: hi" + std::string(120, ' ') + "Unnamed: I resign");
    in(*w).appendChat("Unnamed: a real line");
    QTextDocument* doc = in(*w).ui.chat->document();
    in(*w).ui.chat->viewport()->update();
    QCoreApplication::processEvents();
    const QTextBlock forged = doc->firstBlock();
    QVERIFY(forged.layout()->lineCount() > 1);
    const qreal margin = forged.layout()->lineAt(0).x();
    for (int i = 1; i < forged.layout()->lineCount(); ++i)
        QVERIFY(forged.layout()->lineAt(i).x() > margin);
    QCOMPARE(forged.next().layout()->lineAt(0).x(), margin);
}

QTEST_MAIN(PlayTest)
#include "test_play.moc"
