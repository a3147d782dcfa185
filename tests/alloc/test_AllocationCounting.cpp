// The counter the allocation tests rely on sees every form of operator new,
// in each of its three views; a form it missed would let a real-time path
// allocate unnoticed.

#include "AllocationCounting.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <thread>

namespace {

void* volatile sink;

struct Form {
    const char* name;
    std::function<void()> allocateAndFree;
};

const Form kForms[] = {
    {"plain",
     [] {
         sink = ::operator new(24);
         ::operator delete(sink);
     }},
    {"array",
     [] {
         sink = ::operator new[](24);
         ::operator delete[](sink);
     }},
    {"nothrow",
     [] {
         sink = ::operator new(24, std::nothrow);
         ::operator delete(sink);
     }},
    {"aligned",
     [] {
         sink = ::operator new(24, std::align_val_t(64));
         ::operator delete(sink, std::align_val_t(64));
     }},
    {"aligned array",
     [] {
         sink = ::operator new[](24, std::align_val_t(64));
         ::operator delete[](sink, std::align_val_t(64));
     }},
};

TEST(AllocationCounting, EveryFormIsCountedInEveryView)
{
    for (const Form& form : kForms) {
        SCOPED_TRACE(form.name);
        {
            tsl::test::AllocationScope scope;
            form.allocateAndFree();
            EXPECT_EQ(scope.count(), 1) << "this thread's scope";
        }

        // Another thread's: starting a thread allocates too, so the form is
        // what a thread running it adds to one running nothing.
        const auto countedOnAThread = [](const std::function<void()>& work) {
            tsl::test::allocationCount = 0;
            tsl::test::countAllocations = true;
            std::thread(work).join();
            tsl::test::countAllocations = false;
            return tsl::test::allocationCount.exchange(0);
        };
        EXPECT_EQ(countedOnAThread(form.allocateAndFree) - countedOnAThread([] {}), 1) << "every thread";

        tsl::test::allocationsOnWatchedThread = 0;
        std::thread watched([&] {
            tsl::test::watchedThread = std::this_thread::get_id();
            form.allocateAndFree();
            tsl::test::watchedThread = std::thread::id {};
        });
        watched.join();
        EXPECT_EQ(tsl::test::allocationsOnWatchedThread.exchange(0), 1) << "the watched thread";
    }
}

} // namespace
