// Input trigger: finding the trigger point, telling the destinations, the
// block count, the threshold in channel units, the mapping of a point into a
// decimated block, and the archive.

#include "ZEVODataChannelTestSupport.h"
#include "ZEVOInputTrigger.h"

#include "ArchiveClassRegistry.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

// A data channel that only records the trigger points it is told about.
// Attached as a window attaches its channels, so that it leaves the
// trigger's list when it goes.
class PointRecorder : public ZEVODataChannel {
public:
    // The two calls make the link in both directions: the channel knows its trigger, and the
    // trigger lists the channel. The tests declare recorders after their trigger, so each recorder
    // is destroyed first, while the trigger it has to leave still exists.
    void attach(ZEVOInputTrigger& trigger)
    {
        setTrigger(&trigger);
        trigger.addTriggerDestination(this);
    }
    // Pairs of trigger point and block count, in the order they were told. An empty list means the
    // trigger never called.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> points;
    // Shared by several recorders: who heard a point, in order.
    std::vector<const PointRecorder*>* order = nullptr;
    // Replaces the base handler without calling it, so a point leaves no trace but the one
    // recorded here.
    void setTriggerPointIndex(std::uint32_t point, std::uint32_t block) override
    {
        points.emplace_back(point, block);
        if (order)
            order->push_back(this);
    }
};

// Tests that set no slope or threshold rely on a new trigger's own: a rising slope and a raw
// threshold of 0, so -1 followed by 1 is a crossing.
class ZEVOInputTriggerTest : public ::testing::Test {
protected:
    void SetUp() override { chantest::useMemoryDefaults(); }
};

} // namespace

// A crossing takes two neighbouring samples: the earlier one strictly on the near side, the later
// one on or past the threshold. Rising through 0.5, the pair 0.4, 0.5 counts and gives index 2,
// while 0.5, 0.6 does not because it starts on the threshold. A single sample has no neighbour and
// so never triggers.
TEST_F(ZEVOInputTriggerTest, TheTriggerPointIsTheFirstSampleAcrossTheThreshold)
{
    const struct {
        const char* name;
        std::uint64_t slope;
        // Cases that land exactly on the threshold use 0.5, 0, -0.25 and -0.5, which float and
        // double both hold exactly. A value such as 0.1 would differ between the two types and
        // blur the equality being tested.
        double threshold;
        std::vector<float> samples;
        // Signed, because -1 stands for no crossing found.
        std::int64_t point;
    } cases[] = {
        {"rising", ZEVOInputTrigger::Rising, 0.5, {0.2f, 0.4f, 0.5f, 0.7f}, 2},
        {"falling", ZEVOInputTrigger::Falling, 0.0, {0.3f, 0.0f, -0.2f}, 1},
        {"rising, already above", ZEVOInputTrigger::Rising, 0.5, {0.6f, 0.7f, 0.8f}, -1},
        {"rising from the threshold itself", ZEVOInputTrigger::Rising, 0.5, {0.5f, 0.6f}, -1},
        {"falling, only rising crossings", ZEVOInputTrigger::Falling, 0.0, {-0.2f, 0.1f, 0.3f}, -1},
        {"the first of two crossings", ZEVOInputTrigger::Rising, 0.0, {-1, 1, -1, 1}, 1},
        {"falling onto the threshold", ZEVOInputTrigger::Falling, -0.25, {0.1f, -0.1f, -0.25f, -0.5f}, 2},
        {"another slope value", 2, 0.0, {-1, 1, -1, 1}, -1},
        {"a single sample", ZEVOInputTrigger::Rising, 0.0, {1.0f}, -1},
        {"negative threshold", ZEVOInputTrigger::Rising, -0.5, {-0.9f, -0.6f, -0.5f}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so the block count starts at 0 and no point is left over from
        // the case before.
        ZEVOInputTrigger trigger;
        chantest::FixedDevice device;
        ZEVODeviceChannel source(&device, device.deviceID(), 1, true);
        source.setChannelUnitLabel("FS");
        // Has to come before the threshold: without a device channel, setTriggerThreshold leaves
        // the raw value at 0. With the unit label FS the figure is stored unchanged.
        trigger.setDeviceChannel(&source);
        trigger.setTriggerThreshold(c.threshold);
        trigger.setTriggerSlope(c.slope);
        // Off by default, and while it is off a block is counted but not scanned.
        trigger.setTriggerAllChannels(true);
        PointRecorder channel;
        channel.attach(trigger);

        trigger.findTriggerPointInData(c.samples.data(), static_cast<int>(c.samples.size()), 1);
        EXPECT_EQ(trigger.triggerPointIndex(), c.point);
        if (c.point >= 0) {
            // One call per block, even where the samples cross twice as in -1, 1, -1, 1.
            ASSERT_EQ(channel.points.size(), 1u);
            EXPECT_EQ(channel.points[0].first, static_cast<std::uint32_t>(c.point));
            EXPECT_EQ(channel.points[0].second, 0u);
        } else {
            EXPECT_TRUE(channel.points.empty());
        }
    }
}

// By frame, channel 2 reads -1, -1, -1, -1, 1, 1. Channel 1 already crosses at frame 1 and channel
// 3 stays at 1 throughout, so scanning the wrong column cannot give 4.
TEST_F(ZEVOInputTriggerTest, InterleavedBlocksAreScannedAtTheirStride)
{
    ZEVOInputTrigger trigger;
    trigger.setTriggerAllChannels(true);
    PointRecorder channel;
    channel.attach(trigger);
    // Channel 2 of 3 crosses zero at frame 4; the others cross earlier.
    const float frames[] = {-1, -1, 1, 1, -1, 1, 1, -1, 1, 1, -1, 1, 1, 1, 1, 1, 1, 1};
    // The pointer selects the channel, 6 counts frames rather than floats, and 3 is the step
    // between frames. The result is a frame index too: 4, not the float offset 4 * 3 = 12.
    trigger.findTriggerPointInData(frames + 1, 6, 3);
    EXPECT_EQ(trigger.triggerPointIndex(), 4);
}

TEST_F(ZEVOInputTriggerTest, EveryDestinationHearsThePointAndTheBlockCountInOrder)
{
    ZEVOInputTrigger trigger;
    trigger.setTriggerAllChannels(true);
    std::vector<const PointRecorder*> heard;
    PointRecorder a, b;
    a.order = &heard;
    b.order = &heard;
    a.attach(trigger);
    b.attach(trigger);
    // Attaching again must neither add a second entry, which would report each point twice, nor
    // move the channel behind b in the calling order.
    a.attach(trigger); // once only
    ASSERT_EQ(trigger.triggeringDestinations().size(), 2u);

    const float quiet[] = {-1, -1, -1};
    const float crossing[] = {-1, -1, 1};
    // Blocks without a crossing still advance the count. These two take it from 0 to 2, and the
    // crossing block is reported with 2 before the count moves on.
    trigger.findTriggerPointInData(quiet, 3, 1);
    trigger.findTriggerPointInData(quiet, 3, 1);
    trigger.findTriggerPointInData(crossing, 3, 1);
    ASSERT_EQ(a.points.size(), 1u);
    EXPECT_EQ(a.points[0], std::make_pair(2u, 2u)); // point 2 of block count 2
    EXPECT_EQ(b.points, a.points);
    EXPECT_EQ(heard, (std::vector<const PointRecorder*> {&a, &b}));

    // Only the list entry of a goes; b stays listed and hears the next point.
    trigger.removeTriggerDestination(&a);
    trigger.findTriggerPointInData(crossing, 3, 1);
    EXPECT_EQ(a.points.size(), 1u);
    EXPECT_EQ(b.points.size(), 2u);
    trigger.removeTriggerDestinations();
    EXPECT_TRUE(trigger.triggeringDestinations().empty());
}

TEST_F(ZEVOInputTriggerTest, TheBlockCountAdvancesModuloTenWhetherOrNotItScans)
{
    const float crossing[] = {-1, 1};
    for (bool scanning : {false, true}) {
        SCOPED_TRACE(scanning);
        ZEVOInputTrigger trigger;
        trigger.setTriggerAllChannels(scanning);
        PointRecorder channel;
        channel.attach(trigger);
        // Starting near the wrap shows both sides of it: ten blocks lead back to 7, and three more
        // pass through 8 and 9 to 0. That makes 13 blocks, hence 13 points when scanning.
        trigger.setInputBufferIndex(7);
        for (int i = 0; i < 10; ++i)
            trigger.findTriggerPointInData(crossing, 2, 1);
        EXPECT_EQ(trigger.inputBufferIndex(), 7u);
        trigger.findTriggerPointInData(crossing, 2, 1);
        trigger.findTriggerPointInData(crossing, 2, 1);
        trigger.findTriggerPointInData(crossing, 2, 1);
        EXPECT_EQ(trigger.inputBufferIndex(), 0u);
        EXPECT_EQ(channel.points.size(), scanning ? 13u : 0u);
        // The fourth point is the first after the wrap, so its block count is 0, not 10.
        if (scanning) // counts 7, 8, 9, 0, 1, …
            EXPECT_EQ(channel.points[3].second, 0u);
        else
            EXPECT_EQ(trigger.triggerPointIndex(), -1);
    }

    // Without destinations nothing is scanned either.
    ZEVOInputTrigger lonely;
    // Scanning is switched on, so the empty destination list alone prevents the search. The block
    // is counted all the same.
    lonely.setTriggerAllChannels(true);
    lonely.findTriggerPointInData(crossing, 2, 1);
    EXPECT_EQ(lonely.triggerPointIndex(), -1);
    EXPECT_EQ(lonely.inputBufferIndex(), 1u);
}

TEST_F(ZEVOInputTriggerTest, TheThresholdIsSetInChannelUnitsAndStoredInFullScale)
{
    chantest::FixedDevice device;
    device.inputSensitivity = 1.0;
    ZEVODeviceChannel source(&device, device.deviceID(), 1, true);
    source.setChannelUnitLabel("Pa");
    source.setSensitivity(0.01); // sensitivityRelative2FS = 100
    ASSERT_DOUBLE_EQ(source.sensitivityRelative2FS(), 100.0);

    ZEVOInputTrigger trigger;
    trigger.setTriggerThreshold(1.0);
    // The value is not stored, since there is no sensitivity to convert it with; it has to be set
    // again once the device channel is there.
    EXPECT_EQ(trigger.rawTriggerThreshold(), 0.0); // no device channel
    EXPECT_EQ(trigger.triggerThreshold(), 0.0);

    trigger.setDeviceChannel(&source);
    trigger.setTriggerThreshold(1.0);
    // The raw value is the entered one divided by sensitivityRelative2FS: 1.0 Pa / 100 = 0.01 of
    // full scale. Reading it back multiplies by 100 again.
    EXPECT_DOUBLE_EQ(trigger.rawTriggerThreshold(), 0.01);
    EXPECT_DOUBLE_EQ(trigger.triggerThreshold(), 1.0);

    // Scanning compares raw samples with the raw threshold.
    trigger.setTriggerAllChannels(true);
    PointRecorder channel;
    channel.attach(trigger);
    // The samples lie closely around 0.01, so the crossing is at index 2. Compared with the 1.0
    // entered in channel units, none of them would trigger.
    const float samples[] = {0.0f, 0.009f, 0.011f};
    trigger.findTriggerPointInData(samples, 3, 1);
    EXPECT_EQ(trigger.triggerPointIndex(), 2);
}

// Tries all twelve combinations of mode, scanning and accepting. Just one of them, mode 1 with
// both switches on, counts as normal mode triggering.
TEST_F(ZEVOInputTriggerTest, NormalModeTriggeringNeedsModeScanningAndAcceptingChannels)
{
    ZEVOInputTrigger trigger;
    EXPECT_EQ(trigger.triggerModeIdx(), ZEVOInputTrigger::FreeRun);
    EXPECT_TRUE(trigger.triggerTheData());
    EXPECT_FALSE(trigger.triggerAllChannels());
    for (std::uint64_t mode : {0u, 1u, 2u})
        for (bool scanning : {false, true})
            for (bool accepting : {false, true}) {
                trigger.setTriggerModeIdx(mode);
                trigger.setTriggerAllChannels(scanning);
                trigger.setTriggerTheData(accepting);
                EXPECT_EQ(trigger.normalModeTriggering(), mode == 1 && scanning && accepting)
                    << mode << scanning << accepting;
            }
}

TEST_F(ZEVOInputTriggerTest, APointMapsOntoTheFirstKeptSampleOfADecimatedBlock)
{
    // The expected index is (point - phase) / factor rounded up, and 0 for a point at or before
    // the phase. With point 10, factor 4 and phase 1, the kept samples are 1, 5, 9, 13, so the
    // point maps to index 3. Point 1000 at factor 8 would give 125 and is clamped to 50, which is
    // the block's length and so one past its last valid index.
    const struct {
        std::uint32_t point, factor, phase, length, expected;
    } cases[] = {
        {10, 2, 0, 100, 5}, {11, 2, 0, 100, 6},   {10, 4, 1, 100, 3},
        {1, 8, 3, 100, 0},  {1000, 8, 0, 50, 50}, // beyond the block: clamped, never past it
        {7, 0, 0, 100, 7}, // no decimation
        {0, 2, 1, 10, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZEVOInputTrigger::decimatedPointIndex(c.point, c.factor, c.phase, c.length), c.expected)
            << c.point << "/" << c.factor << "+" << c.phase;

    // Against the decimation itself: keep input samples phase, phase + D, …
    std::mt19937 generator(5);
    // The generator has a fixed seed, so a failing trial comes back on every run. Factors are 1,
    // 2, 4 or 8 with the phase below the factor. A block shorter than its phase keeps no sample,
    // and then index 0 is expected.
    for (int trial = 0; trial < 500; ++trial) {
        const std::uint32_t D = 1u << (generator() % 4);
        const std::uint32_t phase = generator() % D;
        const std::uint32_t n = 1 + generator() % 300;
        const std::uint32_t point = generator() % n;
        std::vector<std::uint32_t> kept;
        for (std::uint32_t k = phase; k < n; k += D)
            kept.push_back(k);
        // kept is ascending, as the search requires. If no kept sample follows the point, the
        // result is the size of kept, matching the clamp: samples 0 and 8 kept from 12, with point
        // 10, give 2.
        const auto first = std::lower_bound(kept.begin(), kept.end(), point);
        const auto expected = static_cast<std::uint32_t>(first - kept.begin());
        ASSERT_EQ(ZEVOInputTrigger::decimatedPointIndex(point, D, phase, static_cast<std::uint32_t>(kept.size())),
                  expected)
            << point << "/" << D << "+" << phase << " of " << n;
    }
}

namespace {

// Reads the keys the trigger writes, by their stored names.
class TriggerKeyProbe : public ZEVOInputTrigger {
public:
    TriggerKeyProbe() = default;
    // Used when the archive is read; the default constructor serves the probe that is written.
    explicit TriggerKeyProbe(tsl::DecodeTag tag) : ZEVOInputTrigger(tag) {}
    // Stored with the object so that reading creates a probe again. It must equal the name
    // registered below.
    std::string archiveClassName() const override { return "ZEVOInputTriggerKeyProbe"; }
    // Does not call the base, so a decoded probe holds raw values and none of its settings are
    // restored. Encoding is inherited, so the keys are those a real trigger writes.
    void decode(tsl::KeyedUnarchiver& unarchiver) override
    {
        // The spelling is part of the archive format, double h in Threshhold included; a key spelt
        // otherwise would not be found.
        for (const char* key : {"ZEVOTriggerAllChannelsKey", "ZEVOTriggerTheDataKey", "ZEVOTriggerSourceSelectionKey",
                                "ZEVOTriggerModeSelectionKey", "ZEVOTriggerThreshholdKey", "ZEVOTriggerSlopeKey"})
            stored[key] = unarchiver.decodeValue(key);
    }
    std::map<std::string, tsl::Value> stored;
};

// Constructed during static initialisation, before a test can decode a probe.
const tsl::ArchiveClassRegistration<TriggerKeyProbe> probeRegistration("ZEVOInputTriggerKeyProbe");

} // namespace

// The switches and the slope differ from a new trigger's values, so a setting lost in the archive
// shows up. The block count of 6 is set for the opposite reason: it must not come back. The device
// channel precedes the threshold because the conversion needs it.
static void configureForArchive(ZEVOInputTrigger& trigger, ZEVODeviceChannel& source)
{
    trigger.setName("Trigger A");
    trigger.setDeviceChannel(&source);
    trigger.setTriggerThreshold(-0.125);
    trigger.setTriggerAllChannels(true);
    trigger.setTriggerTheData(false);
    trigger.setTriggerSourceIdx(3);
    trigger.setTriggerModeIdx(ZEVOInputTrigger::SingleShot);
    trigger.setTriggerSlope(ZEVOInputTrigger::Falling);
    trigger.setInputBufferIndex(6);
}

TEST_F(ZEVOInputTriggerTest, TheArchiveKeepsTheSettingsUnderTheirKeys)
{
    chantest::FixedDevice device;
    ZEVODeviceChannel source(&device, device.deviceID(), 1, true);
    source.setChannelUnitLabel("FS");

    TriggerKeyProbe probe;
    configureForArchive(probe, source);
    tsl::KeyedArchiver probeArchiver;
    probeArchiver.encodeObject("trigger", &probe);
    tsl::KeyedUnarchiver probeReader(probeArchiver.encodedData());
    auto keys = probeReader.decodeOwnedObject<TriggerKeyProbe>("trigger");
    EXPECT_EQ(keys->stored["ZEVOTriggerAllChannelsKey"], tsl::Value(true));
    EXPECT_EQ(keys->stored["ZEVOTriggerTheDataKey"], tsl::Value(false));
    EXPECT_EQ(keys->stored["ZEVOTriggerSourceSelectionKey"].toInt(), 3);
    EXPECT_EQ(keys->stored["ZEVOTriggerModeSelectionKey"].toInt(), 2);
    EXPECT_EQ(keys->stored["ZEVOTriggerThreshholdKey"], tsl::Value(-0.125));
    EXPECT_EQ(keys->stored["ZEVOTriggerSlopeKey"].toInt(), 1);

    // Read back: the settings return, the runtime state starts afresh and
    // the window attaches channel and destinations again.
    ZEVOInputTrigger trigger;
    configureForArchive(trigger, source);
    PointRecorder channel;
    channel.attach(trigger);
    const float crossing[] = {1, -1};
    // Falls through -0.125 at index 1, so the trigger holds a point, an advanced block count and a
    // destination when it is archived. The fresh values checked at the end therefore cannot be
    // mere leftovers.
    trigger.findTriggerPointInData(crossing, 2, 1);
    ASSERT_EQ(trigger.triggerPointIndex(), 1);

    tsl::KeyedArchiver archiver;
    archiver.encodeObject("trigger", &trigger);
    tsl::KeyedUnarchiver unarchiver(archiver.encodedData());
    auto restored = unarchiver.decodeOwnedObject<ZEVOInputTrigger>("trigger");
    EXPECT_EQ(restored->name(), "Trigger A");
    EXPECT_EQ(restored->uniqueID(), trigger.uniqueID());
    // Checked in raw form, because the restored trigger has no device channel to convert with.
    EXPECT_DOUBLE_EQ(restored->rawTriggerThreshold(), -0.125);
    EXPECT_TRUE(restored->triggerAllChannels());
    EXPECT_FALSE(restored->triggerTheData());
    EXPECT_EQ(restored->triggerSourceIdx(), 3u);
    EXPECT_EQ(restored->triggerModeIdx(), ZEVOInputTrigger::SingleShot);
    EXPECT_EQ(restored->triggerSlope(), ZEVOInputTrigger::Falling);
    EXPECT_EQ(restored->deviceChannel(), nullptr);
    EXPECT_TRUE(restored->triggeringDestinations().empty());
    EXPECT_EQ(restored->inputBufferIndex(), 0u);
    EXPECT_EQ(restored->triggerPointIndex(), -1);
}

TEST_F(ZEVOInputTriggerTest, ChannelsAndTriggersLetGoOfEachOther)
{
    // Declared outside the block so that it outlives both triggers.
    ZEVODataChannel kept;
    {
        ZEVOInputTrigger trigger;
        ZEVOInputTrigger other;
        auto leaving = std::make_unique<ZEVODataChannel>();
        leaving->setTrigger(&trigger);
        trigger.addTriggerDestination(leaving.get());
        // The channel's destructor takes it off the list; otherwise the trigger would keep a
        // dangling pointer and call it at the next point.
        leaving.reset(); // leaves the trigger's list
        EXPECT_TRUE(trigger.triggeringDestinations().empty());

        kept.setTrigger(&trigger);
        trigger.addTriggerDestination(&kept);
        // Locals are destroyed in reverse order, so other goes first, while kept still belongs to
        // trigger. After that trigger goes too, and kept must not be left pointing at it.
        other.addTriggerDestination(&kept); // listed there, but not its trigger
    }
    // Both triggers are gone; the channel no longer names either.
    EXPECT_EQ(kept.trigger(), nullptr);
}
