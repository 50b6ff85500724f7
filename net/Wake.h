#pragma once

namespace net {

// A wake-up call for a thread that waits in poll: any thread may signal it, and the waiting
// thread polls its descriptor together with its socket.
class Wake {
public:
    Wake();
    ~Wake();
    Wake(const Wake&) = delete;
    Wake& operator=(const Wake&) = delete;

    void signal();
    // Takes back every signal so far; called by the waiting thread after it woke.
    void clear();
    int fd() const { return fd_; }
    // False when the system had no descriptor for it; `error` is the reason.
    bool valid() const { return fd_ >= 0; }
    int error() const { return error_; }

private:
    int fd_;
    int error_;
};

} // namespace net
