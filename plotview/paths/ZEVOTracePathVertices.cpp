#include "ZEVOTracePathVertices.h"

#include "ZEVOVertexWriter.h"

#include <algorithm>
#include <cmath>

namespace {

struct Extremes {
    double hi;
    double lo;
};

// The block [begin, end), hi never below the bottom of the range and lo
// never above its top.
Extremes blockExtremes(const float* y, std::size_t begin, std::size_t end, double minY, double maxY)
{
    float hi = static_cast<float>(minY);
    float lo = static_cast<float>(maxY);
    for (std::size_t i = begin; i < end; ++i) {
        hi = std::max(hi, y[i]);
        lo = std::min(lo, y[i]);
    }
    return {hi, lo};
}

class PathBuilder {
public:
    PathBuilder(const ZEVOTracePathInput& in, float* out, std::size_t capacity) : in_(in), writer_(out, capacity) {}

    std::size_t count() const { return writer_.count(); }

    // A sample point; filled: from the baseline up to it.
    void point(double x, double y)
    {
        if (in_.fill)
            writer_.add(x, in_.minY);
        writer_.add(x, y);
    }

    // A block's pair; filled: the baseline and the block's maximum only.
    void pair(double x, const Extremes& e)
    {
        if (in_.fill) {
            writer_.add(x, in_.minY);
            writer_.add(x, e.hi);
            return;
        }
        writer_.add(x, e.hi);
        writer_.add(x, e.lo);
    }

    void raw(double x, double y) { writer_.add(x, y); }

private:
    const ZEVOTracePathInput& in_;
    ZEVOVertexWriter writer_;
};

void strideLinear(const ZEVOTracePathInput& in, PathBuilder& path)
{
    const std::size_t last = in.length - 1;
    const bool evenly = !in.xData || last < 1;
    const float delta = last < 1 ? 0.0f : static_cast<float>((in.maxX - in.minX) / static_cast<double>(last));
    for (std::size_t i = 0; i <= last; i += in.decimation) {
        const double x = evenly ? in.minX + static_cast<double>(static_cast<float>(i) * delta) : in.xData[i];
        path.point(x, in.yData[i]);
    }
}

void envelopeEvenly(const ZEVOTracePathInput& in, PathBuilder& path)
{
    const std::size_t n = in.length;
    const std::size_t last = n - 1;
    if (last < 1)
        return;
    const std::size_t d = in.decimation;
    // The spacing runs over L − D; a trace no longer than one block has
    // none, and spreads over L instead.
    const std::size_t spacing = last > d ? last - d : last;
    const float delta = static_cast<float>((in.maxX - in.minX) / static_cast<double>(spacing));
    const auto xAt = [&](std::size_t i) { return in.minX + static_cast<double>(static_cast<float>(i) * delta); };
    if (in.fill) {
        path.raw(in.minX, in.minY);
        path.raw(in.minX, in.yData[0]);
    } else {
        path.raw(in.minX, in.yData[0]);
        path.raw(in.minX, in.yData[0]);
    }
    Extremes block = blockExtremes(in.yData, 0, std::min(d, n), in.minY, in.maxY);
    for (std::size_t i = 0;;) {
        path.pair(xAt(i), block);
        // i > L − D: the next block would not be whole.
        if (i + d > last)
            break;
        block = blockExtremes(in.yData, i, std::min(i + d, n), in.minY, in.maxY);
        i += d;
    }
    if (in.fill)
        path.raw(in.maxX, in.minY);
    path.raw(in.maxX, in.yData[last]);
}

void envelopeWithX(const ZEVOTracePathInput& in, PathBuilder& path)
{
    const std::size_t n = in.length;
    const std::size_t last = n - 1;
    const std::size_t d = in.decimation;
    path.point(in.xData[0], in.yData[0]);
    Extremes block = blockExtremes(in.yData, 0, std::min(d, n), in.minY, in.maxY);
    for (std::size_t j = d;;) {
        path.pair(in.xData[std::min(j, last)], block);
        if (j + d > last)
            break;
        block = blockExtremes(in.yData, j, std::min(j + d, n), in.minY, in.maxY);
        j += d;
    }
    path.point(in.xData[last], in.yData[last]);
}

void logarithmic(const ZEVOTracePathInput& in, PathBuilder& path, bool decimated)
{
    const std::size_t last = in.length - 1;
    const std::size_t bins = last / in.decimation;
    const double binWidth = bins ? (in.maxX - in.minX) / static_cast<double>(bins) : 0.0;
    const auto p = [&](std::size_t i) { return ZEVOLogAxisPosition(in.xData[i], in.minX, in.maxX); };
    const std::size_t first = in.xData[0] <= 0.0f ? 1 : 0;
    path.point(p(first), in.yData[first]);
    std::size_t previousEnd = 0;
    for (std::size_t b = 1; b < bins; ++b) {
        const std::size_t begin = std::max(b, previousEnd);
        const double edge = static_cast<double>(static_cast<float>(b) * static_cast<float>(binWidth));
        std::size_t end = begin;
        while (end < last && p(end) - in.minX <= edge)
            ++end;
        if (end - begin < 2)
            path.point(p(b), in.yData[b]);
        else if (decimated)
            path.pair(p(end - 1), blockExtremes(in.yData, begin, end, in.minY, in.maxY));
        else
            path.point(p(end - 1), in.yData[end - 1]);
        previousEnd = end;
        if (end == last)
            break;
    }
    path.point(p(last), in.yData[last]);
}

} // namespace

double ZEVOLogAxisPosition(double x, double minX, double maxX)
{
    const double lo = std::log10(minX);
    return (std::log10(x) - lo) * (maxX - minX) / (std::log10(maxX) - lo) + minX;
}

std::size_t ZEVOTracePathVertices(const ZEVOTracePathInput& in, float* out, std::size_t capacity)
{
    if (in.length == 0 || !in.yData || !out)
        return 0;
    ZEVOTracePathInput safe = in;
    safe.decimation = std::max<std::uint32_t>(in.decimation, 1);
    PathBuilder path(safe, out, capacity);
    const bool decimated = safe.envelope && safe.decimation != 1;
    if (safe.logScaleX) {
        if (safe.xData && safe.length >= 2)
            logarithmic(safe, path, decimated);
    } else if (!decimated) {
        strideLinear(safe, path);
    } else if (safe.xData) {
        envelopeWithX(safe, path);
    } else {
        envelopeEvenly(safe, path);
    }
    return path.count();
}
