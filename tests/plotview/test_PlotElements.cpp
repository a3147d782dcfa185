// The plot elements as data holders: defaults, the trace's length rules and
// the clamping of cursor indices.
#include "ZEVOCursor.h"
#include "ZEVOPathLabel.h"
#include "ZEVORegionElement.h"
#include "ZEVOTrace.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

// Exercises the plot elements as plain objects, without drawing them. A trace tracks its buffer
// length, the number of valid samples in it and two cursor indices, and most tests check that
// these stay consistent when one of them changes. Shrinking the buffer pulls the cursors back,
// while reads through a bad index or missing storage answer 0. The ramp helper gives sample i the
// value i + 1, so a 0 read back cannot be mistaken for one of its samples.
std::vector<float> ramp(std::size_t n)
{
    std::vector<float> v(n);
    std::iota(v.begin(), v.end(), 1.0f);
    return v;
}

} // namespace

TEST(PlotElements, NewTracesAreVisibleAndOtherElementsHidden)
{
    EXPECT_TRUE(ZEVOTrace().shouldDraw());
    EXPECT_TRUE(ZEVOTrace(16).shouldDraw());
    EXPECT_FALSE(ZEVOCursor().shouldDraw());
    EXPECT_FALSE(ZEVORegionElement().shouldDraw());
    EXPECT_FALSE(ZEVOPathLabel().shouldDraw());

    ZEVOCursor cursor;
    EXPECT_DOUBLE_EQ(cursor.pathWidth(), 1.0);
    EXPECT_EQ(cursor.pathColor(), QColor::fromRgbF(0, 0, 0));
    EXPECT_TRUE(cursor.drawHorizontalBar());
    EXPECT_EQ(ZEVORegionElement().regionColor(), QColor::fromRgbF(0, 1, 1));
}

TEST(PlotElements, OpacityIsClampedBelowAndBecomesTheColoursAlpha)
{
    ZEVOCursor cursor;
    cursor.setPathColor(QColor::fromRgbF(1, 0, 0));
    cursor.setPathOpacity(-0.5);
    EXPECT_EQ(cursor.pathColor().alphaF(), 0.0f);
    EXPECT_DOUBLE_EQ(cursor.pathOpacity(), 0.0);
    cursor.setPathOpacity(0.25);
    // QColor keeps 16 bits a component.
    EXPECT_NEAR(cursor.pathColor().alphaF(), 0.25f, 1e-4);
    // Read back from the colour, whatever was stored before.
    cursor.setPathColor(QColor::fromRgbF(0, 1, 0, 0.5f));
    EXPECT_NEAR(cursor.pathOpacity(), 0.5, 1e-4);
    // A colour in another model answers in RGB.
    cursor.setPathColor(QColor::fromHsvF(0.0f, 1.0f, 1.0f));
    EXPECT_EQ(cursor.pathColor().spec(), QColor::Rgb);
}

TEST(PlotElements, SetCursorIndexClampsToTheValidLength)
{
    struct Case {
        std::size_t length;
        std::size_t index;
        std::size_t stored;
    };
    // Ten samples end at index 9, so 25 is stored as 9. An empty trace stores 0, because length −
    // 1 would wrap round to a huge unsigned index.
    for (const Case& c : {Case {0, 5, 0}, Case {10, 25, 9}, Case {10, 9, 9}, Case {10, 3, 3}}) {
        const std::vector<float> y(c.length, 1.0f);
        ZEVOTrace trace(y.data(), c.length);
        trace.setCursorIndex(c.index, 0);
        trace.setCursorIndex(c.index, 7);
        EXPECT_EQ(trace.cursorIndex1(), c.stored) << c.length << " " << c.index;
        EXPECT_EQ(trace.cursorIndex2(), c.stored) << "any non-zero cursor is cursor 2";
    }
}

TEST(PlotElements, ShrinkingTheBufferClampsBothCursors)
{
    const std::vector<float> y = ramp(1000);
    ZEVOTrace trace(y.data(), y.size());
    trace.setCursorIndex1(900);
    trace.setCursorIndex2(950);
    trace.setTraceBufferLength(500);
    // Both indices lay beyond the new end and land on the last kept sample, 500 − 1.
    EXPECT_EQ(trace.cursorIndex1(), 499u);
    EXPECT_EQ(trace.cursorIndex2(), 499u);
    EXPECT_LE(trace.traceLength(), 500u);
    EXPECT_EQ(trace.traceBufferLength(), 500u);
    EXPECT_FLOAT_EQ(trace.yPointForCursor(0), 500.0f) << "the kept samples stay";

    // The same length again changes nothing, cursor indices included.
    trace.setCursorIndex1(10);
    trace.setTraceBufferLength(500);
    EXPECT_EQ(trace.cursorIndex1(), 10u);
    EXPECT_EQ(trace.traceLength(), 500u);

    // Shrinking to nothing takes the same care as an empty trace: the cursor goes to 0 and not to
    // length − 1.
    trace.setTraceBufferLength(0);
    EXPECT_EQ(trace.cursorIndex1(), 0u);
    EXPECT_EQ(trace.traceLength(), 0u);
}

TEST(PlotElements, GrowingKeepsSamplesAndFillsZeros)
{
    const std::vector<float> y = ramp(4);
    ZEVOTrace trace(y.data(), y.size());
    // A valid length beyond the storage enlarges the storage too, here from 4 to 8, so the valid
    // length never exceeds the buffer.
    trace.setTraceLength(8);
    ASSERT_EQ(trace.traceBufferLength(), 8u);
    const std::vector<float> expected {1, 2, 3, 4, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<float>(trace.traceYPoints(), trace.traceYPoints() + 8), expected);
    // Growing the storage gives the trace X storage (its pointer is set);
    // a rebuild without X samples takes it away again.
    EXPECT_NE(trace.traceXPoints(), nullptr);
    trace.setXPoints(nullptr, 8);
    EXPECT_EQ(trace.traceXPoints(), nullptr);
}

TEST(PlotElements, WithoutXSamplesEveryXReadsZero)
{
    const std::vector<float> y = ramp(6);
    // The same ramp serves as X and Y, so the X at index 4 is 5.
    ZEVOTrace trace(y.data(), y.data(), y.size());
    trace.setCursorIndex(4, 0);
    EXPECT_FLOAT_EQ(trace.xPointForCursor(0), 5.0f);
    EXPECT_FLOAT_EQ(trace.xPointAtIndex(5), 6.0f);
    // Index 6 is the first one after the six valid samples.
    EXPECT_FLOAT_EQ(trace.xPointAtIndex(6), 0.0f) << "past the valid length";

    // The trace is enlarged first so that its X storage has a known size of 64. Dropping the X
    // samples then clears only the pointer, so code must test traceXPoints, and not the size of
    // traceXData, to learn whether X samples exist.
    trace.setTraceBufferLength(64);
    trace.setXPoints(nullptr, 0);
    EXPECT_EQ(trace.traceXPoints(), nullptr);
    EXPECT_FLOAT_EQ(trace.xPointForCursor(0), 0.0f);
    EXPECT_FLOAT_EQ(trace.xPointAtIndex(2), 0.0f);
    EXPECT_EQ(trace.traceXData().size(), 64u) << "the storage stays allocated";

    // A plain trace has no samples at all to read.
    ZEVOTrace empty;
    // No storage means a null pointer, so callers that read samples directly have to check it;
    // yPointForCursor answers 0 by itself.
    EXPECT_EQ(empty.traceYPoints(), nullptr);
    EXPECT_FLOAT_EQ(empty.yPointForCursor(1), 0.0f);
}

TEST(PlotElements, RebuildForNewDataOfAnotherLength)
{
    const std::vector<float> y = ramp(300);
    // Constructing with a count alone leaves no valid samples and no X samples; both have to be
    // supplied later.
    ZEVOTrace trace(100);
    EXPECT_EQ(trace.traceLength(), 0u);
    EXPECT_EQ(trace.traceXPoints(), nullptr);
    const std::vector<float> x = ramp(300);
    // The storage is enlarged before samples are handed over, so that all 300 have room. Reading
    // index 299 back in both X and Y shows that nothing was cut at the old length of 100.
    trace.setTraceBufferLength(300);
    trace.setXPoints(x.data(), 300);
    trace.setTraceLength(300);
    trace.setYPoints(y.data(), 300);
    EXPECT_FLOAT_EQ(trace.xPointAtIndex(299), 300.0f);
    EXPECT_FLOAT_EQ(trace.traceYPoints()[299], 300.0f);
    // An unclamped index past the storage reads 0 instead of memory.
    trace.setCursorIndex2(100000);
    EXPECT_FLOAT_EQ(trace.yPointForCursor(1), 0.0f);
}
