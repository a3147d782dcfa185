/*
 * Turns a data range, a camera and zoom levels into projection matrices, window limits and
 * scroller positions, and pointer positions back into data points and sample indices. Nothing is
 * kept between calls: the caller owns the camera, and only resetCamera writes to it. The aperture
 * it stores describes the whole range, and frustum applies the zoom level afterwards, so a zoom
 * needs no new aperture but a changed range does. windowLimits feeds both the clamping of the
 * centre and the scroller positions.
 */
#include "ZEVOLinePlotGeometry.h"

#include <algorithm>
#include <cmath>

namespace ZEVOLinePlotGeometry {

namespace {

void widenEqualEnds(double& a, double& b)
{
    // Not-a-number ends compare unequal and so pass through unchanged.
    if (a != b)
        return;
    // A single value v shows as 0 … 2v; at 0 there is nothing to double.
    const double v = a;
    a = 0.0;
    // A negative value gives a descending axis: −3 … −3 becomes 0 … −6, with a negative width.
    b = v == 0.0 ? 1.0 : 2.0 * v;
}

std::size_t clampIndex(double index, std::size_t traceLength)
{
    // The negated test also sends a not-a-number index to 0.
    if (traceLength == 0 || !(index > 0.0))
        return 0;
    const double last = static_cast<double>(traceLength - 1);
    // Compared as doubles before the cast, because converting a value too large for size_t is
    // undefined. With 100 samples, 250 becomes 99.
    return index >= last ? traceLength - 1 : static_cast<std::size_t>(index);
}

} // namespace

ZEVOPlotRange normalizedRange(double minX, double maxX, double minY, double maxY)
{
    widenEqualEnds(minX, maxX);
    widenEqualEnds(minY, maxY);
    return {minX, maxX, minY, maxY};
}

void resetCamera(ZEVOLinePlotCamera& camera, const ZEVOPlotRange& range)
{
    const double hx = range.width() / 2.0;
    const double hy = range.height() / 2.0;
    // The larger half-extent sets the distance, which keeps both half-angles just under 45°. A
    // range 10 wide and 4 high gives hx 5, hy 2 and z 5.005.
    camera.viewPos = {range.minX + hx, range.minY + hy, std::max(hx, hy) * 1.001};
    const double z = camera.viewPos.z;
    camera.aperture = {std::atan(hx / z), std::atan(hy / z), 0.0};
    camera.viewDir = {0.0, 0.0, -1.0};
    camera.viewUp = {0.0, 1.0, 0.0};
    camera.rotPoint = {};
}

ZEVOPlotFrustum frustum(const ZEVOLinePlotCamera& camera, double horzZoom, double vertZoom)
{
    const double z = camera.viewPos.z;
    // The data lies in the plane z = 0, at distance z from the eye, so the near plane must stay
    // just in front of it or the plot is clipped away. The half sizes are taken at the near plane;
    // projected on to the data they grow by 1/0.999 and become exactly hx and hy times the zoom.
    const double nearPlane = 0.999 * z;
    const double halfWidth = std::tan(camera.aperture.x) * nearPlane * horzZoom;
    const double halfHeight = std::tan(camera.aperture.y) * nearPlane * vertZoom;
    return {-halfWidth, halfWidth, -halfHeight, halfHeight, nearPlane, 20.0 * z};
}

std::array<float, 16> modelView(const ZEVOLinePlotCamera& camera)
{
    // gluLookAt: forward f, side s = f × up, u = s × f.
    const float eye[3] = {static_cast<float>(camera.viewPos.x), static_cast<float>(camera.viewPos.y),
                          static_cast<float>(camera.viewPos.z)};
    float f[3] = {static_cast<float>(camera.viewDir.x), static_cast<float>(camera.viewDir.y),
                  static_cast<float>(camera.viewDir.z)};
    const float up[3] = {static_cast<float>(camera.viewUp.x), static_cast<float>(camera.viewUp.y),
                         static_cast<float>(camera.viewUp.z)};
    const auto normalize = [](float* v) {
        const float n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // A zero vector is left as it is instead of being divided by 0.
        if (n > 0.0f)
            for (int i = 0; i < 3; ++i)
                v[i] /= n;
    };
    normalize(f);
    float s[3] = {f[1] * up[2] - f[2] * up[1], f[2] * up[0] - f[0] * up[2], f[0] * up[1] - f[1] * up[0]};
    // The side vector is shorter than 1 unless up is perpendicular to forward, so it is
    // normalized; u then has unit length by itself.
    normalize(s);
    const float u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2], s[0] * f[1] - s[1] * f[0]};
    std::array<float, 16> m {};
    for (int i = 0; i < 3; ++i) {
        m[4 * i + 0] = s[i];
        m[4 * i + 1] = u[i];
        m[4 * i + 2] = -f[i];
    }
    // The eye is rotated before it is negated. With the default directions the rotation is the
    // identity and these three become −x, −y and −z of the eye.
    m[12] = -(s[0] * eye[0] + s[1] * eye[1] + s[2] * eye[2]);
    m[13] = -(u[0] * eye[0] + u[1] * eye[1] + u[2] * eye[2]);
    m[14] = f[0] * eye[0] + f[1] * eye[1] + f[2] * eye[2];
    m[15] = 1.0f;
    return m;
}

ZEVOWindowLimits windowLimits(double a, double b, double zoom)
{
    // For 0 … 100 at level 0.25 the centre may lie from 12.5 to 87.5. At level 1 both limits are
    // the same middle value, which the scroller functions test for.
    return {a + (b - a) * zoom / 2.0, a + (b - a) * (1.0 - zoom / 2.0)};
}

double clampCentre(double centre, const ZEVOWindowLimits& limits)
{
    // A descending axis gives lo above hi, and std::clamp is undefined for reversed bounds.
    const double lo = std::min(limits.lo, limits.hi);
    const double hi = std::max(limits.lo, limits.hi);
    return std::clamp(centre, lo, hi);
}

double horzScrollerPosition(double centre, const ZEVOWindowLimits& limits)
{
    if (limits.hi == limits.lo)
        return 0.0;
    // A centre of 31.25 within 12.5 … 87.5 gives 0.25, and 0.75 vertically. Nothing is clamped
    // here, so the centre has to be within its limits already.
    return (centre - limits.lo) / (limits.hi - limits.lo);
}

double vertScrollerPosition(double centre, const ZEVOWindowLimits& limits)
{
    if (limits.hi == limits.lo)
        return 0.0;
    return 1.0 - (centre - limits.lo) / (limits.hi - limits.lo);
}

double nextZoomLevel(double level, bool zoomIn)
{
    // Starting from 1, eleven halvings reach about 0.000488, where zooming in stops.
    if (zoomIn)
        return level > 0.0005 ? level / 2.0 : level;
    return level > 0.0 && level <= 0.5 ? 2.0 * level : 1.0;
}

double flooredVertZoom(double zoom, double height)
{
    constexpr double kMinimumSpan = 5.01e-6;
    // A height of 1e-5 allows no level below 0.501. Descending or empty ranges pass unchanged.
    if (height > 0.0 && zoom * height < kMinimumSpan)
        return kMinimumSpan / height;
    return zoom;
}

double panScale(std::int64_t pixels, double zoom)
{
    const float half = static_cast<float>(pixels) * 0.5f;
    return static_cast<double>(half) / zoom;
}

DataPoint dataPointAt(double px, double py, const ZEVOLinePlotCamera& camera, const ZEVOPlotRange& range,
                      double horzZoom, double vertZoom)
{
    // A view that has no size yet counts as one pixel, which avoids a division by 0.
    const double w = camera.viewWidth > 0 ? static_cast<double>(camera.viewWidth) : 1.0;
    const double h = camera.viewHeight > 0 ? static_cast<double>(camera.viewHeight) : 1.0;
    // With range 0 … 100, level 0.5, centre 50 and 800 pixels, px 600 lies a quarter view right of
    // the middle and gives 62.5. Pointers outside the view give points outside the window.
    return {(px / w - 0.5) * range.width() * horzZoom + camera.viewPos.x,
            (py / h - 0.5) * range.height() * vertZoom + camera.viewPos.y};
}

std::size_t roundedIndex(double value)
{
    const float rounded = std::round(static_cast<float>(value));
    // Not a number fails the test and gives 0. There is no upper limit here.
    return rounded > 0.0f ? static_cast<std::size_t>(rounded) : 0;
}

std::size_t sampleIndexAt(double px, const ZEVOLinePlotCamera& camera, const ZEVOPlotRange& range, double horzZoom,
                          std::size_t bufferLength, std::size_t traceLength, bool hasX, float xFirst, float xLast)
{
    if (traceLength == 0 || bufferLength == 0)
        return 0;
    const double r = range.width();
    const double w = camera.viewWidth > 0 ? static_cast<double>(camera.viewWidth) : 1.0;
    const double span = hasX ? static_cast<double>(xLast - xFirst) : r;
    const double first = hasX ? static_cast<double>(xFirst) : range.minX;
    // The share of the buffer under the pointer. For a range 0 … 100 without X samples, centre 50,
    // level 0.5 and px 600 of 800, u is 0.5 + 0.5 · 0.25 = 0.625; a buffer of 1001 then gives
    // index 625.
    const double u = camera.viewPos.x / r + horzZoom * ((px / w * r - first) / span - 0.5);
    const double index = static_cast<double>(bufferLength - 1) * u;
    // Equal first and last X samples make the span 0, and the quotient may then be infinite or not
    // a number.
    if (!std::isfinite(index))
        return 0;
    const float rounded = std::round(static_cast<float>(index));
    // The buffer length sets the spacing but the valid length sets the limit: index 625 with 600
    // valid samples becomes 599.
    return clampIndex(static_cast<double>(rounded), traceLength);
}

std::size_t logSampleIndexAt(double px, const ZEVOLinePlotCamera& camera, const ZEVOPlotRange& range, double horzZoom,
                             std::size_t bufferLength, std::size_t traceLength, bool hasX, float secondX)
{
    if (!hasX || traceLength == 0 || bufferLength < 2)
        return 0;
    const double w = camera.viewWidth > 0 ? static_cast<double>(camera.viewWidth) : 1.0;
    const double u = (px / w - 0.5) * horzZoom + camera.viewPos.x / range.width();
    const double x1 = std::pow(10.0, static_cast<double>(secondX));
    const double n = static_cast<double>(bufferLength - 1);
    // Apart from rounding x1 cancels, leaving N to the power u/2: N = 100 and u = 1 give v = 10
    // and index 9.
    const double v = std::pow(10.0, (std::log10(n * x1) - std::log10(x1)) * 0.5 * u + std::log10(x1)) / x1;
    // v = 3.5 gives ceil(2.0) = 2, while 3.6 gives ceil(2.1) = 3.
    const double index = std::ceil(v - 1.0 - 0.5);
    if (!std::isfinite(index))
        return 0;
    return clampIndex(index, traceLength);
}

} // namespace ZEVOLinePlotGeometry
