#pragma once
// Cursor and selection arithmetic of the trace view. A cursor has one
// sample index per trace; moves are made on the reference trace (the first
// with the largest capacity) and carried to the others in proportion to
// their capacities. Screen points run from the left (X) and from the top
// (Y) of the view, as Qt gives them.

#include <cstdint>
#include <vector>

namespace ZEVOCursorGeometry {

// The reference trace's index after moving a cursor by `amount`. A hidden
// cursor appears at the last sample for a negative amount, at 0 otherwise;
// a shown one moves and stops at either end.
std::int32_t movedIndex(bool shown, std::int32_t index, std::int32_t amount, std::uint32_t capacity);

// The index on a trace of capacity `capacity` that matches index
// `referenceIndex` on a reference trace of capacity `referenceCapacity`:
// rounded in proportion, never past the trace's last sample.
std::int32_t carriedIndex(std::uint32_t capacity, std::int32_t referenceIndex, std::uint32_t referenceCapacity);

// A cursor index kept in proportion when a trace's capacity changes from
// `capacity` to `newCapacity` (whole-number division; 0 when the trace had
// no capacity).
std::int32_t rescaledIndex(std::uint32_t newCapacity, std::int32_t index, std::uint32_t capacity);

// Sample index at world X on a logarithmic X axis whose sample i lies at
// 2·log10(i + 1) / log10(n - 1): the inverse of that mapping (x = 0 gives
// 0, x = 2 gives n - 2). 0 without X data or for fewer than two samples.
std::int32_t logCursorIndex(float worldX, const float* xData, std::uint32_t capacity);

// World X under a screen X (0 at the left edge) of a view `viewWidth`
// points wide showing camera X ± zoom.
double worldXAtPoint(double pointX, double viewWidth, double horzZoom, double cameraX);
// World Y under a screen Y measured from the top.
double worldYAtPoint(double pointYFromTop, double viewHeight, double vertZoom, double cameraY);

// The index a click at screen X places on a trace of `capacity` samples on
// a linear X axis, within [0, capacity - 1].
std::int32_t clickIndex(double pointX, double viewWidth, double horzZoom, double cameraX, bool bipolarX,
                        std::uint32_t capacity);

// World X of sample `index` of a trace of `capacity` samples drawn without
// X data on a linear axis, as cursors and the selection place it.
float linearIndexX(double index, std::uint32_t capacity, bool bipolarX);

// Harmonic cursors h = 2 ... count + 1 of a cursor at `index` on the
// reference trace: their world X positions, up to the first whose index
// reaches the capacity. On a logarithmic axis harmonic h sits at sample
// h·(index + 1) - 1, read from xData (the previous X again without it).
std::vector<float> harmonicPositions(std::int32_t index, std::int32_t count, std::uint32_t capacity, bool logScaleX,
                                     const float* xData, bool bipolarX);

// Selection: a region in screen points (X from the left) turned into
// reference-trace indexes, and the indexes into world X of its quad.
struct SelectionIndexes {
    std::int32_t start;
    std::int32_t end;
};
SelectionIndexes selectionIndexes(double regionX, double regionWidth, double viewWidth, double horzZoom, double cameraX,
                                  bool bipolarX, std::uint32_t capacity);

} // namespace ZEVOCursorGeometry
