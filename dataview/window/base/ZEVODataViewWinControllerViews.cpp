// The plot view, the axis views and the pan bars of a tool window.

#include "ZEVODataViewWinController.h"

#include "ZEVOOpenGLDataView.h"
#include "ZEVOOpenGLTraceDisplay.h"
#include "ZEVOQuartzAxisView.h"
#include "ZEVOTraceDisplay.h"

#include <QAbstractSlider>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// Scroll bars count in steps of this many per whole range.
constexpr int kScrollRange = 10000;

// The bar shows `zoom` of the range (the knob's share) at `offset` 0...1.
void showPart(QScrollBar* bar, double offset, double zoom)
{
    if (!bar)
        return;
    bar->setVisible(true);
    bar->setEnabled(true);
    const double share = std::clamp(zoom, 0.0, 1.0);
    // Qt draws the knob as page / (range + page) of the groove, so the page for a wanted share is
    // share * range / (1 - share). A zoom of 0.25 gives 10000 * 0.25 / 0.75 = 3333, and 3333 /
    // 13333 is a quarter again. A share of 1 would divide by zero and takes the whole range
    // instead.
    const int page = share < 1.0 ? int(std::lround(share * kScrollRange / (1.0 - share))) : kScrollRange;
    // The position comes from the view here, so the bar must not report it as a change of its own;
    // its signals stay blocked until the function returns.
    const QSignalBlocker blocker(bar);
    bar->setRange(0, kScrollRange);
    bar->setPageStep(std::max(page, 1));
    bar->setSingleStep(kScrollRange / 100);
    // Rounding NaN or infinity to an integer has no defined result, so such an offset puts the
    // knob at the start.
    bar->setValue(std::isfinite(offset) ? int(std::lround(std::clamp(offset, 0.0, 1.0) * kScrollRange)) : 0);
}

// The bar's value (0...1) after a click on one of its parts (or Home and
// End); the knob and a drag leave it as it is.
double steppedValue(double value, int part)
{
    // The steps are fixed parts of the whole range, whatever the page step is, because that one
    // only sizes the knob. Each case stops at the end: 0.95 plus a page gives 1.0, not 1.05.
    switch (part) {
    case QAbstractSlider::SliderSingleStepAdd: return value <= 0.99 ? value + 0.01 : 1.0;
    case QAbstractSlider::SliderSingleStepSub: return value >= 0.01 ? value - 0.01 : 0.0;
    case QAbstractSlider::SliderPageStepAdd: return value <= 0.9 ? value + 0.1 : 1.0;
    case QAbstractSlider::SliderPageStepSub: return value >= 0.1 ? value - 0.1 : 0.0;
    case QAbstractSlider::SliderToMinimum: return 0.0;
    case QAbstractSlider::SliderToMaximum: return 1.0;
    default: return value;
    }
}

void hideBar(QScrollBar* bar)
{
    if (!bar)
        return;
    bar->setVisible(false);
    bar->setEnabled(false);
}

void markForDisplay(QWidget* widget)
{
    if (widget)
        widget->update();
}

} // namespace

void ZEVODataViewWinController::setDataView(QWidget* view)
{
    detachDataView();
    dataViewWidget_ = view;
    // Only the OpenGL view gets the adapter. Another widget has to implement ZEVOTraceDisplay
    // itself, otherwise dataView_ is null and setNeedsDisplayZVO skips it. A null view fails both
    // casts and leaves the window without one.
    if (auto* openGL = qobject_cast<ZEVOOpenGLDataView*>(view)) {
        openGLDataView_ = openGL;
        openGLTraceDisplay_ = std::make_unique<ZEVOOpenGLTraceDisplay>(openGL);
        dataView_ = openGLTraceDisplay_.get();
        openGL->setDataWindowController(this);
    } else {
        dataView_ = dynamic_cast<ZEVOTraceDisplay*>(view);
    }
    // Once a border is set it is the central widget, and Qt deletes a central widget that is
    // replaced.
    if (view && !viewBorder_)
        setCentralWidget(view);
}

void ZEVODataViewWinController::detachDataView()
{
    // The view's report threads must not reach a window that is going.
    if (openGLDataView_)
        openGLDataView_->setDataWindowController(nullptr);
    // dataView_ may point at the adapter, so it is cleared before the adapter is destroyed.
    openGLDataView_ = nullptr;
    dataView_ = nullptr;
    openGLTraceDisplay_.reset();
}

void ZEVODataViewWinController::setViewBorder(QWidget* border)
{
    viewBorder_ = border;
    if (border)
        setCentralWidget(border);
}

void ZEVODataViewWinController::setAxisViews(ZEVOQuartzAxisView* horizontal, ZEVOQuartzAxisView* vertical,
                                             ZEVOQuartzAxisView* corner)
{
    horizontalAxisView_ = horizontal;
    verticalAxisView_ = vertical;
    cornerAxisView_ = corner;
}

void ZEVODataViewWinController::setScrollBars(QScrollBar* horizontal, QScrollBar* vertical)
{
    horizontalScrollBar_ = horizontal;
    verticalScrollBar_ = vertical;
    for (QScrollBar* bar : {horizontal, vertical}) {
        if (!bar)
            continue;
        hideBar(bar);
        // setValue does not emit actionTriggered, so positions written by showPart do not come
        // back as scrolling.
        connect(bar, &QScrollBar::actionTriggered, this, [this, bar](int part) { scrollTheDataView(bar, part); });
    }
}

void ZEVODataViewWinController::scrollTheDataView(QObject* sender, int part)
{
    auto* bar = qobject_cast<QScrollBar*>(sender);
    if (!bar || (bar != horizontalScrollBar_ && bar != verticalScrollBar_))
        return;
    // The bar has not taken the click yet: its value is the one before it.
    const bool drag = part == QAbstractSlider::SliderMove;
    const double before = (drag ? bar->sliderPosition() : bar->value()) / double(kScrollRange);
    const double after = steppedValue(before, part);
    // Qt takes its new value from the slider position after this signal, so writing the position
    // replaces Qt's own step. A page click at 5000 gives 0.5 + 0.1 and so 6000. In a drag the
    // position already follows the knob.
    if (!drag)
        bar->setSliderPosition(int(std::lround(after * double(kScrollRange))));
    if (!openGLDataView_)
        return;
    if (bar == horizontalScrollBar_)
        openGLDataView_->setCameraViewPositionFromScrollerX(float(after));
    else
        openGLDataView_->setCameraViewPositionFromScrollerY(float(after));
}

void ZEVODataViewWinController::updateVertScrollBar(double offset, double zoom)
{
    // Exactly 1.0 stands for the whole range: the bar goes and the axis returns to full zoom
    // around its middle, 0.5. Any other zoom, even 0.999, shows the bar.
    if (zoom == 1.0) {
        hideBar(verticalScrollBar_);
        if (verticalAxisView_)
            verticalAxisView_->setZoomLevel(1.0f, 0.5f);
        markForDisplay(cornerAxisView_);
        markForDisplay(horizontalScrollBar_);
    } else {
        showPart(verticalScrollBar_, offset, zoom);
        if (verticalAxisView_)
            verticalAxisView_->setZoomLevel(float(zoom), float(offset));
    }
}

void ZEVODataViewWinController::updateHorzScrollBar(double offset, double zoom)
{
    if (zoom == 1.0) {
        hideBar(horizontalScrollBar_);
        if (horizontalAxisView_)
            horizontalAxisView_->setZoomLevel(1.0f, 0.5f);
        markForDisplay(cornerAxisView_);
        markForDisplay(verticalScrollBar_);
    } else {
        showPart(horizontalScrollBar_, offset, zoom);
        if (horizontalAxisView_)
            horizontalAxisView_->setZoomLevel(float(zoom), float(offset));
    }
    markForDisplay(verticalAxisView_);
}

void ZEVODataViewWinController::setNeedsDisplayZVO(bool flag)
{
    std::lock_guard lock(drawingLock_);
    if (dataView_)
        dataView_->setNeedsDisplay(flag);
    // Clearing the flag concerns the view alone, since a repaint queued by QWidget::update()
    // cannot be withdrawn.
    if (flag) {
        for (QWidget* widget : std::initializer_list<QWidget*> {cornerAxisView_, horizontalAxisView_, verticalAxisView_,
                                                                horizontalScrollBar_, verticalScrollBar_})
            markForDisplay(widget);
    }
}
