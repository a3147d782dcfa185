// The signal generator window's record in a project: written by the window
// itself in its key order (read by plistutil, a reader we did not write),
// reopened with every setting, unit, effect slot and preset; records of
// older builds migrated; saved channels the device lacks; a window saved
// running.

#include "SigGenWindowFixture.h"

#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "LV2Instance.h"
#include "ShellCommand.h"
#include "TempDir.h"
#include "Version.h"
#include "ZEVOAUGenerator.h"
#include "ZEVOMasterOutput.h"
#include "ZEVONoiseSignal.h"
#include "ZEVOPeriodicSignal.h"
#include "ZEVORecordingFormatControls.h"
#include "ZEVOSigGenControlsView.h"
#include "ZEVOSweptSine.h"
#include "ZVOAUProcessingViewController.h"
#include "ZVOAUViewController.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>

using namespace tsl::test;
using namespace sigtest;

namespace {

// HOME pointed at a folder of the test's own (where user presets go) for
// one test, put back however the test ends.
class ScopedHome {
public:
    explicit ScopedHome(const std::filesystem::path& home)
    {
        // The text is copied into a string at once, because the pointer getenv returns may no
        // longer be valid after the setenv below.
        if (const char* old = std::getenv("HOME"))
            saved_ = old;
        setenv("HOME", home.c_str(), 1);
    }
    ~ScopedHome()
    {
        // An optional tells a HOME that was not set from one that was set, so an unset variable is
        // removed again and not left behind as an empty one.
        if (saved_)
            setenv("HOME", saved_->c_str(), 1);
        else
            unsetenv("HOME");
    }
    // A copy would put HOME back a second time, when its own life ends, so there is exactly one
    // owner of the saved value.
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

private:
    std::optional<std::string> saved_;
};

// The whole list is compared at once, so a missing, added or moved key fails the test. The
// archive's own $class entry is left out when the keys are listed.
const std::vector<std::string> kKeyOrder {
    "ZEVOHostByteOrderKey",
    "ZEVOTeSlVersionKey",
    "ZEVOTeSlRevisionKey",
    "ZEVOWindowTitleKey",
    "ZEVOWindowContentWidthKey",
    "ZEVOWindowContentHeightKey",
    "ZEVOWindowFrameKey",
    "ZEVOToolHiddenKey",
    "ZEVODataDrawerVisibleKey",
    "ZEVOControlsDrawerVisibleKey",
    "ZEVOToolbarVisibleKey",
    "ZEVODeviceUIDKey",
    "ZEVOIsAnalyzerRunningKey",
    "ZEVOIsToolArmedKey",
    "ZEVOInfoWindowControllerKey",
    "ZEVONumChannelsPlottingKey",
    "OVRA_Element_Name_Key",
    "OVRA_Element_Unique_ID_Key",
    "OVRA_Element_Container_Key",
    "OVRA_Element_Container_Property_Key",
    "ZEVOOutputDeviceUIDKey",
    "ZEVOGenChan1SelectionKey",
    "ZEVOGenChan2SelectionKey",
    "ZEVOGenMasterOutputKey",
    "ZEVOGenPeriodicSignalKey",
    "ZEVOGenNoiseSignalKey",
    "ZEVOGenSweptSineKey",
    "ZEVOGenAUGeneratorKey",
    "ZEVOGenAUProcessingCtrlKey",
    "ZEVOGenSelectedAUTitleKey",
    "ZEVOAUViewWinControllerKey",
    "ZEVOAudioFileFormatKey",
    "ZEVOAudioFileResolutionKey",
    "ZEVOAudioFileLengthKey",
    "ZEVOAudioFileLengthTypeKey",
};

// The window's record with some keys as an older build wrote them.
class OlderRecord : public tsl::Archivable {
public:
    OlderRecord(const ZEVOSigGenWinController& window, std::map<std::string, tsl::Value> keys)
        : window_(window),
          keys_(std::move(keys))
    {
    }
    // The record goes under the window's class name, so the reader builds a real window from it
    // and never an OlderRecord.
    std::string archiveClassName() const override { return ZEVOSigGenWinController::kArchiveClassName; }
    void encode(tsl::KeyedArchiver& archiver) const override
    {
        // The window writes its complete record first and the chosen keys are then written again.
        // The order matters: the later value has to take the place of the window's own.
        window_.encode(archiver);
        for (const auto& [key, value] : keys_)
            archiver.encodeValue(key, value);
    }
    // Nothing is ever decoded into this class, since its record names the window's class.
    void decode(tsl::KeyedUnarchiver&) override {}

private:
    // Only a reference is kept, so the window must outlive the record. The tests build the record
    // as a temporary inside the call that saves it.
    const ZEVOSigGenWinController& window_;
    std::map<std::string, tsl::Value> keys_;
};

class SigGenArchive : public SigGenWindowFixture {
protected:
    // Takes a window or an OlderRecord alike. The key "Generator" must match the one reopen asks
    // for.
    tsl::Data save(const tsl::Archivable& record)
    {
        tsl::KeyedArchiver project;
        project.encodeObject("Generator", &record);
        return project.encodedData();
    }
    // Reads the window back, hands it to the delegate and shows it, after which its controls can
    // be checked. The caller owns the result and ends it with closeRestored, because the delegate
    // still knows the window.
    std::unique_ptr<ZEVOSigGenWinController> reopen(const tsl::Data& bytes)
    {
        tsl::KeyedUnarchiver unarchiver(bytes);
        auto restored = unarchiver.decodeOwnedObject<ZEVOSigGenWinController>("Generator");
        delegate.add(restored.get());
        restored->showWindow(nullptr);
        return restored;
    }
    // Closes the window through the delegate before destroying it, the same order the fixture uses
    // for its own window. The reference leaves the caller's pointer empty.
    void closeRestored(std::unique_ptr<ZEVOSigGenWinController>& restored)
    {
        restored->closeModule(&delegate);
        restored.reset();
    }
    // The window's keys in the order plistutil reads them, and its frame.
    std::vector<std::string> keysAsRead(const tsl::Data& bytes)
    {
        const std::string binary = dir.path() + "/project.plist";
        const std::string xml = dir.path() + "/project.xml";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before plistutil opens the file.
        std::ofstream(binary, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        EXPECT_EQ(runCommand("plistutil -i " + shellQuote(binary) + " -o " + shellQuote(xml) + " -f xml").exitCode, 0);
        // The script finds the window's record among the archive's objects by a key that belongs
        // to it, then prints the frame's bytes as hex on the first line and one key per line after
        // that. Python dictionaries keep insertion order, so the keys come out in the order of the
        // file.
        const CommandResult listed = runCommand(
            "/usr/bin/python3 -c "
            + shellQuote("import plistlib, sys\n"
                         "objects = plistlib.load(open(sys.argv[1], 'rb'))['$objects']\n"
                         "w = [o for o in objects if isinstance(o, dict) and 'ZEVOOutputDeviceUIDKey' in o][0]\n"
                         "print(w['ZEVOWindowFrameKey'].hex())\n"
                         "print('\\n'.join(k for k in w if k != '$class'))\n")
            + " " + shellQuote(xml));
        EXPECT_EQ(listed.exitCode, 0) << listed.output;
        std::istringstream lines(listed.output);
        std::string line;
        // The first line is the frame and has to be taken off before the loop, or it would count
        // as a key.
        std::getline(lines, line);
        frame = line;
        std::vector<std::string> keys;
        while (std::getline(lines, line))
            keys.push_back(line);
        return keys;
    }
    TempDir dir;
    // Empty until keysAsRead has run, which fills it as a side result.
    std::optional<std::string> frame;
};

// Turns the hex text back into floats in the byte order of this machine: 32 hex digits are 16
// bytes and so 4 floats. The division drops an incomplete last float, which keeps the copy within
// the bytes, and memcpy needs no alignment.
std::vector<float> frameOf(const std::string& hex)
{
    const QByteArray bytes = QByteArray::fromHex(QByteArray::fromStdString(hex));
    std::vector<float> values(static_cast<std::size_t>(bytes.size()) / 4);
    std::memcpy(values.data(), bytes.constData(), values.size() * 4);
    return values;
}

} // namespace

TEST_F(SigGenArchive, TheWindowWritesItsKeysInOrderWithAHostOrderFrame)
{
    const tsl::Data bytes = save(*window);
    // This call also stores the frame that the checks below read, so it has to come first.
    EXPECT_EQ(keysAsRead(bytes), kKeyOrder);
    ASSERT_TRUE(frame);
    const std::vector<float> values = frameOf(*frame);
    // The size is asserted, not just expected, because elements 2 and 3 are read next.
    ASSERT_EQ(values.size(), 4u) << "16 bytes";
    EXPECT_EQ(values[2], static_cast<float>(window->width()));
    EXPECT_EQ(values[3], static_cast<float>(window->height()));
}

TEST_F(SigGenArchive, EverySettingUnitAndEffectSlotReopens)
{
    namespace fs = std::filesystem;
    const fs::path home = fs::path(dir.path()) / "home";
    fs::create_directory(home);
    // HOME stays redirected to the end of the test, so the preset saved below is also looked up
    // there when the project reopens. The folder belongs to the fixture and outlives this object.
    const ScopedHome scopedHome(home);

    ZEVOSigGenOutput& out = window->output();
    out.masterOutput().setSignalAmplitude(0.7);
    setTwoTones(out.periodicSignal());
    ZEVONoiseSignal& noise = out.noiseSignal();
    noise.setSequenceLengthPsRand(2048);
    noise.setSequenceLengthMLS(10);
    noise.setFilterTypeMLS(1);
    setRepeatingLogSweep(out.sweptSine());
    // The two outputs are crossed, window channel 0 on device output 1 and channel 1 on output 0.
    // A reopened window that fell back to the default order would fail.
    window->updateDataSourceSelectionWithItemForIndex(loop->getChannelAtIndex(1, false), 0);
    window->updateDataSourceSelectionWithItemForIndex(loop->getChannelAtIndex(0, false), 1);
    chooseRecordingOf4800Samples(*window);

    ZVOAUProcessingViewController* chain = window->auProcessingController();
    // When the test effects are not installed this is false, and the effect checks are left out
    // while the rest of the test still runs.
    const bool effects = chain->selectSlot(0, "Test Stereo Gain") && chain->selectSlot(2, "Test Mono Offset");
    if (effects) {
        // The preset is saved at 7 and the parameter then moved to 5. After reopening, the
        // preset's name must be back and yet the value must be 5, so applying the preset last
        // would show up as 7.
        chain->chain().slotInstances(0).front()->setParameterValue(0, 7.0f);
        ASSERT_TRUE(chain->viewController(0)->saveUserPreset("Seven"));
        chain->chain().slotInstances(0).front()->setParameterValue(0, 5.0f);
    }
    QComboBox* units = window->controlsView()->auPopUp;
    // The first entry stands for no unit, so a second one is needed before there is anything to
    // choose.
    const bool unit = units->count() > 1;
    std::string unitTitle = "None";
    if (unit) {
        units->setCurrentIndex(1);
        // Setting the index from code does not emit activated, which Qt keeps for choices by the
        // user, so the signal is sent by hand.
        emit units->activated(1);
        unitTitle = units->currentText().toStdString();
    }

    // The bytes are taken while the window lives, and the window is gone before the project is
    // reopened. What the new window shows can then only come from the record.
    const tsl::Data bytes = save(*window);
    window->closeModule(&delegate);
    window.reset();
    auto re = reopen(bytes);
    ZEVOSigGenOutput& back = re->output();
    EXPECT_DOUBLE_EQ(back.masterOutput().signalAmplitude(), 0.7);
    EXPECT_DOUBLE_EQ(back.periodicSignal().fundamentalFrequency(), 997);
    EXPECT_DOUBLE_EQ(back.periodicSignal().signalAmplitude(), 0.5);
    EXPECT_DOUBLE_EQ(back.periodicSignal().panValue(), 0.3);
    EXPECT_EQ(back.periodicSignal().signalType(), ZEVOPeriodicSignal::Rectangle);
    EXPECT_DOUBLE_EQ(back.periodicSignal().rectangularDutyCycle(), 0.25);
    EXPECT_TRUE(back.periodicSignal().runningState2());
    EXPECT_DOUBLE_EQ(back.periodicSignal().fundamentalFrequency2(), 2000);
    EXPECT_DOUBLE_EQ(back.periodicSignal().initialPhaseB(), 0.25);
    EXPECT_EQ(back.noiseSignal().sequenceLengthPsRand(), 2048) << "this build's record is not migrated";
    EXPECT_EQ(back.noiseSignal().currentLengthPsRand(), 2048);
    EXPECT_EQ(re->controlsView()->pseudorandom.length->currentText(), "2048");
    EXPECT_EQ(back.noiseSignal().sequenceLengthMLS(), 10);
    EXPECT_EQ(back.noiseSignal().filterTypeMLS(), 1);
    EXPECT_DOUBLE_EQ(back.sweptSine().bottomFrequency(), 20);
    EXPECT_DOUBLE_EQ(back.sweptSine().topFrequency(), 20000);
    EXPECT_EQ(back.sweptSine().sweepDuration(), 96000);
    // The unit is checked along with the number: index 1 is samples, so the field shows 96000 and
    // not the length in seconds.
    EXPECT_EQ(re->controlsView()->sweepDurationType->currentIndex(), 1);
    EXPECT_DOUBLE_EQ(re->controlsView()->sweepDurationText->value(), 96000);
    EXPECT_EQ(back.sweptSine().sweepType(), ZEVOSweptSine::Logarithmic);
    EXPECT_EQ(back.sweptSine().sweepDirection(), ZEVOSweptSine::UpThenDown);
    EXPECT_TRUE(back.sweptSine().sweepRepeat());
    EXPECT_EQ(re->numSelectedLiveSources(), 0u) << "a generator listens to no input";
    EXPECT_EQ(back.outputChannel(0), loop->getChannelAtIndex(1, false));
    EXPECT_EQ(back.outputChannel(1), loop->getChannelAtIndex(0, false));
    EXPECT_EQ(re->formatControls()->resolutionPopup()->currentIndex(), 0);
    EXPECT_EQ(re->audioFileLengthTypePopup()->currentIndex(), 1);
    EXPECT_EQ(re->audioFileLengthText()->text(), "4800");
    // The slider is not in the record but follows from the frequency. At a rate of 48000, 20 * 997
    // / 48000 is about 0.415 on the coarse scale, which is multiplied by the steps per unit and
    // rounded.
    EXPECT_EQ(re->controlsView()->tones[0].coarse->value(),
              static_cast<int>(std::lround(20.0 * 997 / re->sampleRate() * ZEVOSigGenControlsView::kCoarseSteps)));
    EXPECT_EQ(re->controlsView()->auPopUp->currentText().toStdString(), unitTitle);
    if (unit) {
        EXPECT_NE(back.auGenerator().currentAU(), nullptr);
    }
    if (effects) {
        ZVOAUProcessingViewController* c = re->auProcessingController();
        // The empty slot between the two effects must stay in place, so that the second effect
        // does not move up from slot 2 to slot 1.
        EXPECT_EQ(c->auProcessors(), (std::vector<std::string> {"Test Stereo Gain", "None", "Test Mono Offset"}));
        EXPECT_EQ(c->viewController(0)->preset(), "user/Seven");
        EXPECT_FLOAT_EQ(c->chain().slotInstances(0).front()->parameterValue(0), 5.0f)
            << "the unit's own settings after its preset";
    }
    closeRestored(re);
}

// An opened project replaces the window's generators: its script
// properties read and set the ones it opened, never the ones it dropped.
TEST_F(SigGenArchive, ScriptPropertiesReachTheGeneratorsAProjectOpens)
{
    ZEVOSigGenOutput& out = window->output();
    out.periodicSignal().setSignalAmplitude(0.25);
    out.periodicSignal().setFundamentalFrequency(997, 0);
    out.noiseSignal().setSignalAmplitude(0.4);
    out.sweptSine().setBottomFrequency(40);
    out.sweptSine().setSweepDuration(96000);
    out.auGenerator().setSignalAmplitude(0.3);
    const tsl::Data bytes = save(*window);
    window->closeModule(&delegate);
    window.reset();
    auto re = reopen(bytes);
    ZEVOSigGenOutput& back = re->output();

    // The getter held reads the generator itself and not the property, so a property still tied to
    // a dropped generator would be caught when it is set.
    struct Case {
        const char* property;
        double saved;
        double set;
        std::function<double()> held;
    };
    // Levels are percentages for scripts and fractions in the generators: a saved 0.25 reads as
    // 25, and setting 60 must leave 0.6, which held scales back to 60.
    const Case cases[] = {
        {"pASignalLevel", 25, 60, [&] { return back.periodicSignal().signalAmplitude() * 100; }},
        {"pASignalFrequency", 997, 440, [&] { return back.periodicSignal().fundamentalFrequency(); }},
        {"randomNoiseLevel", 40, 10, [&] { return back.noiseSignal().signalAmplitude() * 100; }},
        {"sweptSineLower", 40, 100, [&] { return back.sweptSine().bottomFrequency(); }},
        {"sweptSineLengthSamples", 96000, 48000, [&] { return double(back.sweptSine().sweepDuration()); }},
        {"auGeneratorLevel", 30, 70, [&] { return back.auGenerator().signalAmplitude() * 100; }},
    };
    for (const Case& c : cases) {
        // The saved value is read before anything is set, so it has to come from the reopened
        // project.
        EXPECT_NEAR(getProperty(*re, c.property).toDouble(), c.saved, 1e-9) << c.property;
        const Answer answer = setProperty(*re, c.property, c.set);
        EXPECT_EQ(answer.error, 0) << c.property << ": " << answer.message;
        EXPECT_NEAR(c.held(), c.set, 1e-9) << c.property;
    }
    EXPECT_EQ(getProperty(*re, "auGeneratorOutput"), tsl::Value(false));
    EXPECT_EQ(getProperty(*re, "randomNoiseOutput"), tsl::Value(back.noiseSignal().runningState()));
    closeRestored(re);
}

TEST_F(SigGenArchive, OlderPseudorandomOrdersBecomeLengths)
{
    struct Case {
        const char* version;
        int stored;
        int restored;
    };
    // The rows up to version 1.1.0 fit 2 to the power of (order + 5), held between 256 and 16384:
    // 8 gives 2^13 = 8192, 9 gives 2^14 = 16384, 0 would give 32 and is raised to 256, and 12
    // would give 131072 and is lowered to 16384. From 1.1.1 on, the number is a length already and
    // stays 8. Version 1.10 counts as later than 1.1.0, since its second part is ten.
    for (const Case& c :
         {Case {"1.1.0", 8, 8192}, Case {"1.1.0", 0, 256}, Case {"1.1.0", 3, 256}, Case {"1.1.0", 9, 16384},
          Case {"1.0", 12, 16384}, Case {"1.1.1", 8, 8}, Case {"1.10", 8, 8}}) {
        // The stored number is put into the live window, whose record then carries it under the
        // replaced version.
        window->output().noiseSignal().setSequenceLengthPsRand(c.stored);
        auto re = reopen(save(OlderRecord(*window, {{"ZEVOTeSlVersionKey", c.version}})));
        EXPECT_EQ(re->output().noiseSignal().sequenceLengthPsRand(), c.restored) << c.version << " " << c.stored;
        closeRestored(re);
    }
}

TEST_F(SigGenArchive, BuildsBefore722HaveNoRecordingSettings)
{
    // The choices differ from the defaults in resolution, length type and length, so these three
    // show whether the record was read or ignored.
    chooseRecordingOf4800Samples(*window);
    for (const char* build : {"721", "722", ""}) {
        std::map<std::string, tsl::Value> keys {{"ZEVOTeSlRevisionKey", build}};
        auto re = reopen(save(OlderRecord(*window, keys)));
        // Build 721 must ignore the settings, though the record does contain them, and show the
        // defaults: resolution 1, length type 0 and 300.000. Build 722 already reads them, which
        // fixes the border between the two.
        const bool old = std::string(build) == "721";
        EXPECT_EQ(re->formatControls()->formatPopup()->currentIndex(), 0) << build;
        EXPECT_EQ(re->formatControls()->resolutionPopup()->currentIndex(), old ? 1 : 0) << build;
        EXPECT_EQ(re->audioFileLengthTypePopup()->currentIndex(), old ? 0 : 1) << build;
        EXPECT_EQ(re->audioFileLengthText()->text(), old ? "300.000" : "4800") << build;
        closeRestored(re);
    }
}

TEST_F(SigGenArchive, ChannelsTheDeviceLacksGiveTheDefaultOnes)
{
    // This moves the live window's first channel off its default. If the replaced keys below were
    // not used, output 1 would come back for channel 0 and the test would fail.
    window->updateDataSourceSelectionWithItemForIndex(loop->getChannelAtIndex(1, false), 0);
    // The loopback has outputs 0 and 1 only, so 7 is too high and -1 too low. One bad index on
    // either side must end in the plain order 0 and 1.
    for (const auto& [one, two] : {std::pair {7, 1}, std::pair {0, 7}, std::pair {-1, 1}}) {
        auto re =
            reopen(save(OlderRecord(*window, {{"ZEVOGenChan1SelectionKey", one}, {"ZEVOGenChan2SelectionKey", two}})));
        EXPECT_EQ(re->output().outputChannel(0), loop->getChannelAtIndex(0, false)) << one << " " << two;
        EXPECT_EQ(re->output().outputChannel(1), loop->getChannelAtIndex(1, false)) << one << " " << two;
        closeRestored(re);
    }
}

TEST_F(SigGenArchive, AWindowSavedRunningStartsAgainWithoutStartingItsDevice)
{
    // The device has to be idle beforehand, or the check after reopening would say nothing about
    // who started it.
    ASSERT_FALSE(loop->deviceIsRunning());
    // The live window is stopped; only the replaced key makes the record that of a running one.
    auto re = reopen(save(OlderRecord(*window, {{"ZEVOIsAnalyzerRunningKey", true}})));
    EXPECT_TRUE(re->toolIsRunning());
    // The tool and its output both count as running, while the device stays as it was.
    EXPECT_TRUE(re->output().isRunning());
    EXPECT_FALSE(loop->deviceIsRunning());
    // Saved again before a stop, it is still a running window.
    auto again = reopen(save(*re));
    EXPECT_TRUE(again->toolIsRunning());
    // Both reopened windows are alive at this point, and each has to be closed through the
    // delegate.
    closeRestored(again);
    closeRestored(re);
}

TEST_F(SigGenArchive, AUnitNoLongerInstalledReopensAsNone)
{
    // The title matches no entry of the popup, so the choice falls back to index 0, no unit is
    // loaded, and the button for a unit's view stays disabled.
    auto re = reopen(save(OlderRecord(*window, {{"ZEVOGenSelectedAUTitleKey", "A generator long gone"}})));
    EXPECT_EQ(re->controlsView()->auPopUp->currentIndex(), 0);
    EXPECT_EQ(re->output().auGenerator().currentAU(), nullptr);
    EXPECT_FALSE(re->controlsView()->showHideAUButton->isEnabled());
    closeRestored(re);
}

// The effect chain's record and its editors' records carry their script
// identities and the editors' choices under their own keys, as a reader
// we did not write finds them; the drawer, preset, view and the units'
// settings reopen.
TEST_F(SigGenArchive, EffectEditorsWriteTheirKeysAndReopen)
{
    namespace fs = std::filesystem;
    const fs::path home = fs::path(dir.path()) / "home";
    fs::create_directory(home);
    const ScopedHome scopedHome(home);
    ZVOAUProcessingViewController* chain = window->auProcessingController();
    // Both effects are needed here, so the test is skipped as a whole when either cannot be
    // loaded.
    if (!chain->selectSlot(0, "Test Stereo Gain") || !chain->selectSlot(1, "Test Mono Offset"))
        GTEST_SKIP() << "LV2_PATH does not hold the test effects";
    ZVOAUViewController* editor = chain->viewController(0);
    // As a preset the parameter is 7 and as the unit's own state 3, which lets the checks at the
    // end tell the two apart.
    chain->chain().slotInstances(0).front()->setParameterValue(0, 7.0f);
    ASSERT_TRUE(editor->saveUserPreset("Seven"));
    chain->chain().slotInstances(0).front()->setParameterValue(0, 3.0f);
    // A slot can hold more than one instance of an effect, so every one is given the value and
    // later checked.
    for (tsl::LV2Instance* instance : chain->chain().slotInstances(1))
        instance->setParameterValue(0, -0.5f);
    // Only the first editor's drawer is opened. The second stays shut, so a reader that opened all
    // or none would fail one of the two checks.
    editor->openAUPresetsDrawer();

    const tsl::Data bytes = save(*window);
    const std::string binary = dir.path() + "/project.plist";
    // The temporary stream closes the file at the end of this statement, before Python reads it.
    std::ofstream(binary, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Here Python reads the binary archive directly. For each object whose class begins with ZVOAU
    // it prints one line with the class, the element name and then the keys in file order.
    const CommandResult listed =
        runCommand("/usr/bin/python3 -c "
                   + shellQuote("import plistlib, sys\n"
                                "a = plistlib.load(open(sys.argv[1], 'rb'))\n"
                                "objects = a['$objects']\n"
                                "for o in objects:\n"
                                "    if isinstance(o, dict) and str(o.get('$class', '')).startswith('ZVOAU'):\n"
                                "        keys = [k for k in o if k != '$class']\n"
                                "        print(o['$class'], o['OVRA_Element_Name_Key'], ' '.join(keys))\n")
                   + " " + shellQuote(binary));
    ASSERT_EQ(listed.exitCode, 0) << listed.output;
    // The expected text runs to the line's end, so a further key at the end of the record fails as
    // well as a missing or moved one.
    EXPECT_NE(listed.output.find("ZVOAUProcessingViewController SigGen Output Processor OVRA_Element_Name_Key "
                                 "OVRA_Element_Unique_ID_Key OVRA_Element_Container_Property_Key "
                                 "ZEVOAUViewWinControllersKey ZEVOAUSelectionTitlesKey\n"),
              std::string::npos)
        << listed.output;
    // This editor has a preset chosen, so its record holds a domain key and a preset key, which
    // the second editor's record below must not have.
    EXPECT_NE(listed.output.find("ZVOAUViewController Processor 1: Test Stereo Gain OVRA_Element_Name_Key "
                                 "OVRA_Element_Unique_ID_Key AUPresetsDrawerVisibleKey AUSelectedPresetDomainKey "
                                 "AUSelectedPresetKey AUViewSelectionKey ZEVOAUStateKey\n"),
              std::string::npos)
        << listed.output;
    EXPECT_NE(listed.output.find("ZVOAUViewController Processor 2: Test Mono Offset OVRA_Element_Name_Key "
                                 "OVRA_Element_Unique_ID_Key AUPresetsDrawerVisibleKey AUViewSelectionKey "
                                 "ZEVOAUStateKey\n"),
              std::string::npos)
        << "no preset chosen: no preset keys\n"
        << listed.output;
    EXPECT_EQ(listed.output.find("ZEVOAUPreset"), std::string::npos) << "no earlier keys";

    window->closeModule(&delegate);
    window.reset();
    auto re = reopen(bytes);
    ZVOAUProcessingViewController* back = re->auProcessingController();
    // The third slot was never filled and has to come back as None.
    EXPECT_EQ(back->auProcessors(), (std::vector<std::string> {"Test Stereo Gain", "Test Mono Offset", "None"}));
    EXPECT_EQ(back->viewController(0)->preset(), "user/Seven");
    EXPECT_TRUE(back->viewController(0)->auPresetsDrawerIsVisible());
    EXPECT_FALSE(back->viewController(1)->auPresetsDrawerIsVisible());
    // The value is the unit's own 3 and not the preset's 7.
    EXPECT_FLOAT_EQ(back->chain().slotInstances(0).front()->parameterValue(0), 3.0f);
    for (tsl::LV2Instance* instance : back->chain().slotInstances(1))
        EXPECT_FLOAT_EQ(instance->parameterValue(0), -0.5f);
    EXPECT_EQ(back->viewController(0)->viewMenu()->currentIndex(), 0);
    closeRestored(re);
}

// A window written by a build before these keys (committed as written):
// slots, the slot's preset and the units' settings come back.
TEST_F(SigGenArchive, EffectSlotsOfAnEarlierBuildReopen)
{
    namespace fs = std::filesystem;
    const fs::path home = fs::path(dir.path()) / "home";
    fs::create_directory(home);
    const ScopedHome scopedHome(home);
    ZVOAUProcessingViewController* chain = window->auProcessingController();
    // The chain is used here only to write the preset file; the slots under test come from the
    // stored archive.
    if (!chain->selectSlot(0, "Test Stereo Gain"))
        GTEST_SKIP() << "LV2_PATH does not hold the test effects";
    // The preset the earlier window had chosen, in this user's folder.
    chain->chain().slotInstances(0).front()->setParameterValue(0, 7.0f);
    // The archive names the preset but the preset itself lies in the user's folder, so it has to
    // exist under the redirected HOME before the archive is opened.
    ASSERT_TRUE(chain->viewController(0)->saveUserPreset("Seven"));
    window->closeModule(&delegate);
    window.reset();

    std::ifstream file(TESSALINE_SOURCE_DIR "/tests/siggen/window/fixtures/effects_before_element_keys.archive",
                       std::ios::binary);
    // The extra parentheses round the first iterator keep this line from being parsed as the
    // declaration of a function.
    const tsl::Data bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A fixture file that cannot be opened gives no bytes, and the test stops here instead of in
    // the reader.
    ASSERT_FALSE(bytes.empty());
    auto re = reopen(bytes);
    ZVOAUProcessingViewController* back = re->auProcessingController();
    EXPECT_EQ(back->auProcessors(), (std::vector<std::string> {"Test Stereo Gain", "None", "Test Mono Offset"}));
    EXPECT_EQ(back->viewController(0)->preset(), "user/Seven");
    EXPECT_FLOAT_EQ(back->chain().slotInstances(0).front()->parameterValue(0), 5.0f);
    // The mono effect is held as two instances. Checking the count first also keeps the loop below
    // from passing without looking at anything.
    ASSERT_EQ(back->chain().slotInstances(2).size(), 2u);
    for (tsl::LV2Instance* instance : back->chain().slotInstances(2))
        EXPECT_FLOAT_EQ(instance->parameterValue(0), 0.25f);
    // Saved again, it writes this build's keys and reopens the same.
    const tsl::Data again = save(*re);
    closeRestored(re);
    auto third = reopen(again);
    // The same preset name and the value 5 must survive the second trip, now through the keys this
    // build writes.
    EXPECT_EQ(third->auProcessingController()->viewController(0)->preset(), "user/Seven");
    EXPECT_FLOAT_EQ(third->auProcessingController()->chain().slotInstances(0).front()->parameterValue(0), 5.0f);
    closeRestored(third);
}
