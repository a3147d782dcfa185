// The spectrogram channel's analysis allocates nothing per block: a column
// written, normalised on either magnitude scale, its peaks scanned and the
// window told, through many wraps of the ring and a notice that a busy
// display lock defers.

#include "AllocationCounting.h"

#include "TestSignals.h"
#include "ZEVODataChannelClient.h"
#include "ZEVOSpectrogramDataChannel.h"

#include <gtest/gtest.h>

namespace {

class DrawingWindow : public ZEVODataChannelClient {
public:
    int columns = 0;
    void dataIsReadyForDisplay(ZEVODataChannel* channel) override
    {
        auto* s = static_cast<ZEVOSpectrogramDataChannel*>(channel);
        while (s->nextSpectrumToPlot())
            ++columns;
    }
    void updateInstrumentChannel(ZEVODataChannel*) override {}
    void incAveragingComplete() override {}
    void removeCapturedDataChannel(ZEVODataChannel*) override {}
    std::string plugInPreferredName() const override { return "Spectrogram"; }
    std::string moduleName() const override { return "Spectrogram 1"; }
};

} // namespace

TEST(SpectrogramChannelAllocation, AnalysedBlocksAllocateNothing)
{
    const auto x = tsl::test::gaussianNoise<float>(8192, 0.2f, 3);
    for (const auto scale : {ZEVOFFTDataChannel::ScaleDecibel, ZEVOFFTDataChannel::ScaleLinear}) {
        SCOPED_TRACE(scale);
        DrawingWindow window;
        ZEVOSpectrogramDataChannel channel(&window, 0);
        channel.setChannelSampleRate(48000.0);
        channel.setFftLength(1024);
        channel.setOverlapPercentage(50.0f);
        channel.setWindowingSelection(5);
        channel.setAveragingSelection(2);
        channel.setTimeScale(0.2);
        channel.setVerticalScaleType(scale);
        channel.setCeilingValue(1.0);
        channel.setFloorValue(0.5);
        channel.setGuardbanding(true);
        channel.setSpectrogramRunning(true);
        // The raw buffer for deliveries longer than a block grows once.
        channel.addData(x.data(), 8192, 1);
        channel.resetCurrentBuffer();
        ASSERT_EQ(channel.numberOfColumns(), 20);
        tsl::test::AllocationScope scope;
        for (int round = 0; round < 40; ++round)
            channel.addData(x.data(), 512, 1);
        {
            auto busy = channel.lockDisplayBuffer();
            channel.addData(x.data(), 8192, 1);
        }
        channel.addData(x.data(), 512, 1);
        EXPECT_EQ(scope.count(), 0);
        EXPECT_GT(window.columns, 20);
        EXPECT_EQ(channel.numberOfSpectraToPlot(), 0);
    }
}
