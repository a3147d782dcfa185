// Data windows: coefficients against scipy/numpy and closed forms, the float
// table used on blocks, and choosing a window by name.

#include "DSPReference.h"
#include "ZEVODataWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Tests the window coefficients in their two forms: doubles that the static coefficients() writes
// into a caller's array, and the float table that a ZEVODataWindow object keeps for its current
// selection and length. The doubles are checked against reference values and closed forms, then
// serve as the expected values for the float table. An object takes its selection and its length
// in either order, and the table must match both after each change. The later tests apply that
// table to sample blocks and pick windows by name, including names and numbers that are refused.
std::vector<double> coefficients(uint32_t selection, uint32_t n)
{
    // The extra slot holds -99.0, so a write at index n is noticed; it is popped afterwards and
    // callers get exactly n values.
    std::vector<double> w(n + 1, -99.0);
    ZEVODataWindow::coefficients(selection, n, w.data());
    EXPECT_EQ(w.back(), -99.0) << "wrote past the end";
    w.pop_back();
    return w;
}

// The largest error that one rounding to float can add near v: half the gap to the next float up.
// For v = 1.0 the gap is 2^-23, so the result is 2^-24, about 6e-8. Taking the absolute value
// first lets the same upward step serve negative coefficients.
double floatHalfUlp(double v)
{
    const float f = static_cast<float>(std::fabs(v));
    return 0.5 * (std::nextafter(f, std::numeric_limits<float>::infinity()) - f);
}

} // namespace

// Every window at odd, even, power-of-two and rate-friendly lengths against
// scipy.signal.get_window / numpy.bartlett / scipy's general cosine window,
// each scaled to a mean of 1; the float table is the same values rounded once.
TEST(ZEVODataWindow, MatchesScipyWindows)
{
    const auto ref = dspref::run("windows 3 5 8 255 256 1001 1024 4410");
    ASSERT_TRUE(ref.ok) << ref.error;
    ASSERT_EQ(ref.records.size(), 8u * 7u);
    ZEVODataWindow window;
    for (const auto& r : ref.records) {
        // A record's key is the selection number as text. Its values start with N and the N
        // coefficients follow, so coefficient i is at index 1 + i and the record holds n + 1
        // values.
        const uint32_t selection = static_cast<uint32_t>(std::stoul(r.key));
        const uint32_t n = static_cast<uint32_t>(r.values.at(0));
        ASSERT_EQ(r.values.size(), n + 1u);
        const auto w = coefficients(selection, n);
        ASSERT_TRUE(window.setWindowingSelection(selection));
        window.setLength(n);
        ASSERT_EQ(window.length(), n);
        for (uint32_t i = 0; i < n; ++i) {
            const double expected = r.values[1 + i];
            ASSERT_NEAR(w[i], expected, 1e-12) << ZEVODataWindow::dataWindowName(selection) << " N=" << n << " n=" << i;
            // The tolerance is one rounding to float plus the 1e-12 already allowed between the
            // doubles.
            ASSERT_NEAR(window.windowCoefficients()[i], expected, floatHalfUlp(expected) + 1e-12)
                << ZEVODataWindow::dataWindowName(selection) << " N=" << n << " n=" << i;
        }
    }
}

// Closed forms worked out by hand: Hann of 8 (raw 0, 0.1464, 0.5, 0.8536, 1, …,
// sum 4) and Bartlett of 5 (raw 0, 0.5, 1, 0.5, 0, sum 2).
TEST(ZEVODataWindow, ClosedFormExamples)
{
    // The square root of 0.5 is the cosine of 45 degrees. Raw Hann of 8 at index 1 is 0.5 - 0.5r =
    // 0.1464; the mean is 4 / 8 = 0.5, so scaling gives 1 - r = 0.2929. Bartlett of 5 has mean 2 /
    // 5 = 0.4, which turns 0.5 into 1.25 and 1 into 2.5.
    const double r = std::sqrt(0.5);
    const struct {
        uint32_t selection;
        std::vector<double> expected;
    } cases[] = {
        {ZEVODataWindow::Hann, {0, 1 - r, 1, 1 + r, 2, 1 + r, 1, 1 - r}},
        {ZEVODataWindow::Bartlett, {0, 1.25, 2.5, 1.25, 0}},
        {ZEVODataWindow::Uniform, {1, 1, 1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        const auto w = coefficients(c.selection, static_cast<uint32_t>(c.expected.size()));
        for (size_t i = 0; i < w.size(); ++i)
            EXPECT_NEAR(w[i], c.expected[i], 1e-15) << ZEVODataWindow::dataWindowName(c.selection) << " " << i;
    }
}

// The longest FFT block (1 536 000 samples): the float table's mean is still 1.
TEST(ZEVODataWindow, MeanIsOneAtTheLongestBlock)
{
    ZEVODataWindow window;
    // The length is set once and the selections change after it, so each pass also needs the table
    // rebuilt at this length.
    window.setLength(1536000);
    for (uint32_t s = 0; s < ZEVODataWindow::numberOfWindows; ++s) {
        window.setWindowingSelection(s);
        // Summed in long double, so that adding 1.5 million floats does not bring in an error of
        // its own near the 1e-6 tolerance.
        long double sum = 0;
        for (uint32_t i = 0; i < window.length(); ++i)
            sum += window.windowCoefficients()[i];
        EXPECT_NEAR(static_cast<double>(sum / window.length()), 1.0, 1e-6) << ZEVODataWindow::dataWindowName(s);
    }
}

// Lengths that cannot be scaled by their sum, or hold nothing.
TEST(ZEVODataWindow, DegenerateLengthsStayFinite)
{
    for (uint32_t s = 0; s < ZEVODataWindow::numberOfWindows; ++s) {
        EXPECT_EQ(coefficients(s, 1), std::vector<double> {1.0}) << ZEVODataWindow::dataWindowName(s);
        for (double v : coefficients(s, 2))
            EXPECT_TRUE(std::isfinite(v)) << ZEVODataWindow::dataWindowName(s);
    }
    // Raw Bartlett of 2 is 0, 0, whose sum cannot be divided by, so the result is flat ones. Raw
    // Hann of 2 is 0, 1 with mean 0.5, which scales normally to 0, 2.
    EXPECT_EQ(coefficients(ZEVODataWindow::Bartlett, 2), (std::vector<double> {1.0, 1.0}));
    EXPECT_EQ(coefficients(ZEVODataWindow::Hann, 2), (std::vector<double> {0.0, 2.0}));

    ZEVODataWindow window;
    window.setWindowingSelection(ZEVODataWindow::Hann);
    window.setLength(0);
    EXPECT_EQ(window.length(), 0u);
    // With length 0 not even the first sample may be touched, so a single float is enough of a
    // buffer.
    float guard = 5.0f;
    window.windowTheBuffer(&guard);
    EXPECT_EQ(guard, 5.0f);
}

TEST(ZEVODataWindow, WindowsABlockInPlaceAndFollowsLengthAndSelection)
{
    ZEVODataWindow window;
    window.setLength(16);
    window.setWindowingSelection(ZEVODataWindow::FlatTop);
    std::vector<float> block(17);
    // A ramp from -1.0 in steps of 0.25, exact in float, covers negative, zero and positive
    // samples.
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = 0.25f * static_cast<float>(i) - 1.0f;
    block[16] = 1234.0f;
    const auto original = block;
    window.windowTheBuffer(block.data());
    // Exact equality holds because the expected value is the same single float multiplication.
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(block[i], original[i] * window.windowCoefficients()[i]) << i;
    EXPECT_EQ(block[16], 1234.0f) << "wrote past the block";
    // Into another buffer: the same float products, the block left as it
    // was, and samples past the window's length copied as they are.
    std::vector<double> out(17, -1.0);
    window.windowInto(original.data(), out.data(), 17);
    // The block already holds the in-place products, so it is the reference here; widening a float
    // to double loses nothing.
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(out[i], double(block[i])) << i;
    EXPECT_EQ(out[16], 1234.0);

    // Uniform leaves the bits alone, NaNs included.
    window.setWindowingSelection(ZEVODataWindow::Uniform);
    block = original;
    block[3] = std::numeric_limits<float>::quiet_NaN();
    auto before = block;
    window.windowTheBuffer(block.data());
    // Compared as bytes because a NaN is not equal to itself. For the same reason slot 3 is zeroed
    // on both sides before the value loop below.
    EXPECT_EQ(std::memcmp(block.data(), before.data(), block.size() * sizeof(float)), 0);
    window.windowInto(block.data(), out.data(), 17);
    EXPECT_TRUE(std::isnan(out[3]));
    block[3] = 0.0f;
    out[3] = 0.0;
    for (size_t i = 0; i < 17; ++i)
        EXPECT_EQ(out[i], double(block[i])) << i;

    // Choosing the window before or after the length gives the same table.
    ZEVODataWindow a, b;
    a.setWindowingSelection(ZEVODataWindow::Blackman);
    a.setLength(300);
    // The short length comes first so that a table left over from 20 samples would show up at 300.
    b.setLength(20);
    b.setLength(300);
    b.setWindowingSelection(ZEVODataWindow::Blackman);
    const auto expected = coefficients(ZEVODataWindow::Blackman, 300);
    for (uint32_t i = 0; i < 300; ++i) {
        ASSERT_EQ(a.windowCoefficients()[i], static_cast<float>(expected[i]));
        ASSERT_EQ(b.windowCoefficients()[i], static_cast<float>(expected[i]));
    }
    // Valid selections run from 0 to 6. A refused number returns false and leaves the current
    // window in place.
    EXPECT_FALSE(b.setWindowingSelection(7));
    EXPECT_EQ(b.windowingSelection(), ZEVODataWindow::Blackman);
}

TEST(ZEVODataWindow, ChoosesWindowsByName)
{
    // Marks names that must be refused. Matching ignores case, but how much of a name is needed
    // differs: "flat" and "bartlett-hann" are accepted, while "Ham", "Hammingway" and
    // "Blackman-Harris" are not.
    constexpr int unchanged = -1;
    const struct {
        const char* name;
        int selection;
    } cases[] = {
        {"hann", 5},
        {"Hanning", 5},
        {"HANN", 5},
        {"Hamming", 4},
        {"hamming", 4},
        {"Ham", unchanged},
        {"Hammingway", unchanged},
        {"Flat Top", 3},
        {"flat", 3},
        {"Fla", unchanged},
        {"Blackman", 2},
        {"BLACKMAN", 2},
        {"Blackman-Harris", unchanged},
        {"Bartlett", 1},
        {"bartlett-hann", 1},
        {"Uniform (Rect)", 0},
        {"Rectangular", 0},
        {"rect", 0},
        {"Rife-Vincent 2", 6},
        {"rife", 6},
        {"Rif", unchanged},
        {"", unchanged},
        {"Kaiser", unchanged},
    };
    for (const auto& c : cases) {
        ZEVODataWindow window;
        window.setLength(32);
        // The starting window differs from the one each accepted name should give, so a call that
        // returns true without changing anything fails.
        const uint32_t start =
            c.selection == ZEVODataWindow::RifeVincent2 ? ZEVODataWindow::Bartlett : ZEVODataWindow::RifeVincent2;
        window.setWindowingSelection(start);
        const bool changed = window.setDataWindowName(c.name);
        const uint32_t expected = c.selection == unchanged ? start : static_cast<uint32_t>(c.selection);
        EXPECT_EQ(changed, c.selection != unchanged) << '"' << c.name << '"';
        EXPECT_EQ(window.windowingSelection(), expected) << '"' << c.name << '"';
        // Index 1 is compared rather than 0, because windows such as Hann and Bartlett both start
        // at 0 and would look alike there.
        EXPECT_EQ(window.windowCoefficients()[1], static_cast<float>(coefficients(expected, 32)[1]))
            << '"' << c.name << "\": table not rebuilt";
    }
    // Every window's own name chooses it.
    for (uint32_t s = 0; s < ZEVODataWindow::numberOfWindows; ++s) {
        ZEVODataWindow window;
        window.setWindowingSelection(s == 0 ? 1 : 0);
        EXPECT_TRUE(window.setDataWindowName(ZEVODataWindow::dataWindowName(s)));
        EXPECT_EQ(window.windowingSelection(), s);
        EXPECT_STREQ(window.dataWindowName(), ZEVODataWindow::dataWindowName(s));
    }
    // A number past the last window gets the name of selection 0 instead of a null or empty
    // string.
    EXPECT_STREQ(ZEVODataWindow::dataWindowName(7), "Uniform (Rect)");
    EXPECT_STREQ(ZEVODataWindow::dataWindowName(6), "Rife-Vincent 2");
}
