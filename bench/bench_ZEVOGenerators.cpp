// Generator throughput in samples per second: each generator's fill at
// blocks of 512 frames, as the audio I/O thread calls it at 48 kHz. The
// oversampled tones also at 192 kHz in 64-frame blocks, where the counter
// of_period_pct is one fill's time as a share of the block's period (the
// goal: below 5).

#include "DefaultsStorage.h"
#include "UserDefaults.h"
#include "ZEVONoiseSignal.h"
#include "ZEVOPeriodicSignal.h"
#include "ZEVOSineGenerator.h"
#include "ZEVOSweptSine.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kBlock = 512;

void stereoFills(benchmark::State& state, ZEVOGenerator& generator)
{
    std::vector<float> stereo(2 * kBlock, 0.0f);
    for (auto _ : state) {
        generator.fillBufferChannel1(stereo.data(), stereo.data() + 1, kBlock, 2);
        benchmark::DoNotOptimize(stereo.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBlock);
}

void monoFills(benchmark::State& state, ZEVOGenerator& generator)
{
    std::vector<float> mono(kBlock, 0.0f);
    for (auto _ : state) {
        generator.fillBuffer(mono.data(), kBlock, 1);
        benchmark::DoNotOptimize(mono.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBlock);
}

// Arg: tone B's waveform (0 sine … 3 sawtooth), oversampled when above 3.
void PeriodicTwoTones(benchmark::State& state)
{
    auto tones = std::make_unique<ZEVOPeriodicSignal>();
    tones->setSamplePeriod(1.0 / 48000);
    tones->resetGenerator();
    tones->setSignalType2(int(state.range(0) % 4));
    tones->setOversample(state.range(0) > 3);
    tones->setRunningState(true);
    tones->setRunningState2(true);
    stereoFills(state, *tones);
}

// Tone A a rectangle, tone B of the argument's waveform (1 … 3), both
// oversampled, at 192 kHz in blocks of 64 frames.
void PeriodicOversampled192k(benchmark::State& state)
{
    constexpr int kFrames = 64;
    constexpr double kRate = 192000.0;
    auto tones = std::make_unique<ZEVOPeriodicSignal>();
    tones->setSamplePeriod(1.0 / kRate);
    tones->resetGenerator();
    tones->setSignalType(ZEVOPeriodicSignal::Rectangle);
    tones->setSignalType2(int(state.range(0)));
    tones->setOversample(true);
    tones->setRunningState(true);
    tones->setRunningState2(true);
    std::vector<float> stereo(2 * kFrames, 0.0f);
    for (auto _ : state) {
        tones->fillBufferChannel1(stereo.data(), stereo.data() + 1, kFrames, 2);
        benchmark::DoNotOptimize(stereo.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFrames);
    // Time per fill over a hundredth of the period.
    state.counters["of_period_pct"] = benchmark::Counter(
        kFrames / kRate / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Arg: 0 random, 1 MLS, 2 pseudo-random; pink when 3 is added.
void Noise(benchmark::State& state)
{
    ZEVONoiseSignal noise;
    const int source = int(state.range(0) % 3);
    const int colour = state.range(0) >= 3 ? ZEVONoiseSignal::Pink : ZEVONoiseSignal::White;
    noise.setNoiseType(colour);
    noise.setFilterTypeMLS(colour);
    noise.setFilterTypePsRand(colour);
    noise.resetGenerator();
    noise.setRunningState(source == 0);
    noise.setRunningStateMLS(source == 1);
    noise.setRunningStatePsRand(source == 2);
    stereoFills(state, noise);
}

// Arg: 0 linear, 1 logarithmic in the time domain (repeating, with its
// cosine), 2 the frequency-domain period.
void SweptSine(benchmark::State& state)
{
    tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>());
    ZEVOSweptSine sweep;
    sweep.setSweepRepeat(true);
    sweep.setRunningStateCosine(true);
    sweep.setSweepType(state.range(0) == 1 ? ZEVOSweptSine::Logarithmic : ZEVOSweptSine::Linear);
    if (state.range(0) == 2)
        sweep.setSweepSynthesisDomain(ZEVOSweptSine::FrequencyDomain);
    sweep.resetGenerator();
    sweep.setRunningState(true);
    stereoFills(state, sweep);
}

void SweptSineMono(benchmark::State& state)
{
    ZEVOSweptSine sweep;
    sweep.setSweepRepeat(true);
    sweep.resetGenerator();
    monoFills(state, sweep);
}

void CalibrationTone(benchmark::State& state)
{
    ZEVOSineGenerator tone(1000, 0.25, 1.0 / 48000);
    std::vector<float> mono(kBlock, 0.0f);
    for (auto _ : state) {
        tone.getData(mono.data(), nullptr, kBlock, 1);
        benchmark::DoNotOptimize(mono.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBlock);
}

} // namespace

BENCHMARK(PeriodicTwoTones)->ArgName("waveformB")->DenseRange(0, 7);
BENCHMARK(PeriodicOversampled192k)->ArgName("waveformB")->DenseRange(1, 3);
BENCHMARK(Noise)->ArgName("source")->DenseRange(0, 5);
BENCHMARK(SweptSine)->ArgName("kind")->DenseRange(0, 2);
BENCHMARK(SweptSineMono);
BENCHMARK(CalibrationTone);

BENCHMARK_MAIN();
