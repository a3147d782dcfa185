// The analyzer's triggers while a second thread feeds blocks as the device's
// worker does: channels that leave with their input, and joins changed from
// the tables, never meet the trigger search half way (run under TSan and
// ASan in CI: before the search took the data path lock, TSan saw it read a
// trigger's channels while the main thread changed them).

#include "ShownAnalyzers.h"

#include "AudioHardware.h"
#include "WindowFixture.h"
#include "ZEVOControlTablesController.h"
#include "ZEVODataChannel.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVOFFTDataChannel.h"
#include "ZEVOFFTWinController.h"
#include "ZEVOInputTrigger.h"
#include "ZEVOInputTriggerList.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using namespace tsl::test;
using Table = ZEVOControlTablesController::Table;

namespace {

ZEVODataChannel* base(ZEVOFFTDataChannel* channel) { return channel; }

// Blocks of a 1 kHz sine into one input of the window, from a thread of
// its own, until stopped; each crosses the triggers' threshold.
class Feeder {
public:
    Feeder(ZEVOFFTWinController* window, ZEVODeviceChannel* input)
        : thread_([this, window, input] {
              std::vector<float> block(256);
              double phase = 0.0;
              while (!stop_.load()) {
                  for (float& v : block) {
                      v = static_cast<float>(0.5 * std::sin(phase));
                      phase += 2.0 * M_PI * 1000.0 / 48000.0;
                  }
                  window->setData(block.data(), input, static_cast<int>(block.size()), 1);
                  blocks_.fetch_add(1);
              }
          })
    {
    }
    ~Feeder() { stop(); }
    // Waits for more blocks to have gone in, then ends the thread.
    bool stopAfterMoreBlocks()
    {
        const std::uint64_t fed = blocks_.load();
        const bool more = waitFor([&] { return blocks_.load() > fed + 10; });
        stop();
        return more;
    }

private:
    void stop()
    {
        stop_.store(true);
        if (thread_.joinable())
            thread_.join();
    }

    std::atomic<bool> stop_ {false};
    std::atomic<std::uint64_t> blocks_ {0};
    std::thread thread_;
};

class FFTAnalyzerThreads : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        loop = plugLoop();
        ASSERT_NE(loop, nullptr);
        window = analyzers_.show(std::make_unique<ZEVOFFTWinController>("FFT 1"), loop);
        ASSERT_EQ(window->triggers().size(), 1u);
    }
    void TearDown() override
    {
        analyzers_.closeAll();
        WindowFixture::TearDown();
    }
    bool joined(const ZEVOInputTrigger* trigger, const ZEVODataChannel* channel) const
    {
        const auto& d = trigger->triggeringDestinations();
        return std::find(d.begin(), d.end(), channel) != d.end();
    }

    ZEVODeviceChannelSetup* loop = nullptr;
    ZEVOFFTWinController* window = nullptr;

private:
    ShownAnalyzers analyzers_ {delegate};
};

// The worker's blocks come on output 1, which the first trigger watches and
// no live channel reads: the thread only searches the trigger and tells its
// channels where their blocks would start, so what it meets is the joins
// alone.
void watchOutput1(ZEVOFFTWinController* window)
{
    ASSERT_TRUE(window->controlTables().setValue(Table::Triggers, "Source", 0, tsl::Value(2LL)));
}

} // namespace

// Input 2 leaves the device (the device choice hidden, so the window keeps
// it) while the trigger tells the channel on it of every crossing: the
// channel goes unjoined, and the search never tells a freed one.
TEST_F(FFTAnalyzerThreads, AChannelWhoseInputLeavesLetsGoOfItsTriggerWhileBlocksArrive)
{
    window->setHideDeviceSelection(true);
    watchOutput1(window);
    ZEVODeviceChannel* output1 = loop->allChannels()[2];
    ZEVOInputTrigger* trigger = window->triggers().at(0);
    ASSERT_EQ(trigger->deviceChannel(), output1);
    window->startTool();
    Feeder feeder(window, output1);
    for (int round = 0; round < 20; ++round) {
        tsl::AudioHardware::instance().setLoopbackChannels(loop->deviceID(), 2, 2);
        deliverNotices();
        window->devicePropertiesChanged();
        ASSERT_EQ(trigger->deviceChannel(), output1) << round;
        window->addAnalyzerChannelAction();
        ASSERT_EQ(window->numSelectedLiveSources(), 2u) << round;
        window->moveAnalyzerChannelToSource(1, loop->allChannels()[1]);
        ZEVODataChannel* second = base(window->liveChannel(1));
        window->joinChannelToTrigger(second, 0);
        ASSERT_TRUE(joined(trigger, second)) << round;
        pump(std::chrono::milliseconds(1));

        tsl::AudioHardware::instance().setLoopbackChannels(loop->deviceID(), 1, 2);
        deliverNotices();
        window->devicePropertiesChanged();
        ASSERT_EQ(window->numSelectedLiveSources(), 1u) << round;
        ASSERT_EQ(trigger->triggeringDestinations().size(), 1u) << round;
        EXPECT_EQ(trigger->triggeringDestinations().front(), base(window->liveChannel(0))) << round;
    }
    EXPECT_TRUE(feeder.stopAfterMoreBlocks());
    window->stopTool();
}

// A channel row's trigger choice, and triggers added and removed, while the
// worker searches the trigger the rows move to and from.
TEST_F(FFTAnalyzerThreads, TableJoinsAndTriggersChangeWhileBlocksArrive)
{
    watchOutput1(window);
    ZEVODeviceChannel* output1 = loop->allChannels()[2];
    window->addAnalyzerChannelAction();
    window->moveAnalyzerChannelToSource(1, loop->allChannels()[1]);
    ASSERT_EQ(window->numSelectedLiveSources(), 2u);
    ZEVOInputTrigger* watching = window->triggers().at(0);
    window->startTool();
    Feeder feeder(window, output1);
    ZEVOControlTablesController& tables = window->controlTables();
    for (int round = 0; round < 40; ++round) {
        ZEVOInputTrigger* added = window->addInputTriggerAction();
        ASSERT_NE(added, nullptr);
        const auto last = static_cast<long long>(window->triggers().size() - 1);
        ASSERT_TRUE(tables.setValue(Table::Channels, "Channel Trigger", 1, tsl::Value(round % 2 ? last : 0LL)));
        ASSERT_TRUE(tables.setValue(Table::Channels, "Channel Trigger", 0, tsl::Value(round % 2 ? 0LL : last)));
        pump(std::chrono::milliseconds(1));
        window->removeInputTrigger(added);
    }
    EXPECT_TRUE(feeder.stopAfterMoreBlocks());
    window->stopTool();
    ASSERT_EQ(window->triggers().size(), 1u);
    // The last round left row 0 on the watching trigger and row 1 on the
    // removed one.
    EXPECT_TRUE(joined(watching, base(window->liveChannel(0))));
    EXPECT_FALSE(joined(watching, base(window->liveChannel(1))));
    EXPECT_EQ(base(window->liveChannel(1))->trigger(), nullptr);
}
