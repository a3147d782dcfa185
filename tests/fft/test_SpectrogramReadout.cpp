// The spectrogram's read-out: the text of a snapshot line by line (pascals
// in dB, volts linear, a capture's own block, the unit of a channel without
// one, the signed and unsigned differences), and what a cursor reads and
// where peak tracking puts it on a history of known spectra.

#include "ZEVOSpectrogramCursors.h"
#include "ZEVOSpectrogramDataChannel.h"
#include "ZEVOSpectrogramReadout.h"
#include "ZEVOSpectrogramReadoutReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

// GoogleTest finds this overload through the namespace of its argument, so it has to stay outside
// the unnamed namespace below. Without it a failed comparison would print the bytes of the
// position instead of its column and row.
void PrintTo(const ZEVOSpectrogramCursorPosition& p, std::ostream* os)
{
    *os << "(column " << p.column << ", row " << p.row << ")";
}

namespace {

// The read-out options' FFT-parameters layout, its default rows shown.
ZEVOReadoutRows parameterRows(std::initializer_list<std::size_t> shown = {2, 3, 4, 7, 8})
{
    // The index into both arrays is the row number that tests pass to choose rows: 0 is Fs, 3 the
    // FFT size, 8 the harmonics. Inserting a row here would shift the meaning of every such list.
    const char* prefixes[] = {"Fs:", "Span:", "dF:", "FFT Size:", "Block:", "dt:", "Avg:", "Avgs:", "Harmonics:"};
    const char* suffixes[] = {"Hz", "Hz", "Hz", "", "s", "s", "s", "", ""};
    ZEVOReadoutRows rows;
    for (std::size_t r = 0; r < 9; ++r) {
        rows.prefix[r] = prefixes[r];
        rows.suffix[r] = suffixes[r];
    }
    for (std::size_t r : shown)
        rows.shown[r] = true;
    return rows;
}

ZEVOReadoutSettings settings1024()
{
    // The values belong together: 48000 / 1024 = 46.875 Hz, 1024 / 48000 = 0.021333 s, and two
    // averages span 0.042666 s. Nothing computes one from another, so a change to the length has
    // to be carried through by hand.
    ZEVOReadoutSettings s;
    s.frequencyResolution = 46.875f;
    s.fftLength = 1024;
    s.blockLength = 0.021333f;
    s.updateTime = 0.021333;
    s.averagingTime = 0.042666f;
    s.averagesCompleted = 2;
    return s;
}

ZEVOSpectrogramReadoutSnapshot pascalsInDB()
{
    ZEVOSpectrogramReadoutSnapshot s;
    s.sampleRate = 48000;
    s.span = 24000;
    s.settings = settings1024();
    s.label = "Spectrogram";
    s.sourceLabel = "Mic";
    s.unit = "Pa";
    s.dBScale = true;
    s.levelType = 2;
    // A reading holds the time in seconds, the frequency in hertz and the level, followed by its
    // harmonics as number, frequency and level.
    s.cursors[0] = ZEVOSpectrogramCursorReading {1.5f, 1000.0f, 90.97f, {{2, 2000.0f, 84.5f}}};
    // Earlier and lower than cursor 1, and quieter.
    s.cursors[1] = ZEVOSpectrogramCursorReading {0.5f, 500.0f, 80.0f, {}};
    return s;
}

} // namespace

TEST(SpectrogramReadoutText, PascalsInDecibelsWithEveryRowShown)
{
    const std::string text = ZEVOSpectrogramReadoutText(pascalsInDB(), parameterRows({0, 1, 2, 3, 4, 5, 6, 7, 8}));
    // The harmonics row has no line of its own; it switches on the H2 line under the cursor. A row
    // without a unit still ends in a blank, as after 1024. In the delta block time and frequency
    // are cursor 2 minus cursor 1, so 0.5 − 1.5 gives −1.000 s, while the level difference appears
    // as a positive 10.97. Decibel values drop trailing zeros, hence 80 and 84.5.
    EXPECT_EQ(text,
              "Fs:\t\t48.0 kHz\n"
              "Span:\t24.0 kHz\n"
              "dF:\t\t46.875 Hz\n"
              "FFT Size:\t1024 \n"
              "Block:\t21.333 ms\n"
              "dt:\t\t21.333 ms\n"
              "Avg:\t\t42.666 ms\n"
              "Avgs:\t2 \n"
              "\n"
              "Spectrogram (Mic):\n"
              "\tCursor 1:\n\t\tX: 1.500 s\n\t\tY: 1.000 kHz\n\t\tZ: 90.97 dB SPLrms\n"
              "\t\tH2:\tY: 2.000 kHz \tZ: 84.5 dB SPLrms\n"
              "\tCursor 2:\n\t\tX: 500.000 ms\n\t\tY: 500.000 Hz\n\t\tZ: 80 dB SPLrms\n"
              "\tCursor Delta:\n\t\tdt: -1.000 s\n\t\tdf: -500.000 Hz\n\t\tdz: 10.97 dB SPLrms\n");
}

TEST(SpectrogramReadoutText, ACaptureInVoltsRepeatsItsSettingsWithItsOwnSpan)
{
    // The copy still has the source label Mic, but the heading of a capture shows its own label
    // alone.
    ZEVOSpectrogramReadoutSnapshot s = pascalsInDB();
    s.captured = true;
    s.capturedSpan = 12000;
    s.label = "Take 1";
    s.unit = "V";
    s.dBScale = false;
    s.levelType = 0;
    // The second harmonic is given on purpose, so that its absence from the text shows the effect
    // of the row that is off.
    s.cursors[0] = ZEVOSpectrogramCursorReading {0.25f, 3000.0f, 0.5f, {{2, 6000.0f, 0.125f}}};
    s.cursors[1] = ZEVOSpectrogramCursorReading {0.5f, 1000.0f, 0.0625f, {}};
    // The harmonics row is off: no harmonic lines.
    const std::string text = ZEVOSpectrogramReadoutText(s, parameterRows({1, 2, 3, 7}));
    // The window's own rows come first with the live span of 24 kHz, and the same rows follow
    // indented under the capture with its span of 12 kHz. Linear levels take an SI prefix: 0.5 −
    // 0.0625 = 0.4375 V is written as 437.500 mVpk.
    EXPECT_EQ(text,
              "Span:\t24.0 kHz\n"
              "dF:\t\t46.875 Hz\n"
              "FFT Size:\t1024 \n"
              "Avgs:\t2 \n"
              "\n"
              "Take 1:\n"
              "\tSpan:\t12.0 kHz\n"
              "\tdF:\t\t46.875 Hz\n"
              "\tFFT Size:\t1024 \n"
              "\tAvgs:\t2 \n"
              "\tCursor 1:\n\t\tX: 250.000 ms\n\t\tY: 3.000 kHz\n\t\tZ: 500.000 mVpk\n"
              "\tCursor 2:\n\t\tX: 500.000 ms\n\t\tY: 1.000 kHz\n\t\tZ: 62.500 mVpk\n"
              "\tCursor Delta:\n\t\tdt: 250.000 ms\n\t\tdf: -2.000 kHz\n\t\tdz: 437.500 mVpk\n");
}

TEST(SpectrogramReadoutText, NamesUnitsAndLevelTypes)
{
    struct Case {
        bool captured;
        const char* label;
        const char* source;
        const char* unit;
        bool dB;
        std::int32_t level;
        const char* heading;
        const char* z;
    };
    // A live heading needs both label and source; if either is empty it falls back to Channel. A
    // capture needs only its label. An empty unit is shown as a question mark, and a level type
    // outside the known ones, here 7, reads as peak. In decibels volts join the unit directly, as
    // dBVpk, and the value is 80 rather than the linear 80.000.
    const Case cases[] = {
        {false, "Spectrogram", "", "V", true, 0, "Channel:\n", "\t\tZ: 80 dBVpk\n"},
        {false, "", "Mic", "V", true, 1, "Channel:\n", "\t\tZ: 80 dBVpp\n"},
        {false, "Left", "In 1", "", true, 2, "Left (In 1):\n", "\t\tZ: 80 dB?rms\n"},
        {false, "Left", "In 1", "", false, 2, "Left (In 1):\n", "\t\tZ: 80.000 ?rms\n"},
        {true, "", "In 1", "Pa", false, 7, "Channel:\n", "\t\tZ: 80.000 Papk\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading + std::string(c.z));
        ZEVOSpectrogramReadoutSnapshot s;
        s.captured = c.captured;
        s.label = c.label;
        s.sourceLabel = c.source;
        s.unit = c.unit;
        s.dBScale = c.dB;
        s.levelType = c.level;
        s.cursors[0] = ZEVOSpectrogramCursorReading {0.0f, 0.0f, 80.0f, {}};
        const std::string text = ZEVOSpectrogramReadoutText(s, parameterRows({}));
        // With no rows chosen the text starts with the empty line that ends the settings block.
        // Everything up to the first tab is therefore that line break and the heading.
        EXPECT_EQ(text.substr(0, text.find('\t')), std::string("\n") + c.heading);
        EXPECT_NE(text.find(c.z), std::string::npos) << text;
    }
}

namespace {

// A history at 102.2 kHz with N = 1022: 512 lines 100 Hz apart, a spectrum
// every 10 ms, uniform window, three columns; each block a sum of sines on
// whole lines, so line k of its column holds the sine's amplitude.
class SpectrogramCursors : public ::testing::Test {
protected:
    // The line has to be a whole number: the sine then completes whole cycles within the block and
    // leaves nothing in the neighbouring lines.
    struct Tone {
        int line;
        float amplitude;
    };

    void SetUp() override
    {
        channel.setChannelSampleRate(102200.0);
        channel.setFftLength(1022);
        channel.setAveragingSelection(0);
        channel.setWindowingSelection(0);
        channel.setTimeScale(0.02);
        channel.setChannelUnitLabel("Pa");
        channel.setDBReference(2e-5f);
        channel.setLevelType(2);
        // 1022 / 2 + 1 = 512 rows, and 102200 / 1022 = 100 Hz between them. A time scale of 0.02 s
        // with a spectrum every 10 ms gives columns at 0, 10 and 20 ms. The tests address rows and
        // columns by these numbers, and a fatal failure in SetUp keeps their bodies from running
        // on another layout.
        ASSERT_EQ(channel.numberOfRows(), 512);
        ASSERT_EQ(channel.displayBufferLength(), 512);
        ASSERT_EQ(channel.numberOfColumns(), 3);
        ASSERT_FLOAT_EQ(channel.frequencyResolution(), 100.0f);
    }

    // Adds one column to the history: the block is exactly one FFT long, so each call produces one
    // spectrum, and the order of calls is the order of the columns.
    void feed(const std::vector<Tone>& tones)
    {
        std::vector<float> x(1022, 0.0f);
        for (std::size_t n = 0; n < x.size(); ++n)
            for (const Tone& t : tones)
                x[n] += t.amplitude * float(std::sin(2.0 * M_PI * t.line * double(n) / 1022.0));
        channel.addData(x.data(), int(x.size()), 1);
    }

    // The level of amplitude a in dB SPL rms.
    static double dBSPLrms(double a) { return 20.0 * std::log10(0.70710677 * a / 2e-5); }

    ZEVOSpectrogramDataChannel channel;
};

} // namespace

TEST_F(SpectrogramCursors, HarmonicsStopPastHalfTheDisplayedLines)
{
    feed({{100, 1.0f}, {200, 0.5f}, {300, 0.25f}});
    // Row 100 of 512 lines: 2 · 100 is within 256, 3 · 100 is not.
    const ZEVOSpectrogramCursorReading r = ZEVOReadSpectrogramCursor(channel, {0, 100}, 5, false);
    EXPECT_FLOAT_EQ(r.x, 0.0f);
    EXPECT_FLOAT_EQ(r.y, 10000.0f);
    // For an amplitude of 1 the helper gives 20 · log10(0.70711 / 0.00002), about 90.97 dB. That
    // is the level the text tests above use for cursor 1.
    EXPECT_NEAR(r.z, dBSPLrms(1.0), 1e-3);
    ASSERT_EQ(r.harmonics.size(), 1u);
    EXPECT_EQ(r.harmonics[0].harmonic, 2);
    EXPECT_FLOAT_EQ(r.harmonics[0].y, 20000.0f);
    EXPECT_NEAR(r.harmonics[0].z, dBSPLrms(0.5), 1e-3);

    // Row 50 with ten asked for: H2 to H5 (line 250), H6 would be line 300.
    const ZEVOSpectrogramCursorReading low = ZEVOReadSpectrogramCursor(channel, {0, 50}, 10, false);
    // The limit cuts the list short however many harmonics are asked for: 5 · 50 = 250 is within
    // 256, and 6 · 50 = 300 is not.
    ASSERT_EQ(low.harmonics.size(), 4u);
    EXPECT_EQ(low.harmonics.back().harmonic, 5);
    EXPECT_FLOAT_EQ(low.harmonics.back().y, 25000.0f);
    EXPECT_TRUE(ZEVOReadSpectrogramCursor(channel, {0, 100}, 0, false).harmonics.empty());
}

TEST_F(SpectrogramCursors, ALogarithmicAxisReadsRowJAsLineJAndRowZeroAsNothing)
{
    feed({{100, 1.0f}, {200, 0.5f}});
    channel.setHorizontalScaleType(ZEVOFFTDataChannel::AxisLogarithmic);
    // The logarithmic axis leaves out the line at 0 Hz, so the buffer holds one value fewer than
    // the 512 rows.
    ASSERT_EQ(channel.displayBufferLength(), 511);

    const ZEVOSpectrogramCursorReading r = ZEVOReadSpectrogramCursor(channel, {0, 100}, 5, true);
    EXPECT_FLOAT_EQ(r.y, 10000.0f);
    EXPECT_NEAR(r.z, dBSPLrms(1.0), 1e-3);
    // The second harmonic is twice the frequency, line 200.
    ASSERT_EQ(r.harmonics.size(), 1u);
    EXPECT_FLOAT_EQ(r.harmonics[0].y, 20000.0f);
    EXPECT_NEAR(r.harmonics[0].z, dBSPLrms(0.5), 1e-3);

    // 0 Hz has no row of its own there.
    const ZEVOSpectrogramCursorReading bottom = ZEVOReadSpectrogramCursor(channel, {0, 0}, 0, true);
    // Row 0 is answered with zeros for both values, so the cursor may stand there although the
    // buffer has no entry for it.
    EXPECT_EQ(bottom.y, 0.0f);
    EXPECT_EQ(bottom.z, 0.0f);
}

TEST_F(SpectrogramCursors, PeakTrackingFindsTheLargestValueOfAColumnARowOrTheHistory)
{
    // Oldest first: line 50, the loudest at line 80, line 30.
    feed({{50, 0.2f}, {10, 0.01f}});
    // Becomes column 1. Its tone is the loudest of the history, and it lies at a line where the
    // other columns hold nothing.
    feed({{80, 1.0f}});
    feed({{30, 0.5f}, {50, 0.1f}});
    // Both axes have to give the same rows, although the logarithmic buffer starts one line later.
    for (const bool log : {false, true}) {
        SCOPED_TRACE(log ? "logarithmic" : "linear");
        channel.setHorizontalScaleType(log ? ZEVOFFTDataChannel::AxisLogarithmic : ZEVOFFTDataChannel::AxisLinear);
        // Runs after the change of axis, so that the peaks tracked below belong to the axis now in
        // use.
        channel.computeAllSpectralPeaks();
        using P = ZEVOSpectrogramCursorPosition;
        EXPECT_EQ(ZEVOSpectrogramTrackPeak(channel, {2, 7}, ZEVOPeakTrackFrequency), (P {2, 30}));
        EXPECT_EQ(ZEVOSpectrogramTrackPeak(channel, {0, 7}, ZEVOPeakTrackFrequency), (P {0, 50}));
        EXPECT_EQ(ZEVOSpectrogramTrackPeak(channel, {2, 50}, ZEVOPeakTrackTime), (P {0, 50}));
        // Overall tracking may change both coordinates, so the starting position does not matter.
        EXPECT_EQ(ZEVOSpectrogramTrackPeak(channel, {0, 0}, ZEVOPeakTrackOverall), (P {1, 80}));
        EXPECT_EQ(ZEVOSpectrogramTrackPeak(channel, {2, 7}, ZEVOPeakTrackOff), (P {2, 7}));
        // The cursor a peak tracked to reads that peak.
        const P at = ZEVOSpectrogramTrackPeak(channel, {2, 7}, ZEVOPeakTrackFrequency);
        // Feeds the tracked position back into the reader. Row 30 has to read 30 · 100 = 3000 Hz
        // and the level of amplitude 0.5, which shows that tracking and reading number the rows
        // alike.
        const ZEVOSpectrogramCursorReading r = ZEVOReadSpectrogramCursor(channel, at, 0, log);
        EXPECT_FLOAT_EQ(r.y, 3000.0f);
        EXPECT_NEAR(r.z, dBSPLrms(0.5), 1e-3);
    }
}

TEST_F(SpectrogramCursors, TheWindowsCallReadsTheShownChannelOrLeavesTheText)
{
    feed({{100, 1.0f}});
    // The second block is needed for column 1, where the cursor below stands.
    feed({{100, 1.0f}});
    ZEVOSpectrogramReadoutChoices choices;
    choices.hasLiveSource = true;
    choices.sampleRate = 102200;
    // Each span is half of the one before, starting at half the sample rate. A live read-out takes
    // its entry by spanSelection, a capture by the selection stored in its own channel.
    choices.spans = {51100, 25550, 12775, 6387.5};
    choices.spanSelection = 0;
    choices.sourceLabel = "In 1";
    // With the second cursor off, the text has neither its block nor the difference between the
    // two.
    choices.cursorOn = {true, false};
    choices.levelType = 2;
    const ZEVOReadoutRows rows = parameterRows({1, 2, 3});
    const std::array<ZEVOSpectrogramCursorPosition, 2> cursors {{{1, 100}, {0, 0}}};

    // No channel means no text at all, which the empty optional tells apart from an empty string,
    // so that a caller can leave what it shows unchanged.
    EXPECT_FALSE(ZEVOSpectrogramReadout(nullptr, false, choices, cursors, rows));
    choices.hasLiveSource = false;
    // A channel alone is not enough for a live read-out: without a live source the answer is empty
    // too.
    EXPECT_FALSE(ZEVOSpectrogramReadout(&channel, false, choices, cursors, rows));
    choices.hasLiveSource = true;

    channel.setLabel("Spectrogram");
    const std::optional<std::string> live = ZEVOSpectrogramReadout(&channel, false, choices, cursors, rows);
    // Has to be fatal, because the next check dereferences the optional.
    ASSERT_TRUE(live);
    // Column 1 lies one update of 10 ms after the start, and row 100 is 100 · 100 Hz = 10 kHz.
    EXPECT_EQ(*live,
              "Span:\t51.1 kHz\n"
              "dF:\t\t100.000 Hz\n"
              "FFT Size:\t1022 \n"
              "\n"
              "Spectrogram (In 1):\n"
              "\tCursor 1:\n\t\tX: 10.000 ms\n\t\tY: 10.000 kHz\n\t\tZ: 90.97 dB SPLrms\n");

    // A capture's block takes the span its own selection titles.
    channel.setFrequencySpanSelection(2);
    const std::optional<std::string> captured = ZEVOSpectrogramReadout(&channel, true, choices, cursors, rows);
    ASSERT_TRUE(captured);
    // Selection 2 is the third span, 12775 Hz, shown as 12.8 kHz. The live selection is still 0,
    // so a 51.1 kHz here would mean that the wrong selection was used. The heading has no source
    // label because this is a capture.
    EXPECT_NE(captured->find("Spectrogram:\n\tSpan:\t12.8 kHz\n"), std::string::npos) << *captured;
}
