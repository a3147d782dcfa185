#pragma once
// The points of a line trace as the plot draws it, in plot coordinates
// (X and Y data units): every D-th sample (the stride form), or the
// minimum and maximum of each block of D samples (the envelope form), with
// X evenly spaced over the range, from the trace's X samples, or mapped
// logarithmically; in the filled form every point becomes a pair from the
// bottom of the Y range, for a triangle strip. Plain C++, no GL: the screen
// renderer draws the points as one strip and the vector renderer builds its
// path from them.

#include <cstddef>
#include <cstdint>

struct ZEVOTracePathInput {
    std::size_t length = 0; // N, the valid samples
    const float* xData = nullptr; // X samples, or none
    const float* yData = nullptr;
    double minX = 0.0;
    double maxX = 1.0;
    double minY = 0.0;
    double maxY = 1.0;
    std::uint32_t decimation = 1; // D, at least 1
    bool envelope = false; // decimation type not 0
    bool fill = false;
    bool logScaleX = false;
};

// Writes the trace's points as (x, y) float pairs into `out`, at most
// `capacity` of them, and answers how many it wrote. Allocates nothing.
std::size_t ZEVOTracePathVertices(const ZEVOTracePathInput& in, float* out, std::size_t capacity);

// X of the logarithmic axis: decades spread evenly over the plot range.
double ZEVOLogAxisPosition(double x, double minX, double maxX);
