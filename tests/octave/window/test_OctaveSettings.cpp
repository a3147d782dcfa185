// The analyzer's settings value and its table: every key written is read
// back and every key read is written, a stored value out of range is
// refused with the value before kept; each setting shows in its control
// when a project opens, follows the user's change into the archive and the
// script property, and a script's change into the control; its script
// properties name each setting once, and its user defaults are the
// preferences page's.
#include "OctaveWindowFixture.h"

#include "ArchiveClassRegistry.h"
#include "FieldTableChecks.h"
#include "SettingCases.h"
#include "ZEVOLevelWindowFields.h"
#include "ZEVOOctaveViewWinControllerKeys.h"

#include <QComboBox>
#include <QLineEdit>

#include <set>

using namespace tsl::test;
using Window = ZEVOOctaveViewWinController;

namespace {

// Built before the tests run, so windows saved by them can be decoded again by class name.
const tsl::ArchiveClassRegistration<Window> registration(Window::kArchiveClassName);

// Turns any integer or bool, such as checkedId() or isChecked(), into a long long first, so that
// the values compared with each other are all made from the same type.
tsl::Value integer(long long n) { return tsl::Value(n); }

// setText does not emit editingFinished, which Qt sends when the user presses Return or leaves the
// field. Without the explicit emit the window would not be told of an edit.
void editText(QLineEdit* field, const char* text)
{
    field->setText(QString::fromUtf8(text));
    emit field->editingFinished();
}

// A check box of the window, shown and clicked.
SettingCase<Window> box(const char* key, QCheckBox* (*of)(const Window&))
{
    // Both lambdas copy the function pointer, so the case stays valid after this call returns. The
    // change uses click(), which flips the box and emits clicked as a user's click would; the
    // outcome thus depends on the state the box had before.
    return {key, integer(1), [of](const Window& w) { return integer(of(w)->isChecked()); },
            [of](Window& w) { of(w)->click(); }};
}

// Each case joins an archive key, a value other than the starting one, a reader of what the window
// shows and the user's action that brings that value about. A setting added to the window needs a
// case here to be covered by the tests that take this list.
const std::vector<SettingCase<Window>>& cases()
{
    using namespace levelkeys;
    using namespace octavekeys;
    // Built once on the first call and shared by reference afterwards, so the cases must not hold
    // anything that belongs to one test or one window.
    static const std::vector<SettingCase<Window>> all = {
        {kSoundLevelType, integer(1),
         [](const Window& w) { return integer(w.soundLevelTypeRadioButtons()->checkedId()); },
         [](Window& w) { w.soundLevelTypeRadioButtons()->button(1)->click(); }},
        {kSoundLevelPercentile, integer(25),
         [](const Window& w) { return tsl::Value(w.percentileTextField()->text().toDouble()); },
         [](Window& w) { editText(w.percentileTextField(), "25"); }},
        {kVerticalScaleSelection, integer(6),
         [](const Window& w) { return integer(w.verticalScalePopup()->currentIndex()); },
         [](Window& w) {
             // The index is set first and the signal sent second, since setCurrentIndex alone does
             // not count as a user's choice in Qt.
             w.verticalScalePopup()->setCurrentIndex(6);
             emit w.verticalScalePopup()->activated(6);
         }},
        {kVerticalOffset, tsl::Value(85.0), [](const Window& w) { return tsl::Value(double(w.range().maxValue)); },
         [](Window& w) { editText(w.maxValueTextField(), "85"); }},
        box(kAutoscale, [](const Window& w) { return w.autoscaleButton(); }),
        box(kShowGrid, [](const Window& w) { return w.showGridButton(); }),
        box(kShowExtendedLF, [](const Window& w) { return w.showExtendedLFButton(); }),
        box(kDrawMaxValues, [](const Window& w) { return w.drawSecondaryLevelMaxButton(); }),
        box(kDrawPeakValues, [](const Window& w) { return w.drawSecondaryLevelPeakButton(); }),
        box(kCursorEnable[0], [](const Window& w) { return w.enableCursorCheckbox(0); }),
        box(kCursorEnable[1], [](const Window& w) { return w.enableCursorCheckbox(1); }),
        box(kShowCursorHorzBar[0], [](const Window& w) { return w.horizontalBarCheckbox(0); }),
        box(kShowCursorHorzBar[1], [](const Window& w) { return w.horizontalBarCheckbox(1); }),
        box(kCursorPeakTrackSelection[0], [](const Window& w) { return w.peakTrackCheckbox(0); }),
        box(kCursorPeakTrackSelection[1], [](const Window& w) { return w.peakTrackCheckbox(1); }),
    };
    return all;
}

// Supplies the window handling that the shared setting checks cannot do themselves: showing a
// window handed over to it and opening a fresh one.
class OctaveSettings : public OctaveWindowFixture {
protected:
    // Both callbacks capture this fixture, so the returned object must not outlive the test that
    // asked for it.
    SettingCases<Window> settingCases()
    {
        return SettingCases<Window>([this](std::unique_ptr<Window> w) { return show(std::move(w)); },
                                    [this] { return open("Octave " + std::to_string(++opened_)); });
    }

private:
    // Raised before it is used, so the first window opened this way is "Octave 2" and every
    // further one in the same test gets a new name.
    int opened_ = 1;
};

} // namespace

// Runs the table checks on settings alone, with the cases above giving good values and the list
// below giving bad ones.
TEST_F(OctaveSettings, TheTableReadsWhatItWritesAndRefusesWhatIsOutOfRange)
{
    using namespace levelkeys;
    using namespace octavekeys;
    // The values lie outside what a setting may hold, several by a single step: the scale index 14
    // follows 13, which a new window selects, and the on/off settings get 2 or -1 where 0 and 1
    // are valid.
    fieldchecks::OutOfRange outOfRange = {{kDisplayDataTypeSelection, integer(2)},
                                          {kSoundLevelSubtype, integer(-1)},
                                          {kSoundLevelType, integer(3)},
                                          {kVerticalScaleSelection, integer(14)},
                                          {kVerticalOffset, tsl::Value(2000.0)},
                                          {kAutoscale, integer(2)},
                                          {kShowGrid, integer(2)},
                                          {kShowExtendedLF, integer(2)},
                                          {kDrawMaxValues, integer(-1)},
                                          {kDrawPeakValues, integer(2)}};
    // Each of the three arrays holds one key per cursor, so the loops add 3 times 2, or 6 entries,
    // to the 10 listed above.
    for (const char* const* keys : {kCursorEnable, kShowCursorHorzBar, kCursorPeakTrackSelection})
        for (int c = 0; c < 2; ++c)
            outOfRange.emplace_back(keys[c], integer(2));
    // The display data type and the subtype have no case in cases(), so their good values are
    // passed separately to have them covered too.
    SettingCases<Window>::expectTableChecks(
        cases(), {{kDisplayDataTypeSelection, integer(1)}, {kSoundLevelSubtype, integer(1)}}, outOfRange);
}

TEST_F(OctaveSettings, EachSettingShowsInItsControlAndFollowsUserAndScript) { settingCases().run(cases()); }

// A window that was never shown has had no chance to draw or lay itself out, so its archive has to
// come from the settings themselves.
TEST_F(OctaveSettings, ANeverShownAnalyzersProjectReopensWithTheSameSettings)
{
    settingCases().expectNeverShownWindowKeepsAll(cases(), levelkeys::kAutoscale);
}

// The names listed mix properties of the channel, such as the weightings and the bandwidth, with
// the window's own, because a script sees both on one object.
TEST_F(OctaveSettings, ScriptsSeeEachSettingOnce)
{
    SettingCases<Window>::expectEachScriptNameOnce(*window,
                                                   {"frequencyWeighting", "timeWeighting", "octaveBandwidth",
                                                    "enableExtendedLF", "enableCursor1", "enableCursor2Bar",
                                                    "enableCursor1PeakTrack"});
}

// Compares whole sets, so a default used by the window but absent from the page fails just as one
// that the page has and the window ignores.
TEST_F(OctaveSettings, TheUserDefaultsAreThoseThePreferencesPageRegisters)
{
    const std::unique_ptr<ZEVOOctaveRTAPrefsPane> pane = ZVOPreferencesPane::load<ZEVOOctaveRTAPrefsPane>();
    const std::set<std::string> named = SettingCases<Window>::namedDefaults();
    // Every key of the page but the channel's own (bandwidth, weightings)
    // and the Lp level, which no window setting holds.
    std::set<std::string> expected(std::begin(kKeys), std::end(kKeys));
    // Taking these 4 from the page's 18 keys leaves 14 that the window's settings must name.
    // Erasing a key that is not in the set does nothing.
    for (const char* channels :
         {ZEVOOctaveRTAPrefsPane::kFilterBandwidthKey, ZEVOOctaveRTAPrefsPane::kFrequencyWeightingKey,
          ZEVOOctaveRTAPrefsPane::kTimeWeightingKey, ZEVOOctaveRTAPrefsPane::kLpLevelKey})
        expected.erase(channels);
    EXPECT_EQ(named, expected);
}
