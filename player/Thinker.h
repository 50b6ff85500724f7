#pragma once

// A player's calls, in the order they were asked for, on a thread of their own, so that whoever
// sits at the table goes on while it thinks. What a call leaves to be done afterwards runs on the
// user-interface thread, through the hand-off.

#include "thread/Thread.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace bot {

class Thinker : public tk::Thread {
public:
    // A call on the thinker's thread; what it gives back, unless empty, runs on the
    // user-interface thread.
    using Job = std::function<std::function<void()>()>;

    // `cancel` cuts the current call short (the player's cancel()); it is called from the
    // user-interface thread, so it must not block.
    Thinker(std::function<void()> cancel, std::shared_ptr<tk::HandOff> ui);

    void post(Job job);
    // Ends the thread once the call under way, if any, has returned; calls not yet begun are
    // dropped.
    void stop() override;

protected:
    void Execute() override;

private:
    std::function<void()> cancel_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
};

} // namespace bot
