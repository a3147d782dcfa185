// Samples from a loopback device through the tool window to its data
// channels and its view: starting with and without the device, the paced
// redraw, capture while running, and selection changes while the worker
// delivers.

#include "WindowFixture.h"

#include "ScriptCommand.h"
#include "UIStrings.h"
#include "ZEVOInfoPanel.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>

#include <cmath>

using namespace tsl::test;

namespace {

// Plays sines out of a loopback device and lets a tool window take them in, so that blocks arrive
// from the device's I/O worker while the test changes the window. The window passes them to its
// data channels and to a view that counts its calls. Progress is awaited with waitFor instead of
// fixed delays, and the counters are read with load() since the worker runs alongside. Values that
// the worker writes are read after the tool has stopped and the I/O engine has drained.
class WindowDataPath : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        loop = plugLoop();
        window = makeWindow();
        window->setSelectedDevice(loop);
        playSine(loop, 1);
        playSine(loop, 2);
    }

    ZEVODeviceChannelSetup* loop = nullptr;
    TestToolWindow* window = nullptr;
};

} // namespace

TEST_F(WindowDataPath, StartedToolFeedsItsChannelsAndThePacedView)
{
    tsl::UserDefaults::standard().setInteger(0, ZEVODataViewWinController::kModuleStartDeviceKey);
    ZEVODataChannel* channel = window->dataChannel(0);
    ASSERT_NE(channel, nullptr);
    // One screen of 1 ms: a display block for every I/O buffer, far more
    // often than the view is redrawn.
    channel->setHorizontalScaleSelection(0);
    channel->setAutoScale(ZEVODataChannel::AutoScaleOff);

    // Triggering the toolbar item takes the user's path, which applies the device-start policy set
    // above; a direct startTool would not.
    window->runAnalyzerToolbarItem()->trigger();
    ASSERT_TRUE(window->toolIsRunning());
    ASSERT_TRUE(loop->deviceIsRunning()) << "ModuleStartDeviceKey 0 starts the device first";
    EXPECT_EQ(delegate.count("notifyOfModuleStart"), 1);
    // Lets a few redraws pass first, so that the counting below begins on a view that is already
    // running.
    ASSERT_TRUE(waitFor([&] { return window->view->displays.load() > 2; }));

    const int traces = window->view->setYDataCalls.load();
    const int displays = window->view->displays.load();
    // However slowly a busy machine redraws, never more often than the pace.
    QElapsedTimer timer;
    timer.start();
    // Waits for a number of redraws, not for a span of time, with a generous limit: a loaded
    // machine makes the test slower but does not fail it.
    ASSERT_TRUE(waitFor([&] { return window->view->displays.load() - displays >= 5; }, std::chrono::seconds(120)));
    const double seconds = timer.elapsed() / 1000.0;
    const int newTraces = window->view->setYDataCalls.load() - traces;
    const int newDisplays = window->view->displays.load() - displays;
    // The bound comes from the time really elapsed. At a rate of 20 per second and 0.5 seconds,
    // for example, at most 10 + 2 redraws pass; the 2 allows for rounding and for a redraw already
    // due at the start.
    EXPECT_LE(newDisplays, int(seconds * window->displayRefreshRate()) + 2) << "redraws are paced";
    EXPECT_GT(newTraces, newDisplays) << "several blocks are shown by one redraw";

    EXPECT_FALSE(window->view->trace(0).empty());

    window->runAnalyzerToolbarItem()->trigger();
    EXPECT_FALSE(window->toolIsRunning());
    // Stopping the tool does not by itself mean that the worker has finished its current block.
    // Draining waits for it, so the levels and the call count below no longer move.
    loop->ioEngine().drain();
    // What arrived is the sine played on output 1: RMS over peak is 1/sqrt 2.
    // Read once the worker has let go of the channel.
    ASSERT_GT(channel->positivePeakLevel(), 0.0f);
    // The expected ratio is about 0.707, so anything from about 0.677 to 0.737 passes. A ratio
    // needs no knowledge of the playback level, but the peak must not be 0, as asserted above.
    EXPECT_NEAR(channel->rmsLevel() / channel->positivePeakLevel(), 1.0 / std::sqrt(2.0), 0.03);
    const int stopped = window->view->setYDataCalls.load();
    pump(std::chrono::milliseconds(100));
    // The device is still running during these 100 ms, so an unchanged count shows that the tool
    // ignores its blocks.
    EXPECT_EQ(window->view->setYDataCalls.load(), stopped) << "a stopped tool takes no samples";
    EXPECT_TRUE(loop->deviceIsRunning()) << "stopping the tool leaves the device running";
}

TEST_F(WindowDataPath, StartPolicyForAStoppedDevice)
{
    struct Case {
        int policy;
        int sheetAnswer; // -1: no sheet
        bool toolRuns;
        bool deviceRuns;
    };
    // Policy 1 starts the tool alone, 0 starts the device too, and 2 asks. The sheet's answer 0
    // then starts both, 1 only the tool and 2 neither.
    const Case cases[] = {
        {1, -1, true, false}, {0, -1, true, true}, {2, 2, false, false}, {2, 1, true, false}, {2, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("policy " + std::to_string(c.policy) + ", answer " + std::to_string(c.sheetAnswer));
        // Every case starts from a stopped device and tool. The delegate's calls are cleared after
        // the stop, so that a notice from stopping is not counted as one from starting.
        controller->StopAllDevices();
        window->stopTool();
        presenter.sheets.clear();
        delegate.calls.clear();
        tsl::UserDefaults::standard().setInteger(c.policy, ZEVODataViewWinController::kModuleStartDeviceKey);

        window->toggleAnalyzer(window->runAnalyzerToolbarItem());
        if (c.sheetAnswer >= 0) {
            ASSERT_EQ(presenter.sheets.size(), 1u);
            EXPECT_EQ(presenter.sheets[0].window, window);
            EXPECT_EQ(presenter.sheets[0].title, tsl::uiString("DeviceNotActive"));
            EXPECT_EQ(presenter.sheets[0].message, tsl::uiString("ActivateDeviceNow"));
            // While the sheet is open nothing has started and the delegate has not been told; only
            // the answer below carries the start further.
            EXPECT_FALSE(window->toolIsRunning()) << "the sheet decides";
            EXPECT_EQ(delegate.count("notifyOfModuleStart"), 0);
            presenter.answerSheet(c.sheetAnswer);
        } else {
            EXPECT_TRUE(presenter.sheets.empty());
        }
        EXPECT_EQ(window->toolIsRunning(), c.toolRuns);
        EXPECT_EQ(loop->deviceIsRunning(), c.deviceRuns);
        EXPECT_EQ(delegate.count("notifyOfModuleStart"), c.toolRuns ? 1 : 0);
    }
}

TEST_F(WindowDataPath, StartsThatAreNotTheUsersLeaveTheDeviceAlone)
{
    // The policy that would start the device is set on purpose: if one of these starts consulted
    // it, the device would run.
    tsl::UserDefaults::standard().setInteger(0, ZEVODataViewWinController::kModuleStartDeviceKey);
    window->setToolIsRunning(true);
    EXPECT_TRUE(window->toolIsRunning());
    EXPECT_FALSE(loop->deviceIsRunning());
    window->setToolIsRunning(false);
    tsl::ScriptCommand start("start");
    window->handleStartScriptCommand(start);
    EXPECT_TRUE(window->toolIsRunning());
    EXPECT_EQ(start.result().value(), tsl::Value(true));
    EXPECT_FALSE(loop->deviceIsRunning());
    tsl::ScriptCommand stop("stop");
    window->handleStopScriptCommand(stop);
    EXPECT_FALSE(window->toolIsRunning());
    EXPECT_EQ(stop.result().value(), tsl::Value(true));
    // Two starts and two stops: the delegate is told of each change under this one name.
    EXPECT_EQ(delegate.count("notifyOfModuleStart"), 4);
}

TEST_F(WindowDataPath, CaptureWhileRunningAddsFrozenCopiesAndRunsOn)
{
    window->updateDataSourceSelectionWithItem(loop->getChannelAtIndex(1, true));
    for (unsigned i = 0; i < 2; ++i)
        window->dataChannel(i)->setLabel("Ch " + std::to_string(i + 1));
    tsl::UserDefaults::standard().setInteger(0, ZEVODataViewWinController::kModuleStartDeviceKey);
    window->toggleAnalyzer(window->runAnalyzerToolbarItem());
    ASSERT_TRUE(waitFor(
        [&] { return window->dataChannel(0)->isReadyForDisplay() && window->dataChannel(1)->isReadyForDisplay(); }));
    // Drops the calls made while starting, so the single refresh expected below belongs to the
    // capture, which refreshes once for both copies.
    delegate.calls.clear();

    window->captureCurrentData(window);
    EXPECT_TRUE(window->toolIsRunning());
    ASSERT_EQ(window->numberOfCapturedDataStores(), 2u);
    // Two live channels and two copies. The copies come after the live channels, so copy 0 is data
    // channel 2 and copy 1 is data channel 3.
    ASSERT_EQ(window->dataChannelCount(), 4u);
    for (unsigned i = 0; i < 2; ++i) {
        ZEVODataChannel* copy = window->capturedDataStore(i);
        EXPECT_EQ(copy, window->dataChannel(2 + i));
        EXPECT_FALSE(copy->isLive());
        EXPECT_NE(copy->uniqueID(), window->dataChannel(i)->uniqueID());
        EXPECT_EQ(copy->label().rfind("Ch " + std::to_string(i + 1) + " ", 0), 0u) << copy->label();
    }
    EXPECT_EQ(delegate.count("refreshProjectOutlineView"), 1);
    EXPECT_EQ(window->capturedDataStore(2), nullptr);

    // A captured copy is a source like any other: trace 2 after the two
    // live channels.
    ZEVODataChannel* copy = window->capturedDataStore(0);
    // With the tool stopped no block is delivered, so what trace 2 holds comes from selecting the
    // copy.
    window->stopTool();
    window->updateDataSourceSelectionWithItem(copy);
    EXPECT_EQ(window->numSelectedCapturedSources(), 1u);
    EXPECT_EQ(window->selectedDataSources().at(2), copy);
    EXPECT_EQ(window->view->trace(2).size(), std::size_t(copy->displayBufferLength()));
    // Its data going makes it leave both the selection and the channels.
    copy->destroyCapturedData();
    EXPECT_EQ(window->numSelectedCapturedSources(), 0u);
    EXPECT_EQ(window->numberOfCapturedDataStores(), 1u);
    EXPECT_EQ(window->numSelectedDataSources(), 2u);
}

TEST_F(WindowDataPath, SelectionChangesWhileTheWorkerDelivers)
{
    // Free-running: blocks back to back, so the worker is in the window
    // nearly all the time the selection changes.
    tsl::UserDefaults::standard().setBool(true, tsl::kLoopbackFreeRunningKey);
    controller->StartDeviceIO(window->inputDevicePopup()->currentIndex());
    window->startTool();
    ZEVODeviceChannel* in2 = loop->getChannelAtIndex(1, true);
    ZEVODeviceChannel* out1 = loop->getChannelAtIndex(0, false);
    // Even rounds toggle the second input and odd rounds the first output. Captures fall on rounds
    // 0, 50, 100, 150, 200 and 250, and resets on 0, 75, 150 and 225, so round 0 and round 150 do
    // all three.
    for (int i = 0; i < 300; ++i) {
        window->updateDataSourceSelectionWithItem(i % 2 ? out1 : in2);
        if (i % 50 == 0)
            window->captureCurrentData(window);
        if (i % 75 == 0)
            window->resetChannelSelection();
    }
    pump(std::chrono::milliseconds(20));
    EXPECT_TRUE(window->toolIsRunning());
    // Whatever the final selection is, each data channel must be either live or captured. A
    // channel leaked or dropped during the changes would break this sum.
    EXPECT_EQ(window->numSelectedLiveSources(), window->dataChannelCount() - window->numberOfCapturedDataStores());
    controller->StopAllDevices();
    // The setting is shared, so it is put back once the devices have stopped; later tests would
    // otherwise run at full speed too.
    tsl::UserDefaults::standard().setBool(false, tsl::kLoopbackFreeRunningKey);
}

TEST_F(WindowDataPath, ClosingASiblingLetsGoOfItsCapturedCopies)
{
    window->captureCurrentData(window);
    ZEVODataChannel* copy = window->capturedDataStore(0);
    ASSERT_NE(copy, nullptr);
    TestToolWindow* sibling = makeWindow("Sibling");
    sibling->updateDataSourceSelectionWithItem(copy);
    ASSERT_EQ(sibling->numSelectedCapturedSources(), 1u);
    // Taken before the close, so the checks below can tell that only the captured source left the
    // sibling's selection.
    const std::uint32_t live = sibling->numSelectedLiveSources();

    // The copy belongs to the window being closed, so the sibling has to drop it from its own
    // selection. The pointer is not used after this.
    window->closeModule(&delegate);
    EXPECT_EQ(sibling->numSelectedCapturedSources(), 0u);
    EXPECT_EQ(sibling->numSelectedLiveSources(), live);
    EXPECT_EQ(sibling->numSelectedDataSources(), live);

    // A captured channel of another kind changes no selection.
    ZEVODataChannel stranger;
    sibling->capturedDataWasRemoved(&stranger);
    EXPECT_EQ(sibling->numSelectedLiveSources(), live);
}

TEST_F(WindowDataPath, WhatTheInputsLostIsReadByScriptsAndGivesAnInfoRow)
{
    tsl::UserDefaults::standard().setInteger(0, ZEVODataViewWinController::kModuleStartDeviceKey);
    const auto property = [&](const char* name) {
        // The fallback -1 keeps a value that is not a number from passing as a count of 0.
        return window->scriptProperties().property(name)->get().value().toInt(-1);
    };
    const auto lossRows = [&] {
        std::vector<ZEVOInfoRow> rows;
        window->appendInputLossesRow(rows);
        return rows;
    };
    // Set before the start, since the expected loss depends on it: three buffers of 1024 frames
    // are 3072 frames.
    loop->setDeviceIOBufferSize(1024);
    window->runAnalyzerToolbarItem()->trigger();
    ASSERT_TRUE(loop->deviceIsRunning());
    ASSERT_TRUE(waitFor([&] { return window->view->displays.load() > 2; }, std::chrono::seconds(120)));
    EXPECT_EQ(property("lostFrames"), 0);
    EXPECT_EQ(property("overruns"), 0);
    EXPECT_TRUE(lossRows().empty()) << "nothing lost, no row";

    // Every live channel listens to the same device, whose slip the tool
    // counts once, as the device does.
    ASSERT_GT(window->numSelectedLiveSources(), 0u);
    tsl::AudioHardware::instance().slipLoopback(loop->deviceID(), 3);
    ASSERT_TRUE(waitFor([&] { return loop->losses().clockSlips == 1; }, std::chrono::seconds(120)));
    EXPECT_EQ(property("lostFrames"), 3 * 1024);
    // Frames and overruns count different things: one slip is a single overrun however many
    // buffers it skips.
    EXPECT_EQ(property("overruns"), 1);
    EXPECT_EQ(lossRows(), (std::vector<ZEVOInfoRow> {{"Lost input:", "3072 frames in 1 overruns"}}));
    window->runAnalyzerToolbarItem()->trigger();
}

// A new rate empties a channel's blocks: a capture then copies nothing of
// that channel and says so, and captures again once a block is complete.
TEST_F(WindowDataPath, CaptureRightAfterARateChangeCopiesNoEmptiedBlocks)
{
    tsl::UserDefaults::standard().setInteger(0, ZEVODataViewWinController::kModuleStartDeviceKey);
    window->toggleAnalyzer(window->runAnalyzerToolbarItem());
    // A full block must exist first, or the capture below would find nothing even without the rate
    // change.
    ASSERT_TRUE(waitFor([&] { return window->dataChannel(0)->fullBuffer(); }));
    window->stopTool();
    ZEVODataChannel* channel = window->dataChannel(0);
    // Done after the stop, so that no new block can fill the emptied channel before the capture.
    channel->setChannelSampleRate(channel->channelSampleRate() * 2);
    {
        tsl::ScriptCommand command("capture");
        // While this object lives, `command` is the running script command and receives the
        // capture's error. The enclosing block ends it before the second command begins.
        tsl::ScriptCommand::Execution running(command);
        window->captureCurrentData(window);
        EXPECT_EQ(window->numberOfCapturedDataStores(), 0u);
        EXPECT_NE(command.errorNumber(), 0);
        EXPECT_NE(command.errorString().find("no complete data"), std::string::npos) << command.errorString();
    }
    // Returns to the original rate, which the device is still delivering, before the tool runs
    // again.
    channel->setChannelSampleRate(channel->channelSampleRate() / 2);
    window->startTool();
    ASSERT_TRUE(waitFor([&] { return channel->fullBuffer(); }));
    tsl::ScriptCommand command("capture");
    tsl::ScriptCommand::Execution running(command);
    window->captureCurrentData(window);
    // A fresh command is used, so an error number of 0 speaks for this capture alone.
    EXPECT_EQ(command.errorNumber(), 0);
    EXPECT_EQ(window->numberOfCapturedDataStores(), 1u);
}
