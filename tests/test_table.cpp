// A table without a window, and the computer player's, against a raw socket peer written
// here, on 127.0.0.1 only.
#include "Loopback.h"
#include "UiStandIn.h"
#include "engine/Engine.h"
#include "player/Player.h"
#include "bot/Session.h"
#include "table/Table.h"
#include "table/Texts.h"

#include <QTest>

#include <future>
#include <random>

using namespace std::chrono_literals;

namespace {

// What the table shows, as a window would show it.
class Seen : public TableView {
public:
    void turn(const Turn& t) override { status = texts::turn(t); }
    void ended(const Ended& e) override
    {
        status = texts::playAgain;
        banner = texts::banner(e);
        score = texts::score(e);
    }
    void joined(const Joined& j) override { chat.push_back(texts::joined(j)); }
    void sides(const Sides& s) override { chat.push_back(texts::sides(s)); }
    void left(const Left& l) override { chat.push_back(texts::left(l)); }
    void connectionNews(const std::string& text, bool) override { status = text; }
    void showChat(const std::string& line) override { chat.push_back(line); }
    void showStones() override {}
    void showEmptyBoard() override { banner.clear(); }
    void peerActivity() override {}
    void listening(int p) override { port = p; }

    bool hasChat(const std::string& line) const { return std::find(chat.begin(), chat.end(), line) != chat.end(); }

    std::string status, banner, score;
    std::vector<std::string> chat;
    int port = 0;
};

// Reads from `s` until `done` holds for what has arrived, the peer closes or 5 s pass,
// running the user-interface stand-in's steps meanwhile, if there is one.
std::string readUntil(const net::Socket& s, const std::function<bool(const std::string&)>& done, UiStandIn* ui = nullptr)
{
    std::string got;
    char buf[4096];
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!done(got) && std::chrono::steady_clock::now() < deadline) {
        if (ui)
            ui->pumpFor(1ms);
        if (!readable(s.fd(), 1))
            continue;
        const ssize_t n = ::recv(s.fd(), buf, sizeof buf, 0);
        if (n <= 0)
            break;
        got.append(buf, std::size_t(n));
    }
    return got;
}

// The cells of a full board without five: the colours of pairs of columns swap from row to
// row. Black has 113 cells, white 112.
void drawnBoard(std::vector<Stone>& black, std::vector<Stone>& white)
{
    for (int x = 0; x < game::size; ++x)
        for (int y = 0; y < game::size; ++y)
            ((x / 2 + y) % 2 ? white : black).push_back({(x / 2 + y) % 2 ? 0 : 1, x, y});
}

std::string move(const Stone& s)
{
    return "\x0C" + std::to_string(s.x) + " " + std::to_string(s.y);
}

// A table that hosts Alice's game on 127.0.0.1, and Bob, a raw socket peer, who has joined it.
struct Hosted {
    UiStandIn ui;
    Seen seen;
    Table table{seen, ui.handOff};
    net::Socket peer;

    // True once Bob has greeted and is playing white.
    bool meet()
    {
        table.setPlayerName("Alice");
        table.startHosting(loopback, 0);
        if (!ui.pumpUntil([&] { return seen.port != 0; }))
            return false;
        peer = connectTo(seen.port);
        return peer.valid() && sendAll(peer.fd(), "\x0A" "Bob") && ui.pumpUntil([&] { return table.isConnected(); });
    }
    bool peerPlays(const Stone& s)
    {
        return sendAll(peer.fd(), move(s)) && ui.pumpUntil([&] { return table.board().at(s.x, s.y) == 0; });
    }
};

} // namespace

class TableTest : public QObject {
    Q_OBJECT

private slots:
    void aDrawUnsticksAPeerThatDoesNotKnowDraws();
    void aWinningMoveCountsWhenThePeerHasJustLeft();
    void computerHostAnswersOneGreeting();
    void engineAndRulesAgreeOnEveryPosition_data();
    void engineAndRulesAgreeOnEveryPosition();
    void computerTakesBackInThisProgram();
};

void TableTest::aDrawUnsticksAPeerThatDoesNotKnowDraws()
{
    Hosted h;
    QVERIFY(h.meet());
    auto& [ui, seen, table, peer] = h;
    QCOMPARE(seen.status, std::string("Your turn! (you are playing black)"));

    std::vector<Stone> black, white;
    drawnBoard(black, white);
    for (std::size_t i = 0; i < black.size(); ++i) {
        table.choose(black[i].x, black[i].y);
        QCOMPARE(table.board().at(black[i].x, black[i].y), 1);
        if (i == white.size())
            break;
        QVERIFY(h.peerPlays(white[i]));
        if (i == 2) {
            // The peer's request for the next match in the middle of this one is ignored.
            QVERIFY(sendAll(peer.fd(), "r" "\x0B" "sync"));
            QVERIFY(ui.pumpUntil([&] { return seen.hasChat("Bob: sync"); }));
            QCOMPARE(table.board().moves().size(), std::size_t(6));
        }
    }
    QVERIFY(table.over());
    QCOMPARE(seen.banner, std::string("The match is a draw."));
    QCOMPARE(seen.score, std::string("*** Score: Alice 0, Bob 0, 1 draw."));
    QCOMPARE(seen.status, std::string("Click on the board to play again."));

    // The peer knows no draws and waits; our click asks it for the next match, which white,
    // who moved second, begins.
    table.choose(7, 7);
    QVERIFY(!table.over());
    QVERIFY(table.board().moves().empty());
    QCOMPARE(table.board().turn, 0);
    QCOMPARE(seen.status, std::string("Oponents turn..."));
    const std::string got = readUntil(peer, [](const std::string& s) { return s.ends_with('r'); }, &ui);
    QVERIFY(got.ends_with(move(black.back()) + "r"));
    QVERIFY(h.peerPlays(white[0]));
    QCOMPARE(seen.status, std::string("Your turn! (you are playing black)"));
}

// The computer player's move may reach the peer, which then leaves, before the table has
// judged it: the match still ends, though nothing shows it.
void TableTest::aWinningMoveCountsWhenThePeerHasJustLeft()
{
    Hosted h;
    QVERIFY(h.meet());
    for (int y = 0; y < 4; ++y) {
        QVERIFY(h.table.play(0, y));
        QVERIFY(h.peerPlays({0, 5, y}));
    }
    h.peer.reset();
    // The connection ends before its thread hands the goodbye over: wait for both.
    const std::string quit = " 127.0.0.1 has quit the game.";
    QVERIFY(h.ui.pumpUntil([&] { return h.table.ended() && h.seen.status == quit; }));
    QVERIFY(h.table.play(0, 4));
    QVERIFY(h.table.over());
    QCOMPARE(h.seen.status, quit);
}

void TableTest::computerHostAnswersOneGreeting()
{
    auto player = bot::ownPlayer(1);
    std::promise<int> port;
    bot::SessionConfig config;
    config.hosting = true;
    config.hostLookup = loopback;
    config.port = 0;
    config.listening = [&](int p) { port.set_value(p); };
    bot::Session session(*player, std::move(config));
    auto run = std::async(std::launch::async, [&] { return session.run(); });
    auto ready = port.get_future();
    QVERIFY(ready.wait_for(5s) == std::future_status::ready);
    net::Socket peer = connectTo(ready.get());
    QVERIFY(peer.valid());

    std::string flood;
    for (int i = 0; i < 1000; ++i)
        flood += "\x0A" "Bob";
    QVERIFY(sendAll(peer.fd(), flood));
    // One answer, then the computer's first move, not a queue of answers before it.
    const std::string answer = "\x0A" "Computer";
    const std::string got = readUntil(peer, [&](const std::string& s) { return s.size() > answer.size(); });
    session.stop();
    QVERIFY(run.wait_for(5s) == std::future_status::ready);
    QCOMPARE(got.substr(0, answer.size() + 1), answer + "\x0C");
}

void TableTest::engineAndRulesAgreeOnEveryPosition_data()
{
    QTest::addColumn<int>("colour");
    QTest::addColumn<unsigned>("seed");
    for (unsigned seed : {1u, 2u, 3u}) {
        QTest::addRow("black, %u", seed) << 1 << seed;
        QTest::addRow("white, %u", seed) << 0 << seed;
    }
}

// Matches against the computer in this program, with no socket: the player's moves at random in
// the middle of the board, where fives are made. After every move on the table, an engine's own
// board, given the same moves, finds the same five (or none) as the table's rules; the match
// ends exactly when the rules say so, with the result the rules give.
void TableTest::engineAndRulesAgreeOnEveryPosition()
{
    QFETCH(int, colour);
    QFETCH(unsigned, seed);
    UiStandIn ui;
    Seen seen;
    Table table(seen, ui.handOff);
    table.setPlayerName("Ann");
    table.playComputer(1, {}, [colour](int) { return colour; });
    QVERIFY(table.isConnected());
    QVERIFY(!table.current());
    QCOMPARE(seen.chat, (std::vector<std::string>{colour == 1 ? "*** Computer has joined your game." : "*** Computer has accepted your game.",
                                                  colour == 1 ? "*** Ann plays black, Computer plays white. Ann moves first."
                                                              : "*** Ann plays white, Computer plays black. Computer moves first.",
                                                  "Computer: Hello! I play at level 1."}));
    std::mt19937 random(seed);
    engine::Engine mirror;
    mirror.newMatch(engine::Black);
    // Each step of the table adds one stone: the engine's board takes it, and both judge.
    const auto agree = [&] {
        const std::vector<Stone>& moves = table.board().moves();
        if (moves.size() != std::size_t(mirror.stones() + 1))
            return moves.size() == std::size_t(mirror.stones());
        const Stone& s = moves.back();
        return mirror.toMove() == s.colour && mirror.play({s.x, s.y}) && mirror.winner() == table.board().winner() &&
               table.over() == (mirror.winner() != engine::Empty || mirror.full());
    };
    for (int turn = 0; turn < game::size * game::size && !table.over(); ++turn) {
        QVERIFY(ui.pumpUntil([&] { return table.over() || table.myTurn(); }, std::chrono::seconds(20)));
        QVERIFY(agree());
        if (table.over())
            break;
        QCOMPARE(seen.status, std::string(colour == 1 ? "Your turn! (you are playing black)" : "Your turn! (you are playing white)"));
        int x = 0, y = 0;
        do {
            x = 4 + int(random() % 7);
            y = 4 + int(random() % 7);
        } while (!table.board().isFree(x, y) && table.board().moves().size() < 49);
        if (!table.board().isFree(x, y))
            do {
                x = int(random() % game::size);
                y = int(random() % game::size);
            } while (!table.board().isFree(x, y));
        table.choose(x, y);
        QCOMPARE(table.board().at(x, y), colour);
        QVERIFY(agree());
        QVERIFY(table.over() || seen.status == "Computer is thinking...");
    }
    QVERIFY(table.over());
    QCOMPARE(table.match().result(), mirror.winner());
    QCOMPARE(seen.status, std::string("Click on the board to play again."));
    QCOMPARE(seen.banner, std::string(mirror.winner() == colour ? "Congratulations! You have won."
                                      : mirror.winner() == engine::Empty ? "The match is a draw."
                                                                          : "You have lost the match!"));
}

// Undo against the computer in this program: the player's move and the reply leave the board,
// and the engine, which took them back too, answers the same move again. Over the network
// nothing is taken back.
void TableTest::computerTakesBackInThisProgram()
{
    UiStandIn ui;
    Seen seen;
    Table table(seen, ui.handOff);
    table.playComputer(1, {}, [](int) { return 1; });
    QVERIFY(!table.canUndo());
    table.choose(7, 7);
    QVERIFY(ui.pumpUntil([&] { return table.myTurn(); }));
    const std::vector<Stone> first = table.board().moves();
    QCOMPARE(first.size(), std::size_t(2));
    QVERIFY(table.canUndo());
    for (int again = 0; again < 3; ++again) {
        QVERIFY(table.undo());
        QVERIFY(table.board().moves().empty());
        QVERIFY(!table.canUndo());
        table.choose(7, 7);
        QVERIFY(ui.pumpUntil([&] { return table.myTurn(); }));
        QCOMPARE(table.board().moves().size(), std::size_t(2));
        QVERIFY(table.isConnected());
    }

    Hosted h;
    QVERIFY(h.meet());
    QVERIFY(h.table.play(7, 7));
    QVERIFY(h.peerPlays({0, 8, 8}));
    QVERIFY(!h.table.canUndo());
    QVERIFY(!h.table.undo());
    QCOMPARE(h.table.board().moves().size(), std::size_t(2));
}

QTEST_APPLESS_MAIN(TableTest)
#include "test_table.moc"
