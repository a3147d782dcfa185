// The band meters' entry (addDataSideBySide) against the ordinary entry:
// channels fed side by side must end with exactly the readings, histogram
// and window reports of twins fed the same blocks through addData, whatever
// mix of channels the group holds.

#include "SLMTestSupport.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace slmtest;

namespace {

struct MeterSetup {
    double rate;
    uint32_t weighting; // frequency weighting
    double sensitivity;
};

struct Twins {
    RecordingWindow window, twinWindow;
    std::vector<std::unique_ptr<ZEVOSLMDataChannel>> sideBySide, alone;

    Twins(const std::vector<MeterSetup>& setups, uint32_t timeWeighting)
    {
        for (const MeterSetup& s : setups)
            for (auto* list : {&sideBySide, &alone}) {
                auto c = std::make_unique<ZEVOSLMDataChannel>(list == &sideBySide ? &window : &twinWindow);
                setUpPascalChannel(*c, s.rate);
                c->setDataBufferLength(8192);
                c->setFrequencyWeightingSelection(s.weighting);
                c->setChannelSensitivity(s.sensitivity);
                c->setTimeWeighting(timeWeighting);
                c->setPercentileValue(10);
                list->push_back(std::move(c));
            }
    }

    void feed(const std::vector<std::vector<float>>& blocks, uint32_t at, uint32_t length)
    {
        std::vector<ZEVOSLMDataChannel*> channels;
        std::vector<const float*> data;
        for (size_t c = 0; c < sideBySide.size(); ++c) {
            channels.push_back(sideBySide[c].get());
            data.push_back(blocks[c].data() + at);
            alone[c]->addData(blocks[c].data() + at, static_cast<int>(length), 1);
        }
        ZEVOSLMDataChannel::addDataSideBySide(channels.data(), data.data(), static_cast<uint32_t>(channels.size()),
                                              length);
    }

    void expectEqual(const char* when) const
    {
        SCOPED_TRACE(when);
        EXPECT_EQ(window.updates, twinWindow.updates);
        for (size_t c = 0; c < sideBySide.size(); ++c) {
            SCOPED_TRACE(testing::Message() << "channel " << c);
            const ZEVOSLMDataChannel::Readings a = sideBySide[c]->readings(), b = alone[c]->readings();
            // Exact: the lanes must give the bits of a channel alone.
            EXPECT_EQ(a.soundLevel, b.soundLevel);
            EXPECT_EQ(a.soundLevelMax, b.soundLevelMax);
            EXPECT_EQ(a.soundLevelPeak, b.soundLevelPeak);
            EXPECT_EQ(a.equivalentSoundLevel, b.equivalentSoundLevel);
            EXPECT_EQ(a.percentileExceededSoundLevel, b.percentileExceededSoundLevel);
            EXPECT_EQ(a.elapsedTime, b.elapsedTime);
            EXPECT_EQ(a.dataClipped, b.dataClipped);
            EXPECT_EQ(a.dataClippedSinceReset, b.dataClippedSinceReset);
            EXPECT_EQ(a.dataAvailable, b.dataAvailable);
            EXPECT_EQ(sideBySide[c]->rmsLevel(), alone[c]->rmsLevel());
            EXPECT_EQ(sideBySide[c]->histogram().bins(), alone[c]->histogram().bins());
        }
    }
};

// Noise of its own per channel, with samples at full scale: pairs (which
// clip) across an analysis piece's end and a block's end, and lone ones.
std::vector<std::vector<float>> signals(size_t channels, size_t length)
{
    std::vector<std::vector<float>> x;
    for (size_t c = 0; c < channels; ++c) {
        auto s = tsl::test::gaussianNoise<float>(length, 0.05f * float(c + 1), uint32_t(7 + c));
        if (c % 2 == 0) {
            s[2999] = s[3000] = 1.0f;
            s[4096] = -1.0f;
            s[8191] = s[8192] = -1.0f;
        }
        x.push_back(std::move(s));
    }
    return x;
}

} // namespace

TEST(ZEVOSLMDataChannelSideBySide, GivesEveryChannelTheReadingsOfAddData)
{
    // Groups of more than four, channels with a weighting filter or another
    // rate (other piece lengths) among them, and block lengths from one
    // sample to more than a piece.
    const std::vector<MeterSetup> mixes[] = {
        {{fs, ZEVOSLMDataChannel::Flat, 1.0}},
        {{fs, ZEVOSLMDataChannel::Flat, 1.0}, {fs, ZEVOSLMDataChannel::Flat, 0.5}, {fs, ZEVOSLMDataChannel::Flat, 2.0}},
        {{fs, ZEVOSLMDataChannel::Flat, 1.0},
         {fs, ZEVOSLMDataChannel::AWeighting, 1.0},
         {fs / 4, ZEVOSLMDataChannel::Flat, 1.0},
         {fs, ZEVOSLMDataChannel::Flat, 3.0},
         {fs, ZEVOSLMDataChannel::Flat, 1.0},
         {fs, ZEVOSLMDataChannel::Flat, 0.25},
         {10.0, ZEVOSLMDataChannel::Flat, 1.0}},
    };
    const uint32_t lengths[] = {1, 700, 4097, 8192, 2, 3000, 5000};
    for (uint32_t timeWeighting : {ZEVOSLMDataChannel::Fast, ZEVOSLMDataChannel::Slow, ZEVOSLMDataChannel::Impulse})
        for (const auto& mix : mixes) {
            SCOPED_TRACE(testing::Message() << "time weighting " << timeWeighting << ", " << mix.size() << " channels");
            Twins twins(mix, timeWeighting);
            const auto x = signals(mix.size(), 40000);
            uint32_t at = 0;
            for (uint32_t length : lengths) {
                // The clipping pairs sit at 2999/3000 and 8191/8192 of the
                // first 8192-sample block.
                if (length == 8192)
                    at = 0;
                twins.feed(x, at, length);
                at += length;
                twins.expectEqual("after a block");
            }
            for (auto* list : {&twins.sideBySide, &twins.alone})
                for (auto& c : *list)
                    c->reset();
            twins.expectEqual("after reset");
            twins.feed(x, 100, 3100);
            twins.expectEqual("after a block past the reset");
        }
}

TEST(ZEVOSLMDataChannelSideBySide, ClipsOnlyAtTwoFullScaleSamplesInARow)
{
    Twins twins({{fs, ZEVOSLMDataChannel::Flat, 1.0}, {fs, ZEVOSLMDataChannel::Flat, 1.0}}, ZEVOSLMDataChannel::Fast);
    std::vector<std::vector<float>> x(2, std::vector<float>(64, 0.1f));
    x[0][10] = x[0][20] = 1.0f;
    x[1][10] = x[1][11] = -0.99999f;
    twins.feed(x, 0, 64);
    EXPECT_FALSE(twins.sideBySide[0]->dataClipped());
    EXPECT_TRUE(twins.sideBySide[1]->dataClipped());
    twins.expectEqual("one lane clipped");
}
