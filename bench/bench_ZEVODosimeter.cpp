// The noise dose channel against the sound level channel it is built on, on
// the same blocks of 512 samples at 192 kHz, A-weighted and Slow:
//  - each channel's throughput in samples per second (real time is 192000
//    items a second);
//  - "ratio": the dose channel's time over the level channel's, both timed
//    in turns within one run on the thread's own CPU clock, so the
//    machine's load falls on both alike.
//    The goal is at most 1.1: the dose adds one power per analysis piece
//    and one logarithm per block to the level's per-sample work.

#include "TestSignals.h"
#include "ZEVODosimeterDataChannel.h"
#include "ZEVOSLMDataChannel.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t kBlock = 512;
constexpr double kRate = 192000.0;

template <class Channel> std::unique_ptr<Channel> channelAt192k()
{
    auto c = std::make_unique<Channel>();
    c->setChannelUnitLabel("Pa");
    c->setChannelSensitivity(10.0);
    c->setChannelSampleRate(kRate);
    c->setValidSampleRateSelection(6);
    c->setFrequencyWeightingSelection(ZEVOSLMDataChannel::AWeighting);
    c->setTimeWeighting(ZEVOSLMDataChannel::Slow);
    c->setDataBufferLength(kBlock);
    return c;
}

const std::vector<float>& noise()
{
    static const std::vector<float> x = tsl::test::gaussianNoise<float>(kBlock, 0.1f, 1);
    return x;
}

template <class Channel> void Throughput(benchmark::State& state)
{
    const auto channel = channelAt192k<Channel>();
    const std::vector<float>& x = noise();
    for (auto _ : state) {
        channel->addData(x.data(), kBlock, 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBlock);
}

double threadSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

void DoseOverSoundLevel(benchmark::State& state)
{
    const auto level = channelAt192k<ZEVOSLMDataChannel>();
    const auto dose = channelAt192k<ZEVODosimeterDataChannel>();
    const std::vector<float>& x = noise();
    constexpr int kTurn = 64;
    double levelTime = 0.0, doseTime = 0.0;
    for (auto _ : state) {
        const double t0 = threadSeconds();
        for (int i = 0; i < kTurn; ++i)
            level->addData(x.data(), kBlock, 1);
        const double t1 = threadSeconds();
        for (int i = 0; i < kTurn; ++i)
            dose->addData(x.data(), kBlock, 1);
        const double t2 = threadSeconds();
        levelTime += t1 - t0;
        doseTime += t2 - t1;
        benchmark::ClobberMemory();
    }
    state.counters["ratio"] = doseTime / levelTime;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kTurn * kBlock * 2);
}

} // namespace

BENCHMARK(Throughput<ZEVOSLMDataChannel>);
BENCHMARK(Throughput<ZEVODosimeterDataChannel>);
BENCHMARK(DoseOverSoundLevel);

BENCHMARK_MAIN();
