#pragma once
// Running average of amplitude spectra, owned by the FFT channels.
//
// Modes: 0 none, 1 linear (stable; restarts after K blocks), 2 exponential
// (weights (K − 1)/K and 1 − that; never restarts by itself), 3 peak hold
// (the maximum of K blocks, then a new maximum). n counts the blocks of the
// current average.
//
// Per analysed block the owner calls keepPreviousResult() with the spectrum
// R before it writes the new block's amplitudes into R, then
// performAveraging(R). When performAveraging() answers true a linear or
// peak-hold average has just completed and the owner tells its window
// (update, then "averaging complete"). A channel that averages several
// spectra of one block with one count uses the staged form instead:
// beginAveraging(), averageSpectrum() for each spectrum, endAveraging().
//
// configure() and the setters may allocate; the per-block calls never
// allocate, lock or log. Not thread-safe: the owner serialises all calls.

#include <cstdint>
#include <vector>

class ZEVOSpectrumAverager {
public:
    enum : uint32_t { None = 0, Linear = 1, Exponential = 2, PeakHold = 3, numberOfModes = 4 };

    // Exponential over 10 blocks, no bins.
    ZEVOSpectrumAverager();

    // Number of bins L of every spectrum; clears the previous spectrum and n.
    void configure(uint32_t bins);
    uint32_t length() const { return static_cast<uint32_t>(previousResultBuffer_.size()); }

    // n = 0, then the mode. Modes outside 0 … 3 are refused (false, nothing
    // changes).
    bool setAveragingSelection(uint32_t mode);
    uint32_t averagingSelection() const { return mode; }
    const char* averagingName() const { return averagingName(mode); }
    // "None" for a mode outside 0 … 3.
    static const char* averagingName(uint32_t mode);

    // K, at least 1 (0 is taken as 1: one block per average, and no division
    // by zero in the exponential weights). n restarts unless an exponential
    // average is lengthened before it has reached K.
    void setNumberOfAverages(uint32_t K);
    uint32_t numberOfAverages() const { return K; }
    float pastAvgWeight() const { return pastWeight; }
    float currentAvgWeight() const { return currentWeight; }

    uint32_t currentAverageCount() const { return n; }
    // Restores a count from an archive or a capture.
    void setCurrentAverageCount(uint32_t count) { n = count; }

    // A tool start: n restarts unless an exponential average is still below K.
    void resetCurrentBuffer();

    // Time covered by a complete average, (float)((K − 1)·hop + block length).
    float averagingTime(double displayUpdateTime, double FFTBlockLength) const;

    // Copies the L bins of result as the average so far, when averaging runs
    // and n is not 0.
    void keepPreviousResult(const float* result);
    // Folds the new spectrum in result (L bins) into the average, in place.
    bool performAveraging(float* result);
    const float* previousResultBuffer() const { return previousResultBuffer_.data(); }

    // Staged form: the count moves in beginAveraging() (linear, peak hold) or
    // endAveraging() (exponential), so every spectrum of a block sees the same
    // n. averageSpectrum() folds the L bins of current with previous in place
    // (peak hold clears previous at the start of a new maximum).
    void beginAveraging();
    void averageSpectrum(float* current, float* previous) const;
    bool endAveraging();

private:
    uint32_t mode = Exponential;
    uint32_t K = 10;
    uint32_t n = 0;
    float pastWeight = 0.9f;
    float currentWeight = 0.1f;
    std::vector<float> previousResultBuffer_;
};
