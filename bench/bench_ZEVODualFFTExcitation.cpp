// The dual FFT excitation output as the device calls it, at 192 kHz with
// 64-frame buffers, for each signal type; the counters give the 99.9th
// percentile of a callback as a fraction of the buffer period (goal: under
// 1 %). And the pre-emphasis rebuilt from a measured magnitude at a block
// of 65536 samples (goal: under 50 ms).

#include "DefaultsStorage.h"
#include "UserDefaults.h"
#include "ZEVODualFFTExcitation.h"
#include "ZEVONoiseSignal.h"
#include "ZEVOSweptSine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double kRate = 192000;

struct Excitation {
    explicit Excitation(int block)
    {
        tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>());
        sweep.setSampleRate(kRate);
        sweep.setSweepDuration(block);
        sweep.setTopFrequency(kRate / 2);
        sweep.setSweepRepeat(true);
        sweep.setSweepSynthesisDomain(ZEVOSweptSine::FrequencyDomain);
        sweep.setSweepType(ZEVOSweptSine::Logarithmic);
        sweep.setCurrentSequence();
        noise.initData();
        noise.setRunningState(false);
        noise.setSequenceLengthPsRand(block);
        noise.setFilterTypePsRand(ZEVONoiseSignal::Pink);
        noise.setCurrentSequencePsRand();
        noise.setRunningStatePsRand(true);
        output.setGenerators(&sweep, &noise);
        output.setOutputSelected(true);
        output.setPresendLength(block);
        output.setSampleLength(-1);
    }
    ZEVOSweptSine sweep;
    ZEVONoiseSignal noise;
    ZEVODualFFTExcitation output;
};

void BM_ExcitationCallback(benchmark::State& state)
{
    constexpr int kFrames = 64;
    Excitation e(65536);
    e.output.setTypeRow(static_cast<std::int32_t>(state.range(0)));
    e.output.start();
    std::vector<float> buffer(2 * kFrames);
    std::vector<double> times;
    times.reserve(1 << 20);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        e.output.getData(buffer.data(), nullptr, kFrames, 2);
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(buffer.data());
    }
    std::sort(times.begin(), times.end());
    const double period = kFrames / kRate;
    state.counters["p999_pct_of_period"] = 100.0 * times[std::size_t(double(times.size() - 1) * 0.999)] / period;
    state.counters["worst_pct_of_period"] = 100.0 * times.back() / period;
}
// 0 sweep, 1 pseudo-random, 2 MLS.
BENCHMARK(BM_ExcitationCallback)->Arg(0)->Arg(1)->Arg(2)->Iterations(200000);

void BM_PreEmphasisRebuild(benchmark::State& state)
{
    constexpr int kBlock = 65536;
    Excitation e(kBlock);
    std::vector<float> magnitude(kBlock);
    for (int k = 0; k < kBlock; ++k)
        magnitude[std::size_t(k)] = static_cast<float>(1.0 + 0.5 * std::sin(0.001 * k));
    const bool sweep = state.range(0) == 0;
    for (auto _ : state) {
        const bool built = sweep ? e.sweep.autoLevelWithMagnitude(magnitude.data(), magnitude.size())
                                 : e.noise.autoLevelWithMagnitude(magnitude.data(), magnitude.size());
        benchmark::DoNotOptimize(built);
    }
}
// 0 the sweep, 1 the pseudo-random period; goal under 50 ms each.
BENCHMARK(BM_PreEmphasisRebuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
