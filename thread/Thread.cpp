#include "thread/Thread.h"

#include <cassert>

namespace tk {

HandOff::HandOff(Post post) : post_(std::move(post)) {}

bool HandOff::run(const std::function<void()>& step)
{
    auto call = std::make_shared<Call>();
    call->step = step;
    // Posting under the lock means that once close() has returned no post is under way,
    // so the UI side may tear down whatever its post uses.
    std::unique_lock lock(mutex_);
    if (closed_)
        return false;
    post_([self = shared_from_this(), call] { self->deliver(call); });
    cv_.wait(lock, [&] { return call->done || closed_; });
    return call->ran;
}

void HandOff::deliver(const std::shared_ptr<Call>& call)
{
    {
        std::lock_guard lock(mutex_);
        if (closed_)
            return;
    }
    // Whatever the step does, even throw, its worker is released; the exception goes on to
    // the UI side, which shows it like any other.
    struct Release {
        HandOff& h;
        Call& c;
        bool ran = false;
        ~Release()
        {
            std::lock_guard lock(h.mutex_);
            c.ran = ran;
            c.done = true;
            h.cv_.notify_all();
        }
    } release{*this, *call};
    // The step runs without the lock: close() is only called on this same thread, so it
    // cannot slip in while the step runs, and a step may take as long as it needs.
    call->step();
    release.ran = true;
}

void HandOff::close()
{
    std::lock_guard lock(mutex_);
    closed_ = true;
    cv_.notify_all();
}

bool HandOff::closed() const
{
    std::lock_guard lock(mutex_);
    return closed_;
}

Thread::Thread(std::shared_ptr<HandOff> ui) : ui_(std::move(ui)) {}

Thread::~Thread()
{
    // Only a Running handle destroys a started thread, and it joins first.
    assert(!thread_.joinable());
}

void Thread::join()
{
    if (thread_.joinable())
        thread_.join();
}

void Thread::start()
{
    thread_ = std::thread([this] {
        Execute();
        std::lock_guard lock(mutex_);
        finished_ = true;
    });
}

bool Thread::finished() const
{
    std::lock_guard lock(mutex_);
    return finished_;
}

bool Thread::Synchronize(const std::function<void()>& step)
{
    return ui_->run(step);
}

} // namespace tk
