// Generator throughput in samples per second and, for every generator kind,
// one fill's time as a share of the block's period (the counter
// of_period_pct; the goal: below 5), at the two set-ups the audio I/O thread
// sees: blocks of 512 frames at 48 kHz, and of 64 frames at 192 kHz, where a
// fill's fixed costs weigh most. The oversampled tones have a bench of their
// own at 192 kHz with both tones oversampled.
//
// Compare build types in one run: the same bench from the default build and
// from a Release build (README.md, "Benchmarks").

#include "DefaultsStorage.h"
#include "UserDefaults.h"
#include "ZEVONoiseSignal.h"
#include "ZEVOPeriodicSignal.h"
#include "ZEVOSineGenerator.h"
#include "ZEVOSweptSine.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// The two block set-ups, as a benchmark's last two arguments: the rate in
// kHz and the block's frames.
constexpr std::pair<int64_t, int64_t> kBlocks[] = {{48, 512}, {192, 64}};

void atBothBlocks(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"kHz", "frames"});
    for (const auto& [kHz, frames] : kBlocks)
        b->Args({kHz, frames});
}

void kindsAtBothBlocks(benchmark::internal::Benchmark* b, const char* kindName, int64_t kinds)
{
    b->ArgNames({kindName, "kHz", "frames"});
    for (int64_t kind = 0; kind < kinds; ++kind)
        for (const auto& [kHz, frames] : kBlocks)
            b->Args({kind, kHz, frames});
}

struct Block {
    double rate;
    int frames;
};

Block blockOf(const benchmark::State& state, int first)
{
    return {1000.0 * double(state.range(first)), int(state.range(first + 1))};
}

// Runs fill once per iteration, then gives the samples per second and one
// fill's time over a hundredth of the block's period.
template <class Fill> void timeFills(benchmark::State& state, Block block, Fill&& fill)
{
    for (auto _ : state) {
        fill();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * block.frames);
    state.counters["of_period_pct"] = benchmark::Counter(
        block.frames / block.rate / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void stereoFills(benchmark::State& state, ZEVOGenerator& generator, Block block)
{
    std::vector<float> stereo(2 * std::size_t(block.frames), 0.0f);
    timeFills(state, block, [&] {
        generator.fillBufferChannel1(stereo.data(), stereo.data() + 1, block.frames, 2);
        benchmark::DoNotOptimize(stereo.data());
    });
}

// Arg: tone B's waveform (0 sine … 3 sawtooth), oversampled when above 3.
void PeriodicTwoTones(benchmark::State& state)
{
    const Block block = blockOf(state, 1);
    auto tones = std::make_unique<ZEVOPeriodicSignal>();
    tones->setSamplePeriod(1.0 / block.rate);
    tones->resetGenerator();
    tones->setSignalType2(int(state.range(0) % 4));
    tones->setOversample(state.range(0) > 3);
    tones->setRunningState(true);
    tones->setRunningState2(true);
    stereoFills(state, *tones, block);
}

// Tone A a rectangle, tone B of the argument's waveform (1 … 3), both
// oversampled, at 192 kHz in blocks of 64 frames.
void PeriodicOversampled192k(benchmark::State& state)
{
    const Block block {192000.0, 64};
    auto tones = std::make_unique<ZEVOPeriodicSignal>();
    tones->setSamplePeriod(1.0 / block.rate);
    tones->resetGenerator();
    tones->setSignalType(ZEVOPeriodicSignal::Rectangle);
    tones->setSignalType2(int(state.range(0)));
    tones->setOversample(true);
    tones->setRunningState(true);
    tones->setRunningState2(true);
    stereoFills(state, *tones, block);
}

// Arg: 0 random, 1 MLS, 2 pseudo-random; pink when 3 is added.
void Noise(benchmark::State& state)
{
    const Block block = blockOf(state, 1);
    ZEVONoiseSignal noise;
    const int source = int(state.range(0) % 3);
    const int colour = state.range(0) >= 3 ? ZEVONoiseSignal::Pink : ZEVONoiseSignal::White;
    noise.setSamplePeriod(1.0 / block.rate);
    noise.setNoiseType(colour);
    noise.setFilterTypeMLS(colour);
    noise.setFilterTypePsRand(colour);
    noise.resetGenerator();
    noise.setRunningState(source == 0);
    noise.setRunningStateMLS(source == 1);
    noise.setRunningStatePsRand(source == 2);
    stereoFills(state, noise, block);
}

// Arg: 0 linear, 1 logarithmic in the time domain (repeating, with its
// cosine), 2 the frequency-domain period.
void SweptSine(benchmark::State& state)
{
    const Block block = blockOf(state, 1);
    tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>());
    ZEVOSweptSine sweep;
    sweep.setSamplePeriod(1.0 / block.rate);
    sweep.setSweepRepeat(true);
    sweep.setRunningStateCosine(true);
    sweep.setSweepType(state.range(0) == 1 ? ZEVOSweptSine::Logarithmic : ZEVOSweptSine::Linear);
    if (state.range(0) == 2)
        sweep.setSweepSynthesisDomain(ZEVOSweptSine::FrequencyDomain);
    sweep.resetGenerator();
    sweep.setRunningState(true);
    stereoFills(state, sweep, block);
}

void SweptSineMono(benchmark::State& state)
{
    const Block block = blockOf(state, 0);
    ZEVOSweptSine sweep;
    sweep.setSamplePeriod(1.0 / block.rate);
    sweep.setSweepRepeat(true);
    sweep.resetGenerator();
    std::vector<float> mono(std::size_t(block.frames), 0.0f);
    timeFills(state, block, [&] {
        sweep.fillBuffer(mono.data(), block.frames, 1);
        benchmark::DoNotOptimize(mono.data());
    });
}

void CalibrationTone(benchmark::State& state)
{
    const Block block = blockOf(state, 0);
    ZEVOSineGenerator tone(1000, 0.25, 1.0 / block.rate);
    std::vector<float> mono(std::size_t(block.frames), 0.0f);
    timeFills(state, block, [&] {
        tone.getData(mono.data(), nullptr, block.frames, 1);
        benchmark::DoNotOptimize(mono.data());
    });
}

} // namespace

BENCHMARK(PeriodicTwoTones)->Apply([](auto* b) { kindsAtBothBlocks(b, "waveformB", 8); });
BENCHMARK(PeriodicOversampled192k)->ArgName("waveformB")->DenseRange(1, 3);
BENCHMARK(Noise)->Apply([](auto* b) { kindsAtBothBlocks(b, "source", 6); });
BENCHMARK(SweptSine)->Apply([](auto* b) { kindsAtBothBlocks(b, "kind", 3); });
BENCHMARK(SweptSineMono)->Apply(atBothBlocks);
BENCHMARK(CalibrationTone)->Apply(atBothBlocks);

BENCHMARK_MAIN();
