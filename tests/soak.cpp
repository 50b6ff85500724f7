// Plays matches computer against computer over 127.0.0.1 through the game's connection threads,
// by way of a relay that cuts what it forwards into pieces a few milliseconds apart, and checks,
// after every match, that both sides saw the same moves in the same order and the same result; then that no descriptor is left open and memory did not grow.
// Usage: soak [matches]   (default 20)
#include "Relay.h"
#include "player/Player.h"
#include "bot/Session.h"
#include "net/Address.h"

#include <QTest>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

namespace {

int openDescriptors()
{
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:" && status >> value)
            return value;
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

struct Played {
    std::vector<engine::Move> moves;
    int winner;
};

int matches = 20;

} // namespace

class Soak : public QObject {
    Q_OBJECT

private slots:
    void computerAgainstComputer();
};

void Soak::computerAgainstComputer()
{
    const int descriptors = openDescriptors();
    std::vector<Played> seen[2];
    long rssAfterFirst = 0, rssAfterLast = 0;
    {
        auto hostPlayer = bot::ownPlayer(1), joinPlayer = bot::ownPlayer(1);
        std::promise<int> port;
        bot::SessionConfig host;
        host.hosting = true;
        host.hostLookup = net::loopbackAddress();
        host.port = 0;
        host.name = "Host";
        host.games = matches;
        host.nextMatchDelay = std::chrono::milliseconds(0);
        host.listening = [&](int p) { port.set_value(p); };
        bot::SessionConfig join = host;
        join.hosting = false;
        join.joinAddress = "127.0.0.1";
        join.name = "Joiner";
        join.listening = nullptr;
        host.matchEnded = [&](const std::vector<engine::Move>& m, int w) {
            seen[0].push_back({m, w});
            if (seen[0].size() == 1)
                rssAfterFirst = residentKiB();
            rssAfterLast = residentKiB();
        };
        join.matchEnded = [&](const std::vector<engine::Move>& m, int w) { seen[1].push_back({m, w}); };
        std::string complaint;
        host.complain = join.complain = [&](const std::string& e) { complaint = e; };

        bot::Session hosting(*hostPlayer, std::move(host));
        auto hostRun = std::async(std::launch::async, [&] { return hosting.run(); });
        auto ready = port.get_future();
        QVERIFY(ready.wait_for(std::chrono::seconds(10)) == std::future_status::ready);
        // Small gaps: every message is cut, and the matches stay quick.
        Relay relay(ready.get(), {0, 2, 2}, 7);
        QVERIFY(relay.port() != 0);
        join.port = relay.port();
        bot::Session joining(*joinPlayer, std::move(join));
        auto joinRun = std::async(std::launch::async, [&] { return joining.run(); });
        // Bounded: a match at level 1 takes well under a second.
        const auto limit = std::chrono::seconds(30 + 3 * matches);
        const bool ended = joinRun.wait_for(limit) == std::future_status::ready &&
                           hostRun.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        if (!ended) {
            hosting.stop();
            joining.stop();
        }
        QVERIFY2(ended, "the matches did not end in time");
        QVERIFY2(complaint.empty(), complaint.c_str());
        QCOMPARE(hostRun.get(), 0);
        QCOMPARE(joinRun.get(), 0);
    }
    QCOMPARE(int(seen[0].size()), matches);
    QCOMPARE(seen[1].size(), seen[0].size());
    std::size_t moves = 0;
    for (std::size_t i = 0; i < seen[0].size(); ++i) {
        QVERIFY2(seen[0][i].moves == seen[1][i].moves, qPrintable(QString("match %1 differs").arg(i + 1)));
        QCOMPARE(seen[0][i].winner, seen[1][i].winner);
        moves += seen[0][i].moves.size();
    }
    QCOMPARE(openDescriptors(), descriptors);
// AddressSanitizer's quarantine keeps freed memory on purpose, ThreadSanitizer its shadow of
// every access: under them memory grows anyway.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    QVERIFY2(rssAfterLast - rssAfterFirst < 4096, "resident memory grew by 4 MiB or more");
#endif
    qInfo("%d matches, %zu moves, no desync; descriptors %d before and after; resident memory %ld KiB after the first match, %ld KiB after the last",
          matches, moves, descriptors, rssAfterFirst, rssAfterLast);
}

int main(int argc, char** argv)
{
    if (argc > 1 && std::atoi(argv[argc - 1]) > 0) {
        matches = std::atoi(argv[argc - 1]);
        --argc;
    }
    Soak soak;
    return QTest::qExec(&soak, argc, argv);
}

#include "soak.moc"
