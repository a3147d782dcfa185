// The spectrogram channel's export, read back by readers we did not write:
// the MAT-file by matio and by scipy (structure and field order, classes,
// the matrix's dimensions and its column-major order against the channel's
// own value queries), the text file line by line.
#include "ChannelExportTestSupport.h"
#include "TempDir.h"
#include "TestSignals.h"

#include "../model/channels/SpectrogramTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

using exporttest::charLine;
using exporttest::MatContent;
using exporttest::structLine;
using tsl::test::TempDir;

namespace {

// Formats a number to seven significant digits, without trailing zeros: 12800 gives "12800" and 0
// gives "0". The expected text rows are built with it, so it has to agree with the writer's format
// character for character.
std::string g7(double x)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%1.7g", x);
    return buf;
}

// Builds one expected layout line for a numeric array, such as "history.Data.Magnitude single
// 129x4". The form must match what MatContent::layout() yields, since the two are compared as
// strings.
std::string arrayLine(const std::string& name, const std::string& cls, std::size_t rows, std::size_t columns)
{
    return name + " " + cls + " " + std::to_string(rows) + "x" + std::to_string(columns);
}

// 4 columns of 129 lines, wrapped by 6 blocks of noise: a microphone in
// pascals on the dB scale with the RMS level.
void setUpHistory(ZEVOSpectrogramDataChannel& channel)
{
    spectest::configure(channel, 4);
    channel.setLabel("Mic");
    channel.setDeviceName("Fixed Device");
    channel.setDeviceUID("FixedUID");
    channel.setDeviceUnitLabel("V");
    channel.setChannelUnitLabel("Pa");
    channel.setTransducerSensitivity(0.05);
    channel.setDBReference(2e-5f);
    channel.setLevelType(ZEVOFFTDataChannel::LevelRMS);
    // Six blocks of N samples go into a history of four columns, so the oldest spectra are
    // overwritten. The arguments are fixed, which lets two channels be filled by the same recipe.
    ffttest::feed(channel, tsl::test::gaussianNoise(6 * spectest::N, 0.2, 5), {spectest::N});
    ASSERT_EQ(channel.numberOfSpectra(), 4);
    // A start index other than 0 shows that the history has wrapped. Without this, a writer that
    // copied the columns in storage order instead of time order could still pass.
    ASSERT_NE(channel.firstSpectrumIndex(), 0);
}

// The order counts: the names are joined with commas and compared with the field list of the
// "Parameters" structure, so a new or moved field has to be entered here at its exact place.
const std::vector<std::string> kParameters = {"ProjectName",
                                              "ModuleType",
                                              "ModuleName",
                                              "DeviceName",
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
                                              "Overlap",
                                              "TimeResolution"};

// Supplies the project name that the exports are expected to carry, and a temporary directory for
// each test. The recorder is a member, so it stays alive while the test body writes its files.
class SpectrogramExport : public ::testing::Test {
protected:
    void SetUp() override { delegate_.project = "Bench Project"; }

    tsl::test::ZVOMainWindowControllerRecorder delegate_;
    TempDir dir_;
};

} // namespace

TEST_F(SpectrogramExport, TheMatFileHoldsTheHistoryAsAFrequencyByTimeMatrix)
{
    // The window is declared before the channel that is given its address, so it is destroyed
    // after that channel.
    spectest::DrainingWindow window;
    ZEVOSpectrogramDataChannel history(&window, 0);
    setUpHistory(history);
    // The same history on a logarithmic axis, linear: line 0 is left out.
    ZEVOSpectrogramDataChannel logarithmic;
    setUpHistory(logarithmic);
    // The scale types change after the samples have been fed, so what differs from the first
    // channel is the way the history is presented, not the signal.
    logarithmic.setHorizontalScaleType(ZEVOFFTDataChannel::AxisLogarithmic);
    logarithmic.setVerticalScaleType(ZEVOFFTDataChannel::ScaleLinear);

    const std::string path = dir_ / "history.mat";
    const std::string logPath = dir_ / "log.mat";
    ASSERT_TRUE(history.writeDataToFile(path));
    ASSERT_TRUE(logarithmic.writeDataToFile(logPath));
    // Both files are handed over in one call, and the result is looked up by path.
    const auto scipy = exporttest::readWithScipy(std::vector<std::string> {path, logPath});

    std::string names;
    for (const std::string& n : kParameters)
        names += (names.empty() ? "" : ",") + n;
    // The expected tree, parents before their fields and in file order. Text fields are compared
    // by content, numeric ones by class and size here and by value further down. The sensitivity
    // of 0.05 V/Pa reads 50.00000075 mV/Pa because 0.05 in single precision is about
    // 0.05000000075.
    const std::vector<std::string> layout {
        structLine("history", "Parameters,Data"),
        structLine("history.Parameters", names),
        charLine("history.Parameters.ProjectName", "Bench Project"),
        charLine("history.Parameters.ModuleType", "Spectrogram"),
        charLine("history.Parameters.ModuleName", "Spectrogram 1"),
        charLine("history.Parameters.DeviceName", "Fixed Device"),
        charLine("history.Parameters.DeviceUniqueID", "FixedUID"),
        charLine("history.Parameters.ChannelLabel", "Mic"),
        charLine("history.Parameters.Units", "dB SPL rms re 20 uPa"),
        charLine("history.Parameters.Sensitivity", "50.00000075 mV/Pa"),
        charLine("history.Parameters.FrequencyWeighting", "Flat"),
        arrayLine("history.Parameters.SampleRate", "double", 1, 1),
        arrayLine("history.Parameters.SamplePeriod", "double", 1, 1),
        arrayLine("history.Parameters.DecimationFactor", "uint32", 1, 1),
        charLine("history.Parameters.DigitalAntialiasing", "ON"),
        arrayLine("history.Parameters.FFTLength", "uint32", 1, 1),
        charLine("history.Parameters.Guardbanding", "OFF"),
        arrayLine("history.Parameters.SpectralLines", "uint32", 1, 1),
        arrayLine("history.Parameters.FrequencyResolution", "single", 1, 1),
        arrayLine("history.Parameters.FFTTimeRecordLength", "single", 1, 1),
        charLine("history.Parameters.Window", "Uniform (Rect)"),
        charLine("history.Parameters.Averaging", "None"),
        arrayLine("history.Parameters.Averages", "uint32", 1, 1),
        arrayLine("history.Parameters.Overlap", "single", 1, 1),
        arrayLine("history.Parameters.TimeResolution", "double", 1, 1),
        structLine("history.Data", "Frequency,Time,Magnitude"),
        arrayLine("history.Data.Frequency", "single", 129, 1),
        arrayLine("history.Data.Time", "single", 1, 4),
        arrayLine("history.Data.Magnitude", "single", 129, 4),
    };

    const MatContent matio = exporttest::readWithMatio(path);
    const MatContent scipyRead = scipy.count(path) ? scipy.at(path) : MatContent {"scipy gave nothing", {}, {}};
    // The pairs hold pointers, so both results go through the same checks without being copied.
    for (const auto& [reader, m] : {std::pair {"matio", &matio}, std::pair {"scipy", &scipyRead}}) {
        SCOPED_TRACE(reader);
        ASSERT_EQ(m->error, "");
        exporttest::expectHeaderLine(m->header);
        EXPECT_EQ(m->layout(), layout);
        EXPECT_EQ(m->numbers("history.Parameters.FFTLength"), std::vector<double> {256});
        // A transform of 256 samples gives 256 / 2 + 1 = 129 lines, from 0 Hz up to half the
        // sample rate.
        EXPECT_EQ(m->numbers("history.Parameters.SpectralLines"), std::vector<double> {129});
        EXPECT_EQ(m->numbers("history.Parameters.TimeResolution"), std::vector<double> {spectest::hop});
        const std::vector<double> frequency = m->numbers("history.Data.Frequency");
        ASSERT_EQ(frequency.size(), 129u);
        // The spacing is 25600 / 256 = 100 Hz, so the last line, k = 128, lies at 12800 Hz.
        for (std::size_t k = 0; k < 129; ++k)
            EXPECT_EQ(frequency[k], float(k) * 100.0f) << k;
        // The time axis starts at 0 for the oldest spectrum kept, however many were overwritten
        // before it, and advances by one hop per column.
        EXPECT_EQ(m->numbers("history.Data.Time"),
                  (std::vector<double> {0, float(spectest::hop), float(2 * spectest::hop), float(3 * spectest::hop)}));
        // Element (k, j) at k + 129 j: line k of the spectrum at offset j.
        const std::vector<double> magnitude = m->numbers("history.Data.Magnitude");
        ASSERT_EQ(magnitude.size(), 129u * 4);
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 129; ++k)
                ASSERT_EQ(magnitude[k + 129 * j], history.zDataValueAtXIndex(j, k)) << k << "," << j;
    }
    // Compares the complete arrays of both readers, including the parameters whose values are not
    // checked one by one above.
    EXPECT_EQ(matio.arrays, scipyRead.arrays);

    const MatContent log = exporttest::readWithMatio(logPath);
    const std::vector<double> magnitude = log.numbers("log.Data.Magnitude");
    ASSERT_EQ(magnitude.size(), 129u * 4);
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(magnitude[129 * j], 0.0) << j;
        // Row k is line k, which the queries of a logarithmic axis name k − 1.
        for (int k = 1; k < 129; ++k)
            ASSERT_EQ(magnitude[k + 129 * j], logarithmic.zDataValueAtXIndex(j, k - 1)) << k << "," << j;
    }
    EXPECT_EQ(log.numbers("log.Data.Frequency").size(), 129u);
}

TEST_F(SpectrogramExport, TextFilesListTheVisibleLinesAndTheMatFileAllOfThem)
{
    spectest::DrainingWindow window;
    ZEVOSpectrogramDataChannel history(&window, 0);
    setUpHistory(history);
    // Guardbanding is switched on after the history is filled, so the stored spectra are the same
    // and the number of visible lines changes.
    history.setGuardbanding(true);
    ASSERT_EQ(history.numberOfVisibleSpectralLines(), 100u);
    ASSERT_TRUE(history.writeDataToFile(dir_ / "guard.txt"));
    ASSERT_TRUE(history.writeDataToFile(dir_ / "guard.mat"));

    std::vector<std::string> lines = exporttest::readLines(dir_ / "guard.txt");
    ASSERT_FALSE(lines.empty());
    exporttest::expectHeaderLine(lines.front());
    // The first line is checked by its own helper and then removed, so that the remaining lines
    // can be compared with head index by index.
    lines.erase(lines.begin());
    // The micro sign as its two UTF-8 bytes.
    const std::string micro = "\xC2\xB5";
    // The units are worded differently from the MAT-file: here "rms" comes last, there it stands
    // before "re". The odd decimals are single-precision rounding: 1 / 25600 s prints as
    // 39.06249913 µs rather than 39.0625, and 0.01 s as 9.99999978 ms.
    const std::vector<std::string> head {"Project Name:\tBench Project",
                                         "Module Type:\tSpectrogram",
                                         "Module Name:\tSpectrogram 1",
                                         "",
                                         "Device:\tFixed Device",
                                         "Device Unique ID:\tFixedUID",
                                         "Channel Label:\tMic",
                                         "Units:\tdB SPL re 20 uPa rms",
                                         "Sensitivity:\t50.00000075 mV/Pa",
                                         "Frequency Weighting:\tFlat",
                                         "Sample Rate:\t25.60000000 kHz",
                                         "Sample Period:\t39.06249913 " + micro + "s",
                                         "Decimation Factor:\t1",
                                         "Digital Antialiasing:\tON",
                                         "FFT Length:\t256",
                                         "Guardbanding:\tON",
                                         "Spectral Lines:\t101",
                                         "Frequency Resolution:\t100.00000000 Hz",
                                         "FFT Time Record Length:\t9.99999978 ms",
                                         "Window:\tUniform (Rect)",
                                         "Averaging:\tNone",
                                         "Averages:\t0",
                                         "Overlap:\t0.00000000  %",
                                         "Time Resolution:\t9.99999978 ms",
                                         "",
                                         "Frequency\tMagnitude"};
    // The 26 lines of head and 101 data rows make 127. The size is asserted first because the
    // comparisons below index into lines.
    ASSERT_EQ(lines.size(), head.size() + 101);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + head.size()), head);
    // Each row holds the frequency and then that line's value in each of the four spectra, with
    // tabs between. Row 3 therefore begins with "300".
    for (int k = 0; k <= 100; ++k) {
        std::string row = g7(float(k) * 100.0f);
        for (int j = 0; j < 4; ++j)
            row += "\t" + g7(history.zDataValueAtXIndex(j, k));
        EXPECT_EQ(lines[head.size() + k], row) << k;
    }

    const MatContent m = exporttest::readWithMatio(dir_ / "guard.mat");
    ASSERT_EQ(m.error, "");
    // Guardbanding limits the rows of the text file but not the MAT-file's arrays, which keep 129
    // lines although the SpectralLines parameter says 101.
    EXPECT_EQ(m.numbers("guard.Data.Frequency").size(), 129u);
    EXPECT_EQ(m.numbers("guard.Data.Magnitude").size(), 129u * 4);
    EXPECT_EQ(m.numbers("guard.Parameters.SpectralLines"), std::vector<double> {101});

    // On a logarithmic axis line 0's values are written as 0.
    history.setHorizontalScaleType(ZEVOFFTDataChannel::AxisLogarithmic);
    ASSERT_TRUE(history.writeDataToFile(dir_ / "log.txt"));
    const std::vector<std::string> log = exporttest::readLines(dir_ / "log.txt");
    // The header line was not removed from this list, so the first data row is at 1 + 26 = 27. It
    // holds the frequency 0 and four zero magnitudes.
    EXPECT_EQ(log[1 + head.size()], "0\t0\t0\t0\t0");
}
