// The connection threads against a raw socket peer written here, on 127.0.0.1 only.
#include "Loopback.h"
#include "UiStandIn.h"
#include "net/Client.h"
#include "net/Listener.h"
#include "net/Socket.h"

#include <QTest>

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <future>
#include <vector>

using namespace std::chrono_literals;

// Makes the next call of listen in this process fail, to reach the host's failure path; the
// tests' own sockets listen through the system call as usual.
std::atomic<bool> failNextListen{false};
extern "C" int listen(int fd, int backlog)
{
    if (failNextListen.exchange(false)) {
        errno = EADDRINUSE;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_listen, fd, backlog));
}

Q_DECLARE_METATYPE(std::vector<std::string>)

namespace {

// Records what the connection reports, and keeps the rules of play as the window does.
class FakeWindow : public net::Events {
public:
    bool isCurrent(const net::Connection& c) const override { return &c == current; }
    net::Settings settings() const override { return set; }
    void sideChosen(int color) override { sides.push_back(color); }
    // The greeting as a line of its own, with the name it gave.
    void peerGreeted(const std::string& name) override { chat.push_back("*** " + name); }
    void peerMoved(int x, int y) override { moves.push_back({x, y}); }
    void peerRestarted() override { ++restarts; }
    void chatReceived(const std::string& line) override { chat.push_back(line); }
    void statusChanged(const std::string& t) override { statuses.push_back(t); }
    void errorOccurred(const std::string& t) override { statuses.push_back(t); }

    std::string status() const { return statuses.empty() ? std::string() : statuses.back(); }
    bool hasChat(const std::string& line) const { return std::find(chat.begin(), chat.end(), line) != chat.end(); }

    const net::Connection* current = nullptr;
    net::Settings set{"Alice", 0, "127.0.0.1", 0};
    std::vector<int> sides;
    std::vector<std::pair<int, int>> moves;
    std::vector<std::string> statuses, chat;
    int restarts = 0;
};

void put(const net::Socket& s, const std::string& bytes)
{
    QVERIFY(sendAll(s.fd(), bytes));
}

// One test's window, user-interface stand-in and connection threads. Whatever happens in the
// test, its hand-offs are released and its threads stopped and joined at the end.
struct Session {
    FakeWindow w;
    UiStandIn ui;
    std::vector<tk::Running<net::Connection>> threads;

    ~Session() { ui.handOff->close(); }

    template <class T, class... Args>
    T* start(Args&&... args)
    {
        auto t = tk::startThread<T>(w, ui.handOff, std::forward<Args>(args)...);
        T* p = t.get();
        threads.emplace_back(std::move(t));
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

    // A joiner, told to join `address`, connected to a raw host on a free port: the host's end,
    // once the joiner's greeting has come; invalid when it did not.
    net::Socket joinRawHost(const std::string& address)
    {
        int port = 0;
        net::Socket server = reservePort(port);
        if (::listen(server.fd(), 1) != 0)
            return {};
        w.set = {"Bob", 0, address, port};
        start<client>();
        if (!until([&] { return w.status() == " Connected to game 127.0.0.1:" + std::to_string(port); }))
            return {};
        net::Socket host(::accept(server.fd(), nullptr, nullptr));
        if (receive(host, "\x0A" "Bob") != "\x0A" "Bob")
            host.reset();
        return host;
    }

    bool until(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s)
    {
        return ui.pumpUntil(done, limit);
    }

    // Reads until `size` bytes have arrived or the peer closed, within `limit`; the
    // user-interface stand-in keeps running meanwhile.
    std::string receive(const net::Socket& s, std::size_t size, std::chrono::milliseconds limit = 5s)
    {
        std::string got;
        char buf[4096];
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (got.size() < size && std::chrono::steady_clock::now() < deadline) {
            ui.pumpFor(1ms);
            if (!readable(s.fd(), 1))
                continue;
            const ssize_t n = ::recv(s.fd(), buf, std::min(sizeof buf, size - got.size()), 0);
            if (n <= 0)
                break;
            got.append(buf, std::size_t(n));
        }
        return got;
    }
    std::string receive(const net::Socket& s, const std::string& expected)
    {
        return receive(s, expected.size());
    }

    // One receive, as soon as something is there.
    std::string receiveOnce(const net::Socket& s)
    {
        char buf[4096];
        if (!until([&] { return readable(s.fd(), 1); }))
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
    void hostAnswersTheFirstGreetingWithTheCurrentName();
    void laterGreetingsNeitherStallTheHostNorRenameThePeer();
    void peerLeavesWithoutAGreeting();
    void lastMoveBeforeLeavingCounts();
    void piecesApartInTime_data();
    void piecesApartInTime();
    void waitFollowsTheRoundTrip();
    void textInAnyScript();
    void longTextsAreShownCut();
    void failedSendShowsTheError();
    void portInUse();
    void failedListenDoesNotHoldUpAStop();
    void stopWhileWaitingEndsQuietlyAndFreesThePort();
    void lateComersAreToldTheGameIsFull();
    void strangersCannotHoldTheDoor_data();
    void strangersCannotHoldTheDoor();
    void nothingCountsBeforeAGreeting();
    void joinerPlaysNothingBeforeTheHostsGreeting();
    void silentConnectionIsLetGo();
    void joinerGreetsFirst();
    void refusedConnect();
    void joinAddressIsReadOrLookedUp_data();
    void joinAddressIsReadOrLookedUp();
    void joinsByName();
    void stopCutsALookUpShort();
    void slowLookUpCountsAgainstTheJoinLimit();
    void hostThatDoesNotAnswer();
    void stopCutsAConnectShort();
    void peerThatNeverReads();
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
    QCOMPARE(w.sides, std::vector<int>{1});

    net::Socket peer = connectTo(port);
    QVERIFY(peer.valid());
    QVERIFY(t.until([&] { return w.status() == " A client has connected (127.0.0.1)"; }));
    QVERIFY(!host->connected);

    put(peer, "\x0A" "Bob");
    QVERIFY(t.until([&] { return w.hasChat("*** Bob"); }));
    QVERIFY(host->connected);
    QCOMPARE(t.receive(peer, "\x0A" "Alice"), std::string("\x0A" "Alice"));

    put(peer, "\x0B" "hi there");
    QVERIFY(t.until([&] { return w.hasChat("Bob: hi there"); }));

    host->queueMove("3 12");
    QCOMPARE(t.receive(peer, "\x0C" "3 12"), std::string("\x0C" "3 12"));

    // Moves are read as "%i %i" reads them; what is no move on the board is not reported.
    put(peer, std::string("\x0C" "8 7") + "\x0C" "15 3" + "\x0C" " 010\t0x3 tail" + "\x0C" "-1 2" + "xyz" +
                  "\x0B" "sync");
    QVERIFY(t.until([&] { return w.hasChat("Bob: sync"); }));
    QCOMPARE(w.moves, (std::vector<std::pair<int, int>>{{8, 7}, {8, 3}}));

    put(peer, "r");
    QVERIFY(t.until([&] { return w.restarts == 1; }));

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
    QCOMPARE(t.receive(peer, "\x0A" "Alice"), std::string("\x0A" "Alice"));

    // Two chat lines, a move and a restart asked for twice, all at once.
    host->queueChat("one");
    host->queueChat("two");
    host->queueMove("4 4");
    host->requestRestart();
    host->requestRestart();
    const std::string all = "\x0B" "one" "\x0B" "two" "\x0C" "4 4" "r";
    QCOMPARE(t.receive(peer, all), all);
    QVERIFY(!host->restartRequest);

    // Whatever follows a text waits a while, so that a peer taking one receive for one
    // message cannot read it as the text's tail.
    host->queueChat("bye");
    host->requestRestart();
    QCOMPARE(t.receiveOnce(peer), std::string("\x0B" "bye"));
    QCOMPARE(t.receive(peer, 1), std::string("r"));
}

void LoopTest::hostAnswersTheFirstGreetingWithTheCurrentName()
{
    Session t;
    FakeWindow& w = t.w;
    auto* host = t.host();
    QVERIFY(host);
    net::Socket peer = connectTo(w.set.serverPort);
    w.set.playerName = "Alicia";
    put(peer, "\x0A");
    QVERIFY(t.until([&] { return w.hasChat("*** "); }));
    QCOMPARE(t.receive(peer, "\x0A" "Alicia"), std::string("\x0A" "Alicia"));
    put(peer, "\x0B" "anon");
    QVERIFY(t.until([&] { return w.hasChat(": anon"); }));

    // A later greeting is shown, but neither answered nor renames the peer.
    w.set.playerName = "";
    put(peer, "\x0A" "Bo\tb");
    QVERIFY(t.until([&] { return w.hasChat("*** Bo b"); }));
    host->queueMove("1 1");
    QCOMPARE(t.receive(peer, "\x0C" "1 1"), std::string("\x0C" "1 1"));
    put(peer, "\x0B" "still anon");
    QVERIFY(t.until([&] { return w.hasChat(": still anon"); }));
}

// Only the first greeting counts: later ones are shown, but neither queue an answer, which
// would hold the line quiet after it, nor rename the peer. A name is shown short.
void LoopTest::laterGreetingsNeitherStallTheHostNorRenameThePeer()
{
    Session t;
    FakeWindow& w = t.w;
    auto* host = t.host();
    QVERIFY(host);
    net::Socket peer = t.player();
    QVERIFY(peer.valid());
    const std::string name = "Bob" + std::string(net::maxText - 3, 'o'); // as long as a greeting may be
    put(peer, "\x0A" + name);
    const std::string shown = name.substr(0, 32);
    QVERIFY(t.until([&] { return w.hasChat("*** " + shown); }));
    std::string flood;
    for (int i = 0; i < 1000; ++i)
        flood += "\x0A" "Mallory";
    put(peer, flood);
    QVERIFY(t.until([&] { return w.chat.size() == 1001; }));
    QCOMPARE(w.chat.back(), std::string("*** Mallory"));
    host->queueMove("7 7");
    QCOMPARE(t.receive(peer, "\x0A" "Alice" "\x0C" "7 7"), std::string("\x0A" "Alice" "\x0C" "7 7"));
    put(peer, "\x0B" "hi");
    QVERIFY(t.until([&] { return w.hasChat(shown + ": hi"); }));
}

void LoopTest::peerLeavesWithoutAGreeting()
{
    Session t;
    FakeWindow& w = t.w;
    w.set.serverPort = freePort();
    net::Hosting hosting;
    hosting.greetingLimit = 1h; // only the close can end these connections
    t.start<listener>(loopback, hosting);
    const std::string started = " Game started at address 127.0.0.1, port " + std::to_string(w.set.serverPort);
    const std::string joined = " A client has connected (127.0.0.1)";
    QVERIFY(t.until([&] { return w.status() == started; }));

    // Connected and gone before greeting, as a port scanner goes, with or without a few bytes of
    // something else: the host listens again, and nobody "has quit".
    {
        net::Socket scanner = t.player();
        QVERIFY(scanner.valid());
    }
    QVERIFY(t.until([&] { return w.status() == started; }));
    {
        net::Socket scanner = t.player();
        QVERIFY(scanner.valid());
        put(scanner, "\x16\x03\x01"); // the start of a TLS hello: no kind byte of ours
    }
    QVERIFY(t.until([&] { return w.status() == started; }));

    net::Socket bob = t.player();
    QVERIFY(bob.valid());
    put(bob, "\x0A" "Bob");
    QVERIFY(t.until([&] { return w.hasChat("*** Bob"); }));
    QCOMPARE(t.receive(bob, "\x0A" "Alice"), std::string("\x0A" "Alice"));
    QCOMPARE(w.statuses, (std::vector<std::string>{started, joined, started, joined, started, joined}));
}

// A move that might still go on ("7 1" of "7 14") is held for the rest; when the peer leaves
// right after it, it was whole, and counts before the peer's leaving.
void LoopTest::lastMoveBeforeLeavingCounts()
{
    Session t;
    FakeWindow& w = t.w;
    auto* host = t.host();
    QVERIFY(host);
    {
        net::Socket peer = t.player();
        QVERIFY(peer.valid());
        put(peer, "\x0A" "Bob" "\x0C" "7 1");
    }
    QVERIFY(t.until([&] { return host->finished(); }));
    QCOMPARE(w.moves, (std::vector<std::pair<int, int>>{{7, 1}}));
    QCOMPARE(w.status(), std::string(" 127.0.0.1 has quit the game."));
}

using Pieces = std::vector<std::string>;

// A peer that writes a message in several writes, with Nagle's algorithm on, as a peer written
// from a shorter description may: the pieces come 60 ms apart (a round trip, or a delayed
// acknowledgement). The last rows are the rest of a text coming after a lost segment.
void LoopTest::piecesApartInTime_data()
{
    QTest::addColumn<Pieces>("pieces");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::newRow("greeting: the kind byte, then the name")
        << Pieces{"\x0A", "Bob"} << "*** Bob" << -1 << -1;
    QTest::newRow("move: the kind byte, then the numbers") << Pieces{"\x0A" "Bob", "\x0C", "0 0"} << "" << 0 << 0;
    QTest::newRow("move on row 1, a byte at a time")
        << Pieces{"\x0A" "Bob", "\x0C", "7", " ", "1"} << "" << 7 << 1;
    QTest::newRow("move on row 14: the kind byte, then the numbers")
        << Pieces{"\x0A" "Bob", "\x0C", "7 14"} << "" << 7 << 14;
    QTest::newRow("chat: the kind byte, then the text") << Pieces{"\x0A" "Bob", "\x0B", "hi"} << "Bob: hi" << -1 << -1;
    QTest::newRow("chat: the rest of the text") << Pieces{"\x0A" "Bob", "\x0B" "hello wo", "xld"} << "Bob: hello woxld"
                                                << -1 << -1;
    QTest::newRow("greeting: the rest of the name") << Pieces{"\x0A" "Bo", "b"} << "*** Bob" << -1
                                                    << -1;
}

void LoopTest::piecesApartInTime()
{
    QFETCH(Pieces, pieces);
    QFETCH(QString, line);
    QFETCH(int, column);
    QFETCH(int, row);
    Session t;
    FakeWindow& w = t.w;
    QVERIFY(t.host());
    net::Socket peer = t.player();
    QVERIFY(peer.valid());
    const int off = 0;
    QCOMPARE(::setsockopt(peer.fd(), IPPROTO_TCP, TCP_NODELAY, &off, sizeof off), 0);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            t.ui.pumpFor(60ms);
        put(peer, pieces[i]);
    }
    if (!line.isEmpty())
        QVERIFY2(t.until([&] { return w.hasChat(line.toStdString()); }), w.chat.empty() ? "" : w.chat.back().c_str());
    if (column >= 0)
        QVERIFY(t.until([&] { return w.moves == std::vector<std::pair<int, int>>{{column, row}}; }));
    // Nothing else came of it: no empty name, no move made of part of one.
    QVERIFY(!w.hasChat("*** "));
    put(peer, "\x0B" "sync");
    QVERIFY(t.until([&] { return w.hasChat("Bob: sync"); }));
    QCOMPARE(int(w.moves.size()), column >= 0 ? 1 : 0);
}

// How long a message that may go on waits: the round trip and four times its variation,
// within bounds; on loopback the least.
void LoopTest::waitFollowsTheRoundTrip()
{
    using net::Kind;
    QCOMPARE(net::holdTime(Kind::Move, 40, 20), 3ms);
    QCOMPARE(net::holdTime(Kind::Chat, 40, 20), 20ms);
    QCOMPARE(net::holdTime(Kind::Move, 80000, 10000), 120ms);
    QCOMPARE(net::holdTime(Kind::Greeting, 80000, 10000), 120ms);
    QCOMPARE(net::holdTime(Kind::Chat, 250000, 40000), 300ms);
}

// A name of 40 Hebrew letters is shown with 32 of them, none cut in two; an 8-bit peer's text
// is read as Windows-1252; UTF-8 is shown as it came.
void LoopTest::textInAnyScript()
{
    Session t;
    FakeWindow& w = t.w;
    QVERIFY(t.host());
    net::Socket peer = t.player();
    QVERIFY(peer.valid());
    std::string name;
    for (int i = 0; i < 40; ++i)
        name += "\xD7\xA9";
    const std::string shown = name.substr(0, 2 * net::nameShown);
    put(peer, "\x0A" + name);
    QVERIFY2(t.until([&] { return w.hasChat("*** " + shown); }), w.chat.empty() ? "" : w.chat.back().c_str());
    put(peer, "\x0B" "caf\xE9 \x93ok\x94");
    QVERIFY(t.until([&] { return w.hasChat(shown + ": caf\xC3\xA9 \xE2\x80\x9Cok\xE2\x80\x9D"); }));
    put(peer, "\x0B" "\xE4\xBD\xA0\xE5\xA5\xBD \xF0\x9F\x98\x80");
    QVERIFY(t.until([&] { return w.hasChat(shown + ": \xE4\xBD\xA0\xE5\xA5\xBD \xF0\x9F\x98\x80"); }));
    put(peer, "\x0A" "Zo\xEB");
    QVERIFY(t.until([&] { return w.hasChat("*** Zo\xC3\xAB"); }));
}

// Measured before: 40 chats of 64 KiB with no break kept the window busy for 1.5 s. A received
// text is shown with its first 1,000 characters and a mark that it was cut.
void LoopTest::longTextsAreShownCut()
{
    Session t;
    FakeWindow& w = t.w;
    QVERIFY(t.host());
    net::Socket peer = t.player();
    QVERIFY(peer.valid());
    put(peer, "\x0A" "Mallory");
    std::string flood;
    for (int i = 0; i < 40; ++i)
        flood += "\x0B" + std::string(64 * 1024 - 1, char('a' + i % 26));
    put(peer, flood + "\x0B" "end");
    QVERIFY(t.until([&] { return w.hasChat("Mallory: end"); }, 30s));
    QCOMPARE(w.chat.size(), std::size_t(42));
    for (int i = 0; i < 40; ++i)
        QCOMPARE(w.chat[std::size_t(i) + 1], "Mallory: " + std::string(1000, char('a' + i % 26)) + "\u2026");
}

void LoopTest::failedSendShowsTheError()
{
    Session t;
    FakeWindow& w = t.w;
    auto* host = t.host();
    QVERIFY(host);
    net::Socket peer = t.player();
    QVERIFY(peer.valid());
    // The peer greets and, while the host's greeting hand-off waits for the window, is gone
    // with a reset: the host's answer cannot leave.
    put(peer, "\x0A" "Bob");
    QTRY_VERIFY_WITH_TIMEOUT(t.ui.waiting() == 1, 5000);
    const linger hard{1, 0};
    ::setsockopt(peer.fd(), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    peer.reset();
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

void LoopTest::failedListenDoesNotHoldUpAStop()
{
    Session t;
    FakeWindow& w = t.w;
    w.set.serverPort = freePort();
    failNextListen = true;
    auto* host = t.start<listener>(loopback);
    // The failure waits in its hand-off for the window, which is busy stopping the thread:
    // the stop must not wait for the thread in turn.
    for (int i = 0; i < 2; ++i) { // the start and the settings hand-offs
        QTRY_VERIFY_WITH_TIMEOUT(t.ui.waiting() == 1, 5000);
        QVERIFY(t.ui.runNext());
    }
    QTRY_VERIFY_WITH_TIMEOUT(t.ui.waiting() == 1, 5000);
    QVERIFY(!failNextListen);
    auto stopped = std::async(std::launch::async, [host] { host->stop(); });
    const bool returned = stopped.wait_for(5s) == std::future_status::ready;
    QVERIFY(t.until([&] { return host->finished(); })); // releases the hand-off in any case
    QVERIFY(returned);
    QCOMPARE(w.status(), std::string(" Error: Address already in use"));
}

void LoopTest::stopWhileWaitingEndsQuietlyAndFreesThePort()
{
    Session t;
    FakeWindow& w = t.w;
    auto* host = t.host();
    QVERIFY(host);
    const int port = w.set.serverPort;
    net::Socket stranger = t.player(); // waits to greet: the stop closes it too

    host->stop();
    w.current = nullptr;
    QVERIFY(t.until([&] { return host->finished(); }));
    QCOMPARE(w.statuses.size(), std::size_t(2));
    QVERIFY(readable(stranger.fd(), 0));

    // Hosting again on the same port works at once.
    t.start<listener>(loopback);
    QVERIFY(t.until([&] { return w.statuses.size() == 3; }));
    QCOMPARE(w.status(), w.statuses.front());
    net::Socket peer = connectTo(port);
    QVERIFY(peer.valid());
    QVERIFY(t.until([&] { return w.status() == " A client has connected (127.0.0.1)"; }));
}

// Whoever comes while a game is in play is told so and let go; the game notices nothing.
void LoopTest::lateComersAreToldTheGameIsFull()
{
    Session t;
    FakeWindow& w = t.w;
    auto* host = t.host();
    QVERIFY(host);
    net::Socket bob = t.player();
    QVERIFY(bob.valid());
    put(bob, "\x0A" "Bob");
    QCOMPARE(t.receive(bob, "\x0A" "Alice"), std::string("\x0A" "Alice"));
    const auto statuses = w.statuses;

    const std::string full = "*** This game is full: Alice is already playing.";
    for (int i = 0; i < 3; ++i) {
        net::Socket late = connectTo(w.set.serverPort);
        QVERIFY(late.valid());
        put(late, "\x0A" "Carol" "\x0C" "7 7");
        QCOMPARE(t.receive(late, 1000), "\x0B" + full); // then the connection ends
    }
    // A joining copy shows the line.
    Session carol;
    carol.w.set = {"Carol", 0, "127.0.0.1", w.set.serverPort};
    auto* join = carol.start<client>();
    QVERIFY(carol.until([&] { return join->finished(); }));
    QVERIFY(carol.w.hasChat(full));
    QVERIFY(carol.w.moves.empty());

    host->queueMove("3 4");
    QCOMPARE(t.receive(bob, "\x0C" "3 4"), std::string("\x0C" "3 4"));
    put(bob, "\x0C" "5 6" "\x0B" "still here");
    QVERIFY(t.until([&] { return w.hasChat("Bob: still here"); }));
    QCOMPARE(w.moves, (std::vector<std::pair<int, int>>{{5, 6}}));
    QCOMPARE(w.chat, (std::vector<std::string>{"*** Bob", "Bob: still here"}));
    QCOMPARE(w.statuses, statuses);
    QVERIFY(host->connected);
}

// While connections that have not greeted wait, the game listens on: a friend who greets is
// the player, whatever strangers connected before and sent, and they are closed.
void LoopTest::strangersCannotHoldTheDoor_data()
{
    QTest::addColumn<int>("strangers");
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("a silent one") << 1 << QByteArray();
    QTest::newRow("more silent ones than may wait") << 9 << QByteArray();
    QTest::newRow("a chat, a move and a restart") << 1 << QByteArray("\x0B" "*** Mallory has joined your game." "\x0C" "7 7" "r");
    QTest::newRow("a move on every cell") << 3 << [] {
        QByteArray moves;
        for (int i = 0; i < 225; ++i)
            moves += "\x0C" + QByteArray::number(i / 15) + " " + QByteArray::number(i % 15);
        return moves;
    }();
    QTest::newRow("a greeting longer than any name")
        << 1 << "\x0A" "Mallory" + QByteArray(int(net::maxText), 'y') + "\x0B" "hi";
}

void LoopTest::strangersCannotHoldTheDoor()
{
    QFETCH(int, strangers);
    QFETCH(QByteArray, sent);
    Session t;
    FakeWindow& w = t.w;
    w.set.serverPort = freePort();
    net::Hosting hosting;
    hosting.greetingLimit = 1h; // only the host's bounds close them
    t.start<listener>(loopback, hosting);
    QVERIFY(t.until([&] { return w.statuses.size() == 1; }));
    const auto arrived = [&] { return std::count(w.statuses.begin(), w.statuses.end(), " A client has connected (127.0.0.1)"); };

    std::vector<net::Socket> held;
    for (int i = 0; i < strangers; ++i) {
        held.push_back(connectTo(w.set.serverPort));
        QVERIFY(held.back().valid());
        QVERIFY(t.until([&] { return arrived() == i + 1; }));
        if (!sent.isEmpty())
            put(held.back(), sent.toStdString());
    }
    if (strangers > 8) { // one more than may wait: the oldest goes, the others still wait
        QVERIFY(t.until([&] { return readable(held.front().fd(), 1); }));
        QVERIFY(!readable(held[1].fd(), 0));
    }

    net::Socket bob = connectTo(w.set.serverPort);
    QVERIFY(bob.valid());
    put(bob, "\x0A" "Bob");
    QCOMPARE(t.receive(bob, "\x0A" "Alice"), std::string("\x0A" "Alice"));
    put(bob, "\x0C" "1 2" "\x0B" "hi");
    QVERIFY(t.until([&] { return w.hasChat("Bob: hi"); }));
    QCOMPARE(w.chat, (std::vector<std::string>{"*** Bob", "Bob: hi"}));
    QCOMPARE(w.moves, (std::vector<std::pair<int, int>>{{1, 2}}));
    QCOMPARE(w.restarts, 0);
    for (const net::Socket& s : held) {
        QVERIFY(t.until([&] { return readable(s.fd(), 1); }));
        char byte = 0;
        QVERIFY(::recv(s.fd(), &byte, 1, 0) <= 0);
    }
}

// A connection's chats, moves and restarts before its greeting count for nothing; what follows
// the greeting does.
void LoopTest::nothingCountsBeforeAGreeting()
{
    Session t;
    FakeWindow& w = t.w;
    auto* host = t.host();
    QVERIFY(host);
    net::Socket bob = t.player();
    QVERIFY(bob.valid());
    put(bob, "\x0B" "*** Mallory has joined your game." "\x0C" "7 7" "r" "\x0A" "Bob" "\x0C" "8 8");
    QCOMPARE(t.receive(bob, "\x0A" "Alice"), std::string("\x0A" "Alice"));
    QVERIFY(t.until([&] { return !w.moves.empty(); }));
    QCOMPARE(w.moves, (std::vector<std::pair<int, int>>{{8, 8}}));
    QCOMPARE(w.chat, std::vector<std::string>{"*** Bob"});
    QCOMPARE(w.restarts, 0);
}

// The joiner places no move and starts no match before the host has greeted; the host's word
// before its greeting is shown as it is.
void LoopTest::joinerPlaysNothingBeforeTheHostsGreeting()
{
    Session t;
    FakeWindow& w = t.w;
    net::Socket host = t.joinRawHost("127.0.0.1");
    QVERIFY(host.valid());
    put(host, "\x0C" "7 7" "r" "\x0B" "wait");
    put(host, "\x0A" "Alice" "\x0C" "8 8" "\x0B" "go");
    QVERIFY(t.until([&] { return w.hasChat("Alice: go"); }));
    QCOMPARE(w.moves, (std::vector<std::pair<int, int>>{{8, 8}}));
    QCOMPARE(w.restarts, 0);
    QCOMPARE(w.chat, (std::vector<std::string>{"wait", "*** Alice", "Alice: go"}));
}

void LoopTest::silentConnectionIsLetGo()
{
    Session t;
    FakeWindow& w = t.w;
    w.set.serverPort = freePort();
    net::Hosting hosting;
    hosting.greetingLimit = 300ms;
    auto* host = t.start<listener>(loopback, hosting);
    const std::string started = " Game started at address 127.0.0.1, port " + std::to_string(w.set.serverPort);
    const std::string joined = " A client has connected (127.0.0.1)";
    QVERIFY(t.until([&] { return w.status() == started; }));

    // Connected and silent: closed by the host, which listens again on the same port.
    net::Socket silent = t.player();
    QVERIFY(silent.valid());
    QVERIFY(t.until([&] { return readable(silent.fd(), 1); }));
    char byte = 0;
    QCOMPARE(::recv(silent.fd(), &byte, 1, 0), ssize_t(0));
    QVERIFY(t.until([&] { return w.status() == started; }));

    // A player who greets, late but in time, stays as long as they like.
    net::Socket bob = t.player();
    QVERIFY(bob.valid());
    t.ui.pumpFor(100ms);
    put(bob, "\x0A" "Bob");
    QVERIFY(t.until([&] { return w.hasChat("*** Bob"); }));
    t.ui.pumpFor(600ms);
    QVERIFY(host->connected);
    QVERIFY(!host->finished());
    QCOMPARE(w.statuses, (std::vector<std::string>{started, joined, started, joined}));
    QCOMPARE(t.receive(bob, "\x0A" "Alice"), std::string("\x0A" "Alice"));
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
    QCOMPARE(w.sides, std::vector<int>{0});
    net::Socket peer(::accept(server.fd(), nullptr, nullptr));
    QCOMPARE(t.receive(peer, "\x0A" "Bob"), std::string("\x0A" "Bob"));
    QVERIFY(!join->connected);

    put(peer, "\x0A" "Alice");
    QVERIFY(t.until([&] { return w.hasChat("*** Alice"); }));
    QVERIFY(join->connected);
    // The joiner does not answer: what it sends next is what it was asked to.
    join->queueMove("2 3");
    QCOMPARE(t.receive(peer, "\x0C" "2 3"), std::string("\x0C" "2 3"));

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

void LoopTest::joinAddressIsReadOrLookedUp_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("error");
    QTest::newRow("a part too large") << "999.1.1.1" << " Error: Invalid IPv4 address";
    QTest::newRow("too many parts") << "1.2.3.4.5" << " Error: Invalid IPv4 address";
    QTest::newRow("empty") << "" << " Error: Invalid IPv4 address";
    QTest::newRow("blanks") << "  " << " Error: Invalid IPv4 address";
    QTest::newRow("a name that does not resolve") << "nowhere.invalid" << " Error: Name or service not known";
    QTest::newRow("the same, with blanks and capitals") << " Friend.INVALID. " << " Error: Name or service not known";
}

void LoopTest::joinAddressIsReadOrLookedUp()
{
    QFETCH(QString, address);
    QFETCH(QString, error);
    Session t;
    t.w.set = {"Bob", 0, address.toStdString(), freePort()};
    auto* join = t.start<client>();
    QVERIFY(t.until([&] { return join->finished(); }));
    QCOMPARE(t.w.statuses, std::vector<std::string>{error.toStdString()});
}

void LoopTest::joinsByName()
{
    Session t;
    QVERIFY(t.joinRawHost("localhost").valid());
}

namespace {
// A resolver that answers only when the test lets it, as a slow name server would.
struct HeldResolver {
    std::shared_ptr<std::promise<void>> release = std::make_shared<std::promise<void>>();
    net::NameResolver resolver()
    {
        return [gate = release->get_future().share()](const std::string&, in_addr& a, std::string&) {
            gate.wait();
            a.s_addr = htonl(INADDR_LOOPBACK);
            return true;
        };
    }
};
} // namespace

void LoopTest::stopCutsALookUpShort()
{
    Session t;
    HeldResolver held;
    t.w.set = {"Bob", 0, "slow.example", freePort()};
    auto* join = t.start<client>(10s, held.resolver());
    for (int i = 0; i < 2; ++i) { // the start and the settings hand-offs
        QTRY_VERIFY_WITH_TIMEOUT(t.ui.waiting() == 1, 5000);
        QVERIFY(t.ui.runNext());
    }
    join->stop();
    QVERIFY(t.until([&] { return join->finished(); }, 5s));
    QVERIFY(t.w.statuses.empty());
    held.release->set_value(); // the abandoned look-up ends on its own
}

void LoopTest::slowLookUpCountsAgainstTheJoinLimit()
{
    Session t;
    HeldResolver held;
    t.w.set = {"Bob", 0, "slow.example", freePort()};
    auto* join = t.start<client>(300ms, held.resolver());
    QVERIFY(t.until([&] { return join->finished(); }));
    QCOMPARE(t.w.statuses, std::vector<std::string>{" Error: Connection timed out"});
    held.release->set_value();
}

void LoopTest::hostThatDoesNotAnswer()
{
    Session t;
    std::vector<net::Socket> held;
    const int port = unansweringPort(held);
    QVERIFY(port > 0);
    t.w.set = {"Bob", 0, "127.0.0.1", port};
    auto* join = t.start<client>(std::chrono::milliseconds(300));
    QVERIFY(t.until([&] { return join->finished(); }));
    QCOMPARE(t.w.statuses, std::vector<std::string>{" Error: Connection timed out"});
}

void LoopTest::stopCutsAConnectShort()
{
    Session t;
    std::vector<net::Socket> held;
    const int port = unansweringPort(held);
    QVERIFY(port > 0);
    t.w.set = {"Bob", 0, "127.0.0.1", port};
    auto* join = t.start<client>(); // gives up after 10 s on its own
    for (int i = 0; i < 2; ++i) { // the start and the settings hand-offs
        QTRY_VERIFY_WITH_TIMEOUT(t.ui.waiting() == 1, 5000);
        QVERIFY(t.ui.runNext());
    }
    join->stop();
    QVERIFY(t.until([&] { return join->finished(); }, 5s));
    QVERIFY(t.w.statuses.empty());
}

void LoopTest::peerThatNeverReads()
{
    Session t;
    FakeWindow& w = t.w;
    auto* host = t.host();
    QVERIFY(host);
    net::Socket peer = connectWithoutReading(w.set.serverPort);
    QVERIFY(peer.valid());
    put(peer, "\x0A" "Bob");
    QVERIFY(t.until([&] { return bool(host->connected); }));
    host->setSendLimit(300ms);
    // Far more than the host's send buffer holds (7 MB), in few messages: a million short ones
    // took seconds to queue.
    for (int i = 0; i < 120; ++i)
        host->queueMove(std::string(60000, '1'));
    QVERIFY(t.until([&] { return host->finished(); }, 60s));
    QCOMPARE(w.status(), std::string(" Error: Connection timed out"));
    QVERIFY(!host->connected);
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
    put(peer, std::string("\x0A" "Bob" "\x0B" "hi" "\x0C" "1 1" "r"));
    QCOMPARE(t.receive(peer, "\x0A" "Alice"), std::string("\x0A" "Alice"));
    // Leaving makes the host handle everything before it, and end.
    peer.reset();
    QVERIFY(t.until([&] { return host->finished(); }));
    QCOMPARE(w.statuses.size(), std::size_t(2));
    QVERIFY(w.chat.empty());
    QVERIFY(w.moves.empty());
    QCOMPARE(w.restarts, 0);
}

QTEST_APPLESS_MAIN(LoopTest)
#include "test_loop.moc"
