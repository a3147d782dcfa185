// FFT channel throughput: samples per second that addData() takes at
// 192 kHz in device blocks of 512, with 75 % overlap, the Hann window and
// exponential averaging, for N = 1024, 8192 and 65536, on one core. The
// counter xRealTime is that rate as a multiple of real time at 192 kHz
// (the goal for N = 65536: at least 100).
//
// A second variant adds what a tool may switch on besides: A weighting and
// decimation by 4 with the anti-alias filter.

#include "TestSignals.h"
#include "ZEVOFFTDataChannel.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kBlock = 512;
constexpr double kRate = 192000.0;

void feed(benchmark::State& state, bool weightedAndDecimated)
{
    ZEVOFFTDataChannel channel;
    channel.setChannelSampleRate(kRate);
    channel.setFftLength(state.range(0));
    channel.setOverlapPercentage(75.0f);
    channel.setWindowingSelection(5);
    channel.setAveragingSelection(2);
    channel.setNumberOfAverages(10);
    if (weightedAndDecimated) {
        channel.setFrequencyWeightingSelection(1);
        channel.setFrequencySpanSelection(2);
    }

    // Two seconds of noise, delivered block after block.
    const std::vector<float> input =
        tsl::test::gaussianNoise<float>(static_cast<std::size_t>(2 * kRate) / kBlock * kBlock, 0.2f, 1);
    const std::size_t blocks = input.size() / kBlock;

    std::size_t b = 0;
    for (auto _ : state) {
        channel.addData(input.data() + b * kBlock, kBlock, 1);
        b = b + 1 == blocks ? 0 : b + 1;
        benchmark::ClobberMemory();
    }
    const double samples = double(state.iterations()) * kBlock;
    state.SetItemsProcessed(static_cast<std::int64_t>(samples));
    state.counters["xRealTime"] = benchmark::Counter(samples / kRate, benchmark::Counter::kIsRate);
    state.counters["spectra"] = benchmark::Counter(double(channel.analysedBlockCount()), benchmark::Counter::kIsRate);
}

void BM_FFTChannelHann75Exponential(benchmark::State& state) { feed(state, false); }

void BM_FFTChannelHann75ExponentialAWeightedDecimatedBy4(benchmark::State& state) { feed(state, true); }

} // namespace

BENCHMARK(BM_FFTChannelHann75Exponential)->Arg(1024)->Arg(8192)->Arg(65536)->UseRealTime();
BENCHMARK(BM_FFTChannelHann75ExponentialAWeightedDecimatedBy4)->Arg(1024)->Arg(8192)->Arg(65536)->UseRealTime();

BENCHMARK_MAIN();
