#pragma once

// A stand-in for the user-interface thread, in plain C++: hand-offs queue their steps here
// and the test's own thread runs them while it waits for something to happen.

#include "thread/Thread.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class UiStandIn {
public:
    UiStandIn()
        : handOff(std::make_shared<tk::HandOff>([this](std::function<void()> step) {
              std::lock_guard lock(mutex_);
              queue_.push_back(std::move(step));
              cv_.notify_all();
          }))
    {
    }

    ~UiStandIn() { handOff->close(); }

    // Runs queued steps until `done` holds or `limit` has passed; true when it held.
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5))
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            runQueued();
            if (done())
                return true;
            std::unique_lock lock(mutex_);
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            cv_.wait_for(lock, std::chrono::milliseconds(1), [this] { return !queue_.empty(); });
        }
    }

    // Runs queued steps for a while, whatever happens.
    void pumpFor(std::chrono::milliseconds time)
    {
        pumpUntil([] { return false; }, time);
    }

    // Runs the oldest queued step, if any; true when one ran.
    bool runNext()
    {
        std::function<void()> step;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty())
                return false;
            step = std::move(queue_.front());
            queue_.pop_front();
        }
        step();
        return true;
    }

    std::size_t waiting()
    {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }

    std::shared_ptr<tk::HandOff> handOff;

private:
    void runQueued()
    {
        for (;;) {
            std::function<void()> step;
            {
                std::lock_guard lock(mutex_);
                if (queue_.empty())
                    return;
                step = std::move(queue_.front());
                queue_.pop_front();
            }
            step();
        }
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> queue_;
};
