// The signal generator's LV2 effect chain with the small effects built in
// the tree (stereo gain, mono offset, one that fails to start) and Debian's
// eg-amp: processing order, slices of 512 frames, slot changes while it
// plays, unknown and failing plug-ins, and the output through the chain.

#include "ZEVODeviceChannel.h"
#include "ZEVOEffectChain.h"
#include "ZEVOSigGenOutput.h"

#include "LV2Instance.h"
#include "LV2World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

const char* const kGain = "Test Stereo Gain";
const char* const kOffset = "Test Mono Offset";
const char* const kFailing = "Test Failing Effect";
const char* const kAmp = "Simple Amplifier"; // eg-amp: mono, gain in dB

tsl::LV2World& testWorld()
{
    static tsl::LV2World world(std::string(TESSALINE_TEST_LV2_DIR) + ":/usr/lib/lv2");
    return world;
}

void setControl(ZEVOEffectChain& chain, int slot, const char* symbol, float value)
{
    for (tsl::LV2Instance* unit : chain.slotInstances(slot))
        ASSERT_TRUE(unit->setParameterValue(unit->parameterIndex(symbol), value));
}

// Interleaved stereo: left frame i = i, right = -i.
std::vector<float> ramp(int n)
{
    std::vector<float> mix(2 * std::size_t(n));
    for (int i = 0; i < n; ++i) {
        mix[2 * std::size_t(i)] = float(i);
        mix[2 * std::size_t(i) + 1] = -float(i);
    }
    return mix;
}

struct EffectChain : ::testing::Test {
    ZEVOEffectChain chain {testWorld()};
    void SetUp() override
    {
        chain.setSampleRate(48000);
        ASSERT_TRUE(chain.setSlot(0, kGain)) << chain.lastErrorMessage();
        ASSERT_TRUE(chain.setSlot(1, kOffset)) << chain.lastErrorMessage();
        ASSERT_TRUE(chain.setSlot(2, kGain)) << chain.lastErrorMessage();
        setControl(chain, 0, "gain", 2.0f);
        setControl(chain, 1, "offset", 0.5f);
        setControl(chain, 2, "gain", 3.0f);
    }
};

TEST_F(EffectChain, ListsTheInstalledEffectsAfterNone)
{
    const auto& titles = chain.titles();
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(titles.front(), "None");
    for (const char* title : {kGain, kOffset, kFailing, kAmp})
        EXPECT_NE(std::find(titles.begin(), titles.end(), title), titles.end()) << title;
    EXPECT_EQ(chain.slotInstances(1).size(), 2u) << "a mono effect runs once per channel";
    EXPECT_EQ(chain.slotInstances(0).size(), 1u);
}

// The mix enters the highest slot: {1, 2, 3} gives 2 · (3x + 0.5), {1, 3}
// gives 2 · 3x; added into what the output block holds.
TEST_F(EffectChain, OrdersAreToldApart)
{
    struct Case {
        bool middle;
        double scale, offset;
    };
    for (const Case c : {Case {true, 6.0, 1.0}, Case {false, 6.0, 0.0}}) {
        if (!c.middle) {
            ASSERT_TRUE(chain.setSlot(1, "None"));
        }
        constexpr int n = 100;
        const std::vector<float> mix = ramp(n);
        std::vector<float> out(2 * n, 1.0f);
        ASSERT_TRUE(chain.render(mix.data(), out.data(), n));
        for (int i = 0; i < n; ++i) {
            EXPECT_FLOAT_EQ(out[2 * i], float(1.0 + c.scale * i + c.offset)) << i;
            EXPECT_FLOAT_EQ(out[2 * i + 1], float(1.0 - c.scale * i + c.offset)) << i;
        }
    }
}

// 1024 frames run as two slices of 512; the result is the same as one long
// run would give, frame by frame.
TEST_F(EffectChain, LongBlocksRunInSlicesOf512)
{
    for (int n : {512, 513, 1024, 1500}) {
        const std::vector<float> mix = ramp(n);
        std::vector<float> out(2 * std::size_t(n), 0.0f);
        ASSERT_TRUE(chain.render(mix.data(), out.data(), n));
        for (int i : {0, 511, n - 1})
            EXPECT_FLOAT_EQ(out[2 * std::size_t(i)], float(6.0 * i + 1.0)) << n << " " << i;
    }
}

// eg-amp (mono, dB) in a slot: -6.0206 dB halves the signal on both sides.
TEST_F(EffectChain, DebianAmplifierRunsPerChannel)
{
    ASSERT_TRUE(chain.setSlot(0, "None"));
    ASSERT_TRUE(chain.setSlot(1, "None"));
    ASSERT_TRUE(chain.setSlot(2, kAmp)) << chain.lastErrorMessage();
    setControl(chain, 2, "gain", float(20 * std::log10(0.5)));
    const std::vector<float> mix = ramp(64);
    std::vector<float> out(128, 0.0f);
    ASSERT_TRUE(chain.render(mix.data(), out.data(), 64));
    EXPECT_NEAR(out[2 * 40], 20.0f, 1e-3);
    EXPECT_NEAR(out[2 * 40 + 1], -20.0f, 1e-3);
}

// A title not listed leaves the slot as it was; an effect that cannot start
// leaves it empty; "None" everywhere means no route.
TEST_F(EffectChain, UnknownAndFailingEffects)
{
    EXPECT_FALSE(chain.setSlot(1, "/usr/lib/lv2/eg-amp.lv2/amp.so"));
    EXPECT_EQ(chain.lastErrorMessage(), "Invalid value for AU processor.");
    EXPECT_EQ(chain.slotTitle(1), kOffset);
    EXPECT_FALSE(chain.setSlot(3, kGain));
    EXPECT_FALSE(chain.setSlot(1, kFailing));
    EXPECT_FALSE(chain.lastErrorMessage().empty());
    EXPECT_EQ(chain.slotTitle(1), "None");
    for (int slot : {0, 2})
        ASSERT_TRUE(chain.setSlot(slot, "None"));
    EXPECT_FALSE(chain.hasActiveAUs());
    EXPECT_FALSE(chain.hasRoute());
    std::vector<float> mix(8, 1.0f), out(8, 0.0f);
    EXPECT_FALSE(chain.render(mix.data(), out.data(), 4));
    EXPECT_EQ(out, std::vector<float>(8, 0.0f));
}

// A new rate hosts the slots again with their settings.
TEST_F(EffectChain, NewRateKeepsTheSettings)
{
    chain.setSampleRate(96000);
    EXPECT_EQ(chain.slotInstances(0).front()->sampleRate(), 96000);
    const std::vector<float> mix = ramp(10);
    std::vector<float> out(20, 0.0f);
    ASSERT_TRUE(chain.render(mix.data(), out.data(), 10));
    EXPECT_FLOAT_EQ(out[2 * 9], 55.0f);
}

// A slot changed while another thread renders: every block is processed by
// the old or the new chain whole, never left dry or silent.
TEST_F(EffectChain, SlotChangesWhileRenderingLeaveNoGap)
{
    ASSERT_TRUE(chain.setSlot(0, "None"));
    ASSERT_TRUE(chain.setSlot(1, "None"));
    std::atomic<bool> done {false};
    std::atomic<int> bad {0};
    std::thread io([&] {
        const std::vector<float> mix(2 * 256, 1.0f);
        std::vector<float> out(2 * 256);
        while (!done.load()) {
            std::fill(out.begin(), out.end(), 0.0f);
            chain.render(mix.data(), out.data(), 256);
            // Slot 3 alone (gain 3) or slot 3 then slot 2 (offset +0.5).
            for (float v : out) {
                if (v != 3.0f && v != 3.5f)
                    bad.fetch_add(1);
            }
        }
    });
    for (int k = 0; k < 100; ++k) {
        ASSERT_TRUE(chain.setSlot(1, k % 2 ? "None" : kOffset));
        if (k % 2 == 0)
            setControl(chain, 1, "offset", 0.5f);
    }
    done.store(true);
    io.join();
    // A new offset slot renders one block with its default 0 before its
    // control is set: 3.0, which the check accepts.
    EXPECT_EQ(bad.load(), 0);
}

// The output through the chain: the ramped mix is processed, then added
// into the zeroed block.
TEST(EffectChainOutput, OutputPassesThroughTheChain)
{
    ZEVOEffectChain chain(testWorld());
    ZEVODeviceChannel out1(nullptr, 1, 1, false), out2(nullptr, 1, 2, false);
    ZEVOSigGenOutput output(testWorld());
    output.setEffectChain(&chain);
    output.setSampleRate(48000);
    output.setOutputChannel(0, &out1);
    output.setOutputChannel(1, &out2);
    ASSERT_TRUE(chain.setSlot(1, kOffset));
    setControl(chain, 1, "offset", 0.25f);
    output.start();
    std::vector<float> a(1024), b(1024);
    output.getData(a.data(), &out1, 1024, 1);
    output.getData(b.data(), &out2, 1024, 1);
    // No generator plays: the chain sees silence and adds its offset.
    for (int i : {0, 511, 512, 1023}) {
        EXPECT_FLOAT_EQ(a[i], 0.25f);
        EXPECT_FLOAT_EQ(b[i], 0.25f);
    }
    output.detach();
}

} // namespace
