// The device object on a real JACK server (dummy driver) through the
// PortAudio backend: our output ports are patched to our input ports, a
// source counts on output 1 and a destination on input 1 checks that every
// frame comes back in order for two seconds. The test starts its own server
// and stops it by its PID.

#include "AudioHardware.h"
#include "CAHALAudioSystemObject.h"
#include "DeviceTestSupport.h"
#include "MainThread.h"
#include "PortAudioBackend.h"
#include "PrivateJackServer.h"
#include "UserDefaults.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODeviceIOEngine.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <chrono>
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

class JackDevice : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>());
        ASSERT_TRUE(server.start("tessaline-devices-")) << "jackd did not come up";
    }

    static void TearDownTestSuite() { server.stop(); }

    static tsl::AudioObjectID jackDevice()
    {
        const std::string uid = "JACK Audio Connection Kit:system";
        tsl::AudioObjectID id = tsl::CAHALAudioSystemObject().GetAudioDeviceForUID(uid);
        if (id == tsl::kAudioObjectUnknown) {
            tsl::AudioHardware::instance().rescanPortAudio();
            id = tsl::CAHALAudioSystemObject().GetAudioDeviceForUID(uid);
        }
        return id;
    }

    static int connectOwnPorts()
    {
        return tsl::test::PrivateJackServer::connectOutputsToInputs(tsl::PortAudioBackend::kJackClientName);
    }

    static inline tsl::test::PrivateJackServer server;
};

TEST_F(JackDevice, EveryFrameComesBackInOrderThroughTheServer)
{
    ASSERT_TRUE(server.isUp());
    tsl::ManualMainQueue main;
    const tsl::AudioObjectID id = jackDevice();
    ASSERT_NE(id, tsl::kAudioObjectUnknown) << "PortAudio lists no JACK device";
    ZEVODeviceChannelSetup device(id);
    ASSERT_EQ(device.numInputChannels(), 2u);
    ASSERT_EQ(device.numOutputChannels(), 2u);
    EXPECT_EQ(device.nominalSampleRate(), 48000.0);

    devtest::CountingSource source;
    devtest::SequenceChecker checker;
    device.getChannelAtIndex(0, false)->addDataSource(&source);
    device.getChannelAtIndex(0, true)->addDataDestination(&checker);
    ASSERT_TRUE(device.StartIO());
    int connected = 0;
    ASSERT_TRUE(devtest::waitFor(
        [&] {
            connected += connectOwnPorts();
            return connected >= 2;
        },
        std::chrono::seconds(5)));
    ASSERT_TRUE(devtest::waitFor([&] { return checker.received.load() > 0; }));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(device.StopIO());
    device.ioEngine().drain();

    EXPECT_EQ(checker.faults.load(), 0) << "frames lost, repeated or out of order";
    EXPECT_GE(checker.received.load(), 48000u * 3 / 2);
    EXPECT_LE(checker.last, double(source.count));
    device.getChannelAtIndex(0, false)->removeDataSource(&source);
    device.getChannelAtIndex(0, true)->removeDataDestination(&checker);
}

} // namespace
