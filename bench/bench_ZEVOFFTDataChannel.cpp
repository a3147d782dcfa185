// FFT channel throughput: samples per second that addData() takes at
// 192 kHz in device blocks of 512, with 75 % overlap, the Hann window and
// exponential averaging, for N = 1024, 8192 and 65536, on one core. The
// counter xRealTime is that rate as a multiple of real time at 192 kHz
// (the goal for N = 65536: at least 100).
//
// A second variant adds what a tool may switch on besides: A weighting and
// decimation by 4 with the anti-alias filter.
//
// vs_bare_fft: the channel's time per analysed block over the time of the
// bare real FFT of the same length, timed in the same run (the goal at
// N = 65536 without the extras: at most 1.5).
//
// The spectrogram channel on the same input and settings with a 10 s
// history on the dB scale, its window taking each new column as it is told:
// vs_fft_channel is its time per analysed block over the FFT channel's,
// timed in the same run (the goal at N = 8192 and 65536: at most 1.25).

#include "TestSignals.h"
#include "ZEVODataChannelClient.h"
#include "ZEVOFFTDataChannel.h"
#include "ZEVOKissFFT.h"
#include "ZEVOSpectrogramDataChannel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

constexpr int kBlock = 512;
constexpr double kRate = 192000.0;

// Seconds per real forward FFT of length n, the fastest of a few rounds.
double bareFFTSeconds(int n, const std::vector<float>& input)
{
    ZEVOKissFFT fft;
    fft.ZEVOKissFFTSetup(n, false, true);
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x[std::size_t(i)] = input[std::size_t(i) % input.size()];
    std::vector<ZEVOKissFFT::Complex> X(std::size_t(n / 2 + 1));
    const int repeats = std::max(4, (1 << 22) / n);
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < repeats; ++r) {
            fft.ZEVOKissFFTreal(x.data(), X.data());
            benchmark::DoNotOptimize(X.data());
        }
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repeats);
    }
    return best;
}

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
    const std::uint64_t blocksBefore = channel.analysedBlockCount();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        channel.addData(input.data() + b * kBlock, kBlock, 1);
        b = b + 1 == blocks ? 0 : b + 1;
        benchmark::ClobberMemory();
    }
    const double channelSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto analysed = double(channel.analysedBlockCount() - blocksBefore);
    if (analysed > 0)
        state.counters["vs_bare_fft"] = channelSeconds / analysed / bareFFTSeconds(int(channel.fftLength()), input);
    const double samples = double(state.iterations()) * kBlock;
    state.SetItemsProcessed(static_cast<std::int64_t>(samples));
    state.counters["xRealTime"] = benchmark::Counter(samples / kRate, benchmark::Counter::kIsRate);
    state.counters["spectra"] = benchmark::Counter(double(channel.analysedBlockCount()), benchmark::Counter::kIsRate);
}

// The channel's settings of the plain variant.
void configure(ZEVOFFTDataChannel& channel, std::int64_t N)
{
    channel.setChannelSampleRate(kRate);
    channel.setFftLength(N);
    channel.setOverlapPercentage(75.0f);
    channel.setWindowingSelection(5);
    channel.setAveragingSelection(2);
    channel.setNumberOfAverages(10);
}

// Seconds per analysed block over two seconds of input, the fastest of a
// few rounds.
double secondsPerBlock(ZEVOFFTDataChannel& channel, const std::vector<float>& input)
{
    double best = 1e30;
    for (int round = 0; round < 3; ++round) {
        const std::uint64_t before = channel.analysedBlockCount();
        const auto start = std::chrono::steady_clock::now();
        for (std::size_t at = 0; at + kBlock <= input.size(); at += kBlock)
            channel.addData(input.data() + at, kBlock, 1);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const auto analysed = double(channel.analysedBlockCount() - before);
        if (analysed > 0)
            best = std::min(best, seconds / analysed);
    }
    return best;
}

class ColumnTaker : public ZEVODataChannelClient {
public:
    void dataIsReadyForDisplay(ZEVODataChannel* channel) override
    {
        auto* s = static_cast<ZEVOSpectrogramDataChannel*>(channel);
        while (const float* column = s->nextSpectrumToPlot())
            benchmark::DoNotOptimize(column[0]);
    }
    void updateInstrumentChannel(ZEVODataChannel*) override {}
    void incAveragingComplete() override {}
    void removeCapturedDataChannel(ZEVODataChannel*) override {}
    std::string plugInPreferredName() const override { return "Spectrogram"; }
    std::string moduleName() const override { return "Spectrogram 1"; }
};

void BM_SpectrogramChannelHann75Exponential(benchmark::State& state)
{
    const std::vector<float> input =
        tsl::test::gaussianNoise<float>(static_cast<std::size_t>(2 * kRate) / kBlock * kBlock, 0.2f, 1);
    ColumnTaker window;
    ZEVOSpectrogramDataChannel channel(&window, 0);
    configure(channel, state.range(0));
    channel.setTimeScale(10.0);
    channel.setCeilingValue(0.0);
    channel.setFloorValue(-120.0);
    channel.setSpectrogramRunning(true);
    const std::size_t blocks = input.size() / kBlock;
    std::size_t b = 0;
    for (auto _ : state) {
        channel.addData(input.data() + b * kBlock, kBlock, 1);
        b = b + 1 == blocks ? 0 : b + 1;
        benchmark::ClobberMemory();
    }
    ZEVOFFTDataChannel reference;
    configure(reference, state.range(0));
    state.counters["vs_fft_channel"] = secondsPerBlock(channel, input) / secondsPerBlock(reference, input);
    const double samples = double(state.iterations()) * kBlock;
    state.counters["xRealTime"] = benchmark::Counter(samples / kRate, benchmark::Counter::kIsRate);
}

void BM_FFTChannelHann75Exponential(benchmark::State& state) { feed(state, false); }

void BM_FFTChannelHann75ExponentialAWeightedDecimatedBy4(benchmark::State& state) { feed(state, true); }

} // namespace

BENCHMARK(BM_FFTChannelHann75Exponential)->Arg(1024)->Arg(8192)->Arg(65536)->UseRealTime();
BENCHMARK(BM_FFTChannelHann75ExponentialAWeightedDecimatedBy4)->Arg(1024)->Arg(8192)->Arg(65536)->UseRealTime();

BENCHMARK(BM_SpectrogramChannelHann75Exponential)->Arg(8192)->Arg(65536)->UseRealTime();

BENCHMARK_MAIN();
