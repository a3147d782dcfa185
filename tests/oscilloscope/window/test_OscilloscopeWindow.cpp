// The oscilloscope window on a loopback device: a new window's trigger and
// channel, the triggered sweeps of a played sine, the gating and pacing of
// the drawing, and a device that loses the input of a joined trace.

#include "OscilloscopeFixture.h"

#include "AudioHardware.h"
#include "UserDefaults.h"
#include "ZEVODataChannel.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVOInputTrigger.h"
#include "ZEVOInputTriggerList.h"
#include "ZEVOOpenGLDataView.h"
#include "ZEVOOscilloscopeKeys.h"

#include <QAction>
#include <QCheckBox>

#include <algorithm>
#include <cmath>

using namespace tsl::test;
using namespace oscopetest;

namespace {

bool listens(const ZEVODeviceChannel* channel, const ZEVODataDestination* window)
{
    for (std::uint32_t i = 0; i < channel->numDestinations(); ++i)
        if (channel->destinationAtIndex(i) == window)
            return true;
    return false;
}

bool joined(const ZEVOInputTrigger* trigger, const ZEVODataChannel* channel)
{
    const auto& d = trigger->triggeringDestinations();
    return std::find(d.begin(), d.end(), channel) != d.end();
}

class OscilloscopeWindow : public OscilloscopeFixture {};

} // namespace

TEST_F(OscilloscopeWindow, ANewWindowJoinsOneTriggerToOneLiveChannelWithTheDefaults)
{
    tsl::UserDefaults& user = tsl::UserDefaults::standard();
    user.setString("2 ms/Div", oscopedefaults::kTimeScale);
    user.setInteger(18, oscopedefaults::kVerticalScaleIndex);
    ZEVOOscilloscopeWinController* w = makeScope();
    EXPECT_EQ(w->plugInPreferredName(), "Oscilloscope");
    ASSERT_EQ(w->numSelectedLiveSources(), 1u);
    ZEVODataChannel* channel = w->liveChannel(0);
    ZEVODeviceChannel* input1 = loop->allChannels().front();
    EXPECT_EQ(channel->sourceChannel(), input1);
    EXPECT_EQ(channel->horizontalScaleSelection(), 4u);
    EXPECT_EQ(channel->verticalScaleSelection(), 18u);

    ASSERT_EQ(w->triggers().size(), 1u);
    ZEVOInputTrigger* trigger = w->triggers().at(0);
    EXPECT_EQ(trigger->name(), "Trigger 1");
    EXPECT_EQ(trigger->deviceChannel(), input1);
    EXPECT_EQ(channel->trigger(), trigger);
    EXPECT_EQ(channel->triggerIndex(), 0);
    EXPECT_TRUE(joined(trigger, channel));
    EXPECT_TRUE(listens(input1, w));
    EXPECT_EQ(w->deviceChannelUseCount(input1), 2u) << "the channel and the trigger";

    // A title no menu has leaves the channel's own time scale.
    user.setString("3 ms/Div", oscopedefaults::kTimeScale);
    ZEVODataChannel* added = w->addOscilloscopeChannel();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->horizontalScaleSelection(), ZEVODataChannel().horizontalScaleSelection());
    EXPECT_EQ(added->trigger(), nullptr);
    user.removeObjectForKey(oscopedefaults::kTimeScale);
    user.removeObjectForKey(oscopedefaults::kVerticalScaleIndex);
}

// A 1 kHz sine of 0.5 looped back from output 1 to input 1, a rising
// trigger at 0.25: every sweep starts at the crossing, and at 1 ms a
// division it holds ten periods.
TEST_F(OscilloscopeWindow, TriggeredSweepsStartAtTheCrossingAndHoldTenPeriods)
{
    ZEVOOscilloscopeWinController* w = makeScope();
    ZEVODataChannel* channel = w->liveChannel(0);
    ZEVODeviceChannel* input1 = loop->allChannels().front();
    channel->setHorizontalScaleSelection(3);
    channel->setVerticalScaleSelection(15);
    ZEVOInputTrigger* trigger = w->triggers().at(0);
    trigger->setTriggerSlope(ZEVOInputTrigger::Rising);
    trigger->setTriggerThreshold(0.25 * input1->sensitivityRelative2FS());
    trigger->setTriggerModeIdx(ZEVOInputTrigger::Normal);
    w->setTriggerAllChannels(true);
    ASSERT_TRUE(trigger->normalModeTriggering());

    playSine(loop, 1);
    tsl::UserDefaults::standard().setInteger(0, ZEVODataViewWinController::kModuleStartDeviceKey);
    w->runAnalyzerToolbarItem()->trigger();
    ASSERT_TRUE(w->toolIsRunning());
    const double perFS = 1.0 / input1->sensitivityRelative2FS();
    for (int sweep = 0; sweep < 3; ++sweep) {
        const std::uint64_t drawn = w->drawnSweeps();
        ASSERT_TRUE(waitFor([&] { return w->drawnSweeps() > drawn + 2; }, std::chrono::seconds(60)));
        w->stopTool();
        // No block is on its way into the channel while it is read.
        controller->StopAllDevices();
        ASSERT_EQ(channel->displayBufferLength(), 481) << "ten divisions of 1 ms at 48 kHz, and one";
        // In full-scale units: the first sample is the first at or above
        // 0.25 of a rising sine of 0.5, at most one sample step (7.5°) on.
        const float first = static_cast<float>(channel->yDataValueAtIndex(0) * perFS);
        EXPECT_GE(first, 0.25f - 1e-4f) << sweep;
        EXPECT_LE(first, 0.5f * std::sin((30.0 + 7.5) * M_PI / 180.0) + 1e-4) << sweep;
        EXPECT_GT(channel->yDataValueAtIndex(1), channel->yDataValueAtIndex(0)) << "rising";
        // 48 samples a period: each period starts where the sweep did.
        for (int period = 1; period <= 10; ++period)
            EXPECT_NEAR(channel->yDataValueAtIndex(48 * period) * perFS, first, 1e-4) << sweep << " " << period;
        w->runAnalyzerToolbarItem()->trigger();
        ASSERT_TRUE(w->toolIsRunning());
    }
}

// The drawing waits for every live channel that could still be ready;
// a running tool then draws once in (1 / sweep time) / 30 sweeps.
TEST_F(OscilloscopeWindow, DrawingIsGatedByEveryLiveChannelAndPacedToThirtyASecond)
{
    // Buffers shorter than a sweep, which is never shorter than one.
    loop->setDeviceIOBufferSize(256);
    ZEVOOscilloscopeWinController* w = makeScope();
    ZEVODataChannel* second = w->addOscilloscopeChannel();
    ZEVODataChannel* first = w->liveChannel(0);
    ASSERT_NE(second, nullptr);
    first->setHorizontalScaleSelection(3); // 10 ms sweeps
    second->setFreezeDisplay(true);
    w->deviceParametersChanged(); // counts the channels plotting
    w->startTool();

    first->setIsReadyForDisplay(true);
    const std::uint64_t start = w->drawnSweeps();
    w->dataIsReadyForDisplay(first);
    ASSERT_EQ(w->drawnSweeps(), start + 1) << "a frozen channel holds nothing back";
    EXPECT_NEAR(w->pacer().drawRate(), 100.0 / 30.0, 1e-4);
    EXPECT_FALSE(first->isReadyForDisplay()) << "drawn";
    // 3.33: three notices skipped, 2.33, 1.33, 0.33, the fourth drawn.
    for (int notice = 1; notice <= 4; ++notice) {
        first->setIsReadyForDisplay(true);
        w->dataIsReadyForDisplay(first);
        EXPECT_EQ(w->drawnSweeps(), start + (notice == 4 ? 2 : 1)) << notice;
    }

    second->setFreezeDisplay(false);
    second->setIsReadyForDisplay(false);
    w->deviceParametersChanged(); // the channels' settings applied anew
    EXPECT_FLOAT_EQ(w->pacer().drawRate(), 0.0f) << "new settings draw the next sweep at once";
    const std::uint64_t held = w->drawnSweeps();
    first->setIsReadyForDisplay(true);
    w->dataIsReadyForDisplay(first);
    EXPECT_EQ(w->drawnSweeps(), held) << "a collecting channel without a trigger holds the drawing";
    // Its trigger in normal mode no longer does.
    ZEVOInputTrigger* normal = w->addInputTriggerAction();
    normal->setTriggerModeIdx(ZEVOInputTrigger::Normal);
    w->joinChannelToTrigger(second, 1);
    for (int notice = 0; notice < 2 && w->drawnSweeps() == held; ++notice) {
        first->setIsReadyForDisplay(true);
        w->dataIsReadyForDisplay(first);
    }
    EXPECT_GT(w->drawnSweeps(), held);

    w->stopTool();
    const std::uint64_t stopped = w->drawnSweeps();
    for (int notice = 1; notice <= 3; ++notice) {
        first->setIsReadyForDisplay(true);
        second->setIsReadyForDisplay(true);
        w->dataIsReadyForDisplay(first);
        w->dataIsReadyForDisplay(second);
    }
    EXPECT_EQ(w->drawnSweeps(), stopped + 3) << "a stopped tool draws every sweep";
}

// Input 2 leaves the device: its trace goes and its trigger no longer
// holds it, so the next block the trigger searches reaches no freed channel.
TEST_F(OscilloscopeWindow, ATraceWhoseInputLeavesIsUnjoinedFromItsTrigger)
{
    ZEVOOscilloscopeWinController* w = makeScope();
    ZEVODataChannel* second = w->addOscilloscopeChannel();
    ASSERT_NE(second, nullptr);
    ZEVODeviceChannel* input2 = loop->allChannels()[1];
    w->moveAnalyzerChannelToSource(1, input2);
    ZEVOInputTrigger* trigger = w->triggers().at(0);
    w->joinChannelToTrigger(second, 0);
    ASSERT_TRUE(joined(trigger, second));

    w->setHideDeviceSelection(true);
    tsl::AudioHardware::instance().setLoopbackChannels(loop->deviceID(), 1, 2);
    deliverNotices();
    w->devicePropertiesChanged();

    ASSERT_EQ(w->numSelectedLiveSources(), 1u);
    ASSERT_EQ(trigger->triggeringDestinations().size(), 1u);
    EXPECT_EQ(trigger->triggeringDestinations().front(), w->liveChannel(0));
    // The trigger still searches the blocks of input 1.
    w->startTool();
    std::vector<float> block(256);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<float>(std::sin(2 * M_PI * double(i) / 48.0));
    w->setData(block.data(), trigger->deviceChannel(), static_cast<int>(block.size()), 1);
    w->stopTool();
}

TEST_F(OscilloscopeWindow, RemovingAChannelOrATriggerUnjoinsBothSides)
{
    ZEVOOscilloscopeWinController* w = makeScope();
    ZEVODeviceChannel* input1 = loop->allChannels().front();
    ZEVODataChannel* added = w->addOscilloscopeChannel();
    ZEVOInputTrigger* trigger = w->triggers().at(0);
    w->joinChannelToTrigger(added, 0);
    ASSERT_EQ(trigger->triggeringDestinations().size(), 2u);
    w->removeOscilloscopeChannel(added);
    EXPECT_EQ(w->numSelectedLiveSources(), 1u);
    EXPECT_EQ(trigger->triggeringDestinations().size(), 1u);

    w->removeInputTrigger(trigger);
    EXPECT_TRUE(w->triggers().empty());
    EXPECT_EQ(w->liveChannel(0)->trigger(), nullptr);
    EXPECT_EQ(w->liveChannel(0)->triggerIndex(), -1);
    EXPECT_TRUE(listens(input1, w)) << "the live channel still reads it";
    EXPECT_EQ(w->deviceChannelUseCount(input1), 1u);
}
