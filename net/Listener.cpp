#include "net/Listener.h"

#include <poll.h>
#include <sys/socket.h>

namespace {
const net::Side hostSide{" has joined your game.", true};
}

listener::listener(net::Window& window, std::shared_ptr<tk::HandOff> ui, net::AddressLookup lookup)
    : Connection(window, std::move(ui)), lookup_(std::move(lookup))
{
}

void listener::stop()
{
    Connection::stop();
    std::lock_guard lock(listenLock_);
    if (listening_ >= 0)
        ::shutdown(listening_, SHUT_RDWR);
}

void listener::stopListening()
{
    std::lock_guard lock(listenLock_);
    listening_ = -1;
}

bool listener::setUp(net::Socket& sock, sockaddr_in& bound, std::int32_t port)
{
    sock = openSocket();
    if (!sock.valid())
        return false;
    std::string error;
    bound = sockaddr_in{};
    bound.sin_family = AF_INET;
    bound.sin_port = htons(static_cast<std::uint16_t>(port));
    if (!lookup_(bound.sin_addr, error)) {
        fail(error);
        return false;
    }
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

    net::Socket sock;
    sockaddr_in bound{};
    if (!setUp(sock, bound, settings.serverPort))
        return;
    const int port = ntohs(bound.sin_port);
    statusText = "Game started at address " + net::dotted(bound.sin_addr) + ", port " + std::to_string(port);
    handOff([&] { window().listening(port); });
    showStatus();

    while (running && !wait(sock.fd(), POLLIN, -1)) {
    }
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    net::Socket player(running ? ::accept4(sock.fd(), reinterpret_cast<sockaddr*>(&peer), &size, SOCK_NONBLOCK | SOCK_CLOEXEC) : -1);
    const std::string error = net::lastError();
    // One player at a time: a later one is refused at once instead of waiting in the backlog.
    stopListening();
    sock.reset();
    if (!running)
        return;
    if (!player.valid() || !net::tuneGameSocket(player.fd(), settings.vanishAfter))
        return fail(player.valid() ? net::lastError() : error);

    const std::string address = net::dotted(peer.sin_addr);
    statusText = "A client has connected (" + address + ")";
    showStatus();
    serve(player.fd(), address, hostSide);
}
