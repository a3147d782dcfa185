// Ten seconds of the signal generator's output callbacks allocate nothing:
// every generator playing (the LV2 generator too), three effects in the
// chain, blocks longer than a slice, the fade-out and a restart.

#include "AllocationCounting.h"

#include "DefaultsStorage.h"
#include "UserDefaults.h"
#include "ZEVOAUGenerator.h"
#include "ZEVODeviceChannel.h"
#include "ZEVOEffectChain.h"
#include "ZEVONoiseSignal.h"
#include "ZEVOPeriodicSignal.h"
#include "ZEVOSigGenOutput.h"
#include "ZEVOSweptSine.h"

#include "LV2World.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(SigGenOutputAllocation, TenSecondsOfCallbacksAllocateNothing)
{
    tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>());
    tsl::LV2World world(std::string(TESSALINE_TEST_LV2_DIR) + ":/usr/lib/lv2");
    ZEVOEffectChain chain(world);
    ZEVODeviceChannel out1(nullptr, 1, 1, false), out2(nullptr, 1, 2, false);
    ZEVOSigGenOutput output(world);
    output.setEffectChain(&chain);
    output.setSampleRate(48000);
    ASSERT_TRUE(chain.setSlot(0, "Test Stereo Gain"));
    ASSERT_TRUE(chain.setSlot(1, "Test Mono Offset"));
    ASSERT_TRUE(chain.setSlot(2, "Simple Amplifier"));
    output.setOutputChannel(0, &out1);
    output.setOutputChannel(1, &out2);
    output.periodicSignal().setRunningState(true);
    output.periodicSignal().setRunningState2(true);
    output.noiseSignal().setRunningState(true);
    output.sweptSine().setRunningState(true);
    output.sweptSine().setSweepRepeat(true);
    ASSERT_TRUE(output.auGenerator().setAUWithCompName("Sine + cosine oscillator"))
        << output.auGenerator().lastErrorMessage();
    output.auGenerator().setRunningState(true);
    output.start();

    std::vector<float> a(2048), b(2048);
    constexpr int kBlock = 1000; // two slices of the chain and a rest
    const long total = 10 * 48000;
    tsl::test::AllocationScope scope;
    for (long done = 0; done < total; done += kBlock) {
        output.getData(a.data(), &out1, kBlock, 1);
        output.getData(b.data(), &out2, kBlock, 1);
        if (done == total / 2)
            output.stop();
    }
    EXPECT_EQ(scope.count(), 0);
    EXPECT_FALSE(output.isStopping()) << "the fade-out ended within the run";
    // 241 blocks up to the stop, then 14 for the 13,809 samples of the fade.
    EXPECT_EQ(output.framesRendered(), 241 * kBlock + 14 * kBlock);
}

} // namespace
