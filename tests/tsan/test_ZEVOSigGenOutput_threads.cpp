// The signal generator's output on a running loopback device under
// ThreadSanitizer: the clock thread renders the generators through the
// effect chain while the main thread switches the chain's slots 200 times,
// moves the output channels and starts and stops. A race ends the process.

#include "AudioHardware.h"
#include "CAHALAudioDevice.h"
#include "LoopbackSettings.h"
#include "UserDefaults.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceIOEngine.h"
#include "ZEVOEffectChain.h"
#include "ZEVONoiseSignal.h"
#include "ZEVOPeriodicSignal.h"
#include "ZEVOSigGenOutput.h"

#include "LV2World.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Wires two generators, an effect chain and an I/O engine to a two-in, two-out loopback device,
// then changes the chain and the routing for 200 rounds while the device calls the engine. The
// wiring is done before StartIOProc, so the device's thread first meets a complete set-up. Taking
// down starts with the I/O procedure, then the engine is drained and the output detached; the
// inner braces destroy engine, output and chain before the device is removed.
TEST(SigGenOutputThreads, SlotsSwitchWhileTheDevicePlays)
{
    tsl::AudioHardware::configure({.portAudio = false});
    tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>());
    tsl::UserDefaults::standard().setBool(false, tsl::kLoopbackFreeRunningKey);
    const tsl::AudioObjectID id = tsl::AudioHardware::instance().addLoopbackDevice("TSAN Gen", "tsan-gen", 2, 2);
    const tsl::CAHALAudioDevice device(id);
    device.SetNominalSampleRate(48000.0);
    device.SetIOBufferSize(64);

    ZEVODeviceIOEngine::ChannelList in, out;
    for (std::uint32_t n = 1; n <= 2; ++n) {
        in.push_back(std::make_unique<ZEVODeviceChannel>(nullptr, id, n, true));
        out.push_back(std::make_unique<ZEVODeviceChannel>(nullptr, id, n, false));
    }
    tsl::LV2World world(TESSALINE_TEST_LV2_DIR);
    {
        ZEVOEffectChain chain(world);
        ZEVOSigGenOutput output(world);
        output.setEffectChain(&chain);
        output.setSampleRate(48000);
        chain.setSampleRate(48000);
        output.periodicSignal().setRunningState(true);
        output.noiseSignal().setRunningState(true);
        output.setOutputChannel(0, out[0].get());
        output.setOutputChannel(1, out[1].get());
        output.start();

        ZEVODeviceIOEngine engine(in, out);
        engine.initializeBuffers({2});
        const tsl::AudioDeviceIOProcID proc = device.CreateIOProcID(&ZEVODeviceIOEngine::deviceIOProc, &engine);
        device.StartIOProc(proc);
        const char* const titles[] = {"Test Stereo Gain", "Test Mono Offset", "None"};
        for (int k = 0; k < 200; ++k) {
            // Slot 2 gets "None" and its result may be false; setSlot stands first in the || so
            // that it is called for that slot too.
            ASSERT_TRUE(chain.setSlot(k % 3, titles[k % 3]) || k % 3 == 2);
            // k = 0 puts both outputs on the first device channel, k = 25 moves the second one
            // back to the other channel, and so on by turns.
            if (k % 25 == 0)
                output.setOutputChannel(1, out[(k / 25) % 2].get());
            // Stopped for rounds 10 to 19 of each 50, so the channel moves at multiples of 25 all
            // happen while the output runs.
            if (k % 50 == 10)
                output.stop();
            if (k % 50 == 20)
                output.start();
            output.serviceMainThread();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        device.StopIOProc(proc);
        device.DestroyIOProcID(proc);
        engine.drain();
        output.detach();
        EXPECT_GT(output.framesRendered(), 0);
    }
    tsl::AudioHardware::instance().removeLoopbackDevice(id);
}

} // namespace
