#pragma once
// A dense trace strip redrawn as vertical spans, one per pixel column.
//
// Where a strip has more than about a vertex per pixel column, most of its
// segments run up and down within a column or join two neighbouring
// columns; a software rasteriser spends nearly all of a frame on them.
// Drawn as one vertical span per column (its vertices, plus half of each
// joining segment to the neighbours), the same pixels light up at about
// half the cost. Segments between vertices further apart than `joinWidth`
// stay as they are, so sparse stretches keep their slopes.

#include <cstddef>
#include <vector>

struct ZEVOTraceSpanScale {
    float joinWidth = 0.0f; // world X: neighbours closer than this are joined
    float minHeight = 0.0f; // world Y: a span is at least this tall (a pixel)
};

// Appends segments (x1, y1, x2, y2 pairs of vertices) for GL_LINES to `out`
// from the strip `strip` (x, y, x, y, ...; runs of equal X are a column).
void ZEVOAppendTraceSpans(const std::vector<float>& strip, const ZEVOTraceSpanScale& scale, std::vector<float>& out);
