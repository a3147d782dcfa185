// The source-selection rules without a window: adding and removing sources,
// moving live channels by position, a device that leaves, and the archive
// form of a selection, each as a table of cases on one loopback device.

#include "WindowFixture.h"

#include "ZEVODataChannel.h"
#include "ZEVOSourceSelection.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace tsl::test;

namespace {

// Ignores the data it is sent. The tests need only its address, to look for it among a channel's
// destinations.
struct NoDestination : ZEVODataDestination {
    void setData(const float*, ZEVODeviceChannel*, int, int) override {}
};

// A captured channel, told apart from live ones by its class.
class CapturedChannel : public ZEVODataChannel {
public:
    CapturedChannel() : ZEVODataChannel(nullptr, 0) {}
};

// "Card" has 3 inputs and 2 outputs, so places 0 to 2 in all are inputs and 3 and 4 are outputs.
// The tests name channels by these places. "Other" has two inputs and serves as a second device.
class SourceSelection : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        plug("Card", 3, 2);
        plug("Other", 2, 0);
        makeController();
        card = device("Card");
        ASSERT_NE(card, nullptr);
        all = card->allChannels();
        // The first function makes the data channel for a new live source; the second tells the
        // selection which outline items are captured. The type check is enough for that, as
        // CapturedChannel is used for nothing else here.
        selection.setChannelClass(
            [](std::uint32_t index) { return std::make_unique<ZEVODataChannel>(nullptr, index); },
            [](const OVRAElement* item) { return dynamic_cast<const CapturedChannel*>(item) != nullptr; });
    }
    void TearDown() override
    {
        // The device channels hold the destination's address, so it is taken off them before the
        // base class tears down what SetUp made.
        for (ZEVODeviceChannel* channel : all)
            channel->removeDataDestination(&destination);
        // The captured channels are declared after the selection and are destroyed before it, so
        // the selection lets go of its sources here while they still exist.
        selection.clear();
        WindowFixture::TearDown();
    }

    // Each source as "c<place in all>" or "captured", in order.
    std::vector<std::string> sourceNames() const
    {
        // Sources are matched by address: all[2] reads "c2". Whatever is not in all reads
        // "captured", which would include a channel of the other device.
        std::vector<std::string> names;
        for (const OVRAElement* source : selection.sources()) {
            const auto at = std::find(all.begin(), all.end(), source);
            names.push_back(at == all.end() ? "captured" : "c" + std::to_string(at - all.begin()));
        }
        return names;
    }
    // Each live channel's source as its place in all, -1 for none.
    std::vector<std::int64_t> livePlaces() const { return selection.livePositionsIn(all); }
    // Looks for the destination's address in the channel's own list, so it shows what the device
    // channel was really told and not what the selection believes.
    bool listens(std::size_t place) const
    {
        for (std::uint32_t i = 0; i < all[place]->numDestinations(); ++i)
            if (all[place]->destinationAtIndex(i) == &destination)
                return true;
        return false;
    }

public:
    // The cases' steps reach these through the fixture.
    NoDestination destination;
    // Takes the destination's address, so the destination is declared first and outlives the
    // selection.
    ZEVOSourceSelection selection {&destination};
    ZEVODeviceChannelSetup* card = nullptr;
    std::vector<ZEVODeviceChannel*> all;
    CapturedChannel captured;
    CapturedChannel otherCaptured;
};

// After each case four views must agree: the ordered sources, the live channels' places, the two
// counts, and which device channels have the destination. A step takes the fixture as its
// argument, which lets the table be built from plain functions.
TEST_F(SourceSelection, AddAndRemoveKeepLiveEntriesAndChannelsInStep)
{
    using Step = std::function<void(SourceSelection&)>;
    const auto add = [](std::size_t place) {
        // The place is captured by value because the step runs long after this call has returned.
        return Step([place](SourceSelection& t) { t.selection.add(t.all[place]); });
    };
    const auto remove = [](std::size_t place) {
        return Step([place](SourceSelection& t) { t.selection.remove(t.all[place]); });
    };
    const Step addCaptured = [](SourceSelection& t) { t.selection.add(&t.captured); };
    const Step removeCaptured = [](SourceSelection& t) { t.selection.remove(&t.captured); };
    const Step removeOtherCaptured = [](SourceSelection& t) { t.selection.remove(&t.otherCaptured); };
    const Step removeLive = [](SourceSelection& t) { t.selection.removeLive(); };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> sources;
        std::vector<std::int64_t> live;
        std::uint32_t captured;
    };
    // In the third case, inputs 1, 3 and 1 are added and input 1 is removed once. Both live
    // channels on it go, leaving {3}. In the second, the captured channel is added first and still
    // ends up behind c1.
    const std::vector<Case> cases = {
        {"two inputs in order", {add(2), add(0)}, {"c2", "c0"}, {2, 0}, 0},
        {"a captured channel goes behind the live ones", {addCaptured, add(1)}, {"c1", "captured"}, {1}, 1},
        {"removing an input takes every channel on it", {add(1), add(3), add(1), remove(1)}, {"c3"}, {3}, 0},
        {"removing a captured channel keeps the live ones", {add(0), addCaptured, removeCaptured}, {"c0"}, {0}, 0},
        {"a captured channel nobody chose changes nothing", {addCaptured, removeOtherCaptured}, {"captured"}, {}, 1},
        {"dropping the live sources keeps the captured",
         {add(0), add(4), addCaptured, removeLive},
         {"captured"},
         {},
         1},
        {"an output is a source too", {add(4)}, {"c4"}, {4}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        selection.clear();
        for (const Step& step : c.steps)
            step(*this);
        EXPECT_EQ(sourceNames(), c.sources);
        EXPECT_EQ(livePlaces(), c.live);
        EXPECT_EQ(selection.liveCount(), c.live.size());
        EXPECT_EQ(selection.capturedCount(), c.captured);
        // A place must be listened to exactly when a live channel sits on it. The test is "more
        // than none" because two live channels may share one input.
        for (std::size_t place = 0; place < all.size(); ++place)
            EXPECT_EQ(listens(place), std::count(c.live.begin(), c.live.end(), std::int64_t(place)) > 0) << place;
        // Takes the destination off by hand, so that the next case starts with no channel
        // listening, whatever clear() does about it.
        for (ZEVODeviceChannel* channel : all)
            channel->removeDataDestination(&destination);
    }
}

TEST_F(SourceSelection, OtherItemsAreNoSources)
{
    // The device is an outline item but no channel. It is refused like a null item: add returns
    // false and the list stays empty.
    EXPECT_FALSE(selection.add(card));
    EXPECT_FALSE(selection.add(nullptr));
    EXPECT_EQ(selection.sourceCount(), 0u);
}

TEST_F(SourceSelection, LiveChannelsMoveByPosition)
{
    // The added places become live channels 0, 1, 2 in that order, and live gives the places they
    // are expected on after the move.
    struct Case {
        const char* name;
        std::vector<std::size_t> added;
        std::vector<std::size_t> onto; // the list rebound to, as places in all
        std::vector<std::int64_t> live;
    };
    // In the second case live channels 0 and 1 move to places 1 and 2. Channel 2 has no third
    // entry to go to and takes the first, place 1, which gives {1, 2, 1}. With an empty list there
    // is no first entry either, so the channel stays where it was.
    const std::vector<Case> cases = {
        {"each to the same position", {3, 4}, {0, 1, 2, 3, 4}, {0, 1}},
        {"more channels than the list: the rest to its first", {2, 3, 4}, {1, 2}, {1, 2, 1}},
        {"an empty list moves nothing", {2}, {}, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        selection.clear();
        for (std::size_t place : c.added)
            selection.add(all[place]);
        std::vector<ZEVODeviceChannel*> onto;
        for (std::size_t place : c.onto)
            onto.push_back(all[place]);
        selection.rebindByPosition(onto);
        EXPECT_EQ(livePlaces(), c.live);
        // The channels keep their places; only their sources change.
        EXPECT_EQ(selection.liveCount(), c.added.size());
        for (std::size_t i = 0; i < c.live.size(); ++i)
            EXPECT_EQ(selection.liveChannel(i)->sourceChannel(), all[std::size_t(c.live[i])]);
    }
}

TEST_F(SourceSelection, AMovedChannelLeavesItsOldInputOnceUnused)
{
    std::uint32_t triggerUses = 0;
    // Tells the selection how many uses a device channel has besides the live channels. The
    // counter is captured by reference, so a change to it below is seen at the next call.
    selection.setOtherUses([&](const ZEVODeviceChannel* channel) { return channel == all[0] ? triggerUses : 0u; });
    selection.add(all[0]);
    // Live channel 0 was the only one on all[0] and the other uses are 0, so the destination must
    // be taken off all[0] as it goes onto all[1].
    selection.moveToSource(0, all[1]);
    EXPECT_FALSE(listens(0));
    EXPECT_TRUE(listens(1));
    // A trigger on the old input keeps the window listening there.
    triggerUses = 1;
    // This adds a second live channel, at position 1. When it moves on to all[2], no live channel
    // is left on all[0], and only the count of 1 keeps the destination there.
    selection.add(all[0]);
    selection.moveToSource(1, all[2]);
    EXPECT_TRUE(listens(0));
    EXPECT_EQ(livePlaces(), (std::vector<std::int64_t> {1, 2}));
}

TEST_F(SourceSelection, ADeviceLeavingTakesItsChannelsAlong)
{
    ZEVODeviceChannelSetup* other = device("Other");
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(selection.chooseDevice(card));
    EXPECT_FALSE(selection.chooseDevice(card)) << "the same device changes nothing";

    selection.add(all[0]);
    selection.add(other->allChannels()[1]);
    selection.add(all[2]);
    selection.add(&captured);
    // The list names the channels that may stay. Only the source on "Other" is missing from it, so
    // one is dropped; the captured channel is not live and is not touched.
    EXPECT_EQ(selection.dropLiveOff(all), 1u);
    EXPECT_EQ(sourceNames(), (std::vector<std::string> {"c0", "c2", "captured"}));
    EXPECT_EQ(livePlaces(), (std::vector<std::int64_t> {0, 2}));

    // The question is about the chosen device, which is still the card, and not about the devices
    // the sources belong to.
    EXPECT_TRUE(selection.deviceIsAmong({card, other}));
    EXPECT_FALSE(selection.deviceIsAmong({other}));
    EXPECT_TRUE(selection.chooseDevice(other));
    EXPECT_EQ(selection.masterInputChannel(), other->masterInputChannel());
    // Now the list holds only the other device's channels, so both remaining sources on the card
    // go and the result is 2.
    EXPECT_EQ(selection.dropLiveOff(other->allChannels()), 2u);
    EXPECT_EQ(selection.liveCount(), 0u);
    EXPECT_EQ(sourceNames(), (std::vector<std::string> {"captured"}));
}

TEST_F(SourceSelection, ArchivedSelectionsNameTheirChannels)
{
    // The first set of a form names the groups, and one index set follows for each group in
    // ascending order. byGroup decides where the indexes count from: the group's own first
    // channel, or the first channel of the device.
    struct Case {
        const char* name;
        std::vector<ZEVOIndexSet> form;
        bool byGroup;
        std::vector<std::size_t> channels;
    };
    // With 3 inputs, group 1 starts at place 3 when counted by group. Indexes {0, 1, 2} then mean
    // places 3, 4 and 5, and 5 is skipped because the card ends at 4. In the case with two groups,
    // index 2 of group 0 is place 2 and index 0 of group 1 is place 3. A group whose index set is
    // absent adds nothing.
    const std::vector<Case> cases = {
        {"no live source", {ZEVOIndexSet {}}, false, {}},
        {"inputs 0 and 2", {ZEVOIndexSet {0}, ZEVOIndexSet {0, 2}}, false, {0, 2}},
        {"indexes beyond the device are skipped", {ZEVOIndexSet {0}, ZEVOIndexSet {1, 9}}, false, {1}},
        {"group 1 counts from the first output", {ZEVOIndexSet {1}, ZEVOIndexSet {0, 1, 2}}, true, {3, 4}},
        {"the outline counts every group from the first channel",
         {ZEVOIndexSet {1}, ZEVOIndexSet {0, 1}},
         false,
         {0, 1}},
        {"two groups in order", {ZEVOIndexSet {0, 1}, ZEVOIndexSet {2}, ZEVOIndexSet {0}}, true, {2, 3}},
        {"a group without its index set", {ZEVOIndexSet {0, 1}, ZEVOIndexSet {1}}, true, {1}},
        {"an empty form", {}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ZEVODeviceChannel*> expected;
        for (std::size_t place : c.channels)
            expected.push_back(all[place]);
        EXPECT_EQ(ZEVOSourceSelection::archivedChannels(c.form, all, card->numInputChannels(), c.byGroup), expected);
    }
}

TEST_F(SourceSelection, TheArchiveFormRestoresTheSameInputs)
{
    // With no live source the form is not empty: it still has its first set, which names no group.
    EXPECT_EQ(selection.archiveForm(all), (std::vector<ZEVOIndexSet> {ZEVOIndexSet {}}));
    selection.add(all[3]);
    selection.add(all[0]);
    selection.add(all[3]);
    const std::vector<ZEVOIndexSet> form = selection.archiveForm(all);
    // A set: the order and the second channel on one input are not kept.
    EXPECT_EQ(form, (std::vector<ZEVOIndexSet> {ZEVOIndexSet {0}, ZEVOIndexSet {0, 3}}));
    // Place 3 is an output, yet it was written under group 0 as index 3. The form therefore counts
    // from the device's first channel and must be read back with byGroup false.
    EXPECT_EQ(ZEVOSourceSelection::archivedChannels(form, all, card->numInputChannels(), false),
              (std::vector<ZEVODeviceChannel*> {all[0], all[3]}));
    // A source off the list adds nothing.
    EXPECT_EQ(selection.archiveForm({all[0]}), (std::vector<ZEVOIndexSet> {ZEVOIndexSet {0}, ZEVOIndexSet {0}}));
}

TEST_F(SourceSelection, CapturesAndReplacementsStayBehindTheLiveChannels)
{
    selection.add(all[1]);
    selection.add(&captured);
    selection.captureLive();
    // The two entries are the live channel and, behind it, the copy captureLive made of it.
    ASSERT_EQ(selection.channels().size(), 2u);
    ZVODataChannelCore* copy = selection.channels()[1].get();
    EXPECT_FALSE(copy->isLive());
    // Position 1 exists in channels() but is not live, so asking for it as a live channel gives
    // null.
    EXPECT_EQ(selection.liveChannel(1), nullptr);

    auto restored = std::make_unique<ZEVODataChannel>(nullptr, 0);
    // The address is kept because restored is null once it has been moved into the selection.
    ZEVODataChannel* placed = restored.get();
    // The caller receives the channel that was replaced. The new one was built without a source
    // and takes over all[1] from the old one.
    const std::unique_ptr<ZVODataChannelCore> old = selection.replaceLive(0, std::move(restored));
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(selection.liveChannel(0), placed);
    EXPECT_EQ(placed->sourceChannel(), all[1]);

    EXPECT_EQ(selection.takeCaptured(placed), nullptr) << "a live channel is not a captured copy";
    // Taking the copy removes its entry, so the list goes from two channels to one.
    EXPECT_NE(selection.takeCaptured(copy), nullptr);
    EXPECT_EQ(selection.channels().size(), 1u);
    old->destroy();
}

} // namespace
