/*
 * Joins a line plot, two axes and two scroll bars into one view and keeps them in step. Samples
 * are copied into records, and the touched record is then turned into a trace of the line plot,
 * converted if the vertical scale asks for it. Records and traces are matched by index. Scroll bar
 * actions run through scrollThePlotView to the plot's camera; in the other direction
 * synchronizeAxesWithLinePlot carries the plot's zoom and pan to the axes and bars. The child
 * widgets must exist before applyUserDefaults and layOut, which use them unchecked.
 */
#include "ZEVOPlotView.h"

#include "UserDefaults.h"
#include "ZEVOPathLabel.h"
#include "ZEVOPlotDefaults.h"
#include "ZEVOPlotViewDelegate.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace {

// Scroll bar values are whole steps of this many to the range.
constexpr int kScrollerSteps = 10000;
// Positions 0 to 15 look up a colour in the defaults; later traces are plain grey.
constexpr std::size_t kColoredTraces = 16;

QColor platformGray() { return QColor::fromRgbF(0.5f, 0.5f, 0.5f); }

// The layout's frames are given with the origin at the bottom left, as
// the plot's coordinates are; this is where they turn into the widget's.
QRect fromBottomLeft(int x, int y, int w, int h, int viewHeight) { return QRect(x, viewHeight - y - h, w, h); }

// The vertical axis stands above the horizontal one; its labels are laid
// out as far down as the plot's bottom edge reaches.
constexpr int kVerticalAxisBottom = 35;
constexpr int kVerticalAxisLabelBottom = 20;
constexpr int kHorizontalAxisLeft = 49;
constexpr int kHorizontalAxisHeight = 34;
constexpr int kVerticalAxisWidth = 62;

} // namespace

// Depends on nothing but the given size and constants, so it can be asked before any resize. Each
// size is held at zero or above, which keeps a very small view from producing negative rectangles.
ZEVOPlotView::Layout ZEVOPlotView::layoutFor(int w, int h)
{
    Layout l;
    const int pw = std::max(0, w - kPlotLeft - kPlotRightMargin);
    const int ph = std::max(0, h - kPlotBottom - kPlotTopMargin);
    l.plot = fromBottomLeft(kPlotLeft, kPlotBottom, pw, ph, h);
    l.horizontalAxis =
        fromBottomLeft(kHorizontalAxisLeft, 0, std::max(0, w - kHorizontalAxisLeft), kHorizontalAxisHeight, h);
    // The height cancels out in the flip, so this frame starts at the widget's top. In a view 200
    // high it covers rows 0 to 164, and the horizontal axis rows 166 to 199.
    l.verticalAxis =
        fromBottomLeft(0, kVerticalAxisBottom, kVerticalAxisWidth, std::max(0, h - kVerticalAxisBottom), h);
    l.verticalScroller = fromBottomLeft(kPlotLeft + pw, kPlotBottom + 1, kScrollerWidth, std::max(0, ph - 1), h);
    // This bar lies along the plot's top edge, not under it, and is widened by kScrollerWidth to
    // run on above the vertical scroller.
    l.horizontalScroller = fromBottomLeft(kPlotLeft + 1, kPlotBottom + ph, pw + kScrollerWidth, kScrollerWidth, h);
    return l;
}

// The children get this view as parent, which deletes them. Defaults and layout come last because
// both reach into the plot and the axes, and layOut into the scroll bars too; calling layOut here
// gives them frames before the first resize event.
ZEVOPlotView::ZEVOPlotView(QWidget* parent) : ZEVOPlotBaseView(parent)
{
    setMinimumSize(240, 160);
    linePlot_ = new ZEVOLinePlot(this);
    linePlot_->setDelegate(this);
    linePlot_->setDrawsGrid(true);
    horizontalAxis_ = new ZEVOQuartzHorzAxis(this);
    horizontalAxis_->setZoomLevel(1.0f, 0.0f);
    horizontalAxis_->setAxisTitleString(QStringLiteral("Time (s)"));
    horizontalAxis_->setShouldDrawAxisValues(true);
    verticalAxis_ = new ZEVOQuartzVertAxis(this);
    verticalAxis_->setAxisTitleString(QStringLiteral("Amplitude"));
    verticalAxis_->setZoomLevel(1.0f, 0.0f);
    verticalAxis_->setShouldDrawAxisValues(true);
    // 35 - 20 = 15: the label area reaches 15 below the axis's own frame.
    verticalAxis_->setLabelAreaBelow(kVerticalAxisBottom - kVerticalAxisLabelBottom);
    verticalScrollBar_ = makeScroller(Qt::Vertical);
    horizontalScrollBar_ = makeScroller(Qt::Horizontal);
    applyUserDefaults();
    layOut();
}

ZEVOPlotView::~ZEVOPlotView()
{
    // The plot reports to this view while it goes.
    linePlot_->setDelegate(nullptr);
}

QScrollBar* ZEVOPlotView::makeScroller(Qt::Orientation orientation)
{
    auto* scroller = new QScrollBar(orientation, this);
    if (orientation == Qt::Horizontal)
        scroller->setFixedHeight(kScrollerWidth);
    else
        scroller->setFixedWidth(kScrollerWidth);
    scroller->setRange(0, kScrollerSteps);
    // A bar stays disabled and hidden until showScroller is called for it, which happens once the
    // plot is zoomed.
    scroller->setEnabled(false);
    scroller->hide();
    // actionTriggered tells a step from a page or a drag, which valueChanged does not, and
    // setValue does not emit it, so values set by setScroller never come back as user actions. Qt
    // emits it after sliderPosition has moved but before value follows, hence the use of
    // sliderPosition below.
    connect(scroller, &QAbstractSlider::actionTriggered, this, [this, scroller](int action) {
        using Part = ZEVOPlotViewArithmetic::ScrollerPart;
        Part part = Part::Knob;
        // Qt's steps run towards the range's end; the vertical scroller's
        // 0 is at the top as ours is.
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: part = Part::IncrementLine; break;
        case QAbstractSlider::SliderSingleStepSub: part = Part::DecrementLine; break;
        case QAbstractSlider::SliderPageStepAdd: part = Part::IncrementPage; break;
        case QAbstractSlider::SliderPageStepSub: part = Part::DecrementPage; break;
        default: break;
        }
        if (part == Part::Knob) {
            // A drag, or a jump to an end: the value the scroller moves to.
            (scroller == horizontalScrollBar_ ? horizontalScrollerValue_ : verticalScrollerValue_) =
                double(scroller->sliderPosition()) / kScrollerSteps;
        }
        // For a line or page step the stored value is still the old one here; scrollThePlotView
        // works out the new one and overrides the position Qt chose.
        scrollThePlotView(scroller, part);
    });
    return scroller;
}

// Can be called again whenever the defaults change. The order matters for the horizontal axis: the
// loop gives both axes a transparent text background, and the last line then replaces it for that
// axis alone.
void ZEVOPlotView::applyUserDefaults()
{
    for (ZEVOQuartzAxis* axis :
         {static_cast<ZEVOQuartzAxis*>(horizontalAxis_), static_cast<ZEVOQuartzAxis*>(verticalAxis_)}) {
        axis->applyUserDefaults();
        axis->setOpaque(false);
        axis->setTextBackgroundColor(QColor(Qt::transparent));
    }
    linePlot_->applyUserDefaults();
    // Without the key the colour is invalid, and fillBackground then paints nothing.
    const QColor background = ZEVODefaultColor("TextBackgroundColorKey").value_or(QColor());
    setBackgroundColor(background);
    horizontalAxis_->setTextBackgroundColor(background);
}

// The axes hold the delegate as well, so it has to be changed through here for all three to agree.
void ZEVOPlotView::setDelegate(ZEVOPlotViewDelegate* delegate)
{
    delegate_ = delegate;
    horizontalAxis_->setPlotViewController(delegate);
    verticalAxis_->setPlotViewController(delegate);
}

void ZEVOPlotView::redraw()
{
    update();
    linePlot_->requestDisplay();
    horizontalAxis_->update();
    verticalAxis_->update();
}

// Layout

void ZEVOPlotView::layOut()
{
    const Layout l = layoutFor(width(), height());
    linePlot_->setGeometry(l.plot);
    horizontalAxis_->setGeometry(l.horizontalAxis);
    verticalAxis_->setGeometry(l.verticalAxis);
    verticalScrollBar_->setGeometry(l.verticalScroller);
    horizontalScrollBar_->setGeometry(l.horizontalScroller);
}

void ZEVOPlotView::resizeEvent(QResizeEvent* event)
{
    ZEVOPlotBaseView::resizeEvent(event);
    layOut();
}

void ZEVOPlotView::resizeLinePlot()
{
    const QRect plot = layoutFor(width(), height()).plot;
    // One point wider first, so the plot takes the size as a change.
    linePlot_->setGeometry(plot.adjusted(0, 0, 1, 0));
    linePlot_->setGeometry(plot);
    linePlot_->requestDisplay();
}

// Only visibility changes: layoutFor takes no account of hidden axes, so the plot does not grow
// into the free room. The same holds for the horizontal axis.
void ZEVOPlotView::setHideVerticalAxis(bool hide)
{
    hideVerticalAxis_ = hide;
    verticalAxis_->setVisible(!hide);
}

void ZEVOPlotView::setHideHorizontalAxis(bool hide)
{
    hideHorizontalAxis_ = hide;
    horizontalAxis_->setVisible(!hide);
}

// Drawing

void ZEVOPlotView::fillBackground(QPainter& painter, const QRectF& area) const
{
    // Fills the whole area, without the inset of the base class.
    if (backgroundColor().isValid())
        painter.fillRect(area, backgroundColor());
}

void ZEVOPlotView::drawPageForm(QPainter& painter, const QRectF& target)
{
    // A view never shown has had no resize event: lay it out for its size.
    layOut();
    painter.save();
    // False means the view could not be mapped onto the target; the painter is restored on this
    // path too, so save and restore stay paired.
    if (!mapWidgetOnto(painter, *this, target)) {
        painter.restore();
        return;
    }
    const QRectF area(QPointF(0, 0), QSizeF(size()));
    // Intersecting keeps a clip the caller has already set; replacing it could let the view paint
    // outside.
    painter.setClipRect(area, Qt::IntersectClip);
    // The background goes first, since the children are painted over it.
    fillBackground(painter, area);
    drawChildWidgets(*this, painter);
    painter.restore();
}

// Records and traces

bool ZEVOPlotView::synthesisesX() const
{
    return plotType_ == 1 || horizontalAxis_->octaveScale() != ZEVOQuartzHorzAxis::NoBands;
}

// An empty result means that no X is to be made; callers turn it into a null pointer.
std::vector<float> ZEVOPlotView::synthesisedX(std::size_t n) const
{
    return synthesisesX() ? ZEVOPlotViewArithmetic::bandCentres(n) : std::vector<float>();
}

// The made X lives only for this call, which is enough because the record copies its samples. The
// overload with an explicit x does not synthesise: a null x there gives a record without X.
void ZEVOPlotView::plotData(const float* y, std::size_t n)
{
    const std::vector<float> x = synthesisedX(n);
    plotData(y, n, x.empty() ? nullptr : x.data());
}

void ZEVOPlotView::plotData(const float* y, std::size_t n, const float* x)
{
    if (!y || n == 0)
        return;
    // Without hold, the new record becomes number 0. Traces beyond it are dropped by the update,
    // while the first is refilled and keeps its colour. As the old records go before the copy is
    // made, y and x must not point into them.
    if (!holdData_)
        primaryPlotData_.clear();
    primaryPlotData_.push_back(x ? ZEVOPlotData(x, y, n) : ZEVOPlotData(y, n));
    updateLinePlotTraceAtIndex(std::ptrdiff_t(primaryPlotData_.size()) - 1);
}

// Three outcomes: with samples an existing record is overwritten and a missing one appended at the
// end, whatever i says; without samples an existing record is removed. The caller has to update
// the traces afterwards.
void ZEVOPlotView::replaceRecord(std::vector<ZEVOPlotData>& records, std::ptrdiff_t i, const float* y, std::size_t n,
                                 const float* x) const
{
    const bool exists = i >= 0 && std::size_t(i) < records.size();
    if (y && n > 0) {
        const std::vector<float> made = x ? std::vector<float>() : synthesisedX(n);
        // A given x wins over a synthesised one. If there is neither, xs is null and setXData
        // empties the X samples the record had before.
        const float* xs = x ? x : (made.empty() ? nullptr : made.data());
        if (exists) {
            records[std::size_t(i)].setXData(xs, n);
            records[std::size_t(i)].setYData(y, n);
        } else {
            records.push_back(xs ? ZEVOPlotData(xs, y, n) : ZEVOPlotData(y, n));
        }
    } else if (exists) {
        records.erase(records.begin() + i);
    }
}

void ZEVOPlotView::replacePlotDataAtIndex(std::ptrdiff_t i, const float* y, std::size_t n, const float* x)
{
    replaceRecord(primaryPlotData_, i, y, n, x);
    // An index past the end is brought back to the record just appended: with 2 records and i = 5,
    // the new one is number 2. When the last record has been removed the result is -1, and the
    // update only trims the traces.
    updateLinePlotTraceAtIndex(std::min(i, std::ptrdiff_t(primaryPlotData_.size()) - 1));
}

// Lengthens record i, or starts a new record if i names none. Unlike replacing, a call without
// samples changes nothing.
void ZEVOPlotView::appendPlotDataAtIndex(std::ptrdiff_t i, const float* y, std::size_t n, const float* x)
{
    if (!y || n == 0)
        return;
    if (i >= 0 && std::size_t(i) < primaryPlotData_.size()) {
        ZEVOPlotData& record = primaryPlotData_[std::size_t(i)];
        record.appendYData(y, n);
        if (x)
            record.appendXData(x, n);
    } else {
        primaryPlotData_.push_back(x ? ZEVOPlotData(x, y, n) : ZEVOPlotData(y, n));
    }
    updateLinePlotTraceAtIndex(std::min(i, std::ptrdiff_t(primaryPlotData_.size()) - 1));
}

// The record keeps the samples as given; only the trace holds converted values. The conversion
// writes straight into the trace's buffer, so that must already have its length, as makeTrace and
// refillTrace see to.
void ZEVOPlotView::writeTraceValues(ZEVOTrace& trace, const ZEVOPlotData& record) const
{
    const std::size_t n = record.rawYDataPoints();
    if (verticalAxisScale_ == ZEVOPlotViewArithmetic::Linear) {
        trace.setYPoints(record.yPoints(), n);
        return;
    }
    if (!ZEVOPlotViewArithmetic::convertsSamples(verticalAxisScale_) || !trace.traceYPoints())
        return;
    // The smaller of the two lengths keeps the writing inside the trace's buffer.
    ZEVOPlotViewArithmetic::convertSamples(verticalAxisScale_, dBMultiplier_, dBReference_, record.yPoints(),
                                           trace.traceYPoints(), std::min(n, trace.traceBufferLength()));
}

std::unique_ptr<ZEVOTrace> ZEVOPlotView::makeTrace(const ZEVOPlotData& record) const
{
    const std::size_t n = record.rawYDataPoints();
    auto trace = record.xPoints() ? std::make_unique<ZEVOTrace>(record.yPoints(), record.xPoints(), n)
                                  : std::make_unique<ZEVOTrace>(n);
    trace->setTraceLength(n);
    // Runs even where the constructor was given Y, because those values are not yet converted to
    // the vertical scale.
    writeTraceValues(*trace, record);
    trace->setShouldDraw(true);
    return trace;
}

// Reuses the trace object, so what is not set here, such as its colour and width, is left alone.
// The buffer is resized before the values are written into it.
void ZEVOPlotView::refillTrace(ZEVOTrace& trace, const ZEVOPlotData& record) const
{
    const std::size_t n = record.rawYDataPoints();
    trace.setTraceBufferLength(n);
    trace.setXPoints(record.xPoints(), record.xPoints() ? n : 0);
    trace.setTraceLength(n);
    // Guards the unsigned subtraction: with n = 0 it would wrap round to a huge index. With 500
    // samples a cursor at 900 moves to 499.
    const std::size_t last = n > 0 ? n - 1 : 0;
    trace.setCursorIndex1(std::min(trace.cursorIndex1(), last));
    trace.setCursorIndex2(std::min(trace.cursorIndex2(), last));
    writeTraceValues(trace, record);
}

void ZEVOPlotView::updateLinePlotTraceAtIndex(std::ptrdiff_t i)
{
    std::vector<std::unique_ptr<ZEVOTrace>>& traces = linePlot_->traceList();
    while (traces.size() > primaryPlotData_.size()) {
        // The plot's selection points at a trace owned by this list, so it is dropped before the
        // trace is destroyed.
        if (linePlot_->selectedTrace() == traces.back().get() || traces.size() == 1)
            linePlot_->setSelectedTrace(nullptr);
        traces.pop_back();
    }
    // After a removal there may be no record at i; the longest trace is still looked up again, as
    // traces may have gone.
    if (i < 0 || std::size_t(i) >= primaryPlotData_.size()) {
        linePlot_->findLongestTrace();
        return;
    }
    const ZEVOPlotData& record = primaryPlotData_[std::size_t(i)];
    const auto index = std::size_t(i);
    if (index >= traces.size()) {
        const std::size_t position = traces.size();
        traces.push_back(makeTrace(record));
        // Keys count from 1: the trace at position 0 reads "TraceColor1Key".
        const std::string key = "TraceColor" + std::to_string(position + 1) + "Key";
        traces.back()->setPathColor(position < kColoredTraces ? ZEVODefaultColor(key).value_or(platformGray())
                                                              : platformGray());
        // The qualified name calls the base class's setPathWidth directly, without virtual
        // dispatch.
        traces.back()->ZEVOPathElement::setPathWidth(tsl::UserDefaults::standard().doubleForKey("TraceWidthKey"));
    } else {
        refillTrace(*traces[index], record);
    }
    linePlot_->findLongestTrace();
    // There is at least one trace here, so front() is valid; each update selects the first trace
    // again.
    linePlot_->setSelectedTrace(traces.front().get());
    linePlot_->setNewData(true);
    linePlot_->requestDisplay();
}

void ZEVOPlotView::replaceAuxPlotDataAtIndex(std::ptrdiff_t i, const float* y, std::size_t n, const float* x,
                                             std::shared_ptr<ZEVOPathLabel> label)
{
    replaceRecord(auxPlotData_, i, y, n, x);
    updateLinePlotAuxTraceAtIndex(std::min(i, std::ptrdiff_t(auxPlotData_.size()) - 1), std::move(label));
}

// Works like the primary update, but leaves the plot's selection and longest trace untouched, so
// auxiliary traces affect neither.
void ZEVOPlotView::updateLinePlotAuxTraceAtIndex(std::ptrdiff_t i, std::shared_ptr<ZEVOPathLabel> label)
{
    std::vector<std::unique_ptr<ZEVOTrace>>& traces = linePlot_->auxTraceList();
    while (traces.size() > auxPlotData_.size())
        traces.pop_back();
    if (i < 0 || std::size_t(i) >= auxPlotData_.size())
        return;
    const ZEVOPlotData& record = auxPlotData_[std::size_t(i)];
    const auto index = std::size_t(i);
    if (index >= traces.size()) {
        const std::size_t position = traces.size();
        traces.push_back(makeTrace(record));
        traces.back()->setPathColor(
            position < kColoredTraces ? ZEVODefaultColor("TextColorKey").value_or(platformGray()) : platformGray());
        traces.back()->ZEVOPathElement::setPathWidth(tsl::UserDefaults::standard().doubleForKey("AuxTraceWidthKey"));
    } else {
        refillTrace(*traces[index], record);
    }
    // Handed over on a refill as well, so a call without a label passes null on.
    traces[index]->setTraceLabel(std::move(label));
    linePlot_->setNewData(true);
    linePlot_->requestDisplay();
}

void ZEVOPlotView::clearData()
{
    linePlot_->traceList().clear();
    linePlot_->setSelectedTrace(nullptr);
    linePlot_->findLongestTrace();
    redraw();
}

void ZEVOPlotView::clearAuxData()
{
    // Traces and records go together, which keeps their indices matched. No redraw is requested
    // here.
    linePlot_->auxTraceList().clear();
    auxPlotData_.clear();
}

// Range and axes

void ZEVOPlotView::setAxis(float xMin, float xMax, float yMin, float yMax)
{
    linePlot_->setAxis(xMin, xMax, yMin, yMax);
    if (plotType_ == 1)
        linePlot_->setBarColorScheme(linePlot_->barColorScheme());
    // The axes take the maximum first, the reverse of setAxis's own order.
    horizontalAxis_->setMaxAxisValue(xMax, xMin);
    // The plot gets yMin and yMax as they are, while the vertical axis gets the range worked out
    // for the current scale, dB multiplier and reference.
    const ZEVOPlotViewArithmetic::AxisRange range =
        ZEVOPlotViewArithmetic::verticalAxisRange(verticalAxisScale_, dBMultiplier_, dBReference_, yMin, yMax);
    verticalAxis_->setMaxAxisValue(range.max, range.min);
}

void ZEVOPlotView::setXUnitsPerDiv(float units)
{
    horizontalAxis_->setUnitsPerDiv(units);
    horizontalAxis_->update();
    verticalAxis_->update();
}

void ZEVOPlotView::setYUnitsPerDiv(float units)
{
    verticalAxis_->setUnitsPerDiv(units);
    verticalAxis_->update();
}

// Scroll bars

void ZEVOPlotView::setScroller(QScrollBar* scroller, double value, double proportion)
{
    (scroller == horizontalScrollBar_ ? horizontalScrollerValue_ : verticalScrollerValue_) = value;
    // The knob's share of the track is pageStep / (range + pageStep).
    const double share = std::clamp(proportion, 0.0, 0.999);
    // Solves the share formula for pageStep. A share of 0.5 gives 10000, as long as the range, so
    // the knob fills half the track. The cap at 0.999 avoids dividing by zero and gives 9990000,
    // just inside the limit below.
    const int page = static_cast<int>(std::lround(share / (1.0 - share) * kScrollerSteps));
    const QSignalBlocker quiet(scroller);
    scroller->setPageStep(std::clamp(page, 1, 1000 * kScrollerSteps));
    scroller->setSingleStep(kScrollerSteps / 100);
    // The bar holds a rounded, clamped step; the exact value stays in the member, which
    // scrollerValue returns.
    scroller->setValue(static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * kScrollerSteps)));
}

void ZEVOPlotView::showScroller(QScrollBar* scroller, bool show)
{
    scroller->setEnabled(show);
    scroller->setVisible(show);
}

double ZEVOPlotView::scrollerValue(const QScrollBar* scroller) const
{
    return scroller == horizontalScrollBar_ ? horizontalScrollerValue_ : verticalScrollerValue_;
}

void ZEVOPlotView::scrollThePlotView(QScrollBar* scroller, ZEVOPlotViewArithmetic::ScrollerPart part)
{
    if (scroller != horizontalScrollBar_ && scroller != verticalScrollBar_)
        return;
    // Starts from the stored value, not the bar's, so rounding to whole steps does not build up
    // over repeated steps.
    const double value = ZEVOPlotViewArithmetic::scrollerValueAfter(part, scrollerValue(scroller));
    (scroller == horizontalScrollBar_ ? horizontalScrollerValue_ : verticalScrollerValue_) = value;
    {
        // Outside a running action, setSliderPosition would emit actionTriggered and come back
        // here as a knob move.
        const QSignalBlocker quiet(scroller);
        scroller->setSliderPosition(static_cast<int>(std::lround(value * kScrollerSteps)));
    }
    if (scroller == horizontalScrollBar_)
        linePlot_->setCameraViewPositionFromScrollerX(value);
    else
        linePlot_->setCameraViewPositionFromScrollerY(value);
}

// zoom doubles as the knob's share of the track, so 1.0 means that everything is visible and the
// bar is hidden. The axis is then set to the fixed centre 0.5 whatever position says. The vertical
// counterpart follows the same rule.
void ZEVOPlotView::updateHorizontalScrollBar(double position, double zoom)
{
    setScroller(horizontalScrollBar_, position, zoom);
    if (zoom == 1.0) {
        showScroller(horizontalScrollBar_, false);
        horizontalAxis_->setZoomLevel(1.0f, 0.5f);
        update();
        verticalScrollBar_->update();
        verticalAxis_->update();
    } else {
        showScroller(horizontalScrollBar_, true);
        horizontalAxis_->setZoomLevel(static_cast<float>(zoom), static_cast<float>(position));
        verticalAxis_->update();
    }
}

void ZEVOPlotView::updateVerticalScrollBar(double position, double zoom)
{
    setScroller(verticalScrollBar_, position, zoom);
    if (zoom == 1.0) {
        showScroller(verticalScrollBar_, false);
        verticalAxis_->setZoomLevel(1.0f, 0.5f);
        update();
        horizontalScrollBar_->update();
    } else {
        showScroller(verticalScrollBar_, true);
        verticalAxis_->setZoomLevel(static_cast<float>(zoom), static_cast<float>(position));
    }
}

// Pulls the state from the plot, where the two update methods above are handed it. Bars show only
// for a zoom below 1.
void ZEVOPlotView::synchronizeAxesWithLinePlot()
{
    const double vertZoom = linePlot_->vertZoomLevel();
    const double vertOffset = linePlot_->vertPanOffset();
    const double horzZoom = linePlot_->horzZoomLevel();
    const double horzOffset = linePlot_->horzPanOffset();
    horizontalAxis_->setZoomLevel(static_cast<float>(horzZoom), static_cast<float>(horzOffset));
    setScroller(horizontalScrollBar_, horzOffset, horzZoom);
    showScroller(horizontalScrollBar_, horzZoom < 1.0);
    // With a vertical zoom of zero or less, the axis and the knob keep their last state.
    if (vertZoom > 0.0) {
        verticalAxis_->setZoomLevel(static_cast<float>(vertZoom), static_cast<float>(vertOffset));
        setScroller(verticalScrollBar_, vertOffset, vertZoom);
    }
    showScroller(verticalScrollBar_, vertZoom < 1.0);
    // Told last, so the delegate finds the axes and bars already updated.
    if (delegate_)
        delegate_->handleAxisChange();
}

// Reports

void ZEVOPlotView::updateCursorState(ZEVOLinePlot&)
{
    // The delegate is optional, and it receives this view in place of the line plot that reported.
    if (delegate_)
        delegate_->updateCursorState(*this);
}

void ZEVOPlotView::updateViewSelection(ZEVOLinePlot&)
{
    if (delegate_)
        delegate_->updateViewSelection(*this);
}
