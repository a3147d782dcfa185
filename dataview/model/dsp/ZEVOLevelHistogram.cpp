/*
 * Counts levels into fixed classes and finds percentiles by walking up through the counters. The
 * total and the lowest and highest occupied index are kept beside the counters, so the walk skips
 * the empty ends; whatever changes a counter must keep all three in step.
 */
#include "ZEVOLevelHistogram.h"

#include <algorithm>
#include <cmath>

void ZEVOLevelHistogram::resetHistogram()
{
    bins_.fill(0);
    samples_ = 0;
    first_ = last_ = 0;
}

uint32_t ZEVOLevelHistogram::indexForLevel(double level)
{
    // Compared before rounding, so that ±∞ and NaN never reach std::round's
    // conversion.
    if (!(level >= -200.0))
        return 0;
    if (level > 200.0)
        return numberOfBins - 1;
    // −0.25 dB gives −2.5, rounded to −3, so counter 1997.
    const int64_t index = static_cast<int64_t>(std::round(10.0 * level)) + zeroDBIndex;
    return static_cast<uint32_t>(std::clamp<int64_t>(index, 0, numberOfBins - 1));
}

double ZEVOLevelHistogram::dBLevelFromHistogramIndex(int64_t index)
{
    return static_cast<double>(index - zeroDBIndex) / 10.0;
}

void ZEVOLevelHistogram::incrementHistogramBinFordBLevel(double level)
{
    const int64_t i = indexForLevel(level);
    ++bins_[i];
    if (samples_ == 0) {
        first_ = last_ = i;
    } else {
        first_ = std::min(first_, i);
        last_ = std::max(last_, i);
    }
    ++samples_;
}

void ZEVOLevelHistogram::copyHistogramData(const uint64_t* bins)
{
    std::copy(bins, bins + numberOfBins, bins_.begin());
    samples_ = 0;
    first_ = last_ = 0;
    bool any = false;
    for (int64_t i = 0; i < numberOfBins; ++i) {
        if (!bins_[i])
            continue;
        samples_ += bins_[i];
        if (!any)
            first_ = i;
        last_ = i;
        any = true;
    }
}

double ZEVOLevelHistogram::computeLxForPercentile(int64_t percentile) const
{
    if (samples_ == 0)
        return dBLevelFromHistogramIndex(0);
    const double target = std::clamp(1.0 - static_cast<double>(percentile) / 100.0, 0.0, 1.0);
    const double total = static_cast<double>(samples_);
    int64_t i = first_ - 1;
    double share = 0.0;
    // With three counts in counter 2500 and one in 2600, x = 50 stops at 2500 with a share of
    // 0.75, giving 50 dB. The bound on i ends the walk if rounding keeps the share below 1.
    while (share < target && i < last_) {
        ++i;
        share += static_cast<double>(bins_[i]) / total;
    }
    // i is −1 here when counter 0 is occupied and the target is 0.
    return dBLevelFromHistogramIndex(std::max<int64_t>(i, 0));
}
