#pragma once
// A channel's level statistics of the block shown, calibrated, as one
// consistent set: what a read-out on another thread than the analysis
// copies at once (ZEVODataChannel::statistics()).

struct ZEVOChannelStatistics {
    float positivePeak = 0, negativePeak = 0, peakToPeak = 0, rms = 0, crestFactor = 0;
    float mean = 0, standardDeviation = 0, variance = 0;
    float positivePeakdB = 0, negativePeakdB = 0, peakToPeakdB = 0, rmsdB = 0, crestFactordB = 0;
    float meandB = 0, standardDeviationdB = 0, variancedB = 0;
    float dBReference = 1;
    // False while the block holds no sample: the peaks and the crest
    // factor are then no value.
    bool hasPeaks = false;
};
