#pragma once
// One frame of a bar meter in world units (the bars fill the unit square),
// built from the meter's state and drawn by either renderer: the bars as
// gradient quads, then, on top of them in this order, the bar separators,
// peak lines, maximum lines, grid with frame, and the two cursors. Buffers
// are kept from frame to frame.

#include "ZEVOBarMeterColorMap.h"
#include "ZEVOTraceScene.h"

#include <array>
#include <cstdint>
#include <vector>

// What a bar meter shows; the view keeps one and builds its scene from it.
struct ZEVOBarMeterState {
    static constexpr std::uint32_t kMaxBars = 256;

    bool vertical = true;
    std::uint32_t numberOfBars = 0;
    std::array<float, kMaxBars> values {};
    std::array<float, kMaxBars> maxValues {};
    std::array<float, kMaxBars> peakValues {};
    // The two sides of each bar along the cross axis.
    std::array<float, kMaxBars> lowerSides {};
    std::array<float, kMaxBars> upperSides {};
    // 2 before the first bars arrive.
    float barWidth = 2.0f;
    bool drawMaxLines = false;
    bool drawPeakLines = false;
    std::array<bool, 2> drawCursor {false, false};
    std::array<bool, 2> drawLevelLine {false, false};
    std::array<std::uint32_t, 2> cursorIndex {0, 0};
    std::array<ZEVOSceneColor, 2> cursorColor {};
    float cursorWidth = 1.0f;
    bool drawsGrid = false;
    float gridWidth = 1.0f;
    ZEVOSceneColor background {0.0f, 0.0f, 0.0f, 1.0f};
    ZEVOSceneColor gridColor {0.5f, 0.5f, 0.5f, 1.0f};
    ZEVOBarMeterColorMap colorMap;
    // Camera: centre of the visible window and the zoom levels (1 shows the
    // unit square).
    float centerX = 0.5f;
    float centerY = 0.5f;
    float horzZoom = 1.0f;
    float vertZoom = 1.0f;

    // Bar i spans [i / n, (i + 1) / n]; nothing changes without bars.
    void updateBarCoordinates();
    // The bar centre along the cross axis (its upper side less half a bar).
    float barCentre(std::uint32_t bar) const { return upperSides[bar] - barWidth / 2.0f; }
};

struct ZEVOBarQuad {
    // Corners in world units; the gradient runs along the bar axis from
    // `fromColor` at its foot to `toColor` at its end.
    float x0, y0, x1, y1;
    bool alongY;
    ZEVOSceneColor fromColor;
    ZEVOSceneColor toColor;
};

class ZEVOBarMeterScene {
public:
    // The bars' quads, drawn first.
    std::vector<ZEVOBarQuad> quads;
    // Lines over the bars, in drawing order; its camera and background are
    // the meter's.
    ZEVOTraceScene lines;

    void build(const ZEVOBarMeterState& state, int viewWidth, int viewHeight);

private:
    std::vector<ZEVOBarBand> bands_;
};
