#pragma once
// One band-pass filter of an octave (10 bands) or third-octave (31 bands)
// bank. Life cycle: choose the bandwidth, the band and the sample-rate
// selection (each change reloads the coefficient row and clears the state),
// optionally reserve the longest block, then filter blocks; the state
// carries over from block to block, so a stream of blocks is filtered as one
// signal.
//
// Rows come from ZEVOOctaveBandTables: selections 1, 3, 5 take the 44.1 kHz
// tables and 2, 4, 6 the 48 kHz tables. A selection outside 1 … 6 has no
// rows of its own, so nothing is filtered then (the output is left as it
// was) rather than filtering with another rate's coefficients.
//
// The analyzers that own these filters decimate the signal for the lower
// octaves and choose the rows; the filter knows nothing of that. No lock:
// each filter belongs to one channel and the thread that runs its analysis.

#include "Archivable.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ZEVOOctaveBandFilter : public tsl::Archivable {
public:
    enum : uint32_t { Octave = 0, ThirdOctave = 1 };
    static constexpr uint32_t historyLength = 10;
    // A constant input offset far below anything a float output can show.
    // Without it the state of a filter fed with digital silence decays into
    // subnormal numbers, which slow the recursion many times over.
    static constexpr double antiDenormalOffset = 1e-200;

    // Octave band 0 at rate selection 2 (48 kHz tables), configured.
    ZEVOOctaveBandFilter();
    ~ZEVOOctaveBandFilter() override;
    ZEVOOctaveBandFilter(const ZEVOOctaveBandFilter&) = delete;
    ZEVOOctaveBandFilter& operator=(const ZEVOOctaveBandFilter&) = delete;

    // A new filter with the same bandwidth, band and rate selection and a
    // cleared state.
    std::unique_ptr<ZEVOOctaveBandFilter> copy() const;

    // Clears the state.
    void reset();

    uint32_t bandwidth() const { return bandwidth_; }
    // 0 octave, 1 third octave, anything else stores 0. A band index that
    // the new bandwidth does not have becomes 0.
    void setBandwidth(uint32_t bandwidth);
    // The row: octave 0 … 9, third octave 0 … 30; an index beyond stores 0.
    // Setting the band it has already keeps the state.
    void setBand(uint32_t band);
    uint32_t filterBandIndex() const { return filterBandIndex_; }
    int64_t validSampleRateSelection() const { return validSampleRateSelection_; }
    // Reconfigures only when the selection changes.
    void setValidSampleRateSelection(int64_t selection);
    // Clears the state and points the rows at the tables of the current
    // bandwidth, band and selection; an unsupported selection keeps the
    // rows (they are not used while it lasts).
    void configureFilter();

    // Whether blocks are filtered at the current selection.
    bool isFiltering() const;
    // Whether the row is the fifth-order high-pass (the top band of the
    // 44.1 kHz tables) rather than the tenth-order band-pass.
    bool isHighPass() const { return highPass_; }
    const double* bandpassFilterFIR() const { return bandpassFilterFIR_; }
    const double* bandpassFilterIIR() const { return bandpassFilterIIR_; }
    const std::array<double, historyLength>& bandpassFilterHistory() const { return history_; }

    // Makes room for blocks of up to length samples, so that the filter
    // entries below never allocate for them.
    void reserve(uint32_t length);
    // Filters length samples into the filter's own output array, which then
    // holds length samples (grown when it is too short). At an unsupported
    // selection the array is sized and nothing is written into it.
    void filterDataToFloat(const double* data, uint32_t length);
    const float* filteredFloatData() const { return filteredFloatData_.data(); }
    uint32_t filteredDataLength() const { return filteredDataLength_; }
    // Filters count bands over the same length samples, each into its own
    // output array, as filterDataToFloat on each would; band-pass rows run
    // side by side.
    static void filterDataToFloat(ZEVOOctaveBandFilter* const* bands, uint32_t count, const double* data,
                                  uint32_t length);
    // Filters into the caller's array (distinct from the input); never
    // allocates. At an unsupported selection the output is left untouched.
    void filterFloatInput(const float* input, float* output, uint32_t length);

    // A band-pass row runs as its five second-order sections (the rows'
    // tables give them); the high-pass row in one fifth-order recursion.
    // The routines below run a whole row in transposed direct form II in
    // double precision, a0 taken as 1. Band-pass: ten state values, odd
    // numerator taps taken as 0. Fifth order: five state values. Input and
    // output are distinct.
    static void IIRFilterBPO5(const double* input, uint32_t length, float* output, const double* tapsB,
                              const double* tapsA, double* history);
    static void IIRFilterBPO5f(const float* input, uint32_t length, float* output, const double* tapsB,
                               const double* tapsA, double* history);
    static void IIRFilterO5(const double* input, uint32_t length, float* output, const double* tapsB,
                            const double* tapsA, double* history);
    static void IIRFilterO5f(const float* input, uint32_t length, float* output, const double* tapsB,
                             const double* tapsA, double* history);

    std::string archiveClassName() const override;
    void encode(tsl::KeyedArchiver& archiver) const override;
    void decode(tsl::KeyedUnarchiver& unarchiver) override;

    const std::array<std::array<double, 5>, 5>& bandPassSections() const { return *sections_; }
    // The output array sized for length samples, for a caller that filters
    // into it; then the state it leaves, value k from state(k).
    float* outputFor(uint32_t length);
    template <typename State> void restoreHistory(State state)
    {
        for (size_t k = 0; k < historyLength; ++k)
            history_[k] = state(k);
    }

private:
    template <typename In> void run(const In* input, uint32_t length, float* output);

    uint32_t filterBandIndex_ = 0;
    uint32_t bandwidth_ = Octave;
    const double* bandpassFilterFIR_ = nullptr;
    const double* bandpassFilterIIR_ = nullptr;
    const std::array<std::array<double, 5>, 5>* sections_ = nullptr;
    bool highPass_ = false;
    std::array<double, historyLength> history_ {};
    std::vector<float> filteredFloatData_;
    uint32_t filteredDataLength_ = 0;
    int64_t validSampleRateSelection_ = 2;
};
