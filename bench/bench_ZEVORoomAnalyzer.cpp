// Room analysis of a 4 s, 48 kHz noisy decay in third octaves, against the
// bank's band filtering and decimation alone (the same schedule, the same
// filters), measured in the same run. Goals: the first pass (filtering,
// every band's decay curve and parameters) within 3 times the filtering
// alone; the second pass (limits and automatic truncation in every band)
// within 1.5 times of it. Each benchmark reports its time as the counter
// "vs_filtering".

#include "ZEVOOctaveBandFilter.h"
#include "ZEVORoomAnalyzer.h"
#include "ZEVORoomBandPlan.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr double kRate = 48000.0;

const std::vector<float>& response()
{
    static const std::vector<float> x = [] {
        std::mt19937 generator(3);
        std::normal_distribution<double> gauss(0.0, 1.0);
        std::vector<float> v(std::size_t(4 * kRate));
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] = float(std::exp(-6.9078 * double(i) / kRate / 1.2) * gauss(generator) + 1e-3 * gauss(generator));
        return v;
    }();
    return x;
}

// The bank's filtering and decimation, nothing else.
void filterBands(ZEVORoomAnalyzer& engine)
{
    const std::vector<float>& x = response();
    ZEVOOctaveBandFilter filter;
    filter.setValidSampleRateSelection(2);
    filter.setBandwidth(ZEVOOctaveBandFilter::ThirdOctave);
    std::vector<double> work(x.begin(), x.end());
    auto n = std::uint32_t(work.size());
    int decimations = 0;
    for (int band = tsl::room::kThirdOctaveBands - 1; band >= 0; --band) {
        while (decimations < tsl::room::decimationsForBand(true, 2, band))
            n = engine.decimateInputData(work.data(), n, decimations++);
        filter.setBand(tsl::room::designedBand(true, 2, band));
        filter.reset();
        filter.filterDataToFloat(work.data(), n);
        benchmark::DoNotOptimize(filter.filteredFloatData());
    }
}

void fill(ZEVORoomAnalyzer& engine)
{
    engine.setFilterBandwidth(1);
    engine.roomResponse().responseData().setSamples(response().data(), response().size());
    engine.roomResponse().setNominalSampleRate(kRate);
}

// The median of a few runs of the filtering alone, seconds.
double filteringSeconds()
{
    ZEVORoomAnalyzer engine;
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        filterBands(engine);
        runs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

void report(benchmark::State& state, double seconds)
{
    state.counters["vs_filtering"] = seconds / double(state.iterations()) / filteringSeconds();
}

void BM_RoomBandFilteringAlone(benchmark::State& state)
{
    ZEVORoomAnalyzer engine;
    for (auto _ : state)
        filterBands(engine);
}

void BM_RoomFirstPass(benchmark::State& state)
{
    ZEVORoomAnalyzer engine;
    fill(engine);
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        engine.computeFilteredIRs();
        engine.computeRoomParameters();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    report(state, seconds);
}

void BM_RoomSecondPass(benchmark::State& state)
{
    ZEVORoomAnalyzer engine;
    fill(engine);
    engine.computeFilteredIRs();
    engine.setDetectDecayIntegralRightIndex(true);
    double seconds = 0.0;
    std::int64_t left = 0;
    for (auto _ : state) {
        // A new limit each time, as when the user moves it.
        engine.setDecayIntegralLeftIndex(left++ % 2);
        const auto start = std::chrono::steady_clock::now();
        engine.computeRoomParameters();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    report(state, seconds);
}

} // namespace

BENCHMARK(BM_RoomBandFilteringAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoomFirstPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoomSecondPass)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
