#include "net/Listener.h"

#include <sys/socket.h>

namespace {
const net::Side hostSide{" has joined your game.", true};
}

listener::listener(net::Window& window, std::shared_ptr<tk::HandOff> ui, net::AddressLookup lookup)
    : Connection(window, std::move(ui)), lookup_(lookup)
{
}

listener::~listener()
{
    join();
}

void listener::stop()
{
    Connection::stop();
    std::lock_guard lock(listenLock_);
    if (listening_ >= 0)
        ::shutdown(listening_, SHUT_RDWR);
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
    // Listening and publishing the descriptor happen under the lock that stop() takes, so a
    // stop request either finds the socket listening and shuts it, or comes first and is seen here.
    std::lock_guard lock(listenLock_);
    if (!running)
        return false;
    if (::listen(sock.fd(), 5) != 0) {
        fail(net::lastError());
        return false;
    }
    listening_ = sock.fd();
    return true;
}

void listener::Execute()
{
    startHandOff(1);
    net::Settings settings;
    if (!readSettings(settings))
        return;

    net::Socket sock;
    sockaddr_in bound{};
    const bool ready = setUp(sock, bound, settings.serverPort);
    if (ready) {
        statusText = "Game started at address " + net::dotted(bound.sin_addr) + ", port " +
                     std::to_string(settings.serverPort);
        showStatus();

        while (running && !net::readable(sock.fd(), net::pollMs)) {
        }
        if (running) {
            sockaddr_in peer{};
            socklen_t size = sizeof peer;
            net::Socket player(::accept(sock.fd(), reinterpret_cast<sockaddr*>(&peer), &size));
            if (!player.valid()) {
                if (running)
                    fail(net::lastError());
            } else {
                const std::string address = net::dotted(peer.sin_addr);
                statusText = "A client has connected (" + address + ")";
                showStatus();
                serve(player.fd(), address, hostSide);
            }
        }
    }
    std::lock_guard lock(listenLock_);
    listening_ = -1;
    sock.reset();
}
