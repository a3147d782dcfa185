// The signal generator's output callback at 48 kHz with 64-frame buffers
// (every generator on, three effects) while another thread does what a
// script does over and over: rebuilds the order-20 MLS and a 10 s
// frequency-domain sweep. The counters give the 99.9th percentile of a
// cycle as a fraction of the buffer period (goal: under 10 %), and how many
// rebuilds ran during the measurement.

#include "SigGenCallbackTiming.h"

#include <atomic>
#include <string>
#include <thread>

namespace {

void BM_SigGenCallbackDuringRebuilds(benchmark::State& state)
{
    constexpr double kRate = 48000;
    constexpr int kFrames = 64;
    tsl::test::SigGenFullLoad load(TESSALINE_TEST_LV2_DIR, kRate);
    if (const std::string missing = load.start(); !missing.empty()) {
        state.SkipWithError(missing.c_str());
        return;
    }
    ZEVONoiseSignal& noise = load.output.noiseSignal();
    ZEVOSweptSine& sweep = load.output.sweptSine();
    noise.setRunningStateMLS(true);
    sweep.setSweepDuration(static_cast<int>(10 * kRate));
    sweep.setSweepSynthesisDomain(ZEVOSweptSine::FrequencyDomain);

    // The settings' thread: one thread, as the main thread is.
    std::atomic<bool> done {false};
    std::atomic<long> rebuilds {0};
    std::thread settings([&] {
        int order = 0;
        while (!done.load()) {
            noise.setSequenceLengthMLS(order++ % 2 == 0 ? 15 : 14);
            noise.setCurrentSequenceMLS();
            sweep.setTopFrequency(order % 2 == 0 ? 20000 : 18000);
            sweep.constructSequence();
            rebuilds.fetch_add(1);
        }
    });

    timeSigGenCycles(state, load, kRate, kFrames);
    done.store(true);
    settings.join();
    state.counters["rebuilds"] = static_cast<double>(rebuilds.load());
}
BENCHMARK(BM_SigGenCallbackDuringRebuilds)->Iterations(200000)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
