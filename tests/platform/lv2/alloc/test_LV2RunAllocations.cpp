// run() is called on the audio I/O thread: it must not allocate. Global
// operator new is replaced in this executable and counts allocations made
// while the counter is armed.

#include "LV2TestSupport.h"

#include "LV2Instance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Our operator new is malloc, so free is its match; GCC cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<bool> armed{false};
std::atomic<long> allocations{0};
} // namespace

void* operator new(std::size_t n)
{
    if (armed.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(LV2RunAllocations, RunAllocatesNothing)
{
    // Audio, control, atom (in and out) ports, and a control output.
    for (const char* uri : {lv2test::kJX10, lv2test::kSinCos, lv2test::kLatency, lv2test::kAmp}) {
        auto instance = lv2test::debianWorld().instantiate(uri, 48000, 512);
        instance->activate();
        instance->setParameterValue(0, instance->parameters()[0].defaultValue);
        armed.store(true);
        for (int block = 0; block < 50; ++block)
            instance->run(block % 2 ? 488 : 512);
        armed.store(false);
        EXPECT_EQ(allocations.exchange(0), 0) << uri;
    }
}

} // namespace
