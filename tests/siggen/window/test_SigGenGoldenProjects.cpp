// Signal generator projects kept from an earlier build (golden/): a tone, a
// sweep, the noise sources and an effect chain, each with settings away from
// the defaults. Read back, a window saves what that build saved, before it is
// shown and once it is, and shows the settings in its controls.
// TESSALINE_WRITE_GOLDEN=1 writes the files again.

#include "GoldenArchive.h"
#include "SigGenTestSupport.h"
#include "WindowFixture.h"

#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "LV2Instance.h"
#include "ZEVOMasterOutput.h"
#include "ZEVONoiseSignal.h"
#include "ZEVOPeriodicSignal.h"
#include "ZEVORecordingFormatControls.h"
#include "ZEVOSigGenControlsView.h"
#include "ZEVOSweptSine.h"
#include "ZVOAUProcessingViewController.h"
#include "ZVOAUViewController.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSlider>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

using namespace tsl::test;
using namespace sigtest;

namespace {

// A shown window's size follows its layout, and the effect chain and its
// editors it makes are named by this process; a window made by this run
// names itself so too.
const std::vector<std::string> kShownBlank {"ZEVOWindowContentWidthKey", "ZEVOWindowContentHeightKey",
                                            "ZEVOWindowFrameKey", "OVRA_Element_Unique_ID_Key"};
// OVRA_Element_Name_Key is the one key added to the list above. A project read back still has its
// element name compared, because the reopened window is checked with kShownBlank.
const std::vector<std::string> kMadeBlank {"ZEVOWindowContentWidthKey", "ZEVOWindowContentHeightKey",
                                           "ZEVOWindowFrameKey", "OVRA_Element_Unique_ID_Key", "OVRA_Element_Name_Key"};

// One row of the parameter table. make is given a window that is already shown with the loop
// device chosen, and returns false when the effects it needs are not installed, which skips the
// test. expectShown works on a window that was read from the kept file and then shown.
struct GoldenCase {
    // The path also yields the name of the record saved by the shown window and the name of the
    // test, so two cases must not share it.
    const char* file;
    // Sets the window up as the project holds it.
    std::function<bool(ZEVOSigGenWinController&, ZEVODeviceChannelSetup*)> make;
    // What the reopened, shown window must show.
    std::function<void(ZEVOSigGenWinController&)> expectShown;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GoldenCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const GoldenCase& c, std::ostream* out) { *out << c.file; }

// The output channels swapped and a recording of 4800 samples at the first
// resolution: settings of the window itself, beside its generators'.
void chooseWindowSettings(ZEVOSigGenWinController& w, ZEVODeviceChannelSetup* loop)
{
    // The false asks for an output channel. Output 0 takes device channel 1 and output 1 takes
    // channel 0, so the settings hold channel1 = 1 and channel2 = 0, which the second test checks
    // on a window that was never shown.
    w.updateDataSourceSelectionWithItemForIndex(loop->getChannelAtIndex(1, false), 0);
    w.updateDataSourceSelectionWithItemForIndex(loop->getChannelAtIndex(0, false), 1);
    chooseRecordingOf4800Samples(w);
    w.output().masterOutput().setSignalAmplitude(0.7);
}

// The ASSERT leaves just this function when it fails, so the device is not dereferenced when null,
// while the caller goes on with its own checks.
void expectWindowSettings(ZEVOSigGenWinController& w)
{
    ZEVODeviceChannelSetup* device = w.selectedDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(w.output().outputChannel(0), device->getChannelAtIndex(1, false));
    EXPECT_EQ(w.output().outputChannel(1), device->getChannelAtIndex(0, false));
    EXPECT_EQ(w.formatControls()->resolutionPopup()->currentIndex(), 0);
    EXPECT_EQ(w.audioFileLengthTypePopup()->currentIndex(), 1);
    // The text is compared as a string, so the sample count has to appear as a whole number,
    // without decimals or separators.
    EXPECT_EQ(w.audioFileLengthText()->text(), "4800");
    EXPECT_DOUBLE_EQ(w.output().masterOutput().signalAmplitude(), 0.7);
}

// Each row calls chooseWindowSettings first and then sets its own generators through their
// setters, not through the controls. That makes the checks on the controls meaningful: the values
// shown there come from the decoded project.
const GoldenCase kCases[] = {
    {"siggen/window/golden/Tone.archive",
     [](ZEVOSigGenWinController& w, ZEVODeviceChannelSetup* loop) {
         chooseWindowSettings(w, loop);
         ZEVOPeriodicSignal& tone = w.output().periodicSignal();
         tone.setRunningState(true);
         // Supplies the values checked below but not set here: 997 and 2000 Hz, the Rectangle type
         // and the initial phase of 0.25. The settings of the second tone that follow are applied
         // on top of it.
         setTwoTones(tone);
         tone.setSignalAmplitude2(0.125);
         tone.setPanValue2(-0.6);
         tone.setSignalType2(ZEVOPeriodicSignal::Triangle);
         return true;
     },
     [](ZEVOSigGenWinController& w) {
         expectWindowSettings(w);
         const ZEVOSigGenControlsView& v = *w.controlsView();
         EXPECT_DOUBLE_EQ(w.output().periodicSignal().fundamentalFrequency(), 997);
         EXPECT_DOUBLE_EQ(w.output().periodicSignal().fundamentalFrequency2(), 2000);
         // The coarse slider is linear and reaches kCoarseSteps at a twentieth of the sample rate.
         // At 48000 Hz that is 2400 Hz, so 997 Hz stands at 20 * 997 / 48000 = 0.4154 of the
         // steps, rounded because a slider holds whole numbers.
         EXPECT_EQ(v.tones[0].coarse->value(),
                   static_cast<int>(std::lround(20.0 * 997 / w.sampleRate() * ZEVOSigGenControlsView::kCoarseSteps)));
         EXPECT_EQ(w.output().periodicSignal().signalType(), ZEVOPeriodicSignal::Rectangle);
         EXPECT_EQ(w.output().periodicSignal().signalType2(), ZEVOPeriodicSignal::Triangle);
         EXPECT_DOUBLE_EQ(w.output().periodicSignal().initialPhaseB(), 0.25);
         EXPECT_DOUBLE_EQ(w.output().periodicSignal().panValue2(), -0.6);
     }},
    {"siggen/window/golden/Sweep.archive",
     [](ZEVOSigGenWinController& w, ZEVODeviceChannelSetup* loop) {
         chooseWindowSettings(w, loop);
         ZEVOSweptSine& sweep = w.output().sweptSine();
         sweep.setRunningState(true);
         sweep.setSignalAmplitude(0.4);
         sweep.setPanValue(-0.2);
         // Supplies the range of 20 to 20000 Hz, the duration of 96000, the logarithmic type, the
         // up-then-down direction and the repeat that are checked below.
         setRepeatingLogSweep(sweep);
         sweep.setRunningStateCosine(true);
         sweep.setSignalAmplitudeCosine(0.3);
         sweep.setPanValueCosine(0.8);
         return true;
     },
     [](ZEVOSigGenWinController& w) {
         expectWindowSettings(w);
         const ZEVOSigGenControlsView& v = *w.controlsView();
         const ZEVOSweptSine& sweep = w.output().sweptSine();
         EXPECT_DOUBLE_EQ(sweep.bottomFrequency(), 20);
         EXPECT_DOUBLE_EQ(sweep.topFrequency(), 20000);
         EXPECT_EQ(sweep.sweepDuration(), 96000);
         // Row 1 of the popup counts in samples, so the field beside it shows the same 96000 that
         // the generator holds. In seconds it would be 2 at a rate of 48000 Hz.
         EXPECT_EQ(v.sweepDurationType->currentIndex(), 1);
         EXPECT_DOUBLE_EQ(v.sweepDurationText->value(), 96000);
         EXPECT_EQ(sweep.sweepType(), ZEVOSweptSine::Logarithmic);
         EXPECT_EQ(sweep.sweepDirection(), ZEVOSweptSine::UpThenDown);
         EXPECT_TRUE(sweep.sweepRepeat());
         EXPECT_TRUE(sweep.runningStateCosine());
         EXPECT_DOUBLE_EQ(sweep.signalAmplitudeCosine(), 0.3);
     }},
    {"siggen/window/golden/Noise.archive",
     [](ZEVOSigGenWinController& w, ZEVODeviceChannelSetup* loop) {
         chooseWindowSettings(w, loop);
         ZEVONoiseSignal& noise = w.output().noiseSignal();
         noise.setRunningState(true);
         noise.setSignalAmplitude(0.2);
         noise.setPanValue(-0.5);
         noise.setNoiseType(1);
         noise.setRunningStateMLS(true);
         noise.setSignalAmplitudeMLS(0.35);
         // This number is a row of the length popup, whereas the pseudorandom length set below is
         // the length itself.
         noise.setSequenceLengthMLS(10);
         noise.setFilterTypeMLS(1);
         noise.setRunningStatePsRand(true);
         noise.setSignalAmplitudePsRand(0.45);
         noise.setPanValuePsRand(0.4);
         noise.setSequenceLengthPsRand(2048);
         noise.setFilterTypePsRand(1);
         return true;
     },
     [](ZEVOSigGenWinController& w) {
         expectWindowSettings(w);
         const ZEVOSigGenControlsView& v = *w.controlsView();
         const ZEVONoiseSignal& noise = w.output().noiseSignal();
         EXPECT_EQ(noise.noiseType(), 1);
         EXPECT_EQ(noise.sequenceLengthMLS(), 10);
         EXPECT_EQ(noise.filterTypeMLS(), 1);
         EXPECT_EQ(noise.sequenceLengthPsRand(), 2048);
         EXPECT_EQ(noise.filterTypePsRand(), 1);
         // The two lengths are checked differently because they are held differently: 2048 has to
         // match the text of the chosen row, and 10 has to match the row's index.
         EXPECT_EQ(v.pseudorandom.length->currentText(), "2048");
         EXPECT_EQ(v.mls.length->currentIndex(), 10);
     }},
    {"siggen/window/golden/EffectChain.archive",
     [](ZEVOSigGenWinController& w, ZEVODeviceChannelSetup* loop) {
         chooseWindowSettings(w, loop);
         ZVOAUProcessingViewController* chain = w.auProcessingController();
         // Slot 1 is skipped on purpose, so the project also covers a gap in the chain, which
         // reads back as "None" between the two effects. If the first effect is missing, the
         // second is not tried.
         if (!chain->selectSlot(0, "Test Stereo Gain") || !chain->selectSlot(2, "Test Mono Offset"))
             return false;
         // front() needs an instance in the slot, which is why the parameters are set after both
         // selections have succeeded.
         chain->chain().slotInstances(0).front()->setParameterValue(0, 5.0f);
         // A slot can hold several instances of its effect. All of them get the same value here,
         // and the check after reopening looks at each one.
         for (tsl::LV2Instance* instance : chain->chain().slotInstances(2))
             instance->setParameterValue(0, 0.25f);
         // The open drawer belongs to the editor's view, not to the effect, and is saved with the
         // project too.
         chain->viewController(0)->openAUPresetsDrawer();
         return true;
     },
     [](ZEVOSigGenWinController& w) {
         expectWindowSettings(w);
         ZVOAUProcessingViewController* chain = w.auProcessingController();
         // The parentheses around the vector keep the preprocessor from splitting its commas into
         // extra macro arguments.
         EXPECT_EQ(chain->auProcessors(), (std::vector<std::string> {"Test Stereo Gain", "None", "Test Mono Offset"}));
         EXPECT_FLOAT_EQ(chain->chain().slotInstances(0).front()->parameterValue(0), 5.0f);
         for (tsl::LV2Instance* instance : chain->chain().slotInstances(2))
             EXPECT_FLOAT_EQ(instance->parameterValue(0), 0.25f);
         EXPECT_TRUE(chain->viewController(0)->auPresetsDrawerIsVisible());
     }},
};

// WindowFixture already brings the GoogleTest base class, so the parameter comes from
// WithParamInterface; TestWithParam would bring that base in a second time.
class SigGenGoldenProjects : public WindowFixture, public ::testing::WithParamInterface<GoldenCase> {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // The device the kept projects name.
        useDevicePrefix("golden-");
        // The loop is plugged in after the prefix is set, so that it carries the identity stored
        // in the projects. Otherwise a reopened window would not select it and the device checks
        // would fail.
        loop = plugLoop();
        ASSERT_NE(loop, nullptr);
    }
    void TearDown() override
    {
        // Every shown window is closed while the delegate it was added to still exists, then
        // destroyed, and the base fixture is taken down last.
        for (auto& w : shown_)
            w->closeModule(&delegate);
        shown_.clear();
        WindowFixture::TearDown();
    }
    // Takes ownership of the window and returns a plain pointer that stays valid until TearDown,
    // since growing the vector moves the owners and not the windows. The window must not be null.
    ZEVOSigGenWinController* show(std::unique_ptr<ZEVOSigGenWinController> w)
    {
        w->setContainer(nullptr, "signalGenerators");
        delegate.add(w.get());
        w->showWindow(nullptr);
        shown_.push_back(std::move(w));
        return shown_.back().get();
    }
    static tsl::Data saved(const ZEVOSigGenWinController& w) { return savedProject(w); }
    static std::unique_ptr<ZEVOSigGenWinController> decoded(const tsl::Data& bytes) { return decodedProject(bytes); }

    ZEVODeviceChannelSetup* loop = nullptr;

private:
    std::vector<std::unique_ptr<ZEVOSigGenWinController>> shown_;
};

} // namespace

// Today's window, set up as the kept project was, saves the same record but
// for what names this run.
TEST_P(SigGenGoldenProjects, AWindowSetUpAsTheProjectSavesIt)
{
    const GoldenCase& c = GetParam();
    ZEVOSigGenWinController* w = show(std::make_unique<ZEVOSigGenWinController>("Generator 1"));
    // The device is chosen before make runs, because make picks among the channels of that device.
    chooseOutputDevice(*w, loop);
    ASSERT_EQ(w->selectedDevice(), loop);
    // Skipping here, ahead of the save, also keeps a half-built effect chain from being written as
    // a golden file.
    if (!c.make(*w, loop))
        GTEST_SKIP() << "LV2_PATH does not hold the test effects";
    const tsl::Data bytes = saved(*w);
    // When writing, the saved bytes become the new file and there is nothing to compare them with.
    if (golden::writing()) {
        golden::write(c.file, bytes);
        return;
    }
    golden::expectSameAsFile(c.file, bytes, kMadeBlank);
}

// The kept project read back saves what the earlier build saved after
// reading it, never shown and shown, and the shown window shows it.
TEST_P(SigGenGoldenProjects, TheKeptProjectSavesWhatItSavedBefore)
{
    const GoldenCase& c = GetParam();
    // The first writing run may have no file yet, for example when the test above was skipped for
    // want of effects. Outside writing mode a missing or empty file is a failure.
    if (golden::writing() && golden::read(c.file).empty())
        GTEST_SKIP() << "the project is written by the test above";
    const tsl::Data kept = golden::read(c.file);
    ASSERT_FALSE(kept.empty()) << golden::path(c.file);

    std::unique_ptr<ZEVOSigGenWinController> neverShown = decoded(kept);
    ASSERT_NE(neverShown, nullptr);
    // This window is not passed to show(), so the record has to come from the decoded values
    // alone. It is compared with no list of keys to blank.
    const tsl::Data once = saved(*neverShown);
    golden::expectSameAsFile(golden::decodedFile(c.file), once);
    EXPECT_EQ(neverShown->settings().channel1, 1) << "the channels chosen are kept before the window loads";
    EXPECT_EQ(neverShown->settings().channel2, 0);
    // Saved by a window that never loaded, the project reads as before.
    std::unique_ptr<ZEVOSigGenWinController> again = decoded(once);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(golden::withoutVersionStamp(saved(*again)), golden::withoutVersionStamp(once));

    // The kept bytes are decoded afresh, leaving neverShown untouched as the reference for the
    // settings compared below.
    ZEVOSigGenWinController* w = show(decoded(kept));
    ASSERT_EQ(w->selectedDevice(), loop);
    EXPECT_EQ(w->settings(), neverShown->settings()) << "loading keeps the decoded value";
    EXPECT_EQ(again->settings(), neverShown->settings());
    c.expectShown(*w);
    const std::string file = c.file;
    // Swaps the extension from the last dot on: Tone.archive becomes Tone.shown.archive in the
    // same folder.
    golden::expectSameAsFile(file.substr(0, file.rfind('.')) + ".shown.archive", saved(*w), kShownBlank);
}

INSTANTIATE_TEST_SUITE_P(Projects, SigGenGoldenProjects, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and requires them to be unique, so the path cannot be used as
                             // it stands.
                             return golden::testName(info.param.file);
                         });
