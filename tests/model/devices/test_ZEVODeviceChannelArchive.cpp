/*
 * Checks that a device channel keeps its state through an archive, and how older or damaged
 * archives decode. Two routes feed the decoder: roundTrip encodes a live channel and reads it
 * back, while the hand-written archive runs a callback that puts in keys one by one, so a test can
 * omit, repeat or spoil a key. legacyChannel builds the basic callback, and later tests run it
 * first and then add keys on top. kLegacy and legacyMap state the same seven values, once by
 * position and once by unit, so they have to change together.
 */
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelHandWrittenArchive.h"
#include "ZEVODeviceChannelTestOwner.h"

#include "ArchiveError.h"
#include "NotificationCenter.h"
#include "ScriptingApplication.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using Map = std::map<std::string, double>;

// The position gives the unit: Default, FS, V, A, Pa, EU, Custom. So index 4 is Pa with 0.0316,
// and the last value, 0.001, is the one an unlisted unit receives.
const std::vector<double> kLegacy {1.0, 1.0, 0.5, 0.25, 0.0316, 2.0, 0.001};

// An older archive of input channel 1: no sensitivity map, only the block.
ZEVODeviceChannelHandWrittenArchive::Writer legacyChannel(std::optional<int> byteOrder, bool reversed,
                                                          const std::string& unit, std::vector<double> block = kLegacy)
{
    // Captures by value because the callback runs after legacyChannel has returned, when its
    // parameters no longer exist.
    return [=](tsl::KeyedArchiver& a) {
        a.encodeString("OVRA_Element_Name_Key", "Input 1");
        a.encodeString("OVRA_Element_Unique_ID_Key", "ASE-1-7");
        a.encodeString("OVRA_Element_Container_Property_Key", "inputChannels");
        // An absent byte order is a case of its own, so the key is left out rather than written
        // with a default.
        if (byteOrder)
            a.encodeInt32("ZEVOHostByteOrderKey", *byteOrder);
        a.encodeInt32("ZEVODeviceIDKey", 5);
        a.encodeInt32("ZEVOChannelIndexKey", 1);
        a.encodeBool("ZEVOIsMasterChannelKey", false);
        a.encodeBool("ZEVOIsInputChannelKey", true);
        a.encodeInt64("ZEVOSectionKey", ZEVOScopeInput);
        a.encodeString("ZEVOChannelNameKey", "1");
        if (!unit.empty())
            a.encodeString("ZEVOUnitLabelKey", unit);
        a.encodeString("ZEVOChannelLabelKey", "Input 1");
        // The flag reverses only the bytes of the block. It has to agree with the byte order key,
        // or the decoder would read different numbers.
        const auto bytes = ZEVODeviceChannelHandWrittenArchive::doubleBlock(block, reversed);
        a.encodeBytes("ZEVOSensitivityKey", bytes.data(), bytes.size());
    };
}

// The map expected from kLegacy. A unit outside the seven adds an eighth entry with the Custom
// value, so legacyMap("mV") also holds mV = 0.001.
Map legacyMap(const std::string& extraUnit = {})
{
    Map m {{"Default", 1.0}, {"FS", 1.0}, {"V", 0.5}, {"A", 0.25}, {"Pa", 0.0316}, {"EU", 2.0}, {"Custom", 0.001}};
    if (!extraUnit.empty())
        m[extraUnit] = 0.001;
    return m;
}

// Looks for the text as a plain run of bytes, which works only while the archive stores key names
// unencoded. The closing "Key" in each name keeps ZEVOVolumeKey from matching inside
// ZEVOVolumedBKey.
bool contains(const tsl::Data& data, const std::string& text)
{
    return std::search(data.begin(), data.end(), text.begin(), text.end()) != data.end();
}

} // namespace

TEST(ZEVODeviceChannelArchive, RoundTripKeepsEverythingButTheParent)
{
    ZEVODeviceChannelTestOwner owner;
    ZEVODeviceChannel channel(&owner, 77, 2, true);
    channel.setName("Mic L");
    // The unit comes before the sensitivity, because 0.0316 is expected under Pa, the unit current
    // at that moment.
    channel.setChannelUnitLabel("Pa");
    channel.setSensitivity(0.0316);
    channel.setChannelVolume(0.4f);
    // The two volumes are stored separately: 0.4 would be about -7.96 dB, so reading back exactly
    // -8.0 shows that neither is computed from the other.
    channel.setChannelVolumedB(-8.0f);
    channel.setInvertPolarity(true);
    channel.setChannel("Analog 2");

    std::vector<const void*> unitSenders;
    // Registered only after the setters above, so the original channel's own unit change is not
    // counted. The null sender accepts notifications from any channel, which lets the copy be
    // caught before its address is known.
    tsl::NotificationCenter::defaultCenter().addObserver(
        &unitSenders, ZEVODeviceChannelUnitLabelChanged, nullptr,
        [&](const tsl::Notification& n) { unitSenders.push_back(n.sender); });
    const auto copy = roundTrip(channel);
    // Removed before the assertions, since a failing ASSERT_TRUE leaves the test early and the
    // callback refers to a local vector. It also keeps the second round trip out of the list.
    tsl::NotificationCenter::defaultCenter().removeObserver(&unitSenders);

    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->archiveClassName(), "ZEVODeviceChannel");
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_TRUE(copy->isRestored());
    EXPECT_EQ(copy->uniqueID(), channel.uniqueID());
    EXPECT_EQ(copy->container(), &tsl::ScriptingApplication::shared());
    EXPECT_EQ(copy->containerProperty(), "inputChannels");
    EXPECT_EQ(copy->deviceID(), 77u);
    EXPECT_EQ(copy->chanIndex(), 2u);
    EXPECT_FALSE(copy->isMasterChannel());
    EXPECT_TRUE(copy->isInputChannel());
    EXPECT_EQ(copy->section(), ZEVOScopeInput);
    EXPECT_EQ(copy->channel(), "Analog 2");
    EXPECT_EQ(copy->label(), "Mic L");
    EXPECT_EQ(copy->name(), "Mic L");
    EXPECT_EQ(copy->channelUnitLabel(), "Pa");
    EXPECT_EQ(copy->sensitivities(), (Map {{"FS", 1.0}, {"Default", 1.0}, {"Pa", 0.0316}}));
    EXPECT_EQ(copy->channelVolume(), 0.4f);
    EXPECT_EQ(copy->channelVolumedB(), -8.0f);
    EXPECT_TRUE(copy->invertPolarity());
    EXPECT_EQ(copy->polarity(), ZEVOPolarityInverted);
    EXPECT_EQ(unitSenders, std::vector<const void*> {copy.get()}) << "decoding sets the unit through its setter";

    // A master output channel, with the hardware's volume saved over the cache.
    owner.controls[{ZEVOScopeOutput, 0}] = {true, 0.7f, -2.5f};
    // Channel 0 is the master and matches the {scope, 0} entry set in the owner. No volume is set
    // on the channel itself, so 0.7 and -2.5 can only come from that control.
    ZEVODeviceChannel master(&owner, 77, 0, false);
    const auto masterCopy = roundTrip(master);
    EXPECT_TRUE(masterCopy->isMasterChannel());
    EXPECT_FALSE(masterCopy->isInputChannel());
    EXPECT_EQ(masterCopy->section(), ZEVOScopeOutput);
    EXPECT_EQ(masterCopy->channelUnitLabel(), "FS");
    EXPECT_EQ(masterCopy->channelVolume(), 0.7f);
    EXPECT_EQ(masterCopy->channelVolumedB(), -2.5f);
}

TEST(ZEVODeviceChannelArchive, WritesEveryKeyOfTheLayout)
{
    ZEVODeviceChannelTestOwner owner;
    ZEVODeviceChannel channel(&owner, 77, 1, true);
    tsl::KeyedArchiver archiver;
    archiver.encodeObject("channel", &channel);
    const tsl::Data data = archiver.encodedData();
    for (const char* key :
         {"OVRA_Element_Name_Key", "OVRA_Element_Unique_ID_Key", "OVRA_Element_Container_Property_Key",
          "ZEVOHostByteOrderKey", "ZEVOTeSlVersionKey", "ZEVOTeSlRevisionKey", "ZEVODeviceIDKey", "ZEVOChannelIndexKey",
          "ZEVOIsMasterChannelKey", "ZEVOIsInputChannelKey", "ZEVOSectionKey", "ZEVOChannelNameKey", "ZEVOUnitLabelKey",
          "ZEVOChannelLabelKey", "ZEVOSensitivityKey", "ZEVOSensitivitiesKey", "ZEVOVolumeKey", "ZEVOVolumedBKey",
          "ZEVOInvertPolarityKey"})
        EXPECT_TRUE(contains(data, key)) << key;
}

TEST(ZEVODeviceChannelArchive, LegacyBlockIsSwappedWhenWrittenWithTheOtherByteOrder)
{
    struct Case {
        std::optional<int> byteOrder;
        bool reversed;
    };
    // No byte order or 1 goes with an unreversed block, 2 and 3 with a reversed one. Each case
    // must end in the same map, which a missing or needless swap would spoil.
    for (const Case& c : {Case {std::nullopt, false}, Case {1, false}, Case {2, true}, Case {3, true}}) {
        SCOPED_TRACE(c.byteOrder ? *c.byteOrder : 0);
        const auto channel = decodeChannel(
            ZEVODeviceChannelHandWrittenArchive("ZEVODeviceChannel", legacyChannel(c.byteOrder, c.reversed, "V"))
                .data());
        EXPECT_EQ(channel->sensitivities(), legacyMap());
        // The raw block has to be swapped as well, not just the map built from it.
        EXPECT_EQ(channel->legacySensitivities()[4], 0.0316);
        EXPECT_EQ(channel->sensitivity(), 0.5);
    }
}

TEST(ZEVODeviceChannelArchive, LegacyUnitOutsideTheSevenTakesTheCustomValue)
{
    struct Case {
        std::string unit, expectedUnit, extra;
    };
    // mV and g are not among the seven and gain an entry of their own. Pa already has one and adds
    // nothing, and an empty unit leaves the key out, so the label falls back to FS.
    for (const Case& c : {Case {"mV", "mV", "mV"}, Case {"g", "g", "g"}, Case {"Pa", "Pa", ""}, Case {"", "FS", ""}}) {
        SCOPED_TRACE(c.unit);
        const auto channel = decodeChannel(
            ZEVODeviceChannelHandWrittenArchive("ZEVODeviceChannel", legacyChannel(2, true, c.unit)).data());
        EXPECT_EQ(channel->channelUnitLabel(), c.expectedUnit);
        EXPECT_EQ(channel->sensitivities(), legacyMap(c.extra));
    }
}

TEST(ZEVODeviceChannelArchive, SensitivityMapReplacesTheLegacyValuesAndTheBlockIsWrittenBack)
{
    const auto writer = legacyChannel(1, false, "mV");
    const auto channel =
        decodeChannel(ZEVODeviceChannelHandWrittenArchive("ZEVODeviceChannel", [&](auto& a) {
                          writer(a);
                          a.encodeValue("ZEVOSensitivitiesKey", tsl::Dictionary {{"FS", 1.0}, {"mV", 0.02}});
                      }).data());
    // The map replaces the block's values completely instead of merging with them: mV is 0.02, not
    // the Custom 0.001, and Default, V and the others are gone.
    EXPECT_EQ(channel->sensitivities(), (Map {{"FS", 1.0}, {"mV", 0.02}}));

    const auto again = roundTrip(*channel);
    EXPECT_EQ(again->sensitivities(), (Map {{"FS", 1.0}, {"mV", 0.02}}));
    // The old block still travels through a second archive unchanged, although the map has taken
    // over for lookups.
    EXPECT_EQ(std::vector<double>(again->legacySensitivities().begin(), again->legacySensitivities().end()), kLegacy);
}

TEST(ZEVODeviceChannelArchive, DamagedSensitivitiesAreAnArchiveError)
{
    // Six doubles instead of seven, so the block is 48 bytes long where 56 are needed.
    const auto shortBlock = legacyChannel(1, false, "V", {1.0, 1.0, 0.5, 0.25, 0.0316, 2.0});
    EXPECT_THROW(decodeChannel(ZEVODeviceChannelHandWrittenArchive("ZEVODeviceChannel", shortBlock).data()),
                 tsl::ArchiveError);

    const auto writer = legacyChannel(1, false, "V");
    const auto notNumber = [&](tsl::KeyedArchiver& a) {
        writer(a);
        a.encodeValue("ZEVOSensitivitiesKey", tsl::Dictionary {{"FS", "one"}});
    };
    EXPECT_THROW(decodeChannel(ZEVODeviceChannelHandWrittenArchive("ZEVODeviceChannel", notNumber).data()),
                 tsl::ArchiveError);

    for (const std::int64_t index : {std::int64_t {-1}, std::int64_t {65536}, std::int64_t {1000000000}}) {
        const auto badIndex = [&](tsl::KeyedArchiver& a) {
            writer(a);
            // Writes the index key a second time, over the 1 that the base callback stored. The
            // case depends on this later value being the one decoded.
            a.encodeInt64("ZEVOChannelIndexKey", index);
        };
        EXPECT_THROW(decodeChannel(ZEVODeviceChannelHandWrittenArchive("ZEVODeviceChannel", badIndex).data()),
                     tsl::ArchiveError)
            << index;
    }
}

// A sensitivity the channel table would refuse (not finite, not above zero)
// is left out, so its unit reads as uncalibrated rather than dividing by 0.
TEST(ZEVODeviceChannelArchive, SensitivitiesNoTransducerHasAreLeftOut)
{
    const double nan = std::nan(""), inf = HUGE_VAL;
    // By position, V is zero, A negative, Pa not a number and EU infinite. Only Default, FS and
    // Custom can be used.
    const auto writer = legacyChannel(1, false, "Pa", {1.0, 1.0, 0.0, -0.25, nan, inf, 0.001});
    const auto channel = decodeChannel(
        ZEVODeviceChannelHandWrittenArchive("ZEVODeviceChannel", [&](auto& a) {
            writer(a);
            a.encodeValue("ZEVOSensitivitiesKey", tsl::Dictionary {{"FS", 1.0}, {"Pa", -1.0}, {"mV", 0.0}, {"V", 0.5}});
        }).data());
    // V is 0.5 here although the block holds 0.0 for it, because the map decides. Pa and mV are
    // dropped one by one without failing the whole archive.
    EXPECT_EQ(channel->sensitivities(), (Map {{"FS", 1.0}, {"V", 0.5}}));
    EXPECT_EQ(channel->sensitivity(), 1.0) << "Pa: uncalibrated";

    const auto legacyOnly = decodeChannel(ZEVODeviceChannelHandWrittenArchive("ZEVODeviceChannel", writer).data());
    EXPECT_EQ(legacyOnly->sensitivities(), (Map {{"Default", 1.0}, {"FS", 1.0}, {"Custom", 0.001}}));
}
