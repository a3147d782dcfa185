#pragma once
// A or C frequency weighting of a channel's sample stream, owned by the FFT
// and sound level channels. Life cycle: choose the weighting and the
// sample-rate selection (each choice clears the filter state), then process()
// every delivered block; the state carries over from block to block.
//
// A weighting at a rate selection with no tables (0 or above 6) is never
// approximated with another rate's tables: process() then copies the samples
// unweighted and unsupportedRate() reports it, so the owner can tell the user.
//
// Not thread-safe: the owner serialises configuration and processing.

#include <array>
#include <cstdint>

class ZEVOFrequencyWeightingFilter {
public:
    enum : uint32_t { Flat = 0, AWeighting = 1, CWeighting = 2 };
    static constexpr uint32_t maximumOrder = 6;

    ZEVOFrequencyWeightingFilter();

    // 0 flat, 1 A, 2 C; other values are refused (false, nothing changes).
    bool setFrequencyWeightingSelection(uint32_t selection);
    uint32_t frequencyWeightingSelection() const { return weighting; }
    // Sample-rate selection 1 … 6, 0 unsupported; any value is stored.
    void setValidSampleRateSelection(uint32_t selection);
    uint32_t validSampleRateSelection() const { return rateSelection; }

    // Clears the state and chooses the tables for the current weighting and
    // rate (none for flat or an unsupported rate).
    void configureFrequencyWeightingFilterPointers();

    // Weights length samples of input into output (distinct arrays). Answers
    // true when they were weighted, false when copied unchanged (flat, or a
    // weighting without tables for the rate). Never allocates, locks or logs.
    bool process(const float* input, float* output, uint32_t length);
    bool process(const float* input, double* output, uint32_t length);

    // True while A or C is selected at a rate selection that has no tables.
    bool unsupportedRate() const { return weighting != Flat && !freqWeightFilterBPtr_; }
    bool isWeighting() const { return freqWeightFilterBPtr_ != nullptr; }

    const double* freqWeightFilterBPtr() const { return freqWeightFilterBPtr_; }
    const double* freqWeightFilterAPtr() const { return freqWeightFilterAPtr_; }
    // 6 for A, 4 for C, 0 when no tables are chosen.
    uint32_t freqWeightFilterOrder() const { return order; }
    const std::array<double, maximumOrder>& freqWeightFilterHistory() const { return history; }

private:
    template <typename Out> bool run(const float* input, Out* output, uint32_t length);

    uint32_t weighting = Flat;
    uint32_t rateSelection = 0;
    const double* freqWeightFilterBPtr_ = nullptr;
    const double* freqWeightFilterAPtr_ = nullptr;
    uint32_t order = 0;
    std::array<double, maximumOrder> history {};
};
