#pragma once

#include <netinet/in.h>

#include <chrono>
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

// Finds the address a hosted game listens on; false, with the reason in `error`, when there is none.
using AddressLookup = std::function<bool(in_addr& address, std::string& error)>;

std::string dotted(in_addr address);

// A game connection: no delay behind unacknowledged segments, and a peer whose machine
// vanished is noticed after `vanishAfter` (keep-alive probes from half of it on, and the same
// limit on unacknowledged data). False with errno set when the system refused an option.
bool tuneGameSocket(int fd, std::chrono::seconds vanishAfter);

// Milliseconds until `t`, at least 0 and at most what an int holds: a time-out for poll.
int msUntil(std::chrono::steady_clock::time_point t);

} // namespace net
