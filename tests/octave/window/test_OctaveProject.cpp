// The analyzer in a project: the keys it writes, in their order, what it
// reads back, the scale indexes of build 972 and before, and damaged banks.
#include "OctaveWindowFixture.h"

#include "ArchiveClassRegistry.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ToolArchiveFiles.h"
#include "Version.h"
#include "ZEVOOpenGLBarMeterView.h"

#include <QComboBox>
#include <QLineEdit>

using namespace tsl::test;

namespace {

// This object is built during static initialisation, before a test body runs, so the class name is
// already known when restore() decodes an analyzer by type.
const tsl::ArchiveClassRegistration<ZEVOOctaveViewWinController>
    registration(ZEVOOctaveViewWinController::kArchiveClassName);

// Each round trip goes through archive(), optionally rewritten(), and then restore(), which leaves
// the copy open on the loopback device beside the fixture's own window.
class OctaveProject : public OctaveWindowFixture {
protected:
    // Decodes the object stored under "tool" and hands its ownership to show(), so the pointer
    // returned is only borrowed. The loopback is selected after the window is shown, which means
    // checks on the live channel see the state after that selection and not the bare decoded one.
    ZEVOOctaveViewWinController* restore(const tsl::Data& bytes)
    {
        tsl::KeyedUnarchiver unarchiver(bytes);
        ZEVOOctaveViewWinController* w = show(unarchiver.decodeOwnedObject<ZEVOOctaveViewWinController>("tool"));
        w->setSelectedDevice(loop);
        return w;
    }
    tsl::Data archive(const ZEVOOctaveViewWinController* w) { return files_.archive(w); }
    std::string xmlOf(const tsl::Data& bytes) { return files_.xmlOf(bytes); }
    // The edits are a flat list of strings. The one caller passes three of them: the kind of
    // element, the text it holds now and the text to put there.
    tsl::Data rewritten(const tsl::Data& bytes, const std::vector<std::string>& edits)
    {
        return files_.rewritten(bytes, edits);
    }
    // Qt's setChecked changes the box without emitting clicked, so the action is called by hand.
    // The box is set first because the action gets no argument that would tell it the new state.
    static void check(QCheckBox* box, bool on, void (ZEVOOctaveViewWinController::*action)(),
                      ZEVOOctaveViewWinController* w)
    {
        box->setChecked(on);
        (w->*action)();
    }

    // Sets a mixture, not everything on: max hold, cursor 1 and the second cursor's peak tracking
    // stay untouched. A restore that swapped the two cursors, or max with peak, would then show up
    // in the checks.
    void setUpAnalyzer()
    {
        chooseBandwidth(window, 1);
        showExtended(window, true);
        window->verticalScalePopup()->setCurrentIndex(6);
        window->verticalScalePopupAction();
        window->maxValueTextField()->setText(QStringLiteral("85"));
        window->maxValueTextFieldAction(window->maxValueTextField());
        // Button 2 stands for Lx, the level type the restored window must report, and the
        // percentile set below goes with it.
        window->soundLevelTypeRadioButtons()->button(2)->setChecked(true);
        window->soundLevelTypeRadioButtonsAction();
        window->setPercentileValue(25);
        window->timeWeightingPopup()->setCurrentIndex(1);
        window->timeWeightingPopupAction();
        check(window->drawSecondaryLevelPeakButton(), true,
              &ZEVOOctaveViewWinController::drawSecondaryLevelPeakButtonAction, window);
        window->enableCursorCheckbox(1)->setChecked(true);
        window->enableCursorCheckboxAction(window->enableCursorCheckbox(1));
        window->horizontalBarCheckbox(1)->setChecked(true);
        window->horizontalBarCheckboxAction(window->horizontalBarCheckbox(1));
        // Peak tracking is switched on for the first cursor while that cursor's own box stays off,
        // so the two settings have to be saved independently of each other.
        check(window->peakTrackCheckbox(0), true, &ZEVOOctaveViewWinController::peakTrackCheckboxAction, window);
    }

    ToolArchiveFiles files_;
};

} // namespace

// Checks the same archive twice: as XML for its keys and their order, then decoded into a second
// window for the values. A key that moved in the encoder fails the first part even if decoding
// still works.
TEST_F(OctaveProject, ARestoredAnalyzerHasItsSettingsBandsAndKeysInOrder)
{
    setUpAnalyzer();
    const tsl::Data bytes = archive(window);
    const std::string xml = xmlOf(bytes);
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
                                           "ZEVOShowExtendedLFKey",
                                           "ZEVODrawMaxValuesKey",
                                           "ZEVODrawPeakValuesKey",
                                           "ZEVOCursor1EnableKey",
                                           "ZEVOCursor2EnableKey",
                                           "ZEVOShowCursor1HorzBarKey",
                                           "ZEVOShowCursor2HorzBarKey",
                                           "ZEVOCursor1PeakTrackSelectionKey",
                                           "ZEVOCursor2PeakTrackSelectionKey"};
    ToolArchiveFiles::expectKeysInOrder(xml, "ZEVOLiveAnalyzerChannelsKey", keys);

    ZEVOOctaveViewWinController* copy = restore(bytes);
    EXPECT_EQ(copy->bandwidth(), 1u);
    EXPECT_TRUE(copy->extendedBandsShown());
    // Third-octave bands with the extended range give 15 octaves times 3, or 45 bars. The original
    // window showed the same layout when it was archived.
    EXPECT_EQ(copy->numberOfBars(), 45u);
    EXPECT_EQ(copy->verticalScaleSelection(), 6u);
    EXPECT_FLOAT_EQ(copy->range().maxValue, 85.0f);
    EXPECT_EQ(copy->soundLevelType(), ZEVOOctaveViewWinController::Lx);
    EXPECT_EQ(copy->percentileValue(), 25);
    EXPECT_EQ(copy->timeWeightingPopup()->currentIndex(), 1) << "the weighting travels in the channel";
    // The boxes that setUpAnalyzer() left alone must come back off, just as the ones it set must
    // come back on.
    EXPECT_FALSE(copy->enableCursorCheckbox(0)->isChecked());
    EXPECT_TRUE(copy->enableCursorCheckbox(1)->isChecked());
    EXPECT_TRUE(copy->horizontalBarCheckbox(1)->isChecked());
    EXPECT_TRUE(copy->peakTrackCheckbox(0)->isChecked());
    EXPECT_FALSE(copy->peakTrackCheckbox(1)->isChecked());
    // Peak hold on, max hold off: only the peak marks are drawn.
    EXPECT_TRUE(copy->drawSecondaryLevelPeakButton()->isChecked());
    EXPECT_FALSE(copy->drawSecondaryLevelMaxButton()->isChecked());
    const ZEVOBarMeterState state = copy->barMeterView()->state();
    EXPECT_TRUE(state.drawPeakLines);
    EXPECT_FALSE(state.drawMaxLines);
    ZEVOOctaveDataChannel* live = copy->liveOctaveChannel();
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->label(), "Octave Analyzer");
    EXPECT_EQ(live->bandwidth(), 1u);
    // The bandwidth has to reach the channel as well as the window, since the channel's bank must
    // supply a band for each of the 45 bars.
    EXPECT_EQ(live->numberOfBands(), 45u);
    EXPECT_EQ(live->sourceChannel(), loop->getChannelAtIndex(0, true));
}

// An index from build 972 or earlier is translated on opening, while one from build 973 is taken
// as it stands. So a stored 6 opens as 9 at build 972 but stays 6 at build 973.
TEST_F(OctaveProject, Build972AndEarlierIndexTheOlderScaleTable)
{
    // The index that goes into the archive, the build the archive claims to come from, and the
    // index the reopened window must select.
    struct Case {
        std::uint32_t stored;
        const char* build;
        std::uint32_t opened;
    };
    // The pair with 6 on either side of the boundary pins where translation stops. Index 3 at
    // build 972 opens as 3, so not every old index moves, while 7 jumps to 13.
    for (const Case& c :
         {Case {6, "972", 9}, Case {6, "973", 6}, Case {5, "900", 6}, Case {7, "972", 13}, Case {3, "972", 3}}) {
        SCOPED_TRACE(testing::Message() << c.stored << " at " << c.build);
        window->verticalScalePopup()->setCurrentIndex(int(c.stored));
        window->verticalScalePopupAction();
        // The running build writes the archive, and only then is its build text replaced. The
        // reader therefore meets a current project that merely claims another build, with the
        // stored index unchanged.
        const tsl::Data then = rewritten(archive(window), {"string", tsl::applicationBuild(), c.build});
        EXPECT_EQ(restore(then)->verticalScaleSelection(), c.opened);
    }
}

// Covers both directions: without a live channel the key is left out altogether, and a project
// lacking that key still opens into a working analyzer.
TEST_F(OctaveProject, AWindowWithoutAChannelWritesNoEmptyLiveChannel)
{
    // No device: no live channel.
    ZEVOOctaveViewWinController lonely("Lonely");
    lonely.setContainer(nullptr);
    const tsl::Data bytes = archive(&lonely);
    // Finding npos means the key's name occurs nowhere in the XML, which is stricter than finding
    // it with an empty list.
    EXPECT_EQ(xmlOf(bytes).find("ZEVOLiveAnalyzerChannelsKey"), std::string::npos);
    // restore() selects the loopback device, so by the time of the checks the reopened window has
    // an input to measure, unlike the one that was saved.
    ZEVOOctaveViewWinController* reopened = restore(bytes);
    ASSERT_NE(reopened->liveOctaveChannel(), nullptr) << "a live channel on the first input once there is one";
    // The bank has 15 bands, the count for octave bandwidth including the extended low bands.
    EXPECT_EQ(reopened->liveOctaveChannel()->numberOfBands(), 15u);
}
