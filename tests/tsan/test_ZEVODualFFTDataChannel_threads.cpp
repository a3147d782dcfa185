// The dual-channel FFT channel under ThreadSanitizer: both inputs fed from
// their own threads in random block lengths (long ones included) while the
// main thread captures and redraws, and the channel freed right after the
// last delivery while its analysis may still be running.

#include "TestSignals.h"
#include "ZEVODataChannelClient.h"
#include "ZEVODualFFTDataChannel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

namespace {

class CountingWindow : public ZEVODataChannelClient {
public:
    std::atomic<int> displays {0};
    std::atomic<int> completes {0};
    void dataIsReadyForDisplay(ZEVODataChannel*) override { ++displays; }
    void updateInstrumentChannel(ZEVODataChannel*) override {}
    void incAveragingComplete() override { ++completes; }
    void removeCapturedDataChannel(ZEVODataChannel*) override {}
    std::string plugInPreferredName() const override { return "Dual FFT Analyzer"; }
    std::string moduleName() const override { return "Dual FFT Analyzer 1"; }
};

void feedInRandomBlocks(ZEVODualFFTDataChannel& ch, bool reference, const std::vector<float>& x, unsigned seed)
{
    std::mt19937 g(seed);
    std::uniform_int_distribution<int> length(1, 1400); // up to beyond 2·N
    for (std::size_t at = 0; at < x.size();) {
        const int n = static_cast<int>(std::min<std::size_t>(length(g), x.size() - at));
        if (reference)
            ch.addReferenceData(x.data() + at, n, 1);
        else
            ch.addData(x.data() + at, n, 1);
        at += n;
    }
}

} // namespace

TEST(ZEVODualFFTDataChannelThreads, PairsAreAnalysedAtMostOnceAndNoneIsLost)
{
    CountingWindow window;
    for (int round = 0; round < 4; ++round) {
        auto ch = std::make_unique<ZEVODualFFTDataChannel>(&window, 0);
        ch->setChannelSampleRate(48000.0);
        ch->setDataBufferLength(512);
        ch->setOverlapPercentage(round % 2 ? 50.0f : 0.0f);
        ch->setAveragingSelection(1);
        ch->setNumberOfAverages(8);
        ch->setFunctionIndex(round * 3 % 15);
        ch->resetCurrentBuffer();
        const std::vector<float> x = tsl::test::gaussianNoise<float>(60000, 1.0f, 1 + round);
        std::atomic<bool> done {false};
        std::thread reference([&] { feedInRandomBlocks(*ch, true, x, 10 + round); });
        std::thread measurement([&] { feedInRandomBlocks(*ch, false, x, 20 + round); });
        std::thread main([&] {
            for (std::uint32_t i = 0; !done; ++i) {
                ch->setFunctionIndex(i % 15);
                ch->setVerticalOffsetFromText(-double(i % 40));
                ch->setWindowRightEdgeIndex(i % 3 ? 300 + int(i % 200) : 0);
                ch->setIRWindowingSelection(i % 7);
                ch->updateDisplayYBuffer();
                const auto copy = ch->copy();
                ASSERT_NE(copy, nullptr);
            }
        });
        reference.join();
        measurement.join();
        done = true;
        main.join();
        if (round < 2) {
            ch->waitForAnalyses();
            EXPECT_GT(ch->completedPairCount(), 0u);
            EXPECT_EQ(ch->analysedPairCount() + ch->droppedPairCount(), ch->completedPairCount());
        }
        // Rounds 2 and 3 free the channel while an analysis may still run.
    }
    EXPECT_GT(window.displays.load(), 0);
}
