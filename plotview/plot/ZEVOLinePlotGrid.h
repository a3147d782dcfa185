#pragma once
// Where the line plot's grid lines lie: evenly spaced lines fixed on the
// visible window, or lines at 1 … 9 × 10^k fixed on the data of a
// logarithmic axis. Plain C++.

#include <cstddef>
#include <vector>

namespace ZEVOLinePlotGrid {

// n lines dividing a window `span` wide centred on `centre` into n + 1
// equal parts.
std::vector<double> windowLines(std::size_t n, double centre, double span);

struct LogLine {
    double value;
    bool decade; // m = 1: drawn half a point wider
};
// The values m × 10^k (m = 1 … 9) from `searchStart` up, the first at or
// above `min` and every one below `max`; none for a range not above 0.
std::vector<LogLine> logLines(double min, double max, double searchStart);
// The search start of the screen: the power of ten at or below min.
double decadeBelow(double min);

} // namespace ZEVOLinePlotGrid
