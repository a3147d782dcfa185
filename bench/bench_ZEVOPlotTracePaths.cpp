// The line plot's envelope points for a long trace: 3 072 000 samples into
// 1200 pixels at 3 samples a pixel (D = 854), with X evenly spaced and on a
// logarithmic axis, against the trace view's envelope pass
// (ZEVOAppendTraceVertices, as BM_DecimationPass runs it) over the same
// samples in the same run. Goal: each plot pass within 1.5 times the
// reference, allocating nothing. BM_PlotEnvelopeAgainstReference times the
// three in turn in every iteration and reports the ratios, so a loaded
// machine slows all of them alike.
#include "AllocationCounting.h"
#include "TestSignals.h"
#include "ZEVOTraceDecimation.h"
#include "ZEVOTracePathVertices.h"
#include "ZEVOTraceVertices.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

constexpr std::size_t kSamples = 3072000;
constexpr double kWidth = 1200.0;
constexpr double kThreshold = 3.0;

struct Trace {
    std::vector<float> y = tsl::test::uniformNoise(kSamples, 1.0f, 11);
    // 20 Hz … 24 kHz, as a spectrum's bins.
    std::vector<float> x;
    std::uint32_t d = ZEVOTraceDecimation::factor(true, kSamples, 1.0, kWidth, kThreshold);
    std::vector<float> out = std::vector<float>(2 * (2 * kSamples / d + 64));
    std::vector<float> reference;
    Trace()
    {
        x.resize(kSamples);
        for (std::size_t i = 0; i < kSamples; ++i)
            x[i] = 20.0f + static_cast<float>(i) * (24000.0f - 20.0f) / static_cast<float>(kSamples - 1);
        reference.reserve(out.size());
    }
    ZEVOTracePathInput input(bool logX) const
    {
        ZEVOTracePathInput in;
        in.length = kSamples;
        in.yData = y.data();
        in.xData = logX ? x.data() : nullptr;
        in.minX = logX ? 20.0 : 0.0;
        in.maxX = logX ? 24000.0 : 1.0;
        in.minY = -1.0;
        in.maxY = 1.0;
        in.decimation = d;
        in.envelope = true;
        in.logScaleX = logX;
        return in;
    }
    std::size_t plotPass(bool logX) { return ZEVOTracePathVertices(input(logX), out.data(), out.size() / 2); }
    std::size_t referencePass()
    {
        ZEVOTraceVertexInput in;
        in.lastIndex = static_cast<std::int32_t>(kSamples - 1);
        in.yData = y.data();
        in.decimation = d;
        in.envelope = true;
        reference.clear();
        ZEVOAppendTraceVertices(in, reference);
        return reference.size() / 2;
    }
};

Trace& trace()
{
    static Trace t;
    return t;
}

void BM_PlotEnvelope(benchmark::State& state)
{
    const bool logX = state.range(0) != 0;
    Trace& t = trace();
    std::size_t vertices = 0;
    tsl::test::AllocationScope scope;
    for (auto _ : state) {
        vertices = t.plotPass(logX);
        benchmark::DoNotOptimize(t.out.data());
    }
    state.counters["allocations"] = static_cast<double>(scope.count());
    state.counters["vertices"] = static_cast<double>(vertices);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kSamples));
}
BENCHMARK(BM_PlotEnvelope)->Arg(0)->Arg(1)->ArgName("logX")->Unit(benchmark::kMillisecond);

// The reference alone, as BM_DecimationPass of the trace view.
void BM_DecimationPassReference(benchmark::State& state)
{
    Trace& t = trace();
    for (auto _ : state) {
        t.referencePass();
        benchmark::DoNotOptimize(t.reference.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kSamples));
}
BENCHMARK(BM_DecimationPassReference)->Unit(benchmark::kMillisecond);

void BM_PlotEnvelopeAgainstReference(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    Trace& t = trace();
    double reference = 0.0, even = 0.0, logarithmic = 0.0;
    long allocations = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        t.referencePass();
        const auto t1 = Clock::now();
        {
            tsl::test::AllocationScope scope;
            t.plotPass(false);
            const auto t2 = Clock::now();
            t.plotPass(true);
            const auto t3 = Clock::now();
            allocations += scope.count();
            even += std::chrono::duration<double>(t2 - t1).count();
            logarithmic += std::chrono::duration<double>(t3 - t2).count();
        }
        reference += std::chrono::duration<double>(t1 - t0).count();
        benchmark::DoNotOptimize(t.out.data());
    }
    state.counters["even/reference"] = even / reference;
    state.counters["logX/reference"] = logarithmic / reference;
    state.counters["goal"] = 1.5;
    state.counters["allocations"] = static_cast<double>(allocations);
}
BENCHMARK(BM_PlotEnvelopeAgainstReference)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
