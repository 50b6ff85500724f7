#include "net/Client.h"

#include "net/Address.h"
#include "net/Socket.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace {
const net::Side joinSide{false};
}

client::client(net::Events& window, std::shared_ptr<tk::HandOff> ui, std::chrono::milliseconds joinLimit,
               net::NameResolver resolver)
    : Connection(window, std::move(ui)), joinLimit_(joinLimit), resolver_(std::move(resolver))
{
}

int client::left(Clock::time_point deadline)
{
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::max<long long>(0, ms));
}

std::optional<in_addr> client::hostAddress(const std::string& text, Clock::time_point deadline)
{
    if (const auto address = net::joinAddress(text))
        return address;
    // Blanks around what was typed do no harm, as they do none to an address.
    const auto first = text.find_first_not_of(' ');
    const std::string name = first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
    if (net::numeric(name)) {
        fail("Invalid IPv4 address");
        return std::nullopt;
    }
    // A name: looked up on a thread of its own while this one waits for it, the stop request
    // or the limit, whichever comes first.
    const net::NameLookup lookup(name, resolver_);
    bool found = false;
    in_addr address{};
    std::string error;
    while (!lookup.answer(found, address, error)) {
        const int ms = left(deadline);
        wait(lookup.fd(), POLLIN, ms);
        if (!running)
            return std::nullopt;
        if (ms == 0) {
            fail(std::strerror(ETIMEDOUT));
            return std::nullopt;
        }
    }
    if (!found) {
        fail(error);
        return std::nullopt;
    }
    return address;
}

bool client::connectTo(int fd, const sockaddr_in& host, Clock::time_point deadline)
{
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&host), sizeof host) == 0)
        return true;
    if (errno != EINPROGRESS) {
        fail(net::lastError());
        return false;
    }
    // The attempt goes on while this waits, cut short by the stop request or the limit.
    for (;;) {
        const int ms = left(deadline);
        if (wait(fd, POLLOUT, ms))
            break;
        if (!running)
            return false;
        if (ms == 0) {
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

    const auto deadline = Clock::now() + joinLimit_;
    const auto address = hostAddress(settings.joinAddress, deadline);
    if (!address)
        return;
    net::Socket sock = openSocket();
    if (!sock.valid())
        return;

    sockaddr_in host{};
    host.sin_family = AF_INET;
    host.sin_addr = *address;
    host.sin_port = htons(static_cast<std::uint16_t>(settings.joinPort));
    if (!connectTo(sock.fd(), host, deadline))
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
