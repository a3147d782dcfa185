// The meter's preferences page: it registers the defaults new meters start
// from, and new meters read them.
#include "SLMWindowFixture.h"

#include "ReadabilityCheck.h"
#include "UserDefaults.h"
#include "ZEVOSLMPrefsPane.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>

#include <gmock/gmock.h>

using namespace tsl::test;

namespace {

// These are the eight keys that the first test expects to hold a value once the page is loaded.
// The list is kept by hand, so a key that the page gains is checked only after it is added here.
const char* const kKeys[] = {
    ZEVOSLMPrefsPane::kFrequencyWeightingKey, ZEVOSLMPrefsPane::kLevelTypeKey,     ZEVOSLMPrefsPane::kLpLevelKey,
    ZEVOSLMPrefsPane::kTimeWeightingKey,      ZEVOSLMPrefsPane::kVerticalScaleKey, ZEVOSLMPrefsPane::kMaxVertPlotKey,
    ZEVOSLMPrefsPane::kAutoscaleKey,          ZEVOSLMPrefsPane::kDrawGridKey};

using SLMPrefsPane = SLMWindowFixture;

} // namespace

// Loading the page is enough to fill in the defaults: the test stores nothing before it reads
// them.
TEST_F(SLMPrefsPane, RegistersEveryDefaultAndStoresEachChangeAtOnce)
{
    const std::unique_ptr<ZEVOSLMPrefsPane> pane = ZVOPreferencesPane::load<ZEVOSLMPrefsPane>();
    tsl::UserDefaults& d = tsl::UserDefaults::standard();
    for (const char* key : kKeys)
        EXPECT_FALSE(d.objectForKey(key).isNone()) << key;
    EXPECT_EQ(d.stringForKey(ZEVOSLMPrefsPane::kLevelTypeKey), "Lp");
    EXPECT_EQ(d.stringForKey(ZEVOSLMPrefsPane::kVerticalScaleKey), "10.0");
    EXPECT_DOUBLE_EQ(d.doubleForKey(ZEVOSLMPrefsPane::kMaxVertPlotKey), 100.0);
    // The minimum and maximum are the same, so the page has a single size, and the readability
    // check below runs at that size.
    EXPECT_EQ(pane->minSize(), QSize(595, 336));
    EXPECT_EQ(pane->maxSize(), QSize(595, 336));
    QWidget* page = pane->preferencesView();
    ASSERT_NE(page, nullptr);
    page->resize(pane->minSize());
    EXPECT_THAT(readabilityProblemsWhenShown(page), ::testing::IsEmpty());

    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test
    // emits it by hand. Item 2 must then be in the defaults at once as "Lx", with no save step
    // between.
    pane->levelTypePopUp()->setCurrentIndex(2);
    emit pane->levelTypePopUp()->activated(2);
    EXPECT_EQ(d.stringForKey(ZEVOSLMPrefsPane::kLevelTypeKey), "Lx");
}

// Each meter is opened after the defaults it should read are stored. Values left from one step
// still hold in the next, so Meter 4 also opens with autoscale on.
TEST_F(SLMPrefsPane, NewMetersStartFromTheStoredDefaultsAndOpenOnesKeepTheirs)
{
    const std::unique_ptr<ZEVOSLMPrefsPane> pane = ZVOPreferencesPane::load<ZEVOSLMPrefsPane>();
    tsl::UserDefaults& d = tsl::UserDefaults::standard();
    d.setString("A", ZEVOSLMPrefsPane::kFrequencyWeightingKey);
    d.setString("Slow", ZEVOSLMPrefsPane::kTimeWeightingKey);
    d.setString("Lx", ZEVOSLMPrefsPane::kLevelTypeKey);
    d.setString("5.0", ZEVOSLMPrefsPane::kVerticalScaleKey);
    d.setDouble(80.0, ZEVOSLMPrefsPane::kMaxVertPlotKey);
    d.setInteger(0, ZEVOSLMPrefsPane::kAutoscaleKey);
    d.setInteger(1, ZEVOSLMPrefsPane::kDrawGridKey);
    ZEVOSLMWinController* fresh = open("Meter 2");
    EXPECT_EQ(fresh->frequencyWeightingPopup()->currentText(), QStringLiteral("A"));
    EXPECT_EQ(fresh->timeWeightingPopup()->currentText(), QStringLiteral("Slow"));
    EXPECT_EQ(fresh->soundLevelType(), ZEVOSLMWinController::Lx);
    // The scale is stored as its text and not as an index: "5.0" is found at index 6 of the popup.
    EXPECT_EQ(fresh->verticalScaleSelection(), 6u);
    EXPECT_FLOAT_EQ(fresh->range().maxValue, 80.0f);
    EXPECT_FALSE(fresh->autoscaleButton()->isChecked());
    EXPECT_TRUE(fresh->showGridButton()->isChecked());
    // The weighting has to reach the channel that measures, and not only the popup: "A" is
    // selection 1 there.
    EXPECT_EQ(fresh->liveLevelChannel()->frequencyWeightingSelection(), 1u);
    // Any text but "Lp" and "Leq" shows the percentile level.
    // Autoscale from the start follows the peak of the empty meter.
    d.setInteger(1, ZEVOSLMPrefsPane::kAutoscaleKey);
    d.setString("L10", ZEVOSLMPrefsPane::kLevelTypeKey);
    ZEVOSLMWinController* third = open("Meter 3");
    EXPECT_EQ(third->soundLevelType(), ZEVOSLMWinController::Lx);
    EXPECT_TRUE(third->autoscaleButton()->isChecked());
    // With autoscale on from the start, the field for the top is locked, just as when the button
    // is pressed in an open window.
    EXPECT_FALSE(third->maxValueTextField()->isEnabled());
    d.setString("Leq", ZEVOSLMPrefsPane::kLevelTypeKey);
    EXPECT_EQ(open("Meter 4")->soundLevelType(), ZEVOSLMWinController::Leq);
    // The meter opened before keeps its own.
    EXPECT_EQ(window->soundLevelType(), ZEVOSLMWinController::Lp);
    EXPECT_FALSE(window->autoscaleButton()->isChecked());
}
