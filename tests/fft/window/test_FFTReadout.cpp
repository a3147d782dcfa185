// The FFT analyzer's read-out text from channel snapshots: the unit after
// "dB" line by line, harmonic lines up to the display's end, THD, THD+N and
// SNR against numpy, the dB forms, the cursor delta and the settings lines.
#include "InfoOptionsWindowController.h"
#include "ShellCommand.h"
#include "SilentChannelClient.h"
#include "TempDir.h"
#include "TestSignals.h"
#include "ZEVOFFTDataChannel.h"
#include "ZEVOFFTReadoutReader.h"
#include "ZEVOMeasurementReadout.h"
#include "ZEVOReadoutRowsFromOptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

using Options = InfoOptionsWindowController;

// The FFT layout with its default rows.
struct FFTOptions : Options {
    // Choosing the type during construction means a test that takes FFTOptions directly starts
    // from the layout's own rows and then switches only the rows it is about.
    FFTOptions() { setAnalyzerType(1); }
};

// Every row shown; dB where asked.
struct AllRows : FFTOptions {
    // The base constructor has already chosen the FFT layout when this body runs, so the switches
    // below land on top of that layout's defaults.
    explicit AllRows(bool dB)
    {
        // Going by index up to kMaxRows needs no list of row names, so a row added within that
        // limit is shown here as well.
        for (std::size_t r = 0; r < kMaxRows; ++r) {
            setShowMeasurement(true, r);
            setShowdBValue(dB, r);
        }
    }
};

// The text for the choices of a read-out options window.
std::string readoutOf(const ZEVOReadoutSnapshot& snapshot, const Options& options)
{
    return ZEVOFFTReadoutText(snapshot, ZEVOReadoutRowsFrom(options));
}

// The trace is copied into the snapshot, so a later change to the caller's trace shows only after
// another call. The scale and level types keep the snapshot's own defaults; tests that need others
// set them on the result.
ZEVOReadoutSnapshot withOneTrace(const ZEVOReadoutTrace& trace)
{
    ZEVOReadoutSnapshot s;
    s.hasSelectedSource = true;
    s.sampleRate = 48000;
    s.span = 20000;
    s.firstChannel = ZEVOReadoutSettings {};
    s.traces.push_back(trace);
    return s;
}

std::vector<std::string> lines(const std::string& text)
{
    // Line ends are dropped and empty lines inside the text are kept, but a final line end adds no
    // entry: "a\n\nb\n" gives "a", "" and "b".
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// The whole line has to match, so leading tabs and trailing blanks count. That is why some
// expected lines, such as the plain crest factor, end in a space.
bool hasLine(const std::string& text, const std::string& line)
{
    for (const std::string& l : lines(text))
        if (l == line)
            return true;
    return false;
}

// The number after "<prefix>\t" on the line that starts so.
double numberAfter(const std::string& text, const std::string& start)
{
    // The first matching line wins, so with two cursors this reads the first one's value. strtod
    // stops at the unit: "\t\tTHD:\t-40 dB" gives -40.
    for (const std::string& l : lines(text))
        if (l.rfind(start, 0) == 0)
            return std::strtod(l.c_str() + start.size(), nullptr);
    // ADD_FAILURE does not end the test. NAN equals no number and lies near none, so the caller's
    // own comparison fails too instead of passing on a made-up value.
    ADD_FAILURE() << "no line " << start << " in\n" << text;
    return NAN;
}

// The statistics are filled in by hand, so this checks only how stored numbers become text, not
// how they are measured from samples.
TEST(FFTReadout, UnitAfterDecibelsLineByLine)
{
    ZEVOReadoutTrace pa;
    pa.label = "Mic";
    pa.unit = "Pa";
    // A reference into pa, not a copy: the later changes to hasPeaks reach the next snapshot built
    // from pa.
    ZEVOChannelStatistics& s = pa.statistics;
    s.hasPeaks = true;
    s.positivePeak = 2.0f;
    s.negativePeak = -4.0f;
    s.peakToPeak = 6.0f;
    s.rms = 1.0f;
    s.crestFactor = 4.0f;
    s.mean = 0.5f;
    s.standardDeviation = 0.25f;
    s.variance = 2.0f;
    // The decibel values below fit the linear ones at this reference: 20 log10(2 / 2e-5) is 100
    // and 20 log10(6 / 2e-5) is about 109.5. The variance's 100.5 does not follow from 2.0 this
    // way, so its line shows the stored number being printed.
    s.dBReference = 2e-5f;
    s.positivePeakdB = 100.0f;
    s.negativePeakdB = 106.0f;
    s.peakToPeakdB = 109.5f;
    s.rmsdB = 94.0f;
    s.crestFactordB = 12.04f;
    s.meandB = 88.0f;
    s.standardDeviationdB = 82.0f;
    s.variancedB = 100.5f;

    // With pascals the text after "dB" depends on the line: the absolute peak, the maximum and the
    // rms read "dB SPL", while the minimum, peak to peak, mean and deviation read "dBPa". Crest
    // factor and variance stay plain "dB".
    const std::string dB = readoutOf(withOneTrace(pa), AllRows(true));
    // Absolute peak: 20 log10(4 / 20 µPa) = 106.02 dB.
    for (const char* line : {"Mic:", "\t106 dB SPL peak (abs)", "\t100 dB SPL peak (max)", "\t106 dBPa peak (min)",
                             "\t109.5 dBPa pk-pk", "\t94 dB SPL rms", "\tCrest Factor: 12.04 dB", "\tMean: 88 dBPa",
                             "\tStd Dev: 82 dBPa", "\tVariance: 100.5 dB"})
        EXPECT_TRUE(hasLine(dB, line)) << line << " in\n" << dB;

    // Without decibels, values below one take a milli prefix, so 0.5 Pa reads 500.000 mPa. The
    // variance carries the squared unit, and the crest factor has no unit but keeps the blank
    // before it.
    const std::string plain = readoutOf(withOneTrace(pa), AllRows(false));
    for (const char* line : {"\t4.000 Pa peak (abs)", "\t2.000 Pa peak (max)", "\t-4.000 Pa peak (min)",
                             "\t6.000 Pa pk-pk", "\t1.000 Pa rms", "\tCrest Factor: 4.000 ", "\tMean: 500.000 mPa",
                             "\tStd Dev: 250.000 mPa", "\tVariance: 2.000 Pa^2"})
        EXPECT_TRUE(hasLine(plain, line)) << line << " in\n" << plain;

    // A block without samples has no peaks: no numbers on their lines.
    s.hasPeaks = false;
    const std::string empty = readoutOf(withOneTrace(pa), AllRows(false));
    for (const char* line : {"\t-- peak (abs)", "\t-- peak (max)", "\t-- peak (min)", "\t-- pk-pk"})
        EXPECT_TRUE(hasLine(empty, line)) << line << " in\n" << empty;
    // hasPeaks governs the four peak lines alone; the rms still prints its stored value.
    EXPECT_TRUE(hasLine(empty, "\t1.000 Pa rms")) << empty;
    // Restored before the copy below, because volts takes its whole statistics from pa.
    s.hasPeaks = true;

    // Volts have no SPL: the unit itself after every "dB".
    ZEVOReadoutTrace volts = pa;
    volts.unit = "V";
    const std::string v = readoutOf(withOneTrace(volts), AllRows(true));
    EXPECT_TRUE(hasLine(v, "\t106 dBV peak (abs)")) << v;
    EXPECT_TRUE(hasLine(v, "\t94 dBV rms")) << v;
}

// These snapshots start without traces, so what is printed comes from the window's own rate and
// span and from the first channel's settings.
TEST(FFTReadout, SettingsLinesAndWhatAWindowWithoutChannelsShows)
{
    AllRows options(false);
    ZEVOReadoutSnapshot none;
    none.hasSelectedSource = true;
    none.sampleRate = 48000;
    none.span = 20000;
    // Every row is switched on, yet only rate and span appear: the other settings need a first
    // channel to read from.
    EXPECT_EQ(readoutOf(none, options), "Fs:\t\t48.00 kHz\nSpan:\t20.00 kHz\n");
    none.hasSelectedSource = false;
    // The rate belongs to the selected source and goes with it; the span stays.
    EXPECT_EQ(readoutOf(none, options), "Span:\t20.00 kHz\n");

    ZEVOReadoutSnapshot one = none;
    one.hasSelectedSource = true;
    // The values agree with each other: 48000 / 4096 is 11.71875 Hz per line, and 4096 / 48000 is
    // 0.085333 s per block. The next two are the step dt and the averaging time in seconds, and
    // the last is the number of averages.
    one.firstChannel = ZEVOReadoutSettings {11.71875f, 4096, 0.085333f, 0.05, 1.0f, 7};
    const std::string text = readoutOf(one, FFTOptions());
    // The defaults of the layout: dF, FFT size and averages.
    EXPECT_EQ(text, "dF:\t\t11.719 Hz\nFFT Size:\t4096 \nAvgs:\t7 \n\n");
    const std::string all = readoutOf(one, options);
    EXPECT_TRUE(hasLine(all, "Block:\t85.333 ms")) << all;
    EXPECT_TRUE(hasLine(all, "dt:\t\t50.000 ms")) << all;
    EXPECT_TRUE(hasLine(all, "Avg:\t\t1.000 s")) << all;

    // A captured trace shows its own rate and span, one tab in.
    ZEVOReadoutTrace captured;
    captured.label = "Saved";
    captured.unit = "V";
    captured.captured = true;
    captured.sampleRate = 44100;
    // Half of 44100 is 22050 Hz and selection 1 halves that again, to 11025 Hz, which prints as
    // 11.03 kHz.
    captured.spanSelection = 1;
    // Differs from the first channel's 4096, so the indented line can only come from the capture.
    captured.settings.fftLength = 2048;
    one.traces.push_back(captured);
    const std::string withCapture = readoutOf(one, options);
    EXPECT_TRUE(hasLine(withCapture, "\tFs:\t\t44.10 kHz")) << withCapture;
    EXPECT_TRUE(hasLine(withCapture, "\tSpan:\t11.03 kHz")) << withCapture;
    EXPECT_TRUE(hasLine(withCapture, "\tFFT Size:\t2048 ")) << withCapture;
}

TEST(FFTReadout, CursorBlocksAndTheDelta)
{
    ZEVOReadoutTrace trace;
    trace.label = "In 1";
    trace.unit = "V";
    ZEVOCursorReading one;
    one.x = 1000;
    one.y = -6;
    one.harmonicCount = 0;
    one.snrdB = 60;
    one.thdPercent = 1;
    one.thdnPercent = 1;
    // Only position and level differ between the cursors, so their distortion and noise lines must
    // read alike.
    ZEVOCursorReading two = one;
    two.x = 500;
    two.y = -26;
    trace.cursors = {one, two};
    ZEVOReadoutSnapshot s = withOneTrace(trace);
    // These two make the levels read "dBV rms". The snapshot rebuilt further down leaves both at
    // their defaults and reads "V pk" instead.
    s.verticalScaleType = 2;
    s.levelType = 2;
    FFTOptions options;
    for (std::size_t r : {18, 19, 20})
        options.setShowMeasurement(true, r);
    // Only row 19 needs switching to decibels here; row 20 is already in decibels by default,
    // which is why both are switched off before the percent check.
    options.setShowdBValue(true, 19);
    const std::string text = readoutOf(s, options);
    // The frequency delta is the second cursor minus the first, 500 - 1000 = -500 Hz, while the
    // level delta comes out positive: -6 - (-26) = 20.
    const std::string expected = "\tCursor 1:\n\t\tX: 1.000 kHz\n\t\tY: -6 dBV rms\n"
                                 "\t\tSNR:\t60 dB\n"
                                 "\t\tTHD+N:\t-20 dB\n"
                                 "\tCursor 2:\n\t\tX: 500.000 Hz\n\t\tY: -26 dBV rms\n"
                                 "\t\tSNR:\t60 dB\n"
                                 "\t\tTHD+N:\t-20 dB\n"
                                 "\tCursor Delta:\n\t\tdf: -500.000 Hz\n\t\tdy: 20 dBV rms\n";
    // SNR and THD+N without harmonics; THD needs one.
    EXPECT_NE(text.find(expected), std::string::npos) << text;

    // With harmonics: THD of 1 % is -40 dB, THD+N of 1 % -20 dB (powers).
    trace.cursors[0]->harmonicCount = 1;
    trace.cursors[1]->harmonicCount = 1;
    // The snapshot holds its own copy of the trace, so it has to be rebuilt to carry the new
    // harmonic counts.
    s = withOneTrace(trace);
    const std::string withTHD = readoutOf(s, options);
    EXPECT_EQ(numberAfter(withTHD, "\t\tTHD:\t"), -40.0) << withTHD;
    EXPECT_EQ(numberAfter(withTHD, "\t\tTHD+N:\t"), -20.0) << withTHD;
    options.setShowdBValue(false, 19);
    options.setShowdBValue(false, 20);
    const std::string percent = readoutOf(s, options);
    EXPECT_TRUE(hasLine(percent, "\t\tTHD:\t1 %")) << percent;
    EXPECT_TRUE(hasLine(percent, "\t\tTHD+N:\t1 %")) << percent;
    // The linear scale: formatted values with the level suffix.
    EXPECT_TRUE(hasLine(percent, "\t\tY: -6.000 V pk")) << percent;
    EXPECT_TRUE(hasLine(percent, "\t\tdy: 20.000 V pk")) << percent;
}

class ChannelReadout : public ::testing::Test {
protected:
    // Both the FFT length and the size of each block fed. At 48 kHz one line is 48000 / 1024 =
    // 46.875 Hz wide, and a sine with k periods in the block falls exactly on line k.
    static constexpr std::int64_t N = 1024;
    void SetUp() override
    {
        channel.setChannelSampleRate(48000);
        channel.setFftLength(N);
        channel.setAveragingSelection(0);
        channel.setWindowingSelection(0);
        channel.setAutoScale(ZEVODataChannel::AutoScaleOff);
        channel.setVerticalScaleType(ZEVOFFTDataChannel::ScaleDecibel);
    }
    void feed(const std::vector<float>& block) { channel.addData(block.data(), static_cast<int>(block.size()), 1); }

    // Declared before the channel, which takes its address: members are built in this order and
    // destroyed in reverse, so the client outlives the channel.
    tsl::test::SilentChannelClient window;
    ZEVOFFTDataChannel channel {&window, 0};
};

TEST_F(ChannelReadout, HarmonicLinesEndAtTheDisplay)
{
    // 400 lines: guard-banded on the logarithmic axis.
    channel.setGuardbanding(true);
    channel.setHorizontalScaleType(ZEVOFFTDataChannel::AxisLogarithmic);
    ASSERT_EQ(channel.displayBufferLength(), 400);
    feed(tsl::test::sine(100, N, 1.0, N));
    const ZEVOCursorReading at100 = ZEVOReadFFTCursor(channel, 100, 5);
    ASSERT_EQ(at100.harmonics.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(at100.harmonics[k].harmonic, int(k + 2));
        EXPECT_FLOAT_EQ(at100.harmonics[k].x, float((k + 2) * 100 * 48000.0 / N));
    }
    const ZEVOCursorReading at0 = ZEVOReadFFTCursor(channel, 0, 5);
    ASSERT_EQ(at0.harmonics.size(), 5u);
    for (const ZEVOHarmonicReading& h : at0.harmonics)
        EXPECT_EQ(h.x, 0.0f);

    // The first pair holds the cursor lines and the second the harmonic counts; the second cursor
    // is off.
    ZEVOReadoutTrace trace = ZEVOReadFFTTrace(channel, false, {100u, std::nullopt}, {5, 0});
    ZEVOReadoutSnapshot s = withOneTrace(trace);
    s.verticalScaleType = 2;
    const std::string text = readoutOf(s, FFTOptions());
    for (const char* h : {"\t\tH2:", "\t\tH3:", "\t\tH4:"})
        EXPECT_NE(text.find(h), std::string::npos) << h << " in\n" << text;
    EXPECT_EQ(text.find("\t\tH5:"), std::string::npos) << text;
    // Row 17 off: no harmonic lines, whatever the count.
    FFTOptions noHarmonics;
    noHarmonics.setShowMeasurement(false, 17);
    EXPECT_EQ(readoutOf(s, noHarmonics).find("\t\tH2:"), std::string::npos);
}

TEST_F(ChannelReadout, DistortionAndNoiseAgreeWithNumpy)
{
    struct Case {
        std::uint32_t fundamental;
        std::int32_t harmonics;
        bool guardband;
    };
    // A 1 V fundamental with harmonics of 1 %, 0.3 % and 0.1 %, and noise.
    for (const Case c : {Case {40, 1, false}, Case {40, 3, false}, Case {100, 5, true}, Case {150, 2, true}}) {
        SCOPED_TRACE(testing::Message() << "f " << c.fundamental << " harmonics " << c.harmonics);
        channel.setGuardbanding(c.guardband);
        channel.setHorizontalScaleType(ZEVOFFTDataChannel::AxisLinear);
        std::vector<float> x = tsl::test::sine(c.fundamental, N, 1.0, N);
        const double levels[] = {0.01, 0.003, 0.001};
        for (int k = 2; k <= 4; ++k) {
            const std::vector<float> h = tsl::test::sine(double(k * c.fundamental), N, levels[k - 2], N, 0.3 * k);
            for (std::int64_t i = 0; i < N; ++i)
                x[i] += h[i];
        }
        const std::vector<float> noise = tsl::test::gaussianNoise(N, 1e-4, 7);
        for (std::int64_t i = 0; i < N; ++i)
            x[i] += noise[i];
        feed(x);

        tsl::test::TempDir folder;
        const std::string path = folder.path() + "/block.f32";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the script opens it. It holds the very floats the channel was fed.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(x.data()), N * sizeof(float));
        char args[256];
        // The script gets the channel's display length, so both sides stop looking for harmonics
        // at the same line.
        std::snprintf(args, sizeof args, "%s %lld %u %d %d 1", tsl::test::shellQuote(path).c_str(),
                      static_cast<long long>(N), c.fundamental, c.harmonics, channel.displayBufferLength());
        const tsl::test::CommandResult numpy =
            tsl::test::runReferenceScript("tests/fft/window/readout_reference.py", args);
        ASSERT_EQ(numpy.exitCode, 0) << numpy.output;
        double thd = 0, thdn = 0, snr = 0;
        ASSERT_EQ(std::sscanf(numpy.output.c_str(), "%lf %lf %lf", &thd, &thdn, &snr), 3) << numpy.output;

        ZEVOReadoutTrace trace = ZEVOReadFFTTrace(channel, false, {c.fundamental, std::nullopt}, {c.harmonics, 0});
        FFTOptions options;
        for (std::size_t r : {18, 19, 20})
            options.setShowMeasurement(true, r);
        options.setShowdBValue(true, 19);
        const std::string text = readoutOf(withOneTrace(trace), options);
        // Four significant digits, as the read-out prints them.
        EXPECT_NEAR(numberAfter(text, "\t\tTHD:\t"), 20 * std::log10(thd / 100), 0.01) << text;
        // With two digits before the point, four significant digits leave two after it. Printing
        // then rounds by at most 0.005, which the tolerance of 0.01 covers.
        EXPECT_NEAR(numberAfter(text, "\t\tTHD+N:\t"), 10 * std::log10(thdn / 100), 0.01) << text;
        EXPECT_NEAR(numberAfter(text, "\t\tSNR:\t"), snr, 0.01) << text;
    }
}

} // namespace
