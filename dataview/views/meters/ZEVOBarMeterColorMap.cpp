/*
 * Turns a meter value into colours: a single colour for a line, or a stack of gradient bands for a
 * filled bar. Choosing a scheme or a colour list fills two parallel vectors, colours and division
 * points, and the lookups walk both with the same index. The setters keep the two equal in length
 * and never empty, which is why the lookups read element 0 without a test. New colours reset the
 * points to even spacing, so custom points have to be set after the colours.
 */
#include "ZEVOBarMeterColorMap.h"

#include <cstddef>

namespace {

constexpr ZEVOSceneColor kBlue {0.0f, 0.0f, 1.0f, 1.0f};
constexpr ZEVOSceneColor kCyan {0.0f, 1.0f, 1.0f, 1.0f};
constexpr ZEVOSceneColor kGreen {0.0f, 1.0f, 0.0f, 1.0f};
constexpr ZEVOSceneColor kYellow {1.0f, 1.0f, 0.0f, 1.0f};
constexpr ZEVOSceneColor kRed {1.0f, 0.0f, 0.0f, 1.0f};
constexpr ZEVOSceneColor kBlack {0.0f, 0.0f, 0.0f, 1.0f};
constexpr ZEVOSceneColor kWhite {1.0f, 1.0f, 1.0f, 1.0f};

float lerp(float x, float x1, float x2, float y1, float y2)
{
    // Two equal points give y1 instead of a division by zero. Otherwise x = 0.25 between 0 and
    // 0.5, with y from 0 to 1, gives 0.5.
    return x2 == x1 ? y1 : y1 + (x - x1) * (y2 - y1) / (x2 - x1);
}

ZEVOSceneColor between(float v, float d1, float d2, const ZEVOSceneColor& c1, const ZEVOSceneColor& c2)
{
    return {lerp(v, d1, d2, c1.r, c2.r), lerp(v, d1, d2, c1.g, c2.g), lerp(v, d1, d2, c1.b, c2.b), 1.0f};
}

ZEVOSceneColor opaque(ZEVOSceneColor c)
{
    c.a = 1.0f;
    return c;
}

} // namespace

ZEVOBarMeterColorMap::ZEVOBarMeterColorMap() { setColorScheme(-1); }

void ZEVOBarMeterColorMap::setColorScheme(std::int32_t scheme)
{
    switch (scheme) {
    case 0: setColors({kBlue, kCyan, kGreen, kYellow, kRed}); break;
    case 1: setColors({kBlack, kWhite}); break;
    case 2: setColors({kWhite, kBlack}); break;
    default:
        // The colours go first: setColors spreads the points evenly, and setDivisionPoints then
        // accepts four points because there are four colours.
        setColors({kBlue, kGreen, kYellow, kRed});
        setDivisionPoints({0.0f, 0.5f, 0.975f, 1.0f});
        solidTopColor_ = true;
        break;
    }
}

void ZEVOBarMeterColorMap::setColors(const std::vector<ZEVOSceneColor>& colors)
{
    if (colors.empty())
        return;
    colors_ = colors;
    points_.assign(colors.size(), 0.0f);
    const std::size_t k = colors.size();
    // The k > 1 test keeps k - 1 from being a zero divisor. Five colours give 0, 0.25, 0.5, 0.75
    // and 1.
    for (std::size_t i = 0; i < k && k > 1; ++i)
        points_[i] = float(double(i) / double(k - 1));
}

void ZEVOBarMeterColorMap::setDivisionPoints(const std::vector<float>& points)
{
    if (points.size() == colors_.size())
        points_ = points;
}

ZEVOSceneColor ZEVOBarMeterColorMap::colorAt(float v) const
{
    const std::size_t k = colors_.size();
    if (k == 1 || v <= points_[0])
        return colors_[0];
    if (v >= points_[k - 1])
        return colors_[k - 1];
    for (std::size_t j = 1; j < k; ++j) {
        if (v == points_[j])
            return colors_[j];
        if (v < points_[j])
            return between(v, points_[j - 1], points_[j], colors_[j - 1], colors_[j]);
    }
    return colors_[k - 1];
}

float ZEVOBarMeterColorMap::linePosition(float v) const { return v <= points_[0] ? points_[0] : v; }

void ZEVOBarMeterColorMap::bandsFor(float v, std::vector<ZEVOBarBand>& out) const
{
    out.clear();
    const std::size_t k = colors_.size();
    // The running lower edge of the next band and its colour.
    float edge = 0.0f;
    ZEVOSceneColor edgeColor = opaque(colors_[0]);
    const auto band = [&](float to, const ZEVOSceneColor& c) {
        out.push_back({edge, to, edgeColor, opaque(c)});
        edge = to;
        edgeColor = opaque(c);
    };
    if (v <= points_[0]) {
        band(points_[0], colors_[0]);
        return;
    }
    if (k == 1) {
        band(v, colors_[0]);
        return;
    }
    // In the default scheme v = 0.75 gives a band from 0 to 0.5, blue to green, and one from 0.5
    // to 0.75 that ends between green and yellow.
    for (std::size_t j = 1; j < k; ++j) {
        if (v < points_[j]) {
            band(v, between(v, points_[j - 1], points_[j], colors_[j - 1], colors_[j]));
            return;
        }
        band(points_[j], colors_[j]);
        if (v == points_[j] || j == k - 1)
            return;
        if (solidTopColor_ && j == k - 2)
            edgeColor = opaque(colors_[j + 1]);
    }
}
