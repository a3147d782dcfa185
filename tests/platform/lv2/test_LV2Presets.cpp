// Presets and state: shipped presets, presets of another plug-in, saving a
// preset, state text round trips and text that must be refused.

#include "LV2TestSupport.h"

#include "LV2Error.h"
#include "LV2Instance.h"
#include "LV2World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

using namespace tsl;
using namespace lv2test;

namespace {

// The match is by exact label within this instance's own preset list. If two presets shared a
// label, the first would win. An unknown label gives an empty string, which a caller has to rule
// out before applying it.
std::string presetURI(const LV2Instance& instance, const std::string& label)
{
    for (const LV2Preset& p : instance.presets())
        if (p.label == label)
            return p.uri;
    return {};
}

// Runs f and answers the kind of the LV2Error it throws. When f throws nothing, ADD_FAILURE has
// already failed the test, so the value returned then only satisfies the return type. An exception
// of another type is not caught here.
template <class F> LV2ErrorKind errorKind(F&& f)
{
    try {
        f();
    } catch (const LV2Error& e) {
        return e.kind();
    }
    ADD_FAILURE() << "no LV2Error";
    return LV2ErrorKind::InvalidArgument;
}

TEST(LV2Presets, ShippedPresetSetsItsValues)
{
    auto jx10 = debianWorld().instantiate(kJX10, 48000, 512);
    const std::string uri = presetURI(*jx10, "Sine Infra-Bass");
    ASSERT_FALSE(uri.empty());
    jx10->applyPreset(uri);
    // The values written in mda-lv2's JX10-presets.ttl for this preset.
    const std::vector<std::pair<const char*, float>> expected = {
        {"osc_mix", 0.0f}, {"osc_tune", 0.25f}, {"glide", 0.65f}, {"vcf_freq", 0.33f}, {"vcf_reso", 0.76f}};
    for (const auto& [symbol, value] : expected)
        EXPECT_FLOAT_EQ(jx10->parameterValue(jx10->parameterIndex(symbol)), value) << symbol;
}

TEST(LV2Presets, PresetsThatAreNotThePluginsAreRefused)
{
    auto jx10 = debianWorld().instantiate(kJX10, 48000, 512);
    const int tune = jx10->parameterIndex("osc_tune");
    // Set before the refusals so that the last check can tell an untouched instance from one a
    // refused preset has partly altered.
    jx10->setParameterValue(tune, 0.9f);
    // These URIs do exist in the world, so the first refusal has to come from the preset belonging
    // to another plug-in, not from an unknown URI.
    const auto dx10Presets = debianWorld().presets(kDX10);
    ASSERT_FALSE(dx10Presets.empty());
    EXPECT_EQ(errorKind([&] { jx10->applyPreset(dx10Presets.front().uri); }), LV2ErrorKind::UnknownPreset);
    EXPECT_EQ(errorKind([&] { jx10->applyPreset("http://example.org/no-such-preset"); }), LV2ErrorKind::UnknownPreset);
    EXPECT_EQ(errorKind([&] { jx10->applyPreset(""); }), LV2ErrorKind::UnknownPreset);
    EXPECT_FLOAT_EQ(jx10->parameterValue(tune), 0.9f) << "a refused preset changes nothing";
}

TEST(LV2Presets, SavedPresetIsListedAndRestores)
{
    TemporaryFolder folder;
    const auto bundle = folder.path() / "mine.preset.lv2";
    auto amp = debianWorld().instantiate(kAmp, 48000, 64);
    amp->setParameterValue(0, -12.5f);
    // A label that would climb out of the bundle as a file name.
    const LV2Preset saved = amp->savePreset("../Quiet / -12.5", bundle.string());
    EXPECT_EQ(saved.label, "../Quiet / -12.5");
    // The walk starts at the temporary folder, not at the bundle, so a file written beside the
    // bundle or in a new subfolder is found too. Each file must have the bundle as its direct
    // parent.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
        if (!entry.is_directory()) {
            EXPECT_EQ(entry.path().parent_path(), bundle) << entry.path();
        }
    }
    EXPECT_TRUE(std::filesystem::exists(bundle / "manifest.ttl"));

    // A second instance that was never set to -12.5 by hand, so the value read below can only have
    // come from the saved preset.
    auto fresh = debianWorld().instantiate(kAmp, 48000, 64);
    EXPECT_EQ(presetURI(*fresh, saved.label), saved.uri);
    fresh->applyPreset(saved.uri);
    EXPECT_FLOAT_EQ(fresh->parameterValue(0), -12.5f);

    EXPECT_EQ(errorKind([&] { amp->savePreset("x", "relative/folder"); }), LV2ErrorKind::SaveFailed);
    EXPECT_EQ(errorKind([&] { amp->savePreset("x", ""); }), LV2ErrorKind::SaveFailed);
}

TEST(LV2State, RoundTripsThroughText)
{
    auto first = debianWorld().instantiate(kJX10, 48000, 512);
    first->setParameterValue(first->parameterIndex("osc_tune"), 0.125f);
    first->setParameterValue(first->parameterIndex("vcf_reso"), 0.5f);
    const std::string text = first->saveState();

    // Into an instance at another rate, as when the device's rate changes.
    auto second = debianWorld().instantiate(kJX10, 96000, 256);
    second->restoreState(text);
    // Both instances are of the same plug-in, so index k means the same parameter in each. Outputs
    // are left out because they are not settings that a restore has to bring back.
    for (std::size_t k = 0; k < first->parameters().size(); ++k) {
        if (!first->parameters()[k].isOutput) {
            EXPECT_FLOAT_EQ(second->parameterValue(int(k)), first->parameterValue(int(k)))
                << first->parameters()[k].symbol;
        }
    }
}

TEST(LV2State, UnreadableOrForeignStateChangesNothing)
{
    auto amp = debianWorld().instantiate(kAmp, 48000, 64);
    amp->setParameterValue(0, 3.0f);
    auto jx10 = debianWorld().instantiate(kJX10, 48000, 64);
    const std::string foreign = jx10->saveState();
    const std::string own = amp->saveState();
    // The third text begins as valid state and breaks off halfway. The fourth is complete, but was
    // saved by a different plug-in.
    const std::vector<std::string> bad = {"", "not turtle at all", own.substr(0, own.size() / 2), foreign};
    for (const std::string& text : bad) {
        EXPECT_EQ(errorKind([&] { amp->restoreState(text); }), LV2ErrorKind::BadState) << text;
        EXPECT_FLOAT_EQ(amp->parameterValue(0), 3.0f) << text;
    }
}

// A restore while another thread keeps running the instance: runs never
// wait, and the restored values are in force afterwards.
TEST(LV2State, RestoreWhileRunning)
{
    auto amp = debianWorld().instantiate(kAmp, 48000, 64);
    amp->setParameterValue(0, -20.0f);
    const std::string quiet = amp->saveState();
    // Moves the value away from the saved -20, so that the restore has something to change.
    amp->setParameterValue(0, 0.0f);
    amp->activate();
    std::atomic<bool> stop {false};
    std::atomic<long> runs {0};
    std::thread audio([&] {
        while (!stop.load()) {
            if (amp->run(64))
                runs.fetch_add(1);
        }
    });
    // Waits for ten successful runs, so that the restores below overlap a thread that is already
    // running rather than one still starting.
    while (runs.load() < 10)
        std::this_thread::yield();
    for (int i = 0; i < 20; ++i)
        amp->restoreState(quiet);
    // The thread is joined before the buffers are touched, which leaves this thread as the only
    // one calling run().
    stop.store(true);
    audio.join();
    EXPECT_FLOAT_EQ(amp->parameterValue(0), -20.0f);
    std::fill_n(amp->audioInput(0), 64, 1.0f);
    ASSERT_TRUE(amp->run(64));
    // -20 dB is a factor of 10^(-20/20) = 0.1, so an input of ones must come out as 0.1 by the
    // last sample of the block.
    EXPECT_NEAR(amp->audioOutput(0)[63], 0.1, 1e-6);
}

} // namespace
