// A spectrogram driven only by tessaline-script through the real
// application: a tone on the loopback (at half gain) that changes its
// frequency while the history runs, exported and read with scipy: each
// spectrum's peak on the tone's line at its level, the time axis in steps
// of the time between spectra.

#include "ScriptedApplication.h"

#include "LoopbackSettings.h"

#include <gtest/gtest.h>

#include <QString>
#include <QThread>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

class SpectrogramScripts : public ScriptedApplication {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(SPECTROGRAM_PLUGIN_PATH))
            GTEST_SKIP() << "the Spectrogram plug-in is not built";
        tsl::Dictionary settings;
        settings[tsl::kLoopbackGainKey] = tsl::Value(0.5);
        settings["SpectrogramDefaultWindowTypeKey"] = tsl::Value("Flat Top");
        ASSERT_NO_FATAL_FAILURE(writeSettingsFile(settings));
        ScriptedApplication::SetUp();
    }
};

struct Column {
    int row = 0;
    double magnitude = 0.0;
};

struct ReadHistory {
    double resolution = 0.0;
    double step = 0.0;
    int spectra = 0;
    double sensitivity = 0.0;
    double timeError = 0.0;
    std::vector<Column> columns;
    std::string output;
};

ReadHistory readHistory(const std::string& mat)
{
    const tsl::test::CommandResult read =
        tsl::test::runReferenceScript("tests/spectrogram/read_spectrogram_mat.py", tsl::test::shellQuote(mat));
    EXPECT_EQ(read.exitCode, 0) << read.output;
    ReadHistory h;
    h.output = read.output;
    std::istringstream in(read.output);
    in >> h.resolution >> h.step >> h.spectra >> h.sensitivity >> h.timeError;
    for (Column c; in >> c.row >> c.magnitude;)
        h.columns.push_back(c);
    return h;
}

} // namespace

TEST_F(SpectrogramScripts, AToneThatChangesItsFrequencyShowsOnItsLineAtItsLevelInEverySpectrum)
{
    ASSERT_EQ(script({"make", "spectrograms"}).status, 0);
    ASSERT_EQ(script({"route", "spectrograms[1]", "FromChannel", "devices[1].inputChannels[1]"}).out, "true\n");
    ASSERT_EQ(script({"get", "devices[1]", "nominalSampleRate"}).out, "48000\n");
    ASSERT_EQ(script({"make", "sineGenerators"}).status, 0);
    for (const auto& [key, value] :
         {std::pair {"sampleRate", "48000"}, std::pair {"frequency", "1000"}, std::pair {"amplitude", "0.5"}})
        ASSERT_EQ(script({"set", "sineGenerators[1]", key, value}).status, 0) << key;
    ASSERT_EQ(script({"route", "sineGenerators[1]", "ToChannel", "devices[1].outputChannels[1]"}).out, "true\n");
    ASSERT_EQ(script({"set", "devices[1]", "running", "true"}).status, 0);
    // The loopback's first cycles come back silent: the tone is heard once
    // the device has run a while.
    QThread::msleep(500);
    ASSERT_EQ(script({"start", "spectrograms[1]"}).out, "true\n");
    QThread::msleep(1000);
    ASSERT_EQ(script({"set", "sineGenerators[1]", "frequency", "3000"}).status, 0);
    QThread::msleep(2000);
    ASSERT_EQ(script({"stop", "spectrograms[1]"}).out, "true\n");
    const std::string mat = exportMat("spectrograms[1]", "history");
    ASSERT_FALSE(mat.empty());

    const ReadHistory h = readHistory(mat);
    ASSERT_GT(h.resolution, 0.0) << h.output;
    ASSERT_GT(h.sensitivity, 0.0) << h.output;
    EXPECT_LT(h.timeError, 1e-5) << "Time in steps of " << h.step;
    // Three seconds of spectra, the first second at 1 kHz.
    ASSERT_GE(h.columns.size(), std::size_t(2.0 / h.step)) << h.step;
    ASSERT_EQ(int(h.columns.size()), h.spectra);
    const int low = int(std::lround(1000.0 / h.resolution));
    const int high = int(std::lround(3000.0 / h.resolution));
    // 0.5 played, half of it heard: 0.25 in full scale, in the input's
    // unit, flat-top peak level.
    const double level = 20.0 * std::log10(0.25 * h.sensitivity);
    std::size_t change = h.columns.size();
    for (std::size_t j = 0; j < h.columns.size(); ++j)
        if (h.columns[j].row != low) {
            change = j;
            break;
        }
    ASSERT_GT(change, 2u) << "some spectra at 1 kHz";
    ASSERT_LT(change + 5, h.columns.size()) << "some spectra at 3 kHz";
    // A sine generator glides to a new frequency (0.1 % of the way a
    // sample): the spectra of its first quarter second after the change,
    // and the one it began in, hold the glide.
    const std::size_t glide = std::size_t(std::ceil(0.25 / h.step));
    for (std::size_t j = 0; j < h.columns.size(); ++j) {
        if (j + 1 >= change && j < change + glide)
            continue;
        EXPECT_EQ(h.columns[j].row, j < change ? low : high) << "spectrum " << j;
        EXPECT_NEAR(h.columns[j].magnitude, level, 0.05) << "spectrum " << j;
    }
    EXPECT_TRUE(applicationIsServing());
}
