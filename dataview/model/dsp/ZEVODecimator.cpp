/*
 * Thins a stream by keeping one sample in every factor, after an optional low-pass pass into
 * scratch. The filter history and the phase link successive blocks, so blocks must arrive in
 * stream order.
 */
#include "ZEVODecimator.h"

#include "ZEVOIIRFilter.h"

bool ZEVODecimator::setFactor(std::uint32_t factor)
{
    if (factor != 1 && factor != 2 && factor != 4 && factor != 8)
        return false;
    factor_ = factor;
    clearHistory();
    // Reduces the old phase to the new factor's range: 5 under factor 8 becomes 1 under factor 4.
    setPhase(phase_);
    return true;
}

const double* ZEVODecimator::tapsB(std::uint32_t factor)
{
    using namespace ZEVODecimationTables;
    switch (factor) {
    case 2: return DecTwoTapsB.data();
    case 4: return DecFourTapsB.data();
    case 8: return DecEightTapsB.data();
    default: return nullptr;
    }
}

const double* ZEVODecimator::tapsA(std::uint32_t factor)
{
    using namespace ZEVODecimationTables;
    switch (factor) {
    case 2: return DecTwoTapsA.data();
    case 4: return DecFourTapsA.data();
    case 8: return DecEightTapsA.data();
    default: return nullptr;
    }
}

std::uint32_t ZEVODecimator::process(float* data, std::uint32_t length, float* scratch)
{
    if (factor_ <= 1)
        return length;
    const float* source = data;
    if (antialiasing_) {
        ZEVOIIRFilter::IIRFilter(data, length, scratch, tapsB(factor_), tapsA(factor_), decimationFilterOrder,
                                 history_.data());
        source = scratch;
    }
    // The write index never passes the read index, so picking in place is safe.
    std::uint32_t count = 0;
    // 64 bits wide, so adding the factor near the top of the 32-bit range cannot wrap.
    std::uint64_t k = phase_;
    for (; k < length; k += factor_)
        data[count++] = source[k];
    // Factor 4, phase 1 and length 10 keep 1, 5 and 9; k stops at 13, so the next block starts at
    // 3.
    phase_ = static_cast<std::uint32_t>(k - length);
    return count;
}
