// The trace view on paper and in exported images: the page form of its
// scene, drawn with QPainter. The page maps world X over camera X ± the
// horizontal zoom onto its width and world Y likewise onto its height
// (Y up); the grid is laid out in page fractions, and everything drawn
// sits half a point up and to the right, so that one-point lines fall on
// whole points as on a screen.
#include "ZEVOOpenGLDataView.h"

#include "ZEVOCursorGeometry.h"
#include "ZEVOScenePainterRenderer.h"
#include "ZEVOTraceGeometry.h"
#include "ZEVOTracePrintVertices.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

using Kind = ZEVOScenePrimitive::Kind;

namespace {

ZEVOSceneColor opaque(const ZEVOColorRGBA& c) { return {c[0], c[1], c[2], 1.0f}; }

constexpr float kPrintedFrameWidth = 2.0f;
// Harmonic cursors: 12 points on, 4 off.
constexpr std::uint16_t kHarmonicDashes = 0x0FFF;

// The camera distance at which the 90-degree aperture sees exactly one
// world unit either side of its axis per unit of zoom.
double unitHalfExtentDistance(double aperture) { return 1.0 / std::tan(aperture * 0.5 * 0.0174532925); }

} // namespace

void ZEVOOpenGLDataView::appendPrintGridLocked(ZEVOTraceScene& scene) const
{
    const ZEVOSceneColor color = opaque(gridColor_);
    const double cx = camera_.viewPos[0];
    const double cy = camera_.viewPos[1];
    const double left = cx - horzZoomLevel_;
    const double bottom = cy - vertZoomLevel_;
    const auto right = static_cast<float>(cx + horzZoomLevel_);
    const auto top = static_cast<float>(cy + vertZoomLevel_);
    ZEVOScenePrimitive& lines = scene.add(Kind::Lines, color, gridWidth_);
    if (logScaleX_) {
        ZEVOScenePrimitive& decades = scene.add(Kind::Lines, color, gridWidth_ + 0.5f);
        for (const auto& line :
             ZEVOTraceGeometry::logGridLines(minXValue_, maxXValue_, ZEVOTraceGeometry::kLogGridFirstX))
            ZEVOTraceScene::addSegment(line.major ? decades : lines, line.position, static_cast<float>(bottom),
                                       line.position, top);
    } else {
        for (int k = 1; k <= 9; ++k) {
            const auto x = static_cast<float>(left + 0.2 * k * horzZoomLevel_);
            ZEVOTraceScene::addSegment(lines, x, static_cast<float>(bottom), x, top);
        }
    }
    // Paper has no logarithmic Y lines: nine lines whatever the Y scale.
    for (int k = 1; k <= 9; ++k) {
        const auto y = static_cast<float>(bottom + 0.2 * k * vertZoomLevel_);
        ZEVOTraceScene::addSegment(lines, static_cast<float>(left), y, right, y);
    }
    ZEVOScenePrimitive& frame = scene.add(Kind::OutlinedQuads, color, kPrintedFrameWidth);
    frame.points = {
        static_cast<float>(left),  static_cast<float>(bottom), static_cast<float>(left), top, right, top, right,
        static_cast<float>(bottom)};
}

void ZEVOOpenGLDataView::appendPrintCursorLocked(ZEVOTraceScene& scene, std::uint32_t cursor) const
{
    std::uint32_t capacity = 0;
    const std::uint32_t m = referenceTraceLocked(&capacity);
    const std::int32_t k = cursorIndex_[cursor][m];
    const Trace* ref = numberOfTraces_ ? &traces_[m] : nullptr;
    float x = 0.0f;
    if (logScaleX_ && ref && !ref->x.empty()) {
        if (k >= 0 && static_cast<std::uint32_t>(k) < capacity)
            x = ref->x[static_cast<std::size_t>(k)];
    } else {
        x = ZEVOCursorGeometry::linearIndexX(k, capacity, isBipolarInX_);
    }
    // Longer than the page either way; the clip trims them.
    const float y0 = -1.0f / vertZoomLevel_;
    const float y1 = 2.0f / vertZoomLevel_;
    const ZEVOSceneColor color = opaque(cursorColor_[cursor]);
    const float width = cursorWidth_ + 0.5f;
    ZEVOScenePrimitive& lines = scene.add(Kind::Lines, color, width);
    ZEVOTraceScene::addSegment(lines, x, y0, x, y1);
    if (drawHorzCursorBar_[cursor]) {
        const float y = cursorYValue_[horzCursorBarIndex_[cursor]];
        ZEVOTraceScene::addSegment(lines, -1.0f / horzZoomLevel_, y, 2.0f / horzZoomLevel_, y);
    }
    if (harmonicCursorCount_[cursor] > 0) {
        // Each line of its own, so every one starts with a dash.
        ZEVOScenePrimitive& harmonics = scene.add(Kind::Lines, color, width);
        harmonics.stipplePattern = kHarmonicDashes;
        harmonics.stippleFactor = 1;
        const float* xData = ref && !ref->x.empty() ? ref->x.data() : nullptr;
        for (float hx : ZEVOCursorGeometry::harmonicPositions(k, harmonicCursorCount_[cursor], capacity, logScaleX_,
                                                              xData, isBipolarInX_))
            ZEVOTraceScene::addSegment(harmonics, hx, y0, hx, y1);
    }
}

void ZEVOOpenGLDataView::appendPrintTracesLocked(ZEVOTraceScene& scene, double width) const
{
    std::vector<float> firstReplaced;
    for (std::uint32_t i = numberOfTraces_; i-- > 0;) {
        if (!drawTrace_[i])
            continue;
        const Trace& t = traces_[i];
        if (t.length < 2)
            continue;
        ZEVOTraceVertexInput in;
        in.lastIndex = static_cast<std::int32_t>(t.length - 1);
        in.xData = t.x.empty() ? nullptr : t.x.data();
        in.yData = t.y.data();
        // An infinite first value (the DC line of a silent spectrum in dB)
        // starts the line at the second; the view's own data stay as they are.
        if (std::isinf(t.y[0])) {
            firstReplaced.assign(t.y.begin(), t.y.begin() + t.length);
            firstReplaced[0] = firstReplaced[1];
            in.yData = firstReplaced.data();
        }
        in.decimation =
            ZEVOTraceGeometry::decimationFactor(decimateVertices_, static_cast<std::uint32_t>(t.y.size()),
                                                horzZoomLevel_, static_cast<float>(width), decimationThreshold_);
        in.envelope = traceDecimationType_ != 0;
        in.logScaleX = logScaleX_;
        ZEVOScenePrimitive& strip = scene.add(Kind::LineStrip, opaque(traceColors_[i]), traceWidth_);
        ZEVOAppendPrintTraceVertices(in, strip.points);
    }
}

void ZEVOOpenGLDataView::buildPrintScene(ZEVOTraceScene& scene, double width, double height)
{
    std::lock_guard<std::mutex> lock(viewLock_);
    scene.clear();
    scene.background = opaque(backgroundColor_);
    scene.viewWidth = static_cast<int>(std::lround(width));
    scene.viewHeight = static_cast<int>(std::lround(height));
    ZEVOSceneCamera& cam = scene.camera;
    cam = ZEVOSceneCamera {};
    cam.aperture = 90.0;
    cam.viewPos[2] = unitHalfExtentDistance(cam.aperture);
    cam.horzZoom = horzZoomLevel_;
    cam.vertZoom = vertZoomLevel_;
    // The half-point shift: the world window moves half a point the other way.
    cam.viewPos[0] = camera_.viewPos[0] - (width > 0.0 ? horzZoomLevel_ / width : 0.0);
    cam.viewPos[1] = camera_.viewPos[1] - (height > 0.0 ? vertZoomLevel_ / height : 0.0);

    appendPrintGridLocked(scene);
    for (std::uint32_t c = 0; c < kCursorCount; ++c) {
        if (!drawCursor_[c])
            continue;
        refreshCursorYValuesLocked(c);
        appendPrintCursorLocked(scene, c);
    }
    appendPrintTracesLocked(scene, width);
}

void ZEVOOpenGLDataView::drawPrintForm(QPainter& painter, const QRectF& target)
{
    ZEVOTraceScene scene;
    buildPrintScene(scene, target.width(), target.height());
    ZEVOScenePainterRenderer::render(painter, scene, target);
}
