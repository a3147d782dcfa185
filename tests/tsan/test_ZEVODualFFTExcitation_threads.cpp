// The dual-channel analyzer's excitation output called as an I/O thread
// calls it while the main thread starts and stops measurements, switches
// the type and output, and changes the generators' level, colour, lengths
// and equalisation. Run under ThreadSanitizer: a shared field without an
// atomic, or a period changed while it plays, ends the process.

#include "DefaultsStorage.h"
#include "UserDefaults.h"
#include "ZEVODualFFTExcitation.h"
#include "ZEVONoiseSignal.h"
#include "ZEVOSweptSine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

// An I/O thread pulls 256-frame stereo blocks without pause while the main thread runs 200 rounds
// of stop, reconfigure and start on the same excitation and the two generators it draws on. Three
// atomics join the threads: playing ends the I/O loop, callbacks tells the main thread that blocks
// have gone by, and bad collects failed checks for the single assertion at the end.
TEST(DualFFTExcitationThreads, CallbacksWhileTheMainThreadChangesSettings)
{
    tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>());
    ZEVOSweptSine sweep;
    sweep.setSampleRate(48000.0);
    sweep.setSweepDuration(2048);
    sweep.setTopFrequency(24000.0);
    sweep.setSweepRepeat(true);
    sweep.setSweepSynthesisDomain(ZEVOSweptSine::FrequencyDomain);
    sweep.setCurrentSequence();
    sweep.setRunningState(true);
    ZEVONoiseSignal noise;
    noise.initData();
    noise.setRunningState(false);
    noise.setSequenceLengthPsRand(2048);
    noise.setCurrentSequencePsRand();
    noise.setRunningStatePsRand(true);

    ZEVODualFFTExcitation excitation;
    // The excitation gets plain pointers; sweep and noise are declared before it and so are
    // destroyed after it.
    excitation.setGenerators(&sweep, &noise);
    excitation.setOutputSelected(true);
    excitation.setPresendLength(2048);
    excitation.setSampleLength(-1);
    excitation.start();

    std::atomic<bool> playing {true};
    std::atomic<long> callbacks {0}, bad {0};
    std::thread io([&] {
        std::vector<float> buffer(2 * 256);
        while (playing.load()) {
            excitation.getData(buffer.data(), nullptr, 256, 2);
            // The block is interleaved, so 2 * i looks at the first of its two channels.
            for (int i = 0; i < 256; ++i)
                if (!std::isfinite(buffer[2 * i]))
                    bad.fetch_add(1);
            // The input side's view.
            if (excitation.readyForInput() && excitation.readyInputSampleIndex() < 0)
                bad.fetch_add(1);
            callbacks.fetch_add(1);
        }
    });

    std::vector<float> magnitude(2048 / 2 + 1, 0.5f);
    for (int round = 0; round < 200; ++round) {
        excitation.stop();
        excitation.setTypeRow(round % 3);
        // The old noise is switched off before the new one is switched on, so the main thread
        // never asks for both at once.
        if (round % 3 == 2) {
            noise.setRunningStatePsRand(false);
            noise.setSequenceLengthMLS(round % 2 ? 3 : 6);
            noise.setCurrentSequenceMLS();
            noise.setRunningStateMLS(true);
        } else {
            noise.setRunningStateMLS(false);
            noise.setRunningStatePsRand(true);
        }
        // One decibel down per round, starting over every 40: round 0 gives 1.0, round 20 gives
        // 0.1.
        const double level = std::pow(10.0, -0.05 * (round % 40));
        sweep.setSignalAmplitude(level);
        noise.setSignalAmplitudePsRand(level);
        noise.setSignalAmplitudeMLS(level);
        noise.setFilterTypePsRand(round % 2);
        noise.setFilterTypeMLS(round % 2);
        if (round % 10 == 0) {
            sweep.autoLevelWithMagnitude(magnitude.data(), magnitude.size());
            noise.autoLevelWithMagnitude(magnitude.data(), magnitude.size());
        }
        excitation.setPresendLength(round % 4 * 512);
        excitation.setSampleLength(round % 2 ? -1 : 8192);
        excitation.setOutputSelected(round % 7 != 0);
        excitation.start();
        const long seen = callbacks.load();
        // The first callback to finish may have begun before start(); the second began after it,
        // so waiting for two ensures a whole block with this round's settings.
        while (callbacks.load() < seen + 2)
            std::this_thread::yield();
    }
    playing = false;
    io.join();
    EXPECT_EQ(bad.load(), 0);
}
