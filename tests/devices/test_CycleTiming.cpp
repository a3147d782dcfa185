// The cycle clock and delivery tally that latency benches time deliveries
// with, on a paced loopback device whose worker is held up: a late delivery
// carries several cycles and is counted and timed as late, the tally keeps
// naming the right cycles, and frames the device drops are counted where
// the device counts its losses, so that in the end every frame the callback
// brought is accounted for.

#include "AudioHardware.h"
#include "CycleTiming.h"
#include "DeviceTestSupport.h"
#include "LoopbackOnlyProcess.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODeviceIOEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

constexpr std::uint32_t kFrames = 512;
constexpr double kCycleMs = 1000.0 * kFrames / 48000.0;

TEST(CycleTiming, AHeldUpWorkerGivesLateDeliveriesCountedNotMisreadAsLostFrames)
{
    tsl::test::useLoopbackOnlyProcess();
    struct Case {
        int stallMs;
        // A stall past what the ring buffer holds (16384 frames, 341 ms)
        // also loses frames.
        bool loses;
    };
    for (const Case c : {Case {60, false}, Case {700, true}}) {
        SCOPED_TRACE("stall of " + std::to_string(c.stallMs) + " ms");
        devtest::setFreeRunning(false);
        const tsl::AudioObjectID id =
            tsl::AudioHardware::instance().addLoopbackDevice("Timing Loop", "CycleTimingTest", 2, 2);
        {
            ZEVODeviceChannelSetup device(id);
            device.setDeviceIOBufferSize(kFrames);
            ASSERT_EQ(device.deviceIOBufferSize(), kFrames);
            tsl::test::CycleClock clock;
            tsl::test::DeliveryTally tally(clock);
            device.getChannelAtIndex(0, false)->addDataSource(&clock);
            device.getChannelAtIndex(0, true)->addDataDestination(&tally);
            ASSERT_TRUE(device.StartIO());
            ASSERT_TRUE(devtest::waitFor([&] { return tally.frames() >= 8 * kFrames; }));
            tally.takeExtremes();

            // The stalled pass is the next one, and nothing arrives during
            // it: once the count is this far on, it has delivered.
            const std::uint64_t past = tally.frames() + std::uint64_t(c.stallMs / kCycleMs + 10) * kFrames;
            device.ioEngine().stallNextPass(std::chrono::milliseconds(c.stallMs));
            ASSERT_TRUE(devtest::waitFor([&] { return tally.frames() >= past; }));
            const tsl::test::DeliveryTally::Extremes held = tally.takeExtremes();
            ASSERT_TRUE(device.StopIO());
            device.ioEngine().drain();

            EXPECT_GE(tally.lateDeliveries(), 1u);
            EXPECT_GE(held.mostCyclesInADelivery, 2u);
            // At least half the stall, however late a busy machine runs the
            // loopback's clock.
            EXPECT_GE(double(held.longestWaitNs) * 1e-6, c.stallMs / 2.0) << "its oldest frame waited the stall";
            // Only what the device counts as lost is reported lost.
            EXPECT_EQ(tally.droppedFrames(), device.losses().engineFrames);
            if (c.loses)
                EXPECT_GT(tally.droppedFrames(), 0u);
            else
                EXPECT_EQ(tally.droppedFrames(), 0u);
            EXPECT_EQ(tally.framesAheadOfClock(), 0u);
            EXPECT_EQ(tally.frames(), clock.frames()) << "every frame delivered or counted lost";
            std::uint64_t newest = 0;
            ASSERT_TRUE(tally.newestCycle(newest));
            EXPECT_EQ(newest + 1, clock.cycles());

            device.getChannelAtIndex(0, true)->removeDataDestination(&tally);
            device.getChannelAtIndex(0, false)->removeDataSource(&clock);
        }
        tsl::AudioHardware::instance().removeLoopbackDevice(id);
        tsl::AudioHardware::instance().flushNotifications();
    }
}

} // namespace
