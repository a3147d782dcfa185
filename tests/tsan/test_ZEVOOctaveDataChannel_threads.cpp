// The octave-band channel's bank rebuilt 1000 times on one thread (bandwidth flipped,
// as the analyzer's pop-up and scripts do) while a worker feeds blocks and
// a third reads the band levels: under ThreadSanitizer, no race, and no
// walk over a freed band list.

#include "TestSignals.h"
#include "ZEVOOctaveDataChannel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

TEST(OctaveDataChannelThreads, BandwidthFlippedWhileBlocksAreFed)
{
    ZEVOOctaveDataChannel c;
    c.setChannelUnitLabel("Pa");
    c.setDataBufferLength(512);
    c.setChannelSampleRate(48000.0);
    c.setValidSampleRateSelection(2);
    c.setComputeExtendedLowFrequencies(true);
    c.configureBandPassFilters();
    c.reset();
    const auto x = tsl::test::gaussianNoise<float>(512, 0.2f, 1);
    std::atomic<bool> done {false};
    std::atomic<int> blocks {0};
    std::thread worker([&] {
        while (!done.load()) {
            c.addData(x.data(), 512, 1);
            blocks.fetch_add(1);
            // A device delivers a block every few milliseconds; a worker
            // that never lets go of the lock would only starve the rebuild.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    std::atomic<float> sink {0.0f};
    std::thread reader([&] {
        while (!done.load())
            for (uint32_t b = 0; b < 46; ++b)
                sink.store(c.soundLevelAtIndex(b) + c.equivalentSoundLevelAtIndex(b));
    });
    for (int i = 0; i < 1000; ++i) {
        c.setBandwidth(static_cast<uint32_t>(i % 2 == 0));
        if (i % 100 == 0)
            c.reset();
    }
    done.store(true);
    worker.join();
    reader.join();
    EXPECT_GT(blocks.load(), 0);
    EXPECT_EQ(c.numberOfBands(), 15u);
}
