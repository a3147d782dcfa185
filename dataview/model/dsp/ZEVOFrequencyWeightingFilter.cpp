/*
 * Runs samples through the recursive filter with the coefficient tables that match the chosen
 * weighting and rate, or copies them when there are none. Both setters end in the same configuring
 * step, which is where the table pointers, the order and the cleared history are brought into
 * agreement. Processing then needs to test only one pointer.
 */
#include "ZEVOFrequencyWeightingFilter.h"

#include "ZEVOIIRFilter.h"
#include "ZEVOWeightingTables.h"

#include <algorithm>

ZEVOFrequencyWeightingFilter::ZEVOFrequencyWeightingFilter() = default;

bool ZEVOFrequencyWeightingFilter::setFrequencyWeightingSelection(uint32_t selection)
{
    if (selection > CWeighting)
        return false;
    weighting = selection;
    configureFrequencyWeightingFilterPointers();
    return true;
}

void ZEVOFrequencyWeightingFilter::setValidSampleRateSelection(uint32_t selection)
{
    rateSelection = selection;
    configureFrequencyWeightingFilterPointers();
}

void ZEVOFrequencyWeightingFilter::configureFrequencyWeightingFilterPointers()
{
    // The state was built with the previous coefficients and would put a false transient into the
    // new filter's output.
    history.fill(0.0);
    freqWeightFilterBPtr_ = ZEVOWeightingTables::numeratorTable(weighting, rateSelection);
    freqWeightFilterAPtr_ = ZEVOWeightingTables::denominatorTable(weighting, rateSelection);
    if (!freqWeightFilterBPtr_ || !freqWeightFilterAPtr_) {
        // Both pointers are dropped together, because run() and the header's queries test only the
        // numerator's.
        freqWeightFilterBPtr_ = freqWeightFilterAPtr_ = nullptr;
        order = 0;
        return;
    }
    order = weighting == AWeighting ? ZEVOWeightingTables::AOrder : ZEVOWeightingTables::COrder;
}

template <typename Out> bool ZEVOFrequencyWeightingFilter::run(const float* input, Out* output, uint32_t length)
{
    // The copy path leaves the history untouched, so it stays at the zeros set when configuring.
    if (!freqWeightFilterBPtr_) {
        std::copy(input, input + length, output);
        return false;
    }
    ZEVOIIRFilter::IIRFilter(input, length, output, freqWeightFilterBPtr_, freqWeightFilterAPtr_, order,
                             history.data());
    return true;
}

bool ZEVOFrequencyWeightingFilter::process(const float* input, float* output, uint32_t length)
{
    return run(input, output, length);
}

bool ZEVOFrequencyWeightingFilter::process(const float* input, double* output, uint32_t length)
{
    return run(input, output, length);
}
