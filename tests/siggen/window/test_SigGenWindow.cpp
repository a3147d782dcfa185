// The signal generator window on the paced loopback: default output
// channels, a tone on outputs 1 and 2 back on inputs 1 and 2 at the levels
// of the pan law, the choice of channels in the two lists, start and
// stop with the fade-out, closing, the effect chain's slots, and the
// window's readability.

#include "WindowFixture.h"

#include "SigGenTestSupport.h"

#include "ArchiveClassRegistry.h"
#include "ReadabilityCheck.h"
#include "UserDefaults.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODeviceSetupWindowController.h"
#include "ZEVOMasterOutput.h"
#include "ZEVOPeriodicSignal.h"
#include "ZEVOSigGenWinController.h"
#include "ZVOAUProcessingViewController.h"

#include <QAction>
#include <QComboBox>
#include <QToolButton>

#include <cmath>

using namespace tsl::test;
using namespace sigtest;

static const tsl::ArchiveClassRegistration<ZEVOSigGenWinController> registration(
    ZEVOSigGenWinController::kArchiveClassName);

namespace {

class SigGenWindow : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        loop = plugLoop();
        ASSERT_NE(loop, nullptr);
        window = std::make_unique<ZEVOSigGenWinController>("Generator 1");
        window->setContainer(nullptr, "signalGenerators");
        delegate.add(window.get());
        window->showWindow(nullptr);
        ASSERT_NE(window->outputDevicePopup(), nullptr);
        chooseOutputDevice(*window, loop);
        ASSERT_EQ(window->selectedDevice(), loop);
    }
    void TearDown() override
    {
        for (int i = 0; i < 2; ++i)
            loop->getChannelAtIndex(std::uint32_t(i), true)->removeDataDestination(&levels[i]);
        if (window)
            window->closeModule(&delegate);
        window.reset();
        WindowFixture::TearDown();
    }
    void listen()
    {
        for (int i = 0; i < 2; ++i)
            loop->getChannelAtIndex(std::uint32_t(i), true)->addDataDestination(&levels[i]);
    }
    bool levelsNear(double l, double r)
    {
        return waitFor([&] {
            return std::fabs(levels[0].rms.load() - l) < 0.01 && std::fabs(levels[1].rms.load() - r) < 0.01;
        });
    }

    ZEVODeviceChannelSetup* loop = nullptr;
    std::unique_ptr<ZEVOSigGenWinController> window;
    InputLevel levels[2];
};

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

TEST_F(SigGenWindow, ClosingDetachesFromTheOutputs)
{
    ZEVODeviceChannel* out1 = loop->getChannelAtIndex(0, false);
    controller->StartOutputDeviceIO(window->outputDevicePopup()->currentIndex());
    window->toggleAnalyzer(window.get());
    window->closeModule(&delegate);
    EXPECT_EQ(out1->numSources(), 0u);
    EXPECT_EQ(loop->getChannelAtIndex(1, false)->numSources(), 0u);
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

TEST_F(SigGenWindow, WindowIsReadable)
{
    const auto problems = readabilityProblemsWhenShown(window.get());
    for (const auto& problem : problems)
        ADD_FAILURE() << problem;
}

} // namespace
