#include "net/Listener.h"

#include <poll.h>
#include <sys/socket.h>

namespace {
const net::Side hostSide{true};
}

listener::listener(net::Events& window, std::shared_ptr<tk::HandOff> ui, net::AddressLookup lookup, net::Hosting hosting)
    : Connection(window, std::move(ui)), lookup_(std::move(lookup)), hosting_(hosting)
{
}

void listener::stop()
{
    Connection::stop();
    std::lock_guard lock(listenLock_);
    if (listening_ >= 0)
        ::shutdown(listening_, SHUT_RDWR);
    if (portMap_)
        portMap_->stop();
}

void listener::stopListening()
{
    std::lock_guard lock(listenLock_);
    listening_ = -1;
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

void listener::endPortMap()
{
    // Joined outside the lock: its report waits for the window, whose stop() takes the lock.
    tk::Running<net::PortMap> ending;
    {
        std::lock_guard lock(listenLock_);
        ending = std::move(portMap_);
    }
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

    // Until a player greets: a connection that stays silent is let go, and the game listens
    // again on the same address and port.
    for (;;) {
        while (running && !wait(sock.fd(), POLLIN, -1)) {
        }
        sockaddr_in peer{};
        socklen_t size = sizeof peer;
        net::Socket player(running ? ::accept4(sock.fd(), reinterpret_cast<sockaddr*>(&peer), &size, SOCK_NONBLOCK | SOCK_CLOEXEC) : -1);
        const std::string acceptError = net::lastError();
        // One player at a time: a later one is refused at once instead of waiting in the backlog.
        stopListening();
        sock.reset();
        if (!running)
            break;
        if (!player.valid() || !net::tuneGameSocket(player.fd(), settings.vanishAfter)) {
            fail(player.valid() ? net::lastError() : acceptError);
            break;
        }

        const std::string address = net::dotted(peer.sin_addr);
        statusText = "A client has connected (" + address + ")";
        showStatus();
        if (serve(player.fd(), address, hostSide, hosting_.greetingLimit))
            break;
        player.reset();
        if (!listenOn(sock, bound))
            break;
        statusText = started;
        showStatus();
    }
    endPortMap();
}
