#pragma once
// Which rows the 3-D surface draws. A spectrogram's rows often lie closer
// on the screen than a pixel, where drawing each of them costs vertex work
// and shows nothing more; so the rows are cut into cells about two device
// pixels tall and each cell keeps, per column, its lowest and its highest
// sample in row order, which keeps every peak and dip; a cell that only
// carries on a slope keeps its end alone. The cells follow
// the rows' y, so unevenly spaced (logarithmic) rows lose only where they
// crowd. Plain arithmetic, without GL.

#include "ZEVOSurfaceHistory.h"

#include <vector>

namespace ZEVOSurfaceRows {

// The cell height in world units for rows from yFirst to yLast that span
// `pixels` device pixels on the screen; 0 (no cells) when the span is not
// a positive finite number.
float cellHeight(float yFirst, float yLast, double pixels);

// The runs of rows drawn as one, as their first rows followed by `rows`:
// consecutive rows whose y falls in the same cell of `cell` units counted
// from y[0]. The first and the last row are runs of their own; a cell of
// 0 (or below, or not finite) makes every row a run.
std::vector<int> runs(const float* y, int rows, float cell);

// Vertices per column the runs keep: one for a run of one row, two for
// longer ones.
int keptCount(const std::vector<int>& runs);

// The rows one column keeps, in row order, keptCount(runs) of them: each
// longer run's lowest and highest z, or its last row twice where the run
// only goes on rising or falling from the row kept before it (the line
// between the two shows it; the repeat leaves an empty triangle, which
// costs the rasteriser next to nothing, and keeps every column as long).
void keptRows(const ZEVOSurfaceVertex* column, const std::vector<int>& runs, int* out);

// The index among a column's kept rows of the first one the run holding
// `row` keeps, and that run's length in rows (0 outside the runs).
int keptIndexOfRow(const std::vector<int>& runs, int row);
int runLength(const std::vector<int>& runs, int row);

} // namespace ZEVOSurfaceRows
