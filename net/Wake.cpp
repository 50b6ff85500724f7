#include "net/Wake.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace net {

Wake::Wake() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), error_(fd_ < 0 ? errno : 0) {}

Wake::~Wake()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void Wake::signal()
{
    const std::uint64_t one = 1;
    // A full counter already means "wake up"; nothing is lost when this write fails.
    (void)!::write(fd_, &one, sizeof one);
}

void Wake::clear()
{
    std::uint64_t count = 0;
    (void)!::read(fd_, &count, sizeof count);
}

} // namespace net
