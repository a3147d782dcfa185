#pragma once
// Times each benchmark iteration's device cycle of the signal generator's
// output and reports its 99.9th percentile and its worst case as a
// fraction of the buffer period.

#include "SigGenFullLoad.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

inline void timeSigGenCycles(benchmark::State& state, tsl::test::SigGenFullLoad& load, double rate, int frames)
{
    std::vector<float> a(static_cast<std::size_t>(frames)), b(static_cast<std::size_t>(frames));
    std::vector<double> times;
    times.reserve(1 << 20);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        load.cycle(a.data(), b.data(), frames);
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(a.data());
    }
    std::sort(times.begin(), times.end());
    const double period = frames / rate;
    state.counters["period_us"] = period * 1e6;
    state.counters["p999_pct_of_period"] = 100.0 * times[std::size_t(double(times.size() - 1) * 0.999)] / period;
    state.counters["worst_pct_of_period"] = 100.0 * times.back() / period;
}
