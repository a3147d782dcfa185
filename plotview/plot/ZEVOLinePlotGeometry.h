#pragma once
// The arithmetic of the line plot that needs no widget and no GL: the
// camera over the data range, its frustum and look-at matrix, zoom steps,
// the limits of the window centre, scroller positions, and the data point
// and sample index under the pointer. Plain C++.

#include <array>
#include <cstddef>
#include <cstdint>

struct ZEVOPlotVector {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

struct ZEVOPlotRange {
    double minX = 0.1;
    double maxX = 400.0;
    double minY = 0.001;
    double maxY = 1000.0;
    double width() const { return maxX - minX; }
    double height() const { return maxY - minY; }
};

// viewPos.x, .y: data coordinates of the window centre; .z the viewing
// distance. aperture.x, .y: half-angles under which the whole range is
// seen. The pan scales turn pixels into data units.
struct ZEVOLinePlotCamera {
    ZEVOPlotVector viewPos;
    ZEVOPlotVector viewDir {0.0, 0.0, -1.0};
    ZEVOPlotVector viewUp {0.0, 1.0, 0.0};
    ZEVOPlotVector rotPoint;
    ZEVOPlotVector aperture;
    double vertPanScale = 0.0;
    double horzPanScale = 0.0;
    std::int64_t viewWidth = 0;
    std::int64_t viewHeight = 0;
};

struct ZEVOPlotFrustum {
    double left, right, bottom, top, nearPlane, farPlane;
};

// Where a window centre may lie on one axis.
struct ZEVOWindowLimits {
    double lo;
    double hi;
};

namespace ZEVOLinePlotGeometry {

// The range as the plot keeps it: an axis whose ends are equal becomes
// 0 … twice that value, and 0 … 0 becomes 0 … 1.
ZEVOPlotRange normalizedRange(double minX, double maxX, double minY, double maxY);

// Centres the camera on the range, far enough to see all of it.
void resetCamera(ZEVOLinePlotCamera& camera, const ZEVOPlotRange& range);

// The perspective frustum that shows, in the plane of the data, the zoom
// level's share of each axis around the window centre.
ZEVOPlotFrustum frustum(const ZEVOLinePlotCamera& camera, double horzZoom, double vertZoom);

// The look-at matrix from viewPos along viewDir with viewUp, column-major
// as GL takes it, in single precision.
std::array<float, 16> modelView(const ZEVOLinePlotCamera& camera);

// The window centre's limits on an axis a … b at zoom level z.
ZEVOWindowLimits windowLimits(double a, double b, double zoom);
double clampCentre(double centre, const ZEVOWindowLimits& limits);

// Scroller positions 0 … 1 of a window centre: horizontal from the left,
// vertical from the top; 0 when the window cannot move.
double horzScrollerPosition(double centre, const ZEVOWindowLimits& limits);
double vertScrollerPosition(double centre, const ZEVOWindowLimits& limits);

// A zoom-in step halves a level above 0.0005 (else keeps it); a zoom-out
// step doubles a level in (0, 0.5] and takes anything else to 1.
double nextZoomLevel(double level, bool zoomIn);

// The smallest vertical level allowed: the window never spans less than
// 5.01e-6 data units. A level z is raised to it.
double flooredVertZoom(double zoom, double height);

// The pixels-to-data scale of an axis view size at a zoom level, formed as
// the plot always has: half the size in single precision over the level.
double panScale(std::int64_t pixels, double zoom);

// The data point at view coordinates (px, py), origin bottom left.
struct DataPoint {
    double x;
    double y;
};
DataPoint dataPointAt(double px, double py, const ZEVOLinePlotCamera& camera, const ZEVOPlotRange& range,
                      double horzZoom, double vertZoom);

// The sample index under view x `px` of a trace with buffer length L and
// valid length n; xFirst/xLast its first and last X samples when it has
// them (hasX), clamped to 0 … n − 1.
std::size_t sampleIndexAt(double px, const ZEVOLinePlotCamera& camera, const ZEVOPlotRange& range, double horzZoom,
                          std::size_t bufferLength, std::size_t traceLength, bool hasX, float xFirst, float xLast);

// The logarithmic axis's index: u = (px/W − 0.5)·z + viewPos.x/r; with
// x1 = 10^secondX and N = L − 1, v = 10^((log10(N·x1) − log10 x1)·u/2 +
// log10 x1)/x1, and v − 1 rounded with exact halves downwards. Clamped to
// 0 … n − 1; 0 without X samples.
std::size_t logSampleIndexAt(double px, const ZEVOLinePlotCamera& camera, const ZEVOPlotRange& range, double horzZoom,
                             std::size_t bufferLength, std::size_t traceLength, bool hasX, float secondX);

// Rounded in single precision, halves away from zero, never below 0.
std::size_t roundedIndex(double value);

} // namespace ZEVOLinePlotGeometry
