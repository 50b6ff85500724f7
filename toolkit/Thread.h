#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tk {

// Runs a step on the user-interface thread for a worker thread and waits until it has run.
// The UI side supplies `post`, which must arrange for its argument to be called once on the
// UI thread (or never, if the UI is gone). `close` releases every waiter and drops every
// pending and future step, so a worker can never be left waiting on a UI that will not answer.
class HandOff : public std::enable_shared_from_this<HandOff> {
public:
    using Post = std::function<void(std::function<void()>)>;

    explicit HandOff(Post post);

    // Worker side. True when the step ran, false when it was dropped.
    bool run(const std::function<void()>& step);

    // UI side.
    void close();
    bool closed() const;

private:
    struct Call {
        std::function<void()> step;
        bool done = false;
        bool ran = false;
    };
    void deliver(const std::shared_ptr<Call>& call);

    Post post_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool closed_ = false;
};

// A worker thread whose body, Execute, starts only once its object is fully constructed
// (through startThread) and which talks to the UI thread only through Synchronize.
class Thread {
public:
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    virtual ~Thread();

    // A derived class joins in its own destructor, before its members go.
    void join();
    bool finished() const;
    bool waitFinished(std::chrono::milliseconds limit) const;
    // Lets the body go on alone; the object must then outlive it (it is left to the process exit).
    void detach();

    template <class T, class... Args>
    friend std::unique_ptr<T> startThread(Args&&... args);

protected:
    explicit Thread(std::shared_ptr<HandOff> ui);
    virtual void Execute() = 0;
    bool Synchronize(const std::function<void()>& step);

private:
    void start();

    std::shared_ptr<HandOff> ui_;
    std::thread thread_;
    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    bool finished_ = false;
};

template <class T, class... Args>
std::unique_ptr<T> startThread(Args&&... args)
{
    std::unique_ptr<T> t(new T(std::forward<Args>(args)...));
    t->start();
    return t;
}

} // namespace tk
