/*
 * Turns bar values and a colour map into coloured vertices, gradient records or line strokes.
 * ZEVOBarSlots divides the unit range among the bars; the other builders take the slot edges from
 * their input and colour values through ZEVOColorOfValue. They walk the division points upwards,
 * so these have to be in ascending order. Each builder stops at the caller's capacity and returns
 * how much it wrote, which is 0 for an input without a complete map.
 */
#include "ZEVOBarVertices.h"

#include "ZEVOInterpolator.h"

#include <algorithm>

namespace {

ZEVOPlotRGBA opaque(const ZEVOPlotRGBA& c) { return {c[0], c[1], c[2], 1.0f}; }

// ZEVOColorOfValue reads the map's arrays without a null check, so the builders ask here before
// they touch any of them.
bool hasMap(const ZEVOBarInput& in)
{
    return in.map.count > 0 && in.map.colors && in.map.divPoints && in.values && in.left && in.right;
}

// Vertices with a colour each, never past the capacity.
class ColoredWriter {
public:
    // A missing output array makes the capacity 0, so nothing is written and count() stays 0.
    ColoredWriter(float* xy, float* rgba, std::size_t capacity)
        : xy_(xy),
          rgba_(rgba),
          capacity_(xy && rgba ? capacity : 0)
    {
    }

    // The two vertices at value u across the slot l … r.
    void pair(bool vertical, double u, float l, float r, const ZEVOPlotRGBA& color)
    {
        // The slot edges become x for vertical bars and y for horizontal ones. Keeping l before r
        // in each pair lets consecutive pairs join into a strip.
        if (vertical) {
            add(l, u, color);
            add(r, u, color);
        } else {
            add(u, l, color);
            add(u, r, color);
        }
    }
    std::size_t count() const { return count_; }

private:
    void add(double x, double y, const ZEVOPlotRGBA& color)
    {
        if (count_ >= capacity_)
            return;
        xy_[2 * count_] = static_cast<float>(x);
        xy_[2 * count_ + 1] = static_cast<float>(y);
        std::copy(color.begin(), color.end(), rgba_ + 4 * count_);
        ++count_;
    }

    float* xy_;
    float* rgba_;
    std::size_t capacity_;
    std::size_t count_ = 0;
};

void setRecordColors(ZEVOBarGradientRecord& record, const ZEVOPlotRGBA& start, const ZEVOPlotRGBA& end)
{
    for (int i = 0; i < 3; ++i) {
        record.colors[i] = start[static_cast<std::size_t>(i)];
        record.colors[4 + i] = end[static_cast<std::size_t>(i)];
    }
    record.colors[3] = 1.0;
    record.colors[7] = 1.0;
}

} // namespace

void ZEVOBarSlots(std::size_t n, float widthScale, bool inset, float* left, float* right)
{
    // A single bar fills the whole range, whatever widthScale and inset say.
    if (n == 1) {
        left[0] = 0.0f;
        right[0] = 1.0f;
        return;
    }
    // Four inset bars at widthScale 0.8 have width 0.25 and margin 0.025, so bar 1 spans 0.275 to
    // 0.475.
    const float width = 1.0f / static_cast<float>(n);
    const float margin = inset ? (1.0f - widthScale) * width / 2.0f : 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        left[i] = static_cast<float>(i) * width + margin;
        right[i] = static_cast<float>(i + 1) * width - margin;
    }
}

ZEVOPlotRGBA ZEVOColorOfValue(const ZEVOColorMapView& map, float v)
{
    if (map.count == 0)
        return {0.0f, 0.0f, 0.0f, 1.0f};
    const float* d = map.divPoints;
    if (map.count == 1 || v <= d[0])
        return opaque(map.colors[0]);
    // Looks for the first division point above v. With points 0, 10 and 20, v = 15 lies halfway
    // between colours 1 and 2, while v = 10 takes colour 1 unblended.
    for (std::size_t k = 1; k < map.count; ++k) {
        if (d[k] > v) {
            ZEVOPlotRGBA c;
            for (std::size_t i = 0; i < 3; ++i)
                c[i] = ZEVOInterpolator::linInterp(v, d[k - 1], d[k], map.colors[k - 1][i], map.colors[k][i]);
            c[3] = 1.0f;
            return c;
        }
        if (v == d[k])
            return opaque(map.colors[k]);
    }
    // Values above the last point keep the last colour. NaN ends here too, as its comparisons are
    // all false.
    return opaque(map.colors[map.count - 1]);
}

std::size_t ZEVOBarStripVertices(const ZEVOBarInput& in, std::size_t bar, float* xy, float* rgba, std::size_t capacity)
{
    if (!hasMap(in) || bar >= in.count)
        return 0;
    const ZEVOColorMapView& map = in.map;
    const float* d = map.divPoints;
    const float v = in.values[bar];
    const float l = in.left[bar];
    const float r = in.right[bar];
    ColoredWriter out(xy, rgba, capacity);
    out.pair(in.vertical, in.base, l, r, opaque(map.colors[0]));
    // At or below the first point the bar ends at d[0], not at v, in the first colour alone.
    if (v <= d[0]) {
        out.pair(in.vertical, d[0], l, r, opaque(map.colors[0]));
        return out.count();
    }
    if (map.count == 1) {
        out.pair(in.vertical, v, l, r, opaque(map.colors[0]));
        return out.count();
    }
    // With base 0, points 0, 10 and 20, v = 15 and no solid top, the pairs stand at 0, 10 and 15:
    // the loop stops before 20 and the closing pair takes the blended colour, six vertices in all.
    std::size_t k = 1;
    for (; k < map.count && v >= d[k]; ++k) {
        out.pair(in.vertical, d[k], l, r, opaque(map.colors[k]));
        // A value beyond the last point adds no height: the bar ends at that point.
        if (v == d[k] || k == map.count - 1)
            return out.count();
        // A second pair at the same height changes the colour without a blend, so the last segment
        // starts in the last colour. This needs at least three colours, as k starts at 1.
        if (map.solidTopColor && k == map.count - 2)
            out.pair(in.vertical, d[k], l, r, opaque(map.colors[k + 1]));
    }
    out.pair(in.vertical, v, l, r, ZEVOColorOfValue(map, v));
    return out.count();
}

std::size_t ZEVOSteppedVertices(const ZEVOBarInput& in, float* xy, float* rgba, std::size_t capacity)
{
    if (!hasMap(in))
        return 0;
    ColoredWriter out(xy, rgba, capacity);
    for (std::size_t i = 0; i < in.count; ++i) {
        const float v = in.values[i];
        out.pair(in.vertical, v, in.left[i], in.right[i], ZEVOColorOfValue(in.map, v));
    }
    return out.count();
}

std::size_t ZEVOBarGradientRecordCount(std::size_t mapCount, std::size_t bars)
{
    // An upper bound, one record for each segment between division points: four colours and ten
    // bars need room for 30. A single colour still takes one record per bar.
    return std::max<std::size_t>(mapCount > 1 ? mapCount - 1 : 1, 1) * bars;
}

std::size_t ZEVOBarGradientRecords(const ZEVOBarInput& in, ZEVOBarGradientRecord* out, std::size_t capacity)
{
    if (!hasMap(in) || !out)
        return 0;
    const ZEVOColorMapView& map = in.map;
    const float* d = map.divPoints;
    std::size_t written = 0;
    const auto add = [&](std::size_t bar, double from, double to, double gradientStart, double gradientEnd,
                         const ZEVOPlotRGBA& start, const ZEVOPlotRGBA& end) {
        if (written >= capacity)
            return;
        ZEVOBarGradientRecord& record = out[written++];
        record.bar = bar;
        record.left = in.left[bar];
        record.right = in.right[bar];
        record.from = from;
        record.to = to;
        record.gradientStart = gradientStart;
        record.gradientEnd = gradientEnd;
        setRecordColors(record, start, end);
    };
    for (std::size_t bar = 0; bar < in.count; ++bar) {
        const float v = in.values[bar];
        if (v <= d[0]) {
            add(bar, in.base, d[0], in.base, d[0], map.colors[0], map.colors[0]);
            continue;
        }
        if (map.count == 1) {
            add(bar, in.base, v, in.base, v, map.colors[0], map.colors[0]);
            continue;
        }
        ZEVOPlotRGBA start = map.colors[0];
        // The filled range and the gradient range are separate: the first segment is filled from
        // d[0], while its blend starts at the base.
        double gradientStart = in.base;
        for (std::size_t k = 1; k < map.count; ++k) {
            // With points 0, 10 and 20, v = 15 gives two records, 0 to 10 and 10 to 15, the second
            // ending in the colour of 15 rather than that of 20.
            if (d[k] > v) {
                add(bar, d[k - 1], v, gradientStart, v, start, ZEVOColorOfValue(map, v));
                break;
            }
            add(bar, d[k - 1], d[k], gradientStart, d[k], start, map.colors[k]);
            if (v == d[k] || k == map.count - 1)
                break;
            // The next blend starts where this segment ended, except that a solid top takes the
            // last colour at once, as in ZEVOBarStripVertices.
            start = map.solidTopColor && k == map.count - 2 ? map.colors[k + 1] : map.colors[k];
            gradientStart = d[k];
        }
    }
    return written;
}

std::size_t ZEVOSteppedStrokes(const ZEVOBarInput& in, ZEVOSteppedStroke* out, std::size_t capacity)
{
    if (!hasMap(in) || !out)
        return 0;
    const std::size_t n = std::min(in.count, capacity);
    for (std::size_t i = 0; i < n; ++i) {
        ZEVOSteppedStroke& stroke = out[i];
        const float v = in.values[i];
        stroke.color = ZEVOColorOfValue(in.map, v);
        if (in.vertical) {
            // The stroke runs along the top of slot i and then up or down to the next value, all
            // in the colour of bar i. The last bar has no neighbour, so its third point only fills
            // the array and is not counted.
            const float points[6] = {in.left[i], v,           in.right[i],
                                     v,          in.right[i], i + 1 < in.count ? in.values[i + 1] : v};
            std::copy(points, points + 6, stroke.xy);
            stroke.points = i + 1 < in.count ? 3 : 2;
        } else {
            // Horizontal strokes have no joining line; the two zeros are padding beyond the two
            // counted points.
            const float points[6] = {v, in.right[i], v, in.left[i], 0.0f, 0.0f};
            std::copy(points, points + 6, stroke.xy);
            stroke.points = 2;
        }
    }
    return n;
}
