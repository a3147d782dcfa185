// One read-out of the FFT analyzer as its report thread builds it: sixteen
// traces of 8192-point spectra, both cursors on with five harmonics each,
// every row shown in dB; reading the channels (statistics, cursor values,
// SNR, THD, THD+N) and writing the text. Goal: under 1 ms.

#include "TestSignals.h"
#include "ZEVOFFTDataChannel.h"
#include "ZEVOFFTReadoutReader.h"
#include "ZEVOMeasurementReadout.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr std::size_t kTraces = 16;
constexpr std::int64_t kLength = 8192;

void BM_FFTReadoutSixteenTraces(benchmark::State& state)
{
    std::vector<std::unique_ptr<ZEVOFFTDataChannel>> channels;
    const std::vector<float> block = tsl::test::sine(100.0, double(kLength), 0.5, kLength);
    for (std::size_t i = 0; i < kTraces; ++i) {
        auto channel = std::make_unique<ZEVOFFTDataChannel>();
        channel->setChannelSampleRate(48000.0);
        channel->setFftLength(kLength);
        channel->setAveragingSelection(0);
        channel->setVerticalScaleType(ZEVOFFTDataChannel::ScaleDecibel);
        channel->setLabel("Input " + std::to_string(i + 1));
        channel->addData(block.data(), static_cast<int>(block.size()), 1);
        channels.push_back(std::move(channel));
    }
    ZEVOReadoutRows rows;
    rows.shown.fill(true);
    rows.dB.fill(true);
    std::size_t length = 0;
    for (auto _ : state) {
        ZEVOReadoutSnapshot snapshot;
        snapshot.hasSelectedSource = true;
        snapshot.sampleRate = 48000;
        snapshot.span = 20000;
        snapshot.firstChannel = ZEVOReadFFTSettings(*channels.front());
        snapshot.verticalScaleType = 2;
        for (const auto& channel : channels)
            snapshot.traces.push_back(ZEVOReadFFTTrace(*channel, false, {100u, 150u}, {5, 5}));
        const std::string text = ZEVOFFTReadoutText(snapshot, rows);
        length = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["chars"] = static_cast<double>(length);
}
BENCHMARK(BM_FFTReadoutSixteenTraces)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
