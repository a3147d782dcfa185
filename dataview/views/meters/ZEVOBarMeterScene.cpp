/*
 * Translates the meter's state into drawable geometry: the colour map splits each bar value into
 * bands, the bands become quads, and everything else becomes line primitives. Vertical and
 * horizontal meters share one path, because the two segment helpers and the quad branch swap the
 * axes. The order in which primitives are added is the order of overlap. The bar sides must be up
 * to date before a build, since it reads them and doesn't compute them.
 */
#include "ZEVOBarMeterScene.h"

#include <algorithm>

namespace {

using Kind = ZEVOScenePrimitive::Kind;

// A segment across the bar axis at `along`, from `from` to `to` across it.
void addAcross(ZEVOScenePrimitive& p, bool vertical, float along, float from, float to)
{
    if (vertical)
        ZEVOTraceScene::addSegment(p, from, along, to, along);
    else
        ZEVOTraceScene::addSegment(p, along, from, along, to);
}

// A segment along the bar axis at `across`, over the whole unit interval.
void addAlong(ZEVOScenePrimitive& p, bool vertical, float across)
{
    if (vertical)
        ZEVOTraceScene::addSegment(p, across, 0.0f, across, 1.0f);
    else
        ZEVOTraceScene::addSegment(p, 0.0f, across, 1.0f, across);
}

} // namespace

void ZEVOBarMeterState::updateBarCoordinates()
{
    // Without bars the division below would be by zero, so the old width and sides stay.
    if (numberOfBars == 0)
        return;
    barWidth = 1.0f / float(numberOfBars);
    for (std::uint32_t i = 0; i < numberOfBars; ++i) {
        // Bar i's upper side and bar i + 1's lower side come from the same quotient, so neighbours
        // meet exactly. Four bars put bar 1 at 0.25 to 0.5.
        lowerSides[i] = float(i) / float(numberOfBars);
        upperSides[i] = float(i + 1) / float(numberOfBars);
    }
}

void ZEVOBarMeterScene::build(const ZEVOBarMeterState& s, int viewWidth, int viewHeight)
{
    quads.clear();
    lines.clear();
    lines.background = s.background;
    lines.viewWidth = viewWidth;
    lines.viewHeight = viewHeight;
    ZEVOSceneCamera& camera = lines.camera;
    camera.viewPos[0] = s.centerX;
    camera.viewPos[1] = s.centerY;
    camera.viewPos[2] = 0.5005;
    camera.aperture = 90.0;
    camera.horzZoom = s.horzZoom;
    camera.vertZoom = s.vertZoom;

    const std::uint32_t n = std::min(s.numberOfBars, ZEVOBarMeterState::kMaxBars);
    const bool v = s.vertical;
    for (std::uint32_t i = 0; i < n; ++i) {
        s.colorMap.bandsFor(s.values[i], bands_);
        for (const ZEVOBarBand& b : bands_) {
            // A band without length draws nothing; a value of 0 with a first point of 0 gives just
            // such a band.
            if (b.to <= b.from)
                continue;
            if (v)
                quads.push_back({s.lowerSides[i], b.from, s.upperSides[i], b.to, true, b.fromColor, b.toColor});
            else
                quads.push_back({b.from, s.lowerSides[i], b.to, s.upperSides[i], false, b.fromColor, b.toColor});
        }
    }

    // Drawn in the background colour, the separators look like gaps between bars. A single bar has
    // no neighbour and gets none.
    if (n > 1) {
        ZEVOScenePrimitive& separators = lines.add(Kind::Lines, s.background, 2.0f);
        addAlong(separators, v, s.lowerSides[0]);
        for (std::uint32_t i = 0; i < n; ++i)
            addAlong(separators, v, s.upperSides[i]);
    }
    // Peak lines first, so the maximum lines lie over them where they meet.
    for (const bool max : {false, true}) {
        if (!(max ? s.drawMaxLines : s.drawPeakLines))
            continue;
        const auto& values = max ? s.maxValues : s.peakValues;
        for (std::uint32_t i = 0; i < n; ++i) {
            const float at = s.colorMap.linePosition(values[i]);
            // Each bar needs a primitive of its own here, because the colour belongs to the
            // primitive and follows that bar's value.
            ZEVOScenePrimitive& line = lines.add(Kind::Lines, s.colorMap.colorAt(values[i]), s.gridWidth + 2.0f);
            line.color.a = 1.0f;
            addAcross(line, v, at, s.lowerSides[i], s.upperSides[i]);
        }
    }
    const ZEVOSceneColor grid {s.gridColor.r, s.gridColor.g, s.gridColor.b, 1.0f};
    if (s.drawsGrid) {
        ZEVOScenePrimitive& g = lines.add(Kind::Lines, grid, s.gridWidth);
        // Nineteen lines, from 0.05 to 0.95; the frame covers 0 and 1.
        for (int k = 1; k < 20; ++k)
            addAcross(g, v, 0.05f * float(k), 0.0f, 1.0f);
    }
    ZEVOScenePrimitive& frame = lines.add(Kind::LineStrip, grid, 2.0f);
    frame.points = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f};

    for (std::size_t c = 0; c < 2; ++c) {
        if (!s.drawCursor[c] || n == 0)
            continue;
        // The stored index can exceed the last bar after bars were removed. Index 7 with four bars
        // is drawn at bar 3.
        const std::uint32_t bar = std::min(s.cursorIndex[c], n - 1);
        ZEVOSceneColor color = s.cursorColor[c];
        color.a = 1.0f;
        ZEVOScenePrimitive& cursor = lines.add(Kind::Lines, color, s.cursorWidth);
        addAlong(cursor, v, s.barCentre(bar));
        if (s.drawLevelLine[c])
            addAcross(cursor, v, s.values[bar], 0.0f, 1.0f);
    }
}
