// The analyzer's settings value and its table, one case a setting: a
// project holding the value opens with the control showing it, the user's
// change of the control is what the archive and the script property hold,
// a script's change shows in the control, and a window read from a project
// and saved again before it is shown keeps every setting. The table reads
// what it writes and refuses what is out of range; scripts see each
// setting once; a new window takes the user's defaults, and those are the
// preferences page's.

#include "FFTAnalyzerFixture.h"

#include "ArchiveClassRegistry.h"
#include "FieldTableChecks.h"
#include "SettingCases.h"
#include "ShownAnalyzers.h"
#include "UserDefaults.h"
#include "ZEVOFFTAnalyzerPrefsPane.h"
#include "ZEVOFFTDefaultKeys.h"
#include "ZEVOFFTWinControllerKeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace tsl::test;
using Window = ZEVOFFTWinController;

namespace {

const tsl::ArchiveClassRegistration<Window> registration(Window::kArchiveClassName);

tsl::Value integer(long long n) { return tsl::Value(n); }

// As a user picks an item, clicks a box or ends an entry.
void choose(QComboBox* popup, int index)
{
    popup->setCurrentIndex(index);
    emit popup->activated(index);
}
void type(QLineEdit* field, const char* text)
{
    field->setText(QString::fromUtf8(text));
    emit field->editingFinished();
}

SettingCase<Window> popup(const char* key, int index, QComboBox* (*of)(const Window&))
{
    return {key, integer(index), [of](const Window& w) { return integer(of(w)->currentIndex()); },
            [of, index](Window& w) { choose(of(w), index); }};
}

SettingCase<Window> box(const char* key, bool on, QCheckBox* (*of)(const Window&))
{
    return {key, integer(on ? 1 : 0), [of](const Window& w) { return integer(of(w)->isChecked() ? 1 : 0); },
            [of](Window& w) { of(w)->click(); }};
}

// The peak-track pop-ups list the channels, which a project from a window
// never shown has none of: the project tests reopen them with channels.
const std::vector<SettingCase<Window>>& cases()
{
    using namespace fftkeys;
    static const std::vector<SettingCase<Window>> all = {
        box(kCursor1Enable, true, [](const Window& w) { return w.enableCursorCheckbox(0); }),
        box(kCursor2Enable, true, [](const Window& w) { return w.enableCursorCheckbox(1); }),
        popup(kHarmonicCursor, 3, [](const Window& w) { return w.harmonicCursorPopup(0); }),
        popup(kHarmonicCursor2, 10, [](const Window& w) { return w.harmonicCursorPopup(1); }),
        box(kTriggerAllChannels, true, [](const Window& w) { return w.enableTriggeringCheckbox(); }),
        popup(kFrequencySpan, 2, [](const Window& w) { return w.controls()->frequencySpanPopup(); }),
        popup(kWindowing, 4, [](const Window& w) { return w.controls()->windowingPopup(); }),
        popup(kAveraging, 2, [](const Window& w) { return w.controls()->averagingPopup(); }),
        popup(kFrequencyWeighting, 1, [](const Window& w) { return w.controls()->frequencyWeightingPopup(); }),
        {kNumberOfAverages, integer(7),
         [](const Window& w) { return integer(w.controls()->averagesTextField()->text().toLongLong()); },
         [](Window& w) { type(w.controls()->averagesTextField(), "7"); }},
        {kOverlap, tsl::Value(50.0),
         [](const Window& w) { return tsl::Value(w.controls()->overlapTextField()->text().toDouble()); },
         [](Window& w) { type(w.controls()->overlapTextField(), "50"); }},
        box(kGuardbanding, true, [](const Window& w) { return w.controls()->guardbandingCheckbox(); }),
        box(kAntialiasing, false, [](const Window& w) { return w.controls()->antialiasingCheckbox(); }),
        popup(kVerticalScale, 1, [](const Window& w) { return w.controls()->verticalScaleTypePopup(); }),
        popup(kLevelType, 2, [](const Window& w) { return w.controls()->levelTypePopup(); }),
        popup(kHorizontalScale, 1, [](const Window& w) { return w.controls()->horizontalScaleTypePopup(); }),
    };
    return all;
}

// The tool's user defaults, forgotten before and after each test.
constexpr const char* kDefaultKeys[] = {
    fftdefaults::kAntialiasing,       fftdefaults::kAutoScaleType,       fftdefaults::kAverageType,
    fftdefaults::kAverages,           fftdefaults::kFrequencyResolution, fftdefaults::kFrequencySpan,
    fftdefaults::kFrequencyWeighting, fftdefaults::kGuardbanding,        fftdefaults::kHorizontalScaleType,
    fftdefaults::kMaxValueLog,        fftdefaults::kMaxValuedB,          fftdefaults::kOverlap,
    fftdefaults::kVerticalLevelType,  fftdefaults::kVerticalScaleLin,    fftdefaults::kVerticalScaleLog,
    fftdefaults::kVerticalScaleType,  fftdefaults::kVerticalScaledB,     fftdefaults::kWindowType};

void forgetAnalyzerDefaults()
{
    tsl::Dictionary none;
    for (const char* key : kDefaultKeys) {
        none[key] = tsl::Value();
        tsl::UserDefaults::standard().removeObjectForKey(key);
    }
    tsl::UserDefaults::standard().registerDefaults(none);
}

class FFTAnalyzerSettings : public FFTAnalyzerFixture {
protected:
    void SetUp() override
    {
        FFTAnalyzerFixture::SetUp();
        forgetAnalyzerDefaults();
        loop = plugLoop();
        ASSERT_NE(loop, nullptr);
        loop->setNominalSampleRate(48000.0);
        deliverNotices();
        openAnalyzer(loop);
    }

    void TearDown() override
    {
        analyzers_.closeAll();
        FFTAnalyzerFixture::TearDown();
        forgetAnalyzerDefaults();
    }

    Window* show(std::unique_ptr<Window> w) { return analyzers_.show(std::move(w), nullptr); }
    Window* open(const std::string& name) { return analyzers_.show(std::make_unique<Window>(name), loop); }

    SettingCases<Window> settingCases()
    {
        return SettingCases<Window>([this](std::unique_ptr<Window> w) { return show(std::move(w)); },
                                    [this] { return open("FFT " + std::to_string(++opened_)); });
    }

    ZEVODeviceChannelSetup* loop = nullptr;

private:
    ShownAnalyzers analyzers_ {delegate};
    int opened_ = 1;
};

} // namespace

TEST_F(FFTAnalyzerSettings, TheTableReadsWhatItWritesAndRefusesWhatIsOutOfRange)
{
    using namespace fftkeys;
    const fieldchecks::OutOfRange outOfRange = {
        {kCursor1Enable, integer(2)},           {kCursor2Enable, integer(-1)},   {kCursor1PeakTrack, integer(-1)},
        {kCursor2PeakTrack, integer(-1)},       {kHarmonicCursor, integer(-1)},  {kHarmonicCursor2, integer(-1)},
        {kTriggerAllChannels, integer(2)},      {kFrequencySpan, integer(4)},    {kFrequencySpan, integer(-1)},
        {kSpectralLinesSelection, integer(-1)}, {kWindowing, integer(7)},        {kAveraging, integer(4)},
        {kFrequencyWeighting, integer(3)},      {kNumberOfAverages, integer(0)}, {kOverlap, tsl::Value(100.0)},
        {kOverlap, tsl::Value(-0.5)},           {kGuardbanding, integer(2)},     {kAntialiasing, integer(-1)},
        {kVerticalScale, integer(3)},           {kLevelType, integer(3)},        {kHorizontalScale, integer(2)},
    };
    const tsl::FieldTable<Window>& table = Window::settingsTable();
    const std::vector<std::pair<const char*, tsl::Value>> alsoFilled = {
        {kCursor1PeakTrack, integer(1)},
        {kCursor2PeakTrack, integer(2)},
        {kSpectralLinesObject, integer(800)},
        {kLiveChannelSourcePositions, tsl::Value(tsl::Array {tsl::Value(1LL), tsl::Value(0LL)})}};
    Window filled("Filled");
    filled.setContainer(nullptr);
    for (const SettingCase<Window>& c : cases())
        SettingCases<Window>::field(c.key).set(filled, c.changed);
    for (const auto& [key, value] : alsoFilled)
        SettingCases<Window>::field(key).set(filled, value);
    Window fresh("Fresh");
    fresh.setContainer(nullptr);
    fieldchecks::expectEveryKeyReadBack(table, filled, fresh);
    EXPECT_EQ(fresh.settings(), filled.settings());
    fieldchecks::expectEveryKeyReadIsWritten(table, {kSpectralLinesSelection});
    // Refused on a window never shown and on a shown one alike.
    Window owner("Owner");
    owner.setContainer(nullptr);
    fieldchecks::expectRefusedValuesKeepThePrevious(table, owner, outOfRange);
    fieldchecks::expectRefusedValuesKeepThePrevious(table, *window, outOfRange);
}

TEST_F(FFTAnalyzerSettings, EachSettingShowsInItsControlAndFollowsUserAndScript) { settingCases().run(cases()); }

TEST_F(FFTAnalyzerSettings, ANeverShownAnalyzersProjectReopensWithTheSameSettings)
{
    settingCases().expectNeverShownWindowKeepsAll(cases(), "");
}

// A new window saved before it is ever shown (a script's) saves the
// settings it would show, not zeros: reopened, it shows the dB scale and
// anti-aliasing a shown new window starts with.
TEST_F(FFTAnalyzerSettings, ANewWindowSavedBeforeItIsShownKeepsItsSettings)
{
    Window neverShown("Never shown");
    neverShown.setContainer(nullptr);
    EXPECT_EQ(neverShown.settings().verticalScaleType, window->settings().verticalScaleType);
    EXPECT_EQ(neverShown.settings().antialiasing, window->settings().antialiasing);
    std::unique_ptr<Window> decoded = SettingCases<Window>::decoded(SettingCases<Window>::archived(neverShown));
    EXPECT_EQ(decoded->settings(), neverShown.settings());
    Window* reopened = show(std::move(decoded));
    EXPECT_EQ(reopened->controls()->verticalScaleTypePopup()->currentIndex(), 2);
    EXPECT_TRUE(reopened->controls()->antialiasing());
    EXPECT_EQ(reopened->controls()->numberOfAverages(), 1);
}

// A stored window whose settings a user changed reopens with them, and
// what the controls' own actions made of them (the guard-banded line
// count) is what the archive holds, not the value before the action.
TEST_F(FFTAnalyzerSettings, TheArchiveHoldsWhatTheControlsActionsMadeOfAChange)
{
    ZEVOFFTToolControls* c = window->controls();
    c->setSpectralLinesText("1024");
    c->spectralLinesComboBoxAction();
    ASSERT_EQ(window->settings().spectralLines.toInt(), 1024);
    c->guardbandingCheckbox()->click();
    EXPECT_EQ(window->settings().guardbanding, 1);
    EXPECT_EQ(window->settings().spectralLines.toInt(), 800) << "guard-banding shows the same FFT as 800 lines";
    const tsl::Data bytes = SettingCases<Window>::archived(*window);
    Window* reopened = show(SettingCases<Window>::decoded(bytes));
    EXPECT_EQ(reopened->controls()->spectralLinesText(), "800");
    EXPECT_TRUE(reopened->controls()->guardbanding());
    EXPECT_EQ(reopened->settings(), window->settings());
}

TEST_F(FFTAnalyzerSettings, ScriptsSeeEachSettingOnce)
{
    SettingCases<Window>::expectEachScriptNameOnce(
        *window,
        {"decimation", "dataWindow", "averagingType", "frequencyWeighting", "numberOfAverages", "overlapPercentage",
         "guardbanding", "antialiasing", "verticalScaleType", "levelType", "horizontalScaleType", "triggerAllChannels",
         "enableCursor1", "fftLength"});
}

// A new window takes its settings from the user's defaults, as the
// preferences page stores them (titles for the pop-ups); a default the
// field refuses keeps the window's own.
TEST_F(FFTAnalyzerSettings, ANewWindowTakesTheUsersDefaults)
{
    tsl::UserDefaults& d = tsl::UserDefaults::standard();
    d.setString("Blackman", fftdefaults::kWindowType);
    d.setString("Exponential", fftdefaults::kAverageType);
    d.setString("A", fftdefaults::kFrequencyWeighting);
    d.setInteger(12, fftdefaults::kAverages);
    d.setDouble(25.0, fftdefaults::kOverlap);
    d.setInteger(9, fftdefaults::kFrequencySpan);
    d.setString("Logarithmic", fftdefaults::kVerticalScaleType);
    d.setString("No such scale", fftdefaults::kHorizontalScaleType);
    d.setInteger(0, fftdefaults::kAntialiasing);
    Window* n = open("FFT new");
    const ZEVOFFTSettings& s = n->settings();
    EXPECT_EQ(s.windowing, 2);
    EXPECT_EQ(n->controls()->windowingPopup()->currentIndex(), 2);
    EXPECT_EQ(s.averaging, 2);
    EXPECT_EQ(s.frequencyWeighting, 1);
    EXPECT_EQ(n->controls()->numberOfAverages(), 12);
    EXPECT_DOUBLE_EQ(n->controls()->overlap(), 25.0);
    EXPECT_EQ(s.frequencySpan, 0) << "no span 9";
    EXPECT_EQ(s.verticalScaleType, 1);
    EXPECT_EQ(n->controls()->verticalScaleTypePopup()->currentIndex(), 1);
    EXPECT_EQ(s.horizontalScaleType, 0) << "an unknown title keeps the window's own";
    EXPECT_EQ(s.antialiasing, 0);
    EXPECT_FALSE(n->controls()->antialiasing());
}

TEST_F(FFTAnalyzerSettings, TheUserDefaultsAreThoseThePreferencesPageRegisters)
{
    const std::unique_ptr<ZEVOFFTAnalyzerPrefsPane> pane = ZVOPreferencesPane::load<ZEVOFFTAnalyzerPrefsPane>();
    const std::set<std::string> named = SettingCases<Window>::namedDefaults();
    // Every key of the page but those a new channel takes (its scale
    // steps, tops and autoscale) and the resolution the line count is
    // chosen from, which no window setting holds.
    std::set<std::string> expected(std::begin(kDefaultKeys), std::end(kDefaultKeys));
    for (const char* channels : {fftdefaults::kAutoScaleType, fftdefaults::kFrequencyResolution,
                                 fftdefaults::kMaxValueLog, fftdefaults::kMaxValuedB, fftdefaults::kVerticalScaleLin,
                                 fftdefaults::kVerticalScaleLog, fftdefaults::kVerticalScaledB})
        expected.erase(channels);
    EXPECT_EQ(named, expected);
}
