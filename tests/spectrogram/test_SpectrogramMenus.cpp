// The spectrogram window's menu rules: the numbers its time-scale and
// draw-rate items stand for, its magnitude scale as the channel's type, the
// surface rows of older archives; and where the history's columns and rows
// stand in the view.

#include "ZEVOFFTDataChannel.h"
#include "ZEVOSpectrogramGeometry.h"
#include "ZEVOSpectrogramMenus.h"

#include <gtest/gtest.h>

namespace menus = ZEVOSpectrogramMenus;
using Menu = menus::Menu;

TEST(SpectrogramMenus, TimeScaleAndDrawRateItemsStandForTheNumberTheirTitleStartsWith)
{
    const auto& times = menus::titles(Menu::TimeScale);
    ASSERT_FALSE(times.empty());
    for (std::size_t i = 0; i < times.size(); ++i)
        EXPECT_DOUBLE_EQ(menus::timeScaleSeconds(std::int32_t(i)), std::stod(times[i])) << times[i];
    EXPECT_DOUBLE_EQ(menus::timeScaleSeconds(3), 10.0);
    const double rates[] = {5, 10, 20, 30};
    ASSERT_EQ(menus::titles(Menu::DrawRate).size(), std::size(rates));
    for (std::size_t i = 0; i < std::size(rates); ++i)
        EXPECT_DOUBLE_EQ(menus::drawRatePerSecond(std::int32_t(i)), rates[i]);
    // Outside the menus: nothing, never a stray title.
    EXPECT_EQ(menus::timeScaleSeconds(-1), 0.0);
    EXPECT_EQ(menus::timeScaleSeconds(std::int32_t(times.size())), 0.0);
    EXPECT_EQ(menus::drawRatePerSecond(4), 0.0);
}

TEST(SpectrogramMenus, TheMagnitudeScaleIsTheChannelsLinearOrDecibelType)
{
    EXPECT_EQ(menus::channelScaleType(0), ZEVOFFTDataChannel::ScaleLinear);
    EXPECT_EQ(menus::channelScaleType(1), ZEVOFFTDataChannel::ScaleDecibel);
    // Anything else is linear, as the popup has no other item.
    EXPECT_EQ(menus::channelScaleType(-1), ZEVOFFTDataChannel::ScaleLinear);
}

TEST(SpectrogramMenus, ArchivesUpToBuild972OrNamingNoneHadTheSurfaceRowsOneHigher)
{
    struct Case {
        std::int32_t row;
        int build; // 0: the archive names none
        std::int32_t restored;
    };
    const Case cases[] = {{2, 972, 1}, {2, 973, 2}, {2, 1000, 2}, {1, 0, 0},   {0, 972, 0},
                          {0, 0, 0},   {1, 971, 0}, {2, 97, 1},   {1, 9720, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(menus::surfaceRowFromArchive(c.row, c.build), c.restored) << c.row << " at build " << c.build;
}

TEST(SpectrogramGeometry, ColumnsStandEvenlyAndRowsByTheirFrequency)
{
    namespace g = ZEVOSpectrogramGeometry;
    EXPECT_EQ(g::evenPositions(5), (std::vector<float> {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f}));
    EXPECT_EQ(g::evenPositions(1), (std::vector<float> {0.0f}));
    EXPECT_TRUE(g::evenPositions(0).empty());
    const std::vector<float> lines = {10.0f, 20.0f, 30.0f, 40.0f};
    EXPECT_EQ(g::frequencyPositions(lines, false), g::evenPositions(4));
    // Decades equally apart: 10, 100, 1000 Hz at -1, 0, 1; 0 Hz at the bottom.
    const std::vector<float> decades = g::frequencyPositions({0.0f, 10.0f, 100.0f, 1000.0f}, true);
    ASSERT_EQ(decades.size(), 4u);
    EXPECT_FLOAT_EQ(decades[0], -1.0f);
    EXPECT_FLOAT_EQ(decades[1], -1.0f);
    EXPECT_NEAR(decades[2], 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(decades[3], 1.0f);
    // Nothing to spread on a logarithmic axis: evenly.
    EXPECT_EQ(g::frequencyPositions({0.0f, 0.0f}, true), g::evenPositions(2));
}
