// The thread class and its hand-off to the user-interface thread, with a plain C++ stand-in
// for that thread, so that ThreadSanitizer sees every access.
#include "UiStandIn.h"
#include "thread/Thread.h"

#include <QTest>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Runs `body` as its Execute.
class Worker : public tk::Thread {
public:
    Worker(std::shared_ptr<tk::HandOff> ui, std::function<void(Worker&)> body)
        : tk::Thread(std::move(ui)), body_(std::move(body))
    {
        // Anything the body reads must be in place before it starts.
        std::this_thread::sleep_for(20ms);
        ready = true;
    }
    void stop() override { stopped = true; }

    using tk::Thread::Synchronize;
    std::atomic<bool> stopped{false};
    bool ready = false;
    bool sawReady = false;

protected:
    void Execute() override
    {
        sawReady = ready;
        body_(*this);
    }

private:
    std::function<void(Worker&)> body_;
};

// Waits a bounded time for the body to end.
bool waitFinished(const tk::Thread& t, std::chrono::milliseconds limit = 5s)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!t.finished() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    return t.finished();
}

} // namespace

class ThreadTest : public QObject {
    Q_OBJECT

private slots:
    void bodyStartsAfterConstruction();
    void handOffRunsOnTheUiThreadAndWaits();
    void handOffWaitsForABusyUiThread();
    void closingReleasesAWaitingThreadAndDropsItsStep();
    void aThrowingStepReleasesItsThread();
    void droppingTheHandleStopsAndJoins();
};

void ThreadTest::bodyStartsAfterConstruction()
{
    UiStandIn ui;
    auto w = tk::startThread<Worker>(ui.handOff, [](Worker&) {});
    QVERIFY(waitFinished(*w));
    QVERIFY(w->sawReady);
}

void ThreadTest::handOffRunsOnTheUiThreadAndWaits()
{
    UiStandIn ui;
    const auto uiThread = std::this_thread::get_id();
    std::thread::id ranOn;
    int value = 0;      // touched only on the UI thread, and by the worker after its hand-off
    int seen = -1;
    auto w = tk::startThread<Worker>(ui.handOff, [&](Worker& self) {
        const bool ran = self.Synchronize([&] {
            ranOn = std::this_thread::get_id();
            value = 42;
        });
        seen = ran ? value : -2;
    });
    QVERIFY(ui.pumpUntil([&] { return w->finished(); }));
    QVERIFY(ranOn == uiThread);
    QCOMPARE(seen, 42);
}

void ThreadTest::handOffWaitsForABusyUiThread()
{
    UiStandIn ui;
    std::atomic<bool> returned{false};
    auto w = tk::startThread<Worker>(ui.handOff, [&](Worker& self) {
        self.Synchronize([] {});
        returned = true;
    });
    // The UI thread is busy elsewhere: the worker waits, and does not go on without it.
    QTRY_COMPARE_WITH_TIMEOUT(ui.waiting(), std::size_t(1), 5000);
    QVERIFY(!returned);
    QVERIFY(ui.pumpUntil([&] { return w->finished(); }));
    QVERIFY(returned);
}

void ThreadTest::closingReleasesAWaitingThreadAndDropsItsStep()
{
    UiStandIn ui;
    bool stepRan = false;
    std::atomic<int> results{0};
    std::atomic<bool> firstDropped{false}, laterDropped{false};
    auto w = tk::startThread<Worker>(ui.handOff, [&](Worker& self) {
        firstDropped = !self.Synchronize([&] { stepRan = true; });
        laterDropped = !self.Synchronize([&] { stepRan = true; });
        ++results;
    });
    // Let the first step be posted, then close without running it, as a window going away would.
    QTRY_COMPARE_WITH_TIMEOUT(ui.waiting(), std::size_t(1), 5000);
    ui.handOff->close();
    QVERIFY(waitFinished(*w));
    QVERIFY(ui.runNext()); // the dropped step is still queued; running it now must change nothing
    QVERIFY(!stepRan);
    QVERIFY(firstDropped);
    QVERIFY(laterDropped);
    QCOMPARE(results.load(), 1);
}

void ThreadTest::aThrowingStepReleasesItsThread()
{
    UiStandIn ui;
    std::atomic<int> result{-1};
    auto w = tk::startThread<Worker>(ui.handOff, [&](Worker& self) {
        result = self.Synchronize([] { throw std::runtime_error("broken handler"); }) ? 1 : 0;
    });
    QTRY_COMPARE_WITH_TIMEOUT(ui.waiting(), std::size_t(1), 5000);
    // The error reaches the UI side, which shows it as any handler error; the worker goes on.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, ui.runNext());
    QVERIFY(waitFinished(*w));
    QCOMPARE(result.load(), 0);
}

void ThreadTest::droppingTheHandleStopsAndJoins()
{
    UiStandIn ui;
    std::atomic<bool> ended{false};
    {
        auto w = tk::startThread<Worker>(ui.handOff, [&](Worker& self) {
            // Bounded, but far longer than any stop may take on a busy machine.
            for (int i = 0; i < 60000 && !self.stopped; ++i)
                std::this_thread::sleep_for(1ms);
            ended = bool(self.stopped);
        });
        QVERIFY(!w->finished());
    }
    QVERIFY(ended);
}

QTEST_APPLESS_MAIN(ThreadTest)
#include "test_threads.moc"
