#pragma once
// The line strip of one trace as a page shows it: the on-screen vertices
// (ZEVOTraceVertices.h) of the whole trace, with three differences that
// keep paper honest. The envelope form without X positions starts with
// its first group, with no extra stroke at X = 0; every vertex after the
// first is raised to world Y -2 at least, so values far below the plot
// print just below it rather than at an unbounded distance (the
// logarithmic sampled form, which picks one real sample per column, keeps
// its column points); and no culling, since a page is drawn once.

#include "ZEVOTraceVertices.h"

#include <vector>

// The lowest world Y a printed line segment reaches.
constexpr float kPrintedTraceFloor = -2.0f;

// Appends (x, y) pairs to `out`, as ZEVOAppendTraceVertices does.
void ZEVOAppendPrintTraceVertices(const ZEVOTraceVertexInput& in, std::vector<float>& out);
