#include "ZEVOTracePathVertices.h"

#include "ZEVOVertexWriter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace {

struct Extremes {
    double hi;
    double lo;
};

// The block [begin, end), hi never below the bottom of the range and lo
// never above its top.
Extremes blockExtremes(const float* y, std::size_t begin, std::size_t end, double minY, double maxY)
{
    // Four running extremes side by side, so no comparison waits for the
    // one before it; a NaN sample never wins a comparison.
    constexpr std::size_t kLanes = 4;
    float hi[kLanes], lo[kLanes];
    std::fill(hi, hi + kLanes, static_cast<float>(minY));
    std::fill(lo, lo + kLanes, static_cast<float>(maxY));
    std::size_t i = begin;
    for (; i + kLanes <= end; i += kLanes)
        for (std::size_t k = 0; k < kLanes; ++k) {
            hi[k] = y[i + k] > hi[k] ? y[i + k] : hi[k];
            lo[k] = y[i + k] < lo[k] ? y[i + k] : lo[k];
        }
    for (; i < end; ++i) {
        hi[0] = y[i] > hi[0] ? y[i] : hi[0];
        lo[0] = y[i] < lo[0] ? y[i] : lo[0];
    }
    for (std::size_t k = 1; k < kLanes; ++k) {
        hi[0] = hi[k] > hi[0] ? hi[k] : hi[0];
        lo[0] = lo[k] < lo[0] ? lo[k] : lo[0];
    }
    return {hi[0], lo[0]};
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

// The logarithmic mapping with its constants taken once.
class LogAxis {
public:
    LogAxis(double minX, double maxX)
        : minX_(minX),
          lo_(std::log10(minX)),
          scale_((maxX - minX) / (std::log10(maxX) - lo_))
    {
    }
    double position(double x) const { return (std::log10(x) - lo_) * scale_ + minX_; }
    // Whether x maps at or before `edge`, a distance from minX.
    bool within(double x, double edge) const { return position(x) - minX_ <= edge; }
    // The x that maps to `edge`, or 0 where the mapping is not increasing.
    double inverse(double edge) const
    {
        const double x = std::pow(10.0, edge / scale_ + lo_);
        return scale_ > 0.0 && std::isfinite(x) ? x : 0.0;
    }

private:
    double minX_;
    double lo_;
    double scale_;
};

// The samples from `begin` that map at or before `edge`, up to `last`
// (not examined), and their extremes seeded as a block's. Each sample is
// decided on its own value against the edge mapped back, and only close
// to the edge by mapping it, so a bin costs about one logarithm.
struct Bin {
    std::size_t end;
    Extremes extremes;
};

Bin countBin(const ZEVOTracePathInput& in, const LogAxis& axis, std::size_t begin, std::size_t last, double edge)
{
    const double edgeX = axis.inverse(edge);
    const double above = edgeX * (1.0 + 1e-9);
    // The largest float surely inside: below the edge by more than any
    // rounding of the mapping.
    const double below = edgeX * (1.0 - 1e-9);
    float belowF = static_cast<float>(below);
    if (static_cast<double>(belowF) >= below)
        belowF = std::nextafter(belowF, -1.0f);
    // For 0 < x ≤ belowF: positive floats order as their bit patterns, so
    // "bits − 1 < limit" is that test in integers, which vectorises.
    const std::uint32_t limit = belowF > 0.0f ? std::bit_cast<std::uint32_t>(belowF) : 0u;
    const auto surelyInside = [limit](float v) { return std::bit_cast<std::uint32_t>(v) - 1u < limit; };
    const float* x = in.xData;
    std::size_t end = begin;
    for (;;) {
        // A run of 64 at a time while all of it is surely inside.
        constexpr std::size_t kRun = 64;
        while (end + kRun <= last) {
            std::uint32_t worst = 0;
            for (std::size_t k = 0; k < kRun; ++k) {
                const std::uint32_t b = std::bit_cast<std::uint32_t>(x[end + k]) - 1u;
                worst = b > worst ? b : worst;
            }
            if (worst >= limit)
                break;
            end += kRun;
        }
        while (end < last && surelyInside(x[end]))
            ++end;
        if (end >= last)
            break;
        const double v = x[end];
        if ((edgeX > 0.0 && v > above) || !axis.within(v, edge))
            break;
        ++end;
    }
    return {end, blockExtremes(in.yData, begin, end, in.minY, in.maxY)};
}

void logarithmic(const ZEVOTracePathInput& in, PathBuilder& path, bool decimated)
{
    const std::size_t last = in.length - 1;
    const std::size_t bins = last / in.decimation;
    const double binWidth = bins ? (in.maxX - in.minX) / static_cast<double>(bins) : 0.0;
    const LogAxis axis(in.minX, in.maxX);
    const auto p = [&](std::size_t i) { return axis.position(in.xData[i]); };
    const std::size_t first = in.xData[0] <= 0.0f ? 1 : 0;
    path.point(p(first), in.yData[first]);
    std::size_t previousEnd = 0;
    for (std::size_t b = 1; b < bins; ++b) {
        const std::size_t begin = std::max(b, previousEnd);
        const double edge = static_cast<double>(static_cast<float>(b) * static_cast<float>(binWidth));
        const Bin bin = countBin(in, axis, begin, last, edge);
        if (bin.end - begin < 2)
            path.point(p(b), in.yData[b]);
        else if (decimated)
            path.pair(p(bin.end - 1), bin.extremes);
        else
            path.point(p(bin.end - 1), in.yData[bin.end - 1]);
        previousEnd = bin.end;
        if (bin.end == last)
            break;
    }
    path.point(p(last), in.yData[last]);
}

} // namespace

double ZEVOLogAxisPosition(double x, double minX, double maxX) { return LogAxis(minX, maxX).position(x); }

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
