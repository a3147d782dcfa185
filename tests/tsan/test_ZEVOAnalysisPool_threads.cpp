// The analysis pool: every posted job runs, however the posts and the pool's
// threads interleave; a job never runs on two threads at once, and one
// posted while it runs runs once more; a withdrawn job is waited for and
// never runs again.

#include "ConditionWait.h"
#include "ZEVOAnalysisPool.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

struct CountingJob : ZEVOAnalysisPool::Job {
    void run() override
    {
        if (inside.fetch_add(1) != 0)
            overlapped = true;
        if (hold.load())
            while (hold.load())
                std::this_thread::yield();
        // The posts that brought this run about are all served by it.
        served.store(posted.load());
        runs.fetch_add(1);
        inside.fetch_sub(1);
    }
    std::atomic<int> inside {0};
    std::atomic<bool> overlapped {false};
    std::atomic<bool> hold {false};
    std::atomic<int> runs {0};
    std::atomic<int> posted {0};
    std::atomic<int> served {0};
};

TEST(ZEVOAnalysisPool, EveryPostIsServedByARunThatStartsAfterIt)
{
    // Sixteen jobs posted in bursts from one thread, as one delivery
    // completes pairs in sixteen measurements, then a pause for the threads
    // to fall asleep: a wake lost between the poster and the threads
    // would leave a post unserved.
    auto pool = std::make_shared<ZEVOAnalysisPool>(3);
    std::vector<CountingJob> jobs(16);
    for (int round = 0; round < 300; ++round) {
        for (CountingJob& j : jobs) {
            j.posted.fetch_add(1);
            pool->post(j);
        }
        ASSERT_TRUE(testsupport::waitFor([&] {
            for (const CountingJob& j : jobs)
                if (j.served.load() != j.posted.load() || j.inside.load() != 0)
                    return false;
            return true;
        })) << "round "
            << round;
        if (round % 50 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (CountingJob& j : jobs) {
        EXPECT_FALSE(j.overlapped.load());
        pool->withdraw(j);
    }
}

TEST(ZEVOAnalysisPool, AJobPostedWhileItRunsRunsOnceMoreAndNeverBesideItself)
{
    ZEVOAnalysisPool pool(4);
    CountingJob job;
    job.hold = true;
    pool.post(job);
    ASSERT_TRUE(testsupport::waitFor([&] { return job.inside.load() == 1; }));
    // Idle threads are there, yet none takes the running job.
    for (int i = 0; i < 5; ++i)
        pool.post(job);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(job.inside.load(), 1);
    job.hold = false;
    ASSERT_TRUE(testsupport::waitFor([&] { return job.runs.load() == 2 && job.inside.load() == 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(job.runs.load(), 2) << "the posts while it ran make one run";
    EXPECT_FALSE(job.overlapped.load());
    pool.withdraw(job);
}

TEST(ZEVOAnalysisPool, WithdrawWaitsForTheRunningJobAndItIsNotRunAgain)
{
    ZEVOAnalysisPool pool(2);
    auto job = std::make_unique<CountingJob>();
    job->hold = true;
    pool.post(*job);
    ASSERT_TRUE(testsupport::waitFor([&] { return job->inside.load() == 1; }));
    pool.post(*job); // would run it again
    std::atomic<bool> withdrawn {false};
    std::thread owner([&] {
        pool.withdraw(*job);
        withdrawn = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(withdrawn.load()) << "returned under a running job";
    job->hold = false;
    owner.join();
    EXPECT_EQ(job->inside.load(), 0);
    const int runs = job->runs.load();
    pool.post(*job);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(job->runs.load(), runs);
    EXPECT_EQ(runs, 1);
    job.reset(); // the pool holds nothing of it
}

TEST(ZEVOAnalysisPool, AQueuedJobWithdrawnBeforeItRunsLeavesTheOthersQueued)
{
    ZEVOAnalysisPool pool(1);
    CountingJob blocker, first, middle, last;
    blocker.hold = true;
    pool.post(blocker);
    ASSERT_TRUE(testsupport::waitFor([&] { return blocker.inside.load() == 1; }));
    pool.post(first);
    pool.post(middle);
    pool.post(last);
    pool.withdraw(middle);
    blocker.hold = false;
    ASSERT_TRUE(testsupport::waitFor([&] { return first.runs.load() == 1 && last.runs.load() == 1; }));
    EXPECT_EQ(middle.runs.load(), 0);
    for (CountingJob* j : {&blocker, &first, &last})
        pool.withdraw(*j);
}

TEST(ZEVOAnalysisPool, AWakeBatchHoldsBackItsPoolsWakeAndEveryPostRunsOnceItCloses)
{
    ZEVOAnalysisPool pool(2);
    ZEVOAnalysisPool other(1);
    std::vector<CountingJob> jobs(5);
    CountingJob elsewhere, fromAnotherThread;
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // every thread asleep
    {
        const ZEVOAnalysisPool::WakeBatch batch(pool);
        for (CountingJob& j : jobs)
            pool.post(j);
        // Another pool's posts are not held back.
        other.post(elsewhere);
        ASSERT_TRUE(testsupport::waitFor([&] { return elsewhere.runs.load() == 1; }));
        // Nor are another thread's posts lost: they wait for the same wake.
        std::thread([&] { pool.post(fromAnotherThread); }).join();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        for (const CountingJob& j : jobs)
            EXPECT_EQ(j.runs.load(), 0) << "woken before the batch closed";
    }
    ASSERT_TRUE(testsupport::waitFor([&] {
        for (const CountingJob& j : jobs)
            if (j.runs.load() != 1)
                return false;
        return fromAnotherThread.runs.load() == 1;
    }));
    for (CountingJob& j : jobs)
        pool.withdraw(j);
    pool.withdraw(fromAnotherThread);
    other.withdraw(elsewhere);
}

TEST(ZEVOAnalysisPool, JobsRunAsBatchThreadsThatDoNotPreemptTheirPoster)
{
    struct PolicyJob : ZEVOAnalysisPool::Job {
        void run() override { policy.store(sched_getscheduler(0)); }
        std::atomic<int> policy {-2};
    } job;
    ZEVOAnalysisPool pool(1);
    pool.post(job);
    ASSERT_TRUE(testsupport::waitFor([&] { return job.policy.load() != -2; }));
    EXPECT_EQ(job.policy.load(), SCHED_BATCH);
    EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER) << "the poster keeps its own";
    pool.withdraw(job);
}

TEST(ZEVOAnalysisPool, ChannelsShareOnePoolWhileAnyHoldsIt)
{
    auto a = ZEVOAnalysisPool::shared();
    auto b = ZEVOAnalysisPool::shared();
    EXPECT_EQ(a.get(), b.get());
    CountingJob job;
    a->post(job);
    ASSERT_TRUE(testsupport::waitFor([&] { return job.runs.load() == 1; }));
    a->withdraw(job);
}

} // namespace
