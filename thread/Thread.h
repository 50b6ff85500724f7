#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <condition_variable>
#include <exception>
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

    // Worker side. True when the step ran to its end, false when it was dropped or threw.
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

template <class T>
class Running;

// A worker thread whose body, Execute, starts only once its object is fully constructed and
// which talks to the UI thread only through Synchronize. Only `startThread` makes one, and the
// handle it returns owns the thread: dropping the handle requests the stop and joins.
class Thread {
public:
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    virtual ~Thread();

    // Asks the body to end soon; it must not block.
    virtual void stop() = 0;
    bool finished() const;

protected:
    explicit Thread(std::shared_ptr<HandOff> ui);
    virtual void Execute() = 0;
    bool Synchronize(const std::function<void()>& step);
    // The hand-off this thread reaches the user-interface thread through.
    const std::shared_ptr<HandOff>& ui() const { return ui_; }

private:
    template <class T>
    friend class Running;
    template <class T, class... Args>
    friend Running<T> startThread(Args&&... args);
    void start();
    void join();

    std::shared_ptr<HandOff> ui_;
    std::thread thread_;
    mutable std::mutex mutex_;
    bool finished_ = false;
};

// The owner of a started thread. Its destruction stops and joins the thread before the object
// goes, so no subclass has to remember to join in its own destructor.
template <class T>
class Running {
public:
    Running() = default;
    explicit Running(std::unique_ptr<T> t) : t_(std::move(t)) {}
    template <class U>
    Running(Running<U>&& o) : t_(std::move(o.t_))
    {
    }
    Running(Running&&) = default;
    // Only into an empty handle, as with std::thread: replacing a thread would join it here,
    // possibly on the user-interface thread while the thread waits there in a hand-off. Stop
    // and release (or reset) the old one first.
    Running& operator=(Running&& o)
    {
        if (t_)
            std::terminate();
        t_ = std::move(o.t_);
        return *this;
    }
    ~Running() { reset(); }

    void reset()
    {
        if (t_) {
            t_->stop();
            t_->join();
            t_.reset();
        }
    }

    T* get() const { return t_.get(); }
    T* operator->() const { return t_.get(); }
    T& operator*() const { return *t_; }
    explicit operator bool() const { return bool(t_); }

private:
    template <class U>
    friend class Running;
    std::unique_ptr<T> t_;
};

template <class T, class... Args>
Running<T> startThread(Args&&... args)
{
    std::unique_ptr<T> t(new T(std::forward<Args>(args)...));
    t->start();
    return Running<T>(std::move(t));
}

} // namespace tk
