#include "OVRAElement.h"

#include "ArchiveClassRegistry.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ScriptCommand.h"
#include "ScriptingApplication.h"
#include "ZEVODataProtocols.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using tsl::ObjectSpecifier;
using tsl::ScriptCommand;
using tsl::ScriptingApplication;

namespace {

const std::string kPrefix = "ASE-" + std::to_string(getpid()) + "-";

// Searching backwards from position 0 can match only at the start, so this is a prefix test. A
// mismatch is recorded but does not stop the function, and std::stol then throws if no number
// follows.
long idNumber(const std::string& id)
{
    EXPECT_EQ(id.rfind(kPrefix, 0), 0u) << id;
    return std::stol(id.substr(kPrefix.size()));
}

// Takes the number after the word and one space: "Untitled 12" with the word "Untitled" gives 12.
long nameNumber(const std::string& name, const std::string& word)
{
    EXPECT_EQ(name.rfind(word + " ", 0), 0u) << name;
    return std::stol(name.substr(word.size() + 1));
}

// A channel as far as routing goes: sources may repeat, destinations not.
struct FakeChannel : OVRAElement, ZEVODataSourceList, ZEVODataDestinationList {
    FakeChannel() = default;
    explicit FakeChannel(tsl::DecodeTag tag) : OVRAElement(tag) {}
    std::string archiveClassName() const override { return "TestFakeChannel"; }
    void addDataSource(ZEVODataSource* s) override { sources.push_back(s); }
    // Takes out one entry at most, so a source attached twice stays attached once. A source that
    // is not in the list changes nothing.
    void removeDataSourceFirstInstance(ZEVODataSource* s) override
    {
        const auto it = std::find(sources.begin(), sources.end(), s);
        if (it != sources.end())
            sources.erase(it);
    }
    // Adding a destination again is ignored, so removing it once is enough to detach it.
    void addDataDestination(ZEVODataDestination* d) override
    {
        if (std::find(destinations.begin(), destinations.end(), d) == destinations.end())
            destinations.push_back(d);
    }
    void removeDataDestination(ZEVODataDestination* d) override
    {
        destinations.erase(std::remove(destinations.begin(), destinations.end(), d), destinations.end());
    }
    // Plain pointers, not owned and not followed by this class; the tests only compare them with
    // the address of the tool.
    std::vector<ZEVODataSource*> sources;
    std::vector<ZEVODataDestination*> destinations;
};

// Owns its channels and archives them, as a device does.
struct FakeDevice : OVRAElement {
    FakeDevice() = default;
    explicit FakeDevice(tsl::DecodeTag tag) : OVRAElement(tag) {}
    // The device keeps ownership. The returned pointer stays valid when more channels are added,
    // since the vector moves the unique_ptrs and not the channels themselves.
    FakeChannel* addChannel()
    {
        channels.push_back(std::make_unique<FakeChannel>());
        // The property name must equal the key that scriptingElements() answers to, or a specifier
        // built from this channel would not find it again.
        channels.back()->setContainer(this, "inputChannels");
        return channels.back().get();
    }
    std::string archiveClassName() const override { return "TestFakeDevice"; }
    std::string scriptingClassName() const override { return "device"; }
    // Lists the channels under one key and gives an empty list for other keys. Specifiers are
    // resolved through this list.
    std::vector<tsl::ScriptableObject*> scriptingElements(const std::string& key) const override
    {
        std::vector<tsl::ScriptableObject*> out;
        if (key == "inputChannels")
            for (const auto& c : channels)
                out.push_back(c.get());
        return out;
    }
    void encode(tsl::KeyedArchiver& a) const override
    {
        OVRAElement::encode(a);
        // The channels name this device as their container, so the archive holds references in
        // both directions: device to channel and channel back to device.
        a.encodeObjectArray("channels", channels);
    }
    void decode(tsl::KeyedUnarchiver& u) override
    {
        OVRAElement::decode(u);
        channels = u.decodeOwnedObjectArray<FakeChannel>("channels");
    }
    std::vector<std::unique_ptr<FakeChannel>> channels;
};

// Notes whether the container key was stored, then decodes as usual.
struct ProbedElement : OVRAElement {
    ProbedElement() = default;
    explicit ProbedElement(tsl::DecodeTag tag) : OVRAElement(tag) {}
    std::string archiveClassName() const override { return "TestProbedElement"; }
    void decode(tsl::KeyedUnarchiver& u) override
    {
        containerStored = u.containsKey("OVRA_Element_Container_Key");
        OVRAElement::decode(u);
    }
    // Kept on the restored object because the unarchiver is local to roundTrip() and gone by the
    // time a test can look.
    bool containerStored = false;
};

// A generator-like object that can be routed both ways.
struct FakeTool : OVRAElement, ZEVODataSource, ZEVODataDestination {
    // Routing only attaches pointers, so no samples pass through the tool and both transfer
    // methods can stay empty.
    void getData(float*, ZEVODeviceChannel*, int, int) override {}
    void setData(const float*, ZEVODeviceChannel*, int, int) override {}
};

// Writes element records as an older writer would, with only some keys.
struct PartialElementRecord : tsl::Archivable {
    // Names the real element class, so the unarchiver builds an OVRAElement from this record. That
    // is also why decode() below has nothing to do.
    std::string archiveClassName() const override { return "OVRAElement"; }
    void encode(tsl::KeyedArchiver& a) const override
    {
        // An empty field leaves its key out altogether instead of storing an empty string, which
        // is how a test asks for a record without a name or identifier.
        if (!name.empty())
            a.encodeString("OVRA_Element_Name_Key", name);
        if (!uniqueID.empty())
            a.encodeString("OVRA_Element_Unique_ID_Key", uniqueID);
    }
    void decode(tsl::KeyedUnarchiver&) override {}
    std::string name, uniqueID;
};

// These names must match what archiveClassName() returns in the classes above. As static objects
// they register before the tests run.
const tsl::ArchiveClassRegistration<FakeChannel> channelRegistration("TestFakeChannel");
const tsl::ArchiveClassRegistration<FakeDevice> deviceRegistration("TestFakeDevice");
const tsl::ArchiveClassRegistration<ProbedElement> probedRegistration("TestProbedElement");

// Archives the element under one key and decodes a separate object owned by the caller. Archiver
// and unarchiver end with the call, so the result has to stand on its own.
template <class T> std::unique_ptr<T> roundTrip(const T& element)
{
    tsl::KeyedArchiver a;
    a.encodeObject("root", &element);
    tsl::KeyedUnarchiver u(a.encodedData());
    return u.decodeOwnedObject<T>("root");
}

} // namespace

TEST(OVRAElementDeathTest, TheFirstElementsOfAProcessAreNumberedFromOne)
{
    // A fresh process, whatever other tests have created in this one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style starts the test program anew for this statement, so the counters begin
    // afresh. The exact numbers hold only while nothing creates an element earlier, for example as
    // a static object. The outcome travels back as the exit code, and the printed values help when
    // it is not 0.
    EXPECT_EXIT(
        {
            const OVRAElement first;
            const FakeChannel second;
            const std::string prefix = "ASE-" + std::to_string(getpid()) + "-";
            const bool ok = first.uniqueID() == prefix + "1" && second.uniqueID() == prefix + "2"
                && first.name() == "Untitled 1" && second.name() == "Untitled 2";
            std::fprintf(stderr, "%s %s %s %s\n", first.uniqueID().c_str(), second.uniqueID().c_str(),
                         first.name().c_str(), second.name().c_str());
            std::_Exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(OVRAElement, NewElementsOfAnyKindTakeTheNextIdentifierAndUntitledNumber)
{
    // Declaration order matters, and no other element may be created in between. If the first gets
    // number 12, the next two get 13 and 14, whatever their class.
    const OVRAElement a;
    const FakeChannel b;
    const FakeDevice c;
    EXPECT_EQ(idNumber(b.uniqueID()), idNumber(a.uniqueID()) + 1);
    EXPECT_EQ(idNumber(c.uniqueID()), idNumber(a.uniqueID()) + 2);
    EXPECT_EQ(nameNumber(b.name(), "Untitled"), nameNumber(a.name(), "Untitled") + 1);
    EXPECT_EQ(nameNumber(c.name(), "Untitled"), nameNumber(a.name(), "Untitled") + 2);
    // Asking for an identifier uses one up just as creating an element does, hence the step of 3.
    EXPECT_EQ(idNumber(OVRAElement::calculateNewUniqueID()), idNumber(a.uniqueID()) + 3);
    EXPECT_FALSE(a.isRestored());
    EXPECT_EQ(a.container(), nullptr);
    EXPECT_TRUE(a.containerProperty().empty());
}

TEST(OVRAElement, DecodedElementsGetReloadedNamesWithoutMovingUntitledNumbers)
{
    // Two records lack both keys, one has both and one has only an identifier. The records are not
    // elements themselves, so creating them takes no numbers.
    PartialElementRecord nameless1, nameless2, named, identified;
    named.name = "Mic";
    named.uniqueID = "ASE-4711-9";
    identified.uniqueID = "ASE-4711-10";
    tsl::KeyedArchiver a;
    a.encodeObjectArray("elements", std::vector<const tsl::Archivable*> {&nameless1, &named, &nameless2, &identified});
    const tsl::Data bytes = a.encodedData();

    // This element and the one made after decoding enclose it, so the gap between their numbers
    // shows what decoding used up.
    const OVRAElement before;
    tsl::KeyedUnarchiver u(bytes);
    const auto decoded = u.decodeOwnedObjectArray<OVRAElement>("elements");
    const OVRAElement after;
    ASSERT_EQ(decoded.size(), 4u);

    // Numbers are given in archive order, and only to elements without a name. Entry 1 brings its
    // own, so entries 0, 2 and 3 get consecutive ones.
    const long first = nameNumber(decoded[0]->name(), "Reloaded");
    EXPECT_EQ(nameNumber(decoded[2]->name(), "Reloaded"), first + 1);
    EXPECT_EQ(nameNumber(decoded[3]->name(), "Reloaded"), first + 2);
    EXPECT_EQ(decoded[1]->name(), "Mic");
    // The untitled numbers are adjacent although three elements were given names in between:
    // reloaded names are counted separately.
    EXPECT_EQ(nameNumber(after.name(), "Untitled"), nameNumber(before.name(), "Untitled") + 1);

    // A saved identifier is kept with its creator's process identifier; a
    // missing one is made new.
    EXPECT_EQ(decoded[1]->uniqueID(), "ASE-4711-9");
    EXPECT_EQ(decoded[3]->uniqueID(), "ASE-4711-10");
    // Identifiers, in contrast, share one counter. The two missing ones take the next two numbers,
    // so the element created afterwards is 3 ahead.
    EXPECT_EQ(idNumber(decoded[0]->uniqueID()), idNumber(before.uniqueID()) + 1);
    EXPECT_EQ(idNumber(decoded[2]->uniqueID()), idNumber(before.uniqueID()) + 2);
    EXPECT_EQ(idNumber(after.uniqueID()), idNumber(before.uniqueID()) + 3);
    for (const auto& e : decoded) {
        EXPECT_TRUE(e->isRestored());
        // No container was stored, and decoding fills in the application, whereas a newly created
        // element has none.
        EXPECT_EQ(e->container(), &ScriptingApplication::shared());
    }
}

TEST(OVRAElement, TheApplicationAsContainerIsLeftOutAndComesBack)
{
    // No container and the application are archived alike, so an element without a container comes
    // back with the application as its container. The casts give both entries one type, which the
    // braced list needs.
    for (tsl::ScriptableObject* container : {static_cast<tsl::ScriptableObject*>(nullptr),
                                             static_cast<tsl::ScriptableObject*>(&ScriptingApplication::shared())}) {
        ProbedElement e;
        e.setContainer(container, "sineGenerators");
        e.setName("Calibrator");
        const auto back = roundTrip(e);
        ASSERT_TRUE(back);
        EXPECT_FALSE(back->containerStored);
        EXPECT_EQ(back->container(), &ScriptingApplication::shared());
        EXPECT_EQ(back->containerProperty(), "sineGenerators");
        EXPECT_EQ(back->name(), "Calibrator");
        EXPECT_EQ(back->uniqueID(), e.uniqueID());
    }
}

TEST(OVRAElement, AContainerInTheArchiveComesBackAsTheSameObject)
{
    FakeDevice device;
    device.setContainer(nullptr, "devices");
    FakeChannel* in1 = device.addChannel();
    device.addChannel()->setName("Mic");

    const auto back = roundTrip(device);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->channels.size(), 2u);
    for (const auto& c : back->channels) {
        // Compares addresses: the channel must point at the restored device itself, not at the
        // original or at a second decoded copy.
        EXPECT_EQ(c->container(), back.get());
        EXPECT_EQ(c->containerProperty(), "inputChannels");
        EXPECT_TRUE(c->isRestored());
    }
    EXPECT_EQ(back->channels[0]->uniqueID(), in1->uniqueID());
    // An automatic name is stored like a chosen one, so the channel keeps its untitled name and
    // does not get a reloaded one.
    EXPECT_EQ(back->channels[0]->name(), in1->name());
    EXPECT_EQ(back->channels[1]->name(), "Mic");
    EXPECT_EQ(back->container(), &ScriptingApplication::shared());
    EXPECT_EQ(back->containerProperty(), "devices");
}

TEST(OVRAElement, TheObjectSpecifierFindsTheElementByIdentifierInItsContainersList)
{
    FakeDevice device;
    device.setContainer(nullptr, "devices");
    device.addChannel();
    FakeChannel* second = device.addChannel();
    // The function refers to the local device, while the application outlives this test. The list
    // therefore has to be replaced before the device goes out of scope.
    ScriptingApplication::shared().setElementList("devices",
                                                  [&] { return std::vector<tsl::ScriptableObject*> {&device}; });

    // The specifier is built from the outside in: application, "devices", this device,
    // "inputChannels", this channel. Each step uses the container and property set on the element.
    const ObjectSpecifier s = second->objectSpecifier();
    EXPECT_EQ(s, ObjectSpecifier::byUniqueID("device", device.objectSpecifier(), "inputChannels", second->uniqueID()));
    EXPECT_EQ(device.objectSpecifier(),
              ObjectSpecifier::byUniqueID("application", ObjectSpecifier::application(), "devices", device.uniqueID()));
    EXPECT_EQ(s.resolve(), second);
    second->setName("Renamed");
    EXPECT_EQ(s.resolve(), second) << "identifiers survive renames";
    ScriptingApplication::shared().setElementList("devices", {});
    // The specifier holds identifiers rather than a pointer, so with the list gone it finds
    // nothing instead of returning the old channel.
    EXPECT_EQ(s.resolve(), nullptr);
}

TEST(OVRAElement, SetContainerAndPropertySetsBoth)
{
    FakeDevice device;
    OVRAElement e;
    e.setContainer(&device, "outputChannels");
    EXPECT_EQ(e.container(), &device);
    EXPECT_EQ(e.containerProperty(), "outputChannels");
    // Clearing the container leaves the property as given, and the specifier then treats the
    // application as the container.
    e.setContainer(nullptr, "outputChannels");
    EXPECT_EQ(e.container(), nullptr);
    EXPECT_EQ(e.containerProperty(), "outputChannels");
    EXPECT_EQ(e.objectSpecifier().container()->form(), ObjectSpecifier::Form::Application);
}

TEST(OVRAElement, RouteAttachesTheDirectParameterToTheNamedChannels)
{
    const OVRAElement receiver;
    FakeTool tool;
    // The flags say which arguments are given and whether they are channels. The command answers
    // true when a direct parameter is present and at least one named channel accepts it, as with
    // an output channel alone.
    const struct {
        const char* what;
        bool to, from, toIsChannel, fromIsChannel, direct;
        bool answer;
    } cases[] = {
        {"both channels", true, true, true, true, true, true},
        {"output channel only", true, false, true, true, true, true},
        {"input channel only", false, true, true, true, true, true},
        {"no channel arguments", false, false, true, true, true, false},
        {"output argument is not a channel", true, false, false, true, true, false},
        {"neither argument is a channel", true, true, false, false, true, false},
        {"no direct parameter", true, true, true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // New channels for each case, so attachments from one row cannot show up in the next.
        FakeChannel out, in;
        OVRAElement notAChannel;
        ScriptCommand command("route");
        if (c.direct)
            command.setDirectParameter(&tool);
        if (c.to)
            command.setArgument("ToChannel", c.toIsChannel ? static_cast<tsl::ScriptableObject*>(&out) : &notAChannel);
        if (c.from)
            command.setArgument("FromChannel",
                                c.fromIsChannel ? static_cast<tsl::ScriptableObject*>(&in) : &notAChannel);
        EXPECT_EQ(receiver.handleRouteScriptCommand(command), c.answer);
        // Output and input are judged separately: the tool becomes a source of the output channel
        // and a destination of the input channel.
        const bool attachedOut = c.direct && c.to && c.toIsChannel;
        const bool attachedIn = c.direct && c.from && c.fromIsChannel;
        EXPECT_EQ(out.sources, attachedOut ? std::vector<ZEVODataSource*> {&tool} : std::vector<ZEVODataSource*> {});
        EXPECT_EQ(in.destinations,
                  attachedIn ? std::vector<ZEVODataDestination*> {&tool} : std::vector<ZEVODataDestination*> {});
        // Refused commands leave the error number at 0 as well, so the return value is the only
        // sign of a refusal.
        EXPECT_EQ(command.errorNumber(), 0);
    }
}

TEST(OVRAElement, RouteEvaluatesChannelsGivenBySpecifier)
{
    FakeDevice device;
    device.setContainer(nullptr, "devices");
    FakeChannel* in = device.addChannel();
    FakeChannel* out = device.addChannel();
    FakeTool tool;
    // Must be in place before the command is handled, because the specifiers are looked up through
    // this list at that point.
    ScriptingApplication::shared().setElementList("devices",
                                                  [&] { return std::vector<tsl::ScriptableObject*> {&device}; });

    ScriptCommand command("route");
    command.setDirectParameter(&tool);
    command.setArgument("ToChannel", out->objectSpecifier());
    command.setArgument("FromChannel", in->objectSpecifier());
    EXPECT_TRUE(device.handleRouteScriptCommand(command));
    EXPECT_EQ(out->sources, std::vector<ZEVODataSource*> {&tool});
    EXPECT_EQ(in->destinations, std::vector<ZEVODataDestination*> {&tool});
    // Withdraws the function before the device it refers to is destroyed.
    ScriptingApplication::shared().setElementList("devices", {});
}

TEST(OVRAElement, UnrouteDetachesOneAttachmentOfASourceAttachedTwice)
{
    const OVRAElement receiver;
    FakeTool tool;
    FakeChannel out, in;
    ScriptCommand route("route");
    route.setDirectParameter(&tool);
    route.setArgument("ToChannel", &out);
    route.setArgument("FromChannel", &in);
    ASSERT_TRUE(receiver.handleRouteScriptCommand(route));
    // Routing again succeeds but has different effects: the output channel lists the tool twice,
    // the input channel still once.
    ASSERT_TRUE(receiver.handleRouteScriptCommand(route));
    ASSERT_EQ(out.sources.size(), 2u);
    ASSERT_EQ(in.destinations.size(), 1u);

    ScriptCommand unroute("unroute");
    unroute.setDirectParameter(&tool);
    unroute.setArgument("ToChannel", &out);
    // Only the output channel is named, so one of its two entries goes and the input channel is
    // left alone.
    EXPECT_TRUE(receiver.handleUnrouteScriptCommand(unroute));
    EXPECT_EQ(out.sources, std::vector<ZEVODataSource*> {&tool});
    EXPECT_EQ(in.destinations.size(), 1u);

    ScriptCommand fromIn("unroute");
    fromIn.setDirectParameter(&tool);
    fromIn.setArgument("FromChannel", &in);
    EXPECT_TRUE(receiver.handleUnrouteScriptCommand(fromIn));
    EXPECT_TRUE(in.destinations.empty());

    OVRAElement notAChannel;
    ScriptCommand wrong("unroute");
    wrong.setDirectParameter(&tool);
    wrong.setArgument("ToChannel", &notAChannel);
    // An argument that is not a channel is refused, and the attachment still held by the output
    // channel stays.
    EXPECT_FALSE(receiver.handleUnrouteScriptCommand(wrong));
    EXPECT_EQ(out.sources.size(), 1u);
}
