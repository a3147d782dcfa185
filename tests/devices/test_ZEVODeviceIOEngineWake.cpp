// When the I/O callback wakes the worker: after a threshold of frames chosen
// from the rate, at once for a long block, and at a stop for what is left.

#include "AudioHardware.h"
#include "DeviceTestSupport.h"
#include "HardwareBufferList.h"
#include "LoopbackOnlyProcess.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODeviceIOEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

using devtest::RecordingDestination;
using tsl::test::HardwareBuffers;

namespace {

// The expected frames are rate times 0.0025, rounded up and then held between 1 and an eighth of
// kCapacityFrames. 44100 gives 110.25 and so 111, and 100 gives 0.25 and so 1. 1e9 meets the upper
// bound, yet infinity gives 1, as do NaN, zero and a negative rate.
TEST(EngineWake, ThresholdIsTwoAndAHalfMillisecondsOfFramesWithinBounds)
{
    struct Case {
        double rate;
        std::uint32_t frames;
    };
    for (const Case& c :
         {Case {192000, 480}, Case {48000, 120}, Case {44100, 111}, Case {8000, 20}, Case {100, 1},
          Case {1e9, ZEVODeviceIOEngine::kCapacityFrames / 8}, Case {0, 1}, Case {-48000, 1},
          Case {std::numeric_limits<double>::quiet_NaN(), 1}, Case {std::numeric_limits<double>::infinity(), 1}})
        EXPECT_EQ(ZEVODeviceIOEngine::wakeThresholdForRate(c.rate), c.frames) << c.rate;
}

// Drives an engine by hand, with no device behind it: the test thread plays the part of the I/O
// callback and the engine's worker fills the destination.
class EngineWakeAt192k : public ::testing::Test {
protected:
    void SetUp() override
    {
        in.push_back(std::make_unique<ZEVODeviceChannel>(nullptr, 7, 1, true));
        engine = std::make_unique<ZEVODeviceIOEngine>(in, out);
        engine->initializeBuffers({1});
        engine->setWakeThreshold(ZEVODeviceIOEngine::wakeThresholdForRate(192000));
        in[0]->addDataDestination(&d);
    }
    void TearDown() override
    {
        in[0]->removeDataDestination(&d);
        // The destination is declared after the engine and would be destroyed before it, so the
        // engine has to end here, while its worker can still reach a live destination.
        engine.reset();
    }
    void cycles(int count, std::uint32_t frames)
    {
        HardwareBuffers hw({1}, frames);
        for (int k = 0; k < count; ++k)
            ZEVODeviceIOEngine::deviceIOProc(7, nullptr, &hw.list(), nullptr, nullptr, nullptr, engine.get());
    }
    // The worker runs only when woken, so frames left waiting stay counted
    // however long one looks.
    bool stillWaiting(std::int64_t frames, std::size_t deliveredBefore = 0)
    {
        // A worker woken too early gets 30 ms to deliver, so the check after the sleep can catch
        // it.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        return engine->pendingFrames() == frames && d.allSamples().size() == deliveredBefore;
    }
    bool delivered(std::size_t frames)
    {
        // The sample count is the total since the test began, not the yield of one wake, so
        // callers pass running sums.
        return devtest::waitFor([&] { return d.allSamples().size() == frames && engine->pendingFrames() == 0; });
    }

    ZEVODeviceIOEngine::ChannelList in, out;
    std::unique_ptr<ZEVODeviceIOEngine> engine;
    RecordingDestination d;
};

TEST_F(EngineWakeAt192k, SmallBlocksWakeTheWorkerOnceTheThresholdHasCome)
{
    // 480 frames: the 8th block of 64 wakes, and the count starts again.
    for (int round = 1; round <= 2; ++round) {
        // Seven blocks make 448 frames, below 480, and the eighth makes 512. The count must
        // restart from zero: were the 32 frames above the threshold carried over, round two would
        // reach 32 + 448 = 480 one block early and fail the check below.
        cycles(7, 64);
        EXPECT_TRUE(stillWaiting(7 * 64, std::size_t(round - 1) * 512)) << round;
        cycles(1, 64);
        EXPECT_TRUE(delivered(std::size_t(round) * 512)) << round;
    }
}

TEST_F(EngineWakeAt192k, ALongBlockWakesAtOnce)
{
    // Exactly 480 frames already wake the worker, so reaching the threshold is enough.
    cycles(1, 480);
    EXPECT_TRUE(delivered(480));
    cycles(1, 4096);
    EXPECT_TRUE(delivered(480 + 4096));
}

TEST_F(EngineWakeAt192k, AWakeDeliversWhatWaitsBelowTheThreshold)
{
    cycles(3, 64);
    ASSERT_TRUE(stillWaiting(192));
    engine->wake();
    EXPECT_TRUE(delivered(192));
    EXPECT_EQ(engine->losses().droppedFrames, 0u);
}

TEST_F(EngineWakeAt192k, WithoutAThresholdEveryCycleWakes)
{
    engine->setWakeThreshold(0);
    cycles(1, 64);
    EXPECT_TRUE(delivered(64));
    // A threshold of 1 acts like 0 here, since a cycle of a single frame reaches it: 64 + 1 = 65.
    engine->setWakeThreshold(1);
    cycles(1, 1);
    EXPECT_TRUE(delivered(65));
}

// The device sets the threshold from its rate, and a stop hands the worker
// the cycles that came after its last wake: every frame the callback got
// arrives without a drain.
TEST(EngineWakeOnDevice, StoppingDeliversEveryFrameTheCallbackGot)
{
    tsl::test::useLoopbackOnlyProcess();
    devtest::setFreeRunning(false);
    const tsl::AudioObjectID id = tsl::AudioHardware::instance().addLoopbackDevice("Wake Loop", "wake-loop", 1, 1);
    {
        // The inner block destroys the set-up object before its loopback device is removed.
        ZEVODeviceChannelSetup device(id);
        device.setNominalSampleRate(192000.0);
        device.setDeviceIOBufferSize(64);
        devtest::CountingSource source;
        struct Counting : ZEVODataDestination {
            void setData(const float*, ZEVODeviceChannel*, int length, int) override { received += length; }
            std::atomic<std::uint64_t> received {0};
        } checker;
        device.getChannelAtIndex(0, false)->addDataSource(&source);
        device.getChannelAtIndex(0, true)->addDataDestination(&checker);
        ASSERT_TRUE(device.StartIO());
        // Nothing in the test sets the threshold; 480 follows from the 192000 rate, so with
        // 64-frame cycles a wake comes at the eighth.
        EXPECT_EQ(device.ioEngine().wakeThreshold(), 480u);
        EXPECT_TRUE(devtest::waitFor([&] { return checker.received.load() >= 19200; }));
        ASSERT_TRUE(device.StopIO());
        EXPECT_TRUE(devtest::waitFor([&] {
            // Frames the engine counts as lost are added in, so only frames left waiting after the
            // stop keep the sum below the frames offered.
            return checker.received.load() + device.losses().engineFrames == device.ioEngine().framesOffered();
        }));
        device.getChannelAtIndex(0, false)->removeDataSource(&source);
        device.getChannelAtIndex(0, true)->removeDataDestination(&checker);
    }
    tsl::AudioHardware::instance().removeLoopbackDevice(id);
}

} // namespace
