// The whole data path in real time: a device object on a loopback device
// paced by its clock at 48000 Hz with 64-frame buffers, a source counting on
// output 1 and a destination on input 1. Five seconds' worth of frames must
// come back in order, none lost or doubled, however long a busy machine
// takes for them; the pace itself is measured by bench_ZEVODeviceEngine.

#include "AudioHardware.h"
#include "DeviceTestSupport.h"
#include "LoopbackOnlyProcess.h"
#include "MainThread.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODeviceIOEngine.h"

#include <gtest/gtest.h>

TEST(DeviceLoopRealTime, EveryFrameOfFiveSecondsComesBackInOrder)
{
    tsl::test::useLoopbackOnlyProcess();
    devtest::setFreeRunning(false);
    tsl::ManualMainQueue main;
    const tsl::AudioObjectID id = tsl::AudioHardware::instance().addLoopbackDevice("Paced Loop", "paced-loop", 2, 2);
    {
        ZEVODeviceChannelSetup device(id);
        device.setNominalSampleRate(48000.0);
        device.setDeviceIOBufferSize(64);
        ASSERT_EQ(device.nominalSampleRate(), 48000.0);
        ASSERT_EQ(device.deviceIOBufferSize(), 64u);

        devtest::CountingSource source;
        devtest::SequenceChecker checker;
        device.getChannelAtIndex(0, false)->addDataSource(&source);
        device.getChannelAtIndex(0, true)->addDataDestination(&checker);
        ASSERT_TRUE(device.StartIO());
        EXPECT_TRUE(devtest::waitFor([&] { return checker.received.load() >= 48000u * 5; }));
        ASSERT_TRUE(device.StopIO());
        device.ioEngine().drain();

        EXPECT_EQ(checker.faults.load(), 0) << "frames lost, repeated or out of order";
        EXPECT_EQ(checker.first, 1.0);
        EXPECT_EQ(checker.last, double(checker.received.load()));
        // All but the loop's one-buffer latency of what was played.
        EXPECT_EQ(checker.received.load() + 64, source.count);
        EXPECT_EQ(device.losses().engineFrames, 0u) << "the worker kept up";
        device.getChannelAtIndex(0, false)->removeDataSource(&source);
        device.getChannelAtIndex(0, true)->removeDataDestination(&checker);
    }
    tsl::AudioHardware::instance().removeLoopbackDevice(id);
}
