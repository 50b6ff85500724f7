// A peer whose machine vanishes from the network (no FIN, no reset) is noticed. Two network
// namespaces made by this test, joined by a veth pair with addresses from 198.18.0.0/15, stand
// for two machines: the host listens in one, a raw peer connects from the other, and then the
// peer's link goes down. The limit is a few seconds here instead of the game's 30. Needs root;
// removes its namespaces in every outcome.
#include "RawPeer.h"
#include "UiStandIn.h"
#include "net/Listener.h"

#include <QTest>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

using namespace std::chrono_literals;

namespace {

bool run(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Two namespaces, "host" (198.18.0.1) and "peer" (198.18.0.2), gone again with this object.
struct Network {
    const std::string tag = std::to_string(::getpid());
    const std::string host = "plk-host-" + tag, peer = "plk-peer-" + tag;
    const std::string hostLink = "plkh" + tag, peerLink = "plkp" + tag;
    bool up = false;

    Network()
    {
        up = run("ip netns add " + host) && run("ip netns add " + peer) &&
             run("ip link add " + hostLink + " netns " + host + " type veth peer name " + peerLink + " netns " + peer) &&
             run("ip -n " + host + " addr add 198.18.0.1/24 dev " + hostLink) &&
             run("ip -n " + peer + " addr add 198.18.0.2/24 dev " + peerLink) &&
             run("ip -n " + host + " link set " + hostLink + " up") && run("ip -n " + peer + " link set " + peerLink + " up");
    }
    ~Network()
    {
        run("ip netns del " + host);
        run("ip netns del " + peer);
    }
};

// Puts the calling thread into a network namespace; threads it starts inherit it.
bool enter(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::setns(fd, CLONE_NEWNET) == 0;
    ::close(fd);
    return ok;
}

class Window : public net::Events {
public:
    bool isCurrent(const net::Connection&) const override { return true; }
    net::Settings settings() const override { return {"Host", 2002, {}, 0, vanishAfter}; }
    void sideChosen(int) override {}
    void peerGreeted(const std::string&) override { greeted = true; }
    void peerMoved(int, int) override {}
    void peerRestarted() override {}
    void chatReceived(const std::string&) override {}
    void statusChanged(const std::string& t) override { status = t; }
    void errorOccurred(const std::string& t) override { status = t; }

    // A few seconds stand for the game's 30: the same probes and limit, scaled down.
    static constexpr std::chrono::seconds vanishAfter{4};
    bool greeted = false;
    std::string status;
};

} // namespace

class VanishTest : public QObject {
    Q_OBJECT

private slots:
    void vanishedPeerIsNoticed();
};

void VanishTest::vanishedPeerIsNoticed()
{
    if (::geteuid() != 0)
        QSKIP("making network namespaces needs root");
    if (!run("command -v ip"))
        QSKIP("the ip command (iproute2) is not installed");
    const int home = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    QVERIFY(home >= 0);
    Network n;
    QVERIFY2(n.up, "could not make the namespaces and their veth pair");

    // The stand-in goes first and releases any hand-off, then the host thread is joined.
    Window w;
    tk::Running<net::Connection> host;
    UiStandIn ui;
    net::Socket peer;
    const auto at = [](const char* dotted) {
        in_addr a{};
        ::inet_pton(AF_INET, dotted, &a);
        return a;
    };
    QVERIFY(enter("/var/run/netns/" + n.host));
    host = tk::startThread<listener>(w, ui.handOff, net::fixedAddress(at("198.18.0.1")));
    const bool listening = ui.pumpUntil([&] { return w.status.starts_with(" Game started"); });
    const bool inPeer = enter("/var/run/netns/" + n.peer);
    if (inPeer)
        peer = net::Socket(::socket(AF_INET, SOCK_STREAM, 0));
    const bool back = ::setns(home, CLONE_NEWNET) == 0;
    ::close(home);
    QVERIFY(back);
    QVERIFY(listening && inPeer && peer.valid());

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr = at("198.18.0.1");
    to.sin_port = htons(2002);
    QCOMPARE(::connect(peer.fd(), reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
    QVERIFY(sendAll(peer.fd(), "\x0A" "Bob"));
    QVERIFY(ui.pumpUntil([&] { return w.greeted; }));

    // The peer's machine drops off the network: nothing more reaches the host, not even a reset.
    QVERIFY(run("ip -n " + n.peer + " link set " + n.peerLink + " down"));
    const auto cut = std::chrono::steady_clock::now();
    QVERIFY(ui.pumpUntil([&] { return host->finished(); }, 60s));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - cut);
    QCOMPARE(w.status, std::string(" Error: Connection timed out"));
    qInfo("the vanished peer was noticed after %.1f s (limit %lld s)", took.count() / 1000.0,
          static_cast<long long>(Window::vanishAfter.count()));
    ui.handOff->close();
}

QTEST_APPLESS_MAIN(VanishTest)
#include "test_vanish.moc"
