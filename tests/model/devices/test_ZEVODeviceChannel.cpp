/*
 * Checks the basic device channel against a test owner that plays the device: it supplies names,
 * buffer size, sensitivities and volume controls, and records what the channel writes. The channel
 * answers partly from its own state and partly from that owner, with fallbacks for a missing
 * owner, a missing control or failing hardware. A log of posted notifications shows which changes
 * are announced. The last tests cover the lists of attached sources and destinations, whose
 * readers hold snapshots while the lists change, and the script commands that fill them.
 */
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelTestOwner.h"

#include "NotificationCenter.h"
#include "ScriptCommand.h"
#include "ScriptingApplication.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Map = std::map<std::string, double>;

// The names a log observes. Anything posted under another name does not show up, so an empty log
// speaks for these alone.
const std::vector<std::string> kChannelNotifications {ZEVODeviceChannelNameChanged, ZEVODeviceChannelUnitLabelChanged,
                                                      ZEVODeviceChannelSensivityChanged, ZEVODeviceChannelVolumeChanged,
                                                      ZEVODeviceChannelPolarityChanged};

// The channel notifications one sender posts, in order.
class NotificationLog {
public:
    // Filters by sender, so other channels of the same test do not mix into the log. The callbacks
    // hold this object's address, so a log has to stay where it was built.
    explicit NotificationLog(const ZEVODeviceChannel* sender)
    {
        for (const std::string& name : kChannelNotifications)
            tsl::NotificationCenter::defaultCenter().addObserver(
                this, name, sender, [this](const tsl::Notification& n) { names.push_back(n.name); });
    }
    // Needed because the callbacks point into this object; a notification posted after its end
    // would otherwise write to a dead vector. The tests declare the log after its channel, so it
    // goes first.
    ~NotificationLog() { tsl::NotificationCenter::defaultCenter().removeObserver(this); }
    std::vector<std::string> names;
};

// Does nothing with data: the list tests only compare addresses.
struct Destination : ZEVODataDestination {
    void setData(const float*, ZEVODeviceChannel*, int, int) override {}
};

struct Source : ZEVODataSource {
    void getData(float*, ZEVODeviceChannel*, int, int) override {}
};

} // namespace

TEST(ZEVODeviceChannel, NewChannelsTakeTheirIdentityAndDefaultsFromNumberAndDirection)
{
    struct Case {
        std::uint32_t index;
        bool input;
        std::string label, channelName, unit, containerKey;
        Map map;
        bool master;
        std::uint32_t section;
    };
    // Number 0 makes a master channel, which has an empty label but a channel name of its own.
    // Direction decides the rest: inputs start in unit Default with an entry for it beside FS,
    // outputs start in FS with that entry alone.
    const std::vector<Case> cases {
        {3, true, "Input 3", "3", "Default", "inputChannels", {{"FS", 1.0}, {"Default", 1.0}}, false, ZEVOScopeInput},
        {2, false, "Output 2", "2", "FS", "outputChannels", {{"FS", 1.0}}, false, ZEVOScopeOutput},
        {0,
         true,
         "",
         "Input Master",
         "Default",
         "inputChannels",
         {{"FS", 1.0}, {"Default", 1.0}},
         true,
         ZEVOScopeInput},
        {0, false, "", "Output Master", "FS", "outputChannels", {{"FS", 1.0}}, true, ZEVOScopeOutput},
    };
    ZEVODeviceChannelTestOwner owner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channelName);
        ZEVODeviceChannel channel(&owner, 77, c.index, c.input);
        EXPECT_EQ(channel.label(), c.label);
        EXPECT_EQ(channel.name(), c.label);
        EXPECT_EQ(channel.channel(), c.channelName);
        EXPECT_EQ(channel.channelUnitLabel(), c.unit);
        EXPECT_EQ(channel.sensitivities(), c.map);
        EXPECT_EQ(channel.isMasterChannel(), c.master);
        EXPECT_EQ(channel.isInputChannel(), c.input);
        EXPECT_EQ(channel.section(), c.section);
        EXPECT_EQ(channel.chanIndex(), c.index);
        EXPECT_EQ(channel.containerProperty(), c.containerKey);
        EXPECT_EQ(channel.polarity(), ZEVOPolarityNormal);
        EXPECT_FALSE(channel.invertPolarity());
        EXPECT_EQ(channel.parent(), &owner);
        EXPECT_EQ(channel.deviceID(), 77u);
    }
}

TEST(ZEVODeviceChannel, AsksItsDeviceForDeviceFactsAndFallsBackWithoutOne)
{
    ZEVODeviceChannelTestOwner owner;
    ZEVODeviceChannel in1(&owner, 77, 1, true);
    ZEVODeviceChannel out1(&owner, 77, 1, false);
    ZEVODeviceChannel master(&owner, 77, 0, false);
    // The owner's lists are filled by hand, since building a channel with an owner does not enter
    // it there. They hold channel number 1 at index 0.
    owner.inputs = {&in1};
    owner.outputs = {&out1};

    EXPECT_EQ(in1.deviceUID(), "TestDeviceUID");
    EXPECT_EQ(in1.deviceName(), "Test Device");
    EXPECT_EQ(in1.nominalSampleRate(), 48000.0);
    // Changed after the channel was built and still seen, so the size is asked of the owner and
    // not copied at construction.
    owner.bufferSize = 1024;
    EXPECT_EQ(in1.deviceIOBufferSize(), 1024u);
    EXPECT_EQ(master.numberOfChannels(), 1);
    // Only the master counts the channels of its direction; an ordinary channel answers -1.
    EXPECT_EQ(in1.numberOfChannels(), -1);
    EXPECT_EQ(master.getChannelAtIndex(0), &out1);
    // An index past the end or below zero gives null instead of reading outside the list.
    EXPECT_EQ(master.getChannelAtIndex(1), nullptr);
    EXPECT_EQ(master.getChannelAtIndex(-1), nullptr);
    in1.setDeviceUnitLabel("FS");
    EXPECT_EQ(owner.unitLabel, "FS");
    EXPECT_EQ(in1.deviceUnitLabel(), "FS");

    ZEVODeviceChannelTestOwner other;
    other.id = 91;
    // Taking a new parent also takes over its identifier, so 77 from the constructor becomes 91.
    in1.setParent(&other);
    EXPECT_EQ(in1.deviceID(), 91u);

    // Also drops the pointer to the second owner, which is declared after the channel and so
    // destroyed before it.
    in1.setParent(nullptr);
    EXPECT_EQ(in1.deviceUID(), "");
    EXPECT_EQ(in1.deviceIOBufferSize(), 0u);
    // A new input is in unit Default, whose sensitivity is the device's own; with no device left
    // to ask, the answer is 1.
    EXPECT_EQ(in1.sensitivity(), 1.0);
}

TEST(ZEVODeviceChannel, LabelIsTheElementNameAndOnlyRenamesAreAnnounced)
{
    ZEVODeviceChannelTestOwner owner;
    ZEVODeviceChannel channel(&owner, 77, 1, true);
    NotificationLog log(&channel);
    channel.setLabel("Mic");
    EXPECT_EQ(channel.name(), "Mic");
    // The qualified call reaches the base class's name directly, which shows that label and
    // element name are one string and not two kept in step.
    EXPECT_EQ(channel.OVRAElement::name(), "Mic");
    EXPECT_TRUE(log.names.empty());
    // Stores the same string as setLabel but also posts, so code that must stay silent has to use
    // setLabel.
    channel.setName("Left");
    EXPECT_EQ(channel.label(), "Left");
    EXPECT_EQ(log.names, std::vector<std::string> {ZEVODeviceChannelNameChanged});
}

TEST(ZEVODeviceChannel, EachChangePostsItsOwnNotification)
{
    struct Case {
        const char* what;
        std::function<void(ZEVODeviceChannel&)> change;
        std::vector<std::string> posted;
    };
    // Setting a value does not always announce it. The scalar volume and the inversion flag change
    // silently while their dB and polarity counterparts post, and setting the unit it already has
    // posts all the same. The setup case also fixes the order, unit label before sensitivity.
    const std::vector<Case> cases {
        {"unit", [](ZEVODeviceChannel& c) { c.setChannelUnitLabel("Pa"); }, {ZEVODeviceChannelUnitLabelChanged}},
        {"same unit",
         [](ZEVODeviceChannel& c) { c.setChannelUnitLabel("Default"); },
         {ZEVODeviceChannelUnitLabelChanged}},
        {"units by label", [](ZEVODeviceChannel& c) { c.setUnitsByLabel("V"); }, {ZEVODeviceChannelUnitLabelChanged}},
        {"sensitivity", [](ZEVODeviceChannel& c) { c.setSensitivity(0.5); }, {ZEVODeviceChannelSensivityChanged}},
        {"sensitivity map",
         [](ZEVODeviceChannel& c) {
             c.setSensitivities({{"FS", 1.0}});
         },
         {ZEVODeviceChannelSensivityChanged}},
        {"scalar volume", [](ZEVODeviceChannel& c) { c.setChannelVolume(0.5f); }, {}},
        {"dB volume", [](ZEVODeviceChannel& c) { c.setChannelVolumedB(-6.0f); }, {ZEVODeviceChannelVolumeChanged}},
        {"inversion flag", [](ZEVODeviceChannel& c) { c.setInvertPolarity(true); }, {}},
        {"polarity",
         [](ZEVODeviceChannel& c) { c.setPolarity(ZEVOPolarityInverted); },
         {ZEVODeviceChannelPolarityChanged}},
        {"label", [](ZEVODeviceChannel& c) { c.setLabel("x"); }, {}},
        {"setup",
         [](ZEVODeviceChannel& c) { c.updateChannelSetup(); },
         {ZEVODeviceChannelUnitLabelChanged, ZEVODeviceChannelSensivityChanged}},
    };
    ZEVODeviceChannelTestOwner owner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new channel for each case, so no earlier change carries over and the starting unit is
        // Default, as the same-unit case requires.
        ZEVODeviceChannel channel(&owner, 77, 1, true);
        NotificationLog log(&channel);
        c.change(channel);
        EXPECT_EQ(log.names, c.posted);
    }
}

TEST(ZEVODeviceChannel, AbsentUnitBecomesFullScaleAndDefaultUnitsToggle)
{
    ZEVODeviceChannelTestOwner owner;
    ZEVODeviceChannel channel(&owner, 77, 1, true);
    channel.setChannelUnitLabel("");
    EXPECT_EQ(channel.channelUnitLabel(), "FS");

    struct Case {
        const char* unit;
        bool useDefault;
        const char* result;
    };
    // Turning default units off only replaces Default, by FS, and leaves a chosen unit such as Pa
    // alone. Turning them on replaces the chosen unit, so Pa is not remembered.
    for (const Case& c : {Case {"Default", false, "FS"}, Case {"Pa", false, "Pa"}, Case {"FS", false, "FS"},
                          Case {"Pa", true, "Default"}}) {
        channel.setChannelUnitLabel(c.unit);
        channel.setDefaultUnits(c.useDefault);
        EXPECT_EQ(channel.channelUnitLabel(), c.result) << c.unit << " " << c.useDefault;
        EXPECT_EQ(channel.defaultUnits(), std::string(c.result) == "Default");
    }
}

TEST(ZEVODeviceChannel, AccelerationUnitsMoveTogether)
{
    struct Case {
        const char* unit;
        double x;
        double g, ms2, ms, ips;
    };
    // By hand: 9.80665 m/s^2 and 386.08858 in/s^2 per g, 0.0254 m per inch.
    const std::vector<Case> cases {
        {"g", 0.1, 0.1, 0.010197162129779284, 0.010197162129779284, 0.0002590079198923729},
        {"ips", 1.0, 386.08858, 39.37007874015748, 39.37007874015748, 1.0},
        {"m/s^2", 2.0, 19.6133, 2.0, 2.0, 0.0508},
        {"m/s", 0.5, 4.903325, 0.5, 0.5, 0.0127},
    };
    ZEVODeviceChannelTestOwner owner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        ZEVODeviceChannel channel(&owner, 77, 1, true);
        channel.setChannelUnitLabel(c.unit);
        channel.setSensitivity(c.x);
        const Map& m = channel.sensitivities();
        EXPECT_DOUBLE_EQ(m.at("g"), c.g);
        EXPECT_DOUBLE_EQ(m.at("m/s^2"), c.ms2);
        EXPECT_DOUBLE_EQ(m.at("m/s"), c.ms);
        EXPECT_DOUBLE_EQ(m.at("ips"), c.ips);
        EXPECT_EQ(m.at("FS"), 1.0);
        // The six are FS and Default, present from the start, and the four acceleration units.
        EXPECT_EQ(m.size(), 6u) << "only the four acceleration units are added";
    }

    ZEVODeviceChannel pa(&owner, 77, 1, true);
    // A unit outside the acceleration group adds its own entry and touches no other.
    pa.setChannelUnitLabel("Pa");
    pa.setSensitivity(0.05);
    EXPECT_EQ(pa.sensitivities(), (Map {{"FS", 1.0}, {"Default", 1.0}, {"Pa", 0.05}}));
}

TEST(ZEVODeviceChannel, SensitivityAndFullScaleFactorFollowTheUnit)
{
    ZEVODeviceChannelTestOwner owner; // 2.5 V full scale on input
    ZEVODeviceChannel channel(&owner, 77, 1, true);

    EXPECT_EQ(channel.sensitivity(), 2.5) << "Default is the device's own";
    // For Default the factor is the device's full scale itself, not that value divided by the
    // channel's equal sensitivity, which would give 1.
    EXPECT_EQ(channel.sensitivityRelative2FS(), 2.5);

    channel.setChannelUnitLabel("Pa");
    // A unit with no entry counts as 1, so the factor below is 2.5 / 1 = 2.5.
    EXPECT_EQ(channel.sensitivity(), 1.0) << "nothing stored for Pa";
    EXPECT_EQ(channel.sensitivityRelative2FS(), 2.5);
    channel.setSensitivity(0.05);
    EXPECT_EQ(channel.sensitivity(), 0.05);
    // The device's full scale divided by the channel's sensitivity: 2.5 / 0.05 = 50.
    EXPECT_DOUBLE_EQ(channel.sensitivityRelative2FS(), 50.0);

    channel.setChannelUnitLabel("FS");
    channel.setSensitivities({{"FS", 4.0}});
    EXPECT_EQ(channel.sensitivity(), 4.0);
    EXPECT_EQ(channel.sensitivityRelative2FS(), 1.0) << "FS is full scale whatever is stored";

    ZEVODeviceChannel output(&owner, 77, 1, false);
    output.setChannelUnitLabel("V");
    // Nothing is stored for V, so the divisor is 1 and the owner's output value comes through
    // unchanged.
    EXPECT_EQ(output.sensitivityRelative2FS(), 0.75) << "the output direction's sensitivity";
}

TEST(ZEVODeviceChannel, VolumeGoesThroughTheDeviceControlOfItsScopeAndNumber)
{
    ZEVODeviceChannelTestOwner owner;
    // Controls are keyed by scope and channel number; the values are whether it can be set, the
    // scalar volume and the volume in dB.
    owner.controls[{ZEVOScopeOutput, 2}] = {true, 0.25f, -12.0f};
    ZEVODeviceChannel channel(&owner, 77, 2, false);
    // Differs from the 77 given at construction, so the check on addressed devices can tell which
    // identifier the channel uses.
    channel.setDeviceID(78);

    EXPECT_TRUE(channel.hasVolumeControl());
    EXPECT_TRUE(channel.isVolumeEditable());
    EXPECT_EQ(channel.channelVolume(), 0.25f);
    EXPECT_EQ(channel.channelVolumedB(), -12.0f);
    channel.setChannelVolume(0.5f);
    channel.setChannelVolumedB(-3.0f);
    ASSERT_EQ(owner.scalarWrites.size(), 1u);
    EXPECT_EQ(owner.scalarWrites[0].scope, ZEVOScopeOutput);
    EXPECT_EQ(owner.scalarWrites[0].channel, 2u);
    EXPECT_EQ(owner.scalarWrites[0].value, 0.5f);
    EXPECT_EQ(owner.dBWrites.at(0).value, -3.0f);
    // Has to come before the master channel below, which is built with 77 and addresses that
    // device.
    for (std::uint32_t device : owner.addressedDevices)
        EXPECT_EQ(device, 78u) << "the channel's own device identifier";

    // The two caches are independent: a scalar change leaves the dB cache.
    owner.controls[{ZEVOScopeOutput, 2}].scalar = 0.9f;
    // With reads failing, the answers can only come from the caches. They hold the last values
    // written, 0.5 and -3, and not the 0.9 just placed in the control.
    owner.hardwareFails = true;
    EXPECT_EQ(channel.channelVolume(), 0.5f);
    EXPECT_EQ(channel.channelVolumedB(), -3.0f);

    // The master channel addresses control 0 of its scope.
    owner.hardwareFails = false;
    owner.controls[{ZEVOScopeInput, 0}] = {false, 0.8f, -1.0f};
    ZEVODeviceChannel master(&owner, 77, 0, true);
    EXPECT_TRUE(master.hasVolumeControl());
    EXPECT_FALSE(master.isVolumeEditable());
    EXPECT_EQ(master.channelVolume(), 0.8f);
    // A control that exists but cannot be set is still read; only the write is dropped. The count
    // stays at the one write made by the output channel.
    master.setChannelVolume(0.1f);
    EXPECT_EQ(owner.scalarWrites.size(), 1u) << "not settable: nothing written";
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ((owner.controls[{ZEVOScopeInput, 0}].scalar), 0.8f);
}

TEST(ZEVODeviceChannel, VolumeWithoutControlOrWithFailingHardwareKeepsToTheCache)
{
    ZEVODeviceChannelTestOwner owner;
    ZEVODeviceChannel channel(&owner, 77, 1, true);
    // With no control the value is only remembered by the channel, and it reads back from there.
    channel.setChannelVolume(0.3f);
    EXPECT_FALSE(channel.hasVolumeControl());
    EXPECT_EQ(channel.channelVolume(), 0.3f);
    EXPECT_TRUE(owner.scalarWrites.empty());

    // A failing write leaves the cache and posts nothing; a failing read
    // answers the cache.
    owner.controls[{ZEVOScopeInput, 1}] = {true, 0.6f, -4.0f};
    // This successful read puts -4 in the dB cache, which is what the failing reads below give
    // back.
    EXPECT_EQ(channel.channelVolumedB(), -4.0f);
    owner.hardwareFails = true;
    NotificationLog log(&channel);
    channel.setChannelVolumedB(-20.0f);
    channel.setChannelVolume(0.9f);
    // A control that cannot be queried counts as absent, although the owner still lists it.
    EXPECT_FALSE(channel.hasVolumeControl());
    EXPECT_FALSE(channel.isVolumeEditable());
    EXPECT_EQ(channel.channelVolumedB(), -4.0f);
    // The scalar volume was not read while the control worked, so the cache still holds 0.3 from
    // before and not the control's 0.6.
    EXPECT_EQ(channel.channelVolume(), 0.3f);
    EXPECT_TRUE(log.names.empty());

    // Restoring writes the cached scalar volume to the hardware.
    owner.hardwareFails = false;
    // Goes from cache to hardware: the control's 0.6 is overwritten by the 0.3 set before the
    // control existed.
    channel.restoreChannelVolume();
    EXPECT_EQ((owner.controls[{ZEVOScopeInput, 1}].scalar), 0.3f);
}

TEST(ZEVODeviceChannel, ScriptedPolarityTakesTwoCodesAndReportsAnyOther)
{
    ZEVODeviceChannelTestOwner owner;
    ZEVODeviceChannel channel(&owner, 77, 1, true);
    NotificationLog log(&channel);

    tsl::ScriptCommand command("set");
    {
        // Makes the command the current one for as long as this object lives. The inner block ends
        // that, so the call right after it has no command to report an error to.
        tsl::ScriptCommand::Execution running(command);
        channel.setPolarity(ZEVOPolarityInverted);
        EXPECT_TRUE(channel.invertPolarity());
        EXPECT_EQ(channel.polarity(), ZEVOPolarityInverted);
        EXPECT_EQ(command.errorNumber(), 0);

        channel.setPolarity(ZEVOFourCharCode("PoXX"));
        EXPECT_EQ(command.errorNumber(), -1708);
        EXPECT_EQ(command.errorString(), "Invalid value for polarity.");
        EXPECT_TRUE(channel.invertPolarity()) << "an invalid value keeps the polarity";
    }
    channel.setPolarity(0); // outside any command: nothing to report to
    channel.setPolarity(ZEVOPolarityNormal);
    EXPECT_FALSE(channel.invertPolarity());
    // Each of the four setPolarity calls posts, including the two whose value was rejected, so an
    // observer cannot take the notification as proof of a change.
    EXPECT_EQ(log.names.size(), 4u);

    // The flag and the polarity code are two views of one state, so setting either shows in the
    // other.
    channel.setInvertPolarity(true);
    EXPECT_EQ(channel.polarity(), ZEVOPolarityInverted);
}

TEST(ZEVODeviceChannel, DestinationsAreUniqueSourcesCountEachAttachment)
{
    ZEVODeviceChannelTestOwner owner;
    ZEVODeviceChannel channel(&owner, 77, 1, false);
    Destination d1, d2;
    Source s1, s2;

    EXPECT_EQ(channel.numDestinations(), 0u);
    EXPECT_EQ(channel.numSources(), 0u);
    EXPECT_FALSE(channel.hasDestination());
    EXPECT_FALSE(channel.hasSource());
    // Index 0 of an empty list gives null, as does an index past the end.
    EXPECT_EQ(channel.destinationAtIndex(0), nullptr);
    EXPECT_EQ(channel.sourceAtIndex(0), nullptr);

    channel.addDataDestination(&d1);
    channel.addDataDestination(&d2);
    // Adding an attached destination again neither counts twice nor moves it: d1 stays at index 0.
    channel.addDataDestination(&d1);
    EXPECT_EQ(channel.numDestinations(), 2u);
    EXPECT_EQ(channel.destinationAtIndex(0), &d1);
    EXPECT_EQ(channel.destinationAtIndex(1), &d2);
    EXPECT_EQ(channel.destinationAtIndex(2), nullptr);
    channel.removeDataDestination(&d1);
    EXPECT_EQ(channel.numDestinations(), 1u);
    EXPECT_EQ(channel.destinationAtIndex(0), &d2);

    channel.addDataSource(&s1);
    channel.addDataSource(&s2);
    // The list is now s1, s2, s1. Removing the first instance leaves s2, s1, so the later
    // attachment keeps its place.
    channel.addDataSource(&s1);
    EXPECT_EQ(channel.numSources(), 3u);
    channel.removeDataSourceFirstInstance(&s1);
    ASSERT_EQ(channel.numSources(), 2u);
    EXPECT_EQ(channel.sourceAtIndex(0), &s2);
    EXPECT_EQ(channel.sourceAtIndex(1), &s1);
    channel.addDataSource(&s1);
    // Removes every attachment at once: s2, s1, s1 becomes s2.
    channel.removeDataSource(&s1);
    EXPECT_EQ(channel.numSources(), 1u);
    EXPECT_EQ(channel.sourceAtIndex(0), &s2);
    channel.removeDataSourceFirstInstance(&s1); // not attached: nothing happens
    EXPECT_EQ(channel.numSources(), 1u);

    std::vector<ZEVODataSource*> walked;
    channel.forEachDataSource([&](ZEVODataSource* s) { walked.push_back(s); });
    EXPECT_EQ(walked, std::vector<ZEVODataSource*> {&s2});
}

TEST(ZEVODeviceChannel, ASnapshotKeepsTheListAsItWasAndIsFreedAfterItsReaderLeaves)
{
    // A change does not edit the list in place but puts a new one in its stead. Old lists are
    // retired and kept while a reader may still hold them.
    ZEVODeviceChannelObjectList<ZEVODataDestination> list;
    Destination d1, d2;
    list.add(&d1, true);
    {
        const auto during = list.read();
        list.add(&d2, true);
        list.remove(&d1, false);
        EXPECT_EQ(during.size(), 1u);
        EXPECT_EQ(during.at(0), &d1);
        // The two are the list with d1 alone, which the first snapshot shows, and the one with d1
        // and d2 that the removal replaced.
        EXPECT_EQ(list.retiredCount(), 2u) << "both replaced lists may still be seen";
        const auto after = list.read();
        ASSERT_EQ(after.size(), 1u);
        EXPECT_EQ(after.at(0), &d2);
    }
    // Comes after the block because both snapshots have to be gone before the retired lists can be
    // freed.
    list.reclaim();
    EXPECT_EQ(list.retiredCount(), 0u);

    list.remove(&d2, false);
    EXPECT_TRUE(list.read().empty());
    EXPECT_EQ(list.read().begin(), list.read().end());
    EXPECT_EQ(list.retiredCount(), 0u) << "no reader: freed at once";
    // A null pointer is refused, so readers need not expect one among the entries.
    EXPECT_FALSE(list.add(nullptr, false));
}

TEST(ZEVODeviceChannel, RouteAndUnrouteAttachToTheNamedChannels)
{
    // Both a source and a destination, so one object can stand at either end of a route.
    struct Generator : tsl::ScriptableObject, ZEVODataSource, ZEVODataDestination {
        std::string scriptingClassName() const override { return "generator"; }
        tsl::ObjectSpecifier objectSpecifier() const override
        {
            return tsl::ScriptingApplication::shared().objectSpecifier();
        }
        void getData(float*, ZEVODeviceChannel*, int, int) override {}
        void setData(const float*, ZEVODeviceChannel*, int, int) override {}
    } generator;
    ZEVODeviceChannelTestOwner owner;
    ZEVODeviceChannel out(&owner, 77, 1, false);
    ZEVODeviceChannel in(&owner, 77, 1, true);

    // The same route is given twice to show the lists' different rules: the output gains two
    // sources, the input keeps one destination.
    for (int i = 0; i < 2; ++i) {
        tsl::ScriptCommand route("route");
        // The command carries the object as its scriptable base, so the handler has to find the
        // source or destination side from there.
        route.setDirectParameter(static_cast<tsl::ScriptableObject*>(&generator));
        route.setArgument("ToChannel", static_cast<tsl::ScriptableObject*>(&out));
        route.setArgument("FromChannel", static_cast<tsl::ScriptableObject*>(&in));
        // The handler runs on the input yet also attaches to the output: the arguments decide
        // which channels are affected, not the receiver.
        EXPECT_TRUE(in.handleRouteScriptCommand(route));
    }
    EXPECT_EQ(out.numSources(), 2u);
    EXPECT_EQ(in.numDestinations(), 1u);

    tsl::ScriptCommand unroute("unroute");
    unroute.setDirectParameter(static_cast<tsl::ScriptableObject*>(&generator));
    unroute.setArgument("ToChannel", static_cast<tsl::ScriptableObject*>(&out));
    // Only ToChannel is given here, and one call undoes one route, so two attachments need two
    // calls.
    EXPECT_TRUE(out.handleUnrouteScriptCommand(unroute));
    EXPECT_EQ(out.numSources(), 1u) << "one of the two attachments";
}
