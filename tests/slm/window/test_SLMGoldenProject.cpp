// The meter's project kept from an earlier build: a meter with its
// settings away from their defaults (autoscale, which would move the top,
// is the octave analyzer's to keep) and a capture shown in place of the live
// channel. Read back, the window saves what that build saved, before it is
// shown and once it is. A copy kept from before the window wrote the
// application as its container's null record still opens the same.
#include "SLMWindowFixture.h"

#include "ArchiveClassRegistry.h"
#include "GoldenArchive.h"
#include "GoldenWindowProject.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>

#include <plist/plist.h>

namespace {

const tsl::ArchiveClassRegistration<ZEVOSLMWinController> registration(ZEVOSLMWinController::kArchiveClassName);

const char* const kGoldenProject = "slm/window/golden/SoundLevelMeter.archive";
const char* const kGoldenShownProject = "slm/window/golden/SoundLevelMeter.shown.archive";
const char* const kGoldenWithoutContainer = "slm/window/golden/SoundLevelMeter.without-container.archive";
const char* const kWindowName = "SLM 1";
const golden::WindowProject<ZEVOSLMWinController> kProject {kGoldenProject, kWindowName};

// Whether the window's own record holds the key.
bool windowRecordHolds(const tsl::Data& bytes, const char* key)
{
    plist_t root = nullptr;
    plist_from_bin(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()), &root);
    plist_t top = root ? plist_dict_get_item(root, "$top") : nullptr;
    plist_t reference = top ? plist_dict_get_item(top, kWindowName) : nullptr;
    uint64_t id = 0;
    if (reference)
        plist_get_uid_val(reference, &id);
    plist_t objects = root ? plist_dict_get_item(root, "$objects") : nullptr;
    plist_t record = objects && id > 0 ? plist_array_get_item(objects, static_cast<uint32_t>(id)) : nullptr;
    const bool holds = record && plist_dict_get_item(record, key);
    plist_free(root);
    return holds;
}

class SLMGoldenProject : public SLMWindowFixture {
protected:
    // The kept archive names its device so.
    std::string devicePrefix() const override { return "golden-"; }

    static tsl::Data saved(const ZEVOSLMWinController* w) { return kProject.saved(w); }
    static std::unique_ptr<ZEVOSLMWinController> decoded(const tsl::Data& bytes) { return kProject.decoded(bytes); }
};

} // namespace

// Writes the kept project when asked to; otherwise checks that a meter so
// set up still saves every setting that the kept one holds.
TEST_F(SLMGoldenProject, AMeterWithEverySettingChanged)
{
    window->frequencyWeightingPopup()->setCurrentIndex(1);
    window->frequencyWeightingPopupAction(window);
    window->timeWeightingPopup()->setCurrentIndex(2);
    window->timeWeightingPopupAction();
    window->updateChannelFromUI();
    window->soundLevelTypeRadioButtons()->button(2)->setChecked(true);
    window->soundLevelTypeRadioButtonsAction();
    window->setPercentileValue(75);
    window->verticalScalePopup()->setCurrentIndex(5);
    window->verticalScalePopupAction();
    type(window->maxValueTextField(), "88");
    window->maxValueTextFieldAction(window->maxValueTextField());
    window->showGridButton()->setChecked(true);
    window->showGridButtonAction();
    window->audioFileFormatPopup()->setCurrentIndex(1);
    window->audioFileResolutionPopup()->setCurrentIndex(0);
    type(window->audioFileLengthText(), "2.5");
    window->audioFileLengthTextAction();
    window->liveLevelChannel()->setSoundLevel(61.0);
    window->captureCurrentData(nullptr);
    ASSERT_EQ(window->numberOfCapturedDataStores(), 1u);
    window->updateDataSourceSelectionWithItem(window->capturedDataStoreAtIndex(0));
    ASSERT_FALSE(window->inputChannelIsCurrent());

    kProject.expectSettingsAsKept(window);
}

// The kept project, read back: saved before the window is shown, and once it
// is, it is what the earlier build saved.
TEST_F(SLMGoldenProject, AKeptMeterSavesWhatItSavedBefore)
{
    if (golden::writing() && golden::read(kGoldenProject).empty())
        GTEST_SKIP() << "the project is written by the test above";
    const tsl::Data kept = golden::read(kGoldenProject);
    ASSERT_FALSE(kept.empty());
    std::unique_ptr<ZEVOSLMWinController> meter = decoded(kept);
    ASSERT_NE(meter, nullptr);
    // What the kept project holds, written out.
    ZEVOLevelSettings expected;
    expected.displayDataType = 1;
    expected.soundLevelType = ZEVOSLMWinController::Lx;
    expected.percentile = 75;
    expected.verticalScaleSelection = 5;
    expected.maxValue = 88.0f;
    expected.showGrid = true;
    expected.recordingFormat = 1;
    expected.recordingResolution = 0;
    expected.recordingLength = 2.5;
    EXPECT_EQ(meter->settings(), expected);
    EXPECT_EQ(decoded(saved(meter.get()))->settings(), expected) << "saved again, it decodes to the same value";
    golden::expectSameAsFile(golden::decodedFile(kGoldenProject), saved(meter.get()));

    ZEVOSLMWinController* w = show(std::move(meter));
    ASSERT_EQ(w->selectedDevice(), loop);
    EXPECT_EQ(w->frequencyWeightingPopup()->currentIndex(), 1);
    EXPECT_EQ(w->soundLevelType(), ZEVOSLMWinController::Lx);
    EXPECT_EQ(w->percentileValue(), 75);
    EXPECT_FLOAT_EQ(w->range().maxValue, 88.0f);
    EXPECT_TRUE(w->showGridButton()->isChecked());
    EXPECT_EQ(w->numberOfCapturedDataStores(), 1u);
    // A shown window's size follows its layout, which is not the archive's.
    golden::expectSameAsFile(kGoldenShownProject, saved(w),
                             {"ZEVOWindowContentWidthKey", "ZEVOWindowContentHeightKey", "ZEVOWindowFrameKey"});
}

// Projects saved before the application was written as the container's
// null record lack the key: such a meter opens under the application and
// saves what the kept project saves now.
TEST_F(SLMGoldenProject, AMeterKeptWithoutItsContainerKeyOpensTheSame)
{
    if (golden::writing())
        GTEST_SKIP() << "a file of an earlier build, never written again";
    const tsl::Data old = golden::read(kGoldenWithoutContainer);
    ASSERT_FALSE(old.empty());
    ASSERT_FALSE(windowRecordHolds(old, "OVRA_Element_Container_Key"));
    std::unique_ptr<ZEVOSLMWinController> meter = decoded(old);
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->container(), nullptr) << "the application";
    const tsl::Data again = saved(meter.get());
    EXPECT_TRUE(windowRecordHolds(again, "OVRA_Element_Container_Key"));
    golden::expectSameAsFile(golden::decodedFile(kGoldenProject), again);
}
