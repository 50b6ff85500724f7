#include "toolkit/Thread.h"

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
    // The step runs without the lock: close() is only called on this same thread, so it
    // cannot slip in while the step runs, and a step may take as long as it needs.
    call->step();
    std::lock_guard lock(mutex_);
    call->ran = true;
    call->done = true;
    cv_.notify_all();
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
    join();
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
        cv_.notify_all();
    });
}

bool Thread::finished() const
{
    std::lock_guard lock(mutex_);
    return finished_;
}

bool Thread::waitFinished(std::chrono::milliseconds limit) const
{
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, limit, [this] { return finished_; });
}

void Thread::detach()
{
    if (thread_.joinable())
        thread_.detach();
}

bool Thread::Synchronize(const std::function<void()>& step)
{
    return ui_->run(step);
}

} // namespace tk
