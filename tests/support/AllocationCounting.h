#pragma once
// Counts the calls of the global operator new (every form). Only an
// executable that links tessaline_test_allocation_counting has the
// replacement (AllocationCounting.cpp), so it is there once per process and
// nowhere else. Three views of the same calls:
//  - AllocationScope: the calling thread's, while the scope lives, so helper
//    threads do not disturb a measurement;
//  - countAllocations / allocationCount: every thread's, while the flag is set;
//  - watchedThread / allocationsOnWatchedThread: those of one thread that the
//    test names, such as a device's clock thread.

#include <atomic>
#include <thread>

namespace tsl::test {

class AllocationScope {
public:
    AllocationScope();
    ~AllocationScope();
    AllocationScope(const AllocationScope&) = delete;
    AllocationScope& operator=(const AllocationScope&) = delete;

    // Calls counted so far in this scope.
    long count() const;

private:
    long start_;
    bool previous_;
};

extern std::atomic<bool> countAllocations;
extern std::atomic<long> allocationCount;

extern std::atomic<std::thread::id> watchedThread;
extern std::atomic<long> allocationsOnWatchedThread;

} // namespace tsl::test
