#include "net/Client.h"

#include "net/Address.h"
#include "net/Socket.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace {
const net::Side joinSide{" has accepted your game.", false};
}

client::client(net::Window& window, std::shared_ptr<tk::HandOff> ui, std::chrono::milliseconds connectLimit)
    : Connection(window, std::move(ui)), connectLimit_(connectLimit)
{
}

bool client::connectTo(int fd, const sockaddr_in& host)
{
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&host), sizeof host) == 0)
        return true;
    if (errno != EINPROGRESS) {
        fail(net::lastError());
        return false;
    }
    // The attempt goes on while this waits, cut short by the stop request or the limit.
    const auto deadline = std::chrono::steady_clock::now() + connectLimit_;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (wait(fd, POLLOUT, static_cast<int>(std::max<long long>(0, left.count()))))
            break;
        if (!running)
            return false;
        if (left.count() <= 0) {
            fail(std::strerror(ETIMEDOUT));
            return false;
        }
    }
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        error = errno;
    if (error != 0) {
        fail(std::strerror(error));
        return false;
    }
    return true;
}

void client::Execute()
{
    net::Settings settings;
    if (!begin(0) || !readSettings(settings))
        return;

    const auto address = net::joinAddress(settings.joinAddress);
    if (!address)
        return fail("Invalid IPv4 address");
    net::Socket sock = openSocket();
    if (!sock.valid())
        return;

    sockaddr_in host{};
    host.sin_family = AF_INET;
    host.sin_addr = *address;
    host.sin_port = htons(static_cast<std::uint16_t>(settings.joinPort));
    if (!connectTo(sock.fd(), host))
        return;
    if (!net::tuneGameSocket(sock.fd(), settings.vanishAfter))
        return fail(net::lastError());

    const std::string dotted = net::dotted(host.sin_addr);
    statusText = "Connected to game " + dotted + ":" + std::to_string(settings.joinPort & 0xFFFF);
    showStatus();

    // The greeting carries the nickname as it is now, not as it was when joining began.
    if (!readSettings(settings) || !send(sock.fd(), net::greeting(settings.playerName)))
        return;
    serve(sock.fd(), dotted, joinSide);
}
