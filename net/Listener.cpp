#include "net/Listener.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <deque>

namespace {

using Clock = std::chrono::steady_clock;

const net::Side hostSide{true};

// Connections that wait to greet at once. One more closes the oldest: a friend's connection is
// the newest when the friend greets, a moment after connecting, whereas refusing the newest
// would let a stranger who keeps this many connections open hold the door.
constexpr std::size_t waitingLimit = 8;
// What a connection may send before its greeting has come: a greeting as we send one, the kind
// byte and a name of up to maxText bytes. A longer name is no greeting of a game either.
constexpr std::size_t beforeGreeting = 1 + net::maxText;
// Between two answers to late comers, so that a flood of them costs little: meanwhile they
// wait in the listening queue, and the system refuses them when it is full.
constexpr std::chrono::milliseconds answerGap{100};

// Keeps what a connection that has not greeted sent from its first greeting on: before it,
// nothing counts.
void take(net::Arrival& a, std::vector<net::Message> cut)
{
    for (net::Message& m : cut)
        if (!a.messages.empty() || m.kind == net::Kind::Greeting)
            a.messages.push_back(std::move(m));
}

} // namespace

// A connection that has not greeted yet.
struct listener::Waiting {
    net::Socket sock;
    std::string address;
    Clock::time_point greetBy;
    std::size_t received = 0;
    net::Arrival arrived;
};

// While a game is in play: tells whoever connects that it is full, in one chat line, and closes
// the connection. It never touches the game.
class listener::Full : public tk::Thread {
public:
    Full(std::shared_ptr<tk::HandOff> ui, int listening, const std::string& line)
        : tk::Thread(std::move(ui)), listening_(listening)
    {
        for (const net::Message& m : net::chat(line))
            answer_ += net::encode(m);
    }

    void stop() override
    {
        running_ = false;
        wake_.signal();
    }

protected:
    void Execute() override
    {
        while (running_) {
            pollfd p[2] = {{listening_, POLLIN, 0}, {wake_.fd(), POLLIN, 0}};
            if (::poll(p, 2, -1) > 0 && p[1].revents)
                wake_.clear();
            if (!running_)
                break;
            if (!p[0].revents)
                continue;
            net::Socket late(::accept4(listening_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
            if (late.valid())
                answer(late.fd());
            pollfd gap{wake_.fd(), POLLIN, 0};
            if (::poll(&gap, 1, int(answerGap.count())) > 0)
                wake_.clear();
        }
    }

private:
    void answer(int fd)
    {
        // A new connection's send buffer is empty: the line goes in one call.
        if (::send(fd, answer_.data(), answer_.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0)
            return;
        ::shutdown(fd, SHUT_WR);
        // What came in meanwhile (a joiner greets at once) is read away, so that the close ends
        // the connection in order instead of with a reset that may overtake the line.
        char scrap[1024];
        for (int i = 0; i < 4 && ::recv(fd, scrap, sizeof scrap, MSG_DONTWAIT) > 0; ++i) {
        }
    }

    int listening_;
    std::string answer_;
    net::Wake wake_;
    std::atomic<bool> running_{true};
};

listener::listener(net::Events& window, std::shared_ptr<tk::HandOff> ui, net::AddressLookup lookup, net::Hosting hosting)
    : Connection(window, std::move(ui)), lookup_(std::move(lookup)), hosting_(hosting)
{
}

listener::~listener() = default;

void listener::stop()
{
    Connection::stop();
    std::lock_guard lock(listenLock_);
    if (listening_ >= 0)
        ::shutdown(listening_, SHUT_RDWR);
    if (portMap_)
        portMap_->stop();
    if (full_)
        full_->stop();
}

void listener::greeted()
{
    // The player is in: the door closes behind them.
    std::lock_guard lock(listenLock_);
    if (portMap_)
        portMap_->stop();
}

void listener::startPortMap(in_addr local, int port)
{
    if (!hosting_.mapPort || !net::isPrivate(local))
        return;
    auto report = [this](const std::string& line) { handOff([&] { window().routerReported(line); }); };
    std::lock_guard lock(listenLock_);
    if (running)
        portMap_ = tk::startThread<net::PortMap>(ui(), local, port, std::move(report), hosting_.portMap);
}

void listener::answerLateComers(int listening, const std::string& hostName)
{
    const std::string name = hostName.substr(0, net::nameShown);
    const std::string line = name.empty() ? "*** This game is full." : "*** This game is full: " + name + " is already playing.";
    std::lock_guard lock(listenLock_);
    if (running)
        full_ = tk::startThread<Full>(ui(), listening, line);
}

void listener::closeDoor()
{
    // Joined outside the lock: the port map's report waits for the window, whose stop() takes
    // the lock.
    tk::Running<net::PortMap> mapping;
    tk::Running<Full> full;
    std::lock_guard lock(listenLock_);
    mapping = std::move(portMap_);
    full = std::move(full_);
    listening_ = -1;
}

bool listener::listenOn(net::Socket& sock, sockaddr_in& bound)
{
    sock = openSocket();
    if (!sock.valid())
        return false;
    std::string error;
    if (::bind(sock.fd(), reinterpret_cast<const sockaddr*>(&bound), sizeof bound) != 0) {
        fail(net::lastError());
        return false;
    }
    socklen_t size = sizeof bound;
    ::getsockname(sock.fd(), reinterpret_cast<sockaddr*>(&bound), &size);
    // Listening and publishing the descriptor happen under the lock that stop() takes, so a
    // stop request either finds the socket listening and shuts it, or comes first and is seen
    // here. The failure is shown after the lock is let go: a hand-off waits for the window,
    // and the window's stop() may be waiting for this lock.
    {
        std::lock_guard lock(listenLock_);
        if (!running)
            return false;
        if (::listen(sock.fd(), 5) == 0) {
            listening_ = sock.fd();
            return true;
        }
        error = net::lastError();
    }
    fail(error);
    return false;
}

std::optional<listener::Waiting> listener::admit(int listening, const std::string& started, std::chrono::seconds vanishAfter)
{
    std::deque<Waiting> waiting; // the oldest first
    char buffer[net::receiveSize];
    while (running) {
        std::vector<pollfd> fds{{listening, POLLIN, 0}};
        auto next = Clock::time_point::max();
        for (const Waiting& w : waiting) {
            fds.push_back({w.sock.fd(), POLLIN, 0});
            next = std::min(next, w.arrived.cutter.timed() ? std::min(w.greetBy, w.arrived.heldUntil) : w.greetBy);
        }
        wait(fds, waiting.empty() ? -1 : net::msUntil(next));
        if (!running)
            break;
        const bool someWaited = !waiting.empty();
        const auto now = Clock::now();
        std::size_t i = 0;
        for (std::size_t k = 1; k < fds.size(); ++k) {
            Waiting& w = waiting[i];
            net::Cutter& cutter = w.arrived.cutter;
            bool gone = false;
            if (fds[k].revents) {
                const ssize_t n = ::recv(w.sock.fd(), buffer, sizeof buffer, 0);
                if (n > 0) {
                    w.received += std::size_t(n);
                    take(w.arrived, cutter.feed(buffer, std::size_t(n)));
                    if (cutter.timed())
                        w.arrived.heldUntil = now + holdFor(w.sock.fd(), cutter);
                } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                    // Gone, as a port scanner goes: nobody joined, nobody quits. A greeting held
                    // for its rest was whole, and counts before the leaving.
                    if (auto held = cutter.flush())
                        take(w.arrived, {*held});
                    gone = true;
                }
            } else if (cutter.timed() && now >= w.arrived.heldUntil) {
                if (auto held = cutter.flush())
                    take(w.arrived, {*held});
            }
            // The first to greet is the player; the others are closed as `waiting` goes.
            const bool greeted = !w.arrived.messages.empty();
            if (greeted && w.arrived.messages.front().payload.size() <= net::maxText)
                return std::move(w);
            if (greeted || gone || w.received > beforeGreeting || now >= w.greetBy)
                waiting.erase(waiting.begin() + std::ptrdiff_t(i));
            else
                ++i;
        }
        if (someWaited && waiting.empty()) {
            statusText = started;
            showStatus();
        }
        if (!fds[0].revents)
            continue;
        sockaddr_in peer{};
        socklen_t size = sizeof peer;
        net::Socket s(::accept4(listening, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!s.valid() && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED))
            continue;
        if (!running)
            break;
        if (!s.valid() || !net::tuneGameSocket(s.fd(), vanishAfter)) {
            fail(net::lastError());
            break;
        }
        if (waiting.size() == waitingLimit)
            waiting.pop_front();
        waiting.push_back({std::move(s), net::dotted(peer.sin_addr), Clock::now() + hosting_.greetingLimit, 0, {}});
        statusText = "A client has connected (" + waiting.back().address + ")";
        showStatus();
    }
    return std::nullopt;
}

void listener::Execute()
{
    net::Settings settings;
    if (!begin(1) || !readSettings(settings))
        return;

    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    bound.sin_port = htons(static_cast<std::uint16_t>(settings.serverPort));
    std::string error;
    if (!lookup_(bound.sin_addr, error))
        return fail(error);
    net::Socket sock;
    if (!listenOn(sock, bound))
        return;
    const int port = ntohs(bound.sin_port);
    const std::string started = "Game started at address " + net::dotted(bound.sin_addr) + ", port " + std::to_string(port);
    statusText = started;
    handOff([&] { window().listening(port); });
    showStatus();
    startPortMap(bound.sin_addr, port);

    std::optional<Waiting> player = admit(sock.fd(), started, settings.vanishAfter);
    // The host's name as it is now, for those who come too late.
    if (player && readSettings(settings)) {
        answerLateComers(sock.fd(), settings.playerName);
        serve(player->sock.fd(), player->address, hostSide, std::move(player->arrived));
    }
    closeDoor();
}
