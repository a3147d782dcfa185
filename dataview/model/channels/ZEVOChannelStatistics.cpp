// The statistics as one set, copied under the lock their writer holds: the
// buffer lock for a time-domain block, the function lock for an analysed
// spectrum block.
#include "ZEVOChannelStatistics.h"

#include "ZEVODataChannel.h"
#include "ZEVOFFTDataChannel.h"

#include <mutex>

ZEVOChannelStatistics ZEVODataChannel::statisticsUnlocked() const
{
    ZEVOChannelStatistics s;
    s.hasPeaks = peakLevelsKnown();
    s.positivePeak = s.hasPeaks ? positivePeakLevel() : 0;
    s.negativePeak = s.hasPeaks ? negativePeakLevel() : 0;
    s.peakToPeak = s.hasPeaks ? peakToPeakLevel() : 0;
    s.rms = rmsLevel();
    s.crestFactor = s.hasPeaks ? crestFactor() : 0;
    s.mean = mean();
    s.standardDeviation = standardDeviation();
    s.variance = variance();
    s.positivePeakdB = positivePeakLeveldB();
    s.negativePeakdB = negativePeakLeveldB();
    s.peakToPeakdB = peakToPeakLeveldB();
    s.rmsdB = rmsLeveldB();
    s.crestFactordB = crestFactordB();
    s.meandB = meandB();
    s.standardDeviationdB = standardDeviationdB();
    s.variancedB = variancedB();
    s.dBReference = dBReference();
    return s;
}

ZEVOChannelStatistics ZEVODataChannel::statistics() const
{
    std::lock_guard buffer(dataBufferLock_);
    return statisticsUnlocked();
}

ZEVOChannelStatistics ZEVOFFTDataChannel::statistics() const
{
    std::lock_guard function(functionLock_);
    return statisticsUnlocked();
}
