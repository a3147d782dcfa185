// The line plot's mouse, wheel and modifier keys, and the keyboard's cursor
// steps. Option is Alt; Control is Ctrl.
#include "ZEVOLinePlot.h"

#include "ZEVOLinePlotDelegate.h"
#include "ZEVOLinePlotPointer.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// The dolly level, one for all plots of the process, so a dolly starts
// where the last one in any plot ended.
double gViewPosZ = 1.001;

// Other keys map to no flag, so adding or removing the result leaves the event's modifiers as they
// are.
Qt::KeyboardModifier modifierOfKey(int key)
{
    switch (key) {
    case Qt::Key_Alt: return Qt::AltModifier;
    case Qt::Key_Shift: return Qt::ShiftModifier;
    case Qt::Key_Control: return Qt::ControlModifier;
    default: return Qt::NoModifier;
    }
}

} // namespace

double ZEVOLinePlot::dollyLevel() { return gViewPosZ; }

void ZEVOLinePlot::setMouseCursorMode(int mode)
{
    // A drag already under way goes on as it began, because the move and release handlers look at
    // the gesture flags and not at the mode.
    mouseCursorMode_ = mode;
    setMouseCursorImage();
}

void ZEVOLinePlot::setMouseCursorImage()
{
    setCursor(ZEVOLinePlotPointer::cursorFor(mouseCursorMode_, altKeyDown_, shiftKeyDown_, controlKeyDown_));
}

void ZEVOLinePlot::storeModifiers(Qt::KeyboardModifiers modifiers)
{
    altKeyDown_ = modifiers.testFlag(Qt::AltModifier);
    shiftKeyDown_ = modifiers.testFlag(Qt::ShiftModifier);
    controlKeyDown_ = modifiers.testFlag(Qt::ControlModifier);
    // The data cursor mode keeps its image while keys change; enterEvent and setMouseCursorMode
    // set it there.
    if (mouseCursorMode_ == PanMode || mouseCursorMode_ == ZoomMode)
        setMouseCursorImage();
}

void ZEVOLinePlot::keyPressEvent(QKeyEvent* event)
{
    // A modifier's own press may not carry its flag yet.
    storeModifiers(event->modifiers() | modifierOfKey(event->key()));
    ZEVOOpenGLPlotBase::keyPressEvent(event);
}

void ZEVOLinePlot::keyReleaseEvent(QKeyEvent* event)
{
    // The release event may still carry the flag of the key being released, so that flag is taken
    // out.
    storeModifiers(event->modifiers() & ~Qt::KeyboardModifiers(modifierOfKey(event->key())));
    ZEVOOpenGLPlotBase::keyReleaseEvent(event);
}

void ZEVOLinePlot::enterEvent(QEnterEvent* event)
{
    // Keys pressed or released while another widget had the focus sent no event here, so the
    // stored state may be stale and the keyboard is asked directly.
    storeModifiers(QGuiApplication::queryKeyboardModifiers());
    // Needed for the data cursor mode, in which storeModifiers leaves the image alone.
    setMouseCursorImage();
    ZEVOOpenGLPlotBase::enterEvent(event);
}

QPointF ZEVOLinePlot::viewPoint(const QPointF& widgetPoint) const
{
    // Widget y runs down and view y runs up: in a view 600 high, y 150 becomes 450. x is the same
    // in both, so callers that need only x may pass either.
    return {widgetPoint.x(), static_cast<double>(camera_.viewHeight) - widgetPoint.y()};
}

std::size_t ZEVOLinePlot::indexUnderPointer(double px, const ZEVOTrace& trace, bool logarithmic) const
{
    const std::vector<float>& x = trace.traceXData();
    const bool hasX = trace.traceXPoints() != nullptr;
    const std::size_t b = trace.traceBufferLength();
    if (logarithmic)
        return ZEVOLinePlotGeometry::logSampleIndexAt(px, camera_, range_, horzZoomLevel_, b, trace.traceLength(), hasX,
                                                      hasX && x.size() > 1 ? x[1] : 0.0f);
    // The last sample is read at b − 1, so a shorter X table cannot be used; the trace is then
    // treated as evenly spaced over the range.
    const bool usable = hasX && b > 0 && x.size() >= b;
    return ZEVOLinePlotGeometry::sampleIndexAt(px, camera_, range_, horzZoomLevel_, b, trace.traceLength(), usable,
                                               usable ? x[0] : 0.0f, usable ? x[b - 1] : 0.0f);
}

void ZEVOLinePlot::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        leftMouseDown(event->position(), event->modifiers());
    else if (event->button() == Qt::RightButton)
        rightMouseDown(event->position(), event->modifiers());
    // Without the focus, later presses of modifier keys would not reach this widget.
    setFocus(Qt::MouseFocusReason);
}

void ZEVOLinePlot::mouseMoveEvent(QMouseEvent* event)
{
    // A move with only the right button held is ignored, so a right press in zoom mode stays a
    // click until its release and never becomes a band.
    if (event->buttons() & (Qt::LeftButton | Qt::MiddleButton))
        mouseDragged(event->position());
}

void ZEVOLinePlot::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        rightMouseUp(event->modifiers());
    else
        mouseUp(event->modifiers());
}

void ZEVOLinePlot::wheelEvent(QWheelEvent* event)
{
    // A notch of the wheel is one line; a touchpad gives pixels.
    const QPointF delta =
        event->pixelDelta().isNull() ? QPointF(event->angleDelta()) / 120.0 : QPointF(event->pixelDelta());
    // One wheel notch is 120 units of angle, hence a delta of 1 and a pan of 4 pixels. The wheel
    // pans in every mouse mode.
    panInX(4.0 * delta.x(), 4.0 * delta.y());
    // panInX only reports the new window, so the redraw is asked for here.
    requestDisplay();
    event->accept();
}

void ZEVOLinePlot::leftMouseDown(const QPointF& widgetPoint, Qt::KeyboardModifiers modifiers)
{
    const QPointF p = viewPoint(widgetPoint);
    switch (mouseCursorMode_) {
    case ZoomMode: {
        const auto data =
            ZEVOLinePlotGeometry::dataPointAt(p.x(), p.y(), camera_, range_, horzZoomLevel_, vertZoomLevel_);
        // The anchor is kept in data coordinates, as the centre for a click and as the fixed
        // corner for a band.
        mouseDownLocation_ = mouseSelectionBegin_ = QPointF(data.x, data.y);
        // Counts as a click until the first drag event turns gZoom_ into gDragZoom_.
        gZoom_ = true;
        gSelection_ = gDolly_ = gPan_ = gDragZoom_ = false;
        return;
    }
    case PanMode:
        gDollyPanStartPoint_ = widgetPoint;
        // Alt is read once, at the press, from the stored key state; pressing or releasing it
        // later does not turn a pan into a dolly.
        gDolly_ = altKeyDown_;
        gPan_ = !altKeyDown_;
        gSelection_ = false;
        return;
    case DataCursorMode: {
        const bool shift = modifiers.testFlag(Qt::ShiftModifier);
        // The band is started only while it is shown, and its anchor is in widget coordinates,
        // unlike that of the zoom band. The same press goes on to place cursor 1.
        if (!shift && selectionRegion_.shouldDraw()) {
            mouseSelectionBegin_ = widgetPoint;
            gSelection_ = true;
            gDolly_ = gPan_ = gZoom_ = gDragZoom_ = false;
        }
        const std::size_t c = shift ? 1 : 0;
        // A cursor with a peak track index other than 0 is not moved by the mouse.
        if (cursors_[c].peakTrackIndex() != 0 || traces_.empty())
            return;
        placeCursor(c, p.x(), true);
        return;
    }
    default: return;
    }
}

// Shares the zoom press with the left button and mirrors its cursors: plain places cursor 2, Shift
// cursor 1. It starts neither a pan nor a selection.
void ZEVOLinePlot::rightMouseDown(const QPointF& widgetPoint, Qt::KeyboardModifiers modifiers)
{
    if (mouseCursorMode_ == ZoomMode) {
        leftMouseDown(widgetPoint, modifiers);
        return;
    }
    if (mouseCursorMode_ != DataCursorMode)
        return;
    const std::size_t c = modifiers.testFlag(Qt::ShiftModifier) ? 0 : 1;
    if (cursors_[c].peakTrackIndex() != 0 || traces_.empty())
        return;
    // With false, a trace without X samples on a logarithmic axis gets index 0 and the cursor is
    // still shown.
    placeCursor(c, viewPoint(widgetPoint).x(), false);
}

void ZEVOLinePlot::placeCursor(std::size_t c, double px, bool hideWithoutX)
{
    ZEVOCursor& cursor = cursors_[c];
    for (const std::unique_ptr<ZEVOTrace>& trace : traces_) {
        if (logScaleX_ && hideWithoutX && !trace->traceXPoints()) {
            // A logarithmic axis cannot place a cursor on a trace that has
            // no X samples.
            cursor.setShouldDraw(false);
            newData_ = true;
            requestDisplay();
            return;
        }
        // Each trace gets an index of its own, since lengths and X samples may differ between
        // traces.
        trace->setCursorIndex(indexUnderPointer(px, *trace, logScaleX_), c);
    }
    // Shown before the report, so that the delegate sees the cursor's new state. Without a
    // delegate the cursor ends up hidden.
    cursor.setShouldDraw(true);
    if (delegate_)
        delegate_->updateCursorState(*this);
    else
        cursor.setShouldDraw(false);
    newData_ = true;
    requestDisplay();
}

void ZEVOLinePlot::mouseDragged(const QPointF& widgetPoint)
{
    if (gSelection_) {
        newData_ = true;
        mouseSelection(widgetPoint);
        if (delegate_)
            delegate_->updateViewSelection(*this);
    } else if (gDolly_) {
        mouseDolly(widgetPoint);
        requestDisplay();
    } else if (gPan_) {
        mousePan(widgetPoint);
        requestDisplay();
    } else if (gZoom_ || gDragZoom_) {
        // The first movement turns the pending click into a band, so the release zooms to the band
        // and not around the anchor.
        gZoom_ = false;
        gDragZoom_ = true;
        zoomSelection(viewPoint(widgetPoint));
    }
}

void ZEVOLinePlot::mouseUp(Qt::KeyboardModifiers modifiers)
{
    // These gestures took effect during the drag; the release only ends them.
    if (gSelection_ || gDolly_ || gPan_) {
        gSelection_ = gDolly_ = gPan_ = false;
        return;
    }
    if (gDragZoom_) {
        gDragZoom_ = false;
        // A band without width or height (a drag along one axis only) has
        // no zoom level to give that axis; it zooms nothing.
        if (zoomRegion_.width() == 0.0 || zoomRegion_.height() == 0.0)
            return;
        // The centre is moved before the levels are set, because each level change clamps the
        // centre and reports the window.
        camera_.viewPos.x = zoomRegion_.x() + zoomRegion_.width() / 2.0;
        camera_.viewPos.y = zoomRegion_.y() + zoomRegion_.height() / 2.0;
        // The level is a share of the whole range, not of the visible window: a band 25 wide in a
        // range of 100 gives 0.25 at any current zoom. fabs covers a descending axis, whose width
        // is negative.
        setHorzZoomLevel(std::fabs(zoomRegion_.width() / range_.width()));
        setVertZoomLevel(std::fabs(zoomRegion_.height() / range_.height()));
        return;
    }
    if (gZoom_) {
        gZoom_ = false;
        completeZoomClick(!modifiers.testFlag(Qt::AltModifier), modifiers);
    }
}

// Ends a right-button gesture. A zoom click works the opposite way to the left button: plain zooms
// out, Alt zooms in.
void ZEVOLinePlot::rightMouseUp(Qt::KeyboardModifiers modifiers)
{
    if (gSelection_ || gDolly_ || gPan_) {
        gSelection_ = gDolly_ = gPan_ = false;
        return;
    }
    if (gZoom_) {
        gZoom_ = false;
        completeZoomClick(modifiers.testFlag(Qt::AltModifier), modifiers);
    }
}

void ZEVOLinePlot::completeZoomClick(bool zoomIn, Qt::KeyboardModifiers modifiers)
{
    camera_.viewPos.x = mouseDownLocation_.x();
    camera_.viewPos.y = mouseDownLocation_.y();
    // Control zooms the vertical axis alone and wins over Shift, which zooms the horizontal axis
    // alone; with neither, both axes take a step.
    if (modifiers.testFlag(Qt::ControlModifier)) {
        zoomInVertically(zoomIn);
        // The unchanged level clamps the moved centre and reports it.
        setHorzZoomLevel(horzZoomLevel_);
        return;
    }
    zoomInHorizontally(zoomIn);
    // As above, the axis that keeps its level is set again so that its moved centre is clamped and
    // reported.
    if (modifiers.testFlag(Qt::ShiftModifier))
        setVertZoomLevel(vertZoomLevel_);
    else
        zoomInVertically(zoomIn);
}

void ZEVOLinePlot::mousePan(const QPointF& flipped)
{
    // Both points are widget coordinates with y down, the direction panInX expects.
    panInX(flipped.x() - gDollyPanStartPoint_.x(), flipped.y() - gDollyPanStartPoint_.y());
}

void ZEVOLinePlot::mouseDolly(const QPointF& flipped)
{
    // Dragging down raises the level and shows more, 300 pixels being worth 1.001; 30 pixels up
    // from 0.5 gives about 0.4. The clamp keeps the level within what the zoom setters accept.
    gViewPosZ = std::clamp(gViewPosZ + (flipped.y() - gDollyPanStartPoint_.y()) * 1.001 / 300.0, 0.001, 1.0);
    // Both axes take the shared level, so a difference between their zooms is lost with the first
    // dolly step.
    setHorzZoomLevel(gViewPosZ);
    setVertZoomLevel(gViewPosZ);
    // The start moves along with the pointer; otherwise each event would add the earlier travel
    // again.
    gDollyPanStartPoint_ = flipped;
}

void ZEVOLinePlot::mouseSelection(const QPointF& flipped)
{
    if (flipped == mouseSelectionBegin_)
        return;
    const QPointF& begin = mouseSelectionBegin_;
    // The point further left becomes the origin and the other one the end, so a leftward drag also
    // has a left edge and a positive width. Its y may be the upper or the lower one; the indices
    // use only x and width.
    const QPointF origin = flipped.x() >= begin.x() ? begin : flipped;
    mouseSelectionEnd_ = flipped.x() >= begin.x() ? flipped : begin;
    mouseSelectionRegion_ =
        QRectF(origin, QSizeF(std::fabs(flipped.x() - begin.x()), std::fabs(flipped.y() - begin.y())));
    updateSelectionIndices();
    newData_ = true;
    requestDisplay();
}

void ZEVOLinePlot::zoomSelection(const QPointF& p)
{
    const auto data = ZEVOLinePlotGeometry::dataPointAt(p.x(), p.y(), camera_, range_, horzZoomLevel_, vertZoomLevel_);
    const QPointF point(data.x, data.y);
    const QPointF& begin = mouseSelectionBegin_;
    if (point == begin)
        return;
    // The region is in data units with its lower values as origin, whichever way the drag goes,
    // and mouseUp takes centre and levels straight from it.
    zoomRegion_ = QRectF(std::min(begin.x(), point.x()), std::min(begin.y(), point.y()),
                         std::fabs(point.x() - begin.x()), std::fabs(point.y() - begin.y()));
    mouseSelectionEnd_ = point;
    newData_ = true;
    requestDisplay();
}

void ZEVOLinePlot::updateSelectionIndices()
{
    if (!selectedTrace_)
        return;
    const double left = mouseSelectionRegion_.x();
    // The selection uses the linear index even when the X axis is logarithmic, matching the even
    // spacing in updateSelectionVertices.
    selectionStartIndex_ = static_cast<std::ptrdiff_t>(indexUnderPointer(left, *selectedTrace_, false));
    selectionEndIndex_ =
        static_cast<std::ptrdiff_t>(indexUnderPointer(left + mouseSelectionRegion_.width(), *selectedTrace_, false));
    updateSelectionVertices();
}

void ZEVOLinePlot::updateSelectionVertices()
{
    if (!selectedTrace_)
        return;
    const std::size_t b = selectedTrace_->traceBufferLength();
    // Places the band on samples rather than pixels: 101 samples over 0 … 100 give a step of 1, so
    // indices 20 and 45 span x 20 to 45. A buffer of one sample gets step 0 instead of a division
    // by 0.
    const double step = b > 1 ? range_.width() / static_cast<double>(b - 1) : 0.0;
    const double xs = range_.minX + static_cast<double>(selectionStartIndex_) * step;
    const double xe = range_.minX + static_cast<double>(selectionEndIndex_) * step;
    // The band covers the full height of the range; the vertical extent of the drag plays no part.
    selectionRegion_.setRegionRect(QRectF(xs, range_.minY, xe - xs, range_.height()));
    selectionRegion_.setTerminus(QPointF(xe, range_.maxY));
}

void ZEVOLinePlot::setSelectionStartIndex(std::ptrdiff_t index)
{
    if (index == selectionStartIndex_)
        return;
    // Taken as given, without a check against the trace length or the end index. The delegate is
    // not told.
    selectionStartIndex_ = index;
    updateSelectionVertices();
    newData_ = true;
    requestDisplay();
}

void ZEVOLinePlot::setSelectionEndIndex(std::ptrdiff_t index)
{
    if (index == selectionEndIndex_)
        return;
    selectionEndIndex_ = index;
    // The stored index alone does not move the band; its rectangle has to be rebuilt from both
    // indices.
    updateSelectionVertices();
    newData_ = true;
    requestDisplay();
}

void ZEVOLinePlot::moveCursor(std::size_t c, std::ptrdiff_t steps)
{
    ZEVOTrace* s = selectedTrace_;
    // An empty buffer must leave here, since length − 1 would wrap round below.
    if (!s || s->traceBufferLength() == 0)
        return;
    const std::size_t which = c ? 1 : 0;
    ZEVOCursor& cursor = cursors_[which];
    const std::size_t length = s->traceBufferLength();
    std::size_t index = 0;
    if (cursor.shouldDraw()) {
        const std::size_t i = std::min(s->indexForCursor(which), length - 1);
        // Steps are compared with the room left before adding or subtracting, so the unsigned
        // index cannot wrap. With length 100, 10 steps from 95 stop at 99, and −5 from 3 stops at
        // 0.
        if (steps >= 0)
            index =
                static_cast<std::size_t>(steps) >= length - 1 - i ? length - 1 : i + static_cast<std::size_t>(steps);
        else
            index = i < static_cast<std::size_t>(-steps) ? 0 : i - static_cast<std::size_t>(-steps);
    } else {
        // A hidden cursor enters from the end it would move away from: the last sample for a step
        // back, else the first.
        index = steps < 0 ? length - 1 : 0;
    }
    s->setCursorIndex(index, which);
    // Read back so that the other traces follow the index the selected trace really holds.
    const std::size_t placed = s->indexForCursor(which);
    for (const std::unique_ptr<ZEVOTrace>& t : traces_) {
        if (t.get() == s)
            continue;
        // Index 30 of 100 becomes 15 in a trace with a buffer of 50.
        const double proportional =
            static_cast<double>(t->traceBufferLength()) * static_cast<double>(placed) / static_cast<double>(length);
        t->setCursorIndex(ZEVOLinePlotGeometry::roundedIndex(proportional), which);
    }
    cursor.setShouldDraw(true);
    if (drawBothCursors_)
        cursors_[1 - which].setShouldDraw(true);
    // Unlike after a mouse press, the cursor stays shown when there is no delegate.
    if (delegate_)
        delegate_->updateCursorState(*this);
    newData_ = false;
}
