// Ten seconds of the signal generator's output callbacks allocate nothing:
// every generator playing (the LV2 generator too), three effects in the
// chain, blocks longer than a slice, and the fade-out to its end.

#include "AllocationCounting.h"

#include "DefaultsStorage.h"
#include "SigGenFullLoad.h"
#include "UserDefaults.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

TEST(SigGenOutputAllocation, TenSecondsOfCallbacksAllocateNothing)
{
    tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>());
    tsl::test::SigGenFullLoad load(TESSALINE_TEST_LV2_DIR, 48000);
    ASSERT_EQ(load.start(), "");
    ZEVOSigGenOutput& output = load.output;

    std::vector<float> a(2048), b(2048);
    constexpr int kBlock = 1000; // two slices of the chain and a rest
    const long total = 10 * 48000;
    tsl::test::AllocationScope scope;
    for (long done = 0; done < total; done += kBlock) {
        load.cycle(a.data(), b.data(), kBlock);
        if (done == total / 2)
            output.stop();
    }
    EXPECT_EQ(scope.count(), 0);
    EXPECT_FALSE(output.isStopping()) << "the fade-out ended within the run";
    // 241 blocks up to the stop, then 14 for the 13,809 samples of the fade.
    EXPECT_EQ(output.framesRendered(), 241 * kBlock + 14 * kBlock);
}

} // namespace
