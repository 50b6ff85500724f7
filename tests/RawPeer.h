#pragma once

// What a test's raw peer does with its socket: send all of a message, wait for something to read.

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <string>

// Sends all of `data`; false with errno set when the connection failed. Never raises SIGPIPE.
inline bool sendAll(int fd, const std::string& data)
{
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Waits at most `ms` for the socket to become readable (or closed).
inline bool readable(int fd, int ms)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}
