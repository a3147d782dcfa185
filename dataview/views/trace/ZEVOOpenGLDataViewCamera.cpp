// Camera, zoom levels and their scroll bars, and the world rotation.
#include "ZEVOOpenGLDataView.h"

#include "ZEVOTraceGeometry.h"
#include "ZEVOTraceViewWindow.h"

#include <cmath>

using namespace ZEVOTraceGeometry;

// Turns zoom levels, scroll-bar positions and drags into the position and pan scales of one camera
// that looks along -Z at the data plane. A zoom level is half the visible world span, so it sets
// both the points per world unit and how far the camera may move before it is clamped. The zoom,
// scroller and pan methods change the camera under viewLock_, release it, and then tell the window
// the position that resulted. World rotation is kept apart from the camera and combined here only
// by addRotation.
void ZEVOOpenGLDataView::resetCamera()
{
    std::lock_guard<std::mutex> lock(viewLock_);
    camera_.aperture = 90.0;
    for (int i = 0; i < 3; ++i)
        camera_.rotPoint[i] = origin_[i];
    // The middle of the axis: 0 for the bipolar range [-1, 1], 1 for [0, 2]. The zoom levels are
    // not touched.
    camera_.viewPos[0] = isBipolarInX_ ? 0.0 : 1.0;
    camera_.viewPos[1] = isBipolarInY_ ? 0.0 : 1.0;
    camera_.viewPos[2] = 1.001;
    camera_.viewDir[0] = 0.0;
    camera_.viewDir[1] = 0.0;
    camera_.viewDir[2] = -1.0;
    camera_.viewUp[0] = 0.0;
    camera_.viewUp[1] = 1.0;
    camera_.viewUp[2] = 0.0;
}

void ZEVOOpenGLDataView::setOrigin(double x, double y, double z)
{
    origin_[0] = x;
    origin_[1] = y;
    origin_[2] = z;
}

void ZEVOOpenGLDataView::resetView()
{
    // resetCamera takes viewLock_ itself, and the mutex is not recursive, so resetView must be
    // called without it.
    resetCamera();
    worldRotation_ = {};
    objectRotation_ = {};
    requestDisplay();
}

void ZEVOOpenGLDataView::resizeGL()
{
    const int w = width();
    const int h = height();
    // The test for a zero scale makes the scales be computed even when the stored size already
    // matches. A zoom change at the same size updates its own scale.
    if (camera_.viewWidth == w && camera_.viewHeight == h && camera_.horzPanScale != 0.0)
        return;
    camera_.viewWidth = w;
    camera_.viewHeight = h;
    // Points per world unit: half the view over half the visible span. A view 800 points wide at
    // zoom 0.5 gives 400 / 0.5 = 800.
    camera_.vertPanScale = h * 0.5 / vertZoomLevel_;
    camera_.horzPanScale = w * 0.5 / horzZoomLevel_;
}

void ZEVOOpenGLDataView::reportHorzScroller()
{
    if (ZEVOTraceViewWindow* window = dataWindowController())
        window->updateHorzScrollBar(horzScrollerPosition(camera_.viewPos[0], horzZoomLevel_, isBipolarInX_),
                                    horzZoomLevel_);
}

void ZEVOOpenGLDataView::reportVertScroller()
{
    if (ZEVOTraceViewWindow* window = dataWindowController())
        window->updateVertScrollBar(vertScrollerPosition(camera_.viewPos[1], vertZoomLevel_, isBipolarInY_),
                                    vertZoomLevel_);
}

void ZEVOOpenGLDataView::setHorzZoomLevel(float level)
{
    // A level of 0 would make the projection degenerate.
    if (!(level > 0.0f) || !std::isfinite(level))
        return;
    {
        std::lock_guard<std::mutex> lock(viewLock_);
        horzZoomLevel_ = level;
        camera_.horzPanScale = camera_.viewWidth * 0.5 / level;
        // Zooming out leaves the camera less room, so a position that was valid at the old level
        // may now show space beyond the axis.
        camera_.viewPos[0] = clampCamera(camera_.viewPos[0], level, isBipolarInX_);
    }
    reportHorzScroller();
    requestDisplay();
}

void ZEVOOpenGLDataView::setVertZoomLevel(float level)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative levels.
    if (!(level > 0.0f) || !std::isfinite(level))
        return;
    {
        std::lock_guard<std::mutex> lock(viewLock_);
        vertZoomLevel_ = level;
        camera_.vertPanScale = camera_.viewHeight * 0.5 / level;
        camera_.viewPos[1] = clampCamera(camera_.viewPos[1], level, isBipolarInY_);
    }
    reportVertScroller();
    requestDisplay();
}

void ZEVOOpenGLDataView::zoomInHorizontally(bool zoomIn) { setHorzZoomLevel(nextZoomLevel(horzZoomLevel_, zoomIn)); }

void ZEVOOpenGLDataView::zoomInVertically(bool zoomIn) { setVertZoomLevel(nextZoomLevel(vertZoomLevel_, zoomIn)); }

void ZEVOOpenGLDataView::setCameraViewPositionFromScrollerX(float position)
{
    {
        std::lock_guard<std::mutex> lock(viewLock_);
        const double x = cameraXFromScroller(position, horzZoomLevel_, isBipolarInX_);
        camera_.viewPos[0] = clampCamera(x, horzZoomLevel_, isBipolarInX_);
    }
    // Reported after clamping, so the scroll bar shows the position the camera took, not the one
    // asked for.
    reportHorzScroller();
    requestDisplay();
}

void ZEVOOpenGLDataView::setCameraViewPositionFromScrollerY(float position)
{
    {
        std::lock_guard<std::mutex> lock(viewLock_);
        const double y = cameraYFromScroller(position, vertZoomLevel_, isBipolarInY_);
        camera_.viewPos[1] = clampCamera(y, vertZoomLevel_, isBipolarInY_);
    }
    reportVertScroller();
    requestDisplay();
}

void ZEVOOpenGLDataView::panInX(float dx, float dy)
{
    {
        std::lock_guard<std::mutex> lock(viewLock_);
        const double z = camera_.viewPos[2];
        // Skipped while the scale is still zero, which would divide by zero. At scale 400 and
        // height 1.001, a drag of 40 points moves the camera by 40 * 1.001 / 400 = 0.1001.
        if (camera_.horzPanScale > 0.0)
            camera_.viewPos[0] -= dx / (camera_.horzPanScale / z);
        camera_.viewPos[0] = clampCamera(camera_.viewPos[0], horzZoomLevel_, isBipolarInX_);
    }
    reportHorzScroller();
    {
        std::lock_guard<std::mutex> lock(viewLock_);
        const double z = camera_.viewPos[2];
        if (camera_.vertPanScale > 0.0)
            camera_.viewPos[1] += dy / (camera_.vertPanScale / z);
        camera_.viewPos[1] = clampCamera(camera_.viewPos[1], vertZoomLevel_, isBipolarInY_);
    }
    reportVertScroller();
    // Moves the start point along by the amount used, so the next step measured from it does not
    // count this one again.
    dollyPanStartPoint_ += QPointF(dx, dy);
}

void ZEVOOpenGLDataView::setRotation(const ZEVORotation& rotation)
{
    worldRotation_ = rotation;
    requestDisplay();
}

void ZEVOOpenGLDataView::addRotation(const ZEVORotation& rotation)
{
    // Rotations do not commute, so the order of the arguments matters: the new rotation goes
    // first, the accumulated one second.
    worldRotation_ = ZEVOTrackball::compose(rotation, worldRotation_);
    requestDisplay();
}

void ZEVOOpenGLDataView::resetRotation()
{
    worldRotation_ = {};
    requestDisplay();
}
