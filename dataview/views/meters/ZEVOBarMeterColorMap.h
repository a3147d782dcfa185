#pragma once
// The colours of a bar meter: k colours at ascending division points of the
// bar's [0, 1] range. A bar is filled from 0 with the bands between the
// points it reaches, each band a gradient from the colour at its lower
// point to the colour at its upper end; maximum and peak lines take the
// colour at their value. With a solid top the band above the second-to-last
// point starts in the last colour (a warning band that is red all the way).

#include "ZEVOTraceScene.h"

#include <cstdint>
#include <vector>

struct ZEVOBarBand {
    float from = 0.0f; // along the bar axis, 0 at the bar's foot
    float to = 0.0f;
    ZEVOSceneColor fromColor;
    ZEVOSceneColor toColor;
};

class ZEVOBarMeterColorMap {
public:
    // The last scheme: blue, green, yellow, red at 0, 0.5, 0.975, 1 with a
    // solid top.
    ZEVOBarMeterColorMap();

    // 0: blue, cyan, green, yellow, red evenly spaced; 1: black to white;
    // 2: white to black; any other: the default above (solid top). The
    // schemes other than the last leave the solid top flag as it is.
    void setColorScheme(std::int32_t scheme);
    // Evenly spaced division points (0 for a single colour); an empty list
    // is ignored.
    void setColors(const std::vector<ZEVOSceneColor>& colors);
    // Replaces the points when there is one per colour; ignored otherwise.
    void setDivisionPoints(const std::vector<float>& points);
    bool solidTopColor() const { return solidTopColor_; }
    void setSolidTopColor(bool solid) { solidTopColor_ = solid; }

    const std::vector<ZEVOSceneColor>& colors() const { return colors_; }
    const std::vector<float>& divisionPoints() const { return points_; }

    // The line colour at value v: the first colour at or below the first
    // point, the last at or above the last, else the interpolation between
    // the two points around v (alpha 1).
    ZEVOSceneColor colorAt(float v) const;
    // Where a line at v is drawn: v, or the first point when v lies below it.
    float linePosition(float v) const;
    // The bands of a bar of value v, bottom first, into out (cleared first;
    // its storage is kept). A value at or below the first point gives one
    // empty band at that point; one above the last point ends at the last.
    void bandsFor(float v, std::vector<ZEVOBarBand>& out) const;

private:
    std::vector<ZEVOSceneColor> colors_;
    std::vector<float> points_;
    bool solidTopColor_ = true;
};
