/*
 * Checks how functions reach the main thread, both queued and with the caller blocked until its
 * function has run. The first four tests use a real QCoreApplication or the lack of one. The last
 * three use ManualMainQueue, which holds functions back until the test calls runPending() itself.
 * Functions and threads here write to plain locals captured by reference, so a test joins its
 * worker before it reads what the worker wrote. The answers of waiting hand-offs start at the
 * opposite of the expected value, so an assignment that did not happen shows up.
 */
#include "MainThread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace tsl;

namespace {

// Each test that needs an event loop makes its own application object.
struct App {
    // QCoreApplication keeps referring to argc and argv, so they must outlive it. Members are
    // destroyed in reverse order, so app goes first; it has to stay the last member.
    int argc = 1;
    char name[8] = "tests";
    char* argv[2] = {name, nullptr};
    QCoreApplication app {argc, argv};
};

} // namespace

TEST(MainThread, WorkerHandOffsRunOnTheMainLoopInOrder)
{
    App a;
    const auto mainId = std::this_thread::get_id();
    EXPECT_TRUE(isMainThread());
    std::vector<int> order;
    bool waitedRanOnMain = false;
    bool waitAnswer = false;
    std::thread worker([&] {
        EXPECT_FALSE(isMainThread());
        // The index is captured by value because the loop moves on while the functions are still
        // queued.
        for (int i = 0; i < 3; ++i)
            toMainThread([&, i] {
                EXPECT_EQ(std::this_thread::get_id(), mainId);
                order.push_back(i);
            });
        // Waits behind the three queued before it.
        waitAnswer = toMainThreadAndWait([&] {
            waitedRanOnMain = std::this_thread::get_id() == mainId;
            order.push_back(3);
        });
        // Queued last, so exec() returns 0 only after the four functions before it have run.
        toMainThread([] { QCoreApplication::quit(); });
    });
    // If the worker's quit did not arrive, the loop would run forever. This ends it after five
    // seconds with code 1, which fails the check on exec().
    QTimer::singleShot(5000, &a.app, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(a.app.exec(), 0);
    worker.join();
    EXPECT_EQ(order, (std::vector<int> {0, 1, 2, 3}));
    EXPECT_TRUE(waitAnswer);
    EXPECT_TRUE(waitedRanOnMain);
}

TEST(MainThread, NeverInlineFromTheMainThreadUnlessWaiting)
{
    App a;
    bool ran = false;
    // Called on the main thread itself, the function is still queued: the flag changes in
    // processEvents(), not here.
    toMainThread([&] { ran = true; });
    EXPECT_FALSE(ran);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);

    bool inlineRan = false;
    // Waiting is the exception. The main thread would block on a queue that only it can serve, so
    // the function runs in place.
    EXPECT_TRUE(toMainThreadAndWait([&] { inlineRan = true; }));
    EXPECT_TRUE(inlineRan);
}

TEST(MainThread, WaiterIsReleasedWhenTheLoopEndsOrTheAppGoes)
{
    // The loop has ended: a waiting hand-off does not hang, and its
    // function does not run later.
    std::atomic<bool> ran {false};
    {
        App a;
        // A quit() before exec() has no effect. The zero timer fires once the loop is running.
        QTimer::singleShot(0, &a.app, [] { QCoreApplication::quit(); });
        a.app.exec();
        bool answer = true;
        std::thread worker([&] { answer = toMainThreadAndWait([&] { ran = true; }); });
        worker.join();
        EXPECT_FALSE(answer);
        // Gives a function left in the event queue its chance to run, which would set the flag
        // checked below.
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(ran);

    // The application object is destroyed while a worker waits.
    bool answer = true;
    // Declared outside the block so that the thread object outlives the application and can still
    // be joined.
    std::thread worker;
    {
        App a;
        std::atomic<bool> started {false};
        worker = std::thread([&] {
            started = true;
            answer = toMainThreadAndWait([&] { ran = true; });
        });
        // The flag only tells that the worker is about to call. The sleep gives it time to be
        // inside the wait when the application goes. No events are processed meanwhile, so the
        // function cannot run.
        while (!started)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    worker.join();
    EXPECT_FALSE(answer);
    EXPECT_FALSE(ran);
}

TEST(MainThread, NoApplicationDropsTheHandOff)
{
    // Holds only if the earlier tests destroyed their applications; otherwise the rest would prove
    // nothing.
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    testing::internal::CaptureStderr();
    bool ran = false;
    toMainThread([&] { ran = true; });
    bool answer = true;
    std::thread worker([&] { answer = toMainThreadAndWait([&] { ran = true; }); });
    worker.join();
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(answer);
    EXPECT_TRUE(isMainThread());
}

TEST(MainThread, ManualQueueCapturesUntilRun)
{
    ManualMainQueue q;
    EXPECT_TRUE(isMainThread());
    std::vector<int> order;
    toMainThread([&] {
        order.push_back(1);
        // Queued while the first round is running. If that round took it too, runPending() would
        // return 3, and a function that queues itself again could keep a round from ending.
        toMainThread([&] { order.push_back(3); });
    });
    toMainThread([&] { order.push_back(2); });
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(q.pendingCount(), 2u);

    // What runs queues for the next round only.
    EXPECT_EQ(q.runPending(), 2u);
    EXPECT_EQ(order, (std::vector<int> {1, 2}));
    EXPECT_EQ(q.runPending(), 1u);
    EXPECT_EQ(order, (std::vector<int> {1, 2, 3}));
    EXPECT_EQ(q.runPending(), 0u);
}

TEST(MainThread, ManualQueueServesAWaitingWorker)
{
    ManualMainQueue q;
    const auto mainId = std::this_thread::get_id();
    std::atomic<bool> returned {false};
    bool answer = false;
    int localOfWorker = 0;
    std::thread worker([&] {
        EXPECT_FALSE(isMainThread());
        answer = toMainThreadAndWait([&] {
            EXPECT_EQ(std::this_thread::get_id(), mainId);
            localOfWorker = 42;
        });
        returned = true;
    });
    // Without this, runPending() could come too early and find nothing, and join() would then wait
    // forever.
    while (q.pendingCount() == 0)
        std::this_thread::yield();
    EXPECT_FALSE(returned);
    EXPECT_EQ(q.runPending(), 1u);
    worker.join();
    EXPECT_TRUE(answer);
    EXPECT_EQ(localOfWorker, 42);
}

TEST(MainThread, DestroyedManualQueueReleasesWaitersAndRestoresThePrevious)
{
    ManualMainQueue outer;
    bool answer = true;
    bool ran = false;
    std::thread worker;
    {
        ManualMainQueue inner;
        worker = std::thread([&] { answer = toMainThreadAndWait([&] { ran = true; }); });
        while (inner.pendingCount() == 0)
            std::this_thread::yield();
        // The newest queue takes the hand-offs; the one beneath it sees none.
        EXPECT_EQ(outer.pendingCount(), 0u);
    }
    // The end of the inner queue released the worker with false. Had it not, this join would hang.
    worker.join();
    EXPECT_FALSE(answer);
    EXPECT_FALSE(ran);

    toMainThread([] {});
    EXPECT_EQ(outer.pendingCount(), 1u);
}
