// The connection threads against a raw socket peer written here, on 127.0.0.1 only.
#include "Loopback.h"
#include "UiStandIn.h"
#include "game/Game.h"
#include "net/Client.h"
#include "net/Listener.h"
#include "net/Socket.h"

#include <QTest>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <vector>

using namespace std::chrono_literals;

namespace {

class FakeWindow : public net::Window {
public:
    bool isCurrent(const net::Connection& c) const override { return &c == current; }
    net::Settings settings() const override { return set; }
    game& board() override { return g; }
    bool matchOver() const override { return over; }
    void setStatus(const std::string& t) override { statuses.push_back(t); }
    void appendChat(const std::string& l) override { chat.push_back(l); }
    void drawStones() override { ++draws; }
    void peerActivity() override { ++looks; }
    void updateStatus() override { ++updates; }
    void newMatch() override
    {
        ++matches;
        g.clear();
    }

    std::string status() const { return statuses.empty() ? std::string() : statuses.back(); }
    bool hasChat(const std::string& line) const { return std::find(chat.begin(), chat.end(), line) != chat.end(); }

    const net::Connection* current = nullptr;
    net::Settings set{"Alice", 0, "127.0.0.1", 0};
    game g;
    bool over = false;
    std::vector<std::string> statuses, chat;
    int draws = 0, updates = 0, matches = 0, looks = 0;
};

void put(const net::Socket& s, const std::string& bytes)
{
    QVERIFY(net::sendAll(s.fd(), bytes));
}

// One test's window, user-interface stand-in and connection threads. Whatever happens in the
// test, its threads are stopped and released at the end.
struct Session {
    FakeWindow w;
    UiStandIn ui;
    std::vector<std::unique_ptr<net::Connection>> threads;

    ~Session()
    {
        for (auto& t : threads)
            t->stop();
        ui.handOff->close();
    }

    template <class T, class... Args>
    T* start(Args&&... args)
    {
        auto t = tk::startThread<T>(w, ui.handOff, std::forward<Args>(args)...);
        T* p = t.get();
        threads.push_back(std::move(t));
        w.current = p;
        return p;
    }

    // Hosts on a free loopback port; null when it does not start listening.
    listener* host()
    {
        w.set.serverPort = freePort();
        auto* h = start<listener>(loopback);
        return until([&] { return w.statuses.size() == 1; }) ? h : nullptr;
    }

    // A player connected to the host, once the host has seen it.
    net::Socket player()
    {
        net::Socket s = connectTo(w.set.serverPort);
        if (!until([&] { return w.status() == " A client has connected (127.0.0.1)"; }))
            s.reset();
        return s;
    }

    bool until(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s)
    {
        return ui.pumpUntil(done, limit);
    }

    // What arrives within `limit`: everything up to a quiet spell of 30 ms after the first bytes.
    // The user-interface stand-in keeps running meanwhile.
    std::string receive(const net::Socket& s, std::chrono::milliseconds limit = 3s)
    {
        std::string got;
        char buf[4096];
        auto quietSince = std::chrono::steady_clock::now();
        const auto deadline = quietSince + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            ui.pumpFor(5ms);
            if (net::readable(s.fd(), 5)) {
                const ssize_t n = ::recv(s.fd(), buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                got.append(buf, std::size_t(n));
                quietSince = std::chrono::steady_clock::now();
            } else if (!got.empty() && std::chrono::steady_clock::now() - quietSince > 30ms) {
                break;
            }
        }
        return got;
    }

    // One receive, as soon as something is there.
    std::string receiveOnce(const net::Socket& s)
    {
        char buf[4096];
        if (!until([&] { return net::readable(s.fd(), 5); }))
            return {};
        const ssize_t n = ::recv(s.fd(), buf, sizeof buf, 0);
        return n > 0 ? std::string(buf, std::size_t(n)) : std::string();
    }
};

} // namespace

class LoopTest : public QObject {
    Q_OBJECT

private slots:
    void hostPlaysAGame();
    void queuedMessagesLeaveInOrder();
    void hostAnswersEachGreetingWithTheCurrentName();
    void peerLeavesWithoutAGreeting();
    void failedSendShowsTheError();
    void portInUse();
    void stopWhileWaitingEndsQuietlyAndFreesThePort();
    void joinerGreetsFirst();
    void refusedConnect();
    void forgottenThreadChangesNothing();
};

void LoopTest::hostPlaysAGame()
{
    Session t;
    FakeWindow& w = t.w;
    const int port = freePort();
    w.set.serverPort = port;
    auto* host = t.start<listener>(loopback);
    const std::string started = " Game started at address 127.0.0.1, port " + std::to_string(port);
    QVERIFY(t.until([&] { return w.status() == started; }));
    QCOMPARE(w.g.myColor, 1);
    QCOMPARE(w.g.turn, 1);

    net::Socket peer = connectTo(port);
    QVERIFY(peer.valid());
    QVERIFY(t.until([&] { return w.status() == " A client has connected (127.0.0.1)"; }));
    QVERIFY(!host->connected);

    put(peer, "\x0A" "Bob");
    QVERIFY(t.until([&] { return w.hasChat("*** Bob has joined your game."); }));
    QVERIFY(host->connected);
    QCOMPARE(w.g.started, 1);
    QCOMPARE(t.receive(peer), std::string("\x0A" "Alice"));

    put(peer, "\x0B" "hi there");
    QVERIFY(t.until([&] { return w.hasChat("Bob: hi there"); }));

    // Black (the host) is to move: a move from the peer now is not its own to make.
    put(peer, "\x0C" "7 7" "\x0B" "sync1");
    QVERIFY(t.until([&] { return w.hasChat("Bob: sync1"); }));
    QVERIFY(w.g.isFree(7, 7));

    w.g.place(1, 3, 12);
    w.g.nextTurn();
    host->queueMove("3 12");
    QCOMPARE(t.receive(peer), std::string("\x0C" "3 12"));

    put(peer, "\x0C" "8 7");
    QVERIFY(t.until([&] { return !w.g.isFree(8, 7); }));
    QCOMPARE(w.g.at(8, 7), 0);
    QCOMPARE(w.g.turn, 1);
    // Only the move that counted asks for the player's attention.
    QCOMPARE(w.looks, 1);
    QCOMPARE(w.status(), std::string(" A client has connected (127.0.0.1)"));

    // Unusable moves: onto a taken cell, off the board, out of turn, after the match.
    w.g.nextTurn();
    put(peer, std::string("\x0C" "3 12") + "\x0C" "15 3" + "xyz" + "\x0B" "sync2");
    QVERIFY(t.until([&] { return w.hasChat("Bob: sync2"); }));
    QCOMPARE(w.g.at(3, 12), 1);
    QCOMPARE(w.g.turn, 0);
    w.over = true;
    put(peer, "\x0C" "9 9" "\x0B" "sync3");
    QVERIFY(t.until([&] { return w.hasChat("Bob: sync3"); }));
    QVERIFY(w.g.isFree(9, 9));

    put(peer, "r");
    QVERIFY(t.until([&] { return w.matches == 1; }));
    QVERIFY(w.g.isFree(8, 7));
    QCOMPARE(w.looks, 2);

    peer.reset();
    QVERIFY(t.until([&] { return host->finished(); }));
    QCOMPARE(w.status(), std::string(" 127.0.0.1 has quit the game."));
    QVERIFY(!host->connected);
    QVERIFY(!host->running);
}

void LoopTest::queuedMessagesLeaveInOrder()
{
    Session t;
    FakeWindow& w = t.w;
    auto* host = t.host();
    QVERIFY(host);
    net::Socket peer = connectTo(w.set.serverPort);
    put(peer, "\x0A" "Bob");
    QVERIFY(t.until([&] { return bool(host->connected); }));
    QCOMPARE(t.receive(peer), std::string("\x0A" "Alice"));

    // Two chat lines, a move and a restart asked for twice, all within one poll period.
    host->queueChat("one");
    host->queueChat("two");
    host->queueMove("4 4");
    host->requestRestart();
    host->requestRestart();
    QCOMPARE(t.receive(peer), std::string("\x0B" "one" "\x0B" "two" "\x0C" "4 4" "r"));
    QVERIFY(!host->restartRequest);

    // A restart right behind a text would read as its last letter: it leaves in a later burst.
    host->queueChat("bye");
    host->requestRestart();
    QCOMPARE(t.receiveOnce(peer), std::string("\x0B" "bye"));
    QCOMPARE(t.receive(peer), std::string("r"));
}

void LoopTest::hostAnswersEachGreetingWithTheCurrentName()
{
    Session t;
    FakeWindow& w = t.w;
    auto* host = t.host();
    QVERIFY(host);
    net::Socket peer = connectTo(w.set.serverPort);
    w.set.playerName = "Alicia";
    put(peer, "\x0A");
    QVERIFY(t.until([&] { return w.hasChat("***  has joined your game."); }));
    QCOMPARE(t.receive(peer), std::string("\x0A" "Alicia"));
    put(peer, "\x0B" "anon");
    QVERIFY(t.until([&] { return w.hasChat(": anon"); }));

    w.set.playerName = "";
    put(peer, "\x0A" "Bo\tb");
    QVERIFY(t.until([&] { return w.hasChat("*** Bo b has joined your game."); }));
    QCOMPARE(t.receive(peer), std::string("\x0A"));
}

void LoopTest::peerLeavesWithoutAGreeting()
{
    Session t;
    FakeWindow& w = t.w;
    auto* host = t.host();
    QVERIFY(host);
    const int port = w.set.serverPort;
    connectTo(port); // and gone at once
    QVERIFY(t.until([&] { return host->finished(); }));
    QCOMPARE(w.statuses, (std::vector<std::string>{" Game started at address 127.0.0.1, port " + std::to_string(port),
                                                   " A client has connected (127.0.0.1)",
                                                   " 127.0.0.1 has quit the game."}));
    QVERIFY(!host->connected);
}

void LoopTest::failedSendShowsTheError()
{
    Session t;
    FakeWindow& w = t.w;
    auto* host = t.host();
    QVERIFY(host);
    net::Socket peer = t.player();
    QVERIFY(peer.valid());
    // The peer greets and is gone with a reset before the host's answer can leave.
    put(peer, "\x0A" "Bob");
    const linger hard{1, 0};
    ::setsockopt(peer.fd(), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    std::this_thread::sleep_for(50ms); // the greeting reaches the host first
    peer.reset();
    std::this_thread::sleep_for(100ms);
    QVERIFY(t.until([&] { return host->finished(); }));
    const std::string s = w.status();
    QVERIFY2(s == " Error: Connection reset by peer" || s == " Error: Broken pipe", s.c_str());
    QVERIFY(!host->connected);
    QVERIFY(!host->running);
}

void LoopTest::portInUse()
{
    Session t;
    FakeWindow& w = t.w;
    int port = 0;
    net::Socket taken = reservePort(port);
    QCOMPARE(::listen(taken.fd(), 1), 0);
    w.set.serverPort = port;
    auto* host = t.start<listener>(loopback);
    QVERIFY(t.until([&] { return host->finished(); }));
    QCOMPARE(w.statuses, std::vector<std::string>{" Error: Address already in use"});
    QVERIFY(!host->running);
}

void LoopTest::stopWhileWaitingEndsQuietlyAndFreesThePort()
{
    Session t;
    FakeWindow& w = t.w;
    auto* host = t.host();
    QVERIFY(host);
    const int port = w.set.serverPort;

    const auto stopped = std::chrono::steady_clock::now();
    host->stop();
    w.current = nullptr;
    QVERIFY(t.until([&] { return host->finished(); }));
    QVERIFY(std::chrono::steady_clock::now() - stopped < 1s);
    QCOMPARE(w.statuses.size(), std::size_t(1));

    // Hosting again on the same port works at once.
    t.start<listener>(loopback);
    QVERIFY(t.until([&] { return w.statuses.size() == 2; }));
    QCOMPARE(w.status(), w.statuses.front());
    net::Socket peer = connectTo(port);
    QVERIFY(peer.valid());
    QVERIFY(t.until([&] { return w.status() == " A client has connected (127.0.0.1)"; }));
}

void LoopTest::joinerGreetsFirst()
{
    Session t;
    FakeWindow& w = t.w;
    int port = 0;
    net::Socket server = reservePort(port);
    QCOMPARE(::listen(server.fd(), 1), 0);
    w.set = {"Bob", 0, "127.1", port};
    auto* join = t.start<client>();
    const std::string connected = " Connected to game 127.0.0.1:" + std::to_string(port);
    QVERIFY(t.until([&] { return w.status() == connected; }));
    QCOMPARE(w.g.myColor, 0);
    QCOMPARE(w.g.turn, 1);
    net::Socket peer(::accept(server.fd(), nullptr, nullptr));
    QVERIFY(t.until([&] { return w.statuses.size() >= 1; }));
    QCOMPARE(t.receive(peer), std::string("\x0A" "Bob"));
    QVERIFY(!join->connected);

    put(peer, "\x0A" "Alice");
    QVERIFY(t.until([&] { return w.hasChat("*** Alice has accepted your game."); }));
    QVERIFY(join->connected);
    QVERIFY(t.receive(peer, 300ms).empty()); // the joiner does not answer

    peer.reset();
    QVERIFY(t.until([&] { return join->finished(); }));
    QCOMPARE(w.status(), std::string(" 127.0.0.1 has quit the game."));
    QVERIFY(!join->connected);
}

void LoopTest::refusedConnect()
{
    Session t;
    FakeWindow& w = t.w;
    int port = 0;
    net::Socket bound = reservePort(port); // bound, not listening: connections are refused
    w.set = {"Bob", 0, "127.0.0.1", port};
    auto* join = t.start<client>();
    QVERIFY(t.until([&] { return join->finished(); }));
    QCOMPARE(w.statuses, std::vector<std::string>{" Error: Connection refused"});
    QVERIFY(!join->running);
}

void LoopTest::forgottenThreadChangesNothing()
{
    Session t;
    FakeWindow& w = t.w;
    auto* host = t.host();
    QVERIFY(host);
    net::Socket peer = t.player();
    QVERIFY(peer.valid());

    w.current = nullptr; // forgotten, though still running
    w.g.turn = 0;
    const int updates = w.updates;
    put(peer, std::string("\x0A" "Bob" "\x0B" "hi" "\x0C" "1 1" "r"));
    QCOMPARE(t.receive(peer), std::string("\x0A" "Alice"));
    t.ui.pumpFor(300ms);
    QCOMPARE(w.statuses.size(), std::size_t(2));
    QVERIFY(w.chat.empty());
    QCOMPARE(w.g.started, 0);
    QVERIFY(w.g.isFree(1, 1));
    QCOMPARE(w.matches, 0);
    QCOMPARE(w.updates, updates);
}

QTEST_APPLESS_MAIN(LoopTest)
#include "test_loop.moc"
