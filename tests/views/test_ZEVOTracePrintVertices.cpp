// The printed line strip of a trace: the on-screen vertices with the page's
// own start of the envelope form and its floor at world Y -2, worked out
// by hand for small traces.
#include "ZEVOTracePrintVertices.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

constexpr float kFarBelow = -1e30f;

struct PrintCase {
    const char* name;
    std::vector<float> y;
    std::vector<float> x; // empty: none
    std::uint32_t decimation;
    bool envelope;
    bool logScaleX;
    std::vector<float> expected; // x, y pairs
};

} // namespace

TEST(ZEVOTracePrintVertices, FormsStartAtTheirFirstPointAndFloorEverySegmentAtMinusTwo)
{
    const float third = 2.0f / 3.0f;
    const std::vector<PrintCase> cases = {
        // Every sample (the last once more, as on screen); the first point
        // keeps its value, later ones stop at -2.
        {"sampled",
         {kFarBelow, 0.5f, kFarBelow, 1.0f, -3.0f},
         {},
         1,
         false,
         false,
         {0.0f, kFarBelow, 0.5f, 0.5f, 1.0f, -2.0f, 1.5f, 1.0f, 2.0f, -2.0f, 2.0f, -2.0f}},
        // Envelope of pairs without X data: from (0, y0) straight to the first
        // group's maximum and minimum at X = 2 steps, no stroke at X = 0.
        {"envelope",
         {1.0f, -5.0f, 0.5f, 0.2f, 0.8f},
         {},
         2,
         true,
         false,
         {0.0f, 1.0f, 1.0f, 1.0f, 1.0f, -2.0f, 2.0f, 0.5f, 2.0f, 0.2f, 2.0f, 0.8f}},
        // With X positions the envelope starts as on screen, floored.
        {"envelope with X",
         {1.0f, -5.0f, 0.5f, 0.2f, 0.8f},
         {0.0f, 0.1f, 0.4f, 0.9f, 2.0f},
         2,
         true,
         false,
         {0.0f, 1.0f, 0.4f, 1.0f, 0.4f, -2.0f, 2.0f, 0.5f, 2.0f, 0.2f, 2.0f, 0.8f}},
        // Logarithmic sampled form: the column points are real samples and
        // keep their values; only the closing point is floored.
        {"log sampled",
         {0.0f, kFarBelow, 0.5f, kFarBelow},
         {0.0f, third, 2.0f * third, 2.0f},
         1,
         false,
         true,
         {0.0f, 0.0f, third, kFarBelow, 2.0f * third, 0.5f, 2.0f, -2.0f}},
        // Fewer than two samples draw nothing.
        {"one sample", {1.0f}, {}, 1, false, false, {}},
    };
    for (const PrintCase& c : cases) {
        SCOPED_TRACE(c.name);
        ZEVOTraceVertexInput in;
        in.lastIndex = static_cast<std::int32_t>(c.y.size()) - 1;
        in.yData = c.y.data();
        in.xData = c.x.empty() ? nullptr : c.x.data();
        in.decimation = c.decimation;
        in.envelope = c.envelope;
        in.logScaleX = c.logScaleX;
        std::vector<float> out = {7.0f, 7.0f}; // earlier content stays
        ZEVOAppendPrintTraceVertices(in, out);
        ASSERT_EQ(out.size(), c.expected.size() + 2);
        EXPECT_EQ(out[0], 7.0f);
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_FLOAT_EQ(out[i + 2], c.expected[i]) << "at " << i;
    }
}

TEST(ZEVOTracePrintVertices, AZoomedViewStillPrintsTheWholeTrace)
{
    std::vector<float> y(100, 0.5f);
    ZEVOTraceVertexInput in;
    in.lastIndex = 99;
    in.yData = y.data();
    in.cullToVisible = true;
    in.visibleMinX = 0.9f;
    in.visibleMaxX = 1.1f;
    std::vector<float> out;
    ZEVOAppendPrintTraceVertices(in, out);
    ASSERT_EQ(out.size(), 202u);
    EXPECT_FLOAT_EQ(out.front(), 0.0f);
    EXPECT_FLOAT_EQ(out[out.size() - 2], 2.0f);
}
