// The line plot's state: creation, user defaults, range, zoom and window,
// the vertex buffers, bar colour schemes and maps, and the points it makes
// for its renderers without allocating.
#include "PlotTestSupport.h"

#include "AllocationCounting.h"
#include "ColorDefaults.h"
#include "UserDefaults.h"

#include <gtest/gtest.h>

using plottest::RecordingDelegate;

// The default range is in view as a whole at zoom level 1, so the window centre is the middle of
// the range: (0.1 + 400) / 2 = 200.05. With nothing outside the view to pan to, the pan offset
// reads 0.
TEST(LinePlotModel, ANewPlotShowsItsDefaultRangeWhole)
{
    ZEVOLinePlot plot;
    EXPECT_DOUBLE_EQ(plot.minXValue(), 0.1);
    EXPECT_DOUBLE_EQ(plot.maxXValue(), 400.0);
    EXPECT_DOUBLE_EQ(plot.minYValue(), 0.001);
    EXPECT_DOUBLE_EQ(plot.maxYValue(), 1000.0);
    EXPECT_DOUBLE_EQ(plot.horzZoomLevel(), 1.0);
    EXPECT_DOUBLE_EQ(plot.camera().viewPos.x, 200.05);
    EXPECT_DOUBLE_EQ(plot.horzPanOffset(), 0.0);
    EXPECT_FALSE(plot.cursor(0).shouldDraw());
    EXPECT_FALSE(plot.selectionBand().shouldDraw());
    EXPECT_TRUE(plot.decimateVertices()) << "after the user defaults";
    // The grid's clamps, from the base.
    plot.setNumberOfGridLines(80);
    EXPECT_EQ(plot.numberOfGridLines(), 50u);
    // Zero and negative widths both become 1, yet 0.5 below passes unchanged. The setter replaces
    // values that are not positive; it does not raise everything to a minimum of 1.
    for (float w : {0.0f, -2.0f}) {
        plot.setGridWidth(w);
        EXPECT_FLOAT_EQ(plot.gridWidth(), 1.0f) << w;
    }
    plot.setGridWidth(0.5f);
    EXPECT_FLOAT_EQ(plot.gridWidth(), 0.5f);
    // A default-constructed QColor is invalid, which is how a missing colour reaches the setter.
    plot.setGridColor(QColor());
    EXPECT_EQ(plot.gridColor(), (ZEVOPlotRGBA {0, 0, 0, 0})) << "no colour stores zeros";
    // QColor keeps its components as 16-bit integers, so 0.5 comes back slightly off and the
    // comparison needs a tolerance.
    plot.setOutlineColor(QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.5f));
    EXPECT_NEAR(plot.outlineColor()[3], 0.5f, 1e-4) << "alpha is kept";
}

// The keys are written before the plot is built, because the plot picks them up while it is
// constructed. Keys left unset here show the fallbacks: the outline takes the grid colour, cursor
// 0 stays black, and the selection band has no valid colour.
TEST(LinePlotModel, TheUserDefaultsGiveTheLook)
{
    tsl::UserDefaults& defaults = tsl::UserDefaults::standard();
    tsl::setColor(defaults, tsl::Color::deviceRGB(0.1, 0.2, 0.3), "GridColorKey");
    tsl::setColor(defaults, tsl::Color::deviceRGB(0.9, 0.9, 0.8), "BackgroundColorKey");
    // The key counts cursors from 1 while cursor() counts from 0, so this colour is expected on
    // cursor(1).
    tsl::setColor(defaults, tsl::Color::deviceRGB(1, 0, 1), "CursorColor2Key");
    defaults.setDouble(2.5, "CursorWidthKey");
    defaults.setInteger(1, "TraceDecimationTypeKey");
    defaults.setDouble(3.0, "TraceDecimationThresholdKey");
    // A stored width of 0 ends up as 1, as it does when passed to setGridWidth.
    defaults.setDouble(0.0, "GridWidthKey");
    ZEVOLinePlot plot;
    EXPECT_NEAR(plot.gridColor()[2], 0.3f, 1e-4);
    EXPECT_EQ(plot.outlineColor(), plot.gridColor());
    EXPECT_NEAR(plot.backgroundColor()[0], 0.9f, 1e-4);
    EXPECT_EQ(plot.cursor(1).pathColor(), QColor::fromRgbF(1, 0, 1));
    EXPECT_EQ(plot.cursor(0).pathColor(), QColor::fromRgbF(0, 0, 0)) << "no cursor colour kept the default";
    EXPECT_DOUBLE_EQ(plot.cursor(0).pathWidth(), 2.5);
    EXPECT_EQ(plot.traceDecimationType(), 1u);
    EXPECT_DOUBLE_EQ(plot.traceDecimationThreshold(), 3.0);
    EXPECT_FLOAT_EQ(plot.gridWidth(), 1.0f);
    EXPECT_FLOAT_EQ(plot.outlineWidth(), 0.0f);
    EXPECT_FALSE(plot.selectionBand().regionColor().isValid()) << "no selection colour leaves the band without";
    // The standard defaults are shared with the other tests, so each key set above is removed
    // again. The checks before this point are all EXPECT, which lets the test reach this cleanup
    // even when one of them fails.
    for (const char* key : {"GridColorKey", "BackgroundColorKey", "CursorColor2Key", "CursorWidthKey",
                            "TraceDecimationTypeKey", "TraceDecimationThresholdKey", "GridWidthKey"})
        defaults.removeObjectForKey(key);
}

// A range with equal ends has no width to divide by. The lower end drops to 0 and the upper end
// doubles, so 5 … 5 becomes 0 … 10, and 0 … 0 becomes 0 … 1. The Y range -1 … 1 already has a
// width and is kept.
TEST(LinePlotModel, EqualRangeEndsWidenAndResetTheWindow)
{
    RecordingDelegate delegate;
    ZEVOLinePlot plot;
    plot.setDelegate(&delegate);
    // A level other than 1 is set first, so that the return to 1 after setAxis can be seen.
    plot.setHorzZoomLevel(0.25);
    plot.setAxis(5, 5, -1, 1);
    EXPECT_DOUBLE_EQ(plot.minXValue(), 0.0);
    EXPECT_DOUBLE_EQ(plot.maxXValue(), 10.0);
    EXPECT_DOUBLE_EQ(plot.minYValue(), -1.0);
    EXPECT_DOUBLE_EQ(plot.horzZoomLevel(), 1.0);
    EXPECT_DOUBLE_EQ(plot.vertZoomLevel(), 1.0);
    // This is the total since the delegate was attached: the zoom change and the new range
    // together give one synchronization.
    EXPECT_EQ(delegate.synchronizations, 1);
    // Calling back() on an empty vector is undefined, so the test stops here if nothing was
    // reported.
    ASSERT_FALSE(delegate.horizontal.empty());
    EXPECT_DOUBLE_EQ(delegate.horizontal.back().position, 0.0);
    EXPECT_DOUBLE_EQ(delegate.vertical.back().position, 0.0);

    // 0 … 0 has nothing to double; the arithmetic stays finite.
    plot.setAxis(0, 0, 0, 0);
    EXPECT_DOUBLE_EQ(plot.maxXValue(), 1.0);
    EXPECT_DOUBLE_EQ(plot.maxYValue(), 1.0);
    // The widget needs a known size before panning, because a pan turns pixels into data units.
    plot.resize(300, 100);
    plot.setHorzZoomLevel(0.5);
    plot.panInX(10, 10);
    EXPECT_TRUE(std::isfinite(plot.camera().viewPos.x));
    EXPECT_TRUE(std::isfinite(plot.projection().right));
}

// Three kinds of level are told apart. Above 1 it is clamped to 1, too small it is raised to a
// floor that depends on the range, and zero, negative or non-finite it is refused and the old
// level stays.
TEST(LinePlotModel, ZoomLevelsAreClampedRefusedAndFloored)
{
    RecordingDelegate delegate;
    ZEVOLinePlot plot;
    plot.setDelegate(&delegate);
    plot.setAxis(0, 100, 0, 1e-5);
    plot.setHorzZoomLevel(1.5);
    EXPECT_DOUBLE_EQ(plot.horzZoomLevel(), 1.0);
    // A clamped level still reaches the delegate, with the value actually used and not the 1.5
    // that was asked for.
    EXPECT_DOUBLE_EQ(delegate.horizontal.back().position, 0.0);
    EXPECT_DOUBLE_EQ(delegate.horizontal.back().zoom, 1.0);
    // On a range of 1e-5 a level of 0.1 would show only 1e-6, so it is raised to 0.501, which
    // shows 0.501 × 1e-5 = 5.01e-6.
    plot.setVertZoomLevel(0.1);
    EXPECT_DOUBLE_EQ(plot.vertZoomLevel(), 0.501) << "a window 5.01e-6 wide";

    plot.setHorzZoomLevel(0.5);
    const std::size_t reports = delegate.horizontal.size();
    // Infinity is refused, not clamped to 1 like 1.5. NaN compares false with everything, so
    // clamping by comparison alone would not catch it.
    for (double refused : {0.0, -0.5, std::nan(""), std::numeric_limits<double>::infinity()}) {
        plot.setHorzZoomLevel(refused);
        plot.setVertZoomLevel(refused);
    }
    EXPECT_DOUBLE_EQ(plot.horzZoomLevel(), 0.5);
    EXPECT_DOUBLE_EQ(plot.vertZoomLevel(), 0.501);
    EXPECT_EQ(delegate.horizontal.size(), reports) << "a refused level is not reported";

    plot.setHorzZoomLevel(1.0);
    // Each step halves the level. Twelve halvings would give 1/4096, but the result is 1/2048, so
    // the last step is not taken.
    for (int i = 0; i < 12; ++i)
        plot.zoomInHorizontally(true);
    EXPECT_DOUBLE_EQ(plot.horzZoomLevel(), 0.00048828125);
}

// At level 0.5 the window shows 50 of the 100 units, so its centre can lie only between 25 and 75
// without showing anything outside the range. Scroller position p puts it at 25 + 50p.
TEST(LinePlotModel, WindowCentreStaysWithinItsLimits)
{
    RecordingDelegate delegate;
    ZEVOLinePlot plot;
    plot.resize(400, 200);
    plot.setDelegate(&delegate);
    plot.setAxis(0, 100, 0, 10);
    plot.setHorzZoomLevel(0.5);
    plot.setCameraViewPositionFromScrollerX(1.0);
    EXPECT_DOUBLE_EQ(plot.camera().viewPos.x, 75.0);
    EXPECT_DOUBLE_EQ(delegate.horizontal.back().position, 1.0);
    EXPECT_DOUBLE_EQ(plot.horzPanOffset(), 1.0);
    plot.setCameraViewPositionFromScrollerX(0.0);
    EXPECT_DOUBLE_EQ(plot.camera().viewPos.x, 25.0);
    // Content follows the pointer: dragging far left moves the window right.
    plot.panInX(-100000, 0);
    // The drag asks for 100000 × 0.125 = 12500 units, and the centre stops at the upper limit.
    EXPECT_DOUBLE_EQ(plot.camera().viewPos.x, 75.0);
    // One pixel is one pixel's worth of data: 400 px show 50 units.
    plot.panInX(40, 0);
    // 50 units over 400 px are 0.125 a pixel, so 40 px to the right move the centre from 75 to 70.
    EXPECT_DOUBLE_EQ(plot.camera().viewPos.x, 70.0);

    plot.setVertZoomLevel(0.5);
    plot.setCameraViewPositionFromScrollerY(0.0);
    // The Y window is 5 high and its centre runs from 2.5 to 7.5. The vertical position counts
    // downwards from the top, against the data axis.
    EXPECT_DOUBLE_EQ(plot.camera().viewPos.y, 7.5) << "0 is the top";
    EXPECT_DOUBLE_EQ(plot.vertPanOffset(), 0.0);
}

// findLongestTrace must run again after the trace list changes, since both the longest trace and
// the vertex count are settled there. An empty list gives a null trace and a count of 0.
TEST(LinePlotModel, TheLongestTraceSizesTheVertexBuffer)
{
    ZEVOLinePlot plot;
    plot.findLongestTrace();
    EXPECT_EQ(plot.longestTrace(), nullptr);
    EXPECT_EQ(plot.traceVertexCount(), 0u);
    for (std::size_t n : {100u, 300u, 300u})
        plot.traceList().push_back(std::make_unique<ZEVOTrace>(n));
    plot.findLongestTrace();
    EXPECT_EQ(plot.longestTrace(), plot.traceList()[1].get()) << "ties keep the earlier trace";
    EXPECT_EQ(plot.traceVertexCount(), 400u);
    EXPECT_EQ(plot.traceVertexBufferBytes(), 16384u) << "the floor";

    ZEVOLinePlot filled;
    filled.setFillTraces(true);
    for (std::size_t n : {100u, 300u, 300u})
        filled.traceList().push_back(std::make_unique<ZEVOTrace>(n));
    filled.findLongestTrace();
    // The same traces need twice the 400 vertices when they are filled.
    EXPECT_EQ(filled.traceVertexCount(), 800u);
    // It never shrinks.
    filled.traceList().resize(1);
    // The two traces of 300 samples are destroyed by now. The smaller need of the remaining one
    // does not lower the count.
    filled.findLongestTrace();
    EXPECT_EQ(filled.traceVertexCount(), 800u);
}

TEST(LinePlotModel, BarColourSchemes)
{
    ZEVOLinePlot plot;
    // The Y range neither starts at 0 nor has width 1, so a missing offset or a missing scale
    // would both show up.
    plot.setAxis(0, 1, 10, 20);
    struct Scheme {
        int number;
        std::vector<QColor> colours;
        std::vector<float> points; // fractions of the range
        bool solid;
    };
    const QColor blue = QColor::fromRgbF(0, 0, 1), cyan = QColor::fromRgbF(0, 1, 1), green = QColor::fromRgbF(0, 1, 0),
                 yellow = QColor::fromRgbF(1, 1, 0), red = QColor::fromRgbF(1, 0, 0), white = QColor::fromRgbF(1, 1, 1),
                 black = QColor::fromRgbF(0, 0, 0);
    // Schemes 3 and 4 repeat red at 0.975 and 1, which keeps the last stretch one colour. The
    // numbers 9 and -1 have no scheme of their own and share one fallback.
    const std::vector<Scheme> schemes {
        {0, {blue, cyan, green, yellow, red}, {0, 0.25f, 0.5f, 0.75f, 1}, false},
        {1, {black, white}, {0, 1}, false},
        {2, {white, black}, {0, 1}, false},
        {3, {blue, green, yellow, red, red}, {0, 0.4f, 0.8f, 0.975f, 1}, true},
        {4,
         {QColor::fromRgbF(1, 1, 1, 0.6f), QColor::fromRgbF(0, 1, 0, 0.6f), yellow, red, red},
         {0, 0.4f, 0.8f, 0.975f, 1},
         true},
        {5, {white, green}, {0, 1}, false},
        {6, {blue, green}, {0, 1}, false},
        {9, {blue, green, yellow, red}, {0, 0.5f, 0.975f, 1}, true},
        {-1, {blue, green, yellow, red}, {0, 0.5f, 0.975f, 1}, true},
    };
    for (const Scheme& s : schemes) {
        plot.setBarColorScheme(s.number);
        // An unknown number is kept as it was given, although the fallback colours are used for
        // it.
        EXPECT_EQ(plot.barColorScheme(), s.number);
        EXPECT_EQ(plot.colorMap(), s.colours) << s.number;
        ASSERT_EQ(plot.colorMapDivPoints().size(), s.points.size()) << s.number;
        for (std::size_t i = 0; i < s.points.size(); ++i)
            EXPECT_FLOAT_EQ(plot.colorMapDivPoints()[i], 10.0f + 10.0f * s.points[i]) << s.number << " point " << i;
        EXPECT_EQ(plot.solidTopColor(), s.solid) << s.number;
        // Scheme 4 begins with a white of alpha 0.6. colorMap() keeps that alpha, while the RGBA
        // form holds 1.
        EXPECT_EQ(plot.colorMapRGBA()[0][3], 1.0f) << "map colours are opaque";
    }
    EXPECT_GE(plot.barVertexCount(), 256u * 5u);

    // Bars along X take their points from the X range.
    plot.setDrawVerticalBars(false);
    plot.setBarColorScheme(1);
    EXPECT_FLOAT_EQ(plot.colorMapDivPoints()[1], 1.0f);

    plot.setColorMap({blue, cyan, green, yellow, red});
    // A copy is taken, so that the points can be compared after the call that should leave them
    // alone.
    const std::vector<float> before = plot.colorMapDivPoints();
    const float three[] = {0.1f, 0.2f, 0.3f};
    plot.setColorMapDivPoints(three, 3);
    EXPECT_EQ(plot.colorMapDivPoints(), before) << "3 points for 5 colours are ignored";
    // Bars still run along X here, so the low end is the 0 of the X range and not the 10 of the Y
    // range.
    plot.setColorMap({green});
    EXPECT_EQ(plot.colorMapDivPoints(), std::vector<float> {0.0f}) << "one colour applies at the low end";
}

// The buffers are sized in findLongestTrace, before counting starts. The make… calls then only
// fill them, which is what keeps allocation out of drawing a frame.
TEST(LinePlotModel, TracePointsGoIntoTheReusedBuffersWithoutAllocating)
{
    ZEVOLinePlot plot;
    plot.setAxis(0, 1, 0, 1);
    plot.setTraceDecimationType(1);
    plot.setTraceDecimationThreshold(3.0f);
    plot.setBarColorScheme(0);
    std::vector<float> values(500);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>(i) / 500.0f;
    auto line = std::make_unique<ZEVOTrace>(values.data(), values.size());
    auto bars = std::make_unique<ZEVOTrace>(values.data(), values.size());
    bars->setTraceType(ZEVOTrace::Bars);
    // The raw pointers are taken before the moves, because the list owns the traces afterwards.
    ZEVOTrace* lineTrace = line.get();
    ZEVOTrace* barTrace = bars.get();
    plot.traceList().push_back(std::move(line));
    plot.traceList().push_back(std::move(bars));
    plot.findLongestTrace();

    // The results are declared outside the scope and checked after it, so that allocations made by
    // the test macros are not counted.
    long allocations = 0;
    std::size_t linePoints = 0, steppedPoints = 0, records = 0, strokes = 0, lastBar = 0;
    {
        tsl::test::AllocationScope scope;
        linePoints = plot.makeLineTraceVertices(*lineTrace, 100.0);
        for (std::size_t bar = 0; bar < 500; ++bar)
            lastBar = plot.makeBarVertices(*barTrace, bar);
        steppedPoints = plot.makeSteppedVertices(*barTrace);
        records = plot.makeBarGradientRecords(*barTrace);
        strokes = plot.makeSteppedStrokes(*barTrace);
        allocations = scope.count();
    }
    EXPECT_EQ(allocations, 0) << "a frame allocates nothing";
    // 500 samples over 100 px are 5 a pixel, and 5 / 3 = 1.67 becomes the whole step 2.
    EXPECT_EQ(plot.traceDecimation(), 2u) << "500 samples over 100 px at 3 a pixel";
    EXPECT_LE(linePoints, plot.traceVertexCount());
    EXPECT_GT(linePoints, 0u);
    // Two vertices for each sample, with no decimation applied to the stepped outline.
    EXPECT_EQ(steppedPoints, 1000u) << "a slot for each of the 500 samples";
    EXPECT_EQ(strokes, 500u);
    EXPECT_GE(records, 500u) << "at least one record a bar";
    // The loop leaves the count of the last bar. Its value 0.998 lies above the 0.75 division of
    // scheme 0, and it takes more points than its two ends.
    EXPECT_GT(lastBar, 2u);
}
