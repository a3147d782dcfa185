// Weighting coefficient tables, the recursive filter routine and the
// weighting unit's life cycle.

#include "DSPReference.h"
#include "TestSignals.h"
#include "ZEVOFrequencyWeightingFilter.h"
#include "ZEVOIIRFilter.h"
#include "ZEVOWeightingTables.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Direct form I in long double: y[n] = Σ b[k]·x[n−k] − Σ a[k]·y[n−k].
std::vector<long double> directForm(const std::vector<float>& x, const double* b, const double* a, int order)
{
    std::vector<long double> y(x.size());
    for (size_t n = 0; n < x.size(); ++n) {
        long double acc = 0;
        // Samples before the start count as zero, so k stops at n: for n = 1 and order 6 just k =
        // 0 and 1 contribute. The feedback sum starts at k = 1 because y[n] is what is being
        // computed, and nothing divides by a[0], so callers must pass a denominator with a[0] = 1.
        for (int k = 0; k <= order && k <= static_cast<int>(n); ++k) {
            acc += static_cast<long double>(b[k]) * x[n - k];
            if (k > 0)
                acc -= static_cast<long double>(a[k]) * y[n - k];
        }
        y[n] = acc;
    }
    return y;
}

// A stable filter of the given order with poles of radius up to 0.97 and a
// random numerator, for orders that have no table of their own.
void randomStableFilter(int order, unsigned seed, std::vector<double>& b, std::vector<double>& a)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    // Coefficients of the denominator, leading 1 first. Multiplying in a root r turns {1} into {1,
    // -r}, and its conjugate then gives {1, -(r + conj r), |r|²}.
    std::vector<std::complex<long double>> poly {1.0L};
    auto multiply = [&](std::complex<long double> root) {
        poly.push_back(0.0L);
        // Runs from the end down so that poly[k - 1] still holds its value from before this
        // multiplication; going upwards would apply the root to already updated coefficients.
        for (size_t k = poly.size() - 1; k > 0; --k)
            poly[k] -= root * poly[k - 1];
    };
    int placed = 0;
    // Complex poles go in as conjugate pairs, which keeps the product real apart from rounding.
    // The radius lies between 0.5 and 0.97, inside the unit circle, and this is what makes the
    // recursion stable.
    while (placed + 2 <= order) {
        const auto root = std::polar<long double>(0.5L + 0.47L * u(gen), 3.14159L * u(gen));
        multiply(root);
        multiply(std::conj(root));
        placed += 2;
    }
    // An odd order has one place left over, filled by a real pole between -0.45 and 0.45. Order 1
    // skips the loop and gets this pole alone.
    if (placed < order)
        multiply(0.9L * (u(gen) - 0.5L));
    a.resize(order + 1);
    b.resize(order + 1);
    for (int k = 0; k <= order; ++k) {
        // Taking the real part drops the rounding remainder of the conjugate products. a[0] stays
        // exactly 1, as directForm requires.
        a[k] = static_cast<double>(poly[k].real());
        b[k] = u(gen) - 0.5;
    }
}

// Digits after the point, trailing ones included: "-0.255741125204" gives 12, and text without a
// point, such as "0", gives 0.
int decimals(const std::string& s)
{
    const auto dot = s.find('.');
    return dot == std::string::npos ? 0 : static_cast<int>(s.size() - dot - 1);
}

// Zero is a class of its own for fpclassify, so a state that has decayed to exactly 0 does not
// count.
bool isSubnormal(double v) { return std::fpclassify(v) == FP_SUBNORMAL; }

} // namespace

// The rows printed with the design must come out of the generated tables to
// their last printed digit.
TEST(ZEVOWeightingTables, ReproducePublishedRowsToTheirPrintedDigits)
{
    struct Row {
        const char* name;
        const double* table;
        std::vector<std::string> printed;
    };
    using namespace ZEVOWeightingTables;
    const std::vector<Row> rows = {
        {"BcoeffsA441",
         BcoeffsA441.data(),
         {"0.255741125204", "-0.511482250409", "-0.255741125204", "1.02296450082", "-0.255741125204", "-0.511482250409",
          "0.255741125204"}},
        {"AcoeffsA441",
         AcoeffsA441.data(),
         {"1", "-4.01957618112", "6.18940644292", "-4.45319890354", "1.42084294962", "-0.14182547383",
          "0.0043511772335"}},
        {"BcoeffsA192k",
         BcoeffsA192k.data(),
         {"0.0343321342455", "-0.068664268491", "-0.0343321342455", "0.137328536982", "-0.0343321342455",
          "-0.068664268491", "0.0343321342455"}},
        {"AcoeffsA192k",
         AcoeffsA192k.data(),
         {"1", "-5.30592368967", "11.6595243747", "-13.575600927", "8.82890693282", "-3.03949012099",
          "0.432583430187"}},
        {"BcoeffsC48", BcoeffsC48.data(), {"0.197887120026", "0", "-0.395774240053", "0", "0.197887120026"}},
        {"AcoeffsC48",
         AcoeffsC48.data(),
         {"1", "-2.21917291405", "1.45513587895", "-0.248496073888", "0.0125388231473"}},
    };
    for (const auto& row : rows) {
        for (size_t k = 0; k < row.printed.size(); ++k) {
            const double printed = std::stod(row.printed[k]);
            // Half a unit in the last printed place is the most that correct rounding can move a
            // value: 5e-13 for 12 decimals. The factor 1.0001 leaves room for the rounding of the
            // subtraction and of the parsed text.
            const double halfDigit = 0.5 * std::pow(10.0, -decimals(row.printed[k]));
            EXPECT_NEAR(row.table[k], printed, halfDigit * 1.0001) << row.name << "[" << k << "]";
        }
    }
}

// Every table, including those not printed, against scipy's bilinear
// transform of the analogue weighting.
TEST(ZEVOWeightingTables, AllRatesMatchScipyBilinearTransform)
{
    const auto ref = dspref::run("weighting");
    ASSERT_TRUE(ref.ok) << ref.error;
    // Twelve records are two weightings times six rates; without this check a shorter reference
    // would pass with tables left uncompared.
    ASSERT_EQ(ref.records.size(), 12u);
    for (const auto& r : ref.records) {
        ASSERT_FALSE(r.values.empty());
        const uint32_t weighting = r.key == "A" ? 1 : 2;
        const uint32_t order = weighting == 1 ? 6 : 4;
        const uint32_t rate = ZEVOWeightingTables::sampleRateSelectionForRate(r.values[0]);
        ASSERT_NE(rate, 0u) << r.values[0];
        // A record holds the rate, then order + 1 numerator values, then order + 1 denominator
        // values: 15 values for A and 11 for C. The size is asserted before the indexing below,
        // where a[0] of an A record is found at index 8.
        ASSERT_EQ(r.values.size(), 1 + 2 * (order + 1));
        const double* b = ZEVOWeightingTables::numeratorTable(weighting, rate);
        const double* a = ZEVOWeightingTables::denominatorTable(weighting, rate);
        ASSERT_NE(b, nullptr);
        ASSERT_NE(a, nullptr);
        for (uint32_t k = 0; k <= order; ++k) {
            EXPECT_NEAR(b[k], r.values[1 + k], 1e-12) << r.key << " " << r.values[0] << " b" << k;
            EXPECT_NEAR(a[k], r.values[1 + order + 1 + k], 1e-12) << r.key << " " << r.values[0] << " a" << k;
        }
    }
}

TEST(ZEVOWeightingTables, RateSelectionMatchesWithinOneTenthPercent)
{
    // Pairs of rates sit on either side of the tolerance edge: 48000 * 1.001 = 48048 still selects
    // 2 while 48049 selects nothing, and 191808 is the lower edge for 192000. Zero, negative, NaN
    // and infinite rates must also yield 0, the value for no selection.
    const struct {
        double rate;
        uint32_t selection;
    } cases[] = {
        {44100, 1},
        {48000, 2},
        {88200, 3},
        {96000, 4},
        {176400, 5},
        {192000, 6},
        {44144.1, 1},
        {44055.9, 1},
        {44145, 0},
        {48048, 2},
        {48049, 0},
        {191808, 6},
        {191807, 0},
        {32000, 0},
        {0, 0},
        {-48000, 0},
        {384000, 0},
        {std::nan(""), 0},
        {std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZEVOWeightingTables::sampleRateSelectionForRate(c.rate), c.selection) << c.rate;
    // Valid selections run from 1 to 6. Outside them the rate is 0 and the tables are null, so
    // callers have to check before dereferencing.
    for (uint32_t s : {0u, 7u, 100u}) {
        EXPECT_EQ(ZEVOWeightingTables::sampleRateForSelection(s), 0.0);
        for (uint32_t w : {1u, 2u}) {
            EXPECT_EQ(ZEVOWeightingTables::numeratorTable(w, s), nullptr);
            EXPECT_EQ(ZEVOWeightingTables::denominatorTable(w, s), nullptr);
        }
    }
    // Rate 2 is valid here, so the null result can come from the weighting alone.
    for (uint32_t w : {0u, 3u}) {
        EXPECT_EQ(ZEVOWeightingTables::numeratorTable(w, 2), nullptr);
        EXPECT_EQ(ZEVOWeightingTables::denominatorTable(w, 2), nullptr);
    }
}

// The routine against a direct-form recursion in long double, for the table
// orders, the decimators' order 10 and an odd order on the generic path.
TEST(ZEVOIIRFilter, MatchesDirectFormReference)
{
    struct Case {
        const char* label;
        std::vector<double> b, a;
    };
    std::vector<Case> cases = {
        {"A 44100",
         {ZEVOWeightingTables::BcoeffsA441.begin(), ZEVOWeightingTables::BcoeffsA441.end()},
         {ZEVOWeightingTables::AcoeffsA441.begin(), ZEVOWeightingTables::AcoeffsA441.end()}},
        {"A 192000",
         {ZEVOWeightingTables::BcoeffsA192k.begin(), ZEVOWeightingTables::BcoeffsA192k.end()},
         {ZEVOWeightingTables::AcoeffsA192k.begin(), ZEVOWeightingTables::AcoeffsA192k.end()}},
        {"C 96000",
         {ZEVOWeightingTables::BcoeffsC96k.begin(), ZEVOWeightingTables::BcoeffsC96k.end()},
         {ZEVOWeightingTables::AcoeffsC96k.begin(), ZEVOWeightingTables::AcoeffsC96k.end()}},
        {"order 10", {}, {}},
        {"order 3", {}, {}},
        {"order 1", {}, {}},
    };
    // Fills the three empty entries by position: indexes 3, 4 and 5 must stay those of order 10, 3
    // and 1, so a case inserted above them shifts these numbers. Fixed seeds keep the filters the
    // same from run to run.
    randomStableFilter(10, 5, cases[3].b, cases[3].a);
    randomStableFilter(3, 6, cases[4].b, cases[4].a);
    randomStableFilter(1, 7, cases[5].b, cases[5].a);

    const auto x = tsl::test::uniformNoise<float>(6000, 1.0f, 42);
    for (const auto& c : cases) {
        const uint32_t order = static_cast<uint32_t>(c.b.size() - 1);
        const auto ref = directForm(x, c.b.data(), c.a.data(), static_cast<int>(order));
        long double rms = 0;
        for (auto v : ref)
            rms += v * v;
        // Errors are divided by the reference's RMS level, so one limit serves filters of very
        // different gain.
        rms = std::sqrt(rms / ref.size());

        // One state value per order, starting at zero to match the silence directForm assumes
        // before the first sample. The float and double runs need separate histories because a
        // call leaves its final state behind.
        std::vector<double> hf(order, 0.0), hd(order, 0.0);
        // The outputs have one element more than the input, and its marker value must survive the
        // call.
        std::vector<float> yf(x.size() + 1, 1234.5f);
        std::vector<double> yd(x.size() + 1, 1234.5);
        ZEVOIIRFilter::IIRFilter(x.data(), x.size(), yf.data(), c.b.data(), c.a.data(), order, hf.data());
        ZEVOIIRFilter::IIRFilter(x.data(), x.size(), yd.data(), c.b.data(), c.a.data(), order, hd.data());
        EXPECT_EQ(yf.back(), 1234.5f) << c.label << ": wrote past the end";
        EXPECT_EQ(yd.back(), 1234.5) << c.label << ": wrote past the end";
        double worstF = 0, worstD = 0;
        for (size_t i = 0; i < x.size(); ++i) {
            worstF = std::max(worstF, static_cast<double>(std::fabs(yf[i] - ref[i]) / rms));
            worstD = std::max(worstD, static_cast<double>(std::fabs(yd[i] - ref[i]) / rms));
            // Both output types must come from the same double recursion: the float result has to
            // be the double result rounded once, bit for bit, and not a recursion carried out in
            // float.
            ASSERT_EQ(yf[i], static_cast<float>(yd[i])) << c.label << " at " << i;
        }
        // Rounding in a single high-order section with poles near z = 1 (A at
        // 192 kHz) reaches a few parts in 10^6 of the signal; a wrong tap or
        // state update shows as errors of order 1.
        EXPECT_LT(worstF, 1e-5) << c.label;
        EXPECT_LT(worstD, 1e-5) << c.label;
    }
}

// With order 0 there is no delay line, so y = b[0] * x: -2 becomes -1. The history is filled with
// 7 and 8, and y[3] with 99, so that a stray write to either would show.
TEST(ZEVOIIRFilter, OrderZeroIsAGainAndTouchesNoState)
{
    const double b[] = {0.5};
    const double a[] = {1.0};
    double history[2] = {7.0, 8.0};
    const float x[] = {1.0f, -2.0f, 4.0f};
    float y[4] = {0, 0, 0, 99.0f};
    ZEVOIIRFilter::IIRFilter(x, 3, y, b, a, 0, history);
    EXPECT_EQ(y[0], 0.5f);
    EXPECT_EQ(y[1], -1.0f);
    EXPECT_EQ(y[2], 2.0f);
    EXPECT_EQ(y[3], 99.0f);
    EXPECT_EQ(history[0], 7.0);
    EXPECT_EQ(history[1], 8.0);
}

// One block, its two halves and random pieces filter to the same samples.
TEST(ZEVOFrequencyWeightingFilter, StateCarriesAcrossBlocks)
{
    const auto x = tsl::test::uniformNoise<float>(4096, 1.0f, 3);
    for (uint32_t weighting : {1u, 2u}) {
        // Three units with the same settings get the same noise in different portions, so a
        // difference can only come from state lost or altered between calls.
        ZEVOFrequencyWeightingFilter whole, halves, pieces;
        for (auto* f : {&whole, &halves, &pieces}) {
            f->setValidSampleRateSelection(2);
            f->setFrequencyWeightingSelection(weighting);
        }
        std::vector<float> y1(x.size()), y2(x.size()), y3(x.size());
        ASSERT_TRUE(whole.process(x.data(), y1.data(), x.size()));
        halves.process(x.data(), y2.data(), 2048);
        halves.process(x.data() + 2048, y2.data() + 2048, 2048);
        std::mt19937 gen(9);
        // Length 0 is drawn too, so an empty block must leave the state as it was. The min below
        // cuts the last piece to what remains.
        std::uniform_int_distribution<uint32_t> len(0, 700);
        for (size_t at = 0; at < x.size();) {
            const uint32_t n = std::min<uint32_t>(len(gen), x.size() - at);
            pieces.process(x.data() + at, y3.data() + at, n);
            at += n;
        }
        for (size_t i = 0; i < x.size(); ++i) {
            // Equality is exact, not approximate: splitting a block must not change the order of
            // the arithmetic or how the state is rounded.
            ASSERT_EQ(y1[i], y2[i]) << "weighting " << weighting << " at " << i;
            ASSERT_EQ(y1[i], y3[i]) << "weighting " << weighting << " at " << i;
        }
    }
}

TEST(ZEVOFrequencyWeightingFilter, ChoosesTheTablesOfItsWeightingAndRate)
{
    using namespace ZEVOWeightingTables;
    // The arrays are in the order of the rate selections, which start at 1, hence the index rate -
    // 1 below.
    const std::array<const double*, 6> AB = {BcoeffsA441.data(), BcoeffsA48.data(),   BcoeffsA88k.data(),
                                             BcoeffsA96k.data(), BcoeffsA176k.data(), BcoeffsA192k.data()};
    const std::array<const double*, 6> AA = {AcoeffsA441.data(), AcoeffsA48.data(),   AcoeffsA88k.data(),
                                             AcoeffsA96k.data(), AcoeffsA176k.data(), AcoeffsA192k.data()};
    const std::array<const double*, 6> CB = {BcoeffsC441.data(), BcoeffsC48.data(),   BcoeffsC88k.data(),
                                             BcoeffsC96k.data(), BcoeffsC176k.data(), BcoeffsC192k.data()};
    const std::array<const double*, 6> CA = {AcoeffsC441.data(), AcoeffsC48.data(),   AcoeffsC88k.data(),
                                             AcoeffsC96k.data(), AcoeffsC176k.data(), AcoeffsC192k.data()};
    // A single unit goes through all the combinations, so leftovers from the previous rate or
    // weighting would be caught.
    ZEVOFrequencyWeightingFilter f;
    for (uint32_t rate = 1; rate <= 6; ++rate) {
        f.setValidSampleRateSelection(rate);
        f.setFrequencyWeightingSelection(1);
        // Addresses are compared, not values: the unit must point at the shared table itself and
        // not at a copy.
        EXPECT_EQ(f.freqWeightFilterBPtr(), AB[rate - 1]);
        EXPECT_EQ(f.freqWeightFilterAPtr(), AA[rate - 1]);
        EXPECT_EQ(f.freqWeightFilterOrder(), 6u);
        f.setFrequencyWeightingSelection(2);
        EXPECT_EQ(f.freqWeightFilterBPtr(), CB[rate - 1]);
        EXPECT_EQ(f.freqWeightFilterAPtr(), CA[rate - 1]);
        EXPECT_EQ(f.freqWeightFilterOrder(), 4u);
        EXPECT_FALSE(f.unsupportedRate());
    }
    // The tables of different rates really differ (no rate shares another's).
    for (size_t i = 0; i < 6; ++i)
        for (size_t j = i + 1; j < 6; ++j) {
            // The denominators are compared at index 1, since index 0 is the leading 1 and could
            // not tell rates apart.
            EXPECT_NE(AB[i][0], AB[j][0]);
            EXPECT_NE(CA[i][1], CA[j][1]);
        }
}

// Each new choice clears the state: the first output is b0 times the input.
TEST(ZEVOFrequencyWeightingFilter, EveryNewChoiceClearsTheState)
{
    const auto x = tsl::test::uniformNoise<float>(500, 1.0f, 11);
    // The unit starts at weighting A and 48000 Hz in each row; b0 belongs to the table that must
    // be in force after the change. Choosing the same weighting again and reconfiguring explicitly
    // keep the table but must still clear the state.
    const struct {
        const char* label;
        void (*change)(ZEVOFrequencyWeightingFilter&);
        const double* b0;
    } cases[] = {
        {"weighting A to C", [](ZEVOFrequencyWeightingFilter& f) { f.setFrequencyWeightingSelection(2); },
         ZEVOWeightingTables::BcoeffsC48.data()},
        {"same weighting again", [](ZEVOFrequencyWeightingFilter& f) { f.setFrequencyWeightingSelection(1); },
         ZEVOWeightingTables::BcoeffsA48.data()},
        {"rate 48000 to 96000", [](ZEVOFrequencyWeightingFilter& f) { f.setValidSampleRateSelection(4); },
         ZEVOWeightingTables::BcoeffsA96k.data()},
        {"explicit reconfigure", [](ZEVOFrequencyWeightingFilter& f) { f.configureFrequencyWeightingFilterPointers(); },
         ZEVOWeightingTables::BcoeffsA48.data()},
    };
    for (const auto& c : cases) {
        ZEVOFrequencyWeightingFilter f;
        f.setValidSampleRateSelection(2);
        f.setFrequencyWeightingSelection(1);
        std::vector<float> y(x.size());
        // Runs noise through first, so that the history holds something to clear.
        f.process(x.data(), y.data(), x.size());
        c.change(f);
        for (double h : f.freqWeightFilterHistory())
            EXPECT_EQ(h, 0.0) << c.label;
        const float in = 0.75f;
        float out = 0;
        ASSERT_TRUE(f.process(&in, &out, 1)) << c.label;
        // With a zero state the recursion reduces to b[0] * x[0], so any remainder of the noise
        // would show in this one sample. 0.75 is exact in float and double, which allows an exact
        // comparison.
        EXPECT_EQ(out, static_cast<float>(c.b0[0] * 0.75)) << c.label;
    }
}

// Without tables for the rate the samples pass unweighted and the unit says
// so; it never keeps the tables of the rate it had before.
TEST(ZEVOFrequencyWeightingFilter, UnsupportedRatePassesSamplesUnweighted)
{
    const auto x = tsl::test::uniformNoise<float>(256, 1.0f, 13);
    for (uint32_t weighting : {1u, 2u}) {
        // Selections just below and just above the range 1 to 6, and one far outside it.
        for (uint32_t rate : {0u, 7u, 1000u}) {
            ZEVOFrequencyWeightingFilter f;
            f.setValidSampleRateSelection(2);
            f.setFrequencyWeightingSelection(weighting);
            // Confirms that tables were in use before the rate changes; otherwise the null pointer
            // checked below would prove nothing about dropping them.
            ASSERT_TRUE(f.isWeighting());
            f.setValidSampleRateSelection(rate);
            EXPECT_TRUE(f.unsupportedRate());
            EXPECT_FALSE(f.isWeighting());
            EXPECT_EQ(f.freqWeightFilterBPtr(), nullptr);
            EXPECT_EQ(f.freqWeightFilterOrder(), 0u);
            std::vector<float> y(x.size() + 1, -7.0f);
            // A false return means that the samples were not weighted, not that nothing was
            // written: the output still receives the input bit for bit, and the guard element
            // stays untouched.
            EXPECT_FALSE(f.process(x.data(), y.data(), x.size()));
            EXPECT_EQ(std::memcmp(x.data(), y.data(), x.size() * sizeof(float)), 0);
            EXPECT_EQ(y.back(), -7.0f);
            std::vector<double> yd(x.size());
            // The double output is held to the same rule. Widening a float to double is exact, so
            // equality can be demanded.
            EXPECT_FALSE(f.process(x.data(), yd.data(), x.size()));
            for (size_t i = 0; i < x.size(); ++i)
                ASSERT_EQ(yd[i], static_cast<double>(x[i]));
            // A supported rate brings the weighting back.
            f.setValidSampleRateSelection(1);
            // The weighting is not set again here: the unit has to remember the choice while the
            // rate has no tables and apply it once a supported rate arrives.
            EXPECT_FALSE(f.unsupportedRate());
            EXPECT_TRUE(f.process(x.data(), y.data(), x.size()));
        }
    }
}

TEST(ZEVOFrequencyWeightingFilter, FlatCopiesAndInvalidWeightingIsRefused)
{
    ZEVOFrequencyWeightingFilter f;
    f.setValidSampleRateSelection(2);
    // No weighting has been chosen yet. Flat copies just as an unsupported rate does, and this
    // flag is what tells the two apart.
    EXPECT_FALSE(f.unsupportedRate());
    const auto x = tsl::test::uniformNoise<float>(64, 1.0f, 17);
    std::vector<float> y(x.size());
    EXPECT_FALSE(f.process(x.data(), y.data(), x.size()));
    EXPECT_EQ(y, x);

    ASSERT_TRUE(f.setFrequencyWeightingSelection(2));
    // A refused selection must leave the unit as it was, with both the C selection and its table
    // still in force.
    EXPECT_FALSE(f.setFrequencyWeightingSelection(3));
    EXPECT_EQ(f.frequencyWeightingSelection(), 2u);
    EXPECT_EQ(f.freqWeightFilterBPtr(), ZEVOWeightingTables::BcoeffsC48.data());
    // 0 is a valid choice meaning flat, so unlike 3 it is accepted and takes the place of C.
    ASSERT_TRUE(f.setFrequencyWeightingSelection(0));
    EXPECT_FALSE(f.isWeighting());
    EXPECT_FALSE(f.unsupportedRate());
}

// After a loud burst, long digital silence must not leave the recursion
// running on subnormal numbers.
TEST(ZEVOFrequencyWeightingFilter, SilenceAfterSignalStaysOutOfSubnormals)
{
    // The lowest and the highest supported rate, 44100 and 192000 Hz.
    for (uint32_t rate : {1u, 6u}) {
        for (uint32_t weighting : {1u, 2u}) {
            ZEVOFrequencyWeightingFilter f;
            f.setValidSampleRateSelection(rate);
            f.setFrequencyWeightingSelection(weighting);
            const auto burst = tsl::test::uniformNoise<float>(4096, 1.0f, 19);
            // Double output is needed here: values far below the float range would round to 0 in
            // float and hide what the recursion is doing.
            std::vector<double> y(burst.size());
            f.process(burst.data(), y.data(), burst.size());
            const std::vector<float> silence(8192, 0.0f);
            y.resize(silence.size());
            size_t subnormals = 0;
            // Long enough for an undisturbed decay to pass 1e-308 at every rate.
            for (int block = 0; block < 400; ++block) {
                // The state runs on through all 400 blocks, 3,276,800 silent samples or about 17
                // seconds at 192000 Hz. Resetting or rebuilding the unit in between would cut the
                // decay short.
                f.process(silence.data(), y.data(), silence.size());
                for (double v : y)
                    subnormals += isSubnormal(v);
                // The history is checked as well as the output, because a state can be subnormal
                // while the samples written are already 0.
                for (double h : f.freqWeightFilterHistory())
                    subnormals += isSubnormal(h);
            }
            EXPECT_EQ(subnormals, 0u) << "rate " << rate << " weighting " << weighting;
            std::vector<float> yf(silence.size());
            f.process(silence.data(), yf.data(), silence.size());
            // After the decay the float output must be exactly zero, so no small residue may keep
            // circulating in the recursion.
            for (float v : yf)
                ASSERT_EQ(v, 0.0f);
        }
    }
}
