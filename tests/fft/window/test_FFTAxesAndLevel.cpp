// The FFT analyzer window's axes as its channels set them, and the level
// dial of the display table applied to one row or, in sync, to all.
#include "FFTAnalyzerFixture.h"

#include "ZEVOFFTDataChannel.h"
#include "ZEVOQuartzAxisView.h"

#include <QComboBox>

#include <gtest/gtest.h>

using namespace tsl::test;

namespace {

using FFTAxesAndLevel = FFTAnalyzerOnLoop;

TEST_F(FFTAxesAndLevel, AxesFollowTheChannelsScales)
{
    window->addAnalyzerChannelAction();
    ASSERT_EQ(window->numSelectedLiveSources(), 2u);
    window->controls()->verticalScaleTypePopup()->setCurrentIndex(ZEVOFFTDataChannel::ScaleDecibel);
    window->controls()->verticalScaleTypePopupAction();
    for (ZEVOFFTDataChannel* channel : window->liveFFTChannels()) {
        channel->setVerticalScaleType(ZEVOFFTDataChannel::ScaleDecibel);
        channel->setCurrentVerticalScaleSelection(8);
        channel->setVerticalOffsetFromText(100.0);
    }
    window->optionsDisplayChanged();
    ZEVOQuartzAxisView* vertical = window->verticalAxis();
    EXPECT_TRUE(vertical->shouldDrawAxisValues());
    EXPECT_FLOAT_EQ(vertical->maxAxisValue(), 100.0f);
    EXPECT_FLOAT_EQ(vertical->minAxisValue(), 0.0f);

    // Another step on the second trace: the range of the first, no values.
    window->liveChannel(1)->setCurrentVerticalScaleSelection(12);
    window->optionsDisplayChanged();
    EXPECT_FALSE(vertical->shouldDrawAxisValues());
    EXPECT_FLOAT_EQ(vertical->minAxisValue(), 0.0f);

    // The frequency axis: 0 to the span, values drawn.
    ZEVOQuartzAxisView* horizontal = window->horizontalAxis();
    EXPECT_TRUE(horizontal->shouldDrawAxisValues());
    EXPECT_FLOAT_EQ(horizontal->minAxisValue(), 0.0f);
    EXPECT_FLOAT_EQ(horizontal->maxAxisValue(),
                    std::strtof(window->controls()->frequencySpanPopup()->currentText().toUtf8().constData(), nullptr));
}

TEST_F(FFTAxesAndLevel, LevelDialMovesOneRowOrAllInSync)
{
    window->addAnalyzerChannelAction();
    for (ZEVOFFTDataChannel* channel : window->liveFFTChannels()) {
        channel->setVerticalScaleType(ZEVOFFTDataChannel::ScaleDecibel);
        channel->setVerticalOffsetFromText(0.0);
    }
    ZEVOFFTDataChannel* first = window->liveChannel(0);
    ZEVOFFTDataChannel* second = window->liveChannel(1);
    delegate.projectNeedsSave = false;
    const std::string text = window->MaxdBSliderAction(0, 0.25, false);
    EXPECT_TRUE(delegate.projectNeedsSave);
    EXPECT_NE(first->verticalOffsetForText(), 0.0);
    EXPECT_EQ(second->verticalOffsetForText(), 0.0);
    EXPECT_EQ(text.substr(text.size() - first->channelUnitLabel().size()), first->channelUnitLabel()) << text;

    const std::string synced = window->MaxdBSliderAction(0, 0.5, true);
    EXPECT_EQ(second->verticalOffsetForText(), first->verticalOffsetForText());
    EXPECT_EQ(window->MaxdBSliderAction(1, second->verticalOffset(), false), synced);
    // A row outside the sources changes nothing.
    EXPECT_EQ(window->MaxdBSliderAction(7, 0.1, false), "");
}

} // namespace
