// The signal generator window's settings value and its table: every key
// written is read back, every key read is written, a stored value out of
// range is refused with the previous one kept; a decoded project shows in
// the controls, a control's change reaches the archive and the script
// property, a script's change reaches the control, and a window that never
// loaded saves what it read.

#include "FieldTableChecks.h"
#include "SigGenWindowFixture.h"

#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ScriptCommand.h"
#include "ScriptErrors.h"
#include "ZEVOAUGenerator.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVONoiseSignal.h"
#include "ZEVOPeriodicSignal.h"
#include "ZEVORecordingFormatControls.h"
#include "ZEVOSigGenControlsView.h"
#include "ZEVOSweptSine.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSlider>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace tsl::test;
using namespace sigtest;

namespace {

using Table = tsl::FieldTable<ZEVOSigGenWinController>;

// Every setting away from its default, set through the table as a decode
// sets it.
void fill(ZEVOSigGenWinController& w)
{
    const Table& table = ZEVOSigGenWinController::settingsFields();
    const std::vector<std::pair<std::string, tsl::Value>> values {
        {"ZEVOOutputDeviceUIDKey", "Some-Device"},
        {"ZEVOGenChan1SelectionKey", 3},
        {"ZEVOGenChan2SelectionKey", 2},
        {"ZEVOGenSelectedAUTitleKey", "Some Unit"},
        {"ZEVOAudioFileFormatKey", 1},
        {"ZEVOAudioFileResolutionKey", 0},
        {"ZEVOAudioFileLengthKey", 2.5},
        {"ZEVOAudioFileLengthTypeKey", 1},
    };
    for (const auto& [key, value] : values) {
        const tsl::Field<ZEVOSigGenWinController>* f = table.field(key);
        ASSERT_NE(f, nullptr) << key;
        f->set(w, value);
    }
}

tsl::Data saved(const ZEVOSigGenWinController& w) { return savedProject(w); }

std::unique_ptr<ZEVOSigGenWinController> decoded(const tsl::Data& bytes) { return decodedProject(bytes); }

class SigGenSettings : public SigGenWindowFixture {
protected:
    ZEVOSigGenWinController* reopen(const tsl::Data& bytes)
    {
        if (reopened_)
            reopened_->closeModule(&delegate);
        reopened_ = decoded(bytes);
        delegate.add(reopened_.get());
        reopened_->showWindow(nullptr);
        return reopened_.get();
    }
    void TearDown() override
    {
        if (reopened_)
            reopened_->closeModule(&delegate);
        reopened_.reset();
        SigGenWindowFixture::TearDown();
    }

private:
    std::unique_ptr<ZEVOSigGenWinController> reopened_;
};

} // namespace

TEST_F(SigGenSettings, TheTableReadsWhatItWritesAndRefusesWhatIsOutOfRange)
{
    const Table& table = ZEVOSigGenWinController::settingsFields();
    ZEVOSigGenWinController filled("Filled");
    fill(filled);
    ZEVOSigGenWinController fresh("Fresh");
    fieldchecks::expectEveryKeyReadBack(table, filled, fresh);
    EXPECT_EQ(fresh.settings(), filled.settings());
    fieldchecks::expectEveryKeyReadIsWritten(table, {});
    fieldchecks::expectRefusedValuesKeepThePrevious(table, filled,
                                                    {{"ZEVOGenChan1SelectionKey", -2},
                                                     {"ZEVOGenChan2SelectionKey", -7},
                                                     {"ZEVOGenSelectedAUTitleKey", ""},
                                                     // "AIFF" and "WAVE" only.
                                                     {"ZEVOAudioFileFormatKey", 7},
                                                     {"ZEVOAudioFileFormatKey", -1},
                                                     // 16 or 24 bits.
                                                     {"ZEVOAudioFileResolutionKey", 2},
                                                     {"ZEVOAudioFileLengthKey", -1.0},
                                                     {"ZEVOAudioFileLengthKey", 1e13},
                                                     // Seconds or samples.
                                                     {"ZEVOAudioFileLengthTypeKey", 7},
                                                     {"ZEVOAudioFileLengthTypeKey", -1}});
}

// A project saved by a window that never loaded, read back, gives the same
// value; so does that window's own record saved again.
TEST_F(SigGenSettings, ANeverShownWindowsProjectReopensWithTheSameSettings)
{
    ZEVOSigGenWinController never("Never shown");
    fill(never);
    const std::unique_ptr<ZEVOSigGenWinController> back = decoded(saved(never));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->settings(), never.settings());
    const std::unique_ptr<ZEVOSigGenWinController> again = decoded(saved(*back));
    EXPECT_EQ(again->settings(), never.settings());
}

// Each control with a setting: a decoded project shows it; the user's
// change reaches the archive (and the script property, where there is one);
// a script's change reaches the control.
TEST_F(SigGenSettings, ControlsShowAndChangeTheSettings)
{
    struct Case {
        const char* name;
        // Sets the window up as a saved project holds the setting.
        std::function<void(ZEVOSigGenWinController&)> saveWith;
        // What the control shows, as a number.
        std::function<double(ZEVOSigGenWinController&)> shown;
        double expectedShown;
        // Changes the control as the user would.
        std::function<void(ZEVOSigGenWinController&)> change;
        // The setting as a window reading the archive holds it.
        std::function<double(ZEVOSigGenWinController&)> archived;
        double expectedArchived;
        const char* property;
        double propertyAfterChange;
        double scriptSets;
        double scriptShown;
    };
    const auto v = [](ZEVOSigGenWinController& w) -> ZEVOSigGenControlsView& { return *w.controlsView(); };
    const Case cases[] = {
        {"file format", [](ZEVOSigGenWinController& w) { choose(w.formatControls()->formatPopup(), 1); },
         [](ZEVOSigGenWinController& w) { return w.formatControls()->formatPopup()->currentIndex(); }, 1,
         [](ZEVOSigGenWinController& w) { choose(w.formatControls()->formatPopup(), 0); },
         [](ZEVOSigGenWinController& w) { return w.settings().fileFormat; }, 0, nullptr, 0, 0, 0},
        {"resolution", [](ZEVOSigGenWinController& w) { choose(w.formatControls()->resolutionPopup(), 0); },
         [](ZEVOSigGenWinController& w) { return w.formatControls()->resolutionPopup()->currentIndex(); }, 0,
         [](ZEVOSigGenWinController& w) { choose(w.formatControls()->resolutionPopup(), 1); },
         [](ZEVOSigGenWinController& w) { return w.settings().fileResolution; }, 1, nullptr, 0, 0, 0},
        {"length in samples", [](ZEVOSigGenWinController& w) { chooseRecordingOf4800Samples(w); },
         [](ZEVOSigGenWinController& w) { return w.audioFileLengthText()->text().toDouble(); }, 4800,
         [](ZEVOSigGenWinController& w) { typeInto(w.audioFileLengthText(), "96000"); },
         [](ZEVOSigGenWinController& w) { return w.settings().fileLength; }, 2.0, nullptr, 0, 0, 0},
        {"length unit", [](ZEVOSigGenWinController& w) { chooseRecordingOf4800Samples(w); },
         [](ZEVOSigGenWinController& w) { return w.audioFileLengthTypePopup()->currentIndex(); }, 1,
         // The number shown, 4800, now read as seconds.
         [](ZEVOSigGenWinController& w) { choose(w.audioFileLengthTypePopup(), 0); },
         [](ZEVOSigGenWinController& w) { return w.settings().fileLength; }, 4800, nullptr, 0, 0, 0},
        {"tone A level", [](ZEVOSigGenWinController& w) { w.output().periodicSignal().setSignalAmplitude(0.25); },
         [v](ZEVOSigGenWinController& w) { return v(w).tones[0].level->value(); }, 250,
         [v](ZEVOSigGenWinController& w) { v(w).tones[0].level->setValue(400); },
         [](ZEVOSigGenWinController& w) { return w.output().periodicSignal().signalAmplitude(); }, 0.4, "pASignalLevel",
         40, 70, 700},
        {"sweep lower frequency", [](ZEVOSigGenWinController& w) { w.output().sweptSine().setBottomFrequency(40); },
         [v](ZEVOSigGenWinController& w) { return v(w).lowerSweepFrequency->value(); }, 40,
         [v](ZEVOSigGenWinController& w) {
             v(w).lowerSweepFrequency->setValue(125);
             emit v(w).lowerSweepFrequency->editingFinished();
         },
         [](ZEVOSigGenWinController& w) { return w.output().sweptSine().bottomFrequency(); }, 125, "sweptSineLower",
         125, 250, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZEVOSigGenWinController saving("Saving");
        delegate.add(&saving);
        saving.showWindow(nullptr);
        chooseOutputDevice(saving, loop);
        c.saveWith(saving);
        const tsl::Data project = saved(saving);
        saving.closeModule(&delegate);

        ZEVOSigGenWinController* w = reopen(project);
        EXPECT_DOUBLE_EQ(c.shown(*w), c.expectedShown) << "the decoded project shows in the control";
        c.change(*w);
        EXPECT_NEAR(c.archived(*decoded(saved(*w))), c.expectedArchived, 1e-9) << "the change is saved";
        if (c.property) {
            EXPECT_NEAR(getProperty(*w, c.property).toDouble(), c.propertyAfterChange, 1e-9);
            const Answer answer = setProperty(*w, c.property, c.scriptSets);
            EXPECT_EQ(answer.error, 0) << answer.message;
            EXPECT_NEAR(c.shown(*w), c.scriptShown, 1e-9) << "the script's change shows in the control";
        }
    }
}

// The generator unit's title is a setting of the table: scripts read it
// from the value and a title the popup does not list is refused.
TEST_F(SigGenSettings, TheGeneratorUnitPropertyComesFromTheTable)
{
    EXPECT_EQ(getProperty(*window, "auGeneratorUnit"), tsl::Value("None"));
    const Answer refused = setProperty(*window, "auGeneratorUnit", "A unit never installed");
    EXPECT_EQ(refused.error, -1708);
    EXPECT_EQ(window->settings().unitTitle, "None");
    QComboBox* units = window->controlsView()->auPopUp;
    if (units->count() < 2)
        GTEST_SKIP() << "no LV2 generator installed";
    const std::string title = units->itemText(1).toStdString();
    const Answer chosen = setProperty(*window, "auGeneratorUnit", title);
    EXPECT_EQ(chosen.error, 0) << chosen.message;
    EXPECT_EQ(units->currentIndex(), 1);
    EXPECT_EQ(window->settings().unitTitle, title);
    EXPECT_EQ(decoded(saved(*window))->settings().unitTitle, title);
}

// Scripts see each setting once.
TEST_F(SigGenSettings, EachSettingIsOneScriptProperty)
{
    const std::vector<std::string> names = window->scriptProperties().propertyNames();
    const std::set<std::string> unique(names.begin(), names.end());
    EXPECT_EQ(unique.size(), names.size());
    for (const char* name : {"auGeneratorUnit", "pASignalLevel", "sweptSineLower", "masterVolume", "panType"})
        EXPECT_EQ(std::count(names.begin(), names.end(), std::string(name)), 1) << name;
}

// A window never shown has no controls: its generators still take the
// scripts' values, and what needs the controls is refused.
TEST_F(SigGenSettings, ANeverShownWindowsGeneratorsTakeScriptedValues)
{
    ZEVOSigGenWinController never("Never shown");
    struct Case {
        const char* property;
        tsl::Value value;
        int error;
        std::function<double()> held;
        double expected;
    };
    ZEVOSigGenOutput& out = never.output();
    const Case cases[] = {
        {"pASignalFrequency", 440.0, 0, [&] { return out.periodicSignal().fundamentalFrequency(); }, 440},
        {"pBSignalLevel", 30.0, 0, [&] { return out.periodicSignal().signalAmplitude2(); }, 0.3},
        {"mlsLength", 12, 0, [&] { return double(out.noiseSignal().sequenceLengthMLS()); }, 7},
        {"pseudorandomLength", 4096, 0, [&] { return double(out.noiseSignal().sequenceLengthPsRand()); }, 4096},
        {"sweptSineLengthSamples", 9600.0, 0, [&] { return double(out.sweptSine().sweepDuration()); }, 9600},
        {"auGeneratorOutput", true, -1708, [&] { return double(out.auGenerator().isOn()); }, 0},
    };
    for (const Case& c : cases) {
        const Answer answer = setProperty(never, c.property, c.value);
        EXPECT_EQ(answer.error, c.error) << c.property << ": " << answer.message;
        EXPECT_NEAR(c.held(), c.expected, 1e-9) << c.property;
    }
    EXPECT_EQ(out.noiseSignal().currentLengthPsRand(), 4096) << "the sequence is rebuilt";
}

// The output device and channels are the table's object properties: a
// script names the device's own channels, whose numbers the archive keeps;
// an input channel leaves its output as it is, and other objects are
// refused with the window's choice kept.
TEST_F(SigGenSettings, ScriptsNameTheOutputDeviceAndItsChannels)
{
    const auto set = [this](const char* name, tsl::ScriptParameter value) {
        tsl::ScriptCommand command("set");
        tsl::ScriptCommand::Execution running(command);
        window->scriptProperties().property(name)->set(value);
        return Answer {command.errorNumber(), command.errorString()};
    };
    const auto channels = [this] {
        tsl::ScriptCommand command("get");
        tsl::ScriptCommand::Execution running(command);
        std::vector<tsl::ScriptableObject*> objects =
            window->scriptProperties().property("selectedChannels")->get().evaluatedObjects();
        return objects;
    };
    const auto list = [](std::vector<tsl::ScriptableObject*> objects) {
        std::vector<tsl::ScriptParameter> items(objects.begin(), objects.end());
        return tsl::ScriptParameter(std::move(items));
    };
    const std::vector<tsl::ScriptableObject*> first = channels();
    ASSERT_EQ(first.size(), 2u);
    const std::int32_t chan1 = window->settings().channel1;
    const std::int32_t chan2 = window->settings().channel2;
    ASSERT_NE(chan1, chan2);

    EXPECT_EQ(set("selectedChannels", list({first[1], first[0]})).error, 0);
    EXPECT_EQ(channels(), (std::vector<tsl::ScriptableObject*> {first[1], first[0]}));
    EXPECT_EQ(window->settings().channel1, chan2);
    EXPECT_EQ(window->settings().channel2, chan1);
    EXPECT_EQ(decoded(saved(*window))->settings().channel1, chan2);

    tsl::ScriptableObject* input = loop->getChannelAtIndex(1, true);
    EXPECT_EQ(set("selectedChannels", list({input, first[1]})).error, 0);
    EXPECT_EQ(channels(), (std::vector<tsl::ScriptableObject*> {first[1], first[1]})) << "the input kept its place";

    for (const tsl::ScriptParameter& refused :
         {list({}), list({loop}), list({first[0], nullptr}), tsl::ScriptParameter(tsl::Value("Output 1"))}) {
        const Answer answer = set("selectedChannels", refused);
        EXPECT_EQ(answer.error, -1708);
        EXPECT_EQ(answer.message, "Invalid value for selected channels.");
    }
    EXPECT_EQ(channels(), (std::vector<tsl::ScriptableObject*> {first[1], first[1]}));

    EXPECT_EQ(set("selectedDevice", tsl::ScriptParameter(static_cast<tsl::ScriptableObject*>(loop))).error, 0);
    EXPECT_EQ(window->selectedDevice(), loop);
    const Answer notADevice = set("selectedDevice", tsl::ScriptParameter(input));
    EXPECT_EQ(notADevice.error, tsl::kScriptErrorWrongKind);
    EXPECT_EQ(notADevice.message, "The object is not an audio output device.");
    EXPECT_EQ(window->settings().outputDeviceUID, loop->deviceUID());
}
