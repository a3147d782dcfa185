#include "ZEVOTraceVertices.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

void vertex(std::vector<float>& out, float x, float y)
{
    out.push_back(x);
    out.push_back(y);
}

// Maximum then minimum of y[begin, end) at one X, NaN left out. The group
// never reaches past the last sample, whatever the decimation factor.
void envelope(std::vector<float>& out, float x, const float* y, std::int64_t begin, std::int64_t end, std::int64_t last)
{
    end = std::min(end, last + 1);
    float hi = -1.0f;
    float lo = 2.0f;
    bool number = false;
    for (std::int64_t i = begin; i < end; ++i) {
        if (std::isnan(y[i]))
            continue;
        number = true;
        hi = std::max(hi, y[i]);
        lo = std::min(lo, y[i]);
    }
    // A group of no numbers (a function not computed yet) draws nothing, as
    // its samples would; the plot bounds would span the whole height.
    if (!number)
        hi = lo = std::numeric_limits<float>::quiet_NaN();
    vertex(out, x, hi);
    vertex(out, x, lo);
}

// The index range of a strip whose vertex i lies at i * step: the first
// multiple of `unit` at or left of `from`, and the first at or right of `to`.
struct VisibleRange {
    std::int64_t first = 0;
    std::int64_t stop = 0; // last multiple to draw; beyond it the strip ends unseen
    bool cutRight = false;
};

VisibleRange visibleRange(const ZEVOTraceVertexInput& in, float step, std::int64_t unit, std::int64_t shift)
{
    const std::int64_t c = in.lastIndex;
    VisibleRange r;
    r.stop = c;
    if (!in.cullToVisible || !(step > 0.0f))
        return r;
    const double perUnit = static_cast<double>(step) * static_cast<double>(unit);
    // Vertex k*unit sits at (k*unit + shift) * step.
    const double a = static_cast<double>(in.visibleMinX) / perUnit - static_cast<double>(shift) / unit;
    const double b = static_cast<double>(in.visibleMaxX) / perUnit - static_cast<double>(shift) / unit;
    const double lastUnit = static_cast<double>(c / unit);
    const double firstUnit = std::clamp(std::floor(a), 0.0, lastUnit);
    r.first = static_cast<std::int64_t>(firstUnit) * unit;
    const double stopUnit = std::ceil(b);
    if (stopUnit >= 0.0 && stopUnit * unit < static_cast<double>(c - shift)) {
        r.stop = std::max(r.first, static_cast<std::int64_t>(stopUnit) * unit);
        r.cutRight = true;
    }
    return r;
}

void sampledLinear(const ZEVOTraceVertexInput& in, std::vector<float>& out)
{
    const std::int64_t c = in.lastIndex;
    const std::int64_t d = in.decimation;
    const float* y = in.yData;
    const float* x = in.xData;
    if (x) {
        for (std::int64_t i = 0; i <= c; i += d)
            vertex(out, x[i], y[i]);
        vertex(out, x[c], y[c]);
        return;
    }
    const float step = 2.0f / static_cast<float>(c);
    const VisibleRange r = visibleRange(in, step, d, 0);
    for (std::int64_t i = r.first; i <= c && i <= r.stop; i += d)
        vertex(out, static_cast<float>(i) * step, y[i]);
    if (!r.cutRight)
        vertex(out, static_cast<float>(c) * step, y[c]);
}

void envelopeLinear(const ZEVOTraceVertexInput& in, std::vector<float>& out)
{
    const std::int64_t c = in.lastIndex;
    const std::int64_t d = in.decimation;
    const float* y = in.yData;
    const float* x = in.xData;
    if (x) {
        vertex(out, x[0], y[0]);
        envelope(out, x[std::min(d, c)], y, 0, d, c);
        for (std::int64_t i = d; i <= c - d; i += d)
            envelope(out, x[i + d], y, i, i + d, c);
        vertex(out, x[c], y[c]);
        return;
    }
    const float step = 2.0f / static_cast<float>(c);
    // Group i is drawn at (i + D) * step.
    const VisibleRange r = visibleRange(in, step, d, d);
    if (r.first == 0) {
        vertex(out, 0.0f, y[0]);
        vertex(out, 0.0f, y[0]);
        envelope(out, 0.0f, y, 0, d, c);
    }
    for (std::int64_t i = r.first; i <= c - d; i += d) {
        envelope(out, static_cast<float>(i + d) * step, y, i, i + d, c);
        if (r.cutRight && i >= r.stop)
            return;
    }
    vertex(out, static_cast<float>(c) * step, y[c]);
}

// Columns of equal world width 2/n over a logarithmic X axis, n = c / D.
void logColumns(const ZEVOTraceVertexInput& in, std::vector<float>& out)
{
    const std::int64_t c = in.lastIndex;
    const std::int64_t n = c / static_cast<std::int64_t>(in.decimation);
    const float* y = in.yData;
    const float* x = in.xData;
    vertex(out, x[0], y[0]);
    std::int64_t previousEnd = 0;
    const float width = 2.0f / static_cast<float>(n);
    for (std::int64_t k = 1; k < n; ++k) {
        const float boundary = static_cast<float>(k) * width;
        const std::int64_t start = std::max(k, previousEnd);
        std::int64_t end = start;
        while (end <= c && x[end] <= boundary)
            ++end;
        const std::int64_t count = end - start;
        if (count < 2)
            vertex(out, x[k], y[k]);
        else if (in.envelope)
            envelope(out, x[end - 1], y, start, end, c);
        else
            vertex(out, x[end - 1], y[end - 1]);
        previousEnd = end;
        if (end > c)
            break;
    }
    vertex(out, x[c], y[c]);
}

} // namespace

void ZEVOAppendTraceVertices(const ZEVOTraceVertexInput& in, std::vector<float>& out)
{
    if (in.lastIndex < 1 || !in.yData)
        return;
    const bool sampled = !in.envelope || in.decimation <= 1;
    ZEVOTraceVertexInput checked = in;
    checked.decimation = std::max<std::uint32_t>(1, in.decimation);
    if (in.logScaleX) {
        if (!in.xData)
            return;
        if (sampled)
            checked.envelope = false;
        logColumns(checked, out);
    } else if (sampled) {
        sampledLinear(checked, out);
    } else {
        envelopeLinear(checked, out);
    }
}
