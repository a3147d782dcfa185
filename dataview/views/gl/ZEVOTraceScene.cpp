/*
 * Fills the primitive list of a frame and works out how much of the data plane the camera sees.
 * Slots below count_ belong to the current frame; those beyond it are leftovers whose buffers
 * add() takes up again after clear().
 */
#include "ZEVOTraceScene.h"

#include <cmath>

namespace {

// Near-plane half extent of the frustum per unit of zoom; at distance d
// from the camera the visible half extent is d times this over the near
// distance 0.2.
double halfExtentAtDistance(double aperture, double distance)
{
    const double h = 0.2 * std::tan(aperture * 0.5 * 0.0174532925);
    // The near distance cancels out: aperture 90 at distance 1.001 gives a half extent of 1.001
    // before zoom.
    return distance * h / 0.2;
}

} // namespace

double ZEVOSceneCamera::visibleHalfWidth() const { return halfExtentAtDistance(aperture, viewPos[2]) * horzZoom; }

double ZEVOSceneCamera::visibleHalfHeight() const { return halfExtentAtDistance(aperture, viewPos[2]) * vertZoom; }

ZEVOScenePrimitive& ZEVOTraceScene::add(ZEVOScenePrimitive::Kind kind, const ZEVOSceneColor& color, float width)
{
    if (count_ == primitives_.size())
        primitives_.emplace_back();
    ZEVOScenePrimitive& p = primitives_[count_++];
    p.kind = kind;
    p.color = color;
    p.width = width;
    // A reused slot still holds an earlier frame's settings, so each field is reset; clearing the
    // points keeps their capacity.
    p.stipplePattern = 0xFFFF;
    p.stippleFactor = 1;
    p.smooth = true;
    p.points.clear();
    return p;
}

void ZEVOTraceScene::addSegment(ZEVOScenePrimitive& p, float x1, float y1, float x2, float y2)
{
    p.points.insert(p.points.end(), {x1, y1, x2, y2});
}

std::size_t ZEVOTraceScene::vertexCount() const
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < count_; ++i)
        n += primitives_[i].points.size() / 2;
    return n;
}

void ZEVOTraceScene::addVisibleFrame(const ZEVOSceneColor& color, double cx, double cy, float horzZoom, float vertZoom)
{
    ZEVOScenePrimitive& frame = add(ZEVOScenePrimitive::Kind::Lines, color, 3.0f);
    const auto left = static_cast<float>(cx - horzZoom);
    const auto right = static_cast<float>(cx + horzZoom);
    const auto bottom = static_cast<float>(cy - vertZoom);
    const auto top = static_cast<float>(cy + vertZoom);
    // The lines overrun the window, from -1 to 2, and cross at its corners. With cx = 1 and
    // horzZoom = 0.5 the uprights stand at 0.5 and 1.5.
    addSegment(frame, left, -1.0f, left, 2.0f);
    addSegment(frame, right, -1.0f, right, 2.0f);
    addSegment(frame, -1.0f, bottom, 2.0f, bottom);
    addSegment(frame, -1.0f, top, 2.0f, top);
}
