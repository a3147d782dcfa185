/*
 * Loads the state of up to four meters into vectors, steps them through the samples together and
 * writes the state back at the end. One of two loops is picked from the first meter's weighting,
 * so the per-sample code does not branch on it. Each call resumes from what the last one left in
 * the lanes and weightings, so blocks must be run in order.
 */
#include "ZEVOLevelLanes.h"

#include "ZEVOVectorClones.h"

namespace {

using Doubles = double __attribute__((vector_size(4 * sizeof(double))));
using Floats = float __attribute__((vector_size(4 * sizeof(float))));
using Mask = long long __attribute__((vector_size(4 * sizeof(long long))));
static_assert(ZEVOLevelLanes::laneCount == 4);

template <bool impulse>
[[gnu::always_inline]] inline void runLanes(ZEVOLevelLanes::Lane* lanes, uint32_t count, uint32_t begin, uint32_t end,
                                            double clipThreshold)
{
    // A lane without a meter reads the first lane's samples; its results
    // are dropped.
    const float* in[4];
    Doubles sensitivity {}, w {}, w2 {}, rise {}, decay {}, q {}, q2 {}, sum {}, low {}, high {};
    Mask previous {}, clipped {};
    for (uint32_t l = 0; l < 4; ++l) {
        const ZEVOLevelLanes::Lane& lane = lanes[l < count ? l : 0];
        const ZEVOTimeWeighting& tw = *lane.weighting;
        in[l] = lane.samples;
        sensitivity[l] = lane.sensitivity;
        w[l] = tw.timeExpWeight();
        w2[l] = tw.timeExpWeight2();
        rise[l] = 1.0 / tw.tau();
        decay[l] = 1.0 / tw.tau2();
        q[l] = tw.sqrdPressureSum();
        q2[l] = tw.sqrdPressureSum2();
        sum[l] = lane.sumOfSquares;
        low[l] = lane.low;
        high[l] = lane.high;
        // −1 has all bits set, the form in which vector comparisons give true, so it combines with
        // them bitwise.
        previous[l] = lane.previousAtLimit ? -1 : 0;
    }
    const Doubles limit = Doubles {} + clipThreshold;
    for (uint32_t i = begin; i < end; ++i) {
        const Floats f = {in[0][i], in[1][i], in[2][i], in[3][i]};
        const Doubles x = __builtin_convertvector(f, Doubles);
        const Mask atLimit = (x >= limit) | (x <= -limit);
        // Needs the mask of the sample before, so it must precede the update of previous. With a
        // limit of 1.0, the samples 0.5, 1.0, −1.0 clip at the third: the signs need not match.
        clipped |= atLimit & previous;
        previous = atLimit;
        // Both comparisons are false for a NaN sample, and are written so that false keeps the old
        // extreme.
        low = x < low ? x : low;
        high = high < x ? x : high;
        sum = sum + x * x;
        const Doubles p = sensitivity * x;
        if constexpr (impulse) {
            const Doubles p2 = p * p;
            q = q * w + p2 * rise;
            const Doubles decayed = q2 * w2 + p2 * decay;
            // q2 is held at or above q: it jumps up with q and otherwise follows its own
            // recursion.
            q2 = decayed < q ? q : decayed;
        } else {
            q = q * w + p * p;
        }
    }
    for (uint32_t l = 0; l < count; ++l) {
        ZEVOLevelLanes::Lane& lane = lanes[l];
        ZEVOTimeWeighting& tw = *lane.weighting;
        const double state = ZEVOTimeWeighting::flushed(q[l]);
        // Without impulse weighting q2 was not advanced, so the meter's own second sum is handed
        // back unchanged.
        tw.setSqrdPressureSums(state, impulse ? ZEVOTimeWeighting::flushed(q2[l]) : tw.sqrdPressureSum2());
        lane.sumOfSquares = sum[l];
        lane.low = low[l];
        lane.high = high[l];
        lane.previousAtLimit = previous[l] != 0;
        lane.clipped = lane.clipped || clipped[l] != 0;
    }
}

TESSALINE_AVX2_CLONES void runExponential(ZEVOLevelLanes::Lane* lanes, uint32_t count, uint32_t begin, uint32_t end,
                                          double clipThreshold)
{
    runLanes<false>(lanes, count, begin, end, clipThreshold);
}

TESSALINE_AVX2_CLONES void runImpulse(ZEVOLevelLanes::Lane* lanes, uint32_t count, uint32_t begin, uint32_t end,
                                      double clipThreshold)
{
    runLanes<true>(lanes, count, begin, end, clipThreshold);
}

} // namespace

void ZEVOLevelLanes::run(Lane* lanes, uint32_t count, uint32_t begin, uint32_t end, double clipThreshold)
{
    // Returns before lanes[0] is read when there is none, and keeps a larger count from indexing
    // past the four vector elements.
    if (count == 0 || count > laneCount)
        return;
    if (lanes[0].weighting->timeWeighting() == ZEVOTimeWeighting::Impulse)
        runImpulse(lanes, count, begin, end, clipThreshold);
    else
        runExponential(lanes, count, begin, end, clipThreshold);
}
