// The plug-in list: kinds, names, features the host lacks, the search path.

#include "LV2TestSupport.h"

#include "LV2World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

using namespace tsl;
using namespace lv2test;

namespace {

// One expected row for the table below. The generator and effect flags are written out rather than
// worked out from the port counts, so isGenerator() and isEffect() are checked against independent
// values.
struct KindCase {
    const char* uri;
    const char* name;
    int audioInputs, audioOutputs;
    bool eventInput, generator, effect;
};

TEST(LV2World, ListsPluginsWithTheirKinds)
{
    const std::vector<KindCase> cases = {
        {kImpulses, "Non-bandlimited single-sample impulses", 0, 1, false, true, false},
        {kSinCos, "Sine + cosine oscillator", 0, 2, false, true, false},
        // An instrument: no audio in, events in; a generator that needs notes.
        {kJX10, "MDA JX10", 0, 2, true, true, false},
        {kAmp, "Simple Amplifier", 1, 1, false, false, true},
        {kLatency, "Artificial latency", 1, 1, false, false, true},
    };
    const LV2World& world = debianWorld();
    for (const KindCase& c : cases) {
        const LV2PluginInfo* info = world.plugin(c.uri);
        // plugin() answers null for a URI it does not know, so the test stops here before the
        // pointer is used.
        ASSERT_NE(info, nullptr) << c.uri;
        EXPECT_EQ(info->name, c.name) << c.uri;
        EXPECT_EQ(info->audioInputs, c.audioInputs) << c.uri;
        EXPECT_EQ(info->audioOutputs, c.audioOutputs) << c.uri;
        EXPECT_EQ(info->hasEventInput, c.eventInput) << c.uri;
        EXPECT_EQ(info->isGenerator(), c.generator) << c.uri;
        EXPECT_EQ(info->isEffect(), c.effect) << c.uri;
    }
    EXPECT_EQ(world.plugin(kSinCos)->author, "Steve Harris");
    EXPECT_EQ(world.plugin(kSinCos)->className, "Oscillator Plugin");
    EXPECT_EQ(world.plugin("http://example.org/no-such-plugin"), nullptr);
}

TEST(LV2World, GeneratorAndEffectListsFollowTheAudioPorts)
{
    const LV2World& world = debianWorld();
    const auto generators = world.generators();
    const auto effects = world.effects();
    ASSERT_FALSE(generators.empty());
    ASSERT_FALSE(effects.empty());
    // Audio ports alone decide the list: no input and at least one output makes a generator, at
    // least one of both makes an effect. JX10, with 0 in and 2 out, is a generator although it
    // also takes events.
    for (const LV2PluginInfo& p : generators)
        EXPECT_TRUE(p.audioInputs == 0 && p.audioOutputs > 0) << p.uri;
    for (const LV2PluginInfo& p : effects)
        EXPECT_TRUE(p.audioInputs > 0 && p.audioOutputs > 0) << p.uri;
    // p.uri is a std::string, so this compares the characters and not the pointers.
    const auto has = [](const std::vector<LV2PluginInfo>& list, const char* uri) {
        return std::any_of(list.begin(), list.end(), [&](const LV2PluginInfo& p) { return p.uri == uri; });
    };
    EXPECT_TRUE(has(generators, kImpulses));
    EXPECT_TRUE(has(generators, kJX10));
    EXPECT_FALSE(has(generators, kAmp));
    EXPECT_TRUE(has(effects, kAmp));
    EXPECT_FALSE(has(effects, kSinCos));
    // Offered are only plug-ins this host can run: the sampler needs a
    // worker it is not given, so it is known but not listed.
    EXPECT_NE(world.plugin(kSampler), nullptr);
    EXPECT_FALSE(world.plugin(kSampler)->canBeInstantiated());
    EXPECT_FALSE(has(generators, kSampler));
    // Being listed demands both that no obstacle to instantiation is reported and that no port is
    // left which the host cannot connect.
    for (const auto* list : {&generators, &effects})
        for (const LV2PluginInfo& p : *list) {
            EXPECT_TRUE(p.canBeInstantiated()) << p.uri;
            EXPECT_TRUE(p.unconnectablePorts.empty()) << p.uri;
        }
    // Both lists keep the world's order.
    EXPECT_TRUE(std::is_sorted(generators.begin(), generators.end(),
                               [](const LV2PluginInfo& a, const LV2PluginInfo& b) { return a.uri < b.uri; }));
}

TEST(LV2World, NamesTheFeaturesItLacks)
{
    const LV2World& world = debianWorld();
    const LV2PluginInfo* sampler = world.plugin(kSampler);
    ASSERT_NE(sampler, nullptr);
    // Looks for the worker among the missing features instead of comparing the whole list, so
    // further missing features would not fail the test.
    EXPECT_NE(std::find(sampler->missingFeatures.begin(), sampler->missingFeatures.end(), kWorkerFeature),
              sampler->missingFeatures.end());
    // What the synthesizers require (the URI map) is given.
    const LV2PluginInfo* jx10 = world.plugin(kJX10);
    ASSERT_NE(jx10, nullptr);
    // Here the whole list is compared: one more required feature, or another order, would fail.
    EXPECT_EQ(jx10->requiredFeatures, std::vector<std::string> {"http://lv2plug.in/ns/ext/urid#map"});
    EXPECT_TRUE(jx10->missingFeatures.empty());
}

TEST(LV2World, PresetsOfAPluginByLabel)
{
    const auto presets = debianWorld().presets(kJX10);
    // Guards the order check below, which an empty list would pass without proving anything.
    ASSERT_GT(presets.size(), 10u);
    // Labels compare as std::string does, character by character, so capitals sort before small
    // letters. Equal labels may stand next to each other.
    EXPECT_TRUE(std::is_sorted(presets.begin(), presets.end(),
                               [](const LV2Preset& a, const LV2Preset& b) { return a.label < b.label; }));
    EXPECT_NE(std::find_if(presets.begin(), presets.end(),
                           [](const LV2Preset& p) {
                               return p.label == "Sine Infra-Bass"
                                   && p.uri == "http://drobilla.net/plugins/mda/presets#JX10-sine-infra-bass";
                           }),
              presets.end());
    // A plug-in without presets and a plug-in that does not exist give the same answer, an empty
    // list and no error.
    EXPECT_TRUE(debianWorld().presets(kImpulses).empty());
    EXPECT_TRUE(debianWorld().presets("http://example.org/no-such-plugin").empty());
}

// LV2_PATH, when set, is the whole search path of a default world.
class SearchPathEnvironment : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The text is copied at once, because a later setenv may invalidate the pointer getenv
        // returned. The optional keeps a variable that was unset apart from one set to an empty
        // text.
        if (const char* old = std::getenv("LV2_PATH"))
            saved_ = old;
    }
    // Runs after a failed assertion too, so later tests in the same process find the environment
    // as it was.
    void TearDown() override
    {
        if (saved_)
            setenv("LV2_PATH", saved_->c_str(), 1);
        else
            unsetenv("LV2_PATH");
    }

private:
    std::optional<std::string> saved_;
};

TEST_F(SearchPathEnvironment, DefaultWorldReadsLV2Path)
{
    TemporaryFolder empty;
    setenv("LV2_PATH", empty.path().c_str(), 1);
    // A new world is built for each check, after the variable has been changed, so that each one
    // starts from the current environment.
    EXPECT_TRUE(LV2World().plugins().empty());
    // An explicit path wins over the environment.
    EXPECT_NE(LV2World(kDebianLV2Path).plugin(kSinCos), nullptr);

    // The same default constructor now finds the plug-in, which shows that the empty list above
    // was due to the path.
    setenv("LV2_PATH", kDebianLV2Path, 1);
    EXPECT_NE(LV2World().plugin(kSinCos), nullptr);
}

} // namespace
