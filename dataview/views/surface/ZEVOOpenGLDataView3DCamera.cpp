// The 3-D view's camera, rotations, cursors and mouse.
#include "ZEVOOpenGLDataView3D.h"

#include "ZEVOMouseCursors.h"
#include "ZEVOTraceViewWindow.h"

#include <algorithm>
#include <cmath>

// Turns rotations, pans, dollies, clicks and cursor steps into changes of the camera, the
// rotations and the cursor indexes that the base class holds, with the arithmetic left to
// ZEVOSurfaceCamera. Flat types pass pans and dollies on to the base; the other types use the 3-D
// versions. A change of a cursor index is followed by a fresh look-up of its world position, which
// the drawing code reads later. The view lock is a plain std::mutex, so methods that take it must
// be called one after the other and not from inside one another.
ZEVOSurfaceCamera::Frame ZEVOOpenGLDataView3D::cameraFrame() const
{
    ZEVOSurfaceCamera::Frame frame;
    std::copy(origin(), origin() + 3, frame.origin);
    frame.bipolarX = isBipolarInX();
    frame.bipolarY = isBipolarInY();
    return frame;
}

// Sets the camera without asking for display, so a caller that wants the result seen must do that
// itself.
void ZEVOOpenGLDataView3D::resetCamera()
{
    std::lock_guard<std::mutex> lock(viewLock());
    surfaceCamera_.resetCamera(cameraRef(), surfaceType_, cameraFrame());
}

// Takes no lock; setSurfaceType() calls it after releasing its own, so the window may call back
// into methods that lock.
void ZEVOOpenGLDataView3D::reportScrollBars()
{
    ZEVOTraceViewWindow* window = dataWindowController();
    if (!window)
        return;
    const ZEVOTraceCamera& cam = camera();
    window->updateHorzScrollBar(ZEVOSurfaceCamera::horzScrollValue(cam.viewPos[0], horzZoomLevel(), isBipolarInX()),
                                horzZoomLevel());
    window->updateVertScrollBar(ZEVOSurfaceCamera::vertScrollValue(cam.viewPos[1], vertZoomLevel(), isBipolarInY()),
                                vertZoomLevel());
}

void ZEVOOpenGLDataView3D::setSurfaceType(int type)
{
    {
        std::lock_guard<std::mutex> lock(viewLock());
        // The old and the new type are both needed here, to tell leaving 3-D from entering it, so
        // surfaceType_ is assigned only afterwards.
        surfaceCamera_.changeSurfaceType(surfaceType_, type, cameraRef(), worldRotationRef(), objectRotationRef(),
                                         cameraFrame());
        surfaceType_ = type;
    }
    reportScrollBars();
    redraw();
}

void ZEVOOpenGLDataView3D::setRotation(const ZEVORotation& rotation)
{
    surfaceCamera_.setRotation(rotation, worldRotationRef());
    redraw();
}

void ZEVOOpenGLDataView3D::addRotation(const ZEVORotation& rotation)
{
    surfaceCamera_.addRotation(rotation, worldRotationRef());
    redraw();
}

void ZEVOOpenGLDataView3D::panInX(float dx, float dy)
{
    if (ZEVOSurfaceCamera::isFlat(surfaceType_)) {
        ZEVOOpenGLDataView::panInX(dx, dy);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(viewLock());
        ZEVOSurfaceCamera::pan3D(cameraRef(), dx, dy);
    }
    // The drag's start point follows in whole pixels, cut towards zero: a step of 2.7 moves it by
    // 2, one of -1.6 by -1.
    dollyPanStartPoint() += QPointF(static_cast<int>(dx), static_cast<int>(dy));
}

void ZEVOOpenGLDataView3D::mouseDolly(const QPointF& point)
{
    if (ZEVOSurfaceCamera::isFlat(surfaceType_)) {
        ZEVOOpenGLDataView::mouseDolly(point);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(viewLock());
        ZEVOSurfaceCamera::dolly3D(cameraRef(), dollyPanStartPoint().y(), point.y());
    }
    // The next event measures from here, so steps do not add up twice: from y 100, events at 110
    // and 125 pass 100 to 110, then 110 to 125.
    dollyPanStartPoint() = point;
    requestDisplay();
}

// ---- cursors ---------------------------------------------------------------

void ZEVOOpenGLDataView3D::locateCursorLocked(std::uint32_t cursor)
{
    // Must run after each index change, as the cursors are drawn from this cached position.
    // Without a vertex at the indexes the position becomes the centre, (0, 0).
    const ZEVOSurfaceVertex* v = history_.vertexAt(cursorIndexRef(cursor, 0), cursorIndexRef(cursor, 1));
    cursorLocation_[cursor] = v ? std::array<float, 2> {v->x, v->y} : std::array<float, 2> {0.0f, 0.0f};
}

int ZEVOOpenGLDataView3D::cursorXIndexForCursor(std::uint32_t cursor) const
{
    if (cursor >= kCursorCount)
        return 0;
    // The lock and the index are reached through non-const accessors, hence the cast; nothing is
    // changed.
    auto* self = const_cast<ZEVOOpenGLDataView3D*>(this);
    std::lock_guard<std::mutex> lock(self->viewLock());
    return self->cursorIndexRef(cursor, 0);
}

int ZEVOOpenGLDataView3D::cursorYIndexForCursor(std::uint32_t cursor) const
{
    if (cursor >= kCursorCount)
        return 0;
    auto* self = const_cast<ZEVOOpenGLDataView3D*>(this);
    std::lock_guard<std::mutex> lock(self->viewLock());
    return self->cursorIndexRef(cursor, 1);
}

std::array<float, 2> ZEVOOpenGLDataView3D::cursorLocation(std::uint32_t cursor) const
{
    std::lock_guard<std::mutex> lock(const_cast<ZEVOOpenGLDataView3D*>(this)->viewLock());
    // An unknown cursor number gives the last cursor's place, whereas the index getters return 0
    // for it.
    return cursorLocation_[std::min(cursor, kCursorCount - 1)];
}

void ZEVOOpenGLDataView3D::setCursorXIndex(int index, std::uint32_t cursor)
{
    if (cursor >= kCursorCount)
        return;
    std::lock_guard<std::mutex> lock(viewLock());
    // The inner max keeps the upper bound at 0 for an empty history, since std::clamp needs its
    // bounds in order. With 100 columns, index 120 becomes 99.
    cursorIndexRef(cursor, 0) = std::clamp(index, 0, std::max(history_.xBufferLength() - 1, 0));
    locateCursorLocked(cursor);
}

void ZEVOOpenGLDataView3D::setCursorYIndex(int index, std::uint32_t cursor)
{
    if (cursor >= kCursorCount)
        return;
    std::lock_guard<std::mutex> lock(viewLock());
    cursorIndexRef(cursor, 1) = std::clamp(index, 0, std::max(history_.yBufferLength() - 1, 0));
    locateCursorLocked(cursor);
}

void ZEVOOpenGLDataView3D::moveCursor(std::uint32_t cursor, std::int32_t amount)
{
    if (cursor >= kCursorCount)
        return;
    // The getter and the setter each take the view lock, so this method must be entered without
    // it.
    setCursorXIndex(cursorXIndexForCursor(cursor) + amount, cursor);
    cursorMoved(cursor);
}

void ZEVOOpenGLDataView3D::cursorMoved(std::uint32_t cursor)
{
    setDrawCursor(true, cursor);
    // The cast gives null when there is no window or when it lacks this interface; the cursor is
    // then still shown and reported.
    if (auto* enabling = dynamic_cast<ZEVOTraceViewCursorEnabling*>(dataWindowController()))
        enabling->EnableCursorCheckboxAction(this);
    startCursorReport();
    requestDisplay();
}

void ZEVOOpenGLDataView3D::moveCursorUp(std::uint32_t cursor, std::int32_t amount)
{
    if (cursor >= kCursorCount)
        return;
    setCursorYIndex(cursorYIndexForCursor(cursor) + amount, cursor);
    cursorMoved(cursor);
}

void ZEVOOpenGLDataView3D::resetCursors()
{
    std::lock_guard<std::mutex> lock(viewLock());
    for (std::uint32_t c = 0; c < kCursorCount; ++c) {
        cursorIndexRef(c, 0) = 0;
        cursorIndexRef(c, 1) = 0;
        // The corner of the world square is set directly, without a look-up, so this also works
        // while the history is empty.
        cursorLocation_[c] = {-1.0f, -1.0f};
    }
}

void ZEVOOpenGLDataView3D::setLogScaleY(bool on)
{
    {
        std::lock_guard<std::mutex> lock(viewLock());
        // Only a real change shifts the cursors, so repeating the same setting is harmless. Row 5
        // becomes 4 and returns to 5; row 0 is held at 0 and returns as 1.
        if (on != logScaleY()) {
            // The owner's logarithmic rows leave out the first row.
            const int step = on ? -1 : 1;
            const int last = std::max(history_.yBufferLength() - 1, 0);
            for (std::uint32_t c = 0; c < kCursorCount; ++c) {
                cursorIndexRef(c, 1) = std::clamp(cursorIndexRef(c, 1) + step, 0, last);
                locateCursorLocked(c);
            }
        }
    }
    // Comes last because the test above needs the old setting, and after the block so that the
    // lock is free again.
    ZEVOOpenGLDataView::setLogScaleY(on);
}

void ZEVOOpenGLDataView3D::placeCursor3D(const QPointF& point, bool rightButton)
{
    // The left button places cursor 0 and the right one cursor 1; Shift swaps them.
    const std::uint32_t cursor = rightButton ? (shiftKeyDown() ? 0 : 1) : (shiftKeyDown() ? 1 : 0);
    {
        std::lock_guard<std::mutex> lock(viewLock());
        if (numberOfTracesRef() == 0)
            return;
        const ZEVOTraceCamera& cam = camera();
        const double w = cam.viewWidth;
        const double h = cam.viewHeight;
        const int column =
            ZEVOSurfaceCamera::clickColumn(point.x(), w, horzZoomLevel(), cam.viewPos[0], history_.xBufferLength());
        // Rows count from the bottom of the view.
        const double l = ZEVOSurfaceCamera::clickRowPosition(h - point.y(), h, vertZoomLevel(), cam.viewPos[1]);
        const int rows = history_.vertexBufferLength() > 0 ? history_.yBufferLength() : 0;
        cursorIndexRef(cursor, 0) = column;
        cursorIndexRef(cursor, 1) =
            logScaleY() ? ZEVOSurfaceCamera::logRow(l, rows) : ZEVOSurfaceCamera::linearRow(l, rows);
        locateCursorLocked(cursor);
        drawCursorRef(cursor) = true;
    }
    // The window is called with the lock released. If it offers no cursor boxes, the cursor just
    // switched on is hidden again, under a new lock, but keeps its new indexes.
    if (auto* enabling = dynamic_cast<ZEVOTraceViewCursorEnabling*>(dataWindowController())) {
        enabling->EnableCursorCheckboxAction(this);
    } else {
        std::lock_guard<std::mutex> lock(viewLock());
        drawCursorRef(cursor) = false;
    }
    redraw();
}

// ---- mouse -----------------------------------------------------------------------

void ZEVOOpenGLDataView3D::mouseDown(const QPointF& point, bool rightButton)
{
    // Mode 0 places a cursor, 1 pans (or dollies with Alt), 2 starts a zoom box and 3 turns the
    // 3-D types; only mode 0 uses the right button.
    switch (mouseCursorMode()) {
    case 0: placeCursor3D(point, rightButton); break;
    case 1:
        if (rightButton)
            break;
        if (altKeyDown())
            startMouseDolly(point);
        else
            startMousePan(point);
        break;
    case 2: {
        if (rightButton)
            break;
        const ZEVOTraceCamera& cam = camera();
        const double w = std::max(cam.viewWidth, 1);
        const double h = std::max(cam.viewHeight, 1);
        const double hz = horzZoomLevel();
        const double vz = vertZoomLevel();
        const double py = h - point.y();
        // Pixels become world units around the camera: at zoom 0.5, camera x 0.25 and width 800,
        // pixel 400 gives 0.5 + 0.25 - 0.5 = 0.25, the view's centre.
        startMouseZoom(
            QPointF(hz * 2.0 * point.x() / w + cam.viewPos[0] - hz, vz * 2.0 * py / h + cam.viewPos[1] - vz));
        break;
    }
    case 3:
        if (!rightButton && !ZEVOSurfaceCamera::isFlat(surfaceType_))
            startMouseTrackball(QPointF(point.x(), camera().viewHeight - point.y()));
        break;
    default: break;
    }
}

void ZEVOOpenGLDataView3D::setMouseCursorImage()
{
    setCursor(ZEVOMouseCursors::cursorFor3D(
        ZEVOMouseCursors::choiceFor3D(mouseCursorMode(), altKeyDown(), shiftKeyDown(), controlKeyDown())));
}
