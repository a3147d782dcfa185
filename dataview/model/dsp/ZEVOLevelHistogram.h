#pragma once
// Histogram of time-weighted sound levels in 0.1 dB classes, and the level
// exceeded for a given percentage of the time (Lx) read from it.
//
// Counter i (0 … 4000) counts the levels L whose nearest integer to 10·L
// (halves away from zero), plus 2000, is i: counter i stands for the level
// (i − 2000)/10 dB. Levels below −200 dB (−∞ included) fall into counter 0,
// above +200 dB into counter 4000; a NaN level counts in counter 0 too.
//
// The counters are 64-bit and kept in host byte order; their bytes are the
// archived form (32008 bytes). Not thread-safe; never allocates.

#include <array>
#include <cstddef>
#include <cstdint>

class ZEVOLevelHistogram {
public:
    static constexpr uint32_t numberOfBins = 4001;
    static constexpr int64_t zeroDBIndex = 2000;
    static constexpr size_t byteLength = numberOfBins * sizeof(uint64_t);
    // The answer of an empty histogram: the level of counter 0.
    static constexpr double emptyLevel = -200.0;

    ZEVOLevelHistogram() = default;

    void resetHistogram();
    void incrementHistogramBinFordBLevel(double level);
    static uint32_t indexForLevel(double level);
    // (index − 2000)/10 dB for any index, the counters' range or not.
    static double dBLevelFromHistogramIndex(int64_t index);
    // −1 when nothing is counted.
    int64_t getIndexOfFirstNonzeroHistogramValue() const { return samples_ ? first_ : -1; }
    int64_t getIndexOfLastNonzeroHistogramValue() const { return samples_ ? last_ : -1; }

    // The level exceeded for x per cent of the counts, x limited to 0 … 100:
    // walking up from the lowest counted class, the first class at which the
    // share of counts reaches 1 − x/100 (or the highest counted class). For
    // x = 100 no class is added: the class just below the lowest counted
    // one. −200 dB when nothing is counted.
    double computeLxForPercentile(int64_t percentile) const;

    int64_t histogramSamples() const { return static_cast<int64_t>(samples_); }
    const std::array<uint64_t, numberOfBins>& bins() const { return bins_; }
    // Replaces every counter; the count becomes their sum.
    void copyHistogramData(const uint64_t* bins);

private:
    std::array<uint64_t, numberOfBins> bins_ {};
    uint64_t samples_ = 0;
    int64_t first_ = 0;
    int64_t last_ = 0;
};
