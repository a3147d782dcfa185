// The spectrum tools' axes from their sources: ranges of the three
// magnitude scales, when values may be drawn, the titles' units, and the
// frequency axis of live and captured sources.
#include "ZEVOFFTAxes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

ZEVOAxisSource source(std::uint64_t step, double offset, const char* unit = "V", bool drawn = true)
{
    ZEVOAxisSource s;
    s.drawn = drawn;
    s.scaleSelection = step;
    s.offset = offset;
    s.unit = unit;
    s.sampleRate = 48000;
    s.frequencyResolution = 10;
    s.displayLength = 2401;
    s.lastLineFrequency = 24000;
    return s;
}

TEST(FFTAxes, StepTablesOfTheThreeScales)
{
    EXPECT_EQ(ZEVOFFTVerticalSteps(0).size(), 28u);
    EXPECT_DOUBLE_EQ(ZEVOFFTVerticalStep(0, 0), 1e-6);
    EXPECT_DOUBLE_EQ(ZEVOFFTVerticalStep(0, 2), 5e-6);
    EXPECT_DOUBLE_EQ(ZEVOFFTVerticalStep(0, 26), 500);
    EXPECT_DOUBLE_EQ(ZEVOFFTVerticalStep(0, 27), 1000);
    EXPECT_EQ(ZEVOFFTVerticalSteps(1), (std::vector<double> {0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1.0}));
    EXPECT_EQ(ZEVOFFTVerticalSteps(2), (std::vector<double> {0.1, 0.2, 0.5, 1, 2, 3, 5, 6, 10, 12, 15, 18, 20}));
    EXPECT_EQ(ZEVOFFTVerticalStep(2, 13), 0.0);
    EXPECT_EQ(ZEVOFFTVerticalStep(3, 0), 0.0);
}

TEST(FFTAxes, MagnitudeAxisOfTheVisibleSources)
{
    struct Case {
        const char* what;
        int type;
        std::vector<ZEVOAxisSource> sources;
        bool values;
        float top, bottom;
        const char* title;
    };
    const Case cases[] = {
        // dB step 10 (selection 8), offset 100: 100 down to 0.
        {"one dB trace", 2, {source(8, 100)}, true, 100, 0, "Magnitude (dBV)"},
        {"pascals in dB", 2, {source(8, 120, "Pa")}, true, 120, 20, "Magnitude (dB SPL)"},
        {"two dB steps", 2, {source(8, 100), source(12, 100)}, false, 100, 0, "Magnitude (dBV)"},
        {"two dB offsets", 2, {source(8, 100), source(8, 90)}, false, 100, 0, "Magnitude (dBV)"},
        {"two log offsets", 1, {source(7, 1), source(7, 10)}, false, 1, 1e-10f, "Magnitude (V)"},
        // One decade a division from 1: down to 1e-10.
        {"log decades", 1, {source(7, 1)}, true, 1, 1e-10f, "Magnitude (V)"},
        // Selection 16 is 0.2 a division.
        {"linear ignores offsets", 0, {source(16, 1), source(16, 50)}, true, 2.0f, 0, "Magnitude (V)"},
        {"first hidden", 2, {source(0, 10, "V", false), source(8, 100)}, true, 100, 0, "Magnitude (dBV)"},
        {"pascals and volts", 2, {source(8, 100, "Pa"), source(8, 100, "V")}, true, 100, 0, "Magnitude (dB)"},
        {"pascals and volts, log", 1, {source(7, 1, "Pa"), source(7, 1, "V")}, true, 1, 1e-10f, "Magnitude"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ZEVOAxisUpdate axis = ZEVOFFTVerticalAxis(c.type, c.sources);
        EXPECT_EQ(axis.drawValues, c.values);
        ASSERT_TRUE(axis.setRange);
        EXPECT_FLOAT_EQ(axis.top, c.top);
        EXPECT_NEAR(axis.bottom, c.bottom, std::fabs(c.bottom) * 1e-5 + 1e-7);
        EXPECT_EQ(axis.title, c.title);
        EXPECT_EQ(axis.setPlotRange, c.type == 1);
    }
    // Nothing visible, or nothing selected: no values, range kept.
    for (const auto& none :
         {std::vector<ZEVOAxisSource> {}, std::vector<ZEVOAxisSource> {source(8, 100, "V", false)}}) {
        const ZEVOAxisUpdate axis = ZEVOFFTVerticalAxis(2, none);
        EXPECT_FALSE(axis.drawValues);
        EXPECT_FALSE(axis.setRange);
    }
}

TEST(FFTAxes, FrequencyAxisOfLiveAndCapturedSources)
{
    // Live: 0 to the span; the logarithmic axis starts at the first line.
    const auto live = ZEVOFFTHorizontalAxis(false, 20000, {source(0, 0)}, 1);
    EXPECT_TRUE(live.drawValues);
    EXPECT_EQ(live.bottom, 0.0f);
    EXPECT_EQ(live.top, 20000.0f);
    EXPECT_EQ(live.title, "Frequency (Hz)");
    EXPECT_EQ(ZEVOFFTHorizontalAxis(true, 20000, {source(0, 0)}, 1).bottom, 10.0f);

    // Captured only: the line spacing times the lines when the rates agree.
    const auto captured = ZEVOFFTHorizontalAxis(false, 20000, {source(0, 0), source(0, 0)}, 0);
    EXPECT_TRUE(captured.drawValues);
    EXPECT_FLOAT_EQ(captured.top, 24010.0f);
    ZEVOAxisSource other = source(0, 0);
    other.sampleRate = 44100;
    other.lastLineFrequency = 22050;
    const auto mixed = ZEVOFFTHorizontalAxis(false, 20000, {source(0, 0), other}, 0);
    EXPECT_FALSE(mixed.drawValues);
    EXPECT_EQ(mixed.top, 20000.0f);
    // Same rate, other span: still no values.
    ZEVOAxisSource narrower = source(0, 0);
    narrower.lastLineFrequency = 12000;
    EXPECT_FALSE(ZEVOFFTHorizontalAxis(false, 20000, {source(0, 0), narrower}, 1).drawValues);

    const auto empty = ZEVOFFTHorizontalAxis(false, 20000, {}, 0);
    EXPECT_TRUE(empty.drawValues);
    EXPECT_FALSE(empty.setRange);
}

} // namespace
