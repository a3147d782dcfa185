/*
 * Turns a strip into GL_LINES segments in one left-to-right pass: each run of vertices with equal
 * X collapses into its lowest and highest Y and leaves as one vertical span. A short step to the
 * next column is shared between the two spans, while a wide gap is drawn as its own sloping
 * segment. The only state carried between columns is the height at which that shared step was
 * split.
 */
#include "ZEVOTraceSpans.h"

#include <algorithm>
#include <cmath>

namespace {

void segment(std::vector<float>& out, float x1, float y1, float x2, float y2)
{
    out.push_back(x1);
    out.push_back(y1);
    out.push_back(x2);
    out.push_back(y2);
}

} // namespace

void ZEVOAppendTraceSpans(const std::vector<float>& strip, const ZEVOTraceSpanScale& scale, std::vector<float>& out)
{
    const std::size_t n = strip.size() / 2;
    auto xAt = [&](std::size_t i) { return strip[2 * i]; };
    auto yAt = [&](std::size_t i) { return strip[2 * i + 1]; };
    bool joinedFromLeft = false;
    float leftHalf = 0.0f; // where the joining segment from the left column ends
    // k jumps from column to column, because next stops at the first vertex with another X.
    for (std::size_t k = 0; k < n;) {
        const float x = xAt(k);
        float lo = yAt(k);
        float hi = lo;
        std::size_t next = k + 1;
        for (; next < n && xAt(next) == x; ++next) {
            lo = std::min(lo, yAt(next));
            hi = std::max(hi, yAt(next));
        }
        if (joinedFromLeft) {
            lo = std::min(lo, leftHalf);
            hi = std::max(hi, leftHalf);
        }
        joinedFromLeft = false;
        if (next < n) {
            // A joining segment lights pixels of both columns, about half
            // of its rise in each.
            const float last = yAt(next - 1);
            if (std::abs(xAt(next) - x) <= scale.joinWidth) {
                // With a last Y of 0.2 and a next Y of 0.6, this column reaches up to 0.4 and the
                // next one starts from there, so the spans meet without a gap.
                leftHalf = 0.5f * (last + yAt(next));
                lo = std::min(lo, leftHalf);
                hi = std::max(hi, leftHalf);
                joinedFromLeft = true;
            } else {
                segment(out, x, last, xAt(next), yAt(next));
            }
        }
        // A flat column would give a segment of no length, so it grows evenly about its middle.
        if (hi - lo < scale.minHeight) {
            const float mid = 0.5f * (lo + hi);
            lo = mid - 0.5f * scale.minHeight;
            hi = mid + 0.5f * scale.minHeight;
        }
        segment(out, x, hi, x, lo);
        k = next;
    }
}
