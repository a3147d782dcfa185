// The packed maximum-length sequences of orders 5 to 20: layout, first bits,
// the recurrence of each order's taps, the two-valued autocorrelation that
// only a maximum-length sequence has, and scipy's max_len_seq as a second
// generator of the same sequences.

#include "ZEVOGeneratorTestSupport.h"
#include "ZEVOKissFFT.h"
#include "ZEVOMLSTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

// The taps t of s[k] = XOR s[k - t], per order.
const std::map<int, std::vector<int>> kTaps = {
    {5, {3, 5}},    {6, {5, 6}},           {7, {4, 7}},          {8, {4, 5, 6, 8}},     {9, {5, 9}},
    {10, {7, 10}},  {11, {9, 11}},         {12, {6, 8, 11, 12}}, {13, {9, 10, 12, 13}}, {14, {4, 8, 13, 14}},
    {15, {14, 15}}, {16, {4, 13, 15, 16}}, {17, {14, 17}},       {18, {11, 18}},        {19, {13, 14, 18, 19}},
    {20, {17, 20}},
};

int bit(const ZEVOMLSTable& table, std::uint32_t k) { return (table.words[k / 32] >> (k % 32)) & 1u; }

TEST(ZEVOMLSTables, LayoutFirstBitsAndRecurrence)
{
    for (const auto& [order, taps] : kTaps) {
        SCOPED_TRACE(order);
        const ZEVOMLSTable* table = ZEVOMLSTables::shared().table(order);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->order, order);
        ASSERT_EQ(table->wordCount, 1u << (order - 5));
        const std::uint32_t period = (1u << order) - 1;
        for (int k = 0; k < order - 1; ++k)
            ASSERT_EQ(bit(*table, k), 1) << k;
        EXPECT_EQ(bit(*table, order - 1), 0);
        EXPECT_EQ(bit(*table, period), 0) << "the bit after the period";
        for (std::uint32_t k = order; k < period; ++k) {
            int expected = 0;
            for (int t : taps)
                expected ^= bit(*table, k - t);
            ASSERT_EQ(bit(*table, k), expected) << k;
        }
    }
}

TEST(ZEVOMLSTables, OrdersOutsideTheRangeHaveNoTable)
{
    EXPECT_EQ(ZEVOMLSTables::shared().table(4), nullptr);
    EXPECT_EQ(ZEVOMLSTables::shared().table(21), nullptr);
}

// Circular autocorrelation of the ±1 sequence: N at lag 0 and -1 at every
// other lag, which also shows that no shorter period exists. Computed from a
// zero-padded power-of-two transform: R(τ) = r(τ) + r(N - τ) of the linear r.
TEST(ZEVOMLSTables, AutocorrelationIsTwoValued)
{
    for (int order = 5; order <= 20; ++order) {
        SCOPED_TRACE(order);
        const ZEVOMLSTable& table = *ZEVOMLSTables::shared().table(order);
        const int N = (1 << order) - 1;
        const int M = 1 << (order + 1);
        std::vector<double> x(M, 0.0);
        for (int k = 0; k < N; ++k)
            x[k] = bit(table, k) ? 1.0 : -1.0;
        ZEVOKissFFT forward, inverse;
        ASSERT_TRUE(forward.ZEVOKissFFTSetup(M, false, true));
        ASSERT_TRUE(inverse.ZEVOKissFFTSetup(M, true, true));
        std::vector<std::complex<double>> X(M / 2 + 1);
        forward.ZEVOKissFFTreal(x.data(), X.data());
        for (auto& v : X)
            v = std::norm(v);
        std::vector<double> r(M);
        inverse.ZEVOKissIFFTreal(X.data(), r.data());
        EXPECT_NEAR(r[0] / M, N, 1e-6);
        double worst = 0;
        for (int tau = 1; tau < N; ++tau)
            worst = std::max(worst, std::fabs((r[tau] + r[N - tau]) / M + 1.0));
        EXPECT_LT(worst, 1e-6);
    }
}

TEST(ZEVOMLSTables, SameWordsAsScipy)
{
    std::string arguments = "mls";
    for (const auto& [order, taps] : kTaps) {
        arguments += " " + std::to_string(order) + ":";
        for (std::size_t i = 0; i < taps.size(); ++i)
            arguments += (i ? "," : "") + std::to_string(taps[i]);
    }
    const auto records = gentest::reference(arguments);
    ASSERT_EQ(records.size(), kTaps.size()) << "scipy reference failed: " << arguments;
    for (const auto& [key, words] : records) {
        const int order = std::stoi(key);
        SCOPED_TRACE(order);
        const ZEVOMLSTable& table = *ZEVOMLSTables::shared().table(order);
        ASSERT_EQ(words.size(), table.wordCount);
        for (std::uint32_t i = 0; i < table.wordCount; ++i)
            ASSERT_EQ(std::uint32_t(words[i]), table.words[i]) << "word " << i;
    }
}

} // namespace
