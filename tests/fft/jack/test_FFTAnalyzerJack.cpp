// The analyzer on a private JACK server (dummy driver) through the PortAudio
// backend: a sine on output 1 comes back on input 1 by patching our out_N
// ports to in_N, and the spectrum shows it at its line and level.

#include "FFTAnalyzerFixture.h"

#include "FFTChannelProbe.h"
#include "JackWindowSupport.h"
#include "PortAudioBackend.h"
#include "ZEVOFFTToolControls.h"
#include "ZEVOFFTWinController.h"

#include "CAHALAudioSystemObject.h"
#include "ZEVODataChannel.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>

#include <jack/jack.h>

#include <cmath>

using namespace tsl::test;
using namespace ffttest;

namespace {

class FFTAnalyzerJack : public FFTAnalyzerFixture {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(startJackForWindowTests(server, "tessaline-fft-")) << "jackd did not come up";
    }
    static void TearDownTestSuite() { server.stop(); }

    void SetUp() override
    {
        ASSERT_TRUE(server.isUp());
        WindowFixture::SetUp();
        makeController();
        jack = jackDevice(*controller);
        ASSERT_NE(jack, nullptr) << "PortAudio lists no JACK device";
        ASSERT_EQ(jack->nominalSampleRate(), 48000.0);
        openAnalyzer(jack);
    }

    static int connectOwnPorts()
    {
        return tsl::test::PrivateJackServer::connectOutputsToInputs(tsl::PortAudioBackend::kJackClientName);
    }

    ZEVODeviceChannelSetup* jack = nullptr;
    static inline tsl::test::PrivateJackServer server;
};

} // namespace

TEST_F(FFTAnalyzerJack, SineLoopedThroughTheServerPeaksAtItsLineWithItsLevel)
{
    playSine(jack, 1);
    chooseSineOptions();
    tsl::UserDefaults::standard().setInteger(0, ZEVODataViewWinController::kModuleStartDeviceKey);
    window->runAnalyzerToolbarItem()->trigger();
    ASSERT_TRUE(window->toolIsRunning());

    int connected = 0;
    ASSERT_TRUE(waitFor([&] {
        connected += connectOwnPorts();
        return connected >= 2;
    })) << "our ports were not patched";
    ZEVOFFTDataChannel* channel = window->liveChannel(0);
    // Blocks analysed before the patch hold silence; wait for the sine's.
    ASSERT_TRUE(waitFor([&] { return peakLine(channel) == 25u && analysedBlockCount(channel) > 10; }))
        << "peak on line " << peakLine(channel);
    const std::uint64_t patched = analysedBlockCount(channel);
    ASSERT_TRUE(waitFor([&] { return analysedBlockCount(channel) > patched + 4; }));

    const double toFullScale = 1.0 / base(channel)->channelSensitivity();
    EXPECT_EQ(peakLine(channel), 25u);
    const double peak = lineAmplitude(channel, 25) * toFullScale;
    EXPECT_NEAR(20.0 * std::log10(peak / 0.5), 0.0, 0.05) << peak;
    window->stopTool();
}
