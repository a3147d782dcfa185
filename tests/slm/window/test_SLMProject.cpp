// The meter in a project: what it writes, in which order, what it reads
// back, and how it reads the archives of earlier releases.
#include "SLMWindowFixture.h"

#include "ArchiveClassRegistry.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ShellCommand.h"
#include "TempDir.h"
#include "ToolArchiveFiles.h"
#include "Version.h"
#include "ZEVOAudioFile.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>

#include <fstream>
#include <regex>
#include <sstream>

using namespace tsl::test;

namespace {

// The plug-in's file registers the class; the test compiles its sources.
const tsl::ArchiveClassRegistration<ZEVOSLMWinController> registration(ZEVOSLMWinController::kArchiveClassName);

// The tests share one path: setUpMeter gives the window settings unlike a new meter's, archive
// turns it into bytes, rewritten may edit those bytes to look like an older or incomplete project,
// and restore opens the result as a second window. The first window stays open, so a copy is
// compared with known values and not with itself.
class SLMProject : public SLMWindowFixture {
protected:
    // Decodes the object stored under "tool" and hands its ownership to show, which returns the
    // plain pointer used by the tests. The unarchiver ends with this call, while the window lives
    // on.
    ZEVOSLMWinController* restore(const tsl::Data& bytes)
    {
        tsl::KeyedUnarchiver unarchiver(bytes);
        return show(unarchiver.decodeOwnedObject<ZEVOSLMWinController>("tool"));
    }
    tsl::Data archive(const ZEVOSLMWinController* w) { return files_.archive(w); }
    std::string xmlOf(const tsl::Data& bytes) { return files_.xmlOf(bytes); }
    // The edits come in threes: the kind of element, the text to find and the text to put in its
    // place, as in "string", the current version, "1.1.0". The bytes passed in are left as they
    // are, so one archive can serve several cases.
    tsl::Data rewritten(const tsl::Data& bytes, const std::vector<std::string>& edits)
    {
        return files_.rewritten(bytes, edits);
    }

    // Nearly every value differs from what a new meter has, such as 2.3 s against 300 and scale
    // index 5 against 13. A setting lost on the way would otherwise come back as its default and
    // go unnoticed.
    void setUpMeter()
    {
        window->audioFileFormatPopup()->setCurrentIndex(1);
        window->audioFileResolutionPopup()->setCurrentIndex(0);
        type(window->audioFileLengthText(), "2.3");
        window->audioFileLengthTextAction();
        // Setting the index from code does not count as a user's choice in Qt, so the action is
        // called directly after it. The same holds for the other controls here that are followed
        // by their action.
        window->verticalScalePopup()->setCurrentIndex(5);
        window->verticalScalePopupAction();
        type(window->maxValueTextField(), "88");
        window->maxValueTextFieldAction(window->maxValueTextField());
        window->showGridButton()->setChecked(true);
        window->showGridButtonAction();
        window->soundLevelTypeRadioButtons()->button(2)->setChecked(true);
        window->soundLevelTypeRadioButtonsAction();
        window->setPercentileValue(75);
        window->timeWeightingPopup()->setCurrentIndex(1);
        // Moves the time weighting from the popup into the live channel, which is what carries it
        // into the archive.
        window->updateChannelFromUI();
        // The level must be set before the capture is taken: the restored capture is later
        // recognised by its 61 dB.
        window->liveLevelChannel()->setSoundLevel(61.0);
        window->captureCurrentData(nullptr);
    }

    ToolArchiveFiles files_;
};

} // namespace

TEST_F(SLMProject, ARestoredMeterHasItsSettingsChannelAndCapture)
{
    setUpMeter();
    const tsl::Data bytes = archive(window);
    const std::string xml = xmlOf(bytes);
    // Its keys follow the base's, in their order.
    const std::vector<const char*> keys = {"ZEVOTeSlRevisionKey",
                                           "ZEVOAnalyzerChannelsKey",
                                           "ZEVOLiveAnalyzerChannelsKey",
                                           "ZEVODisplayDataTypeSelectionKey",
                                           "ZEVOSoundLevelSubtypeKey",
                                           "ZEVOSoundLevelTypeKey",
                                           "ZEVOSoundLevelPercentileKey",
                                           "ZEVOVerticalScaleSelectionKey",
                                           "ZEVOVerticalOffsetKey",
                                           "ZEVOAutoscaleKey",
                                           "ZEVOShowGridKey",
                                           "ZEVOAudioFileFormatKey",
                                           "ZEVOAudioFileResolutionKey",
                                           "ZEVOAudioFileLengthKey"};
    ToolArchiveFiles::expectKeysInOrder(xml, "ZEVOLiveAnalyzerChannelsKey", keys);

    ZEVOSLMWinController* copy = restore(bytes);
    // The device is chosen before the checks on the source channel and the recording length, since
    // both are expected in terms of it: 2.3 s times 48000 samples a second is 110400.
    copy->setSelectedDevice(loop);
    EXPECT_EQ(copy->audioFileLengthText()->text(), QStringLiteral("2.3"));
    EXPECT_EQ(copy->recordingLength().samplesToRecord(), 110400u) << "2.3 s at 48 kHz";
    EXPECT_EQ(copy->audioFileFormatPopup()->currentIndex(), 1);
    EXPECT_EQ(copy->audioFileResolutionPopup()->currentIndex(), 0);
    EXPECT_EQ(copy->recorder().fileType(), "wav");
    EXPECT_EQ(copy->recorder().bitsPerSample(), 16u);
    EXPECT_EQ(copy->verticalScaleSelection(), 5u);
    EXPECT_FLOAT_EQ(copy->range().maxValue, 88.0f);
    // The bottom is not among the listed keys but follows from the top and the scale: index 5 is 3
    // dB a division, and ten divisions below 88 give 58.
    EXPECT_FLOAT_EQ(copy->range().minValue, 58.0f);
    EXPECT_TRUE(copy->showGridButton()->isChecked());
    EXPECT_FALSE(copy->autoscaleButton()->isChecked());
    EXPECT_EQ(copy->soundLevelType(), ZEVOSLMWinController::Lx);
    EXPECT_EQ(copy->percentileValue(), 75);
    EXPECT_EQ(copy->timeWeightingPopup()->currentIndex(), 1) << "the weighting travels in the channel";
    ASSERT_NE(copy->liveLevelChannel(), nullptr);
    EXPECT_EQ(copy->liveLevelChannel()->label(), "SLM");
    EXPECT_EQ(copy->liveLevelChannel()->sourceChannel(), loop->getChannelAtIndex(0, true));
    // Stops the test when the capture is absent, because the next line reads store 0.
    ASSERT_EQ(copy->numberOfCapturedDataStores(), 1u);
    EXPECT_NEAR(dynamic_cast<ZEVOSLMDataChannel*>(copy->capturedDataStoreAtIndex(0))->soundLevel(), 61.0, 1e-9);

    // A meter never shown writes back what it read.
    tsl::KeyedUnarchiver unarchiver(bytes);
    // This meter is kept here and never passed to show, so the values it archives have not gone
    // through a displayed window.
    std::unique_ptr<ZEVOSLMWinController> unseen = unarchiver.decodeOwnedObject<ZEVOSLMWinController>("tool");
    const std::string again = xmlOf(archive(unseen.get()));
    // The archive writes reals with 17 significant digits, and the double nearest to 2.3 then
    // reads 2.2999999999999998. 88 is exact and stays short.
    for (const char* value : {"<real>2.2999999999999998</real>", "<real>88</real>"})
        EXPECT_NE(again.find(value), std::string::npos) << value;
}

// Each case edits one thing in the same current archive, so the version, the build and the
// channels are tested apart from each other.
TEST_F(SLMProject, EarlierReleasesLoadWithTheirRecordingDefaultsAndScaleTable)
{
    setUpMeter();
    // Index 7 exists in both the old and the present scale table but means a different scale in
    // each, so the result shows which table was used.
    window->verticalScalePopup()->setCurrentIndex(7);
    window->verticalScalePopupAction();
    const tsl::Data current = archive(window);

    // Before 1.1.1: no recording settings were saved.
    ZEVOSLMWinController* old = restore(rewritten(current, {"string", tsl::applicationVersion(), "1.1.0"}));
    // The archive still holds WAVE, 16 bits and 2.3 s; the version alone makes the reader pass
    // over them and take format 0, resolution 1 and 300 s.
    EXPECT_EQ(old->audioFileFormatPopup()->currentIndex(), 0);
    EXPECT_EQ(old->audioFileResolutionPopup()->currentIndex(), 1);
    EXPECT_EQ(old->audioFileLengthText()->text(), QStringLiteral("300"));
    EXPECT_EQ(old->verticalScaleSelection(), 7u) << "a build after 972 keeps its scale index";

    // Build 972 and before: indexes of the eight-entry table (7 is 20 dB).
    ZEVOSLMWinController* older = restore(rewritten(current, {"string", tsl::applicationBuild(), "972"}));
    // The old index 7 stood for 20 dB, which is index 13 in the present table. The conversion
    // depends on the build, not on the version.
    EXPECT_EQ(older->verticalScaleSelection(), 13u);
    EXPECT_EQ(older->audioFileFormatPopup()->currentIndex(), 1) << "version 1.2.0 has its recording settings";

    // Without its channels: the meter's fallbacks.
    ZEVOSLMWinController* bare =
        restore(rewritten(current, {"key", "ZEVOAnalyzerChannelsKey", "ZEVOOtherChannelsKey"}));
    // The other saved settings are still in the archive, yet the top is 100 and not 88, the scale
    // 13 and not 7, the grid off and the level Lp. Without the channels key the meter takes none
    // of these from the archive.
    EXPECT_FLOAT_EQ(bare->range().maxValue, 100.0f);
    EXPECT_EQ(bare->verticalScaleSelection(), 13u);
    EXPECT_FALSE(bare->showGridButton()->isChecked());
    EXPECT_EQ(bare->soundLevelType(), ZEVOSLMWinController::Lp);
    ASSERT_NE(bare->liveLevelChannel(), nullptr) << "a new live channel on the first input";
}
