// The dosimeter recording its input and writing its measurement history
// while it measures the loopback's sine: the recording's exact length read
// back with libsndfile, the history's own end, rows and header read with
// Python, and what closing, a new source and a cancelled panel leave.
#include "ChosenPathPanels.h"
#include "DosimeterWindowFixture.h"

#include "KeyedUnarchiver.h"
#include "ShellCommand.h"
#include "TempDir.h"
#include "ToolArchiveFiles.h"
#include "ZEVOAudioFile.h"
#include "ZEVODeviceChannel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace tsl::test;

namespace {

// Run with the word recording or history and a quoted path. It prints its results as plain words
// parted by spaces, which the two readers below take by position, so the script's order and theirs
// must change together.
constexpr const char* kReference = "tests/dosimeter/dosimeter_reference.py";

// The zeros stay when the script prints nothing, so an unreadable file can't match an expected
// length or rate.
struct Recording {
    long frames = 0;
    int rate = 0;
    std::string subtype;
};

// Fields in the order the script prints them. wellFormed is text because Python prints a bool as
// True or False, which >> into a C++ bool would not accept by default.
struct History {
    int headerLines = 0;
    int rows = 0;
    double spacing = 0.0;
    double lastDose = 0.0;
    double lastElapsed = 0.0;
    std::string wellFormed;
};

// A file that can't be opened gives an empty string and no error, so it shows up as a difference
// in the comparison that uses it.
std::string textOf(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Fixes the device at 48 kHz so that a length in seconds gives a known frame count: 2 s are 96000
// frames, 3 s are 144000.
class DosimeterRecording : public DosimeterWindowFixture {
protected:
    void SetUp() override
    {
        DosimeterWindowFixture::SetUp();
        loop->setNominalSampleRate(48000.0);
        deliverNotices();
        // Input 1 in pascals, where the loopback's sine is loud enough to
        // give a dose.
        ZEVODeviceChannel* input = loop->getChannelAtIndex(0, true);
        input->setChannelUnitLabel("Pa");
        input->setSensitivity(0.5);
        // Told once, after the rate, the unit and the sensitivity are all set, so the window takes
        // them up together.
        window->deviceParametersChanged();
    }

    void play()
    {
        playSine(loop, 1);
        startWithDevice(window);
        // A failed ASSERT leaves play() but not the test that called it, which then goes on with a
        // stopped tool.
        ASSERT_TRUE(window->toolIsRunning());
    }
    // setText() doesn't count as finished editing in Qt, so the field's action is called by hand.
    // The text is in seconds and may have a fraction.
    void setLength(const char* seconds)
    {
        window->audioFileLengthText()->setText(QLatin1String(seconds));
        window->audioFileLengthTextAction();
    }
    // A box the user clicks while the tool runs.
    static void click(QCheckBox* box, bool on)
    {
        // setChecked() changes the state without emitting clicked, so the signal is sent by hand.
        // Setting the box alone, as the closing test does before the start, leaves the capture to
        // begin with the tool.
        box->setChecked(on);
        emit box->clicked(on);
    }
    static Recording readRecording(const std::string& path)
    {
        const CommandResult read = runReferenceScript(kReference, "recording " + shellQuote(path));
        // A failing script is reported with its output, and the parsing still runs, leaving
        // defaults for whatever is missing.
        EXPECT_EQ(read.exitCode, 0) << read.output;
        Recording r;
        std::istringstream(read.output) >> r.frames >> r.rate >> r.subtype;
        return r;
    }
    static History readHistory(const std::string& path)
    {
        const CommandResult read = runReferenceScript(kReference, "history " + shellQuote(path));
        EXPECT_EQ(read.exitCode, 0) << read.output;
        History h;
        std::istringstream(read.output) >> h.headerLines >> h.rows >> h.spacing >> h.lastDose >> h.lastElapsed
            >> h.wellFormed;
        return h;
    }

    // Answers the save panels from paths, in the order they are asked for. With paths left empty a
    // panel counts as cancelled.
    ChosenPathPanels panels;
    // Lives until the fixture is destroyed, after TearDown() has closed the windows, so files
    // still being written keep their directory.
    TempDir dir;
};

} // namespace

TEST_F(DosimeterRecording, ARecordingHoldsExactlyItsLengthInFrames)
{
    play();
    setLength("2");
    EXPECT_EQ(window->recordingLength().samplesToRecord(), 96000u);
    // The popup's row 0 is 16 bits and row 1 is 24 bits. Both go through one running tool, so the
    // second pass also shows that a recording can follow a finished one.
    const struct {
        int resolution;
        const char* name;
        const char* subtype;
    } cases[] = {{0, "r16.aif", "PCM_16"}, {1, "r24.aif", "PCM_24"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.path() + "/" + c.name;
        window->audioFileResolutionPopup()->setCurrentIndex(c.resolution);
        // setCurrentIndex() doesn't emit activated, the signal for a user's choice, so it is sent
        // by hand.
        emit window->audioFileResolutionPopup()->activated(c.resolution);
        panels.paths = {path};
        click(window->captureInputSignalCheckbox(), true);
        ASSERT_TRUE(window->isRecordingToAudioFile() || window->captureInputSignalCheckbox()->isChecked());
        // The end is reached on the worker and completed on the main thread.
        ASSERT_TRUE(
            waitFor([&] { return !window->captureInputSignalCheckbox()->isChecked(); }, std::chrono::seconds(60)));
        EXPECT_FALSE(window->isRecordingToAudioFile());
        EXPECT_TRUE(window->toolIsRunning()) << "the dose is measured on";
        const Recording r = readRecording(path);
        // Equality and not a lower bound: the last buffer has to be cut where the length ends,
        // wherever that falls within it.
        EXPECT_EQ(r.frames, 96000);
        EXPECT_EQ(r.rate, 48000);
        EXPECT_EQ(r.subtype, c.subtype);
    }
    // One panel for each recording, both asking for aif because the format popup was left at its
    // default.
    EXPECT_EQ(panels.requests, (std::vector<std::string> {"aif", "aif"}));
}

// The recording and the history share the length, not the count: a history
// begun while a recording runs ends at its own length, after the
// recording's end, with a row for each report of its three seconds.
TEST_F(DosimeterRecording, AHistoryEndsByItselfAtItsOwnLengthWithTheGoldenHeader)
{
    play();
    setLength("3");
    // The order of the paths is the order of the clicks below: first the audio panel, then the
    // history's.
    panels.paths = {dir.path() + "/input.aif", dir.path() + "/history.txt"};
    click(window->captureInputSignalCheckbox(), true);
    // 72000 of the 144000 frames are 1.5 s, so the history starts halfway through and still has
    // about 1.5 s to run when the recording ends. The check between the two ends needs that gap.
    ASSERT_TRUE(waitFor([&] { return window->recordingLength().audioRecorded() >= 72000; }, std::chrono::seconds(60)));
    click(window->captureMeasurementsCheckbox(), true);
    ASSERT_TRUE(window->isRecordingToMeasurementFile());
    ASSERT_TRUE(waitFor([&] { return !window->captureInputSignalCheckbox()->isChecked(); }, std::chrono::seconds(60)));
    EXPECT_TRUE(window->isRecordingToMeasurementFile()) << "the recording's end is not the history's";
    ASSERT_TRUE(waitFor([&] { return !window->captureMeasurementsCheckbox()->isChecked(); }, std::chrono::seconds(60)));
    EXPECT_FALSE(window->isRecordingToMeasurementFile());
    EXPECT_TRUE(window->toolIsRunning());
    // Two files have ended by now but one alert was shown, so the recording's own end is silent.
    EXPECT_EQ(panels.alerts.size(), 1u) << "the user is told it was saved";
    EXPECT_EQ(readRecording(dir.path() + "/input.aif").frames, 144000);

    const History h = readHistory(dir.path() + "/history.txt");
    EXPECT_EQ(h.headerLines, 18);
    // At 0.107 s a report, 3 s give about 28 rows. The bounds leave room for timing: 26 rows are
    // one each 0.115 s, and 31 are one each 0.1 s with one at the very start.
    EXPECT_GE(h.rows, 26) << "3 s of reports a little over each 0.1 s";
    EXPECT_LE(h.rows, 31);
    EXPECT_NEAR(h.spacing, 0.107, 0.05);
    EXPECT_EQ(h.wellFormed, "True");
    EXPECT_GT(h.lastDose, 0.0);
    // The tool measured on after the last row, so the live dose can't be below it. The small
    // factor allows for rounding in the written number.
    EXPECT_LE(h.lastDose, window->liveDoseChannel()->noiseDose() * (1.0 + 1e-6));

    // The header, but for its first line (application, version and date)
    // and the device's identifier, which this run made.
    std::vector<std::string> lines;
    std::istringstream text(textOf(dir.path() + "/history.txt"));
    for (std::string line; std::getline(text, line) && lines.size() < 18;)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_THAT(lines[0], ::testing::StartsWith("Created by "));
    EXPECT_EQ(lines[5], "Device Unique ID:\t" + uid("Loop"));
    lines[5] = "Device Unique ID:\t<uid>";
    std::string header;
    // Starts at 1 to leave out the Created by line, so the golden file holds the other 17 lines.
    for (std::size_t i = 1; i < lines.size(); ++i)
        header += lines[i] + "\n";
    EXPECT_EQ(header, textOf(std::string(TESSALINE_SOURCE_DIR) + "/tests/dosimeter/window/golden/history_header.txt"));
}

TEST_F(DosimeterRecording, ClosingMidRecordingLeavesAValidFileAndASavedHistory)
{
    // A minute is far longer than the wait below, so it is the close that ends both files, not
    // their length.
    setLength("60");
    panels.paths = {dir.path() + "/input.aif", dir.path() + "/history.txt"};
    // Set with the tool stopped and without a click: both panels are met when play() starts it, so
    // the paths have to be there first.
    window->captureInputSignalCheckbox()->setChecked(true);
    window->captureMeasurementsCheckbox()->setChecked(true);
    play();
    ASSERT_TRUE(window->isRecordingToAudioFile());
    ASSERT_TRUE(window->isRecordingToMeasurementFile());
    // Five rows take a little over 0.5 s and 24000 frames are 0.5 s, so both files have content
    // before the close.
    ASSERT_TRUE(
        waitFor([&] { return window->history().rows() >= 5 && window->recordingLength().audioRecorded() >= 24000; },
                std::chrono::seconds(60)));
    // The window stays in the fixture's list, so TearDown() closes it a second time.
    window->closeModule(&delegate);

    const Recording r = readRecording(dir.path() + "/input.aif");
    EXPECT_GE(r.frames, 24000);
    // Fewer than the 2880000 frames of a full minute, which shows the recording was cut short.
    EXPECT_LT(r.frames, 60 * 48000);
    EXPECT_EQ(r.rate, 48000);
    const History h = readHistory(dir.path() + "/history.txt");
    EXPECT_EQ(h.headerLines, 18);
    EXPECT_GE(h.rows, 5);
    EXPECT_EQ(h.wellFormed, "True");
    EXPECT_TRUE(panels.alerts.empty()) << "closing asks nothing and tells only of a failure";
}

TEST_F(DosimeterRecording, ANewSourceEndsTheHistoryAndACancelledPanelBeginsNone)
{
    // Cancelled: the box goes off and nothing is written.
    window->captureMeasurementsCheckbox()->setChecked(true);
    // The box is already on, so the start itself asks for the path. play() also checks that the
    // tool runs despite the cancelled panel.
    play();
    EXPECT_FALSE(window->isRecordingToMeasurementFile());
    EXPECT_FALSE(window->captureMeasurementsCheckbox()->isChecked());
    window->toggleAnalyzer(window);
    EXPECT_TRUE(panels.alerts.empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    // A history of five minutes ends when the live source changes.
    const std::string path = dir.path() + "/history.txt";
    panels.paths = {path};
    // The cancelled panel switched the box off, so this start asks for nothing and the click below
    // begins the history.
    window->toggleAnalyzer(window);
    ASSERT_TRUE(window->toolIsRunning());
    click(window->captureMeasurementsCheckbox(), true);
    ASSERT_TRUE(window->isRecordingToMeasurementFile());
    ASSERT_TRUE(waitFor([&] { return window->history().rows() >= 3; }, std::chrono::seconds(60)));
    window->liveInputChannelPopup()->setCurrentIndex(1);
    window->liveInputChannelPopupAction();
    ASSERT_EQ(window->liveDoseChannel()->sourceChannel(), loop->getChannelAtIndex(1, true));
    EXPECT_FALSE(window->isRecordingToMeasurementFile());
    EXPECT_FALSE(window->captureMeasurementsCheckbox()->isChecked());
    // Counted from the start of the test: the cancelled panel added none and the ended history
    // one.
    EXPECT_EQ(panels.alerts.size(), 1u);
    const History h = readHistory(path);
    EXPECT_GE(h.rows, 3);
    EXPECT_EQ(h.wellFormed, "True");
}

TEST_F(DosimeterRecording, AProjectRestoresTheRecordingSettingsIntoControlsAndRecorder)
{
    window->audioFileFormatPopup()->setCurrentIndex(1);
    emit window->audioFileFormatPopup()->activated(1);
    window->audioFileResolutionPopup()->setCurrentIndex(0);
    emit window->audioFileResolutionPopup()->activated(0);
    setLength("2.5");
    ToolArchiveFiles files;
    tsl::KeyedUnarchiver unarchiver(files.archive(window));
    // show() puts the decoded window in the fixture's list, so it is closed with the others.
    ZEVODosimeterWinController* back = show(unarchiver.decodeOwnedObject<ZEVODosimeterWinController>("tool"));
    EXPECT_EQ(back->audioFileFormatPopup()->currentIndex(), 1);
    EXPECT_EQ(back->audioFileResolutionPopup()->currentIndex(), 0);
    EXPECT_EQ(back->audioFileLengthText()->text(), QStringLiteral("2.5"));
    // The popups and the recorder hold these settings separately, so both sides are checked: row 1
    // of the format is wav, row 0 of the resolution 16 bits.
    EXPECT_EQ(back->recorder().fileType(), "wav");
    EXPECT_EQ(back->recorder().bitsPerSample(), 16u);
    EXPECT_EQ(back->recordingLength().samplesToRecord(), 120000u) << "2.5 s at 48 kHz";
    // Both boxes were off when the window was archived, and decoding must not switch a capture on.
    EXPECT_FALSE(back->captureInputSignalCheckbox()->isChecked());
    EXPECT_FALSE(back->captureMeasurementsCheckbox()->isChecked());
}
