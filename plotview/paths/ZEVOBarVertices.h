#pragma once
// Bar traces and stepped traces: sample i sits in the i-th of n equal slots
// of 0 … 1 on the slot axis and takes its colour from the plot's bar colour
// map. Bars fill from the base up to their value with gradients between
// the map's division values; a step is one flat line per sample in the
// colour of its value. Plain C++, no GL: the screen forms write vertices
// with a colour each, the vector forms gradient records and strokes.

#include "ZEVOPlotRGBA.h"

#include <cstddef>

// Entry k applies at value divPoints[k] (ascending) with colors[k]; only
// red, green and blue are used: map colours are opaque.
struct ZEVOColorMapView {
    const ZEVOPlotRGBA* colors = nullptr;
    const float* divPoints = nullptr;
    std::size_t count = 0;
    // The top segment, between the last two division values, starts in the
    // last colour.
    bool solidTopColor = false;
};

struct ZEVOBarInput {
    std::size_t count = 0; // n
    const float* values = nullptr;
    // The slot edges (ZEVOBarSlots), n of each.
    const float* left = nullptr;
    const float* right = nullptr;
    // Slots along X and values along Y (bars rise); else the reverse.
    bool vertical = true;
    // Where bars start: the bottom of the value axis's range.
    double base = 0.0;
    ZEVOColorMapView map;
};

// The edges of n slots: one slot 0 … 1, else slot i spans i/n … (i + 1)/n,
// inset on both sides by (1 − widthScale)/n/2 for bars (not for steps).
void ZEVOBarSlots(std::size_t n, float widthScale, bool inset, float* left, float* right);

// The map's colour of value v, opaque: the first colour at or below the
// first division value (or with one entry), the last at or past the last,
// linear between the two entries around it.
ZEVOPlotRGBA ZEVOColorOfValue(const ZEVOColorMapView& map, float v);

// Bar `bar` as one triangle strip of pairs across its slot: xy two floats
// and rgba four floats a vertex, at most `capacity` vertices; answers the
// number written. Nothing without a map.
std::size_t ZEVOBarStripVertices(const ZEVOBarInput& in, std::size_t bar, float* xy, float* rgba, std::size_t capacity);

// The stepped trace as 2n vertices, a pair across each uninset slot at the
// sample's value in its colour, for one strip. Nothing without a map.
std::size_t ZEVOSteppedVertices(const ZEVOBarInput& in, float* xy, float* rgba, std::size_t capacity);

// One filled segment of a vector bar: the rectangle across the bar's slot
// from `from` to `to` on the value axis, shaded along that axis from
// gradientStart to gradientEnd, start colour r, g, b, a then end colour.
struct ZEVOBarGradientRecord {
    std::size_t bar;
    float left;
    float right;
    double from;
    double to;
    double gradientStart;
    double gradientEnd;
    double colors[8];
};

// Records the vector bars need at most: (m − 1) a bar, and at least one.
std::size_t ZEVOBarGradientRecordCount(std::size_t mapCount, std::size_t bars);

// Every bar's segments in order, at most `capacity`; answers the number.
std::size_t ZEVOBarGradientRecords(const ZEVOBarInput& in, ZEVOBarGradientRecord* out, std::size_t capacity);

// One stroke of a vector stepped trace: the step across its slot and, along
// Y, the riser to the next sample's value.
struct ZEVOSteppedStroke {
    float xy[6];
    std::size_t points;
    ZEVOPlotRGBA color;
};

// The n strokes, at most `capacity`; answers the number. Along X a step is
// a single segment from the slot's right edge to its left, without risers.
std::size_t ZEVOSteppedStrokes(const ZEVOBarInput& in, ZEVOSteppedStroke* out, std::size_t capacity);
