// The spectrogram window's menu rules: the numbers its time-scale and
// draw-rate items stand for, its magnitude scale as the channel's type, and
// the surface rows of older archives.

#include "ZEVOFFTDataChannel.h"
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
