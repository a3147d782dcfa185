// The analyzer's preferences page: its eighteen keys registered from the
// controls, each change stored at once, and a new window following them.
#include "OctaveWindowFixture.h"

#include "ZEVOOpenGLBarMeterView.h"

#include <QComboBox>
#include <QLineEdit>

using OctavePrefsPane = OctaveWindowFixture;

// The order matters: loading the page registers the defaults, the controls then change them, and
// only after that is a window opened to read them.
TEST_F(OctavePrefsPane, RegistersItsEighteenKeysAndANewWindowStartsFromThem)
{
    auto pane = ZVOPreferencesPane::load<ZEVOOctaveRTAPrefsPane>();
    ASSERT_NE(pane, nullptr);
    tsl::UserDefaults& d = tsl::UserDefaults::standard();
    for (const char* key : kKeys)
        EXPECT_FALSE(d.objectForKey(key).isNone()) << key;
    EXPECT_EQ(d.stringForKey(ZEVOOctaveRTAPrefsPane::kFilterBandwidthKey), "1/3 Octave");
    EXPECT_EQ(d.stringForKey(ZEVOOctaveRTAPrefsPane::kVerticalScaleKey), "10.0");
    EXPECT_DOUBLE_EQ(d.doubleForKey(ZEVOOctaveRTAPrefsPane::kMaxVertPlotKey), 100.0);
    EXPECT_EQ(pane->minSize(), QSize(595, 336));

    // The user's changes, as the controls store them.
    pane->filterBandwidthPopUp()->setCurrentIndex(0);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // emits it to have the page store the change.
    emit pane->filterBandwidthPopUp()->activated(0);
    pane->levelTypePopUp()->setCurrentIndex(1);
    emit pane->levelTypePopUp()->activated(1);
    pane->verticalScalePopUp()->setCurrentIndex(6);
    emit pane->verticalScalePopUp()->activated(6);
    // click() flips a box and emits clicked itself, so no signal has to be sent by hand here.
    for (QCheckBox* box :
         {pane->showExtLFButton(), pane->drawPeakValuesButton(), pane->cursor2Button(), pane->cursor2PeakTrackButton()})
        box->click();
    EXPECT_EQ(d.stringForKey(ZEVOOctaveRTAPrefsPane::kFilterBandwidthKey), "Octave");
    EXPECT_EQ(d.integerForKey(ZEVOOctaveRTAPrefsPane::kCursor2PeakTrackKey), 1);

    // Opened after the changes, because the fixture's own window already existed before them and
    // could not show what a new one starts with.
    ZEVOOctaveViewWinController* w = open("From the defaults");
    EXPECT_EQ(w->bandwidth(), 0u);
    EXPECT_TRUE(w->extendedBandsShown());
    // Index 0 is octave bandwidth, and the extended range clicked on above adds 5 bars to the
    // usual 10.
    EXPECT_EQ(w->numberOfBars(), 15u);
    EXPECT_EQ(w->soundLevelType(), ZEVOOctaveViewWinController::Leq);
    EXPECT_EQ(w->verticalScaleSelection(), 6u);
    EXPECT_TRUE(w->drawSecondaryLevelPeakButton()->isChecked());
    EXPECT_FALSE(w->drawSecondaryLevelMaxButton()->isChecked());
    // Only the second cursor's box was clicked on the page, so the first must stay off. This
    // catches the two keys being mixed up.
    EXPECT_FALSE(w->enableCursorCheckbox(0)->isChecked());
    EXPECT_TRUE(w->enableCursorCheckbox(1)->isChecked());
    EXPECT_TRUE(w->barMeterView()->shouldDrawCursor(1));
    EXPECT_TRUE(w->peakTrackCheckbox(1)->isChecked());
    EXPECT_TRUE(w->showGridButton()->isChecked()) << "the grid key's factory value";
}
