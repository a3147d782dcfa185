// The analyzer's project kept from an earlier build: an analyzer with every
// setting away from its default and a capture shown in place of the live
// channel. Read back, the window saves what that build saved, before it is
// shown and once it is.
#include "OctaveWindowFixture.h"

#include "ArchiveClassRegistry.h"
#include "GoldenArchive.h"
#include "GoldenWindowProject.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

const tsl::ArchiveClassRegistration<ZEVOOctaveViewWinController>
    registration(ZEVOOctaveViewWinController::kArchiveClassName);

const char* const kGoldenProject = "octave/window/golden/OctaveAnalyzer.archive";
const char* const kGoldenShownProject = "octave/window/golden/OctaveAnalyzer.shown.archive";
const char* const kWindowName = "Octave 1";
const golden::WindowProject<ZEVOOctaveViewWinController> kProject {kGoldenProject, kWindowName};

class OctaveGoldenProject : public OctaveWindowFixture {
protected:
    // The kept archive names its device so.
    std::string devicePrefix() const override { return "golden-"; }

    static tsl::Data saved(const ZEVOOctaveViewWinController* w) { return kProject.saved(w); }
    static std::unique_ptr<ZEVOOctaveViewWinController> decoded(const tsl::Data& bytes)
    {
        return kProject.decoded(bytes);
    }

    static void check(QCheckBox* box, void (ZEVOOctaveViewWinController::*action)(), ZEVOOctaveViewWinController* w)
    {
        box->setChecked(true);
        (w->*action)();
    }
};

} // namespace

// Writes the kept project when asked to; otherwise checks that an analyzer
// so set up still saves every setting that the kept one holds.
TEST_F(OctaveGoldenProject, AnAnalyzerWithEverySettingChanged)
{
    chooseBandwidth(window, 1);
    showExtended(window, true);
    window->frequencyWeightingPopup()->setCurrentIndex(2);
    window->frequencyWeightingPopupAction(window);
    window->timeWeightingPopup()->setCurrentIndex(1);
    window->timeWeightingPopupAction();
    window->soundLevelTypeRadioButtons()->button(2)->setChecked(true);
    window->soundLevelTypeRadioButtonsAction();
    window->setPercentileValue(25);
    window->verticalScalePopup()->setCurrentIndex(6);
    window->verticalScalePopupAction();
    window->maxValueTextField()->setText(QStringLiteral("85"));
    window->maxValueTextFieldAction(window->maxValueTextField());
    window->showGridButton()->setChecked(true);
    window->showGridButtonAction();
    window->autoscaleButton()->setChecked(true);
    window->autoscaleButtonAction();
    check(window->drawSecondaryLevelMaxButton(), &ZEVOOctaveViewWinController::drawSecondaryLevelMaxButtonAction,
          window);
    check(window->drawSecondaryLevelPeakButton(), &ZEVOOctaveViewWinController::drawSecondaryLevelPeakButtonAction,
          window);
    for (int c : {0, 1}) {
        window->enableCursorCheckbox(c)->setChecked(true);
        window->enableCursorCheckboxAction(window->enableCursorCheckbox(c));
    }
    window->horizontalBarCheckbox(1)->setChecked(true);
    window->horizontalBarCheckboxAction(window->horizontalBarCheckbox(1));
    check(window->peakTrackCheckbox(0), &ZEVOOctaveViewWinController::peakTrackCheckboxAction, window);
    window->captureCurrentData(nullptr);
    ASSERT_EQ(window->numberOfCapturedDataStores(), 1u);
    window->updateDataSourceSelectionWithItem(window->capturedDataStoreAtIndex(0));
    ASSERT_FALSE(window->inputChannelIsCurrent());

    kProject.expectSettingsAsKept(window);
}

// The kept project, read back: saved before the window is shown, and once it
// is, it is what the earlier build saved.
TEST_F(OctaveGoldenProject, AKeptAnalyzerSavesWhatItSavedBefore)
{
    if (golden::writing() && golden::read(kGoldenProject).empty())
        GTEST_SKIP() << "the project is written by the test above";
    const tsl::Data kept = golden::read(kGoldenProject);
    ASSERT_FALSE(kept.empty());
    std::unique_ptr<ZEVOOctaveViewWinController> analyzer = decoded(kept);
    ASSERT_NE(analyzer, nullptr);
    // What the kept project holds, written out: autoscale chose the scale
    // and the top of the empty bands when the window drew them.
    ZEVOLevelSettings expected;
    expected.displayDataType = 1;
    expected.soundLevelType = ZEVOOctaveViewWinController::Lx;
    expected.percentile = 25;
    expected.verticalScaleSelection = 0;
    expected.maxValue = -200.0f;
    expected.autoscale = true;
    expected.showGrid = true;
    expected.showExtendedLF = true;
    expected.drawMax = true;
    expected.drawPeak = true;
    expected.cursor1 = true;
    expected.cursor2 = true;
    expected.horizontalBar2 = true;
    expected.peakTrack1 = true;
    EXPECT_EQ(analyzer->settings(), expected);
    EXPECT_EQ(decoded(saved(analyzer.get()))->settings(), expected) << "saved again, it decodes to the same value";
    golden::expectSameAsFile(golden::decodedFile(kGoldenProject), saved(analyzer.get()));

    ZEVOOctaveViewWinController* w = show(std::move(analyzer));
    ASSERT_EQ(w->selectedDevice(), loop);
    EXPECT_EQ(w->bandwidth(), 1u);
    EXPECT_TRUE(w->extendedBandsShown());
    EXPECT_EQ(w->soundLevelType(), ZEVOOctaveViewWinController::Lx);
    EXPECT_EQ(w->percentileValue(), 25);
    EXPECT_TRUE(w->peakTrackCheckbox(0)->isChecked());
    EXPECT_EQ(w->numberOfCapturedDataStores(), 1u);
    // A shown window's size follows its layout, which is not the archive's.
    golden::expectSameAsFile(kGoldenShownProject, saved(w),
                             {"ZEVOWindowContentWidthKey", "ZEVOWindowContentHeightKey", "ZEVOWindowFrameKey"});
}
