#include "ObjectSpecifier.h"
#include "ScriptableObject.h"
#include "ScriptingApplication.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using tsl::ObjectSpecifier;
using tsl::ScriptableObject;
using tsl::ScriptingApplication;

namespace {

// Plays both device and channel. Its own specifier is empty because the tests build theirs by
// hand.
struct Thing : ScriptableObject {
    Thing(std::string n, std::string id) : name(std::move(n)), uid(std::move(id)) {}
    std::string scriptingClassName() const override { return "thing"; }
    ObjectSpecifier objectSpecifier() const override { return {}; }
    std::string scriptingName() const override { return name; }
    std::string scriptingUniqueID() const override { return uid; }
    std::vector<ScriptableObject*> scriptingElements(const std::string& key) const override
    {
        // An unknown key gives an empty list, which is what the "outputChannels" case below relies
        // on.
        const auto it = lists.find(key);
        return it != lists.end() ? it->second : std::vector<ScriptableObject*> {};
    }
    std::string name, uid;
    std::map<std::string, std::vector<ScriptableObject*>> lists;
};

// Two devices with two input channels each, listed by the application.
class ObjectSpecifierTest : public testing::Test {
protected:
    void SetUp() override
    {
        a.lists["inputChannels"] = {&a1, &a2};
        b.lists["inputChannels"] = {&b1, &b2};
        ScriptingApplication::shared().setElementList("devices", [this] {
            return std::vector<ScriptableObject*> {&a, &b};
        });
    }
    // The application is shared between tests and the function set above holds this, so it must be
    // replaced before the fixture goes away.
    void TearDown() override { ScriptingApplication::shared().setElementList("devices", {}); }

    // Passes the application explicitly, where other calls leave the container empty; the tests
    // expect both to start at the application.
    ObjectSpecifier device(const std::string& uid) const
    {
        return ObjectSpecifier::byUniqueID("application", ObjectSpecifier::application(), "devices", uid);
    }

    Thing a {"Built-in", "ASE-1-1"}, b {"USB", "ASE-1-2"};
    // "Input 1" occurs in both devices, so finding it by name gives the right channel only if the
    // container is respected.
    Thing a1 {"Input 1", "ASE-1-3"}, a2 {"Input 2", "ASE-1-4"};
    Thing b1 {"Input 1", "ASE-1-5"}, b2 {"Mic", "ASE-1-6"};
};

} // namespace

TEST_F(ObjectSpecifierTest, ResolvesEachFormThroughTheContainerChain)
{
    // Negative indexes count from the end: with two devices, -1 is the second and -3 lies before
    // the first. Whatever cannot be found, including a container further up, must give null.
    const struct {
        const char* what;
        ObjectSpecifier specifier;
        ScriptableObject* expected;
    } cases[] = {
        {"application", ObjectSpecifier::application(), &ScriptingApplication::shared()},
        {"device by id", device("ASE-1-2"), &b},
        {"device by index", ObjectSpecifier::byIndex("application", {}, "devices", 0), &a},
        {"last device", ObjectSpecifier::byIndex("application", {}, "devices", -1), &b},
        {"index past the end", ObjectSpecifier::byIndex("application", {}, "devices", 2), nullptr},
        {"index before the start", ObjectSpecifier::byIndex("application", {}, "devices", -3), nullptr},
        {"device by name", ObjectSpecifier::byName("application", {}, "devices", "USB"), &b},
        {"channel by name in the second device",
         ObjectSpecifier::byName("thing", device("ASE-1-2"), "inputChannels", "Input 1"), &b1},
        {"channel by id", ObjectSpecifier::byUniqueID("thing", device("ASE-1-1"), "inputChannels", "ASE-1-4"), &a2},
        {"channel of a missing device", ObjectSpecifier::byIndex("thing", device("ASE-9-9"), "inputChannels", 0),
         nullptr},
        {"unknown element list", ObjectSpecifier::byIndex("thing", device("ASE-1-1"), "outputChannels", 0), nullptr},
        {"unknown name", ObjectSpecifier::byName("application", {}, "devices", "Nothing"), nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.specifier.resolve(), c.expected) << c.what;
}

// The specifiers are built once and resolved against three different device lists, which would
// fail if they remembered the object found first.
TEST_F(ObjectSpecifierTest, ResolvesAgainstTheModelAsItIsNow)
{
    const ObjectSpecifier first = ObjectSpecifier::byIndex("application", {}, "devices", 0);
    const ObjectSpecifier mic = ObjectSpecifier::byUniqueID("thing", device("ASE-1-2"), "inputChannels", "ASE-1-6");
    EXPECT_EQ(first.resolve(), &a);
    // With only the second device left, index 0 now means that one, while the lookup by ID still
    // reaches the same channel.
    ScriptingApplication::shared().setElementList("devices", [this] { return std::vector<ScriptableObject*> {&b}; });
    EXPECT_EQ(first.resolve(), &b);
    EXPECT_EQ(mic.resolve(), &b2);
    // The channel object still exists, but its device is no longer listed, so the chain breaks at
    // the first step.
    ScriptingApplication::shared().setElementList("devices", {});
    EXPECT_EQ(first.resolve(), nullptr);
    EXPECT_EQ(mic.resolve(), nullptr);
}

TEST(ObjectSpecifier, ComparesAndDescribesTheWholeChain)
{
    const ObjectSpecifier dev = ObjectSpecifier::byUniqueID("application", {}, "devices", "ASE-12-1");
    const ObjectSpecifier chan = ObjectSpecifier::byUniqueID("device", dev, "inputChannels", "ASE-12-3");
    EXPECT_EQ(chan, ObjectSpecifier::byUniqueID("device", dev, "inputChannels", "ASE-12-3"));
    EXPECT_NE(chan, ObjectSpecifier::byUniqueID("device", dev, "outputChannels", "ASE-12-3"));
    // Same text, but as a name instead of an ID: the form takes part in the comparison.
    EXPECT_NE(chan, ObjectSpecifier::byName("device", dev, "inputChannels", "ASE-12-3"));
    // Only the device's ID differs, so the comparison has to go into the container.
    EXPECT_NE(chan,
              ObjectSpecifier::byUniqueID("device",
                                          ObjectSpecifier::byUniqueID("application", {}, "devices", "ASE-12-2"),
                                          "inputChannels", "ASE-12-3"));
    // Reads from the innermost object outwards, with names and IDs quoted and indexes bare.
    EXPECT_EQ(chan.description(), "inputChannels id \"ASE-12-3\" of devices id \"ASE-12-1\" of application");
    EXPECT_EQ(ObjectSpecifier::byIndex("application", {}, "devices", 0).description(),
              "devices index 0 of application");
    // Stops the test on null, since the next line dereferences the pointer.
    ASSERT_NE(chan.container(), nullptr);
    EXPECT_EQ(*chan.container(), dev);
    EXPECT_EQ(chan.containerClassName(), "device");
    // The empty container given for dev has become the application, whereas a default specifier,
    // checked next, has no container.
    EXPECT_EQ(dev.container()->form(), ObjectSpecifier::Form::Application);
    EXPECT_EQ(ObjectSpecifier().container(), nullptr);
}
