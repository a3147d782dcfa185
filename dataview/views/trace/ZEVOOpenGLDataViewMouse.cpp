// Mouse modes: select (cursors and selection), pan and dolly, zoom by
// click or drag, trackball; the scroll wheel; the mouse-cursor images.
//
// Option is Alt (Alt+Shift counts as Option with Shift); a Ctrl-click is a
// right click, and keeps Control for what Control does.
#include "ZEVOOpenGLDataView.h"

#include "ZEVOCursorGeometry.h"
#include "ZEVOMouseCursors.h"
#include "ZEVOTraceViewWindow.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace ZEVOCursorGeometry;

namespace {

// The zoom value of the dolly gesture, shared by every trace view.
float gViewPosZ = 1.001f;

} // namespace

// Gives 1.001 until the first dolly drag in any trace view; after that mouseDolly keeps it between
// 0.001 and 1.
float ZEVOOpenGLDataView::dollyZoomValue() { return gViewPosZ; }

// Stores the keys as members because the gesture code reads them later without an event at hand.
// The handlers call this before anything that depends on a key.
void ZEVOOpenGLDataView::updateModifiers(Qt::KeyboardModifiers modifiers)
{
    altKeyDown_ = modifiers & Qt::AltModifier;
    shiftKeyDown_ = modifiers & Qt::ShiftModifier;
    controlKeyDown_ = modifiers & Qt::ControlModifier;
}

// Mode 0 selects and places cursors, 1 pans or dollies, 2 zooms; mouseDown ignores other values.
void ZEVOOpenGLDataView::setMouseCursorMode(std::int32_t mode)
{
    mouseCursorMode_ = mode;
    setMouseCursorImage();
}

// The image depends on the mode and on all three keys, so it must be chosen again when either
// changes.
void ZEVOOpenGLDataView::setMouseCursorImage()
{
    setCursor(ZEVOMouseCursors::cursorFor(
        ZEVOMouseCursors::choiceFor(mouseCursorMode_, altKeyDown_, shiftKeyDown_, controlKeyDown_)));
}

void ZEVOOpenGLDataView::keyPressEvent(QKeyEvent* event)
{
    // Key events carry the modifiers as they were before the key; ask again.
    updateModifiers(QGuiApplication::queryKeyboardModifiers());
    // In these modes Alt changes what the mouse does, pan to dolly or zoom in to zoom out, so the
    // image follows the keys while the pointer rests.
    if (mouseCursorMode_ == 1 || mouseCursorMode_ == 2)
        setMouseCursorImage();
    event->ignore(); // the window handles the keys
}

// A release can share the press path because that path asks for the live key state and never looks
// at which key the event names.
void ZEVOOpenGLDataView::keyReleaseEvent(QKeyEvent* event) { keyPressEvent(event); }

void ZEVOOpenGLDataView::enterEvent(QEnterEvent* event)
{
    // Keys may have gone up or down while the pointer was elsewhere, so the stored state is
    // refreshed before the image is picked.
    updateModifiers(QGuiApplication::queryKeyboardModifiers());
    setMouseCursorImage();
    CustomOpenGL::enterEvent(event);
}

// ---- cursors by click ---------------------------------------------------

void ZEVOOpenGLDataView::placeCursor(const QPointF& point, bool rightButton)
{
    // Left places cursor 0 and right cursor 1; Shift swaps them.
    const std::uint32_t cursor = rightButton ? (shiftKeyDown_ ? 0 : 1) : (shiftKeyDown_ ? 1 : 0);
    bool hidden = false;
    {
        std::lock_guard<std::mutex> lock(viewLock_);
        const double w = camera_.viewWidth;
        const double zH = horzZoomLevel_;
        const double cx = camera_.viewPos[0];
        // Each trace gets its own index for the same click, because capacity and x values can
        // differ from trace to trace.
        for (std::uint32_t i = 0; i < numberOfTraces_; ++i) {
            const Trace& t = traces_[i];
            const std::uint32_t capacity = t.shownPoints();
            std::int32_t index;
            if (logScaleX_) {
                if (t.x.empty()) {
                    index = 0;
                    if (!rightButton) {
                        cursorIndex_[cursor][i] = 0;
                        hidden = true;
                        break;
                    }
                } else {
                    index =
                        logCursorIndex(static_cast<float>(worldXAtPoint(point.x(), w, zH, cx)), t.x.data(), capacity);
                }
            } else {
                index = clickIndex(point.x(), w, zH, cx, isBipolarInX_, capacity);
            }
            cursorIndex_[cursor][i] = index;
            const auto k = static_cast<std::uint32_t>(index);
            // The index is bounded by the shown points, which may exceed the filled length; beyond
            // that the value is 0. A negative index becomes a huge unsigned number and also gives
            // 0.
            cursorYValue_[i] = k < t.length ? t.y[k] : 0.0f;
        }
        drawCursor_[cursor] = !hidden;
    }
    if (hidden) {
        requestDisplay();
        return;
    }
    // Called with viewLock_ released, so the controller may use the view's locking methods. If
    // there is no controller, or it lacks this interface, the cast gives null and the cursor is
    // hidden again.
    if (auto* enabling = dynamic_cast<ZEVOTraceViewCursorEnabling*>(dataWindowController())) {
        enabling->EnableCursorCheckboxAction(this);
    } else {
        std::lock_guard<std::mutex> lock(viewLock_);
        drawCursor_[cursor] = false;
    }
    // Set before the display request, so that the next buildScene sees it and starts a cursor
    // report.
    newData_.store(true);
    requestDisplay();
}

// ---- gestures -----------------------------------------------------------

void ZEVOOpenGLDataView::foldTrackballRotation()
{
    // Element 0 is the angle and the rest the axis, so a zero angle has nothing to add. Clearing
    // the rotation afterwards makes a second call harmless.
    if (trackBallRotation_[0] != 0.0f)
        worldRotation_ = ZEVOTrackball::compose(trackBallRotation_, worldRotation_);
    trackBallRotation_ = {};
}

// Any unfinished trackball turn is folded in first, so it is kept when gTrackball_ is cleared. The
// start point is cut to whole points: 10.7 becomes 10.
void ZEVOOpenGLDataView::startMousePan(const QPointF& point)
{
    foldTrackballRotation();
    gPan_ = true;
    gDolly_ = false;
    gTrackball_ = false;
    dollyPanStartPoint_ = QPointF(std::trunc(point.x()), std::trunc(point.y()));
}

// Mirrors startMousePan with the two flags exchanged; dragged tests gPan_ before gDolly_, so a pan
// flag left set would win.
void ZEVOOpenGLDataView::startMouseDolly(const QPointF& point)
{
    foldTrackballRotation();
    gDolly_ = true;
    gPan_ = false;
    gTrackball_ = false;
    dollyPanStartPoint_ = QPointF(std::trunc(point.x()), std::trunc(point.y()));
}

void ZEVOOpenGLDataView::startMouseTrackball(const QPointF& point)
{
    // dragged tests the trackball last, so every other gesture flag must be cleared or the
    // rotation would never be reached.
    gSelection_ = gDolly_ = gPan_ = gDragZoom_ = gZoom_ = false;
    gTrackball_ = true;
    trackball_.start(point.x(), point.y(), 0.0, 0.0, camera_.viewWidth, camera_.viewHeight);
}

void ZEVOOpenGLDataView::mousePan(const QPointF& point)
{
    panInX(static_cast<float>(point.x() - dollyPanStartPoint_.x()),
           static_cast<float>(point.y() - dollyPanStartPoint_.y()));
    requestDisplay();
}

void ZEVOOpenGLDataView::mouseDolly(const QPointF& point)
{
    const auto dy = static_cast<float>(dollyPanStartPoint_.y() - point.y());
    // Dragging up makes dy positive and lowers the value: 100 points up from 1.0 gives 1.0 - 100 *
    // 1.001 / 300, about 0.666. Both axes then take this one value, replacing whatever separate
    // levels they had.
    gViewPosZ = std::clamp(gViewPosZ + dy * -1.001f / 300.0f, 0.001f, 1.0f);
    setHorzZoomLevel(gViewPosZ);
    setVertZoomLevel(gViewPosZ);
    // The start point moves along with the drag, so each event adds only its own step to the
    // running value.
    dollyPanStartPoint_ = point;
    requestDisplay();
}

// Works in view points, unlike zoomSelection, which works in world coordinates; both use
// selectionBegin_, so its unit depends on the gesture in progress.
void ZEVOOpenGLDataView::mouseSelection(const QPointF& point)
{
    if (point == selectionBegin_)
        return;
    QPointF origin;
    // The region starts at whichever point lies further left. Dragging from x = 100 to 40 gives an
    // origin of 40, a width of 60 and selectionEnd_ at 100, while selectionBegin_ stays put.
    if (point.x() >= selectionBegin_.x()) {
        origin = selectionBegin_;
        selectionEnd_ = point;
    } else {
        origin = point;
        selectionEnd_ = selectionBegin_;
    }
    selectionRegion_ =
        QRectF(origin, QSizeF(std::fabs(point.x() - selectionBegin_.x()), std::fabs(point.y() - selectionBegin_.y())));
    // Needs the region set above, and comes before the display request so the next frame has the
    // new selection.
    updateSelectionIndices();
    newData_.store(true);
    requestDisplay();
}

void ZEVOOpenGLDataView::zoomSelection(const QPointF& point)
{
    const QPointF world(worldXAtPoint(point.x(), camera_.viewWidth, horzZoomLevel_, camera_.viewPos[0]),
                        worldYAtPoint(point.y(), camera_.viewHeight, vertZoomLevel_, camera_.viewPos[1]));
    if (world == selectionBegin_)
        return;
    // Taking the smaller corner and absolute sizes keeps the rectangle's width and height from
    // going negative, whichever way the drag went.
    zoomRegion_ = QRectF(std::min(world.x(), selectionBegin_.x()), std::min(world.y(), selectionBegin_.y()),
                         std::fabs(world.x() - selectionBegin_.x()), std::fabs(world.y() - selectionBegin_.y()));
    selectionEnd_ = world;
    newData_.store(true);
    requestDisplay();
}

void ZEVOOpenGLDataView::endDragZoom()
{
    gDragZoom_ = false;
    {
        // Only the camera move is made under the lock; it is released before the zoom setters are
        // called.
        std::lock_guard<std::mutex> lock(viewLock_);
        camera_.viewPos[0] = zoomRegion_.center().x();
        camera_.viewPos[1] = zoomRegion_.center().y();
    }
    // A drag along one axis only leaves the other axis's level alone.
    const auto zh = static_cast<float>(std::fabs(zoomRegion_.width() / 2));
    // A zoom level is half the visible extent. A region from 0.2 to 0.6 centres the camera at 0.4
    // and gives a level of 0.2.
    const auto zv = static_cast<float>(std::fabs(zoomRegion_.height() / 2));
    setHorzZoomLevel(zh > 0.0f ? zh : horzZoomLevel_);
    setVertZoomLevel(zv > 0.0f ? zv : vertZoomLevel_);
}

// Centres the view on the clicked world point, then changes the zoom: Control limits it to the
// vertical axis, Shift to the horizontal one, and without either both change. Control is tested
// first, so it wins over Shift.
void ZEVOOpenGLDataView::endZoomClick(bool rightButton)
{
    gZoom_ = false;
    {
        std::lock_guard<std::mutex> lock(viewLock_);
        camera_.viewPos[0] = mouseDownLocation_.x();
        camera_.viewPos[1] = mouseDownLocation_.y();
    }
    // Left zooms in, Option-left out; right zooms out, Option-right in.
    const bool zoomIn = rightButton ? altKeyDown_ : !altKeyDown_;
    if (controlKeyDown_) {
        zoomInVertically(zoomIn);
        setHorzZoomLevel(horzZoomLevel_);
    } else {
        zoomInHorizontally(zoomIn);
        if (shiftKeyDown_)
            setVertZoomLevel(vertZoomLevel_);
        else
            zoomInVertically(zoomIn);
    }
}

// ---- events -------------------------------------------------------------

void ZEVOOpenGLDataView::mousePressEvent(QMouseEvent* event)
{
    // Must come before the button is worked out, since a left press with Control down counts as
    // right.
    updateModifiers(event->modifiers());
    const QPointF p = event->position();
    Button button = Button::Other;
    if (event->button() == Qt::RightButton || (event->button() == Qt::LeftButton && controlKeyDown_))
        button = Button::Right;
    else if (event->button() == Qt::LeftButton)
        button = Button::Left;
    // Remembered for the whole gesture: drags and the release go by this value, so letting go of
    // Control midway does not turn a right press into a left one.
    pressedButton_ = button;
    setFocus(Qt::MouseFocusReason);
    if (button != Button::Other)
        mouseDown(p, button == Button::Right);
}

// Starts as a plain click with gZoom_ set; the first drag turns it into a drag zoom. The point
// must be in world coordinates, because it serves both as the new centre for a click and as the
// fixed corner for a drag.
void ZEVOOpenGLDataView::startMouseZoom(const QPointF& worldPoint)
{
    mouseDownLocation_ = worldPoint;
    selectionBegin_ = worldPoint;
    gSelection_ = gDolly_ = gPan_ = gDragZoom_ = gTrackball_ = false;
    gZoom_ = true;
}

// Gives a zero rotation when no trackball gesture is running.
ZEVORotation ZEVOOpenGLDataView::pendingTrackballRotation() const
{
    return gTrackball_ ? trackBallRotation_ : ZEVORotation {};
}

// Both points are written even when the result is false, and may then be left from another gesture
// in other units, so use them only on true.
bool ZEVOOpenGLDataView::dragZoomOutline(QPointF& begin, QPointF& end) const
{
    begin = selectionBegin_;
    end = selectionEnd_;
    return gDragZoom_;
}

void ZEVOOpenGLDataView::mouseDown(const QPointF& p, bool right)
{
    switch (mouseCursorMode_) {
    case 0:
        // A plain left press starts a selection only while the selection region is shown. With
        // Shift, with the right button or without the region, the press places a cursor.
        if (!right && drawSelectionRegion_ && !shiftKeyDown_) {
            selectionBegin_ = p;
            gSelection_ = true;
        } else {
            placeCursor(p, right);
        }
        break;
    case 1:
        if (!right) {
            if (altKeyDown_)
                startMouseDolly(p);
            else
                startMousePan(p);
        }
        break;
    case 2:
        startMouseZoom(QPointF(worldXAtPoint(p.x(), camera_.viewWidth, horzZoomLevel_, camera_.viewPos[0]),
                               worldYAtPoint(p.y(), camera_.viewHeight, vertZoomLevel_, camera_.viewPos[1])));
        break;
    default: break;
    }
}

// Carries on whichever gesture mouseDown or a start method began; the flags are tested in a fixed
// order and only the first one set acts.
void ZEVOOpenGLDataView::dragged(const QPointF& p)
{
    if (gSelection_) {
        mouseSelection(p);
        // Follows mouseSelection, so that the report starts from the updated selection.
        startSelectionReport();
    } else if (gPan_) {
        mousePan(p);
    } else if (gDolly_) {
        mouseDolly(p);
    } else if (gZoom_ || gDragZoom_) {
        // From here on the release ends in endDragZoom instead of endZoomClick, even if the
        // pointer comes back to where it started.
        gZoom_ = false;
        gDragZoom_ = true;
        zoomSelection(p);
    } else if (gTrackball_) {
        // View points count down from the top, while the trackball is given Y counted up: in a
        // view 400 high, y = 100 is passed as 300.
        trackBallRotation_ = trackball_.rollTo(p.x(), camera_.viewHeight - p.y());
        // The keys keep the rolled angle but fix the axis: Shift turns about Y, Control about X
        // and Alt about Z, the first one held taking effect.
        if (shiftKeyDown_)
            trackBallRotation_ = {trackBallRotation_[0], 0.0f, 1.0f, 0.0f};
        else if (controlKeyDown_)
            trackBallRotation_ = {trackBallRotation_[0], 1.0f, 0.0f, 0.0f};
        else if (altKeyDown_)
            trackBallRotation_ = {trackBallRotation_[0], 0.0f, 0.0f, 1.0f};
        requestDisplay();
    }
}

void ZEVOOpenGLDataView::mouseMoveEvent(QMouseEvent* event)
{
    updateModifiers(event->modifiers());
    // A right-button drag does nothing; the middle button drags as the left.
    if (pressedButton_ == Button::Left || pressedButton_ == Button::Other)
        dragged(event->position());
}

void ZEVOOpenGLDataView::released(Button button)
{
    // Right-button drags are not passed to dragged, so a right zoom press is still a click here
    // and needs no drag-zoom case.
    if (button == Button::Right) {
        if (gSelection_)
            gSelection_ = false;
        else if (gDolly_)
            gDolly_ = false;
        else if (gPan_)
            gPan_ = false;
        else if (gZoom_)
            endZoomClick(true);
    } else {
        if (gSelection_)
            gSelection_ = false;
        else if (gDolly_)
            gDolly_ = false;
        else if (gPan_)
            gPan_ = false;
        else if (gDragZoom_)
            endDragZoom();
        else if (gZoom_)
            endZoomClick(false);
        else if (gTrackball_) {
            // The finished turn is folded into worldRotation_; without that the view would spring
            // back once the pending rotation is no longer applied.
            gTrackball_ = false;
            foldTrackballRotation();
        }
    }
    requestDisplay();
}

void ZEVOOpenGLDataView::mouseReleaseEvent(QMouseEvent* event)
{
    updateModifiers(event->modifiers());
    // Copied and cleared before acting, so moves after the release no longer count as a drag, and
    // a release with no recorded press does nothing.
    const Button button = pressedButton_;
    pressedButton_ = Button::None;
    if (button != Button::None)
        released(button);
}

void ZEVOOpenGLDataView::wheelEvent(QWheelEvent* event)
{
    // Points from a touchpad; a wheel notch counts as one line.
    QPointF delta = event->pixelDelta();
    // Devices without pixel deltas report a null one. An angle delta of 120 then becomes 1, which
    // pans by 4 points after the scaling below.
    if (delta.isNull())
        delta = QPointF(event->angleDelta()) / 120.0;
    panInX(static_cast<float>(4.0 * delta.x()), static_cast<float>(4.0 * delta.y()));
    requestDisplay();
    event->accept();
}
