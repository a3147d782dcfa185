// The PortAudio backend against a real JACK server (dummy driver) that the
// test starts and stops itself: the server's device is listed with its
// channels, rate and period, runs duplex, and a sine played on our output
// ports comes back on our input ports when they are connected.

#include "AudioHardware.h"
#include "AudioHardwareError.h"
#include "CAHALAudioDevice.h"
#include "CAHALAudioSystemObject.h"
#include "ConditionWait.h"
#include "ListenerLog.h"
#include "MainThread.h"
#include "PortAudioBackend.h"
#include "PrivateJackServer.h"
#include "UserDefaults.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <numbers>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace tsl;
using namespace tsl::testing;

namespace {

const std::string kJackAPI = "JACK Audio Connection Kit";

class JackServer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // No user settings file either.
        UserDefaults::useStorageForTesting(std::make_unique<MemoryDefaultsStorage>());
        ASSERT_TRUE(server.start("tessaline-test-")) << "jackd did not come up";
    }

    static void TearDownTestSuite() { stopServer(); }
    static void stopServer() { server.stop(); }

    void SetUp() override
    {
        ASSERT_TRUE(server.isUp());
        device = CAHALAudioSystemObject().GetAudioDeviceForUID(kJackAPI + ":system");
        if (device == kAudioObjectUnknown) {
            // PortAudio met the server while it was busy; reading its list again finds it.
            AudioHardware::instance().rescanPortAudio();
            device = CAHALAudioSystemObject().GetAudioDeviceForUID(kJackAPI + ":system");
        }
        ASSERT_NE(device, kAudioObjectUnknown) << "PortAudio lists no JACK device";
    }

    static inline tsl::test::PrivateJackServer server;
    AudioObjectID device = 0;
};

TEST_F(JackServer, ListsTheServersDeviceWithItsChannelsRateAndPeriod)
{
    CAHALAudioDevice d(device);
    EXPECT_EQ(d.CopyName(), "system");
    EXPECT_EQ(d.CopyManufacturer(), kJackAPI);
    EXPECT_FALSE(d.HasModelUID());
    EXPECT_EQ(d.GetTotalNumberChannels(true), 2u);
    EXPECT_EQ(d.GetTotalNumberChannels(false), 2u);
    EXPECT_EQ(d.GetNominalSampleRate(), 48000.0);
    EXPECT_EQ(d.GetAvailableNominalSampleRateRanges(), (std::vector<AudioValueRange> {{48000, 48000}}));
    EXPECT_EQ(d.GetIOBufferSize(), 256u);
    std::uint32_t lo = 0, hi = 0;
    d.GetIOBufferSizeRange(lo, hi);
    EXPECT_EQ(lo, 256u);
    EXPECT_EQ(hi, 256u);

    // JACK decides rate and period; PortAudio has no controls of its own.
    EXPECT_THROW(d.SetNominalSampleRate(44100), AudioHardwareError);
    EXPECT_THROW(d.SetIOBufferSize(512), AudioHardwareError);
    EXPECT_EQ(d.GetIOBufferSize(), 256u);
    EXPECT_FALSE(d.HasVolumeControl(kAudioScopeOutput, 0));
    EXPECT_FALSE(d.HasDataSourceControl(kAudioScopeInput, 0));
    try {
        d.GetVolumeControlScalarValue(kAudioScopeOutput, 1);
        ADD_FAILURE();
    } catch (const AudioHardwareError& e) {
        EXPECT_EQ(e.status(), AudioHardwareStatus::UnsupportedOperation);
    }
    // The loopback is there as well.
    EXPECT_NE(CAHALAudioSystemObject().GetAudioDeviceForUID(kLoopbackDeviceUID), kAudioObjectUnknown);
}

// Plays a sine on both outputs and keeps the last second of input 1.
struct SineLoop {
    static constexpr double kAmplitude = 0.5;
    static constexpr double kFrequency = 1000.0;
    std::vector<float> recorded = std::vector<float>(48000, 0.0f);
    std::atomic<std::uint64_t> framesIn {0};
    std::atomic<int> cycles {0};

    static int proc(AudioObjectID, const AudioTimeStamp*, const AudioBufferList* in, const AudioTimeStamp*,
                    AudioBufferList* out, const AudioTimeStamp* outTime, void* client)
    {
        auto* self = static_cast<SineLoop*>(client);
        self->cycles.fetch_add(1);
        if (out && out->mNumberBuffers) {
            const AudioBuffer& b = out->buffer(0);
            const std::uint32_t frames = b.mDataByteSize / (4 * b.mNumberChannels);
            for (std::uint32_t j = 0; j < frames; ++j) {
                const double t = (outTime->mSampleTime + j) / 48000.0;
                const float v = float(kAmplitude * std::sin(2 * std::numbers::pi * kFrequency * t));
                for (std::uint32_t c = 0; c < b.mNumberChannels; ++c)
                    b.mData[j * b.mNumberChannels + c] += v;
            }
        }
        if (in && in->mNumberBuffers) {
            const AudioBuffer& b = in->buffer(0);
            const std::uint32_t frames = b.mDataByteSize / (4 * b.mNumberChannels);
            std::uint64_t n = self->framesIn.load();
            for (std::uint32_t j = 0; j < frames; ++j, ++n)
                self->recorded[n % self->recorded.size()] = b.mData[j * b.mNumberChannels];
            self->framesIn.store(n);
        }
        return 0;
    }
};

int connectOwnPorts()
{
    return tsl::test::PrivateJackServer::connectOutputsToInputs(PortAudioBackend::kJackClientName);
}

TEST_F(JackServer, DuplexRunGetsBackTheSineItPlays)
{
    CAHALAudioDevice d(device);
    SineLoop loop;
    const auto proc = d.CreateIOProcID(&SineLoop::proc, &loop);
    d.StartIOProc(proc);
    EXPECT_TRUE(d.IsRunning());
    EXPECT_EQ(connectOwnPorts(), 2);
    // A second's worth of frames, however long a busy machine takes; the
    // pace is not this test's business.
    const std::uint64_t startFrames = loop.framesIn.load();
    EXPECT_TRUE(testsupport::waitFor([&] { return loop.framesIn.load() - startFrames >= 48000; }));
    EXPECT_GT(d.GetActualSampleRate(), 0.0) << "measured while running";
    d.StopIOProc(proc);
    d.DestroyIOProcID(proc);
    EXPECT_FALSE(d.IsRunning());

    // The last half second: a sine of the played amplitude.
    const std::size_t n = loop.recorded.size();
    const std::uint64_t end = loop.framesIn.load();
    double sumSq = 0;
    float peak = 0;
    for (std::size_t k = 0; k < 24000; ++k) {
        const float v = loop.recorded[(end - 1 - k) % n];
        sumSq += double(v) * v;
        peak = std::max(peak, std::abs(v));
    }
    const double rms = std::sqrt(sumSq / 24000);
    EXPECT_NEAR(rms, SineLoop::kAmplitude / std::sqrt(2.0), 0.01 * SineLoop::kAmplitude / std::sqrt(2.0));
    EXPECT_NEAR(peak, SineLoop::kAmplitude, 0.01);
}

TEST_F(JackServer, AHotPlugRescanWaitsForTheOpenStreamAndTheLoopbackRunsOn)
{
    auto& hw = AudioHardware::instance();
    ManualMainQueue main;
    CAHALAudioDevice d(device);
    CAHALAudioDevice loopback(hw.builtInLoopbackDevice());
    SineLoop jackLoop, loopbackLoop;
    const auto jackProc = d.CreateIOProcID(&SineLoop::proc, &jackLoop);
    const auto loopbackProc = loopback.CreateIOProcID(&SineLoop::proc, &loopbackLoop);
    d.StartIOProc(jackProc);
    loopback.StartIOProc(loopbackProc);

    // PortAudio cannot re-read its list with a stream open: the rescan waits.
    const std::uint64_t rescans = hw.portAudioRescans();
    EXPECT_FALSE(hw.requestPortAudioRescan());
    EXPECT_TRUE(hw.portAudioRescanPending());
    const int jackBefore = jackLoop.cycles.load();
    EXPECT_TRUE(testsupport::waitFor([&] { return jackLoop.cycles.load() > jackBefore + 4; }));
    main.runPending();
    EXPECT_EQ(hw.portAudioRescans(), rescans) << "the open stream was not interrupted";

    // The last PortAudio stream closes: the rescan runs on the main thread.
    d.StopIOProc(jackProc);
    EXPECT_TRUE(testsupport::waitFor([&] {
        main.runPending();
        return hw.portAudioRescans() == rescans + 1;
    }));
    EXPECT_FALSE(hw.portAudioRescanPending());
    EXPECT_EQ(CAHALAudioSystemObject().GetAudioDeviceForUID(kJackAPI + ":system"), device);
    EXPECT_TRUE(loopback.IsRunning());
    const int loopbackBefore = loopbackLoop.cycles.load();
    EXPECT_TRUE(testsupport::waitFor([&] { return loopbackLoop.cycles.load() > loopbackBefore + 4; }));

    // With nothing open a request rescans at once.
    EXPECT_TRUE(hw.requestPortAudioRescan());
    EXPECT_EQ(hw.portAudioRescans(), rescans + 2);
    loopback.StopIOProc(loopbackProc);
    loopback.DestroyIOProcID(loopbackProc);
    d.DestroyIOProcID(jackProc);
}

TEST_F(JackServer, RescanKeepsThePresentDeviceAndDropsOneThatVanishedWhileRunning)
{
    auto& hw = AudioHardware::instance();
    CAHALAudioSystemObject system;
    ListenerLog systemLog, deviceLog;
    const AudioObjectPropertyAddress all {kAudioSelectorAny, kAudioScopeAny, kAudioElementAny};
    system.AddPropertyListener(all, &ListenerLog::proc, &systemLog);
    CAHALAudioDevice d(device);
    d.AddPropertyListener(all, &ListenerLog::proc, &deviceLog);
    SineLoop loop;
    const auto proc = d.CreateIOProcID(&SineLoop::proc, &loop);
    d.StartIOProc(proc);

    // A rescan with the server still there keeps the device, and it runs on.
    // (Other host APIs' devices may come and go with a busy machine, so the
    // list notices are counted only relative to each step.)
    hw.rescanPortAudio();
    EXPECT_EQ(system.GetAudioDeviceForUID(kJackAPI + ":system"), device);
    EXPECT_TRUE(d.IsRunning());
    const int before = loop.cycles.load();
    EXPECT_TRUE(testsupport::waitFor([&] { return loop.cycles.load() > before; }));

    const int noticesBefore = systemLog.count(kAudioSelectorDevices);
    stopServer();
    hw.rescanPortAudio();
    EXPECT_EQ(system.GetAudioDeviceForUID(kJackAPI + ":system"), kAudioObjectUnknown);
    EXPECT_THROW(d.CopyName(), AudioHardwareError);
    EXPECT_THROW(d.StopIOProc(proc), AudioHardwareError);
    EXPECT_GE(systemLog.count(kAudioSelectorDevices), noticesBefore + 1);
    EXPECT_EQ(deviceLog.count(kAudioSelectorIsAlive), 1);
    const int after = loop.cycles.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(loop.cycles.load(), after);
    EXPECT_NE(system.GetAudioDeviceForUID(kLoopbackDeviceUID), kAudioObjectUnknown);

    // Later rescans leave the vanished device gone and the loopback there.
    hw.rescanPortAudio();
    EXPECT_EQ(system.GetAudioDeviceForUID(kJackAPI + ":system"), kAudioObjectUnknown);
    EXPECT_NE(system.GetAudioDeviceForUID(kLoopbackDeviceUID), kAudioObjectUnknown);
    EXPECT_EQ(deviceLog.count(kAudioSelectorIsAlive), 1);
    system.RemovePropertyListener(all, &ListenerLog::proc, &systemLog);
}

} // namespace
