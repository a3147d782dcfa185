#pragma once
// The line strip of one trace in world units, as both renderers draw it.
//
// Sampled form: every D-th sample. Envelope form (D > 1): one maximum and
// one minimum per group of D samples at one X, so peaks stay visible; the
// maximum starts from -1 and the minimum from 2, the bounds of the plot.
// A logarithmic X axis groups the samples by columns of equal world width
// instead of equal count, so the sparse low end keeps every sample.

#include <cstdint>
#include <vector>

struct ZEVOTraceVertexInput {
    std::int32_t lastIndex = 0; // c: the last sample drawn
    const float* xData = nullptr; // X positions, or none
    const float* yData = nullptr;
    std::uint32_t decimation = 1; // D
    bool envelope = false; // decimation type nonzero
    bool logScaleX = false;
    // Without X data on a linear axis the positions grow with the index, so
    // only the samples within [visibleMinX, visibleMaxX] and one vertex on
    // either side need drawing; the strip is the same where it is seen.
    bool cullToVisible = false;
    float visibleMinX = 0.0f;
    float visibleMaxX = 0.0f;
};

// Appends (x, y) pairs to `out`; nothing for fewer than two samples, and
// nothing on a logarithmic axis without X data.
void ZEVOAppendTraceVertices(const ZEVOTraceVertexInput& in, std::vector<float>& out);
