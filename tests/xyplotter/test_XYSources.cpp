// The source-index rules of the X-Y plotter: which channel an index names,
// which saved index a project keeps, and how many points a picture holds.

#include "ZEVOXYSources.h"

#include <gtest/gtest.h>

using namespace xysources;

TEST(XYSources, AnIndexNamesADeviceChannelsLiveRowOrAShownCapture)
{
    // Four device channels, two live sources, two captures shown.
    const Counts counts {4, 2, 4};
    struct Case {
        std::uint32_t index, row;
        std::optional<Source> named;
    };
    for (const Case& c :
         {Case {0, 0, Source {Source::Kind::Live, 0}}, Case {3, 1, Source {Source::Kind::Live, 1}},
          Case {4, 0, Source {Source::Kind::Captured, 2}}, Case {5, 1, Source {Source::Kind::Captured, 3}},
          Case {6, 1, std::nullopt}, Case {0, 2, std::nullopt}}) {
        EXPECT_EQ(sourceOf(c.index, c.row, counts), c.named) << c.index << " row " << c.row;
    }
    // A single-channel device: Y's index 1 names nothing.
    EXPECT_EQ(sourceOf(1, 1, Counts {1, 2, 2}), std::nullopt);
    EXPECT_EQ(sourceOf(0, 1, Counts {0, 0, 0}), std::nullopt);
}

TEST(XYSources, ASavedIndexIsKeptWhenItNamesADeviceChannelOrAShownCapture)
{
    // Eight device channels, two live, one capture shown: 0 … 8 are sources,
    // although there are only three selected sources.
    const Counts counts {8, 2, 3};
    EXPECT_EQ(restoredIndex(5, counts), 5u) << "a device channel past the selected sources";
    EXPECT_EQ(restoredIndex(8, counts), 8u) << "the capture";
    EXPECT_EQ(restoredIndex(9, counts), 0u);
    EXPECT_EQ(restoredIndex(-1, counts), 0u);
}

TEST(XYSources, APictureHoldsAsManyPointsAsBothSources)
{
    EXPECT_EQ(pointCount(2401, 481), 481u);
    EXPECT_EQ(pointCount(481, 2401), 481u);
    EXPECT_EQ(pointCount(0, 2401), 0u);
    EXPECT_EQ(pointCount(-1, 5), 0u);
}
