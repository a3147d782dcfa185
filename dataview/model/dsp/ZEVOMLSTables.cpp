/*
 * Builds the packed bit sequence of each order once, by running its feedback recurrence with one
 * byte per bit and then packing the result. The tables handed out point into vectors owned by the
 * one shared object, so callers hold no data of their own.
 */
#include "ZEVOMLSTables.h"

namespace {

// Feedback taps per order, 5 … 20.
const std::vector<int> kTaps[] = {
    {3, 5},          {5, 6},         {4, 7},   {4, 5, 6, 8},    {5, 9},   {7, 10},  {9, 11},          {6, 8, 11, 12},
    {9, 10, 12, 13}, {4, 8, 13, 14}, {14, 15}, {4, 13, 15, 16}, {14, 17}, {11, 18}, {13, 14, 18, 19}, {17, 20},
};

// One period of the sequence of an order, from its first n bits (n - 1 ones,
// one zero), packed; the bit after the period stays 0.
std::vector<std::uint32_t> pack(int order, const std::vector<int>& taps)
{
    const std::uint32_t period = (std::uint32_t {1} << order) - 1;
    std::vector<std::uint8_t> bits(period);
    for (int k = 0; k < order - 1; ++k)
        bits[k] = 1;
    bits[order - 1] = 0;
    // For order 5 with taps 3 and 5, bit 5 is bit 2 xor bit 0 = 0 and bit 7 is bit 4 xor bit 2 =
    // 1. No tap exceeds the order, so k - t never goes negative.
    for (std::uint32_t k = order; k < period; ++k) {
        std::uint8_t b = 0;
        for (int t : taps)
            b ^= bits[k - t];
        bits[k] = b;
    }
    std::vector<std::uint32_t> words(std::size_t {1} << (order - 5), 0);
    for (std::uint32_t k = 0; k < period; ++k)
        words[k / 32] |= std::uint32_t {bits[k]} << (k % 32);
    return words;
}

} // namespace

const ZEVOMLSTables& ZEVOMLSTables::shared()
{
    static const ZEVOMLSTables tables;
    return tables;
}

ZEVOMLSTables::ZEVOMLSTables()
{
    for (int i = 0; i < kCount; ++i) {
        words_[i] = pack(kMinimumOrder + i, kTaps[i]);
        // Points into words_[i], which must not be resized or reassigned afterwards.
        tables_[i] = {words_[i].data(), static_cast<std::uint32_t>(words_[i].size()), kMinimumOrder + i};
    }
}

const ZEVOMLSTable* ZEVOMLSTables::table(int order) const
{
    if (order < kMinimumOrder || order > kMaximumOrder)
        return nullptr;
    return &tables_[order - kMinimumOrder];
}
