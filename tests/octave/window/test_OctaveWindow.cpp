// The analyzer's window on loopback devices: its channel, band layouts,
// axes, start at supported rates only, cursors and their properties.
#include "OctaveWindowFixture.h"

#include "ReadabilityCheck.h"
#include "ScriptCommand.h"
#include "ScriptErrors.h"
#include "ZEVODeviceChannel.h"
#include "ZEVOOpenGLBarMeterView.h"
#include "ZEVOQuartzAxisView.h"
#include "ZEVOWeightingTables.h"

#include <QComboBox>
#include <QLineEdit>

#include <gmock/gmock.h>

using namespace tsl::test;

using OctaveWindow = OctaveWindowFixture;

// The channel computes all 15 octave bands whatever the window displays, so showing the extended
// range later needs no other bank.
TEST_F(OctaveWindow, ANewAnalyzerMeasuresTheFirstInputWithTheExtendedBands)
{
    ZEVOOctaveDataChannel* live = window->liveOctaveChannel();
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->label(), "Octave Analyzer");
    EXPECT_EQ(live->sourceChannel(), loop->getChannelAtIndex(0, true));
    EXPECT_TRUE(live->computeExtendedLowFrequencies()) << "the window only hides them";
    EXPECT_EQ(live->numberOfBands(), 15u);
    EXPECT_EQ(window->verticalScaleSelection(), 13u);
    EXPECT_EQ(window->horizontalAxis()->axisTitleString(), "Frequency (Hz)");
    EXPECT_EQ(window->horizontalAxis()->axisValueString(0), "0.98");
    // Label indexes count from the lowest extended band, so 31.3 Hz is at 5. That is also the
    // first bar once the extended bands are hidden.
    EXPECT_EQ(window->horizontalAxis()->axisValueString(5), "31.3");
    EXPECT_EQ(window->horizontalAxis()->axisValueString(14), "16k");
    EXPECT_THAT(readabilityProblemsWhenShown(window), ::testing::IsEmpty());
    if (const char* shot = std::getenv("OCTAVE_SHOT"))
        window->grab().save(QString::fromUtf8(shot));
    // The drawer adds controls to what is on screen, so the readability check is repeated with it
    // open.
    window->openControlsDrawer();
    EXPECT_THAT(readabilityProblemsWhenShown(window), ::testing::IsEmpty()) << "with the controls";
}

// The number of bars follows both choices, but the number of bands follows the bandwidth only.
// Hiding the extended range drops 5 of 15 octave bars or 14 of 45 third-octave bars and leaves the
// channel's bank as it was.
TEST_F(OctaveWindow, EachBandLayoutGivesItsBarsAxisScaleAndChannelBank)
{
    struct Case {
        int tag;
        bool extended;
        std::uint32_t bars;
        // The scale is 1 for octaves and 2 for third octaves without the extended range, and 3 for
        // either bandwidth with it.
        int octaveScale;
        std::uint32_t bands;
    };
    for (const Case& c : {Case {0, false, 10, 1, 15}, Case {0, true, 15, 3, 15}, Case {1, false, 31, 2, 45},
                          Case {1, true, 45, 3, 45}}) {
        SCOPED_TRACE(testing::Message() << "bandwidth " << c.tag << " extended " << c.extended);
        chooseBandwidth(window, c.tag);
        showExtended(window, c.extended);
        EXPECT_EQ(window->bandwidth(), std::uint32_t(c.tag));
        EXPECT_EQ(window->numberOfBars(), c.bars);
        EXPECT_EQ(window->horizontalAxis()->octaveScale(), c.octaveScale);
        EXPECT_EQ(window->liveOctaveChannel()->bandwidth(), std::uint32_t(c.tag));
        EXPECT_EQ(window->liveOctaveChannel()->numberOfBands(), c.bands);
    }
}

namespace {

// The loopback offers only rates the analyzer supports: this window's device
// reports the rate a test chose.
class RateWindow : public ZEVOOctaveViewWinController {
public:
    using ZEVOOctaveViewWinController::ZEVOOctaveViewWinController;
    // Tests change this between calls on the same window, without touching the loopback device
    // itself.
    double rate = 48000.0;

protected:
    // Returns the field afresh on each call, so a new rate counts from the next time the window
    // asks.
    double selectedDeviceRate() override { return rate; }
};

} // namespace

// The tolerance is relative: 44000 is 100 Hz or about 0.23 percent below 44100 and is refused,
// while 44140 is 40 Hz or about 0.09 percent above it and is accepted.
TEST_F(OctaveWindow, StartsOnlyAtARateWithinATenthOfAPercentOfASupportedOne)
{
    auto made = std::make_unique<RateWindow>("Rates");
    // The plain pointer is taken before the move, because show() takes over the owner and leaves
    // it empty.
    RateWindow* w = made.get();
    show(std::move(made));
    w->setSelectedDevice(loop);
    struct Case {
        double rate;
        // Selection 0 means that no supported rate is near enough. The others count the supported
        // rates upwards from 1, so 176400 gives 5 and 192000 gives 6.
        std::uint32_t selection;
    };
    for (const Case& c :
         {Case {44000.0, 0}, Case {44140.0, 1}, Case {32000.0, 0}, Case {176400.0, 5}, Case {192000.0, 6}}) {
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(ZEVOWeightingTables::sampleRateSelectionForRate(c.rate), c.selection);
        w->rate = c.rate;
        // The presenter keeps the sheets of earlier passes, so each pass compares with the count
        // taken just before its own start.
        const std::size_t sheets = presenter.sheets.size();
        w->startTool();
        EXPECT_EQ(w->toolIsRunning(), c.selection != 0);
        EXPECT_EQ(presenter.sheets.size(), sheets + (c.selection != 0 ? 0 : 1));
        if (c.selection == 0) {
            EXPECT_EQ(presenter.sheets.back().title, "Sample rate not supported");
            EXPECT_EQ(presenter.sheets.back().buttons, std::vector<std::string> {"OK"});
        }
        // Stops the tool in every pass, so that the next rate is tried by a real start and not on
        // an analyzer already running.
        w->stopTool();
    }
}

// The same refusal as in the test before, but with a script command in progress: the error goes
// into the command's reply, where a sheet would leave the script waiting for a user.
TEST_F(OctaveWindow, AScriptsStartAtAnUnsupportedRateIsAnsweredWithoutASheet)
{
    auto made = std::make_unique<RateWindow>("Scripted");
    RateWindow* w = made.get();
    show(std::move(made));
    w->setSelectedDevice(loop);
    w->rate = 44000.0;
    const std::size_t sheets = presenter.sheets.size();
    tsl::ScriptCommand command("start");
    {
        // The command counts as the one being executed only while this object lives, so the start
        // has to happen inside the block. The checks come after it has ended.
        const tsl::ScriptCommand::Execution running(command);
        w->startTool();
    }
    EXPECT_FALSE(w->toolIsRunning());
    EXPECT_EQ(presenter.sheets.size(), sheets);
    EXPECT_EQ(command.errorNumber(), tsl::kScriptErrorFailed);
    // The message must list the supported rates, so that a script's author learns which ones would
    // work.
    EXPECT_NE(command.errorString().find("44.1, 48, 88.2, 96, 176.4 or 192 kHz"), std::string::npos)
        << command.errorString();
}

// Weighting 1 is first accepted at 48 kHz, so the later fall to 0 is known to come from the
// changed rate.
TEST_F(OctaveWindow, AWeightingAtAnUnsupportedRateFallsBackToFlatWithOneSheet)
{
    auto made = std::make_unique<RateWindow>("Weighting");
    RateWindow* w = made.get();
    show(std::move(made));
    w->setSelectedDevice(loop);
    w->frequencyWeightingPopup()->setCurrentIndex(1);
    w->frequencyWeightingPopupAction(nullptr);
    EXPECT_EQ(w->liveOctaveChannel()->frequencyWeightingSelection(), 1u);
    w->rate = 32000.0;
    const std::size_t sheets = presenter.sheets.size();
    // The action runs twice at 32 kHz. The first call puts the weighting back to flat and shows
    // the sheet, and the second must not add another.
    w->frequencyWeightingPopupAction(nullptr);
    w->frequencyWeightingPopupAction(nullptr);
    EXPECT_EQ(presenter.sheets.size(), sheets + 1);
    EXPECT_EQ(w->liveOctaveChannel()->frequencyWeightingSelection(), 0u);
    EXPECT_FALSE(w->frequencyWeightingPopup()->isEnabled());
    EXPECT_EQ(w->frequencyWeightingPopup()->currentIndex(), 0);
    // Back at a supported rate the window's own call enables it again.
    w->rate = 48000.0;
    // The argument is the sender: nullptr was used for the calls above, and the window passes
    // itself here.
    w->frequencyWeightingPopupAction(w);
    EXPECT_TRUE(w->frequencyWeightingPopup()->isEnabled());
}

// A bar's number depends on the layout, so the same frequency moves: 5000 Hz is bar 24 of the 31
// third-octave bars and bar 38 of the 45, the difference being the 14 extended ones.
TEST_F(OctaveWindow, CursorIndexesAndFrequenciesMapToBars)
{
    struct Case {
        int tag;
        bool extended;
        double frequency;
        std::uint32_t bar;
        // The cursor reports the centre of its bar and not the frequency asked for. With the
        // extended bands hidden, 1 Hz lands on the lowest bar there is and reads 31.3.
        double centre;
    };
    for (const Case& c :
         {Case {0, false, 1000.0, 5, 1000.0}, Case {0, true, 1.0, 0, 0.98}, Case {0, false, 1.0, 0, 31.3},
          Case {1, false, 5000.0, 24, 5000.0}, Case {1, true, 5000.0, 38, 5000.0}}) {
        SCOPED_TRACE(testing::Message() << c.tag << " " << c.extended << " " << c.frequency);
        chooseBandwidth(window, c.tag);
        showExtended(window, c.extended);
        window->setCursorFrequency(0, c.frequency);
        EXPECT_EQ(window->cursorIndex(0), c.bar);
        EXPECT_NEAR(window->cursorFrequency(0), c.centre, 0.01);
    }
    chooseBandwidth(window, 1);
    showExtended(window, true);
    // Indexes outside the bars are brought to the nearest end: 50 becomes 44, the last of 45 bars,
    // and -3 becomes 0.
    window->setCursorIndex(1, 50);
    EXPECT_EQ(window->cursorIndex(1), 44u);
    window->setCursorIndex(1, -3);
    EXPECT_EQ(window->cursorIndex(1), 0u);
    // Hiding the extended bands keeps a cursor on the bars there are.
    window->setCursorIndex(1, 40);
    showExtended(window, false);
    // Without the extended range there are 31 bars, numbered 0 to 30, so a cursor left at 40 would
    // point past the last. Only the limit is checked, not the bar chosen.
    EXPECT_LE(window->cursorIndex(1), 30u);
}

// The action works in two directions depending on its sender: given a check box it updates the
// view, and given the view it updates the boxes.
TEST_F(OctaveWindow, TheCursorCheckboxesShowAndHideTheViewsCursors)
{
    ZEVOOpenGLBarMeterView* view = window->barMeterView();
    window->enableCursorCheckbox(1)->setChecked(true);
    window->enableCursorCheckboxAction(window->enableCursorCheckbox(1));
    EXPECT_FALSE(view->shouldDrawCursor(0));
    EXPECT_TRUE(view->shouldDrawCursor(1));
    // A click on the view shows its cursor: the boxes follow it.
    view->setDrawCursor(true, 0);
    window->enableCursorCheckboxAction(view);
    EXPECT_TRUE(window->enableCursorCheckbox(0)->isChecked());
    // Turning the cursors off has to reach the view and the boxes alike, and the second cursor's
    // index must read 0 afterwards.
    window->turnOffCursors();
    EXPECT_FALSE(view->shouldDrawCursor(0));
    EXPECT_FALSE(view->shouldDrawCursor(1));
    EXPECT_FALSE(window->enableCursorCheckbox(1)->isChecked());
    EXPECT_EQ(window->cursorIndex(1), 0u);
}

// Only the step from one window to the next is compared, as the first number depends on how many
// such windows were made before.
TEST_F(OctaveWindow, ScriptWindowsAreNumberedInTurn)
{
    ZEVOOctaveViewWinController first;
    ZEVOOctaveViewWinController second;
    const std::string a = first.moduleName();
    const std::string b = second.moduleName();
    // The prefix is 19 characters long, so substr(19) leaves just the number. The check must stop
    // the test on failure, since stol throws on text that does not begin with a number.
    ASSERT_EQ(a.rfind("Octave Analyzer ASc", 0), 0u) << a;
    EXPECT_EQ(std::stol(b.substr(19)), std::stol(a.substr(19)) + 1);
}

// The analyzer is stopped throughout. Validation returns whether an item is enabled and may also
// alter the item, which is why texts and check marks are examined too.
TEST_F(OctaveWindow, MenuItemsFollowTheRunState)
{
    QAction start(QStringLiteral("Start Analyzer"));
    EXPECT_TRUE(window->validateMenuItem(&start));
    EXPECT_EQ(start.text(), QStringLiteral("Start Analyzer"));
    QAction zoom(QStringLiteral("Zoom In"));
    EXPECT_FALSE(window->validateMenuItem(&zoom));
    QAction pan(QStringLiteral("pan"));
    // Qt ignores setChecked on an action that is not checkable, so this comes first. Otherwise the
    // later check for a cleared mark would pass without proving anything.
    pan.setCheckable(true);
    pan.setChecked(true);
    EXPECT_FALSE(window->validateMenuItem(&pan));
    EXPECT_FALSE(pan.isChecked());
    QAction all(QStringLiteral("Start All"));
    // "Start All" must be enabled and keep its text, as the item is not about this window alone.
    EXPECT_TRUE(window->validateMenuItem(&all));
    EXPECT_EQ(all.text(), QStringLiteral("Start All"));
}
