// The dual-channel analyzer's read-out text: the unit of each function, the
// value formats, harmonic lines, cursor differences, and the settings
// lines as the read-out options choose them.

#include "ZEVODualFFTReadout.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// Shows every row but leaves the prefixes and suffixes empty. That is why many expected texts
// below begin with bare tabs and end in a space.
ZEVOReadoutRows allRows()
{
    ZEVOReadoutRows rows;
    rows.shown.fill(true);
    return rows;
}

// Builds a trace without cursor values. A test sets the cursors it needs, and those left unset
// write no lines.
ZEVODualFFTReadoutTrace trace(const std::string& unit, const std::string& reference, float dBReference = 1.0f)
{
    ZEVODualFFTReadoutTrace t;
    t.name = "Measurement 1";
    t.unit = unit;
    t.referenceUnit = reference;
    t.dBReference = dBReference;
    return t;
}

// A cursor value with an empty harmonics list.
ZEVODualFFTCursorValue at(float x, float y) { return {x, y, {}}; }

} // namespace

// The result leaves out the "dB" itself, which the read-out text puts in front. The leading space
// in " SPL/V" therefore gives "dB SPL/V", while "V/V" gives "dBV/V".
TEST(DualFFTReadout, EachFunctionWritesItsUnit)
{
    struct Row {
        std::uint32_t slot;
        bool dB;
        const char* unit;
        const char* reference;
        float dBReference;
        const char* expected;
    };
    // Pascal against another unit reads SPL even at a dB reference of 1. Pascal against pascal
    // reads SPL only with the 2e-5 reference.
    const Row rows[] = {
        // Magnitudes of sound pressure on the dB scale.
        {0, true, "Pa", "V", 1.0f, " SPL/V"},
        {0, true, "Pa", "Pa", 1.0f, " Pa/Pa"},
        {2, true, "Pa", "Pa", 2e-5f, " SPL/Pa"},
        {13, true, "Pa", "A", 1.0f, " SPL/A"},
        // Otherwise a ratio, volts over amperes being ohms.
        {0, false, "Pa", "V", 1.0f, "Pa/V"},
        {0, false, "V", "A", 1.0f, "\u2126"},
        {10, true, "V", "A", 1.0f, "\u2126"},
        {11, true, "V", "V", 1.0f, "V/V"},
        {12, false, "A", "V", 1.0f, "A/V"},
        // Phases, group delay, power products and unitless functions.
        {1, true, "Pa", "V", 1.0f, "degrees"},
        {3, false, "V", "V", 1.0f, "degrees"},
        {8, false, "V", "V", 1.0f, "degrees"},
        {5, false, "V", "V", 1.0f, "s"},
        {7, true, "V", "Pa", 1.0f, "V*Pa"},
        {4, true, "Pa", "V", 1.0f, ""},
        {6, false, "V", "V", 1.0f, ""},
        {9, true, "Pa", "V", 1.0f, ""},
        {14, true, "Pa", "V", 1.0f, ""},
    };
    // The message names slot, scale and units, since many rows share the same expected text.
    for (const Row& r : rows)
        EXPECT_EQ(ZEVODualFFTReadoutUnit(r.slot, r.dB, trace(r.unit, r.reference, r.dBReference)), r.expected)
            << "slot " << r.slot << " dB " << r.dB << " " << r.unit << "/" << r.reference;
}

// The header settings are written in row order, then each trace with its cursors, and last the
// difference between them.
TEST(DualFFTReadout, HeaderCursorsAndDeltaOfAMagnitudeInDecibels)
{
    ZEVODualFFTReadoutSnapshot s;
    s.hasLiveMeasurements = true;
    s.sampleRate = 48000;
    s.span = 24000;
    // Line spacing, FFT length, record time and then the remaining settings. The first three agree
    // with the rate: 48000 / 8192 = 5.859375 Hz and 8192 / 48000 = 0.170667 s.
    s.firstChannel = ZEVOReadoutSettings {5.859375f, 8192, 0.170667f, 0.5, 2.0f, 4};
    s.functionSlot = 0;
    s.dBScale = true;
    auto t = trace("Pa", "V");
    t.cursors[0] = at(1000.0f, -3.0103f);
    t.cursors[1] = at(2500.0f, -12.5f);
    s.traces.push_back(t);

    ZEVOReadoutRows rows = allRows();
    rows.prefix[0] = "Rate";
    rows.suffix[0] = "Hz";
    rows.prefix[3] = "FFT";
    rows.suffix[3] = "pts";
    // Row 4 is the record time, so no line with 0.1707 may appear between the FFT length and the
    // 500.000 m.
    rows.shown[4] = false;

    // The delta is written without a sign: -12.5 and -3.0103 lie 9.4897 apart, shown as 9.49.
    // Decibel values get three significant digits and no unit prefix, while frequencies are scaled
    // to k.
    EXPECT_EQ(ZEVODualFFTReadoutText(s, rows),
              "Rate\t\t48.00 kHz\n"
              "\t24.00 k\n"
              "\t\t5.859 \n"
              "FFT\t8192 pts\n"
              "\t\t500.000 m\n"
              "\t\t2.000 \n"
              "\t4 \n"
              "\n"
              "Measurement 1:\n"
              "\tCursor 1:\n\t\tX: 1.000 kHz\n\t\tY: -3.01 dB SPL/V\n"
              "\tCursor 2:\n\t\tX: 2.500 kHz\n\t\tY: -12.5 dB SPL/V\n"
              "\tCursor Delta:\n\t\tdf: 1.500 kHz\n\t\tdy: 9.49 dB SPL/V\n");
}

// The trace has pascals on both sides, yet the coherence must show no unit. With only one cursor
// set there is no delta either.
TEST(DualFFTReadout, CoherenceHasSevenDigitsAndNoUnit)
{
    ZEVODualFFTReadoutSnapshot s;
    s.functionSlot = 4;
    s.dBScale = false;
    auto t = trace("Pa", "Pa");
    t.cursors[0] = at(1000.0f, 0.123456789f);
    s.traces.push_back(t);
    EXPECT_EQ(ZEVODualFFTReadoutText(s, allRows()),
              "Measurement 1:\n\tCursor 1:\n\t\tX: 1.000 kHz\n\t\tY: 0.1234568 \n");

    // The function without values (slot 9) writes none.
    s.functionSlot = 9;
    // The label and X stay; only the number after Y is missing.
    EXPECT_EQ(ZEVODualFFTReadoutText(s, allRows()), "Measurement 1:\n\tCursor 1:\n\t\tX: 1.000 kHz\n\t\tY: \n");
}

// Harmonic m lies on line m · line, starting at m = 2. At most count harmonics are given, and the
// list ends at the first one that isn't below the display length.
TEST(DualFFTReadout, HarmonicsStopBeforeTheDisplayLength)
{
    struct Row {
        std::uint32_t line;
        std::int32_t count, length;
        std::vector<std::uint32_t> expected;
    };
    const Row rows[] = {
        {100, 5, 400, {200, 300}}, // 400 is past the last line shown
        {100, 5, 401, {200, 300, 400}},
        {100, 2, 10000, {200, 300}}, // the count ends them first
        {100, 0, 10000, {}},
        {0, 2, 10, {0, 0}},
        {3000000000u, 3, INT_MAX, {}}, // no wrap-around of m · line
        {5, 3, 0, {}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ZEVODualFFTHarmonicLines(r.line, r.count, r.length), r.expected) << r.line << " " << r.length;
}

// One snapshot is changed step by step, so each expectation builds on the fields set before it.
TEST(DualFFTReadout, HarmonicLinesOnlyForFrequencyFunctionsWithTheirRowShown)
{
    ZEVODualFFTReadoutSnapshot s;
    s.functionSlot = 0;
    s.dBScale = true;
    auto t = trace("V", "V");
    // Each harmonic holds its order, its frequency and its level.
    t.cursors[0] = ZEVODualFFTCursorValue {1000.0f, -1.0f, {{2, 2000.0f, -40.25f}, {3, 3000.0f, -52.0f}}};
    s.traces.push_back(t);
    // Harmonics use a shorter format than the cursor itself: three significant digits with no
    // prefix, so 2000 becomes 2e+03 and -40.25 becomes -40.2, and no space before the unit.
    const std::string withHarmonics = "Measurement 1:\n\tCursor 1:\n\t\tX: 1.000 kHz\n\t\tY: -1 dBV/V\n"
                                      "\t\tH2:\tX: 2e+03Hz \tY: -40.2dBV/V\n"
                                      "\t\tH3:\tX: 3e+03Hz \tY: -52dBV/V\n";
    EXPECT_EQ(ZEVODualFFTReadoutText(s, allRows()), withHarmonics);

    ZEVOReadoutRows noHarmonics = allRows();
    // The row switch hides harmonics that are still present in the cursor value.
    noHarmonics.shown[ZEVODualFFTReadoutRow::kHarmonics] = false;
    EXPECT_EQ(ZEVODualFFTReadoutText(s, noHarmonics),
              "Measurement 1:\n\tCursor 1:\n\t\tX: 1.000 kHz\n\t\tY: -1 dBV/V\n");

    // An impulse response (a time function) has none, and its delta gives
    // the frequency of the cursors' distance.
    s.functionSlot = 11;
    // On the linear scale the values take a unit prefix, so 0.5 V/V reads 500.000 mV/V.
    s.dBScale = false;
    s.traces[0].cursors[0] = at(0.001f, 0.5f);
    // The cursors are 0.003 - 0.001 = 2 ms apart, which gives F = 1 / 0.002 = 500 Hz.
    s.traces[0].cursors[1] = at(0.003f, 0.25f);
    EXPECT_EQ(ZEVODualFFTReadoutText(s, allRows()),
              "Measurement 1:\n"
              "\tCursor 1:\n\t\tX: 1.000 ms\n\t\tY: 500.000 mV/V\n"
              "\tCursor 2:\n\t\tX: 3.000 ms\n\t\tY: 250.000 mV/V\n"
              "\tCursor Delta:\n\t\tdt: 2.000 ms\n\t\tF: 500.000 Hz\n\t\tdy: 250.000 mV/V\n");
}

// A captured trace carries its own rate, span and settings, written under its name with one more
// tab than the window's header would use.
TEST(DualFFTReadout, ACapturedMeasurementListsItsOwnSettings)
{
    ZEVODualFFTReadoutSnapshot s;
    s.functionSlot = 1;
    auto t = trace("V", "V");
    t.name = "Captured 1";
    t.captured = true;
    t.sampleRate = 44100;
    // 44100 / 4 = 11025, shown as 11.03 k.
    t.spanSelection = 1; // a quarter of the rate
    t.settings = ZEVOReadoutSettings {2.691650390625f, 4096, 0.092880f, 0.25, 1.0f, 16};
    // Only the second cursor is set. It keeps its own number in the text, and no delta follows.
    t.cursors[1] = at(500.0f, -90.125f);
    s.traces.push_back(t);
    ZEVOReadoutRows rows = allRows();
    // This leaves the rate, span and FFT length rows and the last setting, 16.
    rows.shown[2] = rows.shown[4] = rows.shown[5] = rows.shown[6] = false;
    // Without live measurements there is no header of the window's own.
    EXPECT_EQ(ZEVODualFFTReadoutText(s, rows),
              "Captured 1:\n"
              "\t\t\t44.10 k\n"
              "\t\t11.03 k\n"
              "\t\t4096 \n"
              "\t\t16 \n"
              "\tCursor 2:\n\t\tX: 500.000 Hz\n\t\tY: -90.1 degrees\n");
}
