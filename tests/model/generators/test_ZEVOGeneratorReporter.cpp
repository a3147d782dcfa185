// The hand-off of a generator's report from the audio thread to the main
// thread: posted from another thread, delivered once per post on the main
// thread, and never to a reporter destroyed before the main thread got to it.

#include "MainThread.h"
#include "ZEVOGeneratorReporter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

// Runs the main-thread queue until `done` holds or two seconds passed.
template <class Done> void runUntil(tsl::ManualMainQueue& queue, Done done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        queue.runPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(ZEVOGeneratorReporter, DeliversOnTheMainThreadOnce)
{
    tsl::ManualMainQueue queue;
    int calls = 0;
    std::thread::id where;
    ZEVOGeneratorReporter reporter([&] {
        ++calls;
        where = std::this_thread::get_id();
    });
    for (int round = 1; round <= 3; ++round) {
        std::thread audio([&] { reporter.post(); });
        audio.join();
        runUntil(queue, [&] { return calls >= round; });
        // Nothing more arrives for one post.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        queue.runPending();
        EXPECT_EQ(calls, round);
    }
    EXPECT_EQ(where, std::this_thread::get_id());
}

TEST(ZEVOGeneratorReporter, NothingReachesADestroyedReporter)
{
    tsl::ManualMainQueue queue;
    bool called = false;
    auto reporter = std::make_unique<ZEVOGeneratorReporter>([&] { called = true; });
    reporter->post();
    // Wait until the hand-off is queued for the main thread, then destroy
    // the reporter before the main thread runs it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (queue.pendingCount() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(queue.pendingCount(), 1u);
    reporter.reset();
    queue.runPending();
    EXPECT_FALSE(called);
}

} // namespace
