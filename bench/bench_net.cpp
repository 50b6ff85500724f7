// How long a move takes to reach the other player over loopback, and what a connected game
// costs while nobody plays. Host and joiner each have their own window model and user-interface
// stand-in, run on a thread of their own: a window is only ever touched on that thread.
#include "Loopback.h"
#include "UiStandIn.h"
#include "game/Match.h"
#include "net/Client.h"
#include "net/Listener.h"
#include "net/Protocol.h"
#include "net/Socket.h"

#include <arpa/inet.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto idleTime = 10s;
// No single wait in the run may take longer than this.
constexpr auto patience = 5s;

struct Cell {
    int x;
    int y;
};

// Black takes the cells one colour of (x/2 + y) % 2 gives, white the others, alternately: that
// colouring has no five in a row anywhere, so every move of the game is one the peer accepts.
std::vector<Cell> moveOrder()
{
    std::vector<Cell> black, white;
    for (int x = 0; x < 15; ++x)
        for (int y = 0; y < 15; ++y)
            ((x / 2 + y) % 2 ? black : white).push_back({x, y});
    std::vector<Cell> order;
    for (std::size_t i = 0; i < std::min(black.size(), white.size()); ++i) {
        order.push_back(black[i]);
        order.push_back(white[i]);
    }
    return order;
}

// One game played through to its last move. Each move's times are written by one player only:
// `sent` by the mover, `shown` by the peer.
struct Round {
    const char* name;
    std::chrono::milliseconds maxThink;
    std::vector<Clock::time_point> sent, shown;
};

// What the two players and the main thread agree on.
struct Stage {
    std::vector<Cell> order = moveOrder();
    std::vector<Round> rounds;
    std::atomic<bool> listening{false};
    std::atomic<bool> broken{false};
    std::atomic<int> greeted{0};
    std::atomic<int> cleared{0};
    // The idle windows: the players report in, the main thread lets them go on.
    std::mutex lock;
    std::condition_variable cv;
    int resting = 0;
    int step = 0;

    void report()
    {
        std::lock_guard g(lock);
        ++resting;
        cv.notify_all();
    }
    void waitStep(int n)
    {
        std::unique_lock g(lock);
        cv.wait(g, [&] { return step >= n; });
    }
    void setStep(int n)
    {
        std::lock_guard g(lock);
        step = n;
        cv.notify_all();
    }
    bool atStep(int n)
    {
        std::lock_guard g(lock);
        return step >= n;
    }
};

class Player : public net::Events {
public:
    Player(Stage& stage, bool hosting, unsigned seed) : stage_(stage), hosting_(hosting), random_(seed) {}

    bool isCurrent(const net::Connection& c) const override { return &c == link.get(); }
    net::Settings settings() const override { return set; }
    void sideChosen(int color) override { match_.chooseSide(color); }
    void peerGreeted(const std::string&) override { match_.greet(); }
    void peerMoved(int x, int y) override { match_.playPeer(x, y); }
    void peerRestarted() override { match_.peerAsksNext(); }
    void chatReceived(const std::string&) override {}
    void statusChanged(const std::string& t) override { status_ = t; }
    void errorOccurred(const std::string& t) override { status_ = t; }

    void run()
    {
        tid = ::gettid();
        if (!play())
            stage_.broken = true;
        // Whatever happened, the main thread's idle windows must not wait for this player.
        stage_.report();
        stage_.waitStep(1);
        stage_.report();
        ui.pumpUntil([&] { return stage_.atStep(2); }, idleTime + 10s);
        if (link) {
            link->stop();
            ui.pumpUntil([&] { return link->finished(); }, patience);
            ui.handOff->close();
            link.reset();
        }
    }

    net::Settings set;
    UiStandIn ui;
    tk::Running<net::Connection> link;
    std::atomic<pid_t> tid{0};
    std::string failure;

private:
    bool wait(const std::function<bool()>& done, const char* what)
    {
        if (ui.pumpUntil([&] { return done() || stage_.broken; }, patience) && !stage_.broken)
            return true;
        if (!stage_.broken)
            failure = std::string(hosting_ ? "host" : "joiner") + ": no " + what + " within 5 s (status:" + status_ + ")";
        return false;
    }

    bool play()
    {
        if (hosting_) {
            link = tk::startThread<listener>(*this, ui.handOff, loopback);
            if (!wait([&] { return status_.starts_with(" Game started"); }, "listening"))
                return false;
            stage_.listening = true;
        } else {
            if (!wait([&] { return stage_.listening.load(); }, "host"))
                return false;
            link = tk::startThread<client>(*this, ui.handOff);
        }
        if (!wait([&] { return link->connected && g_.started == 1; }, "greeting"))
            return false;
        ++stage_.greeted;
        if (!wait([&] { return stage_.greeted == 2; }, "greeted peer"))
            return false;

        int round = 0;
        for (Round& r : stage_.rounds) {
            match_.newMatch();
            g_.turn = 1;
            ++stage_.cleared;
            ++round;
            if (!wait([&] { return stage_.cleared == 2 * round; }, "cleared board"))
                return false;
            std::uniform_int_distribution<int> think(0, static_cast<int>(r.maxThink.count()));
            for (std::size_t k = 0; k < stage_.order.size(); ++k) {
                const Cell c = stage_.order[k];
                const bool mine = (k % 2 == 0) == (g_.myColor == 1);
                if (mine) {
                    if (r.maxThink.count() > 0)
                        ui.pumpFor(std::chrono::milliseconds(think(random_)));
                    match_.playOwn(c.x, c.y);
                    r.sent[k] = Clock::now();
                    link->queueMove(net::move(c.x, c.y).payload);
                } else {
                    if (!wait([&] { return !g_.isFree(c.x, c.y); }, "move"))
                        return false;
                    r.shown[k] = Clock::now();
                }
            }
        }
        return true;
    }

    Stage& stage_;
    bool hosting_;
    std::mt19937 random_;
    game g_;
    Match match_{g_};
    std::string status_;
};

double seconds(const timeval& t)
{
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

double processCpu()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

// CPU seconds of every thread of this process but the given ones, from the scheduler's own
// count in /proc/self/task/*/schedstat.
double cpuOfOthers(const std::set<pid_t>& skip)
{
    double total = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        const pid_t tid = std::stoi(task.path().filename().string());
        if (skip.contains(tid))
            continue;
        std::ifstream in(task.path() / "schedstat");
        long long ns = 0;
        if (in >> ns)
            total += static_cast<double>(ns) / 1e9;
    }
    return total;
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size())));
    return v[std::clamp<std::size_t>(rank, 1, v.size()) - 1];
}

void printLatency(const Round& r)
{
    std::vector<double> ms;
    for (std::size_t k = 0; k < r.sent.size(); ++k)
        ms.push_back(std::chrono::duration<double, std::milli>(r.shown[k] - r.sent[k]).count());
    const double median = percentile(ms, 0.5), p99 = percentile(ms, 0.99);
    std::printf("move latency, %s (%zu moves): median %.3f ms, p99 %.3f ms, min %.3f ms, max %.3f ms  [budget median < 1, p99 < 5: %s]\n",
                r.name, ms.size(), median, p99, percentile(ms, 0), percentile(ms, 1), median < 1 && p99 < 5 ? "met" : "MISSED");
}

struct Usage {
    double process;
    double links;
};

// CPU used over the idle window as a percentage of one core: the whole process and the two
// connection threads alone.
Usage measureIdle(const std::set<pid_t>& notLinks)
{
    std::this_thread::sleep_for(500ms);
    const auto start = Clock::now();
    const double process0 = processCpu(), links0 = cpuOfOthers(notLinks);
    std::this_thread::sleep_for(idleTime);
    const double process1 = processCpu(), links1 = cpuOfOthers(notLinks);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    return {100 * (process1 - process0) / wall, 100 * (links1 - links0) / wall};
}

} // namespace

// A window that only lets its connection thread run: it reports nothing the bench needs.
class Quiet : public net::Events {
public:
    bool isCurrent(const net::Connection&) const override { return true; }
    net::Settings settings() const override { return set; }
    void sideChosen(int) override {}
    void peerGreeted(const std::string&) override { greeted = true; }
    void peerMoved(int, int) override {}
    void peerRestarted() override {}
    void chatReceived(const std::string&) override {}
    void statusChanged(const std::string&) override {}
    void errorOccurred(const std::string&) override {}
    net::Settings set;
    bool greeted = false;
};

// How long the end of the program takes to stop and join a connection thread that waits in a
// connect nobody answers, and one whose peer stopped reading while it sends.
void printExit()
{
    std::vector<net::Socket> held;
    Quiet w;
    UiStandIn ui;
    w.set = {"Joiner", 0, "127.0.0.1", unansweringPort(held)};
    auto connecting = tk::startThread<client>(w, ui.handOff);
    ui.pumpFor(100ms);
    auto start = Clock::now();
    ui.handOff->close();
    connecting.reset();
    const double inConnect = std::chrono::duration<double, std::milli>(Clock::now() - start).count();

    UiStandIn ui2;
    Quiet h;
    h.set = {"Host", freePort(), "", 0};
    auto sending = tk::startThread<listener>(h, ui2.handOff, loopback);
    ui2.pumpFor(100ms);
    net::Socket peer = connectWithoutReading(h.set.serverPort);
    sendAll(peer.fd(), "\x0A" "Peer");
    ui2.pumpUntil([&] { return h.greeted; }, patience);
    for (int i = 0; i < 1200000; ++i)
        sending->queueMove("14 14");
    ui2.pumpFor(500ms);
    start = Clock::now();
    ui2.handOff->close();
    sending.reset();
    const double inSend = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("exit: stop and join a thread waiting in connect %.3f ms, in a send its peer does not read %.3f ms  [budget < 250 ms in all: %s]\n",
                inConnect, inSend, inConnect + inSend < 250 ? "met" : "MISSED");
}

int main()
{
    printExit();

    Stage stage;
    const std::size_t moves = stage.order.size();
    stage.rounds.push_back({"reply at once", 0ms, {}, {}});
    stage.rounds.push_back({"reply after 0-200 ms", 200ms, {}, {}});
    for (Round& r : stage.rounds) {
        r.sent.resize(moves);
        r.shown.resize(moves);
    }

    const int port = freePort();
    Player host(stage, true, 1), joiner(stage, false, 2);
    host.set = {"Host", port, "", 0};
    joiner.set = {"Joiner", 0, "127.0.0.1", port};

    std::thread hostThread([&] { host.run(); });
    std::thread joinThread([&] { joiner.run(); });

    auto up = [](const Player& p) { return p.link->running && p.link->connected; };
    auto waitResting = [&](int n) {
        std::unique_lock g(stage.lock);
        stage.cv.wait(g, [&] { return stage.resting >= n; });
    };
    // First idle window: the players sit blocked, as a real user interface waits for events.
    waitResting(2);
    const std::set<pid_t> notLinks{::getpid(), host.tid, joiner.tid};
    Usage blocked{}, pumping{};
    bool linksUp = false;
    if (!stage.broken) {
        blocked = measureIdle(notLinks);
        linksUp = up(host) && up(joiner) && host.ui.waiting() == 0 && joiner.ui.waiting() == 0;
    }
    stage.setStep(1);
    // Second: the stand-ins pump, waking every 10 ms whether or not anything came.
    waitResting(4);
    if (!stage.broken && linksUp) {
        pumping = measureIdle(notLinks);
        linksUp = up(host) && up(joiner);
    }
    stage.setStep(2);
    hostThread.join();
    joinThread.join();

    if (stage.broken) {
        std::printf("bench_net failed: %s%s\n", host.failure.c_str(), joiner.failure.c_str());
        return 1;
    }
    for (const Round& r : stage.rounds)
        printLatency(r);
    if (!linksUp) {
        std::printf("bench_net failed: a connection went down or a hand-off waited during the idle window\n");
        return 1;
    }
    std::printf("idle %lld s, stand-ins blocked: process %.3f%% of one core, connection threads %.3f%%  [budget < 1%%: %s]\n",
                static_cast<long long>(idleTime.count()), blocked.process, blocked.links, blocked.process < 1 ? "met" : "MISSED");
    std::printf("idle %lld s, stand-ins pumping (10 ms wake-ups): process %.3f%% of one core, connection threads %.3f%%\n",
                static_cast<long long>(idleTime.count()), pumping.process, pumping.links);
    return 0;
}
