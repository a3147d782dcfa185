// Measurements added, rebound and removed while the analyzer runs, with the
// read-out asked for from a thread of its own as the trace view does: at
// the end the window reads exactly the channels its measurements use.

#include "DualFFTFixture.h"

#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"

#include <QAction>
#include <QCheckBox>

#include <array>
#include <atomic>
#include <thread>

namespace {

using DualFFTRunningChanges = DualFFTFixture;

} // namespace

TEST_F(DualFFTRunningChanges, MeasurementsComeAndGoWhileRunning)
{
    tsl::UserDefaults::standard().setBool(true, tsl::kLoopbackFreeRunningKey);
    tsl::UserDefaults::standard().setInteger(0, ZEVODataViewWinController::kModuleStartDeviceKey);
    ZEVODeviceChannelSetup* loop = plugLoop();
    playSine(loop, 1);
    ZEVODualFFTWinController* w = open(loop, "Dual running");
    w->enableCursorCheckbox(0)->click();
    w->runAnalyzerToolbarItem()->trigger();
    ASSERT_TRUE(w->toolIsRunning());

    std::atomic<bool> done {false};
    std::thread reports([&] {
        std::array<std::int32_t, 32> cursors {};
        cursors.fill(3);
        while (!done.load())
            w->updateCursorValuesAtIndex(cursors.data(), 16);
    });
    for (int round = 0; round < 3; ++round) {
        while (w->numSelectedLiveSources() < 6)
            ASSERT_NE(w->addMeasurementAction(), nullptr);
        w->setMeasurementSourceChannel(2, 1); // the second input
        w->setMeasurementReferenceChannel(3, 0); // the first input
        tsl::test::pump(std::chrono::milliseconds(50));
        w->removeMeasurement(w->measurement(4));
        w->removeMeasurement(w->measurement(1));
        w->refreshInfoPanel();
        tsl::test::pump(std::chrono::milliseconds(50));
        while (w->numSelectedLiveSources() > 1)
            w->removeMeasurement(w->measurement(w->numSelectedLiveSources() - 1));
    }
    ZEVODualFFTDataChannel* kept = w->measurement(0);
    tsl::test::pump(std::chrono::milliseconds(100));
    done.store(true);
    reports.join();

    // One measurement left: first input against first output.
    EXPECT_EQ(w->liveMeasurements().size(), 1u);
    for (ZEVODeviceChannel* channel : loop->allChannels()) {
        const bool used = channel == kept->sourceChannel() || channel == kept->referenceChannel();
        EXPECT_EQ(listens(channel, w), used) << channel->label();
        EXPECT_EQ(w->deviceChannelUseCount(channel), used ? 1u : 0u) << channel->label();
    }
    tsl::test::pump(std::chrono::milliseconds(100));
    EXPECT_NE(w->readoutText().find("Cursor 1:"), std::string::npos) << w->readoutText();
}
