// The signal generator on a private JACK server (dummy driver) through the
// PortAudio backend: a tone on outputs 1 and 2 comes back on inputs 1 and 2,
// by patching our out_N ports to in_N, at the levels of the pan law.

#include "WindowFixture.h"

#include "ArchiveClassRegistry.h"
#include "CAHALAudioSystemObject.h"
#include "JackWindowSupport.h"
#include "PortAudioBackend.h"
#include "SigGenTestSupport.h"
#include "UserDefaults.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceSetupWindowController.h"

#include <QAction>

#include <cmath>

using namespace tsl::test;
using namespace sigtest;

// A static object registers the class during start-up, before any test body runs.
static const tsl::ArchiveClassRegistration<ZEVOSigGenWinController>
    registration(ZEVOSigGenWinController::kArchiveClassName);

namespace {

// One private server serves the whole suite, while each test gets its own controller and window on
// the JACK device.
class SigGenJack : public WindowFixture {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(startJackForWindowTests(server, "tessaline-siggen-")) << "jackd did not come up";
    }
    static void TearDownTestSuite() { server.stop(); }

    void SetUp() override
    {
        // A failed start of the suite is caught here, before a controller looks for devices on a
        // server that is not there.
        ASSERT_TRUE(server.isUp());
        WindowFixture::SetUp();
        makeController();
        jack = jackDevice(*controller);
        ASSERT_NE(jack, nullptr) << "PortAudio lists no JACK device";
        window = std::make_unique<ZEVOSigGenWinController>("Generator");
        window->setContainer(nullptr, "signalGenerators");
        delegate.add(window.get());
        window->showWindow(nullptr);
        chooseOutputDevice(*window, jack);
        ASSERT_EQ(window->selectedDevice(), jack);
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion ended SetUp early. The window is made only after
        // the device was found, so a window that exists means jack can be used as well.
        if (window) {
            window->stopTool();
            // The channels were given the addresses of this fixture's levels, so they must let go
            // of them before the fixture is destroyed.
            for (int i = 0; i < 2; ++i)
                jack->getChannelAtIndex(std::uint32_t(i), true)->removeDataDestination(&levels[i]);
            window->closeModule(&delegate);
        }
        window.reset();
        WindowFixture::TearDown();
    }

    ZEVODeviceChannelSetup* jack = nullptr;
    std::unique_ptr<ZEVOSigGenWinController> window;
    InputLevel levels[2];
    static inline PrivateJackServer server;
};

TEST_F(SigGenJack, ToneLoopedThroughTheServerReturnsAtThePanLawsLevels)
{
    for (int i = 0; i < 2; ++i)
        jack->getChannelAtIndex(std::uint32_t(i), true)->addDataDestination(&levels[i]);
    window->setPanTypes(0); // linear: 0.25 a and 0.75 a at pan 0.5
    playTone(*window, 0.5);
    tsl::UserDefaults::standard().setInteger(0, ZEVODataViewWinController::kModuleStartDeviceKey);
    window->runAnalyzerToolbarItem()->trigger();
    ASSERT_TRUE(window->toolIsRunning());
    // The count adds up what every poll returns, so ports patched in different polls still reach
    // the two needed.
    int connected = 0;
    ASSERT_TRUE(waitFor([&] {
        connected += PrivateJackServer::connectOutputsToInputs(tsl::PortAudioBackend::kJackClientName);
        return connected >= 2;
    })) << "our ports were not patched";
    // Amplitude 0.5 times the pan shares 0.25 and 0.75 gives peaks of 0.125 and 0.375. Dividing by
    // the square root of 2 gives the RMS of a sine, about 0.088 and 0.265. The unequal sides would
    // expose swapped channels.
    const double l = 0.125 / std::sqrt(2.0), r = 0.375 / std::sqrt(2.0);
    EXPECT_TRUE(waitFor([&] {
        return std::fabs(levels[0].rms.load() - l) < 0.005 && std::fabs(levels[1].rms.load() - r) < 0.005;
    })) << levels[0].rms.load()
        << " " << levels[1].rms.load();
}

} // namespace
