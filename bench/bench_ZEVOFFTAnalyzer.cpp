// What the FFT analyzer window adds to each input block on the device's
// worker thread: the trigger search over its trigger list before the
// channels take the block, the analysis of a 1200-point spectrum channel
// with half overlap, and the pacing of the data-ready notices.
//
//   bench_ZEVOFFTAnalyzer [--benchmark_filter=...]

#include "TestSignals.h"
#include "UserDefaults.h"
#include "ZEVODataProtocols.h"
#include "ZEVODeviceChannel.h"
#include "ZEVOFFTDataChannel.h"
#include "ZEVOFFTDisplayPacer.h"
#include "ZEVOInputTrigger.h"
#include "ZEVOInputTriggerList.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

class NoWindow : public ZEVODataDestination {
public:
    void setData(const float*, ZEVODeviceChannel*, int, int) override {}
};

// Blocks of 512 frames through 1 and 8 triggers on the delivering channel.
void BM_TriggerSearch(benchmark::State& state)
{
    tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>());
    ZEVODeviceChannel channel(nullptr, 1, 1, true);
    NoWindow window;
    ZEVOInputTriggerList triggers(&window);
    std::vector<ZEVOFFTDataChannel> joined(static_cast<std::size_t>(state.range(0)));
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        // Above the sine: every sample is compared, as in a block without
        // a trigger point.
        triggers.addInputTrigger({&channel}, true)->setTriggerThreshold(0.6);
        triggers.join(&joined[static_cast<std::size_t>(i)], i);
    }
    const std::vector<float> block = tsl::test::sine(1000.0, 48000.0, 0.5, 512);
    for (auto _ : state) {
        triggers.findTriggerPoints(&channel, block.data(), 512, 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 512);
    triggers.detachAll();
}
BENCHMARK(BM_TriggerSearch)->Arg(1)->Arg(8);

// One live channel's analysis of 512-frame deliveries, with the pacer
// deciding per notice; items are frames.
void BM_ChannelWithPacing(benchmark::State& state)
{
    tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>());
    ZEVOFFTDataChannel channel;
    channel.setChannelSampleRate(48000.0);
    channel.setDataBufferLength(1200);
    channel.setOverlapPercentage(50.0f);
    channel.setWindowingSelection(3);
    ZEVOFFTDisplayPacer pacer;
    const std::vector<float> block = tsl::test::sine(1000.0, 48000.0, 0.5, 512);
    std::uint64_t drawn = 0;
    for (auto _ : state) {
        channel.addData(block.data(), 512, 1);
        drawn += pacer.dataIsReady(1, true, true, channel.displayUpdateTime()) == ZEVOFFTDisplayPacer::Cycle::Draw;
    }
    state.SetItemsProcessed(state.iterations() * 512);
    state.counters["drawn"] = static_cast<double>(drawn);
}
BENCHMARK(BM_ChannelWithPacing);

} // namespace

BENCHMARK_MAIN();
