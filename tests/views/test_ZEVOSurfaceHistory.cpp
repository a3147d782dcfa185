// The 3-D view's history: the ring, the colour map, the grid offsets and
// the flat map's decimation, against values worked out by hand.
#include "ZEVOSurfaceHistory.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

const ZEVOSurfaceRGB kBackground {0.2f, 0.4f, 0.6f};

// A ring of n columns of `rows` rows with x = column number, y = row.
ZEVOSurfaceHistory ring(int n, int rows)
{
    ZEVOSurfaceHistory h;
    // The size is set before the axes and the map because a changed size makes new buffers. No
    // column is appended here, so the returned ring is sized but empty.
    h.setDataBufferSize(n, rows, kBackground);
    std::vector<float> x(n);
    std::vector<float> y(rows);
    for (int i = 0; i < n; ++i)
        x[i] = static_cast<float>(i);
    for (int r = 0; r < rows; ++r)
        y[r] = static_cast<float>(r);
    h.setXData(x.data(), n);
    h.setYData(y.data(), rows);
    h.setColorMap(ZEVOSurfaceHistory::colorScheme(0, kBackground));
    return h;
}

// Every row has the same value, which lets a test recognise a whole column by its z.
std::vector<float> column(float value, int rows) { return std::vector<float>(rows, value); }

ZEVOSurfaceRGBA colorOf(const ZEVOSurfaceHistory& h, float value)
{
    // The alpha of 77 must come back unchanged, as computeColorBuffer sets only red, green and
    // blue. A 9 in the result would be a channel it failed to write.
    ZEVOSurfaceRGBA out {9, 9, 9, 77};
    h.computeColorBuffer(&out, &value, 1, 1);
    return out;
}

} // namespace

// Offsets count from the oldest column, whatever storage column it occupies, and x belongs to the
// offset rather than to the data. Readers therefore go through columnForOffset and xForOffset
// instead of indexing the storage themselves.
TEST(ZEVOSurfaceHistory, AppendingPastTheRingKeepsTheNewestOldestFirst)
{
    const int n = 5;
    const int rows = 3;
    ZEVOSurfaceHistory h = ring(n, rows);
    // 2n + 3 columns, each holding its own number / 100.
    for (int i = 0; i < 2 * n + 3; ++i) {
        const std::vector<float> c = column(i / 100.0f, rows);
        ASSERT_TRUE(h.appendZData(c.data(), rows));
    }
    EXPECT_EQ(h.numColumns(), n);
    EXPECT_EQ(h.dataLength(), n * rows);
    // 13 columns into 5: the newest are 8 ... 12, the oldest sits at offset 0.
    for (int k = 0; k < n; ++k) {
        const ZEVOSurfaceVertex* v = h.columnForOffset(k);
        ASSERT_NE(v, nullptr);
        for (int r = 0; r < rows; ++r)
            EXPECT_FLOAT_EQ(v[r].z, (2 * n + 3 - n + k) / 100.0f) << "offset " << k << " row " << r;
        // Drawn at x[k], whatever storage column it is in.
        EXPECT_FLOAT_EQ(h.xForOffset(k), static_cast<float>(k));
    }
    // In a full ring the next column to write is also the oldest. Here 13 % 5 = 3: storage column
    // 3 holds column 8 and is the one the next append replaces.
    EXPECT_EQ(h.firstColumnIndex(), (2 * n + 3) % n);
    EXPECT_EQ(h.nextColumnIndex(), (2 * n + 3) % n);
}

// Until the ring is full nothing has wrapped, so offset and storage column are the same number,
// even for offset 3, which has no data yet.
TEST(ZEVOSurfaceHistory, PartlyFilledRingStartsAtStorageZero)
{
    ZEVOSurfaceHistory h = ring(4, 2);
    const std::vector<float> c = column(0.25f, 2);
    h.appendZData(c.data(), 2);
    h.appendZData(c.data(), 2);
    EXPECT_EQ(h.numColumns(), 2);
    EXPECT_EQ(h.firstColumnIndex(), 0);
    EXPECT_EQ(h.nextColumnIndex(), 2);
    EXPECT_EQ(h.storageColumn(3), 3);
}

TEST(ZEVOSurfaceHistory, AWrongLengthColumnChangesNothing)
{
    ZEVOSurfaceHistory h = ring(3, 4);
    const std::vector<float> good = column(0.1f, 4);
    h.appendZData(good.data(), 4);
    const ZEVOSurfaceHistory before = h;
    for (int length : {0, 3, 5}) {
        // The buffer always has 5 values, as many as the longest length tried, so even a wrongly
        // accepted call would not read past its end.
        const std::vector<float> bad = column(0.4f, 5);
        EXPECT_FALSE(h.appendZData(bad.data(), length));
    }
    EXPECT_FALSE(h.appendZData(nullptr, 4));
    EXPECT_EQ(h.numColumns(), before.numColumns());
    EXPECT_EQ(h.nextColumnIndex(), before.nextColumnIndex());
    // A refused append must leave the counter alone too, or a drawing that watches it would take
    // the history as changed.
    EXPECT_EQ(h.generation(), before.generation());
    // Compares the whole storage of 3 x 4 = 12 vertices, not just the filled column, so a stray
    // write into an unused column shows as well.
    for (int i = 0; i < h.vertexBufferLength(); ++i) {
        EXPECT_EQ(h.vertices()[i].z, before.vertices()[i].z);
        EXPECT_EQ(h.colors()[i], before.colors()[i]);
    }
}

// A drawing that kept its columns redraws only the appended ones, so
// every other change must move the layout counter as well.
TEST(ZEVOSurfaceHistory, OnlyAppendsLeaveTheLayoutAsItWas)
{
    ZEVOSurfaceHistory h = ring(3, 4);
    const std::vector<float> z = column(0.1f, 4);
    const std::vector<float> x {0.0f, 1.0f, 2.0f};
    const std::vector<float> y {0.0f, 1.0f, 2.0f, 3.0f};
    const std::vector<float> whole(12, 0.2f);
    std::uint64_t layout = h.layoutGeneration();
    // Five appends into three columns go past the wrap: the fourth and fifth replace old columns,
    // and that still counts as an append and not as a layout change.
    for (int i = 0; i < 5; ++i) {
        const std::uint64_t g = h.generation();
        ASSERT_TRUE(h.appendZData(z.data(), 4));
        EXPECT_EQ(h.generation(), g + 1);
        EXPECT_EQ(h.layoutGeneration(), layout);
    }
    // The changes run in this order on the same history. The new size comes last because the x and
    // whole-history data above are made for 3 columns and would not match 5.
    const std::vector<std::pair<const char*, std::function<void()>>> changes {
        {"same size", [&] { h.setDataBufferSize(3, 4, kBackground); }},
        {"x", [&] { h.setXData(x.data(), 3); }},
        {"y", [&] { h.setYData(y.data(), 4); }},
        {"whole history", [&] { h.setZData(whole.data(), 3, 4, 4); }},
        {"first column", [&] { h.setFirstColumnIndex(1); }},
        {"colour map", [&] { h.setColorMap(ZEVOSurfaceHistory::colorScheme(1, kBackground)); }},
        {"new size", [&] { h.setDataBufferSize(5, 4, kBackground); }},
    };
    for (const auto& [name, change] : changes) {
        // Both counters are read afresh for each change, so each one has to move them by itself
        // and cannot pass on an earlier step's increase.
        const std::uint64_t g = h.generation();
        change();
        EXPECT_GT(h.generation(), g) << name;
        EXPECT_GT(h.layoutGeneration(), layout) << name;
        layout = h.layoutGeneration();
    }
}

// The return value tells the two cases apart: true when the size is unchanged and the buffers are
// only cleared, false when they are replaced. Clearing resets z and colours but not the ring
// position, so the column count stays 2.
TEST(ZEVOSurfaceHistory, TheSameSizeClearsToTheBackgroundAndKeepsTheRing)
{
    ZEVOSurfaceHistory h = ring(3, 2);
    const std::vector<float> c = column(0.5f, 2);
    h.appendZData(c.data(), 2);
    h.appendZData(c.data(), 2);
    EXPECT_TRUE(h.setDataBufferSize(3, 2, kBackground));
    EXPECT_EQ(h.numColumns(), 2);
    EXPECT_EQ(h.nextColumnIndex(), 2);
    // 0.2, 0.4, 0.6 times 255, truncated: 51, 102, 153.
    for (int i = 0; i < h.vertexBufferLength(); ++i) {
        EXPECT_EQ(h.vertices()[i].z, 0.0f);
        EXPECT_EQ(h.colors()[i], (ZEVOSurfaceRGBA {51, 102, 153, 255}));
    }
    // Another size: new buffers, an empty ring.
    EXPECT_FALSE(h.setDataBufferSize(2, 2, kBackground));
    EXPECT_EQ(h.numColumns(), 0);
    EXPECT_EQ(h.vertexBufferLength(), 4);
}

TEST(ZEVOSurfaceHistory, WholeHistoriesDenseAndStrided)
{
    ZEVOSurfaceHistory h;
    const float dense[] = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
    // The arguments after the data are columns, rows and the distance between column starts. An
    // empty history takes its size from them, and column 2, row 1 is value 2 x 2 + 1 = 5, which is
    // 0.5.
    h.setZData(dense, 3, 2, 2);
    EXPECT_EQ(h.xBufferLength(), 3);
    EXPECT_EQ(h.yBufferLength(), 2);
    EXPECT_EQ(h.numColumns(), 3);
    EXPECT_FLOAT_EQ(h.vertexAt(2, 1)->z, 0.5f);
    // Columns of 3 values of which the first 2 are taken.
    const float strided[] = {0.1f, 0.2f, 9.0f, 0.3f, 0.4f, 9.0f};
    // With a distance of 3, column 1 starts at value 3, which is 0.3. The 9.0 entries are padding
    // and must not reach the vertices. The buffers also shrink from 3 columns to 2.
    h.setZData(strided, 2, 2, 3);
    EXPECT_EQ(h.xBufferLength(), 2);
    EXPECT_FLOAT_EQ(h.vertexAt(1, 0)->z, 0.3f);
    EXPECT_FLOAT_EQ(h.vertexAt(1, 1)->z, 0.4f);
    // Zero columns or zero rows make the call do nothing, so the generation stays the same.
    const std::uint64_t g = h.generation();
    h.setZData(strided, 0, 2, 3);
    h.setZData(strided, 2, 0, 3);
    EXPECT_EQ(h.generation(), g);
}

// Values between two division points are interpolated for each channel and truncated, not rounded.
// Values outside the points take the colour of the nearest end.
TEST(ZEVOSurfaceHistory, ColourMapAtBetweenAndBeyondTheDivisionPoints)
{
    const ZEVOSurfaceHistory h = ring(2, 2);
    // Scheme 0: blue, cyan, green, yellow, red at -0.5, -0.25, 0, 0.25, 0.5.
    struct Case {
        float value;
        ZEVOSurfaceRGBA expected;
    };
    const Case cases[] = {
        {-0.9f, {0, 0, 255, 77}},
        {-0.5f, {0, 0, 255, 77}},
        {-0.25f, {0, 255, 255, 77}},
        {0.0f, {0, 255, 0, 77}},
        {0.25f, {255, 255, 0, 77}},
        {0.5f, {255, 0, 0, 77}},
        {0.7f, {255, 0, 0, 77}},
        // Halfway from blue to cyan: green (255 - 0) / 0.25 x -0.375 + (255 -
        // -0.25 x 1020) = -382.5 + 510 = 127.5 -> 127.
        {-0.375f, {0, 127, 255, 77}},
        // A tenth of the way from green to yellow: red 1020 x 0.025 + 0 = 25.5 -> 25.
        {0.025f, {25, 255, 0, 77}},
        // Three quarters from yellow to red: green -1020 x 0.4375 + 510 = 63.75 -> 63.
        {0.4375f, {255, 63, 0, 77}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(colorOf(h, c.value), c.expected) << c.value;

    ZEVOSurfaceHistory grey = ring(2, 2);
    // Scheme 1 rises from black at -0.5 to white at 0.5, so 0 gives 127.5, cut to 127. Scheme 2
    // below runs the other way.
    grey.setColorMap(ZEVOSurfaceHistory::colorScheme(1, kBackground));
    EXPECT_EQ(colorOf(grey, -0.5f), (ZEVOSurfaceRGBA {0, 0, 0, 77}));
    EXPECT_EQ(colorOf(grey, 0.0f), (ZEVOSurfaceRGBA {127, 127, 127, 77}));
    EXPECT_EQ(colorOf(grey, 1.0f), (ZEVOSurfaceRGBA {255, 255, 255, 77}));
    grey.setColorMap(ZEVOSurfaceHistory::colorScheme(2, kBackground));
    EXPECT_EQ(colorOf(grey, -0.5f), (ZEVOSurfaceRGBA {255, 255, 255, 77}));
    // (0 - 255) / 1 x 0.25 + (0 - 0.5 x -255) = 63.75 -> 63.
    EXPECT_EQ(colorOf(grey, 0.25f), (ZEVOSurfaceRGBA {63, 63, 63, 77}));
    EXPECT_EQ(colorOf(grey, 0.5f), (ZEVOSurfaceRGBA {0, 0, 0, 77}));
}

TEST(ZEVOSurfaceHistory, SchemeThreeIsOneColourForEveryValue)
{
    ZEVOSurfaceHistory h = ring(2, 2);
    ASSERT_TRUE(h.setColorMap(ZEVOSurfaceHistory::colorScheme(3, kBackground)));
    EXPECT_EQ(h.colorMap().size(), 1u);
    for (float v : {-3.0f, -0.5f, 0.0f, 0.12f, 0.5f, 8.0f})
        EXPECT_EQ(colorOf(h, v), (ZEVOSurfaceRGBA {51, 102, 153, 77})) << v;
    // An empty map is refused and the one in use stays, so there is always at least one point to
    // colour from.
    EXPECT_FALSE(h.setColorMap({}));
    EXPECT_EQ(h.colorMap().size(), 1u);
    // Any unknown scheme is scheme 0.
    EXPECT_EQ(ZEVOSurfaceHistory::colorScheme(17, kBackground), ZEVOSurfaceHistory::colorScheme(0, kBackground));
}

TEST(ZEVOSurfaceHistory, AppendedColumnsAreColouredAndKeepTheirAlpha)
{
    ZEVOSurfaceHistory h = ring(2, 3);
    const float values[] = {-0.5f, 0.0f, 0.5f};
    h.appendZData(values, 3);
    EXPECT_EQ(h.colorsForOffset(0)[0], (ZEVOSurfaceRGBA {0, 0, 255, 255}));
    EXPECT_EQ(h.colorsForOffset(0)[1], (ZEVOSurfaceRGBA {0, 255, 0, 255}));
    EXPECT_EQ(h.colorsForOffset(0)[2], (ZEVOSurfaceRGBA {255, 0, 0, 255}));
    // A new map recolours the columns already stored: the 0.5 row turns from red to white without
    // another append.
    h.setColorMap(ZEVOSurfaceHistory::colorScheme(1, kBackground));
    EXPECT_EQ(h.colorsForOffset(0)[2], (ZEVOSurfaceRGBA {255, 255, 255, 255}));
}

// Up to 11 columns each get an entry. Beyond that there are 11 entries spread from the first
// column to the last. The row table has 11 entries whatever the row count, so short columns repeat
// rows.
TEST(ZEVOSurfaceHistory, GridOffsetTables)
{
    struct Case {
        int n;
        std::vector<int> x;
    };
    const Case cases[] = {
        {1, {0}},
        {5, {0, 1, 2, 3, 4}},
        {11, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        // (96 k / 10) rounded: 0, 9.6, 19.2, 28.8, 38.4, 48, 57.6, 67.2, 76.8, 86.4, 96.
        {97, {0, 10, 19, 29, 38, 48, 58, 67, 77, 86, 96}},
    };
    for (const Case& c : cases) {
        const ZEVOSurfaceHistory h = ring(c.n, 2);
        EXPECT_EQ(h.xIdxOffsets(), c.x) << c.n;
    }
    // Rows: n k / 10 rounded for k < 10, then n - 1. For 25: 0, 2.5 -> 3, 5,
    // 7.5 -> 8, 10, 12.5 -> 13, 15, 17.5 -> 18, 20, 22.5 -> 23, 24.
    EXPECT_EQ(ring(3, 25).yIdxOffsets(), (std::vector<int> {0, 3, 5, 8, 10, 13, 15, 18, 20, 23, 24}));
    // Short columns never name a row past the last.
    EXPECT_EQ(ring(3, 2).yIdxOffsets(), (std::vector<int> {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}));
    // With one row, k = 5 would round 0.5 up to row 1, so the cap at the last row is what keeps it
    // at 0.
    EXPECT_EQ(ring(3, 1).yIdxOffsets(), (std::vector<int> {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(ZEVOSurfaceHistory, FlatDecimation)
{
    // Nothing is appended, so the ratios come from the ring's full size and not from the columns
    // filled so far.
    ZEVOSurfaceHistory h = ring(940, 1025);
    // Off: both 1.
    EXPECT_FALSE(h.updateDecimationFactors(false, 1.0f, 1.0f, 1.0f, 400.0f, 300.0f));
    EXPECT_EQ(h.horizontalDecimation(), 1u);
    // 940 / 400 = 2.35 -> 2; 1025 / 300 = 3.42 -> 3.
    EXPECT_TRUE(h.updateDecimationFactors(true, 1.0f, 1.0f, 1.0f, 400.0f, 300.0f));
    // The ratios are truncated, so slightly more columns and rows are kept than there are pixels.
    // The call returns true only when a factor changed, which is why repeating it gives false.
    EXPECT_EQ(h.horizontalDecimation(), 2u);
    EXPECT_EQ(h.verticalDecimation(), 3u);
    EXPECT_FALSE(h.updateDecimationFactors(true, 1.0f, 1.0f, 1.0f, 400.0f, 300.0f));
    // A threshold at or above the ratio keeps every column.
    EXPECT_TRUE(h.updateDecimationFactors(true, 3.5f, 1.0f, 1.0f, 400.0f, 300.0f));
    // 3.5 is above both 2.35 and 3.42, so both factors fall back to 1, and that change is reported
    // as true.
    EXPECT_EQ(h.horizontalDecimation(), 1u);
    EXPECT_EQ(h.verticalDecimation(), 1u);
    // Zoomed in by 4: 940 x 0.25 / 400 < 1.
    h.updateDecimationFactors(true, 1.0f, 0.25f, 0.25f, 400.0f, 300.0f);
    // The ratio is about 0.59 here, and the factor must not fall to 0, since it is the step
    // between the columns drawn.
    EXPECT_EQ(h.horizontalDecimation(), 1u);

    ZEVOSurfaceHistory small = ring(7, 5);
    small.updateDecimationFactors(true, 1.0f, 1.0f, 1.0f, 3.0f, 2.0f); // 7 / 3 -> 2, 5 / 2 -> 2
    // Every second index is taken, starting at 0. The last column and row are included here
    // because 6 and 4 are multiples of the step.
    EXPECT_EQ(small.flatColumns(), (std::vector<int> {0, 2, 4, 6}));
    EXPECT_EQ(small.flatRows(), (std::vector<int> {0, 2, 4}));
}
