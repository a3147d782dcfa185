// The spectrogram window fed by a running loopback device: its live
// channel switched between inputs, to a capture and back, its history and
// span changed, and the window closed, all while the worker hands it
// blocks. Run under TSan as well.

#include "SpectrogramWindowFixture.h"

#include "ZEVODeviceChannelSetup.h"

#include <QComboBox>

#include <cmath>

using namespace tsl::test;

namespace {

class SpectrogramRunning : public SpectrogramWindowFixture {
protected:
    SpectrogramWindowProbe* running()
    {
        playSine(loop, 1);
        playSine(loop, 2);
        tsl::UserDefaults::standard().setInteger(0, ZEVODataViewWinController::kModuleStartDeviceKey);
        SpectrogramWindowProbe* w = open("Running");
        chooseSineOptions(w);
        // As the start item does: the device starts too.
        w->toggleAnalyzer(w->runAnalyzerToolbarItem());
        return w;
    }
    // Waits until the window has drawn `more` times again, each time at
    // least one new spectrum (the worker's own count, read without a race).
    static bool takesSpectra(const ZEVOSpectrogramWinController* w, int more)
    {
        const std::uint64_t from = w->drawnRedraws();
        return waitFor([&] { return w->drawnRedraws() >= from + std::uint64_t(more); });
    }
};

} // namespace

TEST_F(SpectrogramRunning, TheLiveChannelSwitchesWhileTheWorkerFeedsIt)
{
    SpectrogramWindowProbe* w = running();
    ASSERT_TRUE(w->toolIsRunning());
    ASSERT_TRUE(takesSpectra(w, 3));

    for (int round = 0; round < 4; ++round) {
        // The other input and back, as the popup chooses them.
        for (int input : {1, 0}) {
            w->liveInputChannelPopup()->setCurrentIndex(input);
            w->liveInputChannelPopupAction();
            ASSERT_EQ(w->liveSpectrogram()->sourceChannel(), loop->getChannelAtIndex(std::uint32_t(input), true));
            if (!w->toolIsRunning())
                w->startTool();
            ASSERT_TRUE(takesSpectra(w, 1)) << "round " << round << " input " << input;
        }
        // A shorter and a longer history, a span and back.
        w->timeScalePopup()->setCurrentIndex(round % 2 == 0 ? 0 : 3);
        emit w->timeScalePopup()->activated(w->timeScalePopup()->currentIndex());
        w->controls()->frequencySpanPopup()->setCurrentIndex(round % 2);
        emit w->controls()->frequencySpanPopup()->activated(round % 2);
        ASSERT_TRUE(w->toolIsRunning());
        ASSERT_TRUE(takesSpectra(w, 1));
    }

    // A capture, shown in place of the live channel (which stops the tool),
    // then the live channel again, started.
    w->captureCurrentData(nullptr);
    ASSERT_EQ(w->numberOfCapturedDataStores(), 1u);
    ASSERT_TRUE(w->toolIsRunning());
    w->updateDataSourceSelectionWithItem(w->capturedDataStoreAtIndex(0));
    EXPECT_FALSE(w->toolIsRunning());
    EXPECT_FALSE(w->inputChannelIsCurrent());
    w->updateDataSourceSelectionWithItem(loop->getChannelAtIndex(0, true));
    EXPECT_TRUE(w->inputChannelIsCurrent());
    w->startTool();
    EXPECT_TRUE(takesSpectra(w, 2));
}

TEST_F(SpectrogramRunning, EverySpectrumOfASteadyToneHoldsItsLevelTheFirstToo)
{
    SpectrogramWindowProbe* w = running();
    ASSERT_TRUE(takesSpectra(w, 1));
    // The device started with the tool, and its first cycle came back
    // silent: the history starts again once the tone is heard.
    w->stopTool();
    w->startTool();
    ASSERT_TRUE(takesSpectra(w, 8));
    w->stopTool();
    ZEVOSpectrogramDataChannel* live = w->liveSpectrogram();
    const int line = int(std::lround(1000.0 / (48000.0 / 1024.0)));
    std::vector<float> levels;
    for (int t = 0; t < live->numberOfSpectra(); ++t)
        levels.push_back(live->zDataValueAtXIndex(t, line));
    ASSERT_GE(levels.size(), 8u);
    for (std::size_t t = 0; t < levels.size(); ++t)
        EXPECT_NEAR(levels[t], levels.back(), 0.05) << "spectrum " << t << " dropped " << w->droppedBusyBlocks();
}

TEST_F(SpectrogramRunning, AWindowClosesWhileItIsFed)
{
    SpectrogramWindowProbe* w = running();
    ASSERT_TRUE(takesSpectra(w, 3));
    // Closed and freed as the application does, the device still running
    // and feeding the other window.
    SpectrogramWindowProbe* other = open("Other");
    other->toggleAnalyzer(other->runAnalyzerToolbarItem());
    close(w);
    ASSERT_TRUE(takesSpectra(other, 3));
    EXPECT_TRUE(loop->deviceIsRunning());
}
