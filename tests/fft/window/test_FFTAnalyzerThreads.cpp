// The analyzer's triggers while a second thread feeds blocks as the device's
// worker does: channels that leave with their input, and joins changed from
// the tables, never meet the trigger search half way (run under TSan and
// ASan in CI).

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

} // namespace

// Input 2 leaves the device (the device choice hidden, so the window keeps
// it) while input 1's trigger tells its channels of every crossing: the
// channel on input 2 goes unjoined, and the search never tells a freed one.
TEST_F(FFTAnalyzerThreads, AChannelWhoseInputLeavesLetsGoOfItsTriggerWhileBlocksArrive)
{
    window->setHideDeviceSelection(true);
    ZEVODeviceChannel* input1 = loop->allChannels().front();
    ZEVOInputTrigger* trigger = window->triggers().at(0);
    ASSERT_EQ(trigger->deviceChannel(), input1);
    window->startTool();
    Feeder feeder(window, input1);
    for (int round = 0; round < 20; ++round) {
        tsl::AudioHardware::instance().setLoopbackChannels(loop->deviceID(), 2, 2);
        deliverNotices();
        window->devicePropertiesChanged();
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

// A channel row's trigger choice, added and removed triggers and channels,
// all while the worker searches the triggers.
TEST_F(FFTAnalyzerThreads, TableJoinsAndTriggersChangeWhileBlocksArrive)
{
    ZEVODeviceChannel* input1 = loop->allChannels().front();
    window->startTool();
    Feeder feeder(window, input1);
    for (int round = 0; round < 40; ++round) {
        ZEVOInputTrigger* added = window->addInputTriggerAction();
        ASSERT_NE(added, nullptr);
        window->addAnalyzerChannelAction();
        const std::size_t row = window->numSelectedLiveSources() - 1;
        ZEVOControlTablesController& tables = window->controlTables();
        const auto last = static_cast<long long>(window->triggers().size() - 1);
        ASSERT_TRUE(tables.setValue(Table::Channels, "Channel Trigger", row, tsl::Value(last)));
        ASSERT_TRUE(tables.setValue(Table::Channels, "Channel Trigger", 0, tsl::Value(round % 2 ? last : 0LL)));
        ASSERT_TRUE(joined(added, base(window->liveChannel(row))));
        pump(std::chrono::milliseconds(1));
        window->removeAnalyzerChannel(base(window->liveChannel(row)));
        window->removeInputTrigger(added);
    }
    EXPECT_TRUE(feeder.stopAfterMoreBlocks());
    window->stopTool();
    ASSERT_EQ(window->numSelectedLiveSources(), 1u);
    ASSERT_EQ(window->triggers().size(), 1u);
    EXPECT_TRUE(window->triggers().at(0)->triggeringDestinations().empty())
        << "the last round moved the first channel to the trigger then removed";
    EXPECT_EQ(base(window->liveChannel(0))->trigger(), nullptr);
}
