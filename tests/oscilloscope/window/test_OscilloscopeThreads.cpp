// Channels and triggers added, joined, removed while a second thread feeds
// blocks as the device's worker does: the trigger search and the channels'
// feed never meet a channel or trigger on its way out (run under TSan and
// ASan in CI).

#include "OscilloscopeFixture.h"

#include "ZEVODataChannel.h"
#include "ZEVODeviceChannel.h"
#include "ZEVOInputTrigger.h"
#include "ZEVOInputTriggerList.h"
#include "ZEVOOscilloscopeTables.h"

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using namespace oscopetest;
using tsl::test::pump;
using tsl::test::waitFor;

TEST_F(OscilloscopeFixture, ChannelsAndTriggersChangeWhileBlocksArrive)
{
    ZEVOOscilloscopeWinController* w = makeScope();
    ZEVODeviceChannel* input1 = loop->allChannels().front();
    w->setTriggerAllChannels(true);
    w->liveChannel(0)->setHorizontalScaleSelection(0); // short sweeps: many notices
    w->startTool();

    std::atomic<bool> stop {false};
    std::atomic<std::uint64_t> blocks {0};
    std::thread worker([&] {
        std::vector<float> block(256);
        double phase = 0.0;
        while (!stop.load()) {
            for (float& v : block) {
                v = static_cast<float>(0.5 * std::sin(phase));
                phase += 2.0 * M_PI * 1000.0 / 48000.0;
            }
            w->setData(block.data(), input1, static_cast<int>(block.size()), 1);
            blocks.fetch_add(1);
        }
    });
    for (int round = 0; round < 60; ++round) {
        ZEVOInputTrigger* trigger = w->addInputTriggerAction();
        ASSERT_NE(trigger, nullptr);
        trigger->setTriggerModeIdx(round % 2 ? ZEVOInputTrigger::Normal : ZEVOInputTrigger::FreeRun);
        ZEVODataChannel* added = w->addOscilloscopeChannel();
        ASSERT_NE(added, nullptr);
        ASSERT_TRUE(w->controlTables().setValue(ZEVOControlTablesController::Table::Display, "Horz Scale",
                                                w->numSelectedLiveSources() - 1, tsl::Value(0LL)));
        w->joinChannelToTrigger(added, static_cast<std::int64_t>(w->triggers().size() - 1));
        w->joinChannelToTrigger(w->liveChannel(0), round % 2);
        pump(std::chrono::milliseconds(1));
        w->removeOscilloscopeChannel(added);
        w->removeInputTrigger(trigger);
    }
    const std::uint64_t fed = blocks.load();
    ASSERT_TRUE(waitFor([&] { return blocks.load() > fed + 10; }));
    stop.store(true);
    worker.join();
    w->stopTool();
    EXPECT_EQ(w->numSelectedLiveSources(), 1u);
    EXPECT_EQ(w->triggers().size(), 1u);
    // The last round joined it to the trigger then removed.
    EXPECT_EQ(w->liveChannel(0)->trigger(), nullptr);
    EXPECT_TRUE(w->triggers().at(0)->triggeringDestinations().empty());
    EXPECT_GT(w->drawnSweeps(), 0u);
}
