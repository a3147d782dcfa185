// The signal generator's output callback as the device calls it (two
// requests a cycle, the first rendering): every generator on (both tones,
// noise, sweep and an LV2 generator) and three effects in the chain, at
// 192 kHz with 64-frame buffers. The counters give the 99.9th percentile of
// a cycle as a fraction of the buffer period (goal: under 10 %).

#include "SigGenFullLoad.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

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

    std::vector<float> a(kFrames), b(kFrames);
    std::vector<double> times;
    times.reserve(1 << 20);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        load.cycle(a.data(), b.data(), kFrames);
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(a.data());
    }
    std::sort(times.begin(), times.end());
    const double period = kFrames / kRate;
    state.counters["period_us"] = period * 1e6;
    state.counters["p999_pct_of_period"] = 100.0 * times[std::size_t(double(times.size() - 1) * 0.999)] / period;
    state.counters["worst_pct_of_period"] = 100.0 * times.back() / period;
}
BENCHMARK(BM_SigGenCallback)->Iterations(200000);

} // namespace

BENCHMARK_MAIN();
