// The FFT channel's export, read back by readers we did not write: every
// MAT-file by matio and by scipy (structure and field order, classes,
// dimensions, the spectrum's peak), every text file line by line against its
// layout.
#include "ChannelExportTestSupport.h"
#include "TempDir.h"
#include "TestSignals.h"

#include "../model/channels/FFTChannelTestSupport.h"
#include "../model/support/ZEVODeviceChannelTestOwner.h"

#include "ZEVODeviceChannel.h"
#include "ZEVOFFTDataChannel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

using exporttest::charLine;
using exporttest::MatContent;
using exporttest::numberLine;
using exporttest::structLine;
using tsl::test::TempDir;

namespace {

// Prints a number the way the text export's rows do: seven significant digits, about what a single
// holds, with trailing zeros dropped, so 250.0 gives "250" and 0.5 gives "0.5". The expected rows
// are built with it, so a new number format in the file needs the same change here.
std::string g7(double x)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%1.7g", x);
    return buf;
}

// The micro sign as its two UTF-8 bytes, joined to "s" for the unit of the Sample Period line.
const std::string micro = "\xC2\xB5";

// Bench: 8 kHz, N = 256 (Δf = 31.25 Hz, 32 ms blocks), 50 % overlap (16 ms
// hop), a linear average of 4, uniform window, channel sensitivity 2, in
// volts on the linear scale with the peak level. Fed 0.25 V at bin 8
// (250 Hz) for exactly four blocks, so every bin but 8 is empty and bin 8
// holds 0.5 V.
void setUpBench(ZEVOFFTDataChannel& channel)
{
    ffttest::configure(channel, 8000.0, 256);
    channel.setLabel("Ch 1: Left");
    channel.setDeviceName("Fixed Device");
    channel.setDeviceUID("FixedUID");
    channel.setDeviceUnitLabel("V");
    channel.setChannelUnitLabel("V");
    // The factor on the samples: 0.25 fed times 2 gives the 0.5 V at bin 8. It is not the exported
    // Sensitivity, which follows the transducer sensitivity below: 1.0 reads "1.00000000 V/V", and
    // the probe's 0.05 reads about 50 mV/Pa.
    channel.setChannelSensitivity(2.0);
    channel.setTransducerSensitivity(1.0);
    // Half of 256 is a hop of 128 samples. This has to be set before the feed, since it decides
    // how many blocks the samples yield. The helper returns void because gtest's ASSERT macros
    // return from the function they stand in.
    ASSERT_TRUE(channel.setOverlapPercentage(50.0f));
    ASSERT_TRUE(channel.setAveragingSelection(1));
    channel.setNumberOfAverages(4);
    channel.setVerticalScaleType(ZEVOFFTDataChannel::ScaleLinear);
    channel.setLevelType(ZEVOFFTDataChannel::LevelPeak);
    // Eight whole cycles in 256 samples fall on bin 8 whatever rate the channel runs at. The first
    // block takes 256 samples and the next three take 128 new ones each, 640 in all.
    ffttest::feed(channel, tsl::test::sine(8.0, 256, 0.25, 256 + 3 * 128), {64});
    // Guards the premise of the bench tests: with one block fewer the average would be unfinished
    // and the exported count wrong.
    ASSERT_EQ(channel.currentAverageCount(), 4u);
}

// Probe: 48 kHz decimated by 2 (Δf = 23.4375 Hz), N = 1024 with
// guard-banding (400 visible lines), C-weighted, Hann window, no average, in
// pascals on the dB scale with the RMS level, no window. Fed 1 Pa at bin 32
// (750 Hz) long enough for the filters to settle.
constexpr double kProbePeak = 90.9691; // 20·log10(0.70710677 / 20 µPa)
// Unlike the bench, the probe goes through decimation, weighting and a tapered window, so its peak
// is checked within 0.1 dB and not exactly. C-weighting is close to 0 dB at 750 Hz, so the tone
// still reads as its plain RMS level.
void setUpProbe(ZEVOFFTDataChannel& channel)
{
    ffttest::configure(channel, 48000.0, 1024);
    channel.setLabel("Probe");
    channel.setDeviceName("Fixed Device");
    channel.setDeviceUID("");
    channel.setDeviceUnitLabel("V");
    channel.setChannelUnitLabel("Pa");
    channel.setChannelSensitivity(1.0);
    channel.setTransducerSensitivity(0.05);
    channel.setDBReference(20e-6f);
    // Selection 1 halves the rate to 24 kHz, and 24000 / 1024 = 23.4375 Hz per bin. The tone then
    // sits on a bin centre, as 32 · 23.4375 = 750.
    ASSERT_TRUE(channel.setFrequencySpanSelection(1));
    channel.setGuardbanding(true);
    // The selections are indices: 2 is exported as "C" here, and 5 below as "Hann".
    ASSERT_TRUE(channel.setFrequencyWeightingSelection(2));
    ASSERT_TRUE(channel.setWindowingSelection(5));
    channel.setVerticalScaleType(ZEVOFFTDataChannel::ScaleDecibel);
    channel.setLevelType(ZEVOFFTDataChannel::LevelRMS);
    // 16384 samples become 8192 after decimation, eight blocks of 1024 without overlap. As nothing
    // is averaged, the filters' start-up in the early blocks does not linger in the exported
    // spectrum.
    ffttest::feed(channel, tsl::test::sine(750.0, 48000.0, 1.0, 8 * 2048), {512});
}

struct ReadBack {
    MatContent matio, scipy;
};

// gtest builds a new fixture for each test, so files written by one test are never seen by
// another.
class FFTChannelExport : public ::testing::Test {
protected:
    // The tests pass the recorder to no channel, yet expect this name as the first parameter of
    // the exports, so it has to be set before a file is written.
    void SetUp() override { delegate_.project = "Bench Project"; }

    tsl::test::ZVOMainWindowControllerRecorder delegate_;
    TempDir dir_;
};

// The parameter names in the order the export must write them; order counts, because layouts are
// compared as lists. There are 21 names without a window and 23 with the two module fields.
// LostFrames and Overruns are absent, since they are written only after a loss.
std::vector<std::string> parameterNames(bool module)
{
    std::vector<std::string> names {"ProjectName"};
    if (module)
        names.insert(names.end(), {"ModuleType", "ModuleName"});
    names.insert(names.end(),
                 {"DeviceName",
                  "DeviceUniqueID",
                  "ChannelLabel",
                  "Units",
                  "Sensitivity",
                  "FrequencyWeighting",
                  "SampleRate",
                  "SamplePeriod",
                  "DecimationFactor",
                  "DigitalAntialiasing",
                  "FFTLength",
                  "Guardbanding",
                  "SpectralLines",
                  "FrequencyResolution",
                  "FFTTimeRecordLength",
                  "Window",
                  "Averaging",
                  "Averages",
                  "TotalTimeRecordLength",
                  "Overlap"});
    return names;
}

// Joins with commas and no blanks, the form in which structLine is given its field names
// ("Parameters,Data").
std::string joined(const std::vector<std::string>& names)
{
    std::string out;
    for (const std::string& n : names)
        out += (out.empty() ? "" : ",") + n;
    return out;
}

} // namespace

// Builds the expected layout of each file as a list of lines, holds both readers to that list and
// to the same numbers, then compares the readers with each other.
TEST_F(FFTChannelExport, MatFilesHoldTheSettingsAndTheSpectrumForMatioAndScipy)
{
    // Declared before the channel that is given its address, so it is destroyed after it.
    ffttest::RecordingWindow window;
    ZEVOFFTDataChannel bench(&window, 0);
    setUpBench(bench);
    ZEVOFFTDataChannel probe;
    setUpProbe(probe);

    struct Number {
        std::string field, cls;
        // A tolerance of 0 asks for equality. That suits values held exactly (31.25, 50) or
        // reached by the same division (1 / 8000). 0.032 has no exact single, so it gets 1e-8,
        // which is more than the rounding error of a few 1e-9.
        double value, tolerance;
    };
    const struct Case {
        ZEVOFFTDataChannel* channel;
        // The variable that holds the structure is named after the file without its extension. A
        // name starting with a digit gets "OV" in front and blanks are dropped, so "2nd probe.mat"
        // holds OV2ndprobe.
        std::string file, top;
        bool module;
        std::vector<std::pair<std::string, std::string>> texts;
        // Fields whose values are checked as well as their class. The bench's total record, for
        // example, is one block plus three hops: 0.032 + 3 · 0.016 = 0.08 s.
        std::vector<Number> numbers;
        // Number of exported lines, bin 0 included: 256 / 2 + 1 = 129 for the bench, and 400 + 1 =
        // 401 for the guard-banded probe, where the full half spectrum would have 513.
        std::size_t m;
    } cases[] = {
        {&bench,
         "bench.mat",
         "bench",
         true,
         {{"ProjectName", "Bench Project"},
          {"ModuleType", "FFT Analyzer"},
          {"ModuleName", "FFT Analyzer 1"},
          {"DeviceName", "Fixed Device"},
          {"DeviceUniqueID", "FixedUID"},
          {"ChannelLabel", "Ch 1: Left"},
          {"Units", "Vpk"},
          {"Sensitivity", "1.00000000 V/V"},
          {"FrequencyWeighting", "Flat"},
          {"DigitalAntialiasing", "ON"},
          {"Guardbanding", "OFF"},
          {"Window", "Uniform (Rect)"},
          {"Averaging", "Linear (Stable)"}},
         {{"SampleRate", "double", 8000.0, 0},
          {"SamplePeriod", "double", 1.0 / 8000.0, 0},
          {"DecimationFactor", "uint32", 1, 0},
          {"FFTLength", "uint32", 256, 0},
          {"SpectralLines", "uint32", 129, 0},
          {"FrequencyResolution", "single", 31.25, 0},
          {"FFTTimeRecordLength", "single", 0.032, 1e-8},
          {"Averages", "uint32", 4, 0},
          {"TotalTimeRecordLength", "single", 0.032 + 3 * 0.016, 1e-8},
          {"Overlap", "single", 50.0, 0}},
         129},
        // The edge case of the units: dB SPL in pascals with the RMS level;
        // no window, so no module fields.
        {&probe,
         "2nd probe.mat",
         "OV2ndprobe",
         false,
         {{"ProjectName", "Bench Project"},
          {"DeviceName", "Fixed Device"},
          {"DeviceUniqueID", ""},
          {"ChannelLabel", "Probe"},
          {"Units", "dB SPL rms re 20 uPa"},
          {"Sensitivity", "50.00000075 mV/Pa"},
          {"FrequencyWeighting", "C"},
          {"DigitalAntialiasing", "ON"},
          {"Guardbanding", "ON"},
          {"Window", "Hann"},
          {"Averaging", "None"}},
         {{"SampleRate", "double", 48000.0, 0},
          {"SamplePeriod", "double", 1.0 / 48000.0, 0},
          {"DecimationFactor", "uint32", 2, 0},
          {"FFTLength", "uint32", 1024, 0},
          {"SpectralLines", "uint32", 401, 0},
          {"FrequencyResolution", "single", 23.4375, 0},
          {"FFTTimeRecordLength", "single", 1024 / 24000.0, 1e-8}},
         401},
    };

    std::vector<std::string> paths;
    for (const Case& c : cases) {
        paths.push_back(dir_ / c.file);
        ASSERT_TRUE(c.channel->writeDataToFile(paths.back())) << c.file;
    }
    // scipy is asked for the whole list in one call, so every file has to be written first. The
    // result is keyed by path, and paths[i] belongs to cases[i].
    const auto scipy = exporttest::readWithScipy(paths);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::vector<std::string> names = parameterNames(c.module);
        std::vector<std::string> layout {structLine(c.top, "Parameters,Data"),
                                         structLine(c.top + ".Parameters", joined(names))};
        for (const std::string& n : names) {
            const std::string full = c.top + ".Parameters." + n;
            auto text = std::find_if(c.texts.begin(), c.texts.end(), [&](const auto& t) { return t.first == n; });
            auto number =
                std::find_if(c.numbers.begin(), c.numbers.end(), [&](const Number& x) { return x.field == n; });
            // A text's value is part of its layout line, while a number's line holds only class
            // and length and its value is checked further down. The probe lists no values for
            // Averages, TotalTimeRecordLength and Overlap; the last branch still demands their
            // class, uint32 for the first and single for the others.
            if (text != c.texts.end())
                layout.push_back(charLine(full, text->second));
            else if (number != c.numbers.end())
                layout.push_back(numberLine(full, number->cls, 1));
            else
                layout.push_back(n == "Averages" ? numberLine(full, "uint32", 1) : numberLine(full, "single", 1));
        }
        layout.push_back(structLine(c.top + ".Data", "Frequency,Magnitude"));
        layout.push_back(numberLine(c.top + ".Data.Frequency", "single", c.m));
        layout.push_back(numberLine(c.top + ".Data.Magnitude", "single", c.m));

        const MatContent matio = exporttest::readWithMatio(paths[i]);
        // A path scipy did not return becomes a result with an error text, so the check of the
        // error below reports it and at() does not throw.
        const MatContent scipyRead =
            scipy.count(paths[i]) ? scipy.at(paths[i]) : MatContent {"scipy gave nothing", {}, {}};
        for (const auto& [reader, m] : {std::pair {"matio", &matio}, std::pair {"scipy", &scipyRead}}) {
            SCOPED_TRACE(std::string(reader) + ", " + c.file);
            ASSERT_EQ(m->error, "");
            exporttest::expectHeaderLine(m->header);
            // One comparison covers names, order, classes, lengths and texts; a missing, extra or
            // moved field shows up here.
            EXPECT_EQ(m->layout(), layout);
            for (const Number& x : c.numbers) {
                const std::vector<double> v = m->numbers(c.top + ".Parameters." + x.field);
                ASSERT_EQ(v.size(), 1u) << x.field;
                EXPECT_NEAR(v[0], x.value, x.tolerance) << x.field;
            }
            const std::vector<double> frequency = m->numbers(c.top + ".Data.Frequency");
            ASSERT_EQ(frequency.size(), c.m);
            const double df = c.channel->frequencyResolution();
            // Both resolutions are short binary fractions, so k · df is exact even as a single and
            // equality can be asked for: 8 · 31.25 = 250.
            for (std::size_t k = 0; k < c.m; ++k)
                EXPECT_EQ(frequency[k], static_cast<float>(k * df)) << k;
        }
        // Covers what the tables leave out, such as the probe's overlap: both readers must give
        // the same arrays for the whole file.
        EXPECT_EQ(matio.arrays, scipyRead.arrays) << c.file;
    }

    // The spectra themselves: a bench line of exactly 0.5 V at bin 8 and
    // nothing elsewhere; the probe's 1 Pa tone at bin 32, all other lines
    // well below it.
    const MatContent b = exporttest::readWithMatio(paths[0]);
    const std::vector<double> bm = b.numbers("bench.Data.Magnitude");
    ASSERT_EQ(bm.size(), 129u);
    // Eight whole cycles under a uniform window leak into no other bin, so one tolerance serves
    // the peak and the 128 empty bins alike.
    for (std::size_t k = 0; k < bm.size(); ++k)
        EXPECT_NEAR(bm[k], k == 8 ? 0.5 : 0.0, 1e-6) << k;
    const MatContent p = exporttest::readWithMatio(paths[1]);
    const std::vector<double> pm = p.numbers("OV2ndprobe.Data.Magnitude");
    ASSERT_EQ(pm.size(), 401u);
    EXPECT_EQ(std::max_element(pm.begin(), pm.end()) - pm.begin(), 32);
    EXPECT_NEAR(pm[32], kProbePeak, 0.1);
    for (std::size_t k = 0; k < pm.size(); ++k) {
        if (k < 30 || k > 34) {
            EXPECT_LT(pm[k], kProbePeak - 60.0) << k;
        }
    }
}

// The opening lines are compared literally and the rows with the channel's own values. The peak
// row is then held to a value worked out by hand, so an error shared by file and channel still
// shows.
TEST_F(FFTChannelExport, TextFilesFollowTheLayoutLineByLine)
{
    ffttest::RecordingWindow window;
    ZEVOFFTDataChannel bench(&window, 0);
    setUpBench(bench);
    ZEVOFFTDataChannel probe;
    setUpProbe(probe);
    // The same bench spectrum on a logarithmic axis, in dB of volts with the
    // peak-to-peak level: the rows still start at bin 0.
    ffttest::RecordingWindow logWindow;
    // The module name is expected to stay "FFT Analyzer 1" although the second argument is 1 here
    // and 0 for the bench, so the name does not follow that argument.
    ZEVOFFTDataChannel logBench(&logWindow, 1);
    setUpBench(logBench);
    // These three are set after the feed and nothing is fed again, so the export has to convert
    // the spectrum the channel already holds.
    logBench.setHorizontalScaleType(ZEVOFFTDataChannel::AxisLogarithmic);
    logBench.setVerticalScaleType(ZEVOFFTDataChannel::ScaleDecibel);
    logBench.setLevelType(ZEVOFFTDataChannel::LevelPeakToPeak);

    // Stops just before the Units line, the only opening line in which the two bench cases differ.
    const std::vector<std::string> benchHead {
        "Project Name:\tBench Project", "Module Type:\tFFT Analyzer",  "Module Name:\tFFT Analyzer 1", "",
        "Device:\tFixed Device",        "Device Unique ID:\tFixedUID", "Channel Label:\tCh 1: Left"};
    // Eight decimals make the single precision visible: 1/8000 s as a single is 125.00000594 µs,
    // and 0.032 s is 32.00000152 ms. Don't round these strings. The MAT-file, in contrast, keeps
    // the sample period as a double.
    const std::vector<std::string> benchTail {"Sensitivity:\t1.00000000 V/V",
                                              "Frequency Weighting:\tFlat",
                                              "Sample Rate:\t8.00000000 kHz",
                                              "Sample Period:\t125.00000594 " + micro + "s",
                                              "Decimation Factor:\t1",
                                              "Digital Antialiasing:\tON",
                                              "FFT Length:\t256",
                                              "Guardbanding:\tOFF",
                                              "Spectral Lines:\t129",
                                              "Frequency Resolution:\t31.25000000 Hz",
                                              "FFT Time Record Length:\t32.00000152 ms",
                                              "Window:\tUniform (Rect)",
                                              "Averaging:\tLinear (Stable)",
                                              "Averages:\t4",
                                              "Total Time Record Length:\t79.99999821 ms",
                                              "Overlap:\t50.00000000 %",
                                              "",
                                              "Frequency\tMagnitude"};
    // Takes the head by value, so the shared list is copied and can serve the next case.
    auto concat = [](std::vector<std::string> a, const std::vector<std::string>& units,
                     const std::vector<std::string>& b) {
        a.insert(a.end(), units.begin(), units.end());
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };

    // The probe's unit is worded differently in the two formats, "dB SPL re 20 uPa rms" here and
    // "dB SPL rms re 20 uPa" in the MAT-file, so the strings cannot be shared between the tests.
    const struct Case {
        ZEVOFFTDataChannel* channel;
        std::string file;
        std::vector<std::string> lines; // after the header line, before the rows
        std::size_t rows;
        std::size_t peakBin;
        // The whole peak row where the result is exact. If it is empty, only the number behind the
        // tab is checked, within 0.1 dB of kProbePeak.
        std::string peakRow;
    } cases[] = {
        {&bench, "bench.txt", concat(benchHead, {"Units:\tVpk"}, benchTail), 129, 8, "250\t0.5"},
        // ".MAT" is not a MAT-file. On a log axis the display shows 128
        // points from bin 1, the file 129 from bin 0; 20·log10(2 · 0.5) = 0.
        {&logBench, "log.MAT", concat(benchHead, {"Units:\tdBVpp"}, benchTail), 129, 8, "250\t0"},
        // No window: no module lines, no empty line; the device identifier
        // line stays, empty. dB SPL in pascals, RMS.
        {&probe,
         "probe",
         {"Project Name:\tBench Project",
          "Device:\tFixed Device",
          "Device Unique ID:\t",
          "Channel Label:\tProbe",
          "Units:\tdB SPL re 20 uPa rms",
          "Sensitivity:\t50.00000075 mV/Pa",
          "Frequency Weighting:\tC",
          "Sample Rate:\t48.00000000 kHz",
          "Sample Period:\t20.83333311 " + micro + "s",
          "Decimation Factor:\t2",
          "Digital Antialiasing:\tON",
          "FFT Length:\t1024",
          "Guardbanding:\tON",
          "Spectral Lines:\t401",
          "Frequency Resolution:\t23.43750000 Hz",
          "FFT Time Record Length:\t42.66666621 ms",
          "Window:\tHann",
          "Averaging:\tNone",
          "Averages:\t0",
          "Total Time Record Length:\t42.66666621 ms",
          "Overlap:\t0.00000000 %",
          "",
          "Frequency\tMagnitude"},
         401,
         32,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(c.channel->writeDataToFile(dir_ / c.file));
        std::vector<std::string> lines = exporttest::readLines(dir_ / c.file);
        ASSERT_FALSE(lines.empty());
        exporttest::expectHeaderLine(lines.front());
        lines.erase(lines.begin());
        // Settles the count before the slice and the row indices below rely on it.
        ASSERT_EQ(lines.size(), c.lines.size() + c.rows);
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + c.lines.size()), c.lines);
        // Each row: the bin's frequency, and the value shown for it.
        for (std::size_t k = 0; k < c.rows; ++k) {
            const std::string& row = lines[c.lines.size() + k];
            const std::size_t tab = row.find('\t');
            ASSERT_NE(tab, std::string::npos) << row;
            EXPECT_EQ(row.substr(0, tab), g7(static_cast<float>(k * c.channel->frequencyResolution()))) << k;
            // yDataValueAtIndex counts bins from 0 on the logarithmic axis too, so k serves both
            // columns.
            EXPECT_EQ(row.substr(tab + 1), g7(c.channel->yDataValueAtIndex(static_cast<std::int32_t>(k)))) << k;
        }
        const std::string& peak = lines[c.lines.size() + c.peakBin];
        if (!c.peakRow.empty()) {
            EXPECT_EQ(peak, c.peakRow);
        } else {
            EXPECT_NEAR(std::stod(peak.substr(peak.find('\t') + 1)), kProbePeak, 0.1) << peak;
        }
    }
}

// Both formats must carry the same single values: the numbers read from the MAT-file, printed with
// seven digits, have to give the text rows character for character.
TEST_F(FFTChannelExport, TextRowsCarryTheSameNumbersAsTheMatFile)
{
    ffttest::RecordingWindow window;
    ZEVOFFTDataChannel probe(&window, 0);
    setUpProbe(probe);
    ASSERT_TRUE(probe.writeDataToFile(dir_ / "probe.mat"));
    ASSERT_TRUE(probe.writeDataToFile(dir_ / "probe.txt"));
    const MatContent m = exporttest::readWithMatio(dir_ / "probe.mat");
    const std::vector<double> frequency = m.numbers("probe.Data.Frequency");
    const std::vector<double> magnitude = m.numbers("probe.Data.Magnitude");
    ASSERT_EQ(magnitude.size(), 401u);
    const std::vector<std::string> lines = exporttest::readLines(dir_ / "probe.txt");
    // Counts the rows back from the end, so the number of opening lines does not matter; with a
    // window this probe has more of them than the one above. The column heading just before the
    // rows confirms the place.
    const std::size_t first = lines.size() - magnitude.size();
    ASSERT_EQ(lines[first - 1], "Frequency\tMagnitude");
    for (std::size_t k = 0; k < magnitude.size(); ++k)
        EXPECT_EQ(lines[first + k], g7(frequency[k]) + "\t" + g7(magnitude[k])) << k;
}

// A rate change empties the buffers but must not cost the last finished spectrum, which has to be
// written with the rate it was measured at. Paired with the new rate, bin 8 would be labelled 500
// Hz instead of 250 Hz.
TEST_F(FFTChannelExport, AnExportRightAfterARateChangeHoldsTheLastSpectrumAtItsOwnRate)
{
    ffttest::RecordingWindow window;
    ZEVOFFTDataChannel bench(&window, 0);
    setUpBench(bench);
    ASSERT_TRUE(bench.isReadyForDisplay());
    bench.setChannelSampleRate(16000.0);
    ASSERT_FALSE(bench.isReadyForDisplay()) << "the buffers were emptied for the new rate";

    ASSERT_TRUE(bench.writeDataToFile(dir_ / "before.mat"));
    const MatContent before = exporttest::readWithMatio(dir_ / "before.mat");
    EXPECT_EQ(before.numbers("before.Parameters.SampleRate"), std::vector<double> {8000.0});
    const std::vector<double> magnitude = before.numbers("before.Data.Magnitude");
    const std::vector<double> frequency = before.numbers("before.Data.Frequency");
    // Bin 8 is indexed below, so at least nine lines are needed.
    ASSERT_GT(magnitude.size(), 8u);
    EXPECT_NEAR(magnitude[8], 0.5, 1e-5) << "the 250 Hz line measured at 8 kHz";
    EXPECT_NEAR(frequency[8], 250.0, 1e-9);

    // Once the new rate has given a spectrum, that one is written.
    ffttest::feed(bench, tsl::test::sine(8.0, 256, 0.25, 256 + 3 * 128), {64});
    ASSERT_TRUE(bench.isReadyForDisplay());
    ASSERT_TRUE(bench.writeDataToFile(dir_ / "after.mat"));
    const MatContent after = exporttest::readWithMatio(dir_ / "after.mat");
    EXPECT_EQ(after.numbers("after.Parameters.SampleRate"), std::vector<double> {16000.0});
    // The same samples are again eight cycles per block, but the bins are now 16000 / 256 = 62.5
    // Hz wide, so bin 8 lies at 500 Hz.
    EXPECT_NEAR(after.numbers("after.Data.Frequency")[8], 500.0, 1e-9);
    EXPECT_NEAR(after.numbers("after.Data.Magnitude")[8], 0.5, 1e-5);
}

// The device reports running totals. Binding takes their current state as the channel's zero, and
// the exports give what was added since.
TEST_F(FFTChannelExport, OpeningLinesTellWhatTheInputLostSinceTheChannelWasBound)
{
    // Device, input and bench each get the address of the one before, so they are declared in this
    // order and destroyed in reverse.
    ZEVODeviceChannelTestOwner device;
    // Lost before the channel was bound: not the channel's.
    device.reportedLosses.engineBlocks = 1;
    device.reportedLosses.engineFrames = 100;
    ZEVODeviceChannel input(&device, device.id, 1, true);
    ffttest::RecordingWindow window;
    ZEVOFFTDataChannel bench(&window, 0);
    setUpBench(bench);
    // From here on the one block and 100 frames already counted are left out of the channel's
    // losses.
    bench.setSourceChannel(&input);

    ASSERT_TRUE(bench.writeDataToFile(dir_ / "clean.txt"));
    ASSERT_TRUE(bench.writeDataToFile(dir_ / "clean.mat"));
    for (const std::string& line : exporttest::readLines(dir_ / "clean.txt"))
        EXPECT_EQ(line.find("Lost Frames"), std::string::npos) << "nothing lost, nothing said";
    // A nullptr means that the field is not in the file: without a loss it is left out, not
    // written as 0.
    EXPECT_EQ(exporttest::readWithMatio(dir_ / "clean.mat").array("clean.Parameters.LostFrames"), nullptr);

    // Two refused blocks of 2048 frames and one clock slip of 640.
    device.reportedLosses.engineBlocks += 2;
    device.reportedLosses.engineFrames += 4096;
    device.reportedLosses.clockSlips = 1;
    // Lost Frames adds both kinds, 4096 + 640 = 4736, and Overruns adds their events, 2 + 1 = 3.
    device.reportedLosses.clockSlippedFrames = 640;
    ASSERT_TRUE(bench.writeDataToFile(dir_ / "lossy.txt"));
    ASSERT_TRUE(bench.writeDataToFile(dir_ / "lossy.mat"));
    const std::vector<std::string> lines = exporttest::readLines(dir_ / "lossy.txt");
    const auto module = std::find(lines.begin(), lines.end(), "Module Name:\tFFT Analyzer 1");
    ASSERT_NE(module, lines.end());
    // Ensures that three lines follow the module name before they are indexed. The loss lines
    // belong to the module part, ahead of the empty line that ends it.
    ASSERT_LT(module + 3, lines.end());
    EXPECT_EQ(module[1], "Lost Frames:\t4736");
    EXPECT_EQ(module[2], "Overruns:\t3");
    EXPECT_EQ(module[3], "");
    const MatContent mat = exporttest::readWithMatio(dir_ / "lossy.mat");
    EXPECT_EQ(mat.numbers("lossy.Parameters.LostFrames"), std::vector<double> {4736});
    EXPECT_EQ(mat.numbers("lossy.Parameters.Overruns"), std::vector<double> {3});

    // A capture keeps what its channel had lost when it was taken.
    const std::unique_ptr<ZEVODataChannel> capture = bench.copy();
    // The bound channel goes on to 5196 + 640 - 100 = 5736, while the copy must stay at its old
    // figure and not ask the device again.
    device.reportedLosses.engineFrames += 1000;
    EXPECT_EQ(capture->inputLosses().lostFrames(), 4736u);
    EXPECT_EQ(bench.inputLosses().lostFrames(), 5736u);
}
