/*
 * Keeps one owner per socket descriptor, with -1 meaning none, and offers helpers for error and
 * address text, TCP options and poll time-outs.
 */
#include "net/Socket.h"

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace net {

Socket& Socket::operator=(Socket&& o) noexcept
{
    // Without this test a self-move would close the descriptor and keep -1.
    if (this != &o) {
        reset();
        fd_ = o.release();
    }
    return *this;
}

int Socket::release()
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void Socket::reset()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

std::string lastError()
{
    return std::strerror(errno);
}

std::string dotted(in_addr address)
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

bool tuneGameSocket(int fd, std::chrono::seconds vanishAfter)
{
    // 30 s: probes after 15 s of silence, three of them 5 s apart.
    const int on = 1, probes = 3;
    // Whole-second division turns a limit of 1 s into 0, which the system refuses, hence the floor
    // of 1.
    const int idle = std::max(1, int(vanishAfter.count() / 2));
    const int interval = std::max(1, int(vanishAfter.count() / 6));
    const unsigned int unacknowledgedMs = unsigned(std::chrono::milliseconds(vanishAfter).count());
    // Stops at the first refused option, so errno is still that option's; those set before it stay
    // set.
    return ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0 &&
           ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) == 0 &&
           ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle) == 0 &&
           ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval) == 0 &&
           ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes) == 0 &&
           ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &unacknowledgedMs, sizeof unacknowledgedMs) == 0;
}

int msUntil(std::chrono::steady_clock::time_point t)
{
    // Rounds up, so 0.4 ms left gives 1 and poll does not return before the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(t - std::chrono::steady_clock::now()).count();
    // A deadline already past gives 0, as poll would wait forever on a negative time-out.
    return static_cast<int>(std::clamp<long long>(left, 0, std::numeric_limits<int>::max()));
}

} // namespace net
