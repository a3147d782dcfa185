// A worker walks a channel's destinations and an I/O thread its sources, as
// the device engine does, while the main thread attaches, detaches and frees
// them and changes a combined channel. Run under ThreadSanitizer: a reader
// that saw a half-made list, a freed list or an object freed after
// waitForReaders() would be reported as a race and end the process.

#include "ZEVOCustomDeviceChannel.h"
#include "ZEVODeviceChannel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kRounds = 3000;
constexpr int kFrames = 64;

// Plain members, written by the reader threads: freeing one while a reader
// is inside it is a race.
struct CountingDestination : ZEVODataDestination {
    void setData(const float* data, ZEVODeviceChannel*, int length, int stride) override
    {
        for (int i = 0; i < length; ++i)
            sum += data[i * stride];
        ++calls;
    }
    double sum = 0;
    long calls = 0;
};

struct ConstantSource : ZEVODataSource {
    void getData(float* data, ZEVODeviceChannel*, int length, int stride) override
    {
        for (int i = 0; i < length; ++i)
            data[i * stride] = 0.5f;
        ++calls;
    }
    long calls = 0;
};

} // namespace

TEST(ZEVODeviceChannelThreads, ReadersNeverSeeAHalfChangedOrFreedList)
{
    ZEVODeviceChannel input(nullptr, 1, 1, true);
    ZEVODeviceChannel output(nullptr, 1, 1, false);
    ZEVOCustomDeviceChannel combined(nullptr, 1, 3);
    combined.setDataBufferLength(kFrames);

    std::atomic<bool> stop {false};
    std::atomic<long> passes {0};

    std::thread worker([&] {
        std::vector<float> a(kFrames, 1.0f), b(kFrames, 0.25f);
        std::vector<float> block(kFrames * 2, 0.125f);
        while (!stop.load()) {
            if (input.invertPolarity())
                for (float& sample : block)
                    sample = -sample;
            input.forEachDataDestination([&](ZEVODataDestination* d) { d->setData(block.data(), &input, kFrames, 2); });
            const int n = combined.computeBlock(a.data(), 1, b.data(), 1, kFrames);
            combined.forEachDataDestination(
                [&](ZEVODataDestination* d) { d->setData(combined.inputDataBuffer(), &combined, n, 1); });
            passes.fetch_add(1);
        }
    });
    std::thread io([&] {
        std::vector<float> scratch(kFrames), device(kFrames);
        while (!stop.load()) {
            const ZEVODeviceChannel::SourceSnapshot sources = output.dataSourcesSnapshot();
            for (std::size_t i = 0; i < sources.size(); ++i) {
                sources.at(i)->getData(scratch.data(), &output, kFrames, 1);
                for (int j = 0; j < kFrames; ++j)
                    device[j] += scratch[j];
            }
            output.forEachDataDestination(
                [&](ZEVODataDestination* d) { d->setData(device.data(), &output, kFrames, 1); });
        }
    });

    CountingDestination keeper;
    input.addDataDestination(&keeper);
    for (int round = 0; round < kRounds; ++round) {
        // One destination per reader thread, since a destination is called
        // by one thread only.
        auto passing = std::make_unique<CountingDestination>();
        auto passingOut = std::make_unique<CountingDestination>();
        auto source = std::make_unique<ConstantSource>();
        input.addDataDestination(passing.get());
        combined.addDataDestination(passing.get());
        output.addDataDestination(passingOut.get());
        output.addDataSource(source.get());
        output.addDataSource(source.get());
        input.setInvertPolarity(round % 2 == 0);
        combined.setFirstGain(static_cast<float>(round));
        combined.setOperation(round % 3 == 0 ? "+" : "\xC3\x97");
        if (round % 7 == 0)
            std::this_thread::yield();

        output.removeDataSourceFirstInstance(source.get());
        output.removeDataSource(source.get());
        output.removeDataDestination(passingOut.get());
        combined.removeDataDestination(passing.get());
        input.removeDataDestination(passing.get());
        input.waitForReaders();
        combined.waitForReaders();
        output.waitForReaders();
        // Freed here, on the main thread, after the readers have left.
    }
    stop.store(true);
    worker.join();
    io.join();

    EXPECT_GT(passes.load(), 0);
    EXPECT_GT(keeper.calls, 0);
    EXPECT_EQ(input.numDestinations(), 1u);
    EXPECT_EQ(output.numSources(), 0u);
    input.reclaimRetiredSnapshots();
}
