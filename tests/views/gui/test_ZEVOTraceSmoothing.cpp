// Which primitives of a frame the trace view draws anti-aliased: sparse
// traces, the grid and the cursors, never a trace denser than about a
// vertex per column, whether decimated to its envelope or not. A dense
// trace is drawn as vertical spans, a sparse one as its strip.
#include "TestSignals.h"
#include "TraceViewTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace viewtest;

namespace {

class TraceSmoothing : public ::testing::Test {
protected:
    void SetUp() override { setUpPlainView(view); }
    // The trace of trace 0 (the last primitive drawn), after the grid.
    const ZEVOScenePrimitive& lastStrip()
    {
        view.buildScene(scene);
        return scene[scene.size() - 1];
    }
    ZEVOOpenGLDataView view;
    ZEVOTraceScene scene;
};

TEST_F(TraceSmoothing, DenseTracesAreDrawnUnsmoothedAndEverythingElseSmoothed)
{
    struct Case {
        const char* what;
        std::uint32_t samples;
        bool decimate;
        float horzZoom;
        bool smooth;
    };
    // The view is 400 points wide.
    const Case cases[] = {
        {"sparse", 300, false, 1.0f, true},
        {"envelope", 65536, true, 1.0f, false},
        {"undecimated", 65536, false, 1.0f, false},
        {"zoomed-in", 65536, false, 1.0f / 256.0f, true},
    };
    for (const Case& c : cases) {
        view.setDecimateVertices(c.decimate);
        view.setDecimationThreshold(1.0f);
        view.setTraceDecimationType(1);
        view.setHorzZoomLevel(c.horzZoom);
        const std::vector<float> y = tsl::test::sine(4.0, double(c.samples - 1), 0.8, c.samples);
        view.setTraceData(y.data(), 0, c.samples, 1);
        const ZEVOScenePrimitive& strip = lastStrip();
        ASSERT_EQ(strip.kind, c.smooth ? ZEVOScenePrimitive::Kind::LineStrip : ZEVOScenePrimitive::Kind::Lines)
            << c.what;
        EXPECT_EQ(strip.smooth, c.smooth) << c.what;
        for (std::size_t i = 0; i + 1 < scene.size(); ++i)
            EXPECT_TRUE(scene[i].smooth) << c.what << ": primitive " << i;
        keepImage(view.bitmapInsideRect(), std::string("trace-smoothing-") + c.what);
    }
}

} // namespace
