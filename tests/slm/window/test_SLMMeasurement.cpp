// The meter measuring a sine the loopback device plays back: its levels
// against the closed form, its audio recording read with libsndfile and its
// measurement history read with Python.
#include "SLMWindowFixture.h"

#include "ShellCommand.h"
#include "TempDir.h"
#include "ZEVOAudioFile.h"
#include "ZEVOFactoryCalibrationData.h"
#include "ZEVOQuartzSLMView.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDial>

#include <cmath>
#include <sstream>

using namespace tsl::test;

namespace {

constexpr const char* kReference = "tests/slm/slm_reference.py";

class SLMMeasurement : public SLMWindowFixture {
protected:
    // The loopback's sine: amplitude 0.5, 1 kHz at 48 kHz.
    void play()
    {
        playSine(loop, 1);
        startWithDevice(window);
        ASSERT_TRUE(window->toolIsRunning());
    }
    double elapsed() const { return window->liveLevelChannel()->readings().elapsedTime; }
    void chooseFileFormat(int item)
    {
        window->audioFileFormatPopup()->setCurrentIndex(item);
        emit window->audioFileFormatPopup()->activated(item);
    }
    // Records the input into `path` for the typed length, by the window's
    // box, and waits for the recording's end.
    void recordInto(ChosenPathPanels& panels, const std::string& path, const char* seconds)
    {
        type(window->audioFileLengthText(), seconds);
        window->audioFileLengthTextAction();
        window->captureInputSignalCheckbox()->setChecked(true);
        panels.paths = {path};
        window->captureInputSignalCheckboxAction();
        // A short recording may already have ended on a busy worker; the box
        // stays on until the main thread completes the end, and goes off at
        // once when the file could not be made.
        ASSERT_TRUE(window->isRecordingToAudioFile() || window->captureInputSignalCheckbox()->isChecked()) << path;
        // The end is reached on the worker and completed here.
        ASSERT_TRUE(
            waitFor([&] { return !window->captureInputSignalCheckbox()->isChecked(); }, std::chrono::seconds(60)))
            << path;
    }
};

} // namespace

TEST_F(SLMMeasurement, AFlatFastMeterReadsTheSinesRmsAndPeakLevels)
{
    play();
    ASSERT_TRUE(waitFor([&] { return elapsed() > 2.0; }, std::chrono::seconds(60)));
    const ZEVOSLMDataChannel::Readings r = window->liveLevelChannel()->readings();
    // The input's full scale is its sensitivity in its unit.
    const double a = 0.5 * loop->getChannelAtIndex(0, true)->sensitivity();
    const double lp = 20.0 * std::log10(a / std::sqrt(2.0));
    EXPECT_NEAR(r.soundLevel, lp, 0.05);
    EXPECT_NEAR(r.soundLevelPeak - r.soundLevel, 20.0 * std::log10(std::sqrt(2.0)), 0.05);
    EXPECT_NEAR(r.equivalentSoundLevel, lp, 0.05);
    // The reports reach the main thread and the read-out shows them.
    ASSERT_TRUE(waitFor([&] { return window->drawnReports() > 10; }, std::chrono::seconds(30)));
    pump(std::chrono::milliseconds(300));
    char shown[32];
    std::snprintf(shown, sizeof shown, "%3.1f", window->liveLevelChannel()->readings().soundLevel);
    EXPECT_EQ(window->slmTextView()->soundLevelString(), shown);
}

TEST_F(SLMMeasurement, RecordsTheInputForItsLengthInEachFormat)
{
    loop->setNominalSampleRate(44100.0);
    deliverNotices();
    window->devicePropertiesChanged();
    ASSERT_EQ(loop->nominalSampleRate(), 44100.0);
    ChosenPathPanels panels;
    TempDir dir;
    // The loopback's first blocks are silent: each recording begins, by its
    // box, once the sine is there.
    play();
    ASSERT_TRUE(
        waitFor([&] { return window->liveLevelChannel()->readings().soundLevel > -60.0; }, std::chrono::seconds(60)));
    struct Case {
        int format;
        int resolution;
        const char* name;
        const char* subtype;
        int bits;
    };
    for (const Case& c : {Case {0, 0, "a16.aif", "PCM_16", 16}, Case {0, 1, "a24.aif", "PCM_24", 24},
                          Case {1, 0, "w16.wav", "PCM_16", 16}, Case {1, 1, "w24.wav", "PCM_24", 24}}) {
        const std::string path = dir.path() + "/" + c.name;
        chooseFileFormat(c.format);
        window->audioFileResolutionPopup()->setCurrentIndex(c.resolution);
        emit window->audioFileResolutionPopup()->activated(c.resolution);
        ASSERT_NO_FATAL_FAILURE(recordInto(panels, path, "0.5"));
        EXPECT_EQ(window->recordingLength().samplesToRecord(), 22050u);
        EXPECT_FALSE(window->isRecordingToAudioFile());
        EXPECT_TRUE(window->toolIsRunning()) << "the meter measures on";

        const CommandResult read =
            runReferenceScript(kReference, "recording " + shellQuote(path) + " 44100 918.75 " + std::to_string(c.bits));
        ASSERT_EQ(read.exitCode, 0) << read.output;
        std::istringstream fields(read.output);
        long frames = 0;
        int rate = 0;
        std::string subtype;
        double residual = 0.0;
        double amplitude = 0.0;
        fields >> frames >> rate >> subtype >> residual >> amplitude;
        EXPECT_EQ(frames, 22050) << c.name;
        EXPECT_EQ(rate, 44100) << c.name;
        EXPECT_EQ(subtype, c.subtype) << c.name;
        EXPECT_LE(residual, 1.0) << c.name << ": steps of the resolution off the sine";
        EXPECT_NEAR(amplitude, 0.5, 1e-3) << c.name;
    }
    EXPECT_EQ(panels.requests, (std::vector<std::string> {"aif", "aif", "wav", "wav"}));
}

// A WAVE recording of an accelerometer's input carries the accelerometer's
// identification record; other files and other inputs carry none.
TEST_F(SLMMeasurement, AnAccelerometersWaveRecordingCarriesItsIdentificationRecord)
{
    loop->setDeviceInputName(ZEVOFactoryCalibrationData::kAccelerometer);
    loop->setEmbeddedCalibrationRecord(
        ZEVOFactoryCalibrationData::accelerometerRecord("333D01 A0123453600070000240305"));
    const std::string record = loop->getTMS333D01WaveChunkData();
    ASSERT_FALSE(record.empty());
    ChosenPathPanels panels;
    TempDir dir;
    play();
    struct Case {
        int format;
        const char* name;
        bool accelerometer;
        bool carriesRecord;
    };
    for (const Case& c :
         {Case {1, "accel.wav", true, true}, Case {0, "accel.aif", true, false}, Case {1, "plain.wav", false, false}}) {
        if (!c.accelerometer)
            loop->setDeviceInputName("");
        const std::string path = dir.path() + "/" + c.name;
        chooseFileFormat(c.format);
        ASSERT_NO_FATAL_FAILURE(recordInto(panels, path, "0.1"));
        const auto file = ZEVOAudioFile::initWithAudioFileURL(path);
        ASSERT_TRUE(file->isOpenForReading()) << c.name;
        EXPECT_EQ(file->fileSampleLength(), 4800) << c.name;
        EXPECT_EQ(file->chunk(ZEVOTransducerWaveChunkID), c.carriesRecord ? std::optional(record) : std::nullopt)
            << c.name;
    }
}

TEST_F(SLMMeasurement, TheHistoryHoldsARowAboutEveryTenthOfASecondForItsLength)
{
    ChosenPathPanels panels;
    TempDir dir;
    const std::string path = dir.path() + "/run.txt";
    panels.paths = {path};
    type(window->audioFileLengthText(), "1.5");
    window->audioFileLengthTextAction();
    window->captureMeasurementsCheckbox()->setChecked(true);
    play();
    EXPECT_TRUE(window->isRecordingToMeasurementFile());
    ASSERT_TRUE(waitFor([&] { return !window->isRecordingToMeasurementFile() && !panels.alerts.empty(); },
                        std::chrono::seconds(60)));
    EXPECT_FALSE(window->captureMeasurementsCheckbox()->isChecked());
    EXPECT_EQ(panels.requests, std::vector<std::string> {"txt"});
    const CommandResult read = runReferenceScript(kReference, "history " + shellQuote(path));
    ASSERT_EQ(read.exitCode, 0) << read.output;
    std::istringstream fields(read.output);
    int head = 0;
    int rows = 0;
    double spacing = 0.0;
    double lp = 0.0;
    std::string wellFormed;
    fields >> head >> rows >> spacing >> lp >> wellFormed;
    EXPECT_EQ(head, 16);
    EXPECT_GE(rows, 13) << "1.5 s at a report a little over each 0.1 s";
    EXPECT_LE(rows, 16);
    EXPECT_NEAR(spacing, 0.107, 0.05);
    EXPECT_EQ(wellFormed, "True");
    const double a = 0.5 * loop->getChannelAtIndex(0, true)->sensitivity();
    EXPECT_NEAR(lp, 20.0 * std::log10(a / std::sqrt(2.0)), 1.0) << "the first rows rise to it";

    // A cancelled panel starts no history and turns its box off.
    window->toggleAnalyzer(nullptr);
    window->captureMeasurementsCheckbox()->setChecked(true);
    panels.paths.clear();
    startWithDevice(window);
    EXPECT_FALSE(window->isRecordingToMeasurementFile());
    EXPECT_FALSE(window->captureMeasurementsCheckbox()->isChecked());
}

TEST_F(SLMMeasurement, ControlsMovedWhileTheWorkerReportsNeitherBlockNorTear)
{
    ChosenPathPanels panels;
    TempDir dir;
    panels.paths = {dir.path() + "/busy.txt"};
    window->captureMeasurementsCheckbox()->setChecked(true);
    play();
    ASSERT_TRUE(waitFor([&] { return window->drawnReports() > 2; }, std::chrono::seconds(60)));
    const std::uint64_t before = window->drawnReports();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (int i = 0; std::chrono::steady_clock::now() < until; ++i) {
        // The slider turns, the scale and the level type change, the
        // percentile moves: each redraws from the main thread while the
        // worker reports and appends history rows.
        window->maxValueSlider()->setValue((i * 37) % 1000);
        window->verticalScalePopup()->setCurrentIndex(i % 14);
        window->verticalScalePopupAction();
        window->soundLevelTypeRadioButtons()->button(i % 3)->setChecked(true);
        window->soundLevelTypeRadioButtonsAction();
        window->setPercentileValue(i % 101);
        window->setDisplayDataTypeSelection(0);
        window->displayDataTypeSegControlAction();
        pump(std::chrono::milliseconds(5));
    }
    EXPECT_GT(window->drawnReports(), before + 5) << "the worker's reports still arrive";
    EXPECT_TRUE(window->toolIsRunning());
    window->runAnalyzerToolbarItem()->trigger();
    EXPECT_FALSE(window->toolIsRunning());
    EXPECT_FALSE(window->isRecordingToMeasurementFile());
    EXPECT_GT(window->history().rows(), 10u);
}
