/*
 * Runs queued jobs one at a time, first in, first out. One mutex guards the queue and the stopping
 * flag, and the condition variable wakes the worker when either changes.
 */
#include "player/Thinker.h"

namespace bot {

Thinker::Thinker(std::function<void()> cancel, std::shared_ptr<tk::HandOff> ui)
    : Thread(std::move(ui)), cancel_(std::move(cancel))
{
}

void Thinker::post(Job job)
{
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    changed_.notify_all();
}

void Thinker::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    cancel_();
    changed_.notify_all();
}

void Thinker::Execute()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return !jobs_.empty() || stopping_; });
            // Tested before the queue, so a job posted after stop() never starts.
            if (stopping_)
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Run with the lock released, so post() and stop() need not wait for it.
        if (auto then = job())
            Synchronize(then);
    }
}

} // namespace bot
