#pragma once
// The per-sample arithmetic of a flat sound level meter, for up to four
// meters side by side: each lane reads its own float samples and keeps its
// own time weighting, sum of squares, extremes and clip detection, and the
// lanes of one call run as the lanes of one vector. The recursions are
// latency-bound; side by side, four cost about what one does.
//
// Per lane and sample x (as double), in the operations and order a single
// meter uses, so a lane gets the bits it would get alone:
//  - clipping: |x| ≥ clipThreshold at two samples in a row;
//  - extremes: low = min(low, x), high = max(high, x);
//  - sumOfSquares += x·x;
//  - the time weighting's recursion (ZEVOTimeWeighting::process) on
//    p = sensitivity·x.
// run() covers samples [begin, end) and then stores each lane's averager
// states as process() leaves them after a block, small states set to 0.
//
// Every lane of a call must have the same kind of weighting (Impulse or
// not); the weights may differ. Never allocates, locks or logs.

#include "ZEVOTimeWeighting.h"

#include <cstdint>

class ZEVOLevelLanes {
public:
    static constexpr uint32_t laneCount = 4;

    struct Lane {
        const float* samples = nullptr;
        double sensitivity = 1.0;
        ZEVOTimeWeighting* weighting = nullptr;
        double sumOfSquares = 0.0;
        double low = 0.0;
        double high = 0.0;
        // Whether the sample before begin was at the limit.
        bool previousAtLimit = false;
        // Set (never cleared) when a clip is seen.
        bool clipped = false;
    };

    static void run(Lane* lanes, uint32_t count, uint32_t begin, uint32_t end, double clipThreshold);
};
