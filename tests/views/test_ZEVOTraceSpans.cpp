// A dense strip redrawn as one vertical span per column: the spans cover
// what the strip's segments covered, joining segments split between their
// two columns, and far-apart vertices keep their segment.
#include "ZEVOTraceSpans.h"
#include "ZEVOTraceVertices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

namespace {

using Segments = std::vector<float>; // x1, y1, x2, y2, ...

Segments spansOf(const std::vector<float>& strip, float joinWidth, float minHeight)
{
    Segments out;
    ZEVOAppendTraceSpans(strip, {joinWidth, minHeight}, out);
    EXPECT_EQ(out.size() % 4, 0u);
    return out;
}

void expectSegments(const Segments& got, const Segments& want, const char* name)
{
    ASSERT_EQ(got.size(), want.size()) << name;
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_FLOAT_EQ(got[i], want[i]) << name << " at " << i;
}

} // namespace

TEST(ZEVOTraceSpans, ColumnsJoinHalfwayAndFarVerticesKeepTheirSegment)
{
    struct Case {
        const char* name;
        std::vector<float> strip;
        Segments want;
    };
    const Case cases[] = {
        // Max then min per column; the rise from 0.1 to 0.6 splits at 0.35.
        {"rising pair", {0, 0.2f, 0, 0.1f, 1, 0.6f, 1, 0.5f}, {0, 0.35f, 0, 0.1f, 1, 0.6f, 1, 0.35f}},
        // Overlapping columns: the join adds nothing.
        {"overlapping", {0, 0.6f, 0, 0.1f, 1, 0.5f, 1, 0.2f}, {0, 0.6f, 0, 0.1f, 1, 0.5f, 1, 0.2f}},
        // A flat trace keeps a pixel's height in every column.
        {"flat", {0, 0.5f, 1, 0.5f, 2, 0.5f}, {0, 0.505f, 0, 0.495f, 1, 0.505f, 1, 0.495f, 2, 0.505f, 2, 0.495f}},
        // Vertices further apart than the join width are drawn as a segment.
        {"far", {0, 0.0f, 5, 1.0f}, {0, 0.0f, 5, 1.0f, 0, 0.005f, 0, -0.005f, 5, 1.005f, 5, 0.995f}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases)
        expectSegments(spansOf(c.strip, 1.5f, 0.01f), c.want, c.name);
}

TEST(ZEVOTraceSpans, SpansCoverEveryRowTheEnvelopeStripCovered)
{
    // Through the min/max envelope: a slow sine, with stretches of noise
    // and of a square wave whose steps fall between columns.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
    std::vector<float> y(6400);
    for (std::size_t i = 0; i < y.size(); ++i) {
        y[i] = 0.5f * std::sin(0.002f * static_cast<float>(i));
        if (i % 1000 < 400)
            y[i] += noise(random);
        else if (i % 1000 >= 700)
            y[i] = (i / 64) % 2 ? 0.8f : -0.8f;
    }
    ZEVOTraceVertexInput in;
    in.lastIndex = static_cast<std::int32_t>(y.size()) - 1;
    in.yData = y.data();
    in.decimation = 64;
    in.envelope = true;
    std::vector<float> strip;
    ZEVOAppendTraceVertices(in, strip);
    const float columnWidth = 64.0f * 2.0f / static_cast<float>(in.lastIndex);
    const Segments spans = spansOf(strip, 1.25f * columnWidth, 0.0f);

    std::map<float, std::pair<float, float>> byColumn;
    for (std::size_t i = 0; i < spans.size(); i += 4) {
        ASSERT_EQ(spans[i], spans[i + 2]) << "every segment is vertical";
        ASSERT_TRUE(byColumn.emplace(spans[i], std::minmax(spans[i + 1], spans[i + 3])).second) << "one per column";
    }
    const auto covered = [&](float x, float value) {
        const auto [lo, hi] = byColumn.at(x);
        return value >= lo - 1e-6f && value <= hi + 1e-6f;
    };
    for (std::size_t i = 0; i + 3 < strip.size(); i += 2) {
        const float x1 = strip[i], y1 = strip[i + 1], x2 = strip[i + 2], y2 = strip[i + 3];
        for (float t = 0.0f; t <= 1.0f; t += 0.0625f) {
            const float v = y1 + t * (y2 - y1);
            EXPECT_TRUE(covered(x1, v) || covered(x2, v)) << "segment " << i / 2 << " at " << t;
        }
        // Each column's share stops at the join's midpoint.
        if (x1 != x2) {
            const float mid = 0.5f * (y1 + y2);
            EXPECT_TRUE(covered(x1, mid) && covered(x2, mid)) << "segment " << i / 2;
        }
    }
}
