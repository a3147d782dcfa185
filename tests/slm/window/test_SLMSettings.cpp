// The meter's settings value and its table: every key written is read back
// and every key read is written, a stored value out of range is refused
// with the value before kept; each setting shows in its control when a
// project opens, follows the user's change into the archive and the script
// property, and a script's change into the control; its script properties
// name each setting once, and its user defaults are the preferences page's.
#include "SLMWindowFixture.h"

#include "ArchiveClassRegistry.h"
#include "SettingCases.h"
#include "ZEVOLevelWindowFields.h"
#include "ZEVOSLMPrefsPane.h"
#include "ZEVOSLMWinControllerKeys.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>

#include <set>

using namespace tsl::test;
using Window = ZEVOSLMWinController;

namespace {

const tsl::ArchiveClassRegistration<Window> registration(Window::kArchiveClassName);

tsl::Value integer(long long n) { return tsl::Value(n); }

void editText(QLineEdit* field, const char* text)
{
    field->setText(QString::fromUtf8(text));
    emit field->editingFinished();
}

void choose(QComboBox* popup, int index)
{
    popup->setCurrentIndex(index);
    emit popup->activated(index);
}

tsl::Value number(const QLineEdit* field) { return tsl::Value(field->text().toDouble()); }

const std::vector<SettingCase<Window>>& cases()
{
    using namespace levelkeys;
    using namespace slmkeys;
    static const std::vector<SettingCase<Window>> all = {
        {kSoundLevelType, integer(2),
         [](const Window& w) { return integer(w.soundLevelTypeRadioButtons()->checkedId()); },
         [](Window& w) { w.soundLevelTypeRadioButtons()->button(2)->click(); }},
        {kSoundLevelPercentile, integer(75), [](const Window& w) { return number(w.percentileTextField()); },
         [](Window& w) { editText(w.percentileTextField(), "75"); }},
        {kVerticalScaleSelection, integer(5),
         [](const Window& w) { return integer(w.verticalScalePopup()->currentIndex()); },
         [](Window& w) { choose(w.verticalScalePopup(), 5); }},
        {kVerticalOffset, tsl::Value(88.0), [](const Window& w) { return tsl::Value(double(w.range().maxValue)); },
         [](Window& w) { editText(w.maxValueTextField(), "88"); }},
        {kAutoscale, integer(1), [](const Window& w) { return integer(w.autoscaleButton()->isChecked()); },
         [](Window& w) { w.autoscaleButton()->click(); }},
        {kShowGrid, integer(1), [](const Window& w) { return integer(w.showGridButton()->isChecked()); },
         [](Window& w) { w.showGridButton()->click(); }},
        {kAudioFileFormat, integer(1),
         [](const Window& w) { return integer(w.audioFileFormatPopup()->currentIndex()); },
         [](Window& w) { choose(w.audioFileFormatPopup(), 1); }},
        {kAudioFileResolution, integer(0),
         [](const Window& w) { return integer(w.audioFileResolutionPopup()->currentIndex()); },
         [](Window& w) { choose(w.audioFileResolutionPopup(), 0); }},
        {kAudioFileLength, tsl::Value(2.5), [](const Window& w) { return number(w.audioFileLengthText()); },
         [](Window& w) { editText(w.audioFileLengthText(), "2.5"); }},
    };
    return all;
}

class SLMSettings : public SLMWindowFixture {
protected:
    SettingCases<Window> settingCases()
    {
        return SettingCases<Window>([this](std::unique_ptr<Window> w) { return show(std::move(w)); },
                                    [this] { return open("Meter " + std::to_string(++opened_)); });
    }

private:
    int opened_ = 1;
};

} // namespace

TEST_F(SLMSettings, TheTableReadsWhatItWritesAndRefusesWhatIsOutOfRange)
{
    using namespace levelkeys;
    using namespace slmkeys;
    SettingCases<Window>::expectTableChecks(cases(),
                                            {{kDisplayDataTypeSelection, integer(1)}, {kSoundLevelSubtype, integer(2)}},
                                            {{kDisplayDataTypeSelection, integer(2)},
                                             {kDisplayDataTypeSelection, integer(-1)},
                                             {kSoundLevelSubtype, integer(3)},
                                             {kSoundLevelType, integer(3)},
                                             {kSoundLevelType, integer(-1)},
                                             {kVerticalScaleSelection, integer(14)},
                                             {kVerticalScaleSelection, integer(-1)},
                                             {kVerticalOffset, tsl::Value(1000.5)},
                                             {kVerticalOffset, tsl::Value(-1001.0)},
                                             {kAutoscale, integer(2)},
                                             {kShowGrid, integer(-1)},
                                             {kAudioFileFormat, integer(2)},
                                             {kAudioFileResolution, integer(2)},
                                             {kAudioFileLength, tsl::Value(-1.0)},
                                             {kAudioFileLength, tsl::Value(1e7 + 1)}});
}

TEST_F(SLMSettings, EachSettingShowsInItsControlAndFollowsUserAndScript) { settingCases().run(cases()); }

TEST_F(SLMSettings, ANeverShownMetersProjectReopensWithTheSameSettings)
{
    settingCases().expectNeverShownWindowKeepsAll(cases(), levelkeys::kAutoscale);
}

// The weightings are the live channel's, shown by the window's popups; the
// rest are the table's, each named once.
TEST_F(SLMSettings, ScriptsSeeEachSettingOnce)
{
    SettingCases<Window>::expectEachScriptNameOnce(*window, {"frequencyWeighting", "timeWeighting"});
}

// The preferences page writes the keys the new meter reads, and the
// meter's table names each of them once.
TEST_F(SLMSettings, TheUserDefaultsAreThoseThePreferencesPageRegisters)
{
    const std::unique_ptr<ZEVOSLMPrefsPane> pane = ZVOPreferencesPane::load<ZEVOSLMPrefsPane>();
    const std::set<std::string> named = SettingCases<Window>::namedDefaults();
    EXPECT_EQ(named,
              (std::set<std::string> {ZEVOSLMPrefsPane::kLevelTypeKey, ZEVOSLMPrefsPane::kVerticalScaleKey,
                                      ZEVOSLMPrefsPane::kMaxVertPlotKey, ZEVOSLMPrefsPane::kAutoscaleKey,
                                      ZEVOSLMPrefsPane::kDrawGridKey}));
    // A stored default the field refuses leaves the meter's own.
    tsl::UserDefaults::standard().setString("7.5", ZEVOSLMPrefsPane::kVerticalScaleKey);
    tsl::UserDefaults::standard().setDouble(5000.0, ZEVOSLMPrefsPane::kMaxVertPlotKey);
    const Window fresh("Fresh");
    EXPECT_EQ(fresh.settings().verticalScaleSelection, ZEVOLevelSettings().verticalScaleSelection);
    EXPECT_EQ(fresh.settings().maxValue, ZEVOLevelSettings().maxValue);
}
