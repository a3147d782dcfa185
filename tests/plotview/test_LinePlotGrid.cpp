// Where the grid lines lie: even lines on the window, logarithmic lines
// on the data from either search start.
#include "ZEVOLinePlotGrid.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ZEVOLinePlotGrid;

// Checks the two ways of placing grid lines. windowLines takes a count, a centre and a width and
// cuts the window into one part more than the count, so no line lies on an edge. logLines walks
// the multiples 1 to 9 of each decade from a search start, keeps those from the bottom up to but
// not including the top, and flags the powers of ten.
TEST(LinePlotGrid, WindowLinesDivideTheWindowEvenly)
{
    const std::vector<double> lines = windowLines(9, 50.0, 100.0);
    ASSERT_EQ(lines.size(), 9u);
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_NEAR(lines[i], 10.0 * double(i + 1), 1e-9);
    // The window is −5 … 5 and each part is 2 wide, so the first line is at −3.
    EXPECT_NEAR(windowLines(4, 0.0, 10.0)[0], -3.0, 1e-9) << "four lines in five parts";
    EXPECT_TRUE(windowLines(0, 0.0, 1.0).empty());
}

TEST(LinePlotGrid, LogarithmicLinesRunFromTheFirstValueInsideToTheLastBelowTheTop)
{
    const std::vector<LogLine> audio = logLines(20.0, 20000.0, decadeBelow(20.0));
    // 20 to 90 give 8 lines, the next two decades 9 each, and 10000 the last; 20000 is the top
    // itself and is left out.
    ASSERT_EQ(audio.size(), 27u);
    EXPECT_DOUBLE_EQ(audio.front().value, 20.0);
    EXPECT_FALSE(audio.front().decade);
    EXPECT_DOUBLE_EQ(audio.back().value, 10000.0);
    EXPECT_TRUE(audio.back().decade);
    EXPECT_TRUE(audio[8].decade) << "100";
    EXPECT_NEAR(audio[8].value, 100.0, 1e-9);

    const std::vector<LogLine> small = logLines(0.1, 400.0, decadeBelow(0.1));
    ASSERT_FALSE(small.empty());
    EXPECT_NEAR(small.front().value, 0.1, 1e-12);
    EXPECT_TRUE(small.front().decade);

    // The page's search from 0.0001 finds the same lines.
    const std::vector<LogLine> page = logLines(20.0, 20000.0, 0.0001);
    ASSERT_EQ(page.size(), audio.size());
    for (std::size_t i = 0; i < page.size(); ++i)
        EXPECT_NEAR(page[i].value, audio[i].value, 1e-6 * audio[i].value) << i;

    EXPECT_TRUE(logLines(0.0, 100.0, decadeBelow(0.0)).empty()) << "a bottom of 0 has no decade";
    EXPECT_TRUE(logLines(-5.0, 100.0, 0.0001).empty());
}
