/*
 * Turns a sample rate into a selection number, then a weighting and a selection into a pointer to
 * coefficients computed at compile time. A filter needs the numerator and the denominator for the
 * same pair of arguments; both lookups refuse the same inputs with nullptr.
 */
#include "ZEVOWeightingTables.h"

#include <cmath>

namespace ZEVOWeightingTables {

uint32_t sampleRateSelectionForRate(double rate)
{
    if (!std::isfinite(rate) || rate <= 0.0)
        return 0;
    for (uint32_t s = 1; s <= numberOfRateSelections; ++s) {
        const double nominal = sampleRateForSelection(s);
        // The window is relative to the nominal rate: around 44100 it is 44.1 Hz either way, so
        // 44080 gives 1 while 44000 gives 0.
        if (std::fabs(rate - nominal) <= 0.001 * nominal)
            return s;
    }
    return 0;
}

namespace {

// Slot order must follow sampleRateForSelection(): selection 3 reads slot 2, the 88.2 kHz table.
constexpr const ATable* ANumerators[numberOfRateSelections] = {&BcoeffsA441, &BcoeffsA48,   &BcoeffsA88k,
                                                               &BcoeffsA96k, &BcoeffsA176k, &BcoeffsA192k};
constexpr const ATable* ADenominators[numberOfRateSelections] = {&AcoeffsA441, &AcoeffsA48,   &AcoeffsA88k,
                                                                 &AcoeffsA96k, &AcoeffsA176k, &AcoeffsA192k};
constexpr const CTable* CNumerators[numberOfRateSelections] = {&BcoeffsC441, &BcoeffsC48,   &BcoeffsC88k,
                                                               &BcoeffsC96k, &BcoeffsC176k, &BcoeffsC192k};
constexpr const CTable* CDenominators[numberOfRateSelections] = {&AcoeffsC441, &AcoeffsC48,   &AcoeffsC88k,
                                                                 &AcoeffsC96k, &AcoeffsC176k, &AcoeffsC192k};

// Must hold before rateSelection - 1 is used as an index, since 0 would wrap round.
bool validRate(uint32_t rateSelection) { return rateSelection >= 1 && rateSelection <= numberOfRateSelections; }

} // namespace

const double* numeratorTable(uint32_t weighting, uint32_t rateSelection)
{
    if (!validRate(rateSelection))
        return nullptr;
    // The array has static storage, so the pointer stays valid; it leads to seven values for A,
    // five for C.
    if (weighting == 1)
        return ANumerators[rateSelection - 1]->data();
    if (weighting == 2)
        return CNumerators[rateSelection - 1]->data();
    return nullptr;
}

const double* denominatorTable(uint32_t weighting, uint32_t rateSelection)
{
    if (!validRate(rateSelection))
        return nullptr;
    if (weighting == 1)
        return ADenominators[rateSelection - 1]->data();
    if (weighting == 2)
        return CDenominators[rateSelection - 1]->data();
    return nullptr;
}

} // namespace ZEVOWeightingTables
