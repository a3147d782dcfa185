// Store + fetch throughput of the device input buffer, in frames per second:
// a worker on time (each cycle fetched on its own) and a worker that comes
// only when the buffer is full.

#include "ZEVOCARingBuffer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// Both benchmarks set up the ring from a 16384-frame list that later receives the fetches, and
// store blocks from a second, block-sized list. One always works at position 0; the other advances
// the position until a store does not return kDone.
constexpr uint32_t kCapacity = 16384;

// Counts frames, not samples, so the figure does not scale with the channel count; kIsRate divides
// the total by the elapsed time.
void reportFrameRate(benchmark::State& state, uint32_t frames)
{
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * frames, benchmark::Counter::kIsRate);
}

// Member order matters: buffer takes its pointer from samples, and list points at buffer. A copy's
// list would still point at the original's buffer.
struct Interleaved {
    Interleaved(uint32_t channels, uint32_t frames)
        : samples(static_cast<size_t>(channels) * frames, 0.25f),
          buffer {channels, static_cast<uint32_t>(channels * frames * sizeof(float)), samples.data()},
          list {1, &buffer}
    {
    }
    std::vector<float> samples;
    ZEVOAudioBuffer buffer;
    ZEVOAudioBufferList list;
};

void BM_StoreFetchEachCycle(benchmark::State& state)
{
    const auto channels = static_cast<uint32_t>(state.range(0));
    const auto frames = static_cast<uint32_t>(state.range(1));
    Interleaved input(channels, kCapacity);
    Interleaved hardware(channels, frames);
    ZEVOCARingBuffer ring;
    ring.AllocateWithABL(input.list);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ring.Store(hardware.list, frames, 0));
        benchmark::DoNotOptimize(ring.Fetch(input.list, frames, 0));
        benchmark::ClobberMemory();
    }
    reportFrameRate(state, frames);
}

void BM_StoreUntilFullThenFetch(benchmark::State& state)
{
    const auto channels = static_cast<uint32_t>(state.range(0));
    const auto frames = static_cast<uint32_t>(state.range(1));
    Interleaved input(channels, kCapacity);
    Interleaved hardware(channels, frames);
    ZEVOCARingBuffer ring;
    ring.AllocateWithABL(input.list);
    // Serves as both the next store position and the number of frames waiting to be fetched.
    int64_t count = 0;
    for (auto _ : state) {
        if (ring.Store(hardware.list, frames, count) != ZEVOCARingBuffer::kDone) {
            ring.Fetch(input.list, static_cast<uint32_t>(count), 0);
            count = 0;
            // Stores the block that was not taken again, at position 0, so each iteration still
            // accounts for one block.
            ring.Store(hardware.list, frames, count);
        }
        count += frames;
        benchmark::ClobberMemory();
    }
    reportFrameRate(state, frames);
}

void blockSizes(benchmark::internal::Benchmark* b)
{
    // The order of each pair must match range(0) and range(1) in the benchmarks.
    for (int channels : {2, 32})
        for (int frames : {64, 512, 4096})
            b->Args({channels, frames});
    b->ArgNames({"channels", "frames"});
}

} // namespace

BENCHMARK(BM_StoreFetchEachCycle)->Apply(blockSizes);
BENCHMARK(BM_StoreUntilFullThenFetch)->Apply(blockSizes);

BENCHMARK_MAIN();
