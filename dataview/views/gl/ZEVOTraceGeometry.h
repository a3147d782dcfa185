#pragma once
// The arithmetic of the trace view that needs no widget: zoom levels and the
// camera's place within the world range, scroll-bar positions, the grid
// line sets and the decimation factor. World units: a plot is two units
// wide and high, X over [0, 2] (or [-1, 1] when bipolar), Y likewise.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ZEVOTraceGeometry {

// The next zoom level of a zoom-in or zoom-out step: in halves a positive
// level; out doubles a level in (0, 0.5] and takes anything else to 1.
float nextZoomLevel(float level, bool zoomIn);

// The camera coordinate clamped so that a window of half-width `zoom`
// stays within the world range ([0, 2], or [-1, 1] when bipolar).
double clampCamera(double camera, double zoom, bool bipolar);

// Scroll-bar positions 0...1 of a camera coordinate. Horizontal runs from
// the left end; vertical from the top. At zoom 1 both are 0/0 (NaN), which
// tells the window to hide its bar.
double horzScrollerPosition(double cameraX, double zoom, bool bipolar);
double vertScrollerPosition(double cameraY, double zoom, bool bipolar);
// The camera coordinate of a scroll-bar position (before clamping).
double cameraXFromScroller(double position, double zoom, bool bipolar);
double cameraYFromScroller(double position, double zoom, bool bipolar);

// Samples a trace may draw per column of the drawing area before it is
// decimated, and the factor D by which it is then decimated: every D-th
// sample, or one min/max pair per D samples. `threshold` is the number of
// visible samples per point allowed; a threshold of 0 or less counts as 1.
std::uint32_t decimationFactor(bool decimate, std::uint32_t capacity, float horzZoom, float areaWidth, float threshold);

// Whether a trace strip of `vertices` vertices is drawn anti-aliased when
// it spans `columns` pixel columns: only while it has at most about one
// vertex a column.
bool smoothsTrace(std::size_t vertices, double columns);

// One grid line in world units; `major` lines (the decades of a
// logarithmic axis) are drawn half a point wider.
struct GridLine {
    float position;
    bool major;
};

// The nine lines at every tenth of the visible span around the camera.
std::vector<GridLine> linearGridLines(double camera, double zoom);

// Lines of a logarithmic axis over [minValue, maxValue]: every k·10^e
// (k = 1...9) from the first not below the minimum up to, not including,
// the maximum, at world position (log10 v - lo)·2/(hi - lo). Candidates are
// accumulated in single precision from `firstCandidate` upward, a decade's
// step added each time, as the drawing has always done. Empty for a range
// that is not positive and increasing.
std::vector<GridLine> logGridLines(float minValue, float maxValue, float firstCandidate);

// The first candidates of the two axes' logarithmic grids.
constexpr float kLogGridFirstX = 1e-4f;
constexpr float kLogGridFirstY = 1e-20f;

} // namespace ZEVOTraceGeometry
