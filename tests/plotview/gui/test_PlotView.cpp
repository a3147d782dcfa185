// The composite plot view: records become traces in the user's colours,
// decibel scales, band centres, the relay of the plot's reports, its
// scroll bars and its layout, which reads well.
#include "ColorDefaults.h"
#include "ReadabilityCheck.h"
#include "UserDefaults.h"
#include "ZEVOPlotView.h"
#include "ZEVOPlotViewDelegate.h"

#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Drives the composite view through its public calls and checks what arrives in the parts behind
// it. Records given to plotData become traces of the inner line plot, with the scale settings
// applied on the way. Zoom and scroll positions set on the plot travel to the axes and scroll
// bars, and scroll bar steps travel back to the plot's camera. The counting delegate records the
// reports that come out, together with the view that sent them. The last test checks the layout as
// plain rectangles and then in a shown window.
struct CountingDelegate : ZEVOPlotViewDelegate {
    void updateCursorState(ZEVOPlotView& view) override
    {
        ++cursorReports;
        from = &view;
    }
    void updateViewSelection(ZEVOPlotView&) override { ++selectionReports; }
    void handleAxisChange() override { ++axisChanges; }
    int cursorReports = 0, selectionReports = 0, axisChanges = 0;
    ZEVOPlotView* from = nullptr;
};

// Sample i has the value i. Tests pass a shorter length to use the first few samples as a record
// of another size.
const std::vector<float> kRamp = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f};

} // namespace

// Follows the record list and the trace list side by side. Lengths tell the records apart: 10,
// then 4 in its place, then 10 and 7 added behind it.
TEST(PlotView, RecordsBecomeTracesHeldOrReplaced)
{
    ZEVOPlotView view;
    view.resize(600, 400);
    view.plotData(kRamp.data(), kRamp.size());
    ZEVOLinePlot& plot = *view.linePlot();
    ASSERT_EQ(plot.traceList().size(), 1u);
    // Places the cursor on the last of ten samples, so the four-sample record that follows leaves
    // it past the end.
    plot.traceList()[0]->setCursorIndex1(9);
    view.plotData(kRamp.data(), 4);
    EXPECT_EQ(view.primaryPlotData().size(), 1u);
    ASSERT_EQ(plot.traceList().size(), 1u);
    EXPECT_EQ(plot.traceList()[0]->traceLength(), 4u);
    EXPECT_EQ(plot.traceList()[0]->cursorIndex1(), 3u) << "clamped to the new length";
    EXPECT_EQ(plot.selectedTrace(), plot.traceList()[0].get());

    // From here on plotData adds a record; before, each call replaced the one that was there.
    view.setHoldData(true);
    view.plotData(kRamp.data(), kRamp.size());
    EXPECT_EQ(view.primaryPlotData().size(), 2u);
    EXPECT_EQ(plot.traceList().size(), 2u);

    // Removing the last record takes the last trace; one in the middle
    // rebuilds its index from the record that moved there.
    view.plotData(kRamp.data(), 7);
    // A length of 0 removes the record, with a null pointer here and with a valid one further
    // down.
    view.replacePlotDataAtIndex(2, nullptr, 0, nullptr);
    EXPECT_EQ(plot.traceList().size(), 2u);
    view.plotData(kRamp.data(), 7);
    // The records are 4, 10 and 7 samples long. Taking out the middle one moves the last to index
    // 1, so trace 1 must now have 7 samples and not 10.
    view.replacePlotDataAtIndex(1, kRamp.data(), 0, nullptr);
    ASSERT_EQ(plot.traceList().size(), 2u);
    EXPECT_EQ(plot.traceList()[1]->traceLength(), 7u);

    view.appendPlotDataAtIndex(0, kRamp.data(), 3, nullptr);
    EXPECT_EQ(plot.traceList()[0]->traceLength(), 7u) << "4 + 3";
    // Holding is still on, so a null pointer taken as a record would have made the count 3.
    view.plotData(nullptr, 5);
    EXPECT_EQ(view.primaryPlotData().size(), 2u) << "no samples add nothing";

    // The selection must go with the traces, since it points at one of them.
    view.clearData();
    EXPECT_TRUE(plot.traceList().empty());
    EXPECT_EQ(plot.selectedTrace(), nullptr);
}

// Red rises by a sixteenth from key to key, so the red share of a trace tells which key it was
// given. Keys count from 1 and traces from 0: trace 1 takes TraceColor2Key with 2 / 16 = 0.125,
// and trace 15 takes TraceColor16Key with 1.0.
TEST(PlotView, TracesTakeTheUserColoursAndGrayPastSixteen)
{
    tsl::UserDefaults& defaults = tsl::UserDefaults::standard();
    for (int i = 1; i <= 16; ++i)
        tsl::setColor(defaults, tsl::Color::deviceRGB(i / 16.0, 0.0, 1.0 - i / 16.0),
                      "TraceColor" + std::to_string(i) + "Key");
    defaults.setDouble(2.5, "TraceWidthKey");
    ZEVOPlotView view;
    view.setHoldData(true);
    for (int i = 0; i < 17; ++i)
        view.plotData(kRamp.data(), kRamp.size());
    const auto& traces = view.linePlot()->traceList();
    ASSERT_EQ(traces.size(), 17u);
    EXPECT_NEAR(traces[1]->pathColor().redF(), 2 / 16.0, 1e-3) << "TraceColor2Key";
    EXPECT_NEAR(traces[15]->pathColor().redF(), 1.0, 1e-3);
    EXPECT_EQ(traces[16]->pathColor(), QColor::fromRgbF(0.5f, 0.5f, 0.5f)) << "the seventeenth is gray";
    EXPECT_DOUBLE_EQ(traces[0]->pathWidth(), 2.5);
}

TEST(PlotView, DecibelScalesAndBandCentres)
{
    ZEVOPlotView view;
    view.setVerticalAxisScale(ZEVOPlotViewArithmetic::DecibelScale);
    view.setDBMultiplier(10.0f);
    // With a multiplier of 10, 1 becomes 0 and 0.1 becomes 10 × log10(0.1) = −10. Zero has no
    // logarithm and must come out as the finite −400, which can still be drawn.
    const std::vector<float> y = {1.0f, 0.1f, 0.0f};
    view.plotData(y.data(), y.size());
    const ZEVOTrace& trace = *view.linePlot()->traceList()[0];
    EXPECT_FLOAT_EQ(trace.traceYPoints()[0], 0.0f);
    EXPECT_FLOAT_EQ(trace.traceYPoints()[1], -10.0f);
    EXPECT_FLOAT_EQ(trace.traceYPoints()[2], -400.0f);

    ZEVOPlotView power;
    power.setVerticalAxisScale(ZEVOPlotViewArithmetic::PowerDecibels);
    // The plot keeps the decibel range while the vertical axis gets the matching plain values:
    // 10^(−40 / 20) = 0.01 and 10^(0 / 20) = 1.
    power.setAxis(0.0f, 1.0f, -40.0f, 0.0f);
    EXPECT_FLOAT_EQ(power.verticalAxis()->minAxisValue(), 0.01f);
    EXPECT_FLOAT_EQ(power.verticalAxis()->maxAxisValue(), 1.0f);
    EXPECT_DOUBLE_EQ(power.linePlot()->minYValue(), -40.0);

    ZEVOPlotView bands;
    bands.horizontalAxis()->setOctaveScale(ZEVOQuartzHorzAxis::OctaveBands);
    bands.plotData(kRamp.data(), kRamp.size());
    const ZEVOTrace& banded = *bands.linePlot()->traceList()[0];
    // Stops the test before the null pointer would be indexed. With octave bands each sample sits
    // in the middle of its band: (0 + 0.5) / 10 = 0.05 for the first and (9 + 0.5) / 10 = 0.95 for
    // the last.
    ASSERT_NE(banded.traceXPoints(), nullptr);
    EXPECT_NEAR(banded.traceXPoints()[0], 0.05f, 1e-6);
    EXPECT_NEAR(banded.traceXPoints()[9], 0.95f, 1e-6);
}

TEST(PlotView, ScrollBarsFollowTheZoomAndMoveThePlot)
{
    ZEVOPlotView view;
    CountingDelegate delegate;
    view.setDelegate(&delegate);
    EXPECT_EQ(view.horizontalAxis()->plotViewController(), &delegate);
    view.resize(600, 400);
    view.setAxis(0.0f, 10.0f, -1.0f, 1.0f);
    view.show();
    // isVisible() is true only for a widget whose window is shown, so the checks of the scroll
    // bars need the window up first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ZEVOLinePlot& plot = *view.linePlot();
    QScrollBar& horizontal = *view.horizontalAxisScrollBar();
    EXPECT_TRUE(horizontal.isHidden());
    EXPECT_GE(delegate.axisChanges, 1) << "setAxis resets the view and reports it";

    // A level just below 1 is already enough to bring the bar out.
    plot.setHorzZoomLevel(0.9999);
    EXPECT_TRUE(horizontal.isVisible());
    EXPECT_TRUE(horizontal.isEnabled());
    EXPECT_FLOAT_EQ(view.horizontalAxis()->zoomLevel(), 0.9999f);
    plot.setHorzZoomLevel(0.5);
    // At zoom 0.5 the window is 5 wide in a range of 10, so its centre runs from 2.5 at scroller 0
    // to 7.5 at scroller 1. Starting at 0.995 makes one line step overshoot, and the result must
    // stop at exactly 1.0.
    plot.setCameraViewPositionFromScrollerX(0.995);
    EXPECT_NEAR(view.scrollerValue(&horizontal), 0.995, 1e-9);
    view.scrollThePlotView(&horizontal, ZEVOPlotViewArithmetic::ScrollerPart::IncrementLine);
    EXPECT_DOUBLE_EQ(view.scrollerValue(&horizontal), 1.0);
    EXPECT_NEAR(plot.camera().viewPos.x, 7.5, 1e-9) << "the window at the range's end";
    // The same at the other end: a page is 0.1, so 0.05 less a page must stop at 0 and not go
    // negative.
    plot.setCameraViewPositionFromScrollerX(0.05);
    view.scrollThePlotView(&horizontal, ZEVOPlotViewArithmetic::ScrollerPart::DecrementPage);
    EXPECT_DOUBLE_EQ(view.scrollerValue(&horizontal), 0.0);
    EXPECT_NEAR(plot.camera().viewPos.x, 2.5, 1e-9);
    // A click in the track goes through the same steps.
    horizontal.triggerAction(QAbstractSlider::SliderPageStepAdd);
    // The bar stood at 0 after the step back, so one page forward gives 0.1.
    EXPECT_NEAR(view.scrollerValue(&horizontal), 0.1, 1e-9);

    // At full view nothing is left to scroll: the bar goes away and the axis offset returns to the
    // middle.
    plot.setHorzZoomLevel(1.0);
    EXPECT_TRUE(horizontal.isHidden());
    EXPECT_FALSE(horizontal.isEnabled());
    EXPECT_FLOAT_EQ(view.horizontalAxis()->zoomOffset(), 0.5f);

    plot.setVertZoomLevel(0.5);
    EXPECT_TRUE(view.verticalAxisScrollBar()->isVisible());

    // The plot's reports reach the delegate with the view.
    plot.moveCursor(0, 2);
    EXPECT_EQ(delegate.cursorReports, 0) << "no traces: nothing to move";
    view.plotData(kRamp.data(), kRamp.size());
    plot.cursor(0).setShouldDraw(true);
    plot.moveCursor(0, 2);
    EXPECT_GE(delegate.cursorReports, 1);
    EXPECT_EQ(delegate.from, &view);
}

TEST(PlotView, TheLayoutKeepsItsMarginsAndAWindowWithItReadsWell)
{
    // The rectangles follow from the size alone, without a view. Of 600 columns 63 lie left of the
    // plot and 14 right of it, and of 400 rows 14 lie above and 34 below, which leaves 523 × 352.
    const ZEVOPlotView::Layout l = ZEVOPlotView::layoutFor(600, 400);
    EXPECT_EQ(l.plot, QRect(63, 14, 523, 352));
    // QRect's bottom() is the last row inside the rectangle, so 399 means that the axis reaches
    // the lower edge of a view 400 high.
    EXPECT_EQ(l.horizontalAxis.bottom(), 399);
    EXPECT_EQ(l.horizontalAxis.left(), 49);
    EXPECT_EQ(l.verticalAxis.width(), 62);
    // The vertical bar starts where the plot ends, at 63 + 523 = 586. The horizontal one fills
    // rows 2 to 13, directly above the plot's first row 14.
    EXPECT_EQ(l.verticalScroller, QRect(586, 14, 12, 351));
    EXPECT_EQ(l.horizontalScroller, QRect(64, 2, 535, 12));

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* view = new ZEVOPlotView;
    layout->addWidget(view);
    window.resize(700, 480);
    std::vector<std::string> problems = tsl::test::readabilityProblemsWhenShown(&window);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    view->setAxis(0.0f, 10.0f, -1.0f, 1.0f);
    view->linePlot()->setHorzZoomLevel(0.5);
    view->linePlot()->setVertZoomLevel(0.5);
    problems = tsl::test::readabilityProblems(&window);
    EXPECT_TRUE(problems.empty()) << "with both scroll bars: " << problems.front();
}
