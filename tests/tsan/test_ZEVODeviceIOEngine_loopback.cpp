// The device data path on the loopback device in real time under
// ThreadSanitizer: the clock thread runs the I/O callback, the worker
// delivers, and the main thread attaches and detaches destinations and flips
// polarities meanwhile. A race ends the process; every frame must still come
// back in order.

#include "AudioHardware.h"
#include "CAHALAudioDevice.h"
#include "LoopbackSettings.h"
#include "UserDefaults.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceIOEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Numbers the samples 1, 2, 3 and so on, so silence (0) can't be mistaken for data. A float holds
// whole numbers exactly up to 16,777,216, far beyond the 48,000 or so of a one-second run.
struct Counting : ZEVODataSource {
    void getData(float* data, ZEVODeviceChannel*, int length, int stride) override
    {
        for (int i = 0; i < length; ++i)
            data[i * stride] = float(++count);
    }
    std::uint64_t count = 0;
};

// Plain members, read by the test only once the engine's block has closed.
struct Checking : ZEVODataDestination {
    void setData(const float* data, ZEVODeviceChannel*, int length, int stride) override
    {
        for (int i = 0; i < length; ++i) {
            const float v = data[i * stride];
            // Zeros ahead of the first counted sample are start-up silence; a zero after it counts
            // as a fault.
            if (received == 0 && v == 0.0f)
                continue;
            if (received != 0 && v != last + 1.0f)
                ++faults;
            // Taking the new value even after a fault makes one gap count once: 1, 2, 4, 5 gives a
            // single fault, at 4.
            last = v;
            ++received;
        }
    }
    std::uint64_t received = 0;
    float last = 0;
    int faults = 0;
};

// The sum is never checked; adding it up makes the calling thread read every sample, so
// ThreadSanitizer sees those accesses.
struct Summing : ZEVODataDestination {
    void setData(const float* data, ZEVODeviceChannel*, int length, int stride) override
    {
        for (int i = 0; i < length; ++i)
            sum += data[i * stride];
    }
    double sum = 0;
};

TEST(DeviceEngineThreads, LoopbackRunsRaceFreeForOneSecond)
{
    tsl::AudioHardware::configure({.portAudio = false});
    tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>());
    tsl::UserDefaults::standard().setBool(false, tsl::kLoopbackFreeRunningKey);
    const tsl::AudioObjectID id = tsl::AudioHardware::instance().addLoopbackDevice("TSAN Loop", "tsan-loop", 2, 2);
    const tsl::CAHALAudioDevice device(id);
    device.SetNominalSampleRate(48000.0);
    device.SetIOBufferSize(64);

    ZEVODeviceIOEngine::ChannelList in, out;
    // Channel numbers start at 1, list indices at 0: in[0] is channel 1.
    for (std::uint32_t n = 1; n <= 2; ++n) {
        in.push_back(std::make_unique<ZEVODeviceChannel>(nullptr, id, n, true));
        out.push_back(std::make_unique<ZEVODeviceChannel>(nullptr, id, n, false));
    }
    Counting source;
    Checking checker;
    // One per thread: input destinations run on the worker, output ones on
    // the I/O thread.
    Summing otherIn, otherOut;
    {
        ZEVODeviceIOEngine engine(in, out);
        engine.initializeBuffers({2});
        out[0]->addDataSource(&source);
        in[0]->addDataDestination(&checker);
        // The callback gets the engine's address, so it must be unregistered before the engine
        // goes out of scope.
        const tsl::AudioDeviceIOProcID proc = device.CreateIOProcID(&ZEVODeviceIOEngine::deviceIOProc, &engine);
        device.StartIOProc(proc);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        bool attached = false;
        // A 64-frame block lasts about 1.3 ms at 48 kHz, so a change every 2 ms keeps falling
        // among running callbacks.
        while (std::chrono::steady_clock::now() < end) {
            if (attached) {
                in[1]->removeDataDestination(&otherIn);
                out[1]->removeDataDestination(&otherOut);
            } else {
                in[1]->addDataDestination(&otherIn);
                out[1]->addDataDestination(&otherOut);
            }
            attached = !attached;
            // Only the second input flips; the checked first pair keeps its sign, or the count
            // would break.
            in[1]->setInvertPolarity(attached);
            out[0]->setInvertPolarity(false);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Stopped and unregistered first, so no new block comes in behind the drain.
        device.StopIOProc(proc);
        device.DestroyIOProcID(proc);
        engine.drain();
        in[1]->waitForReaders();
        out[1]->waitForReaders();
    }
    EXPECT_EQ(checker.faults, 0);
    // Without this, a run that delivered nothing would pass with no faults. Of some 48,000 frames,
    // about 8,000 are allowed for start-up and delay.
    EXPECT_GT(checker.received, 40000u);
    tsl::AudioHardware::instance().removeLoopbackDevice(id);
}

} // namespace
