#pragma once
// Where the spectrogram's 3-D view places its columns and rows, in the
// view's space from −1 to +1: columns evenly from the oldest (−1) to the
// newest (+1); rows evenly on a linear frequency axis, and on a logarithmic
// one row j (line j, j·Δf) at 2·log10(j)/log10(R) − 1, row 0 (0 Hz, which
// has no place there) with row 1 at −1. A history of one column or one row
// puts it at −1.

#include <cstdint>
#include <vector>

// Empty for a count below 1.
std::vector<float> ZEVOSpectrogramColumnCoordinates(std::int32_t columns);
std::vector<float> ZEVOSpectrogramRowCoordinates(std::int32_t rows, bool logarithmic);
