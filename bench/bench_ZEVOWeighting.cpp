// A-weighting throughput in samples per second, float blocks of 512 as a
// device delivers them, at the lowest common and the highest supported rate.

#include "TestSignals.h"
#include "ZEVOFrequencyWeightingFilter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void AWeighting(benchmark::State& state)
{
    const auto rateSelection = static_cast<uint32_t>(state.range(0));
    constexpr uint32_t block = 512;
    ZEVOFrequencyWeightingFilter filter;
    filter.setValidSampleRateSelection(rateSelection);
    filter.setFrequencyWeightingSelection(ZEVOFrequencyWeightingFilter::AWeighting);
    const std::vector<float> in = tsl::test::uniformNoise<float>(block, 1.0f, 1);
    std::vector<float> out(block);
    for (auto _ : state) {
        filter.process(in.data(), out.data(), block);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * block);
}

} // namespace

// Rate selection 2 = 48000 Hz, 6 = 192000 Hz.
BENCHMARK(AWeighting)->ArgName("rateSelection")->Arg(2)->Arg(6);

BENCHMARK_MAIN();
