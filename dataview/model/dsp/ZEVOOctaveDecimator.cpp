/*
 * Low-pass filters a block, then packs every second output into the front of the input buffer.
 */
#include "ZEVOOctaveDecimator.h"

#include "ZEVOIIRFilter.h"

uint32_t ZEVOOctaveDecimator::decimate(double* data, uint32_t length, double* scratch, State& state, uint32_t& phase)
{
    ZEVOIIRFilter::IIRFilter(data, length, scratch, tapsB.data(), tapsA.data(), order, state.data());
    uint32_t j = phase & 1u;
    uint32_t kept = 0;
    for (; j < length; j += 2)
        data[kept++] = scratch[j];
    // Length 5 from phase 0 keeps 0, 2 and 4, stops at 6 and leaves phase 1.
    phase = j - length;
    return kept;
}
