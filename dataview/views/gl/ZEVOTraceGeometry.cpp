#include "ZEVOTraceGeometry.h"

#include <algorithm>
#include <cmath>

namespace ZEVOTraceGeometry {

float nextZoomLevel(float level, bool zoomIn)
{
    if (zoomIn && level > 0.0f)
        return level * 0.5f;
    if (level > 0.0f && level <= 0.5f)
        return level * 2.0f;
    return 1.0f;
}

double clampCamera(double camera, double zoom, bool bipolar)
{
    const double lo = bipolar ? zoom - 1.0 : zoom;
    const double hi = bipolar ? 1.0 - zoom : 2.0 - zoom;
    // At zoom above 1 the range is empty; the lower bound wins, as a
    // clamp that tests the maximum last would not.
    return std::max(lo, std::min(camera, hi));
}

double horzScrollerPosition(double cameraX, double zoom, bool bipolar)
{
    const double start = bipolar ? cameraX + 1.0 - zoom : cameraX - zoom;
    return start * 0.5 / (1.0 - zoom);
}

double vertScrollerPosition(double cameraY, double zoom, bool bipolar)
{
    const double fromTop = bipolar ? 1.0 - zoom - cameraY : 2.0 - zoom - cameraY;
    return fromTop * 0.5 / (1.0 - zoom);
}

double cameraXFromScroller(double position, double zoom, bool bipolar)
{
    const double start = bipolar ? zoom - 1.0 : zoom;
    return start + 2.0 * position * (1.0 - zoom);
}

double cameraYFromScroller(double position, double zoom, bool bipolar)
{
    const double top = bipolar ? 1.0 - zoom : 2.0 - zoom;
    return top - 2.0 * position * (1.0 - zoom);
}

std::uint32_t decimationFactor(bool decimate, std::uint32_t capacity, float horzZoom, float areaWidth, float threshold)
{
    if (!decimate || !(areaWidth > 0.0f))
        return 1;
    // A threshold of 0 (an unregistered default) would divide by zero.
    const float allowed = threshold > 0.0f ? threshold : 1.0f;
    const float perPoint = static_cast<float>(capacity) * horzZoom / areaWidth;
    if (!(perPoint > allowed))
        return 1;
    const float factor = std::round(perPoint / allowed);
    if (!(factor < 4.0e9f))
        return 4000000000u;
    return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(factor));
}

bool smoothsTrace(std::size_t vertices, double columns)
{
    // A min/max envelope has two vertices a column and one per sample is
    // the sparsest dense trace: the limit lies just above one a column.
    constexpr double kVerticesPerColumn = 1.25;
    return !(columns > 0.0) || static_cast<double>(vertices) <= kVerticesPerColumn * columns;
}

std::vector<GridLine> linearGridLines(double camera, double zoom)
{
    std::vector<GridLine> lines;
    lines.reserve(9);
    for (int j = -4; j <= 4; ++j)
        lines.push_back({static_cast<float>(camera + zoom * 0.2 * j), false});
    return lines;
}

std::vector<GridLine> logGridLines(float minValue, float maxValue, float firstCandidate)
{
    std::vector<GridLine> lines;
    if (!(minValue > 0.0f) || !(maxValue > minValue) || !std::isfinite(maxValue))
        return lines;
    const float lo = static_cast<float>(std::log10(static_cast<double>(minValue)));
    const float hi = static_cast<float>(std::log10(static_cast<double>(maxValue)));
    const float scale = 2.0f / (hi - lo);
    const double lower = std::pow(10.0, static_cast<double>(lo));
    const double upper = std::pow(10.0, static_cast<double>(hi));

    float value = firstCandidate;
    float step = firstCandidate;
    int k = 1;
    // Skip the candidates below the range, then take every one below its end.
    while (static_cast<double>(value) < lower && std::isfinite(value)) {
        value += step;
        if (++k == 10) {
            k = 1;
            step *= 10.0f;
        }
    }
    while (static_cast<double>(value) < upper && std::isfinite(value)) {
        const float position = (static_cast<float>(std::log10(static_cast<double>(value))) - lo) * scale;
        lines.push_back({position, k == 1});
        value += step;
        if (++k == 10) {
            k = 1;
            step *= 10.0f;
        }
    }
    return lines;
}

} // namespace ZEVOTraceGeometry
