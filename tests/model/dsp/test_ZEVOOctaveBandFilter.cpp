// Life cycle of the band filter: coefficient rows, band and rate choice,
// state across blocks, unsupported rates, copies and archives.

#include "TestSignals.h"
#include "ZEVOOctaveBandFilter.h"
#include "ZEVOOctaveBandTables.h"

#include "ArchiveError.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

using ZEVOOctaveBandTables::Row;

// The order matters: setBand checks the index against the bandwidth in force, so the bandwidth
// goes first. On a new filter, which starts as octave, setting band 30 before third octave would
// store band 0.
void configure(ZEVOOctaveBandFilter& f, uint32_t bandwidth, uint32_t band, int64_t selection)
{
    f.setBandwidth(bandwidth);
    f.setBand(band);
    f.setValidSampleRateSelection(selection);
}

// Runs x as one block and copies the result out, because the pointer refers to the filter's own
// array, which the next call overwrites. The state stays in f, so a second call continues the
// stream instead of starting again.
std::vector<float> filterAll(ZEVOOctaveBandFilter& f, const std::vector<double>& x)
{
    f.filterDataToFloat(x.data(), static_cast<uint32_t>(x.size()));
    return {f.filteredFloatData(), f.filteredFloatData() + f.filteredDataLength()};
}

// Compares representations, not values: 0.0 and -0.0 count as different, and a NaN equals the same
// NaN. The size test comes first, so memcmp stays within both arrays.
bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// The tolerance is absolute up to magnitude 1 and relative above it: a tap of 0.039 may be off by
// 1e-12, one of 9.78 by about 9.8e-12. A size mismatch ends this helper alone; the calling test
// goes on.
void expectRow(const Row& actual, const std::vector<double>& expected)
{
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR(actual[k], expected[k], 1e-12 * std::max(1.0, std::fabs(expected[k]))) << "tap " << k;
}

std::vector<double> times(double g, std::vector<double> pattern)
{
    for (auto& v : pattern)
        v *= g;
    return pattern;
}

} // namespace

TEST(ZEVOOctaveBandFilter, CoefficientRowsOfTheDesign)
{
    using namespace ZEVOOctaveBandTables;
    // These are the coefficients of (1 − z⁻²)⁵: the binomials 1, −5, 10, −10, 5, −1 on the even
    // powers and zero on the odd ones. The zeros lie at 0 Hz and at half the sample rate, as a
    // band-pass needs.
    const std::vector<double> bandPattern = {1, 0, -5, 0, 10, 0, -10, 0, 5, 0, -1};
    expectRow(Oct48FIRtaps[9], times(0.03926032222874982, bandPattern));
    expectRow(Oct48IIRtaps[9],
              {1, 4.325410134465424, 8.249874073874349, 9.776553523584852, 8.698158238675514, 6.121049418774605,
               3.1769995364781103, 1.1687123213112511, 0.32781734314399125, 0.06382722889836712, 0.003293806555552216});
    // The same binomials on consecutive powers give (1 − z⁻¹)⁵, with all five zeros at 0 Hz, hence
    // a high-pass. The order is five, so the last five places of the eleven-tap row are zero.
    expectRow(Oct44FIRtaps[9], times(0.046494907131221376, {1, -5, 10, -10, 5, -1, 0, 0, 0, 0, 0}));
    expectRow(Oct44IIRtaps[9],
              {1, 0.15655317703995153, 0.6420080253129825, 0.053249551107902075, 0.057033469914654314,
               0.001401738880699015, 0, 0, 0, 0, 0});
    // The tap is so small that expectRow's 1e-12 would check about five of its digits. The bound
    // of 1e-20 is roughly 6e-14 of its value.
    EXPECT_NEAR(Oct48FIRtaps[5][0], 1.6928808740477973e-07, 1e-20);

    // Every band row has the (1 − z⁻²)⁵ numerator; only the 44.1 kHz top
    // rows are high-passes.
    auto isBandRow = [&](const Row& b) {
        // Dividing out b[0] leaves the shape, so the gain of a row doesn't matter. A high-pass row
        // fails at k = 1, where it holds −5·b[0] and the pattern has 0.
        for (size_t k = 0; k < rowLength; ++k)
            if (std::fabs(b[k] - b[0] * bandPattern[k]) > 1e-14 * std::fabs(b[0]))
                return false;
        return true;
    };
    for (uint32_t r = 0; r < octaveBands; ++r) {
        EXPECT_TRUE(isBandRow(Oct48FIRtaps[r])) << r;
        EXPECT_EQ(isBandRow(Oct44FIRtaps[r]), r != 9) << r;
    }
    for (uint32_t r = 0; r < thirdOctaveBands; ++r) {
        EXPECT_TRUE(isBandRow(ThirdOct48FIRtaps[r])) << r;
        EXPECT_EQ(isBandRow(ThirdOct44FIRtaps[r]), r != 30) << r;
    }
    // Octave centres double with each row: 31.25 · 2⁹ = 16000. Third-octave centres are exact
    // base-2 values, 1000 · 2^((r − 17)/3), so row 0 gives 19.686 and row 30 gives 20158.737
    // rather than the nominal 20 and 20000.
    EXPECT_DOUBLE_EQ(octaveCentre(0), 31.25);
    EXPECT_DOUBLE_EQ(octaveCentre(9), 16000.0);
    EXPECT_NEAR(thirdOctaveCentre(0), 19.686, 1e-3);
    EXPECT_NEAR(thirdOctaveCentre(30), 20158.737, 1e-3);
}

TEST(ZEVOOctaveBandFilter, SectionsMultiplyToTheirRow)
{
    // The product of a band row's five sections is its tenth-order row (to
    // the rounding of both); each section's poles lie inside the unit
    // circle, the lowest rows' too.
    using namespace ZEVOOctaveBandTables;
    // A section holds b0, b1, b2, a1, a2; the leading 1 of the denominator is implied and is put
    // back here before multiplying.
    const auto check = [](const Sections& sections, const Row& fir, const Row& iir, const std::string& name) {
        std::vector<double> b = {1.0};
        std::vector<double> a = {1.0};
        for (const Section& q : sections) {
            const double bq[3] = {q[0], q[1], q[2]};
            const double aq[3] = {1.0, q[3], q[4]};
            // Multiplying by a quadratic adds two coefficients, so five sections take the length
            // from 1 to 11, the rowLength read below. Fresh arrays are needed because b and a are
            // still being read while the products accumulate.
            std::vector<double> nb(b.size() + 2, 0.0);
            std::vector<double> na(a.size() + 2, 0.0);
            for (size_t i = 0; i < b.size(); ++i)
                for (size_t j = 0; j < 3; ++j) {
                    nb[i + j] += b[i] * bq[j];
                    na[i + j] += a[i] * aq[j];
                }
            b = nb;
            a = na;
            // The two conditions together put both roots of z² + a1·z + a2 inside the unit circle.
            // The second also bounds a2 from below, since 1 + a2 must exceed |a1| and therefore 0.
            EXPECT_LT(q[4], 1.0) << name;
            EXPECT_LT(std::fabs(q[3]), 1.0 + q[4]) << name;
        }
        for (size_t k = 0; k < rowLength; ++k) {
            // Numerator errors are measured against the first tap, because every other tap of a
            // band row is zero and has no scale of its own. Denominator taps reach well above 1,
            // so their bound grows with the tap.
            EXPECT_NEAR(b[k], fir[k], 1e-13 * std::fabs(fir[0])) << name << " b" << k;
            EXPECT_NEAR(a[k], iir[k], 1e-11 * std::max(1.0, std::fabs(iir[k]))) << name << " a" << k;
        }
    };
    for (uint32_t r = 0; r < octaveBands; ++r) {
        check(Oct48Sections[r], Oct48FIRtaps[r], Oct48IIRtaps[r], "octave 48 row " + std::to_string(r));
        // The 44.1 kHz top row is a fifth-order high-pass, not a product of five band-pass
        // sections, so it is left out here and in the third-octave loop.
        if (r != 9)
            check(Oct44Sections[r], Oct44FIRtaps[r], Oct44IIRtaps[r], "octave 44 row " + std::to_string(r));
    }
    for (uint32_t r = 0; r < thirdOctaveBands; ++r) {
        check(ThirdOct48Sections[r], ThirdOct48FIRtaps[r], ThirdOct48IIRtaps[r], "third 48 row " + std::to_string(r));
        if (r != 30)
            check(ThirdOct44Sections[r], ThirdOct44FIRtaps[r], ThirdOct44IIRtaps[r],
                  "third 44 row " + std::to_string(r));
    }
}

TEST(ZEVOOctaveBandFilter, InitialStateAndRowChoice)
{
    using namespace ZEVOOctaveBandTables;
    ZEVOOctaveBandFilter f;
    EXPECT_EQ(f.bandwidth(), ZEVOOctaveBandFilter::Octave);
    EXPECT_EQ(f.filterBandIndex(), 0u);
    EXPECT_EQ(f.validSampleRateSelection(), 2);
    // Addresses are compared, not values: the filter must point at the table row itself, which
    // also tells apart rows with similar coefficients. Selection 2 leads to the 48 kHz tables.
    EXPECT_EQ(f.bandpassFilterFIR(), Oct48FIRtaps[0].data());
    EXPECT_TRUE(f.isFiltering());

    struct Case {
        uint32_t bandwidth, band;
        int64_t selection;
        const Row* fir;
        const Row* iir;
        bool highPass;
    };
    // Selections 1, 3 and 5 take the 44.1 kHz tables, and 2, 4 and 6 the 48 kHz ones. The
    // high-pass flag needs both the top band and a 44.1 kHz table: band 9 has it at selection 3
    // but not at 4.
    const Case cases[] = {
        {0, 5, 1, &Oct44FIRtaps[5], &Oct44IIRtaps[5], false},
        {0, 9, 1, &Oct44FIRtaps[9], &Oct44IIRtaps[9], true},
        {0, 9, 3, &Oct44FIRtaps[9], &Oct44IIRtaps[9], true},
        {0, 9, 5, &Oct44FIRtaps[9], &Oct44IIRtaps[9], true},
        {0, 9, 4, &Oct48FIRtaps[9], &Oct48IIRtaps[9], false},
        {0, 7, 6, &Oct48FIRtaps[7], &Oct48IIRtaps[7], false},
        {1, 30, 1, &ThirdOct44FIRtaps[30], &ThirdOct44IIRtaps[30], true},
        {1, 30, 2, &ThirdOct48FIRtaps[30], &ThirdOct48IIRtaps[30], false},
        {1, 18, 5, &ThirdOct44FIRtaps[18], &ThirdOct44IIRtaps[18], false},
    };
    for (const Case& c : cases) {
        ZEVOOctaveBandFilter g;
        configure(g, c.bandwidth, c.band, c.selection);
        EXPECT_EQ(g.bandpassFilterFIR(), c.fir->data()) << c.bandwidth << "/" << c.band << "/" << c.selection;
        EXPECT_EQ(g.bandpassFilterIIR(), c.iir->data()) << c.bandwidth << "/" << c.band << "/" << c.selection;
        EXPECT_EQ(g.isHighPass(), c.highPass) << c.bandwidth << "/" << c.band << "/" << c.selection;
    }
}

TEST(ZEVOOctaveBandFilter, OutOfRangeSettingsFallBackToBandZero)
{
    ZEVOOctaveBandFilter f;
    // Ten is the first index past the octave rows 0 to 9; 31 plays the same part for the
    // third-octave rows 0 to 30. A band out of range becomes 0 and is not clamped to the top row.
    f.setBand(10);
    EXPECT_EQ(f.filterBandIndex(), 0u);
    f.setBandwidth(ZEVOOctaveBandFilter::ThirdOctave);
    f.setBand(30);
    EXPECT_EQ(f.filterBandIndex(), 30u);
    f.setBand(31);
    EXPECT_EQ(f.filterBandIndex(), 0u);
    f.setBandwidth(7);
    EXPECT_EQ(f.bandwidth(), ZEVOOctaveBandFilter::Octave);

    // A third-octave row index the octave tables do not have.
    f.setBandwidth(ZEVOOctaveBandFilter::ThirdOctave);
    f.setBand(20);
    // Changing the bandwidth checks the stored band again. Without that, index 20 would be used on
    // tables of ten rows.
    f.setBandwidth(ZEVOOctaveBandFilter::Octave);
    EXPECT_EQ(f.filterBandIndex(), 0u);
    EXPECT_EQ(f.bandpassFilterFIR(), ZEVOOctaveBandTables::Oct48FIRtaps[0].data());
}

TEST(ZEVOOctaveBandFilter, StateIsKeptOnlyWhileTheRowStays)
{
    const auto x = tsl::test::uniformNoise<double>(256, 1.0, 3);
    auto historyIsClear = [](const ZEVOOctaveBandFilter& f) {
        for (double v : f.bandpassFilterHistory())
            if (v != 0.0)
                return false;
        return true;
    };
    ZEVOOctaveBandFilter f;
    configure(f, 1, 25, 2);
    filterAll(f, x);
    // The history must hold something here, or the later checks for a cleared history would pass
    // without proving anything.
    ASSERT_FALSE(historyIsClear(f));
    f.setBand(25);
    f.setBandwidth(1);
    f.setValidSampleRateSelection(2);
    EXPECT_FALSE(historyIsClear(f)) << "unchanged settings must keep the state";
    f.setBand(24);
    EXPECT_TRUE(historyIsClear(f));
    // Filtering again fills the history, so that the clearing seen next comes from the rate change
    // and not from the earlier band change. The same is done before reset.
    filterAll(f, x);
    f.setValidSampleRateSelection(1);
    EXPECT_TRUE(historyIsClear(f));
    filterAll(f, x);
    f.reset();
    EXPECT_TRUE(historyIsClear(f));

    // After a reset the output is that of a new filter.
    ZEVOOctaveBandFilter fresh;
    configure(fresh, 1, 24, 1);
    EXPECT_TRUE(sameBits(filterAll(f, x), filterAll(fresh, x)));
}

TEST(ZEVOOctaveBandFilter, OneBlockEqualsRandomBlockLengths)
{
    // Values a float holds exactly, so that both entries see the same input.
    std::vector<double> x = tsl::test::uniformNoise<double>(20000, 1.0, 7);
    for (auto& v : x)
        v = static_cast<float>(v);
    std::vector<float> xf(x.begin(), x.end());
    struct Case {
        uint32_t bandwidth, band;
        int64_t selection;
    };
    for (const Case c : {Case {0, 5, 2}, Case {0, 9, 1}, Case {1, 30, 1}, Case {1, 18, 2}}) {
        SCOPED_TRACE(std::to_string(c.bandwidth) + "/" + std::to_string(c.band) + "/" + std::to_string(c.selection));
        // Each path has its own filter because the history belongs to the object; sharing one
        // would carry the end of one run into the start of the next.
        ZEVOOctaveBandFilter whole, pieces, wholeFloat, piecesFloat;
        for (auto* f : {&whole, &pieces, &wholeFloat, &piecesFloat})
            configure(*f, c.bandwidth, c.band, c.selection);
        const auto expected = filterAll(whole, x);

        std::mt19937 gen(11);
        std::uniform_int_distribution<size_t> len(1, 3000);
        // Blocks shorter than the five sections too, every other one.
        std::uniform_int_distribution<size_t> tiny(1, 6);
        std::vector<float> got;
        // The extra element lets a write past the last block show up as a changed guard value. It
        // is removed before the comparison, since sameBits also requires equal sizes.
        std::vector<float> gotFloat(x.size() + 1);
        gotFloat.back() = 12345.0f; // guard past the end
        bool shortOne = false;
        for (size_t at = 0; at < x.size();) {
            // The first block is a short one of 1 to 6 samples, then long and short alternate. The
            // minimum trims the last block to what is left, so the pieces add up to exactly
            // x.size().
            shortOne = !shortOne;
            const size_t n = std::min(shortOne ? tiny(gen) : len(gen), x.size() - at);
            pieces.filterDataToFloat(x.data() + at, static_cast<uint32_t>(n));
            ASSERT_EQ(pieces.filteredDataLength(), n);
            got.insert(got.end(), pieces.filteredFloatData(), pieces.filteredFloatData() + n);
            piecesFloat.filterFloatInput(xf.data() + at, gotFloat.data() + at, static_cast<uint32_t>(n));
            at += n;
        }
        EXPECT_TRUE(sameBits(got, expected));
        EXPECT_EQ(gotFloat.back(), 12345.0f);
        gotFloat.pop_back();

        // The float entry filters float samples (the same values here).
        std::vector<float> wholeOut(x.size());
        wholeFloat.filterFloatInput(xf.data(), wholeOut.data(), static_cast<uint32_t>(x.size()));
        EXPECT_TRUE(sameBits(gotFloat, wholeOut));
        EXPECT_TRUE(sameBits(wholeOut, expected));
    }
}

// Bands run side by side give each band the bits it gets alone, across
// blocks of every length (the lanes' state carries over), with a high-pass
// row and an odd count among them.
TEST(ZEVOOctaveBandFilter, BandsSideBySideEqualEachBandAlone)
{
    const std::vector<double> x = tsl::test::uniformNoise<double>(9000, 1.0, 5);
    struct Case {
        uint32_t bandwidth;
        int64_t selection;
        std::vector<uint32_t> bands;
    };
    // The second list has the high-pass row 30 in the middle, so the bands after it must still get
    // their own output. The lists of nine, five and one leave groups of different sizes, and the
    // 48 kHz band 9 in the third list is an ordinary band-pass.
    const Case cases[] = {
        {1, 2, {18, 19, 20}}, {1, 1, {27, 28, 29, 30, 26}}, {0, 4, {6, 7, 8, 9}}, {1, 6, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {0, 2, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bandwidth) + "/" + std::to_string(c.selection) + "/"
                     + std::to_string(c.bands.size()));
        // The filters are held by pointer so that their addresses stay valid while the vector
        // grows; the raw pointers handed to the joint call borrow from it.
        std::vector<std::unique_ptr<ZEVOOctaveBandFilter>> together;
        std::vector<ZEVOOctaveBandFilter*> pointers;
        std::vector<std::vector<float>> expected, got(c.bands.size());
        for (const uint32_t band : c.bands) {
            ZEVOOctaveBandFilter alone;
            configure(alone, c.bandwidth, band, c.selection);
            expected.push_back(filterAll(alone, x));
            together.push_back(std::make_unique<ZEVOOctaveBandFilter>());
            configure(*together.back(), c.bandwidth, band, c.selection);
            pointers.push_back(together.back().get());
        }
        std::mt19937 gen(3);
        std::uniform_int_distribution<size_t> len(0, 700);
        for (size_t at = 0, k = 0; at < x.size(); ++k) {
            // Even steps draw 0 to 700 samples and odd steps 0 to 6. A length of zero is allowed:
            // it must leave an empty output and an unchanged state, and the position simply
            // doesn't advance in that step.
            const size_t n = std::min(k % 2 ? len(gen) % 7 : len(gen), x.size() - at);
            ZEVOOctaveBandFilter::filterDataToFloat(pointers.data(), static_cast<uint32_t>(pointers.size()),
                                                    x.data() + at, static_cast<uint32_t>(n));
            for (size_t b = 0; b < pointers.size(); ++b) {
                ASSERT_EQ(pointers[b]->filteredDataLength(), n);
                got[b].insert(got[b].end(), pointers[b]->filteredFloatData(), pointers[b]->filteredFloatData() + n);
            }
            at += n;
        }
        for (size_t b = 0; b < pointers.size(); ++b)
            EXPECT_TRUE(sameBits(got[b], expected[b])) << "band " << c.bands[b];
    }
}

TEST(ZEVOOctaveBandFilter, TopRowAtDoubleAndQuadrupleRateUsesTheHighPassRoutine)
{
    // The 44.1 kHz top row is a fifth-order high-pass at every selection
    // that uses those tables; the band-pass routine would drop its odd taps.
    const auto x = tsl::test::uniformNoise<double>(4096, 1.0, 5);
    for (uint32_t bandwidth : {0u, 1u}) {
        const uint32_t top = bandwidth == 0 ? 9 : 30;
        ZEVOOctaveBandFilter base, twice, four;
        configure(base, bandwidth, top, 1);
        configure(twice, bandwidth, top, 3);
        configure(four, bandwidth, top, 5);
        const auto expected = filterAll(base, x);
        EXPECT_TRUE(sameBits(filterAll(twice, x), expected));
        EXPECT_TRUE(sameBits(filterAll(four, x), expected));

        // Runs the fifth-order routine directly with the filter's own taps and a cleared history
        // of five values, one per order. Equal bits show that the ordinary entry takes this
        // routine for the top row.
        std::vector<float> manual(x.size());
        double history[5] = {};
        ZEVOOctaveBandFilter::IIRFilterO5(x.data(), static_cast<uint32_t>(x.size()), manual.data(),
                                          base.bandpassFilterFIR(), base.bandpassFilterIIR(), history);
        EXPECT_TRUE(sameBits(manual, expected));
    }
}

TEST(ZEVOOctaveBandFilter, UnsupportedSelectionWritesNothing)
{
    const auto x = tsl::test::uniformNoise<double>(512, 1.0, 9);
    // The values 0 and 7 lie just outside the supported selections 1 to 6, and −1 covers negative
    // input.
    for (int64_t selection : {int64_t {0}, int64_t {-1}, int64_t {7}}) {
        SCOPED_TRACE(selection);
        ZEVOOctaveBandFilter f;
        // A supported rate is set and run first, so the output array holds 512 known samples when
        // the selection becomes unsupported.
        configure(f, 0, 5, 2);
        const auto before = filterAll(f, x);
        f.setValidSampleRateSelection(selection);
        EXPECT_FALSE(f.isFiltering());
        // The array keeps the earlier output and grows (with zeros) to the
        // new length, filtered by nothing.
        std::vector<double> longer(1024, 0.5);
        // The input is 0.5 throughout, so samples merely copied through would differ from both the
        // old output in the first half and the zeros in the second.
        f.filterDataToFloat(longer.data(), 1024);
        ASSERT_EQ(f.filteredDataLength(), 1024u);
        EXPECT_EQ(std::memcmp(f.filteredFloatData(), before.data(), before.size() * sizeof(float)), 0);
        for (uint32_t i = 512; i < 1024; ++i)
            ASSERT_EQ(f.filteredFloatData()[i], 0.0f);

        // The caller's buffer starts at −3, a value that neither silence nor a copy of the input
        // could leave there.
        std::vector<float> in(64, 0.25f), out(64, -3.0f);
        f.filterFloatInput(in.data(), out.data(), 64);
        for (float v : out)
            ASSERT_EQ(v, -3.0f);
    }
}

TEST(ZEVOOctaveBandFilter, ReservedOutputIsNeverReallocated)
{
    ZEVOOctaveBandFilter f;
    configure(f, 1, 22, 2);
    // The pointer is taken after reserving, and the lengths then shrink and grow again within
    // 4096, so both directions must keep the same storage.
    f.reserve(4096);
    const float* data = f.filteredFloatData();
    const auto x = tsl::test::uniformNoise<double>(4096, 1.0, 2);
    for (uint32_t n : {4096u, 2048u, 2049u, 1u, 4095u}) {
        f.filterDataToFloat(x.data(), n);
        EXPECT_EQ(f.filteredFloatData(), data);
        EXPECT_EQ(f.filteredDataLength(), n);
    }
}

TEST(ZEVOOctaveBandFilter, SilenceLeavesNoSubnormalState)
{
    for (uint32_t bandwidth : {0u, 1u}) {
        ZEVOOctaveBandFilter f;
        configure(f, bandwidth, bandwidth == 0 ? 9 : 30, 1);
        auto burst = tsl::test::uniformNoise<double>(1000, 1.0, 4);
        filterAll(f, burst);
        const std::vector<double> silence(48000, 0.0);
        // After the burst the history decays through 20 blocks of 48000 zeros, 960000 samples in
        // all. A recursive filter's state would otherwise pass through the subnormal range, where
        // arithmetic can be very slow; exact zeros are accepted by the check.
        for (int second = 0; second < 20; ++second)
            filterAll(f, silence);
        for (double v : f.bandpassFilterHistory())
            EXPECT_NE(std::fpclassify(v), FP_SUBNORMAL);
        const auto out = filterAll(f, silence);
        for (float v : out)
            ASSERT_EQ(v, 0.0f);
    }
}

TEST(ZEVOOctaveBandFilter, CopyHasTheSettingsAndAClearState)
{
    const auto x = tsl::test::uniformNoise<double>(300, 1.0, 6);
    ZEVOOctaveBandFilter f;
    configure(f, 1, 27, 1);
    filterAll(f, x);
    // The source has just filtered x, so its history is in use. The copy takes the three settings
    // but not that history, and so must match a new filter bit for bit.
    const auto c = f.copy();
    EXPECT_EQ(c->bandwidth(), 1u);
    EXPECT_EQ(c->filterBandIndex(), 27u);
    EXPECT_EQ(c->validSampleRateSelection(), 1);
    for (double v : c->bandpassFilterHistory())
        EXPECT_EQ(v, 0.0);
    ZEVOOctaveBandFilter fresh;
    configure(fresh, 1, 27, 1);
    EXPECT_TRUE(sameBits(filterAll(*c, x), filterAll(fresh, x)));
}

namespace {

// Writes the filter's keys with chosen values, as a damaged or foreign
// archive might hold them.
class HandWrittenFilter : public tsl::Archivable {
public:
    HandWrittenFilter(int32_t bandwidth, int32_t band, int64_t selection)
        : bandwidth_(bandwidth),
          band_(band),
          selection_(selection)
    {
    }
    // Giving the filter's class name makes the unarchiver build a real ZEVOOctaveBandFilter from
    // these keys. The values go around the setters, so their checks have to happen during
    // decoding.
    std::string archiveClassName() const override { return "ZEVOOctaveBandFilter"; }
    void encode(tsl::KeyedArchiver& a) const override
    {
        a.encodeHostByteOrder();
        a.encodeInt32("ZEVOOctaveBandwidthKey", bandwidth_);
        a.encodeInt32("ZEVOOctaveBandIndexKey", band_);
        a.encodeInt64("ZEVOValidRateSelectionKey", selection_);
    }
    // Objects of this class are written and then read back as the filter, so there is nothing to
    // decode here.
    void decode(tsl::KeyedUnarchiver&) override {}

private:
    int32_t bandwidth_, band_;
    int64_t selection_;
};

// Taking the base type lets both the real filter and the hand-written one go through the same
// path. The caller owns the result, which outlives the archiver and the unarchiver.
std::unique_ptr<ZEVOOctaveBandFilter> roundTrip(const tsl::Archivable& object)
{
    tsl::KeyedArchiver a;
    a.encodeObject("root", &object);
    tsl::KeyedUnarchiver u(a.encodedData());
    return u.decodeOwnedObject<ZEVOOctaveBandFilter>("root");
}

} // namespace

TEST(ZEVOOctaveBandFilter, ArchiveRoundTrip)
{
    ZEVOOctaveBandFilter f;
    configure(f, 1, 23, 5);
    const auto back = roundTrip(f);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->bandwidth(), 1u);
    EXPECT_EQ(back->filterBandIndex(), 23u);
    EXPECT_EQ(back->validSampleRateSelection(), 5);
    // Decoding has to choose the table row again, beyond restoring the three numbers: selection 5
    // means the 44.1 kHz third-octave table, here row 23.
    EXPECT_EQ(back->bandpassFilterFIR(), ZEVOOctaveBandTables::ThirdOct44FIRtaps[23].data());

    tsl::KeyedArchiver a;
    a.encodeObject("root", &f);
    tsl::KeyedUnarchiver u(a.encodedData());
    // The byte order and version keys sit beside the filter's own.
    EXPECT_NO_THROW(u.decodeOwnedObject<ZEVOOctaveBandFilter>("root"));
}

TEST(ZEVOOctaveBandFilter, ArchivedValuesWithoutATableFallBack)
{
    struct Case {
        int32_t bandwidth, band;
        int64_t selection;
        uint32_t expectBandwidth, expectBand;
        bool filtering;
    };
    // The bandwidth is settled before the band: in the third case 5 becomes octave, and 25 is then
    // too large for ten rows and becomes 0. An unsupported rate leaves a valid band alone, as with
    // 6 and 19 in the last two cases.
    const Case cases[] = {
        {1, 40, 2, 1, 0, true}, // no such third octave
        {0, 12, 1, 0, 0, true}, // no such octave
        {5, 25, 2, 0, 0, true}, // unknown bandwidth: octave
        {-1, -3, 2, 0, 0, true}, // negative values
        {0, 6, 0, 0, 6, false}, // unsupported rate: nothing filtered
        {1, 19, 99, 1, 19, false},
    };
    for (const Case& c : cases) {
        const auto f = roundTrip(HandWrittenFilter(c.bandwidth, c.band, c.selection));
        ASSERT_TRUE(f);
        EXPECT_EQ(f->bandwidth(), c.expectBandwidth) << c.bandwidth << "/" << c.band;
        EXPECT_EQ(f->filterBandIndex(), c.expectBand) << c.bandwidth << "/" << c.band;
        EXPECT_EQ(f->isFiltering(), c.filtering) << c.bandwidth << "/" << c.band;
        std::vector<double> x(64, 1.0);
        f->filterDataToFloat(x.data(), 64); // reads no table out of range
    }
}
