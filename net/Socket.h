#pragma once

#include <netinet/in.h>

#include <functional>
#include <string>

namespace net {

// An owned socket descriptor, closed when it goes.
class Socket {
public:
    Socket() = default;
    explicit Socket(int fd) : fd_(fd) {}
    Socket(Socket&& o) noexcept : fd_(o.release()) {}
    Socket& operator=(Socket&& o) noexcept;
    ~Socket() { reset(); }

    int fd() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release();
    void reset();

private:
    int fd_ = -1;
};

// The text for the error number the last failed call left.
std::string lastError();

// The first IPv4 address of this computer's host name.
// False, with the reason in `error`, when there is none.
using AddressLookup = std::function<bool(in_addr& address, std::string& error)>;
bool ownAddress(in_addr& address, std::string& error);

std::string dotted(in_addr address);

// A game connection: no delay behind unacknowledged segments, and a peer whose machine
// vanished is noticed (keep-alive probes, and a limit on unacknowledged data).
// False with errno set when the system refused an option.
bool tuneGameSocket(int fd);

// Waits at most `ms` for the socket to become readable.
bool readable(int fd, int ms);

// Sends all of `data`; false with errno set when the connection failed. Never raises SIGPIPE.
bool sendAll(int fd, const std::string& data);

} // namespace net
