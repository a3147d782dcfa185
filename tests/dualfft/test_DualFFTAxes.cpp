// The dual-channel analyzer's vertical axis: titles with their units, the
// ranges of the three scales and of the phase in thousands of degrees, and
// rows whose units differ keeping the axis as it was.

#include "ZEVODualFFTAxes.h"

#include <gtest/gtest.h>

#include <cmath>

using ZEVODualFFTAxes::Row;
using ZEVODualFFTAxes::verticalAxis;

// Each case passes a single row, which is therefore the reference row whose units and dB reference
// shape the title.
TEST(DualFFTAxes, TitlesNameTheUnitsOfTheReferenceRow)
{
    struct Case {
        int scale;
        std::uint32_t function;
        Row row;
        const char* title;
    };
    // The fields are the drawn flag, the step index, the offset, the unit, the reference unit and
    // the dB reference. Step and offset stay 0 here because a title doesn't depend on them.
    const Row paPa {true, 0, 0, "Pa", "Pa", 1.0};
    // Pascal over pascal is the ambiguous case: a dB reference of 1 reads "dB Pa/Pa", and 2e-5 (20
    // µPa) reads "dB SPL/Pa".
    const Row paPaSPL {true, 0, 0, "Pa", "Pa", 2e-5};
    const Row paV {true, 0, 0, "Pa", "V", 2e-5};
    const Row ohm {true, 0, 0, "V", "A", 1.0};
    const Row vFS {true, 0, 0, "V", "FS", 1.0};
    // Scale 0 is linear and 2 is dB. Function 7 is a product, so its units are joined with "*",
    // while 4, 5, 6 and 14 have fixed titles that ignore the row's units. Function 9 gives an
    // empty title. Volts over amperes become the ohm sign on both scales.
    for (const Case& c :
         {Case {2, 0, paPa, "Magnitude (dB Pa/Pa)"}, Case {2, 2, paPaSPL, "Magnitude (dB SPL/Pa)"},
          Case {2, 0, paV, "Magnitude (dB SPL/V)"}, Case {0, 0, ohm, "Magnitude (\u2126)"},
          Case {2, 0, ohm, "Magnitude (dB\u2126)"}, Case {0, 0, vFS, "Magnitude (V/FS)"},
          Case {0, 7, vFS, "Magnitude (V*FS)"}, Case {0, 4, vFS, "Coherence"}, Case {0, 5, vFS, "Group Delay (s)"},
          Case {2, 6, vFS, "SNR (dB)"}, Case {0, 10, paPa, "Impulse Response (Pa/Pa)"},
          Case {2, 11, paPa, "Squared IR (dB Pa/Pa)"}, Case {0, 14, vFS, "Correlation"}, Case {0, 9, vFS, ""}}) {
        EXPECT_EQ(verticalAxis(c.scale, c.function, {c.row}).title, c.title) << c.function;
    }
}

// The vertical axis has ten divisions, so the far end lies ten steps from the offset. The step
// index picks from a list that depends on scale and function: index 7 is 6 dB here, but index 18
// is 1 on the linear scale.
TEST(DualFFTAxes, RangesFollowTheScaleStepAndOffset)
{
    // dB: step 6 (index 7) from an offset of 20: 20 … -40.
    auto u = verticalAxis(2, 0, {Row {true, 7, 20.0, "V", "V", 1.0}});
    EXPECT_FLOAT_EQ(u.top, 20.0f);
    // Ten steps of 6 dB below the offset: 20 - 60 = -40.
    EXPECT_FLOAT_EQ(u.bottom, -40.0f);
    EXPECT_TRUE(u.drawValues);
    // Logarithmic: 0.5 decade (index 6) from 10: 10 · 10^-5; the plot too.
    u = verticalAxis(1, 0, {Row {true, 6, 10.0, "V", "V", 1.0}});
    EXPECT_FLOAT_EQ(u.bottom, 1e-4f);
    EXPECT_TRUE(u.setPlotRange);
    // Linear: 1 per division (index 18) from 0 to 10; group delay both ways.
    EXPECT_FLOAT_EQ(verticalAxis(0, 0, {Row {true, 18, 0, "V", "V", 1.0}}).top, 10.0f);
    // The same ten divisions of 1 are centred on zero for group delay, giving -5 to 5 instead of 0
    // to 10.
    EXPECT_FLOAT_EQ(verticalAxis(0, 5, {Row {true, 18, 0, "V", "V", 1.0}}).bottom, -5.0f);
    // Phase at 1000 degrees per division counts in thousands.
    u = verticalAxis(0, 1, {Row {true, 9, 0, "V", "V", 1.0}});
    EXPECT_EQ(u.title, "Phase (x1e3 degrees)");
    // Ten divisions of 1000 degrees run from -5000 to 5000. Divided by the 1e3 named in the title,
    // the ends become -5 and 5.
    EXPECT_FLOAT_EQ(u.top, 5.0f);
    EXPECT_FLOAT_EQ(u.bottom, -5.0f);
    // A smaller step keeps plain degrees, so title and range must switch to thousands together.
    EXPECT_EQ(verticalAxis(0, 1, {Row {true, 7, 0, "V", "V", 1.0}}).title, "Phase (degrees)");
}

// Two kinds of disagreement are told apart: rows with different units give no common axis at all,
// while rows with different steps still give a range but no numbers.
TEST(DualFFTAxes, DifferentUnitsOrStepsKeepOrHideTheValues)
{
    const Row a {true, 7, 0, "V", "V", 1.0};
    const Row pa {true, 7, 0, "Pa", "V", 1.0};
    const auto units = verticalAxis(2, 0, {a, pa});
    // With setRange false and an empty title there is nothing to apply, which is how the caller
    // can keep the axis it had.
    EXPECT_FALSE(units.setRange);
    EXPECT_TRUE(units.title.empty());
    const auto steps = verticalAxis(2, 0, {a, Row {true, 8, 0, "V", "V", 1.0}});
    EXPECT_TRUE(steps.setRange);
    // One division stands for a different amount in each row, so no single set of numbers would
    // fit both.
    EXPECT_FALSE(steps.drawValues);
    // A hidden row counts for nothing; the first drawn one is the reference.
    const auto hidden = verticalAxis(2, 0, {Row {false, 0, 5, "Pa", "Pa", 1.0}, a});
    EXPECT_TRUE(hidden.drawValues);
    EXPECT_EQ(hidden.title, "Magnitude (dBV/V)");
    // An empty list has no reference row and must be handled like the case without a range.
    EXPECT_FALSE(verticalAxis(2, 0, {}).setRange);
}

TEST(DualFFTAxes, TheHorizontalAxisIsFrequencyOrTime)
{
    using ZEVODualFFTAxes::HorizontalObject;
    using ZEVODualFFTAxes::HorizontalRow;
    // Line spacing, number of lines, first time and last time. The spacing is 48000 / 8192 Hz, and
    // 4097 lines are 8192 / 2 + 1, counting both 0 Hz and Nyquist.
    const HorizontalObject object {5.859375f, 4097, -0.5f, 0.17f};
    const std::vector<HorizontalRow> same {{true, 5.859375f, 24000.0f}, {true, 5.859375f, 24000.0f}};
    const std::vector<HorizontalRow> apart {{true, 5.859375f, 24000.0f}, {true, 11.71875f, 12000.0f}};
    auto u = ZEVODualFFTAxes::horizontalAxis(0, true, 24000.0, true, same, object);
    EXPECT_EQ(u.title, "Frequency (Hz)");
    // The axis starts one line spacing above zero, not at 0 Hz.
    EXPECT_FLOAT_EQ(u.minimum, 5.859375f);
    EXPECT_FLOAT_EQ(u.maximum, 24000.0f);
    EXPECT_TRUE(u.drawValues);
    // Captures only, their last lines apart: 20 kHz and no values.
    u = ZEVODualFFTAxes::horizontalAxis(0, false, 24000.0, false, apart, object);
    EXPECT_FLOAT_EQ(u.maximum, 20000.0f);
    EXPECT_FALSE(u.drawValues);
    // Without a span (0) the end comes from the object: 5.859375 · 4097 = 24005.86 Hz. That is one
    // line past 24000 because the line count is multiplied, not the last index.
    EXPECT_FLOAT_EQ(ZEVODualFFTAxes::horizontalAxis(0, false, 0, false, same, object).maximum, 5.859375f * 4097);
    u = ZEVODualFFTAxes::horizontalAxis(10, false, 24000.0, true, same, object);
    EXPECT_EQ(u.title, "Time (s)");
    // Function 10 starts at 0 although the object's first time is -0.5; only the time lag of
    // function 14 below takes the negative start.
    EXPECT_FLOAT_EQ(u.minimum, 0.0f);
    EXPECT_FLOAT_EQ(u.maximum, 0.17f);
    u = ZEVODualFFTAxes::horizontalAxis(14, false, 24000.0, true, same, object);
    EXPECT_EQ(u.title, "Time Lag (s)");
    EXPECT_FLOAT_EQ(u.minimum, -0.5f);
}

TEST(DualFFTAxes, OffsetTextsCarryTheUnitOfFunctionAndScale)
{
    struct Case {
        int scale;
        std::uint32_t function;
        Row row;
        const char* text; // nullptr: the function has no offset unit
    };
    const Row paPa {true, 0, 0, "Pa", "Pa", 1.0};
    const Row paPaSPL {true, 0, 0, "Pa", "Pa", 2e-5};
    const Row paV {true, 0, 0, "Pa", "V", 2e-5};
    const Row ohm {true, 0, 0, "V", "A", 1.0};
    const Row vFS {true, 0, 0, "V", "FS", 1.0};
    // An empty text and a missing one are different results. Scale 0 gives an empty text even for
    // function 4, which has no unit on scale 1, so the scale is decided before the function. Volts
    // over amperes stay "V/A" on scale 1 and turn into the ohm sign only in dB.
    for (const Case& c : {Case {0, 0, vFS, ""},           Case {0, 4, vFS, ""},
                          Case {1, 0, vFS, "3V/FS"},      Case {1, 13, ohm, "3V/A"},
                          Case {1, 1, vFS, "3deg"},       Case {1, 8, vFS, "3deg"},
                          Case {1, 5, vFS, "3s"},         Case {1, 6, vFS, "3"},
                          Case {1, 7, vFS, "3V*FS"},      Case {1, 4, vFS, nullptr},
                          Case {1, 10, vFS, nullptr},     Case {1, 14, vFS, nullptr},
                          Case {2, 0, paPa, "3dB Pa/Pa"}, Case {2, 2, paPaSPL, "3dB SPL/Pa"},
                          Case {2, 11, paV, "3dB SPL/V"}, Case {2, 0, ohm, "3dB \u2126"},
                          Case {2, 0, vFS, "3dB V/FS"},   Case {2, 6, vFS, "3dB"},
                          Case {2, 7, vFS, "3dB V*FS"},   Case {2, 1, vFS, nullptr},
                          Case {2, 12, vFS, nullptr}}) {
        const auto text = ZEVODualFFTAxes::verticalOffsetText(c.scale, c.function, "3", c.row);
        if (c.text)
            EXPECT_EQ(text.value_or("<none>"), c.text) << c.scale << " " << c.function;
        else
            EXPECT_FALSE(text.has_value()) << c.scale << " " << c.function;
    }
}
