// Time-domain channel input: samples per second that addData() takes in
// blocks of 512 at 48 kHz, on the default time base (a completed block
// converted at once) and on a slow one (the growing block drawn as it
// fills), with and without interleaving.

#include "DefaultsStorage.h"
#include "TestSignals.h"
#include "UserDefaults.h"
#include "ZEVODataChannel.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kBlock = 512;

void addBlocks(benchmark::State& state, std::uint32_t horizontalSelection, int stride)
{
    tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>());
    ZEVODataChannel channel;
    channel.setMinDataBufferLength(kBlock);
    channel.setHorizontalScaleSelection(horizontalSelection);
    channel.setChannelSampleRate(48000.0);

    // A second of interleaved input, delivered block after block.
    const std::vector<float> input = tsl::test::uniformNoise<float>(48000 / kBlock * kBlock * stride, 0.5f, 1);
    const std::size_t blocks = input.size() / (kBlock * stride);

    std::size_t b = 0;
    for (auto _ : state) {
        channel.addData(input.data() + b * kBlock * stride, kBlock, stride);
        b = b + 1 == blocks ? 0 : b + 1;
        benchmark::ClobberMemory();
    }
    // items_per_second: samples per second.
    state.SetItemsProcessed(state.iterations() * kBlock);
}

// 0.005 s per division: blocks of 4800, converted when complete.
void BM_AddData48kDefaultTimeBase(benchmark::State& state) { addBlocks(state, 5, static_cast<int>(state.range(0))); }

// 0.2 s per division: a two-second screen drawn while it grows.
void BM_AddData48kSlowTimeBase(benchmark::State& state) { addBlocks(state, 10, static_cast<int>(state.range(0))); }

} // namespace

BENCHMARK(BM_AddData48kDefaultTimeBase)->Arg(1)->Arg(8);
BENCHMARK(BM_AddData48kSlowTimeBase)->Arg(1)->Arg(8);

BENCHMARK_MAIN();
