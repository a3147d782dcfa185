// The signal generator's output callback as the device calls it (two
// requests a cycle, the first rendering): every generator on (both tones,
// noise, sweep and an LV2 generator) and three effects in the chain, at
// 192 kHz with 64-frame buffers. The counters give the 99.9th percentile of
// a cycle as a fraction of the buffer period (goal: under 10 %).

#include "SigGenCallbackTiming.h"

#include <string>

namespace {

void BM_SigGenCallback(benchmark::State& state)
{
    constexpr double kRate = 192000;
    constexpr int kFrames = 64;
    tsl::test::SigGenFullLoad load(TESSALINE_TEST_LV2_DIR, kRate);
    if (const std::string missing = load.start(); !missing.empty()) {
        state.SkipWithError(missing.c_str());
        return;
    }

    timeSigGenCycles(state, load, kRate, kFrames);
}
BENCHMARK(BM_SigGenCallback)->Iterations(200000);

} // namespace

BENCHMARK_MAIN();
