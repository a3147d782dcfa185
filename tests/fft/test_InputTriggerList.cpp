/*
 * The tests drive a ZEVOInputTriggerList between real device channels on one side and the data
 * channels joined to its triggers on the other. Adding a trigger makes the window a destination of
 * the device channel it watches, and removing or rebinding triggers may take the window off again,
 * depending on who else still uses that channel. Blocks handed to the list go to the triggers of
 * the delivering channel, which pass the points they find to their joined channels. The list is a
 * local of each test, so it is gone before the fixture's channels and window are.
 */
#include "ZEVOInputTriggerList.h"

#include "ZEVODataChannel.h"
#include "ZEVODataChannelTestSupport.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelTestOwner.h"
#include "ZEVOInputTrigger.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Counts the blocks the device channels deliver to it.
class Window : public ZEVODataDestination {
public:
    // The body is empty because the tests ask only whether this object is registered with a device
    // channel, not what arrives.
    void setData(const float*, ZEVODeviceChannel*, int, int) override {}
};

// A channel that records the trigger points it is told about.
class PointRecorder : public ZEVODataChannel {
public:
    std::vector<std::uint32_t> points;
    // Only the point is kept; the second argument plays no part in these tests.
    void setTriggerPointIndex(std::uint32_t point, std::uint32_t) override { points.push_back(point); }
};

// Searches the channel's destinations by address. It answers true for one or more registrations,
// so a false result means that none is left.
bool listens(const ZEVODeviceChannel& channel, const ZEVODataDestination* window)
{
    for (std::uint32_t i = 0; i < channel.numDestinations(); ++i)
        if (channel.destinationAtIndex(i) == window)
            return true;
    return false;
}

class InputTriggerListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        chantest::useMemoryDefaults();
        // The channels are numbered from 1 but stored from 0, so all[0] is channel 1.
        for (std::uint32_t i = 1; i <= 3; ++i)
            channels.push_back(std::make_unique<ZEVODeviceChannel>(&owner, 77, i, true));
        for (auto& c : channels)
            all.push_back(c.get());
    }
    // Members are destroyed in reverse order, so the owner has to stand before the channels that
    // hold its address.
    ZEVODeviceChannelTestOwner owner;
    std::vector<std::unique_ptr<ZEVODeviceChannel>> channels;
    // These plain pointers stay valid for a whole test because the unique_ptr vector above owns
    // the channels and is not changed after SetUp.
    std::vector<ZEVODeviceChannel*> all;
    Window window;
};

} // namespace

TEST_F(InputTriggerListTest, NewTriggersWatchTheFirstChannelAndAreNamedByTheCount)
{
    ZEVOInputTriggerList list(&window);
    ZEVOInputTrigger* first = list.addInputTrigger(all, true);
    EXPECT_EQ(first->name(), "Trigger 1");
    EXPECT_EQ(first->deviceChannel(), all[0]);
    EXPECT_TRUE(first->triggerAllChannels());
    EXPECT_TRUE(first->triggerTheData());
    EXPECT_EQ(first->triggerSlope(), ZEVOInputTrigger::Rising);
    EXPECT_TRUE(listens(*all[0], &window));

    EXPECT_EQ(list.addInputTrigger(all, false)->name(), "Trigger 2");
    // One trigger is left, so the next addition brings the count to two again and repeats the
    // name. A name therefore cannot serve to identify a trigger.
    list.removeInputTrigger(first, 0);
    // The name counts the list, so two triggers may share one.
    EXPECT_EQ(list.addInputTrigger(all, false)->name(), "Trigger 2");

    // A device without channels: a trigger that watches nothing.
    ZEVOInputTrigger* none = list.addInputTrigger({}, true);
    // An empty channel list still yields a trigger, so callers have to expect a null device
    // channel.
    EXPECT_EQ(none->deviceChannel(), nullptr);
}

TEST_F(InputTriggerListTest, RemovalKeepsTheWindowOnAChannelOthersStillUse)
{
    ZEVOInputTriggerList list(&window);
    ZEVOInputTrigger* a = list.addInputTrigger(all, true);
    ZEVOInputTrigger* b = list.addInputTrigger(all, true);
    ASSERT_EQ(list.useCount(all[0]), 2u);

    // The second argument is the number of live channels of the window that use the same device
    // channel. The window leaves only when this is 0 and no other trigger in the list watches it.
    list.removeInputTrigger(a, 0);
    EXPECT_TRUE(listens(*all[0], &window)) << "the other trigger still watches it";
    // A live channel of the window on it keeps it too.
    list.removeInputTrigger(b, 1);
    // No trigger is left now, and the count of 1 passed above is what keeps the window registered.
    EXPECT_TRUE(listens(*all[0], &window));

    ZEVOInputTrigger* c = list.addInputTrigger(all, true);
    list.removeInputTrigger(c, 0);
    // The window was still registered when this trigger was added, yet a single removal leaves no
    // entry behind, so the addition cannot have left a second one.
    EXPECT_FALSE(listens(*all[0], &window));
    EXPECT_TRUE(list.empty());
}

TEST_F(InputTriggerListTest, RemovalUnjoinsItsChannelsAndRenumbersTheOthers)
{
    ZEVOInputTriggerList list(&window);
    for (int i = 0; i < 3; ++i)
        list.addInputTrigger(all, true);
    PointRecorder onFirst, onThird;
    ASSERT_TRUE(list.join(&onFirst, 0));
    ASSERT_TRUE(list.join(&onThird, 2));
    // The address is kept because the trigger's position is about to change from 2 to 1, while the
    // trigger itself stays the same.
    ZEVOInputTrigger* third = list.at(2);

    list.removeInputTrigger(list.at(0), 0);
    EXPECT_EQ(onFirst.trigger(), nullptr);
    EXPECT_EQ(onFirst.triggerIndex(), -1);
    EXPECT_EQ(onThird.trigger(), third);
    EXPECT_EQ(onThird.triggerIndex(), 1);
    // The stored index must lead back to the joined trigger. Without renumbering it would still be
    // 2, past the end of a list of two.
    EXPECT_EQ(list.at(static_cast<std::size_t>(onThird.triggerIndex())), third);

    // An index out of range joins nothing.
    EXPECT_FALSE(list.join(&onThird, 5));
    // A failed join also ends the earlier one, on both sides: the channel forgets its trigger and
    // the trigger drops the channel.
    EXPECT_EQ(onThird.trigger(), nullptr);
    EXPECT_TRUE(third->triggeringDestinations().empty());
}

TEST_F(InputTriggerListTest, OnlyTriggersOfTheDeliveringChannelSearchAndOnlyWhenEnabled)
{
    ZEVOInputTriggerList list(&window);
    ZEVOInputTrigger* watching = list.addInputTrigger(all, false);
    PointRecorder channel;
    list.join(&channel, 0);
    // Starts at a positive peak; the first upward zero crossing is at 3.
    const float block[] = {1.0f, 0.0f, -1.0f, 0.5f, 1.0f, -0.5f, 0.5f};

    list.findTriggerPoints(all[0], block, 7, 1);
    EXPECT_TRUE(channel.points.empty()) << "triggering is off";
    EXPECT_EQ(watching->inputBufferIndex(), 1u) << "the block is counted all the same";

    list.setTriggeringEnabled(true);
    list.findTriggerPoints(all[1], block, 7, 1);
    EXPECT_TRUE(channel.points.empty()) << "another channel's block";
    list.findTriggerPoints(all[0], block, 7, 1);
    // The signal rises through zero between samples 2 and 3, and again between 5 and 6, but only
    // the first crossing of the block is reported.
    EXPECT_EQ(channel.points, (std::vector<std::uint32_t> {3}));

    for (int i = 0; i < 8; ++i)
        list.findTriggerPoints(all[0], block, 7, 1);
    // One block while disabled, one while enabled and these eight make ten, which wraps to 0. Had
    // the block of the other channel been counted too, the index would be 1.
    EXPECT_EQ(watching->inputBufferIndex(), 0u) << "counts 0 to 9";
    // Moves the index off 0 first, so that the check after the reset means something.
    list.findTriggerPoints(all[0], block, 7, 1);
    list.resetInputBufferIndexes();
    EXPECT_EQ(watching->inputBufferIndex(), 0u);
}

TEST_F(InputTriggerListTest, RebindTakesTheSourcePositionOrTheFirstChannel)
{
    ZEVOInputTriggerList list(&window);
    std::vector<std::unique_ptr<ZEVOInputTrigger>> decoded;
    // Source 2 is a valid position among three channels, while 7 lies beyond them.
    for (std::uint64_t source : {2u, 7u}) {
        decoded.push_back(std::make_unique<ZEVOInputTrigger>());
        decoded.back()->setTriggerSourceIdx(source);
    }
    list.adoptTriggers(std::move(decoded));
    // With no live uses reported, only the triggers themselves can keep the window on a channel.
    auto noLiveUses = [](const ZEVODeviceChannel*) { return 0u; };

    // Loading: the archived index stays even when it is out of range.
    list.rebind(all, false, noLiveUses);
    EXPECT_EQ(list.at(0)->deviceChannel(), all[2]);
    EXPECT_EQ(list.at(1)->deviceChannel(), all[0]);
    EXPECT_EQ(list.at(1)->triggerSourceIdx(), 7u);
    EXPECT_TRUE(listens(*all[2], &window));

    // A device with two channels: the window leaves the channel it lost.
    const std::vector<ZEVODeviceChannel*> smaller {all[0], all[1]};
    // With true, the position really used is written back: source 2 does not exist among two
    // channels, so the trigger moves to the first and its index becomes 0.
    list.rebind(smaller, true, noLiveUses);
    EXPECT_EQ(list.at(0)->deviceChannel(), all[0]);
    EXPECT_EQ(list.at(0)->triggerSourceIdx(), 0u);
    EXPECT_FALSE(listens(*all[2], &window));
    EXPECT_TRUE(listens(*all[0], &window));
}

TEST_F(InputTriggerListTest, DetachAllLeavesEveryChannelAndUnjoins)
{
    // Declared outside the block so that it outlives the list and can be checked again after the
    // list's destruction.
    PointRecorder channel;
    {
        ZEVOInputTriggerList list(&window);
        list.addInputTrigger(all, true);
        ZEVOInputTrigger* second = list.addInputTrigger(all, true);
        // This sets only the number; the rebind that follows moves the trigger to the second
        // channel. The window is then on two channels, and detachAll has to leave both.
        second->setTriggerSourceIdx(1);
        list.rebind(all, true, [](const ZEVODeviceChannel*) { return 0u; });
        list.join(&channel, 1);
        ASSERT_TRUE(listens(*all[1], &window));

        list.detachAll();
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(channel.trigger(), nullptr);
        for (ZEVODeviceChannel* c : all)
            EXPECT_FALSE(listens(*c, &window));
    }
    EXPECT_EQ(channel.trigger(), nullptr);
}
