// What the oscilloscope does on the device's worker thread for each block
// of 256 frames at 192 kHz: its trigger searches the block and tells its 16
// live channels where their sweeps start, each channel takes the block
// (1 ms a division: a sweep of 1920 samples), and each sweep's notice runs
// the window's gating of the live channels and its pacing. "share" is the
// time per block over the block's period (1.33 ms); the goal is at most 0.1.

#include "TestSignals.h"
#include "ZEVODataChannel.h"
#include "ZEVODataChannelClient.h"
#include "ZEVOFFTDisplayPacer.h"
#include "ZEVOInputTrigger.h"
#include "ZEVOOscilloscopeScales.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kBlock = 256;
constexpr double kRate = 192000.0;
constexpr int kChannels = 16;

// The window's side of a notice: the gating over every live channel, then
// the pacing; a drawn cycle marks the sweeps shown.
struct Scope : ZEVODataChannelClient {
    void dataIsReadyForDisplay(ZEVODataChannel*) override
    {
        ++notices;
        if (!oscope::sweepsMayDraw(live))
            return;
        if (pacer.dataIsReady(kChannels, true, true, live.front()->displayUpdateTime())
            != ZEVOFFTDisplayPacer::Cycle::Draw)
            return;
        for (const ZEVODataChannel* c : live)
            const_cast<ZEVODataChannel*>(c)->setIsReadyForDisplay(false);
        ++drawn;
    }
    void updateInstrumentChannel(ZEVODataChannel*) override {}
    void incAveragingComplete() override {}
    void removeCapturedDataChannel(ZEVODataChannel*) override {}
    std::string plugInPreferredName() const override { return "Oscilloscope"; }
    std::string moduleName() const override { return "Bench"; }

    std::vector<const ZEVODataChannel*> live;
    ZEVOFFTDisplayPacer pacer {30.0};
    std::uint64_t notices = 0;
    std::uint64_t drawn = 0;
};

void BM_OscilloscopeWorkerPathPerBlock(benchmark::State& state)
{
    Scope scope;
    ZEVOInputTrigger trigger;
    trigger.setTriggerTheData(true);
    trigger.setTriggerAllChannels(true);
    trigger.setTriggerSlope(ZEVOInputTrigger::Rising);
    std::vector<std::unique_ptr<ZEVODataChannel>> channels;
    for (int i = 0; i < kChannels; ++i) {
        auto channel = std::make_unique<ZEVODataChannel>(&scope, static_cast<std::uint32_t>(i));
        channel->setChannelSampleRate(kRate);
        channel->setChannelPeriod(1.0 / kRate);
        channel->setHorizontalScaleSelection(3);
        channel->setTrigger(&trigger);
        trigger.addTriggerDestination(channel.get());
        scope.live.push_back(channel.get());
        channels.push_back(std::move(channel));
    }
    // A 1 kHz tone with a little noise: a crossing in most blocks.
    const auto noise = tsl::test::gaussianNoise<float>(kBlock * 192, 0.01f, 5);
    std::vector<float> signal(noise.size());
    for (std::size_t i = 0; i < signal.size(); ++i)
        signal[i] = noise[i] + static_cast<float>(0.5 * std::sin(2.0 * M_PI * 1000.0 * double(i) / kRate));
    std::size_t at = 0;
    for (auto _ : state) {
        const float* block = signal.data() + at;
        trigger.findTriggerPointInData(block, kBlock, 1);
        for (const auto& channel : channels)
            channel->addData(block, kBlock, 1);
        at = (at + kBlock) % signal.size();
        benchmark::ClobberMemory();
    }
    const double period = kBlock / kRate;
    state.counters["share"] = benchmark::Counter(static_cast<double>(state.iterations()) * period,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["notices"] = static_cast<double>(scope.notices);
    state.counters["drawn"] = static_cast<double>(scope.drawn);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kBlock * kChannels);
}
BENCHMARK(BM_OscilloscopeWorkerPathPerBlock)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
