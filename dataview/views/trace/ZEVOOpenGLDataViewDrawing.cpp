// One frame of the trace view: the scene built under the view lock, and
// its two renderers.
#include "ZEVOOpenGLDataView.h"

#include "ZEVOCursorGeometry.h"
#include "ZEVOSceneGLRenderer.h"
#include "ZEVOScenePainterRenderer.h"
#include "ZEVOTraceGeometry.h"
#include "ZEVOTraceSpans.h"
#include "ZEVOTraceVertices.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

using Kind = ZEVOScenePrimitive::Kind;

namespace {

// Alpha is forced to 1 whatever the stored colour holds. The selection quad skips this helper so
// that it keeps its own alpha.
ZEVOSceneColor opaque(const ZEVOColorRGBA& c) { return {c[0], c[1], c[2], 1.0f}; }

} // namespace

// The caller holds viewLock_, since the zoom, range and colour members are read directly.
// Logarithmic lines cover the data range; linear ones are worked out around the camera centre at
// the current zoom.
void ZEVOOpenGLDataView::appendGridLocked(ZEVOTraceScene& scene) const
{
    const ZEVOSceneColor color = opaque(gridColor_);
    const double cx = camera_.viewPos[0];
    const double cy = camera_.viewPos[1];
    ZEVOScenePrimitive& lines = scene.add(Kind::Lines, color, gridWidth_);

    if (logScaleX_) {
        // The decades get a primitive of their own because line width belongs to the primitive.
        // The lines reference is still written to after this add, so add must leave earlier
        // references valid.
        ZEVOScenePrimitive& decades = scene.add(Kind::Lines, color, gridWidth_ + 0.5f);
        for (const auto& line :
             ZEVOTraceGeometry::logGridLines(minXValue_, maxXValue_, ZEVOTraceGeometry::kLogGridFirstX))
            ZEVOTraceScene::addSegment(line.major ? decades : lines, line.position, -1.0f, line.position, 2.0f);
    } else {
        const float y0 = isBipolarInY_ ? -1.0f : 0.0f;
        const float y1 = isBipolarInY_ ? 1.0f : 2.0f;
        for (const auto& line : ZEVOTraceGeometry::linearGridLines(cx, horzZoomLevel_))
            ZEVOTraceScene::addSegment(lines, line.position, y0, line.position, y1);
    }
    if (logScaleY_) {
        ZEVOScenePrimitive& decades = scene.add(Kind::Lines, color, gridWidth_ + 0.5f);
        for (const auto& line :
             ZEVOTraceGeometry::logGridLines(minYValue_, maxYValue_, ZEVOTraceGeometry::kLogGridFirstY))
            ZEVOTraceScene::addSegment(line.major ? decades : lines, -1.0f, line.position, 2.0f, line.position);
    } else {
        const float x0 = isBipolarInX_ ? -1.0f : 0.0f;
        const float x1 = isBipolarInX_ ? 1.0f : 2.0f;
        for (const auto& line : ZEVOTraceGeometry::linearGridLines(cy, vertZoomLevel_))
            ZEVOTraceScene::addSegment(lines, x0, line.position, x1, line.position);
    }

    scene.addVisibleFrame(color, cx, cy, horzZoomLevel_, vertZoomLevel_);
}

// Works on an index, not a position: the reference trace's index for this cursor is turned into
// world X, and the harmonics are derived from that same index. Needs viewLock_ held and
// cursorYValue_ refreshed for this cursor.
void ZEVOOpenGLDataView::appendCursorLocked(ZEVOTraceScene& scene, std::uint32_t cursor) const
{
    std::uint32_t capacity = 0;
    const std::uint32_t m = referenceTraceLocked(&capacity);
    const std::int32_t k = cursorIndex_[cursor][m];
    // With no traces there is nothing to point at, so ref stays null and each later read of x
    // values tests it first.
    const Trace* ref = numberOfTraces_ ? &traces_[m] : nullptr;

    float x = 0.0f;
    if (logScaleX_) {
        // The sign is tested before the cast, as a negative index would turn into a huge unsigned
        // one. If any test fails, x stays 0.
        if (ref && !ref->x.empty() && k >= 0 && static_cast<std::uint32_t>(k) < capacity)
            x = ref->x[static_cast<std::size_t>(k)];
    } else {
        x = ZEVOCursorGeometry::linearIndexX(k, capacity, isBipolarInX_);
    }
    const ZEVOSceneColor color = opaque(cursorColor_[cursor]);
    const float y0 = isBipolarInY_ ? -1.0f : 0.0f;
    const float y1 = isBipolarInY_ ? 1.0f : 2.0f;
    ZEVOScenePrimitive& lines = scene.add(Kind::Lines, color, cursorWidth_);
    ZEVOTraceScene::addSegment(lines, x, y0, x, y1);
    if (drawHorzCursorBar_[cursor]) {
        const float y = cursorYValue_[horzCursorBarIndex_[cursor]];
        ZEVOTraceScene::addSegment(lines, isBipolarInX_ ? -1.0f : 0.0f, y, isBipolarInX_ ? 1.0f : 2.0f, y);
    }
    // Stippling is set per primitive, so the dashed harmonics cannot share the solid cursor's line
    // list.
    if (harmonicCursorCount_[cursor] > 0) {
        ZEVOScenePrimitive& harmonics = scene.add(Kind::Lines, color, cursorWidth_);
        harmonics.stipplePattern = 0x0FFF;
        harmonics.stippleFactor = 1;
        const float* xData = ref && !ref->x.empty() ? ref->x.data() : nullptr;
        for (float hx : ZEVOCursorGeometry::harmonicPositions(k, harmonicCursorCount_[cursor], capacity, logScaleX_,
                                                              xData, isBipolarInX_))
            ZEVOTraceScene::addSegment(harmonics, hx, y0, hx, y1);
    }
}

// Turns each shown trace into a line strip, or into separate spans where the strip is too dense to
// smooth. It reads scene.camera for the visible extent, so the camera must be filled in first. The
// loop counts down, adding trace 0 last: three traces go in as 2, 1, 0.
void ZEVOOpenGLDataView::appendTracesLocked(ZEVOTraceScene& scene) const
{
    const double halfWidth = scene.camera.visibleHalfWidth();
    // A little past the edges, so that lines leave the view, not end in it.
    const double margin = halfWidth * 0.01;
    // With the centre at 0.5 and a half width of 0.5 the margin is 0.005, so the range runs from
    // -0.005 to 1.005.
    const auto visibleMin = static_cast<float>(camera_.viewPos[0] - halfWidth - margin);
    const auto visibleMax = static_cast<float>(camera_.viewPos[0] + halfWidth + margin);
    ZEVOTraceSpanScale spanScale;
    // Only where a point is a pixel: on a denser screen the columns of a
    // dense envelope lie more than a pixel apart, and spans of one pixel
    // would leave gaps between them.
    if (camera_.viewWidth > 0 && camera_.viewHeight > 0 && devicePixelRatioF() <= 1.0) {
        // Neighbours up to a pixel and a quarter apart are joined: a dense
        // envelope's columns lie a pixel apart, give or take rounding.
        spanScale.joinWidth = static_cast<float>(1.25 * 2.0 * halfWidth / camera_.viewWidth);
        // One pixel in world units: a half height of 1 on a view 500 high gives 2 / 500 = 0.004.
        // Likewise a half width of 1 on a view 1000 wide gives a joinWidth of 0.0025.
        spanScale.minHeight = static_cast<float>(2.0 * scene.camera.visibleHalfHeight() / camera_.viewHeight);
    }
    for (std::uint32_t i = numberOfTraces_; i-- > 0;) {
        if (!drawTrace_[i])
            continue;
        const Trace& t = traces_[i];
        // One point makes no line, and a length of 0 would wrap round in the length - 1 below.
        if (t.length < 2)
            continue;
        ZEVOTraceVertexInput in;
        in.lastIndex = static_cast<std::int32_t>(t.length - 1);
        in.xData = t.x.empty() ? nullptr : t.x.data();
        in.yData = t.y.data();
        // The factor comes from the size of the whole y buffer, while lastIndex limits drawing to
        // the points within length.
        in.decimation = ZEVOTraceGeometry::decimationFactor(decimateVertices_, static_cast<std::uint32_t>(t.y.size()),
                                                            horzZoomLevel_, static_cast<float>(camera_.viewWidth),
                                                            decimationThreshold_);
        in.envelope = traceDecimationType_ != 0;
        in.logScaleX = logScaleX_;
        in.cullToVisible = true;
        in.visibleMinX = visibleMin;
        in.visibleMaxX = visibleMax;
        ZEVOScenePrimitive& strip = scene.add(Kind::LineStrip, opaque(traceColors_[i]), traceWidth_);
        ZEVOAppendTraceVertices(in, strip.points);
        // A culled strip spans the view; a whole one the world's width.
        const bool culled = !in.xData && !in.logScaleX;
        // Pixels that the strip's full extent would cover. For a whole strip on a view 1000 wide
        // at zoom 0.1 that is 10000. The zoom test also keeps a zero level out of the division.
        const double columns =
            culled || !(horzZoomLevel_ > 0.0f) ? double(camera_.viewWidth) : double(camera_.viewWidth) / horzZoomLevel_;
        // The points are flat x, y pairs, so 4000 floats are 2000 vertices.
        strip.smooth = ZEVOTraceGeometry::smoothsTrace(strip.points.size() / 2, columns);
        if (!strip.smooth && spanScale.joinWidth > 0.0f) {
            // The swap hands the spans to the scene without copying and leaves the strip's old
            // storage as scratch for the next trace. Spans are separate segments, so the kind must
            // change with the points; left as a strip, they would be joined up.
            spanScratch_.clear();
            ZEVOAppendTraceSpans(strip.points, spanScale, spanScratch_);
            strip.points.swap(spanScratch_);
            strip.kind = Kind::Lines;
        }
    }
}

// Copies everything a frame needs into the scene under viewLock_, so rendering can go on after the
// lock is released. It takes the lock itself, so a caller must not hold it. Primitives are added
// in the order selection, grid, cursors, traces, zoom outline.
void ZEVOOpenGLDataView::buildScene(ZEVOTraceScene& scene)
{
    bool report = false;
    {
        std::lock_guard<std::mutex> lock(viewLock_);
        // Runs with viewLock_ held, so it must not take the lock, and comes before the camera's
        // size is copied into the scene.
        resizeGL();
        scene.clear();
        scene.background = opaque(backgroundColor_);
        scene.viewWidth = camera_.viewWidth;
        scene.viewHeight = camera_.viewHeight;
        ZEVOSceneCamera& cam = scene.camera;
        std::copy(std::begin(camera_.viewPos), std::end(camera_.viewPos), cam.viewPos);
        std::copy(std::begin(camera_.viewDir), std::end(camera_.viewDir), cam.viewDir);
        std::copy(std::begin(camera_.viewUp), std::end(camera_.viewUp), cam.viewUp);
        cam.aperture = camera_.aperture;
        cam.horzZoom = horzZoomLevel_;
        cam.vertZoom = vertZoomLevel_;
        // The gesture's rotation is passed on only while the trackball is in use and its angle is
        // not zero; otherwise four zeros go in. On release it is folded into worldRotation_.
        const bool tracking = gTrackball_ && trackBallRotation_[0] != 0.0f;
        for (int i = 0; i < 4; ++i) {
            cam.trackballRotation[i] = tracking ? trackBallRotation_[i] : 0.0f;
            cam.worldRotation[i] = worldRotation_[i];
            cam.objectRotation[i] = objectRotation_[i];
        }

        if (drawSelectionRegion_) {
            ZEVOScenePrimitive& quad =
                scene.add(Kind::FilledQuads,
                          {selectionColor_[0], selectionColor_[1], selectionColor_[2], selectionColor_[3]}, 1.0f);
            // The corners go round the rectangle; a zigzag order would make the quad cross itself.
            quad.points = {selectionVertexX1_, selectionVertexY1_, selectionVertexX1_, selectionVertexY2_,
                           selectionVertexX2_, selectionVertexY2_, selectionVertexX2_, selectionVertexY1_};
        }
        appendGridLocked(scene);
        for (std::uint32_t c = 0; c < kCursorCount; ++c) {
            if (!drawCursor_[c])
                continue;
            // cursorYValue_ has a slot per trace, not per cursor, so it must be refreshed just
            // before each cursor is appended. Refreshing both cursors first would give both bars
            // the second one's values.
            refreshCursorYValuesLocked(c);
            appendCursorLocked(scene, c);
        }
        report = newData_.load();
        appendTracesLocked(scene);

        if (gDragZoom_) {
            // During a drag zoom both corners are already in world coordinates, converted by
            // startMouseZoom and zoomSelection, so they need no mapping here.
            const auto bx = static_cast<float>(selectionBegin_.x());
            const auto by = static_cast<float>(selectionBegin_.y());
            const auto ex = static_cast<float>(selectionEnd_.x());
            const auto ey = static_cast<float>(selectionEnd_.y());
            const std::initializer_list<float> corners {bx, by, bx, ey, ex, ey, ex, by};
            // The two outlines share their corners but not their pattern bits: 0x8888 and 0x2222
            // have none in common. With a factor of 2, dark and light dashes of two pixels
            // alternate with gaps of two, so the outline shows on both light and dark backgrounds.
            ZEVOScenePrimitive& dark = scene.add(Kind::OutlinedQuads, {0.0f, 0.0f, 0.0f, 1.0f}, 1.0f);
            dark.stipplePattern = 0x8888;
            dark.stippleFactor = 2;
            dark.points = corners;
            ZEVOScenePrimitive& light = scene.add(Kind::OutlinedQuads, {1.0f, 1.0f, 1.0f, 1.0f}, 1.0f);
            light.stipplePattern = 0x2222;
            light.stippleFactor = 2;
            light.points = corners;
        }
    }
    // Started only after the block above has released viewLock_; the flag was read while it was
    // held.
    if (report)
        startCursorReport();
}

void ZEVOOpenGLDataView::prepareOpenGL(QOpenGLFunctions_2_1& gl)
{
    std::lock_guard<std::mutex> lock(viewLock_);
    ZEVOSceneGLRenderer::prepare(gl);
}

// buildScene locks and unlocks by itself, so rendering works from the finished scene_ without
// holding viewLock_.
void ZEVOOpenGLDataView::drawOpenGL(QOpenGLFunctions_2_1& gl, int deviceWidth, int deviceHeight)
{
    buildScene(scene_);
    ZEVOSceneGLRenderer::render(gl, scene_, deviceWidth, deviceHeight);
    glReportError(gl);
}

// Uses the same buildScene as the OpenGL path, so a change to the scene shows up in both
// renderers.
void ZEVOOpenGLDataView::drawWithPainter(QPainter& painter, const QRectF& target)
{
    buildScene(scene_);
    ZEVOScenePainterRenderer::render(painter, scene_, target);
}

void ZEVOOpenGLDataView::resizeEvent(QResizeEvent* event)
{
    // The base class runs before the lock is taken, so nothing it calls can block on viewLock_
    // held here.
    CustomOpenGL::resizeEvent(event);
    std::lock_guard<std::mutex> lock(viewLock_);
    resizeGL();
}
