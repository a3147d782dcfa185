// Dual-channel FFT analysis throughput: block pairs per second at N = 8192
// and 65536, from delivery of both inputs to the rebuilt display (Hann
// window, linear averaging), for the H1 magnitude and for the impulse
// response (one more inverse transform per pair).

#include "ZEVODualFFTDataChannel.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

void BM_DualFFTPairs(benchmark::State& state)
{
    const auto N = static_cast<std::uint32_t>(state.range(0));
    const auto function = static_cast<std::uint32_t>(state.range(1));
    ZEVODualFFTDataChannel ch;
    ch.setChannelSampleRate(48000.0);
    ch.setDataBufferLength(N);
    ch.setOverlapPercentage(0.0f);
    ch.setWindowingSelection(5);
    ch.setAveragingSelection(1);
    ch.setNumberOfAverages(1000000);
    ch.setFunctionIndex(function);
    ch.resetCurrentBuffer();
    std::mt19937 generator(1);
    std::normal_distribution<float> value(0.0f, 1.0f);
    std::vector<float> x(N), y(N);
    for (std::uint32_t i = 0; i < N; ++i) {
        x[i] = value(generator);
        y[i] = 0.5f * x[i] + 0.1f * value(generator);
    }
    for (auto _ : state) {
        ch.addReferenceData(x.data(), static_cast<int>(N), 1);
        ch.addData(y.data(), static_cast<int>(N), 1);
        ch.waitForAnalyses();
    }
    state.counters["pairs/s"] = benchmark::Counter(double(ch.analysedPairCount()), benchmark::Counter::kIsRate);
    state.counters["dropped"] = double(ch.droppedPairCount());
}

} // namespace

BENCHMARK(BM_DualFFTPairs)
    ->ArgNames({"N", "function"})
    ->Args({8192, ZEVODualFFTDataChannel::H1Magnitude})
    ->Args({65536, ZEVODualFFTDataChannel::H1Magnitude})
    ->Args({8192, ZEVODualFFTDataChannel::ImpulseResponseH1})
    ->Args({65536, ZEVODualFFTDataChannel::ImpulseResponseH1})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

BENCHMARK_MAIN();
