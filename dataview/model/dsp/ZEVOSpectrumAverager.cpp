/*
 * Blends successive spectra into a running average, where the mode picks the formula and n tells
 * how far the average has come. For each block, keepPreviousResult() saves the old average before
 * the caller overwrites that buffer, then performAveraging() blends the new spectrum with it and
 * reports completion. Linear and peak hold advance n before blending, exponential afterwards, so
 * the first block is seen with n at 1 in the former and 0 in the latter.
 */
#include "ZEVOSpectrumAverager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {
constexpr const char* names[ZEVOSpectrumAverager::numberOfModes] = {"None", "Linear (Stable)", "Exponential",
                                                                    "Peak Hold"};
}

ZEVOSpectrumAverager::ZEVOSpectrumAverager() { setNumberOfAverages(10); }

void ZEVOSpectrumAverager::configure(uint32_t bins)
{
    previousResultBuffer_.assign(bins, 0.0f);
    n = 0;
}

bool ZEVOSpectrumAverager::setAveragingSelection(uint32_t newMode)
{
    if (newMode >= numberOfModes)
        return false;
    n = 0;
    mode = newMode;
    return true;
}

const char* ZEVOSpectrumAverager::averagingName(uint32_t mode)
{
    return mode < numberOfModes ? names[mode] : names[None];
}

void ZEVOSpectrumAverager::setNumberOfAverages(uint32_t newK)
{
    newK = std::max<uint32_t>(newK, 1);
    // The count survives only in exponential mode, when K does not shrink and n is below the new
    // K: with K 10 and n 6, a change to 20 keeps 6, while a change to 8 restarts.
    const bool keepsProgress = mode == Exponential && n < newK && K <= newK;
    if (!keepsProgress)
        n = 0;
    K = newK;
    // K 10 gives weights of 0.9 and 0.1; K 1 gives 0 and 1, so the newest block replaces the
    // average.
    pastWeight = static_cast<float>(K - 1) / static_cast<float>(K);
    currentWeight = 1.0f - pastWeight;
}

void ZEVOSpectrumAverager::resetCurrentBuffer()
{
    if (!(mode == Exponential && n < K))
        n = 0;
}

float ZEVOSpectrumAverager::averagingTime(double displayUpdateTime, double FFTBlockLength) const
{
    return static_cast<float>(static_cast<double>(K - 1) * displayUpdateTime + FFTBlockLength);
}

void ZEVOSpectrumAverager::keepPreviousResult(const float* result)
{
    if (mode != None && n != 0)
        std::copy(result, result + previousResultBuffer_.size(), previousResultBuffer_.begin());
}

bool ZEVOSpectrumAverager::performAveraging(float* result)
{
    beginAveraging();
    averageSpectrum(result, previousResultBuffer_.data());
    return endAveraging();
}

void ZEVOSpectrumAverager::beginAveraging()
{
    if (mode != Linear && mode != PeakHold)
        return;
    // The completed count stays readable until the next block: with K 3, n runs 1, 2, 3, 1. It
    // also catches a restored count above K.
    if (n >= K)
        n = 0;
    ++n;
}

void ZEVOSpectrumAverager::averageSpectrum(float* current, float* previous) const
{
    // Members read once: the stores through current could otherwise alias
    // them, and their reloads keep the loops from being vectorised.
    const size_t L = previousResultBuffer_.size();
    const float cw = currentWeight;
    const float pw = pastWeight;
    switch (mode) {
    case Linear: {
        // The first block of an average is taken as it is (the stale previous
        // spectrum is not even multiplied by 0, so a non-finite one cannot leak).
        if (n <= 1)
            return;
        // Undoes the previous division to regain the sum: with n 3, an average of 4 and a new
        // value of 10 give (2 · 4 + 10) / 3 = 6.
        const float older = static_cast<float>(n - 1);
        const float inverse = 1.0f / static_cast<float>(n);
        for (size_t i = 0; i < L; ++i)
            current[i] = (older * previous[i] + current[i]) * inverse;
        return;
    }
    case Exponential:
        // The first block has no predecessor and passes unchanged; endAveraging() then moves n to
        // 1.
        if (n == 0)
            return;
        for (size_t i = 0; i < L; ++i) {
            const float v = cw * current[i] + pw * previous[i];
            // A decaying average of silence would otherwise sink into
            // subnormal floats, which slow every later block.
            current[i] = std::fabs(v) < FLT_MIN ? 0.0f : v;
        }
        return;
    case PeakHold:
        // Zeros drop the finished maximum, so the first block's amplitudes start the new one.
        if (n <= 1)
            std::fill(previous, previous + L, 0.0f);
        for (size_t i = 0; i < L; ++i)
            current[i] = std::max(current[i], previous[i]);
        return;
    default: return;
    }
}

bool ZEVOSpectrumAverager::endAveraging()
{
    switch (mode) {
    case Exponential:
        if (n < K)
            ++n;
        return false;
    case Linear:
    case PeakHold: return n >= K;
    default: return false;
    }
}
