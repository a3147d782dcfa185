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
#include "UserDefaults.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODeviceIOEngine.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

void quiet(const char*) {}

class JackDevice : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        jack_set_error_function(&quiet);
        jack_set_info_function(&quiet);
        const std::string name = "tessaline-devices-" + std::to_string(getpid());
        setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>());
        const std::vector<std::string> args = {"jackd", "--no-realtime", "-t", "5000", "-n", name,
                                               "-d",    "dummy",         "-r", "48000", "-p", "256"};
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t io;
        posix_spawn_file_actions_init(&io);
        posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
        const int err = posix_spawnp(&serverPid, "jackd", &io, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&io);
        ASSERT_EQ(err, 0) << "cannot start jackd";
        serverUp = devtest::waitFor(
            [] {
                jack_status_t status;
                jack_client_t* c = jack_client_open("tessaline-wait", JackNoStartServer, &status);
                if (!c)
                    return false;
                const char** ports = jack_get_ports(c, "^system:", nullptr, JackPortIsPhysical);
                int n = 0;
                while (ports && ports[n])
                    ++n;
                jack_free(ports);
                jack_client_close(c);
                return n >= 4;
            },
            std::chrono::seconds(15));
        ASSERT_TRUE(serverUp) << "jackd did not come up";
    }

    static void TearDownTestSuite()
    {
        if (serverPid > 0) {
            kill(serverPid, SIGTERM);
            int status = 0;
            waitpid(serverPid, &status, 0);
            serverPid = 0;
        }
    }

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

    // Patches every out_N port of our client to its in_N port.
    static int connectOwnPorts()
    {
        jack_status_t status;
        jack_client_t* c = jack_client_open("tessaline-patch", JackNoStartServer, &status);
        if (!c)
            return 0;
        int connected = 0;
        const std::string prefix = std::string(tsl::PortAudioBackend::kJackClientName) + ":";
        const char** outs = jack_get_ports(c, ("^" + prefix + "out_").c_str(), nullptr, JackPortIsOutput);
        for (int i = 0; outs && outs[i]; ++i) {
            std::string in = outs[i];
            in.replace(in.find(":out_"), 5, ":in_");
            if (jack_connect(c, outs[i], in.c_str()) == 0)
                ++connected;
        }
        jack_free(outs);
        jack_client_close(c);
        return connected;
    }

    static inline pid_t serverPid = 0;
    static inline bool serverUp = false;
};

TEST_F(JackDevice, EveryFrameComesBackInOrderThroughTheServer)
{
    ASSERT_TRUE(serverUp);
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
    ASSERT_TRUE(devtest::waitFor([&] { return checker.received.load() > 0; }, std::chrono::seconds(5)));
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
