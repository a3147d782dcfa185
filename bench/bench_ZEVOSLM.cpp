// Throughput in samples per second at 48000 Hz of
//  - the sound level channel (A weighting, each time weighting) fed blocks
//    of 512 samples, as a device delivers them;
//  - one band filter of each routine;
//  - a full third-octave bank, 31 bands 20 Hz … 20 kHz, arranged as the
//    analyzers arrange it: the 13 top bands at the full rate, then three
//    bands (rows 18, 19, 20) per octave below, each octave after one more
//    decimation by 2 through a fifth-order low-pass. Items are input samples
//    at the full rate;
//  - the octave-band channel as the analyzer runs it, extended third
//    octaves (45 bands), A weighting, blocks of 512, at 48000 and 192000 Hz.
//    Real time is 48000 or 192000 items a second.

#include "TestSignals.h"
#include "ZEVOOctaveBandFilter.h"
#include "ZEVOOctaveDataChannel.h"
#include "ZEVOOctaveDecimator.h"
#include "ZEVOSLMDataChannel.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t block = 512;

void SoundLevelChannel(benchmark::State& state)
{
    ZEVOSLMDataChannel channel;
    channel.setChannelUnitLabel("Pa");
    channel.setChannelSampleRate(48000.0);
    channel.setValidSampleRateSelection(2);
    channel.setFrequencyWeightingSelection(ZEVOSLMDataChannel::AWeighting);
    channel.setTimeWeighting(static_cast<uint32_t>(state.range(0)));
    channel.setPercentileValue(10);
    channel.setDataBufferLength(block);
    const auto x = tsl::test::gaussianNoise<float>(block, 0.1f, 1);
    for (auto _ : state) {
        channel.addData(x.data(), block, 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * block);
}

void BandFilter(benchmark::State& state)
{
    // Third-octave row 30: the tenth-order band-pass at 48 kHz, the
    // fifth-order high-pass at 44.1 kHz.
    ZEVOOctaveBandFilter filter;
    filter.setBandwidth(ZEVOOctaveBandFilter::ThirdOctave);
    filter.setBand(30);
    filter.setValidSampleRateSelection(state.range(0));
    filter.reserve(block);
    const auto f = tsl::test::gaussianNoise<float>(block, 0.1f, 1);
    const std::vector<double> x(f.begin(), f.end());
    for (auto _ : state) {
        filter.filterDataToFloat(x.data(), block);
        benchmark::DoNotOptimize(filter.filteredFloatData());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * block);
}

void ThirdOctaveBank(benchmark::State& state)
{
    constexpr uint32_t chunk = 4096;
    std::vector<std::unique_ptr<ZEVOOctaveBandFilter>> top, lower;
    for (uint32_t row = 18; row <= 30; ++row) {
        auto f = std::make_unique<ZEVOOctaveBandFilter>();
        f->setBandwidth(ZEVOOctaveBandFilter::ThirdOctave);
        f->setBand(row);
        f->reserve(chunk);
        top.push_back(std::move(f));
    }
    constexpr int octavesBelow = 6;
    for (int octave = 0; octave < octavesBelow; ++octave)
        for (uint32_t row = 18; row <= 20; ++row) {
            auto f = std::make_unique<ZEVOOctaveBandFilter>();
            f->setBandwidth(ZEVOOctaveBandFilter::ThirdOctave);
            f->setBand(row);
            f->reserve(chunk);
            lower.push_back(std::move(f));
        }
    std::array<ZEVOOctaveDecimator::State, octavesBelow> decimators {};
    std::array<uint32_t, octavesBelow> phases {};
    std::vector<double> scratch(chunk);
    const auto f = tsl::test::gaussianNoise<float>(chunk, 0.1f, 1);
    const std::vector<double> input(f.begin(), f.end());
    std::vector<double> work(chunk);
    for (auto _ : state) {
        for (auto& band : top)
            band->filterDataToFloat(input.data(), chunk);
        work = input;
        uint32_t length = chunk;
        for (int octave = 0; octave < octavesBelow; ++octave) {
            length =
                ZEVOOctaveDecimator::decimate(work.data(), length, scratch.data(), decimators[octave], phases[octave]);
            for (int j = 0; j < 3; ++j)
                lower[octave * 3 + j]->filterDataToFloat(work.data(), length);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * chunk);
}

void OctaveChannel(benchmark::State& state)
{
    const auto rate = static_cast<double>(state.range(0));
    ZEVOOctaveDataChannel channel;
    channel.setChannelUnitLabel("Pa");
    channel.setDataBufferLength(block);
    channel.setChannelSampleRate(rate);
    channel.setValidSampleRateSelection(rate > 100000.0 ? 6 : 2);
    channel.setFrequencyWeightingSelection(ZEVOSLMDataChannel::AWeighting);
    channel.setComputeExtendedLowFrequencies(true);
    channel.setBandwidth(ZEVOOctaveDataChannel::ThirdOctave);
    channel.reset();
    const auto x = tsl::test::gaussianNoise<float>(block, 0.1f, 1);
    for (auto _ : state) {
        channel.addData(x.data(), block, 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * block);
}

} // namespace

// Time weighting 0 Fast, 1 Slow, 2 Impulse.
BENCHMARK(SoundLevelChannel)->ArgName("timeWeighting")->Arg(0)->Arg(2);
// Rate selection 2 = 48 kHz tables (band-pass), 1 = 44.1 kHz (high-pass row).
BENCHMARK(BandFilter)->ArgName("rateSelection")->Arg(2)->Arg(1);
BENCHMARK(ThirdOctaveBank);
BENCHMARK(OctaveChannel)->ArgName("rate")->Arg(48000)->Arg(192000);

BENCHMARK_MAIN();
