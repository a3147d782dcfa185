/*
 * Checks the guards that try for a lock or a flag without waiting. A guard remembers whether its
 * try succeeded and, at the end of its scope, gives back only what it took.
 */
#include "TryLock.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

using namespace tsl;

TEST(TryLock, GuardSkipsWhenHeldElsewhereAndReleasesOnlyWhatItTook)
{
    std::mutex m;
    {
        TryLockGuard g(m);
        EXPECT_TRUE(g.ownsLock());
        bool otherGot = true;
        // Joined at once, so the result is settled before it is read.
        std::thread([&] {
            TryLockGuard other(m);
            otherGot = static_cast<bool>(other);
        }).join();
        EXPECT_FALSE(otherGot);
    }
    // Released by the owner; a guard that failed released nothing.
    ASSERT_TRUE(m.try_lock());
    {
        bool got = true;
        std::thread([&] {
            TryLockGuard g(m);
            got = g.ownsLock();
        }).join();
        EXPECT_FALSE(got);
        EXPECT_FALSE(m.try_lock()) << "a failed guard must not unlock the holder's lock";
    }
    m.unlock();
}

TEST(TryLock, BusyFlagAdmitsOneAtATime)
{
    BusyFlag f;
    EXPECT_FALSE(f.isBusy());
    {
        BusyFlagGuard a(f);
        EXPECT_TRUE(a.ownsFlag());
        // Refused even on the same thread: the flag does not count nested holders.
        BusyFlagGuard b(f);
        EXPECT_FALSE(b.ownsFlag());
        EXPECT_TRUE(f.isBusy());
    }
    // The failed guard is destroyed first and must leave the flag set; the owner then clears it.
    EXPECT_FALSE(f.isBusy());
    EXPECT_TRUE(f.tryAcquire());
    EXPECT_FALSE(f.tryAcquire());
    f.release();
    EXPECT_TRUE(f.tryAcquire());
}
