// run() is called on the audio I/O thread: it must not allocate. Global
// operator new is replaced in this executable and counts allocations made
// while the counter is countAllocations.

#include "AllocationCounting.h"
#include "LV2TestSupport.h"

#include "LV2Instance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

using tsl::test::allocationCount;
using tsl::test::countAllocations;

namespace {

TEST(LV2RunAllocations, RunAllocatesNothing)
{
    // Audio, control, atom (in and out) ports, and a control output.
    for (const char* uri : {lv2test::kJX10, lv2test::kSinCos, lv2test::kLatency, lv2test::kAmp}) {
        auto instance = lv2test::debianWorld().instantiate(uri, 48000, 512);
        instance->activate();
        instance->setParameterValue(0, instance->parameters()[0].defaultValue);
        countAllocations.store(true);
        for (int block = 0; block < 50; ++block)
            instance->run(block % 2 ? 488 : 512);
        countAllocations.store(false);
        EXPECT_EQ(allocationCount.exchange(0), 0) << uri;
    }
}

} // namespace
