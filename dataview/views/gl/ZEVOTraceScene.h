#pragma once
// One frame of a trace view as a list of primitives in world units, built
// under the view's lock from its traces, grid and cursors, then drawn by
// either renderer (OpenGL, or QPainter where no GL context can be made)
// after the lock is released. Buffers are kept from frame to frame, so a
// steady display allocates nothing.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

struct ZEVOSceneColor {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;
};

struct ZEVOScenePrimitive {
    enum class Kind : std::uint8_t {
        LineStrip, // a polyline through all points
        Lines, // one segment per pair of points
        FilledQuads, // one quad per four points
        OutlinedQuads // the outline of one quad per four points
    };
    Kind kind = Kind::Lines;
    ZEVOSceneColor color;
    float width = 1.0f;
    // Line stipple as OpenGL defines it: bit 0 first, each bit `factor`
    // pixels long; 0xFFFF is solid.
    std::uint16_t stipplePattern = 0xFFFF;
    int stippleFactor = 1;
    // Anti-aliased lines. Off for a trace denser than about a vertex per
    // pixel column: its segments are then mostly vertical spans within a
    // column, which look the same unsmoothed and cost a software rasteriser
    // several times as much smoothed.
    bool smooth = true;
    std::vector<float> points; // x, y, x, y, ...
};

// Where the camera stands and what it sees; the painter draws the plane
// z = 0 as seen straight down, which is all a trace view shows.
struct ZEVOSceneCamera {
    double viewPos[3] = {1.0, 0.0, 1.001};
    double viewDir[3] = {0.0, 0.0, -1.0};
    double viewUp[3] = {0.0, 1.0, 0.0};
    double aperture = 90.0; // degrees
    float horzZoom = 1.0f;
    float vertZoom = 1.0f;
    // Angle in degrees and axis; angle 0 is no rotation.
    float trackballRotation[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float worldRotation[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float objectRotation[4] = {0.0f, 0.0f, 0.0f, 0.0f};

    // Half the visible world extents at the data plane.
    double visibleHalfWidth() const;
    double visibleHalfHeight() const;
};

class ZEVOTraceScene {
public:
    ZEVOSceneColor background;
    ZEVOSceneCamera camera;
    int viewWidth = 0; // points
    int viewHeight = 0; // points

    // Forgets the primitives, keeping their buffers for the next frame.
    void clear() { count_ = 0; }
    // The primitive stays where it is while more are added, so a caller may
    // fill several at once.
    ZEVOScenePrimitive& add(ZEVOScenePrimitive::Kind kind, const ZEVOSceneColor& color, float width);
    // The frame of width 3 along the window the camera at (cx, cy) sees
    // at those zoom levels.
    void addVisibleFrame(const ZEVOSceneColor& color, double cx, double cy, float horzZoom, float vertZoom);
    // Adds a straight segment to a Lines primitive.
    static void addSegment(ZEVOScenePrimitive& p, float x1, float y1, float x2, float y2);

    std::size_t size() const { return count_; }
    const ZEVOScenePrimitive& operator[](std::size_t i) const { return primitives_[i]; }
    // Vertices of all primitives, for benchmarks and tests.
    std::size_t vertexCount() const;

private:
    // A deque: growing it never moves the primitives handed out.
    std::deque<ZEVOScenePrimitive> primitives_;
    std::size_t count_ = 0;
};
