#pragma once
// Where the history's columns and rows stand in the 3-D view's world
// (-1 … 1 across and up): columns evenly in time, rows by their frequency
// on a linear or a logarithmic axis. Pure.

#include <vector>

namespace ZEVOSpectrogramGeometry {

// n positions from -1 to 1, evenly; one in the middle.
std::vector<float> evenPositions(int n);
// The rows' frequencies in order; on a logarithmic axis those of 0 Hz or
// below stand at the bottom.
std::vector<float> frequencyPositions(const std::vector<float>& frequencies, bool logarithmic);

} // namespace ZEVOSpectrogramGeometry
