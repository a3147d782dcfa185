/*
 * Converts between screen points, world coordinates and sample indexes; the functions keep no
 * state, so calls need no order. Zoom is half the visible world span and camera its centre, so a
 * screen fraction p maps to 2·zoom·p + camera - zoom. A linear trace fills world X 0 to 2, or
 * starts at -1 when bipolar. Clicks and selections undo that mapping and go through clampIndex,
 * while harmonic cursors go the other way through linearIndexX. A trace without samples gives
 * index 0.
 */
#include "ZEVOCursorGeometry.h"

#include <algorithm>
#include <cmath>

namespace ZEVOCursorGeometry {

namespace {

std::int32_t clampIndex(double value, std::uint32_t capacity)
{
    // The finite test also covers a division by a zero view width; converting NaN or infinity to
    // an integer would be undefined.
    if (capacity == 0 || !std::isfinite(value))
        return 0;
    return static_cast<std::int32_t>(std::clamp(std::round(value), 0.0, static_cast<double>(capacity - 1)));
}

} // namespace

std::int32_t movedIndex(bool shown, std::int32_t index, std::int32_t amount, std::uint32_t capacity)
{
    if (capacity == 0)
        return 0;
    const std::int64_t last = static_cast<std::int64_t>(capacity) - 1;
    if (!shown)
        return amount < 0 ? static_cast<std::int32_t>(last) : 0;
    // The sum is 64-bit, so a large amount cannot wrap before it is limited.
    const std::int64_t moved = static_cast<std::int64_t>(index) + amount;
    if (amount >= 0)
        return static_cast<std::int32_t>(moved < static_cast<std::int64_t>(capacity) ? moved : last);
    // Tested before narrowing: index 3 moved by -5 gives 3 < 5 and stops at 0. Widening the amount
    // first keeps the negation valid for the lowest 32-bit value.
    return index < -static_cast<std::int64_t>(amount) ? 0 : static_cast<std::int32_t>(moved);
}

std::int32_t carriedIndex(std::uint32_t capacity, std::int32_t referenceIndex, std::uint32_t referenceCapacity)
{
    if (capacity == 0 || referenceCapacity == 0)
        return 0;
    const float scaled = std::round(static_cast<float>(capacity) * static_cast<float>(referenceIndex)
                                    / static_cast<float>(referenceCapacity));
    // Rounding can land one past the end: reference index 1023 of 1024 on a 512-sample trace
    // scales to 511.5, rounds to 512 and is cut to 511.
    const float last = static_cast<float>(capacity - 1);
    return static_cast<std::int32_t>(std::min(scaled, last));
}

std::int32_t rescaledIndex(std::uint32_t newCapacity, std::int32_t index, std::uint32_t capacity)
{
    if (capacity == 0)
        return 0;
    // 64-bit: capacities of 65536 and more would overflow a 32-bit product.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(newCapacity) * index
                                     / static_cast<std::int64_t>(capacity));
}

std::int32_t logCursorIndex(float worldX, const float* xData, std::uint32_t capacity)
{
    if (!xData || capacity < 2)
        return 0;
    const float d = static_cast<float>(std::pow(10.0, static_cast<double>(xData[1])));
    const float lo = static_cast<float>(std::log10(static_cast<double>(d)));
    // The distance from lo to hi is log10(n - 1), so d cancels in r, which becomes (n - 1)^(x/2) -
    // 1. With 101 samples, x = 1 gives 100^0.5 - 1 = 9.
    const float hi = static_cast<float>(std::log10(static_cast<double>(static_cast<float>(capacity - 1) * d)));
    const float f = static_cast<float>(std::pow(10.0, static_cast<double>(lo + (hi - lo) * 0.5f * worldX)));
    const float r = f / d - 1.0f;
    if (!std::isfinite(r))
        return 0;
    auto k = static_cast<std::int32_t>(r);
    // Rounds to the nearest sample; an exact half stays on the lower one.
    if (r - static_cast<float>(k) > 0.5f)
        ++k;
    return k;
}

double worldXAtPoint(double pointX, double viewWidth, double horzZoom, double cameraX)
{
    return 2.0 * horzZoom * pointX / viewWidth + cameraX - horzZoom;
}

double worldYAtPoint(double pointYFromTop, double viewHeight, double vertZoom, double cameraY)
{
    // World Y grows upward, so the distance is taken from the bottom edge.
    const double fromBottom = viewHeight - pointYFromTop;
    return 2.0 * vertZoom * fromBottom / viewHeight + cameraY - vertZoom;
}

std::int32_t clickIndex(double pointX, double viewWidth, double horzZoom, double cameraX, bool bipolarX,
                        std::uint32_t capacity)
{
    double x = 2.0 * horzZoom * pointX / viewWidth + cameraX;
    // Moves a bipolar trace's start from -1 to 0, so one formula serves both. Unipolar, with 101
    // samples, zoom 1 and camera 1, a click in the middle gives x = 2 and index 100 · (2 - 1) ·
    // 0.5 = 50.
    if (bipolarX)
        x += 1.0;
    return clampIndex((static_cast<double>(capacity) - 1.0) * (x - horzZoom) * 0.5, capacity);
}

float linearIndexX(double index, std::uint32_t capacity, bool bipolarX)
{
    // Bipolar spacing divides by the capacity, which puts sample n/2 at 0 and the last one short
    // of 1; unipolar spacing divides by n - 1, so the last sample lands on 2.
    if (bipolarX)
        return capacity == 0 ? -1.0f : static_cast<float>(2.0 * index / capacity - 1.0);
    return capacity < 2 ? 0.0f : static_cast<float>(2.0 * index / (capacity - 1.0));
}

std::vector<float> harmonicPositions(std::int32_t index, std::int32_t count, std::uint32_t capacity, bool logScaleX,
                                     const float* xData, bool bipolarX)
{
    std::vector<float> positions;
    float previous = 0.0f;
    for (std::int64_t h = 2; h <= static_cast<std::int64_t>(count) + 1; ++h) {
        // On a logarithmic axis sample i stands for the multiple i + 1: from index 4 the second
        // harmonic is 2 · 5 - 1 = 9, on a linear axis 2 · 4 = 8.
        const std::int64_t harmonic = logScaleX ? h * (index + 1) - 1 : h * index;
        if (harmonic < 0 || harmonic >= static_cast<std::int64_t>(capacity))
            break;
        if (logScaleX) {
            if (xData)
                previous = xData[harmonic];
            positions.push_back(previous);
        } else {
            positions.push_back(linearIndexX(static_cast<double>(harmonic), capacity, bipolarX));
        }
    }
    return positions;
}

SelectionIndexes selectionIndexes(double regionX, double regionWidth, double viewWidth, double horzZoom, double cameraX,
                                  bool bipolarX, std::uint32_t capacity)
{
    const double shift = bipolarX ? 1.0 : 0.0;
    const double span = static_cast<double>(capacity) - 1.0;
    const double x0 = 2.0 * horzZoom * regionX / viewWidth + cameraX + shift;
    // The zoom is already subtracted here, but for x0 only in the return. With zoom 1, camera 1, a
    // view 200 wide and 101 unipolar samples, a region from 50 to 150 gives indexes 25 and 75.
    const double x1 = 2.0 * horzZoom * (regionX + regionWidth) / viewWidth + cameraX - horzZoom + shift;
    // A drag may leave the view; the indexes stay on the trace.
    return {clampIndex(span * (x0 - horzZoom) * 0.5, capacity), clampIndex(span * x1 * 0.5, capacity)};
}

} // namespace ZEVOCursorGeometry
