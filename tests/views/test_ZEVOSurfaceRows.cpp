// The rows the 3-D surface keeps: how many for a given screen span, that
// every peak and dip survives, and that crowded logarithmic rows thin out
// while spread ones stay.
#include "ZEVOSurfaceRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

std::vector<float> evenRows(int n)
{
    std::vector<float> y(static_cast<std::size_t>(n));
    for (int r = 0; r < n; ++r)
        y[static_cast<std::size_t>(r)] = -1.0f + 2.0f * static_cast<float>(r) / static_cast<float>(n - 1);
    return y;
}

std::vector<ZEVOSurfaceVertex> column(const std::vector<float>& y, float z = 0.0f)
{
    std::vector<ZEVOSurfaceVertex> c(y.size());
    for (std::size_t r = 0; r < y.size(); ++r)
        c[r] = {0.0f, y[r], z, 1.0f};
    return c;
}

std::vector<int> kept(const std::vector<ZEVOSurfaceVertex>& c, const std::vector<int>& runs)
{
    std::vector<int> out(static_cast<std::size_t>(ZEVOSurfaceRows::keptCount(runs)), -1);
    ZEVOSurfaceRows::keptRows(c.data(), runs, out.data());
    return out;
}

TEST(SurfaceRows, RowsKeptForTheSpanOnScreen)
{
    // 1025 even rows over y -1 ... 1; cells of two pixels, each keeping
    // two rows, plus the first and the last row on their own. Worked out
    // by hand: 1023 inner rows in cells of 1023 / (span / 2) rows.
    struct Case {
        double pixels;
        int kept;
    };
    const Case cases[] = {
        {0.0, 1025}, // no span known: every row
        {NAN, 1025},          {INFINITY, 1025}, {4096.0, 1025}, // rows further apart than a pixel
        {1024.0, 1025}, // two rows a cell: both kept
        {512.0, 2 + 2 * 256}, // four rows a cell: cells of 4 from row 1, the last short
        {100.0, 2 + 2 * 50},  {2.0, 2 + 2}, // one cell between the ends
    };
    const std::vector<float> y = evenRows(1025);
    for (const Case& c : cases) {
        const float cell = ZEVOSurfaceRows::cellHeight(y.front(), y.back(), c.pixels);
        const std::vector<int> runs = ZEVOSurfaceRows::runs(y.data(), 1025, cell);
        EXPECT_EQ(ZEVOSurfaceRows::keptCount(runs), c.kept) << c.pixels << " pixels";
        const std::vector<int> rows = kept(column(y), runs);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.front(), 0);
        EXPECT_EQ(rows.back(), 1024);
        for (std::size_t i = 1; i < rows.size(); ++i)
            ASSERT_LE(rows[i - 1], rows[i]) << c.pixels << " pixels, kept row " << i;
    }
}

TEST(SurfaceRows, PeaksAndDipsSurvive)
{
    const std::vector<float> y = evenRows(1025);
    std::vector<ZEVOSurfaceVertex> c = column(y, -0.3f);
    // A one-row peak and dip, and a peak beside a dip in one cell.
    for (auto [row, z] : {std::pair {517, 0.45f}, {300, -0.5f}, {801, 0.2f}, {802, -0.4f}})
        c[static_cast<std::size_t>(row)].z = z;
    const float cell = ZEVOSurfaceRows::cellHeight(y.front(), y.back(), 64.0);
    const std::vector<int> runs = ZEVOSurfaceRows::runs(y.data(), 1025, cell);
    ASSERT_LT(ZEVOSurfaceRows::keptCount(runs), 100);
    const std::vector<int> rows = kept(c, runs);
    for (int row : {517, 300, 801, 802})
        EXPECT_NE(std::find(rows.begin(), rows.end(), row), rows.end()) << "row " << row;
}

TEST(SurfaceRows, ACellOnASlopeKeepsItsEndAlone)
{
    // Runs {0}, {1 2 3}, {4 5 6}, {7 8 9}, {10}.
    const std::vector<int> runs {0, 1, 4, 7, 10, 11};
    const auto keptOf = [&](std::vector<float> z) {
        std::vector<ZEVOSurfaceVertex> c(z.size());
        for (std::size_t r = 0; r < z.size(); ++r)
            c[r].z = z[r];
        return kept(c, runs);
    };
    // Rising all the way: each cell's last row, twice.
    EXPECT_EQ(keptOf({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), (std::vector<int> {0, 3, 3, 6, 6, 9, 9, 10}));
    // Level: the same.
    EXPECT_EQ(keptOf(std::vector<float>(11, 0.25f)), (std::vector<int> {0, 3, 3, 6, 6, 9, 9, 10}));
    // A peak at row 4, the first of a falling cell: the cell is falling
    // but the surface came rising, so row 4 stays with the cell's low.
    EXPECT_EQ(keptOf({0, 1, 2, 3, 9, 5, 4, 3, 2, 1, 0}), (std::vector<int> {0, 3, 3, 4, 6, 9, 9, 10}));
    // A dip inside a cell keeps both its extremes.
    EXPECT_EQ(keptOf({5, 5, 1, 5, 5, 5, 5, 5, 5, 5, 5}), (std::vector<int> {0, 1, 2, 6, 6, 9, 9, 10}));
}

TEST(SurfaceRows, LogarithmicRowsThinOnlyWhereTheyCrowd)
{
    // Row r of 1024 at log10(r + 1): the lowest rows lie far apart, the
    // top ones within a small part of a pixel of each other.
    constexpr int kRows = 1024;
    std::vector<float> y(kRows);
    for (int r = 0; r < kRows; ++r)
        y[static_cast<std::size_t>(r)] = static_cast<float>(std::log10(r + 1.0));
    const float cell = ZEVOSurfaceRows::cellHeight(y.front(), y.back(), 300.0);
    const std::vector<int> runs = ZEVOSurfaceRows::runs(y.data(), kRows, cell);
    // Rows more than a cell apart stay runs of one.
    for (int r = 0; r < 30 && (y[r + 1] - y[r]) > cell; ++r)
        EXPECT_EQ(ZEVOSurfaceRows::runLength(runs, r), 1) << "row " << r;
    EXPECT_GT(ZEVOSurfaceRows::runLength(runs, 900), 8);
    EXPECT_LE(ZEVOSurfaceRows::keptCount(runs), 300 + 2);
}

TEST(SurfaceRows, KeptIndexOfARow)
{
    // Runs: {0}, {1, 2, 3}, {4}, {5}: kept indexes 0 | 1, 2 | 3 | 4.
    const std::vector<int> runs {0, 1, 4, 5, 6};
    EXPECT_EQ(ZEVOSurfaceRows::keptCount(runs), 5);
    const int first[] = {0, 1, 1, 1, 3, 4};
    const int length[] = {1, 3, 3, 3, 1, 1};
    for (int row = 0; row < 6; ++row) {
        EXPECT_EQ(ZEVOSurfaceRows::keptIndexOfRow(runs, row), first[row]) << row;
        EXPECT_EQ(ZEVOSurfaceRows::runLength(runs, row), length[row]) << row;
    }
    EXPECT_EQ(ZEVOSurfaceRows::runLength(runs, 6), 0);
    EXPECT_EQ(ZEVOSurfaceRows::runLength(runs, -1), 0);
}

} // namespace
