// The per-device configuration in the user defaults: what is written under
// the four keys, and a device that comes back reading it.

#include "AudioHardware.h"
#include "DeviceTestSupport.h"
#include "LoopbackOnlyProcess.h"
#include "MainThread.h"
#include "SettingsFileStorage.h"
#include "UserDefaults.h"
#include "ZEVOCustomDeviceChannel.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

// Exercises how a device's configuration goes out to the user defaults and comes back. A test
// plugs a loopback device, builds a ZEVODeviceChannelSetup on its id, changes it and saves, then
// either reads the raw records through entry() or builds a second setup on the same id and
// inspects that. The defaults are process-wide state, so SetUp installs a fresh in-memory storage
// before each test and the setup objects meet only through it. configure() and expectConfigured()
// are two halves of one list of values and must be changed together.
class DeviceConfiguration : public ::testing::Test {
protected:
    static void SetUpTestSuite() { tsl::test::useLoopbackOnlyProcess(); }
    void SetUp() override { tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>()); }
    // Devices go first, then the notifications their removal raises are flushed and the main
    // queue's pending work is run. The storage is swapped last, so whatever that work might still
    // write lands in the storage being thrown away.
    void TearDown() override
    {
        for (tsl::AudioObjectID id : plugged)
            tsl::AudioHardware::instance().removeLoopbackDevice(id);
        tsl::AudioHardware::instance().flushNotifications();
        main.runPending();
        tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>());
    }
    // Remembers the id so that TearDown can unplug the device. configure() needs at least two
    // inputs and one output, which the defaults provide.
    tsl::AudioObjectID plug(const std::string& uid, std::uint32_t in = 2, std::uint32_t out = 2)
    {
        plugged.push_back(tsl::AudioHardware::instance().addLoopbackDevice("Config Loop", uid, in, out));
        return plugged.back();
    }
    // Gives the record filed under one device's identifier, or a none value when the key holds
    // nothing for it. The result is a copy and outlives the local dictionary.
    static tsl::Value entry(const char* key, const std::string& uid)
    {
        const tsl::Dictionary all = tsl::UserDefaults::standard().dictionaryForKey(key);
        const auto it = all.find(uid);
        return it == all.end() ? tsl::Value() : it->second;
    }
    // Gives the device a configuration that differs from a new one's.
    static ZEVOCustomDeviceChannel* configure(ZEVODeviceChannelSetup& d)
    {
        d.setDeviceName("Bench Interface");
        d.setDeviceUnitLabel("FS");
        // Unit index 1 is the one recorded as "V"; index 0, "FS", keeps its 1.0. The last argument
        // picks input (true) or output (false), and the two values differ so that a mix-up shows.
        d.setSensitivity(0.25, 1, true);
        d.setSensitivity(3.5, 1, false);
        ZEVODeviceChannel* in2 = d.getChannelAtIndex(1, true);
        in2->setName("Mic");
        in2->setChannelUnitLabel("Pa");
        // 0.0125 has no exact binary form, so the exact comparison in expectConfigured() also
        // checks that the storage keeps every digit that matters.
        in2->setSensitivity(0.0125);
        in2->setInvertPolarity(true);
        d.getChannelAtIndex(0, false)->setName("Speaker");
        // The combined channel joins the end of the input list: on a device with two inputs it is
        // found at input index 2.
        ZEVOCustomDeviceChannel* c = d.addCustomDeviceChannel();
        c->setName("Difference");
        // The operands are given in reverse order, 1 then 0, so exchanging them on the way through
        // the defaults would be noticed.
        c->setFirstChanIndex(1);
        c->setSecondChanIndex(0);
        c->setFirstGain(2.0f);
        c->setSecondGain(-0.5f);
        c->setOperation(ZEVOCustomDeviceChannel::kProduct);
        c->setChannelVolumedB(-6.0f);
        return c;
    }
    // The ASSERT lines leave only this helper, not the calling test; they guard the lookups that
    // follow them.
    static void expectConfigured(ZEVODeviceChannelSetup& d)
    {
        EXPECT_EQ(d.deviceName(), "Bench Interface");
        EXPECT_EQ(d.deviceUnitLabel(), "FS");
        EXPECT_EQ(d.defaultUnitsPopupIndex(), 0u);
        EXPECT_EQ(d.sensitivityForUnitsAtIndex(1, true), 0.25);
        EXPECT_EQ(d.sensitivityForUnitsAtIndex(1, false), 3.5);
        ZEVODeviceChannel* in2 = d.getChannelAtIndex(1, true);
        EXPECT_EQ(in2->label(), "Mic");
        EXPECT_EQ(in2->channelUnitLabel(), "Pa");
        EXPECT_EQ(in2->sensitivity(), 0.0125);
        EXPECT_TRUE(in2->invertPolarity());
        // The neighbouring input was left alone by configure(), so one channel's record must not
        // spill over to another.
        EXPECT_FALSE(d.getChannelAtIndex(0, true)->invertPolarity());
        EXPECT_EQ(d.getChannelAtIndex(0, false)->label(), "Speaker");
        ASSERT_EQ(d.numInputChannels(), 3u);
        // The restored channel must have the combined type again; a plain input channel in third
        // place would make the cast give null.
        auto* c = dynamic_cast<ZEVOCustomDeviceChannel*>(d.getChannelAtIndex(2, true));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->label(), "Difference");
        EXPECT_EQ(c->firstChanIndex(), 1u);
        EXPECT_EQ(c->secondChanIndex(), 0u);
        EXPECT_EQ(c->firstGain(), 2.0f);
        EXPECT_EQ(c->secondGain(), -0.5f);
        EXPECT_EQ(c->operation(), ZEVOCustomDeviceChannel::kProduct);
        EXPECT_EQ(c->channelVolumedB(), -6.0f);
        // configure() does not set this length, so it has to come from the way combined channels
        // are created and restored, not from a saved value of the test.
        EXPECT_EQ(c->dataBufferLength(), ZEVOCustomDeviceChannel::kLargestBlock);
    }

    tsl::ManualMainQueue main;
    std::vector<tsl::AudioObjectID> plugged;
};

TEST_F(DeviceConfiguration, ANewDeviceSavesItselfAndWritesTheRecordsItHas)
{
    const tsl::AudioObjectID id = plug("cfg-records");
    ZEVODeviceChannelSetup device(id);
    // Nothing has called a save yet: constructing the setup is enough to write a record.
    ASSERT_TRUE(entry(ZEVOAudioDevicesKey, "cfg-records").dictionary()) << "saved at creation";
    configure(device);
    ASSERT_TRUE(device.saveDefaultConfiguration());

    // The value is kept in a named variable because the references taken below point into it. The
    // arrays further down are copied out instead, within the statement that holds the temporary.
    const tsl::Value deviceEntry = entry(ZEVOAudioDevicesKey, "cfg-records");
    const tsl::Dictionary& record = *deviceEntry.dictionary();
    EXPECT_EQ(record.at("deviceName"), tsl::Value("Bench Interface"));
    EXPECT_EQ(record.at("deviceInputName"), tsl::Value("Config Loop"));
    EXPECT_EQ(record.at("deviceUID"), tsl::Value("cfg-records"));
    EXPECT_EQ(record.at("deviceModelUID"), tsl::Value(tsl::kLoopbackModelUID));
    EXPECT_EQ(record.at("deviceUnitLabel"), tsl::Value("FS"));
    const tsl::Dictionary& sens = *record.at("deviceSensitivity").dictionary();
    EXPECT_EQ(sens.at("deviceInputSensitivities"), tsl::Value(tsl::Dictionary {{"FS", 1.0}, {"V", 0.25}}));
    EXPECT_EQ(sens.at("deviceOutputSensitivities"), tsl::Value(tsl::Dictionary {{"FS", 1.0}, {"V", 3.5}}));

    const tsl::Array inputs = *entry(ZEVOAudioDeviceInputChannelsKey, "cfg-records").array();
    const tsl::Array outputs = *entry(ZEVOAudioDeviceOutputChannelsKey, "cfg-records").array();
    const tsl::Array custom = *entry(ZEVOAudioDeviceCustomChannelsKey, "cfg-records").array();
    // The combined channel is filed twice, as the third input record and again under the custom
    // key with its operands, gains and operation.
    ASSERT_EQ(inputs.size(), 3u) << "hardware inputs and the combined one";
    EXPECT_EQ(outputs.size(), 2u);
    ASSERT_EQ(custom.size(), 1u);
    const tsl::Dictionary& mic = *inputs[1].dictionary();
    for (const char* key : {"channelName", "channelUnitLabel", "channelSensitivity", "ZEVOSensitivitiesKey",
                            "channelInvertPolarity", "channelVolume", "channelVolumedB"})
        EXPECT_TRUE(mic.count(key)) << key;
    EXPECT_EQ(mic.at("channelName"), tsl::Value("Mic"));
    EXPECT_EQ(mic.at("channelInvertPolarity"), tsl::Value(true));
    const tsl::Dictionary& combined = *custom[0].dictionary();
    EXPECT_EQ(combined.at("customFirstChanIndex"), tsl::Value(1));
    EXPECT_EQ(combined.at("customSecondChanIndex"), tsl::Value(0));
    EXPECT_EQ(combined.at("customFirstGain"), tsl::Value(2.0f));
    EXPECT_EQ(combined.at("customOperation"), tsl::Value(ZEVOCustomDeviceChannel::kProduct));
}

// The inner scope ends the first setup before the second is built on the same id, so the defaults
// are the only way the values can get across.
TEST_F(DeviceConfiguration, ADeviceThatComesBackReadsItsConfiguration)
{
    const std::string uid = "cfg-back";
    const tsl::AudioObjectID id = plug(uid);
    {
        ZEVODeviceChannelSetup device(id);
        configure(device);
        ASSERT_TRUE(device.saveDefaultConfiguration());
    }
    ZEVODeviceChannelSetup again(id);
    expectConfigured(again);
}

TEST_F(DeviceConfiguration, UniqueIdentifiersWithSlashesAndColonsSurviveTheSettingsFile)
{
    const std::string path =
        std::filesystem::temp_directory_path() / ("tessaline-devcfg-" + std::to_string(getpid()) + ".conf");
    // The name carries the process id, which keeps parallel runs apart; a file left under the same
    // id would otherwise supply old records.
    std::filesystem::remove(path);
    tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::SettingsFileStorage>(path));
    const std::string uid = "JACK Audio Connection Kit:system/usb:1.2/3";
    const tsl::AudioObjectID id = plug(uid);
    {
        ZEVODeviceChannelSetup device(id);
        configure(device);
        ASSERT_TRUE(device.saveDefaultConfiguration());
    }
    // A new process: the defaults are read back from the file.
    tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::SettingsFileStorage>(path));
    ZEVODeviceChannelSetup again(id);
    expectConfigured(again);
    EXPECT_EQ(entry(ZEVOAudioDeviceCustomChannelsKey, uid).array()->size(), 1u);
    std::filesystem::remove(path);
}

TEST_F(DeviceConfiguration, SavingWithoutCombinedChannelsDropsTheirOldEntry)
{
    const tsl::AudioObjectID id = plug("cfg-stale");
    ZEVODeviceChannelSetup device(id);
    ZEVOCustomDeviceChannel* c = device.addCustomDeviceChannel();
    ASSERT_TRUE(device.saveDefaultConfiguration());
    // Proves the entry existed, so its absence after the second save is the work of that save.
    ASSERT_TRUE(entry(ZEVOAudioDeviceCustomChannelsKey, "cfg-stale").array());
    device.removeCustomDeviceChannel(c);
    ASSERT_TRUE(device.saveDefaultConfiguration());
    // The device's entry must be gone altogether, not merely left as an empty array.
    EXPECT_TRUE(entry(ZEVOAudioDeviceCustomChannelsKey, "cfg-stale").isNone());
    EXPECT_EQ(entry(ZEVOAudioDeviceInputChannelsKey, "cfg-stale").array()->size(), 2u);

    ZEVODeviceChannelSetup again(id);
    EXPECT_EQ(again.numInputChannels(), 2u) << "the deleted channel does not come back";
}

TEST_F(DeviceConfiguration, SavedArraysApplyOnlyAsFarAsTheDeviceHasChannels)
{
    const std::string uid = "cfg-sizes";
    const tsl::AudioObjectID id = plug(uid, 2, 2);
    {
        ZEVODeviceChannelSetup device(id);
        device.getChannelAtIndex(1, true)->setName("Second");
        ASSERT_TRUE(device.saveDefaultConfiguration());
    }
    // The saved arrays hold two inputs and two outputs. The device now has one input and three
    // outputs, so one array is too long and the other too short.
    tsl::AudioHardware::instance().setLoopbackChannels(id, 1, 3);
    ZEVODeviceChannelSetup fewer(id);
    EXPECT_EQ(fewer.numInputChannels(), 1u);
    // The name "Second" belonged to input index 1, which no longer exists, and must not slide down
    // to index 0.
    EXPECT_EQ(fewer.getChannelAtIndex(0, true)->label(), "Input 1");
    EXPECT_EQ(fewer.getChannelAtIndex(2, false)->label(), "Output 3") << "left as created";

    // Hand-made records with missing entries read as 0, false and empty.
    tsl::Dictionary inputs = tsl::UserDefaults::standard().dictionaryForKey(ZEVOAudioDeviceInputChannelsKey);
    // The dictionary covers all devices under this key and is written back whole, so only this
    // device's entry is replaced in the copy.
    inputs[uid] = tsl::Value(tsl::Array {tsl::Value(tsl::Dictionary {{"channelName", "Bare"}})});
    tsl::UserDefaults::standard().setObject(tsl::Value(inputs), ZEVOAudioDeviceInputChannelsKey);
    // Restores into a living setup, without constructing a new one.
    fewer.restoreDefaultConfiguration();
    ZEVODeviceChannel* bare = fewer.getChannelAtIndex(0, true);
    EXPECT_EQ(bare->label(), "Bare");
    // The record holds no unit label, yet the channel answers "FS" and not an empty text.
    EXPECT_EQ(bare->channelUnitLabel(), "FS");
    EXPECT_FALSE(bare->invertPolarity());
}

TEST_F(DeviceConfiguration, ADeviceWithoutUniqueIdentifierSavesNothing)
{
    // Built from the tag instead of an id, so the setup has no device and no identifier to file
    // records under.
    ZEVODeviceChannelSetup unbound(tsl::decodeTag);
    EXPECT_FALSE(unbound.saveDefaultConfiguration());
    // A refused save must also leave no record behind under an empty identifier.
    EXPECT_TRUE(tsl::UserDefaults::standard().dictionaryForKey(ZEVOAudioDevicesKey).empty());
}

} // namespace
