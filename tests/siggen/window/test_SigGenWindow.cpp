// The signal generator window on the paced loopback: default output
// channels, a tone on outputs 1 and 2 back on inputs 1 and 2 at the levels
// of the pan law, the choice of channels in the two lists, start and
// stop with the fade-out, closing, the effect chain's slots, and the
// window's readability.

#include "WindowFixture.h"

#include "SigGenTestSupport.h"
#include "SigGenWindowFixture.h"

#include "ArchiveClassRegistry.h"
#include "LV2Instance.h"
#include "ReadabilityCheck.h"
#include "TempDir.h"
#include "UserDefaults.h"
#include "ZEVOAudioFilePanels.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODeviceSetupWindowController.h"
#include "ZEVOMasterOutput.h"
#include "ZEVOPeriodicSignal.h"
#include "ZEVORecordingFormatControls.h"
#include "ZEVOSigGenRecorder.h"
#include "ZEVOSigGenWinController.h"
#include "ZVOAUProcessingViewController.h"
#include "ZVOAUViewController.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>
#include <QTreeView>

#include <sndfile.h>

#include <cmath>
#include <mutex>
#include <vector>

using namespace tsl::test;
using namespace sigtest;

static const tsl::ArchiveClassRegistration<ZEVOSigGenWinController>
    registration(ZEVOSigGenWinController::kArchiveClassName);

namespace {

using SigGenWindow = SigGenWindowFixture;

TEST_F(SigGenWindow, NewWindowPlaysOnOutputsOneAndTwo)
{
    ZEVODeviceChannel* out1 = loop->getChannelAtIndex(0, false);
    ZEVODeviceChannel* out2 = loop->getChannelAtIndex(1, false);
    EXPECT_EQ(window->output().outputChannel(0), out1);
    EXPECT_EQ(window->output().outputChannel(1), out2);
    EXPECT_EQ(out1->numSources(), 1u);
    EXPECT_EQ(out2->numSources(), 1u);
    EXPECT_EQ(window->output().sampleRate(), loop->nominalSampleRate());
    EXPECT_FALSE(window->supportsDataExport());
    EXPECT_FALSE(window->supportsDataCapture());
    EXPECT_EQ(loop->getChannelAtIndex(0, true)->numDestinations(), 0u) << "the generator analyses no input";

    // The recording format: AIFF, 24 bits until the popups choose otherwise.
    ZEVOAudioFile& file = window->recorder().audioFile();
    EXPECT_EQ(file.fileType(), "aif");
    EXPECT_EQ(file.bitsPerSample(), 24u);
    ZEVORecordingFormatControls* format = window->formatControls();
    format->formatPopup()->setCurrentIndex(format->formatPopup()->findText("WAVE"));
    format->audioFileFormatPopupAction();
    format->resolutionPopup()->setCurrentIndex(0);
    format->audioFileResolutionPopupAction();
    EXPECT_EQ(file.fileType(), "wav");
    EXPECT_EQ(file.bitsPerSample(), 16u);
}

// Level pan law, pan 0.5: output 1 carries 0.25 peak, output 2 0.5 peak
// (RMS a/√2); the loopback brings each back on the input of its number.
TEST_F(SigGenWindow, ToneReturnsOnInputsOneAndTwoAtThePanLawsLevels)
{
    listen();
    window->setPanTypes(1);
    playTone(*window, 0.5);
    controller->StartOutputDeviceIO(window->outputDevicePopup()->currentIndex());
    ASSERT_TRUE(waitFor([&] { return loop->deviceIsRunning(); }));
    window->toggleAnalyzer(window.get());
    ASSERT_TRUE(window->toolIsRunning());
    EXPECT_TRUE(levelsNear(0.25 / std::sqrt(2.0), 0.5 / std::sqrt(2.0)));

    // Swapped in the lists: the levels swap.
    window->updateDataSourceSelectionWithItemForIndex(loop->getChannelAtIndex(1, false), 0);
    window->updateDataSourceSelectionWithItemForIndex(loop->getChannelAtIndex(0, false), 1);
    EXPECT_TRUE(levelsNear(0.5 / std::sqrt(2.0), 0.25 / std::sqrt(2.0)));

    // Stop: the output fades to silence and the main thread sees the end.
    window->toggleAnalyzer(window.get());
    EXPECT_FALSE(window->toolIsRunning());
    EXPECT_TRUE(waitFor([&] { return !window->output().isStopping() && levels[0].rms.load() < 1e-6; }));
    EXPECT_TRUE(waitFor([&] { return !window->output().masterOutput().runningState(); }));
}

// "ModuleStartDeviceKey" 0: the user's start starts the output device.
TEST_F(SigGenWindow, UsersStartStartsTheOutputDeviceAndRatesFollowIt)
{
    tsl::UserDefaults::standard().setInteger(0, ZEVODataViewWinController::kModuleStartDeviceKey);
    ASSERT_FALSE(loop->deviceIsRunning());
    window->runAnalyzerToolbarItem()->trigger();
    EXPECT_TRUE(window->toolIsRunning());
    EXPECT_TRUE(waitFor([&] { return loop->deviceIsRunning(); }));
    window->runAnalyzerToolbarItem()->trigger();
    EXPECT_FALSE(window->toolIsRunning());

    controller->StopAllDevices();
    const double other = loop->nominalSampleRate() == 96000 ? 48000 : 96000;
    loop->setNominalSampleRate(other);
    window->deviceParametersChanged();
    EXPECT_EQ(window->output().sampleRate(), other);
    EXPECT_EQ(window->output().periodicSignal().samplePeriod(), 1.0 / other);
}

// The save panel answers a path in a temporary folder.
struct PathPanels : ZEVOAudioFilePanels {
    std::string path;
    std::optional<std::string> runSavePanel(const SaveRequest&) override { return path; }
    void showAlert(const std::string&, const std::string&, const std::string&) override {}
};

// What an output channel played, on the I/O thread.
struct PlayedSamples : ZEVODataDestination {
    void setData(const float* data, ZEVODeviceChannel*, int length, int stride) override
    {
        std::lock_guard lock(mutex);
        for (int i = 0; i < length; ++i)
            samples.push_back(data[std::ptrdiff_t(i) * stride]);
    }
    std::vector<float> take()
    {
        std::lock_guard lock(mutex);
        return samples;
    }
    std::mutex mutex;
    std::vector<float> samples;
};

// 2.3 s at 48 kHz: exactly 110400 stereo frames, read back by libsndfile,
// equal within one 24-bit step to what the two outputs played; the I/O
// thread ends the file and the controls follow.
TEST_F(SigGenWindow, RecordingHoldsExactlyItsLengthAsPlayed)
{
    ASSERT_EQ(loop->nominalSampleRate(), 48000);
    tsl::test::TempDir folder;
    PathPanels panels;
    panels.path = folder.path() + "/take.aif";
    ZEVOAudioFilePanels::install(&panels);
    PlayedSamples played[2];
    for (int i = 0; i < 2; ++i)
        loop->getChannelAtIndex(std::uint32_t(i), false)->addDataDestination(&played[i]);
    playTone(*window, 0.5);
    choose(window->audioFileLengthTypePopup(), 0);
    typeInto(window->audioFileLengthText(), "2.3");
    EXPECT_EQ(window->recorder().samplesToRecord(), 110400);
    window->recordToFileCheckbox()->setChecked(true);
    controller->StartOutputDeviceIO(window->outputDevicePopup()->currentIndex());
    window->toggleAnalyzer(window.get());
    EXPECT_TRUE(window->audioFileProgress()->isVisibleTo(window.get()));
    ASSERT_TRUE(waitFor([&] { return !window->recordToFileCheckbox()->isChecked(); }));
    EXPECT_FALSE(window->audioFileProgress()->isVisibleTo(window.get()));
    EXPECT_TRUE(window->toolIsRunning()) << "the recording ends, the tone goes on";
    window->toggleAnalyzer(window.get());
    for (int i = 0; i < 2; ++i)
        loop->getChannelAtIndex(std::uint32_t(i), false)->removeDataDestination(&played[i]);
    ZEVOAudioFilePanels::install(nullptr);
    ASSERT_TRUE(waitFor([&] { return !window->recorder().audioFile().isRecording(); }));

    SF_INFO info {};
    SNDFILE* file = sf_open(panels.path.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.frames, 110400);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplerate, 48000);
    std::vector<float> recorded(std::size_t(info.frames) * 2);
    EXPECT_EQ(sf_readf_float(file, recorded.data(), info.frames), info.frames);
    sf_close(file);

    // Both begin with the start's first block, which fades in from
    // silence: align them where the tone first passes 100 steps.
    const double lsb = 1.0 / (1 << 23);
    const std::vector<float> left = played[0].take(), right = played[1].take();
    auto firstSound = [&](auto at, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            if (std::fabs(at(i)) > 100 * lsb)
                return i;
        return n;
    };
    const std::size_t p0 = firstSound([&](std::size_t i) { return left[i]; }, left.size());
    const std::size_t r0 = firstSound([&](std::size_t i) { return recorded[2 * i]; }, recorded.size() / 2);
    ASSERT_LT(r0, 4800u);
    ASSERT_GE(p0, r0);
    const std::size_t start = p0 - r0;
    ASSERT_GE(left.size(), start + 110400);
    for (std::size_t i = 0; i < 110400; ++i) {
        ASSERT_NEAR(recorded[2 * i], left[start + i], 1.01 * lsb) << i;
        ASSERT_NEAR(recorded[2 * i + 1], right[start + i], 1.01 * lsb) << i;
    }
}

TEST_F(SigGenWindow, ClosingDetachesFromTheOutputs)
{
    ZEVODeviceChannel* out1 = loop->getChannelAtIndex(0, false);
    controller->StartOutputDeviceIO(window->outputDevicePopup()->currentIndex());
    window->toggleAnalyzer(window.get());
    window->closeModule(&delegate);
    EXPECT_EQ(out1->numSources(), 0u);
    EXPECT_EQ(loop->getChannelAtIndex(1, false)->numSources(), 0u);
    // A project opened next replaces the devices before the closed window
    // is deleted: its output lists read none of their channels after this.
    for (int list = 0; list < 2; ++list) {
        QAbstractItemModel* model = window->channelList(list)->model();
        EXPECT_TRUE(!model || model->rowCount() == 0) << "output list " << list;
    }
    window.reset();
    pump(std::chrono::milliseconds(50));
}

TEST_F(SigGenWindow, EffectSlotsOfferTheInstalledEffects)
{
    ZVOAUProcessingViewController* chain = window->auProcessingController();
    ASSERT_NE(chain, nullptr);
    for (int slot = 0; slot < 3; ++slot) {
        ASSERT_NE(chain->slotPopup(slot), nullptr);
        EXPECT_EQ(chain->slotPopup(slot)->itemText(0), "None");
        EXPECT_FALSE(chain->showHideButton(slot)->isEnabled());
    }
    EXPECT_EQ(chain->auProcessors(), (std::vector<std::string> {"None", "None", "None"}));
    chain->setAuProcessors({"/etc/passwd", "None", "None", "ignored"});
    EXPECT_EQ(chain->auProcessors(), (std::vector<std::string> {"None", "None", "None"}));
}

// A slot's editor edits the unit the chain plays, also after a new rate
// hosted the units again.
TEST_F(SigGenWindow, SlotEditorFollowsTheUnitsAcrossARateChange)
{
    ZVOAUProcessingViewController* chain = window->auProcessingController();
    if (!chain->selectSlot(1, "Test Stereo Gain"))
        GTEST_SKIP() << "LV2_PATH does not hold the test effects";
    EXPECT_TRUE(chain->showHideButton(1)->isEnabled());
    EXPECT_EQ(chain->viewController(1)->name(), "Processor 2: Test Stereo Gain");
    chain->setSampleRate(96000);
    ASSERT_EQ(chain->viewController(1)->parameters().size(), 1u);
    ZVOAUParameter& gain = *chain->viewController(1)->parameters().front();
    EXPECT_TRUE(gain.setValue(4.0f));
    EXPECT_EQ(chain->chain().slotInstances(1).front()->parameterValue(0), 4.0f);
    EXPECT_EQ(chain->chain().slotInstances(1).front()->sampleRate(), 96000);
    EXPECT_TRUE(chain->selectSlot(1, "None"));
    EXPECT_TRUE(chain->viewController(1)->parameters().empty());
    EXPECT_FALSE(chain->showHideButton(1)->isEnabled());
}

TEST_F(SigGenWindow, WindowIsReadable)
{
    const auto problems = readabilityProblemsWhenShown(window.get());
    for (const auto& problem : problems)
        ADD_FAILURE() << problem;
}

} // namespace
