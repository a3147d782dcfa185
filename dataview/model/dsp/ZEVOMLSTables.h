#pragma once
// The maximum-length sequences of orders 5 to 20, one period each, packed
// into little-endian 32-bit words: bit k of the sequence is bit k mod 32
// (from the least significant bit) of word k div 32. The table of order n
// has 2^(n-5) words; its 2^n - 1 bits satisfy s[k] = XOR of s[k - t] over
// the order's taps t and start with n - 1 ones and a zero. The last bit of
// the last word is 0 and not part of the period.
//
// The tables are built on first use and never change afterwards; build them
// (with shared()) before a real-time thread reads them.

#include <array>
#include <cstdint>
#include <vector>

struct ZEVOMLSTable {
    const std::uint32_t* words = nullptr;
    std::uint32_t wordCount = 0;
    int order = 0;
};

class ZEVOMLSTables {
public:
    static constexpr int kMinimumOrder = 5;
    static constexpr int kMaximumOrder = 20;

    static const ZEVOMLSTables& shared();

    // nullptr for an order outside 5 … 20.
    const ZEVOMLSTable* table(int order) const;

private:
    ZEVOMLSTables();
    static constexpr int kCount = kMaximumOrder - kMinimumOrder + 1;
    std::array<std::vector<std::uint32_t>, kCount> words_;
    std::array<ZEVOMLSTable, kCount> tables_;
};
