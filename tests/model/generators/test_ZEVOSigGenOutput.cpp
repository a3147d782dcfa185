// The signal generator's output on the I/O thread's side: the master ramp
// against its closed form, the end of a fade-out, a start during one, one
// rendered block shared by the two requests of a cycle, one channel chosen
// for both sides, zeros while stopped, and the two pan laws.

#include "ZEVODeviceChannel.h"
#include "ZEVOMasterOutput.h"
#include "ZEVOPeriodicSignal.h"
#include "ZEVOSigGenOutput.h"

#include "LV2World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// No plug-in is needed here: an empty search path keeps the world small.
tsl::LV2World& emptyWorld()
{
    static tsl::LV2World world("/nonexistent");
    return world;
}

struct SigGenOutput : ::testing::Test {
    ZEVODeviceChannel out1 {nullptr, 1, 1, false};
    ZEVODeviceChannel out2 {nullptr, 1, 2, false};
    ZEVODeviceChannel out3 {nullptr, 1, 3, false};
    ZEVOSigGenOutput output {emptyWorld()};

    void SetUp() override { output.setSampleRate(48000); }
    void route(ZEVODeviceChannel& a, ZEVODeviceChannel& b)
    {
        output.setOutputChannel(0, &a);
        output.setOutputChannel(1, &b);
    }
    // One device cycle: channel a asked first, then b.
    void cycle(ZEVODeviceChannel& a, std::vector<float>& da, ZEVODeviceChannel& b, std::vector<float>& db)
    {
        output.getData(da.data(), &a, int(da.size()), 1);
        output.getData(db.data(), &b, int(db.size()), 1);
    }
    // The periodic generator's tone A at 1 kHz, amplitude 0.5, pan p.
    void tone(double pan)
    {
        ZEVOPeriodicSignal& periodic = output.periodicSignal();
        periodic.setSignalAmplitude(0.5);
        periodic.setPanValue(pan);
        periodic.setFundamentalFrequency(1000, 0);
        periodic.setRunningState(true);
        periodic.startGeneratorForSignal(0);
    }
};

// With every generator off and both channels holding 1.0 before the
// render, the render leaves exactly the ramp's gain G_k in frame k.
TEST_F(SigGenOutput, RampFollowsItsClosedFormAndTheMasterLevel)
{
    route(out1, out2);
    output.masterOutput().setSignalAmplitude(0.5);
    output.start();
    constexpr int n = 3000;
    std::vector<float> left(n, 1.0f), right(n, 1.0f);
    output.getOutputSignalBuffer(left.data(), right.data(), n, 1);
    for (int k : {0, 1, 2, 10, 999, 1000, 2999}) {
        const double expected = 0.5 * (1.0 - std::pow(0.999, k));
        EXPECT_NEAR(left[k], expected, 1e-6) << k;
        EXPECT_NEAR(right[k], expected, 1e-6) << k;
    }
    // A new level is followed smoothly from where the gain stands.
    const double g0 = output.masterOutputLevel();
    output.masterOutput().setSignalAmplitude(1.0);
    std::vector<float> l2(n, 1.0f), r2(n, 1.0f);
    output.getOutputSignalBuffer(l2.data(), r2.data(), n, 1);
    for (int k : {0, 500, 2999})
        EXPECT_NEAR(l2[k], 1.0 - (1.0 - g0) * std::pow(0.999, k), 1e-6) << k;
}

// From a gain of 1, 0.999^k falls below 1e-6 at k = 13809
// (ln 1e-6 / ln 0.999 = 13808.6): the fade-out ends with that sample's block.
TEST_F(SigGenOutput, FadeOutEndsWhenTheGainPassesOneMillionth)
{
    route(out1, out2);
    output.masterOutput().setSignalAmplitude(1.0);
    output.start();
    std::vector<float> a(4096), b(4096);
    for (int i = 0; i < 20; ++i)
        cycle(out1, a, out2, b);
    ASSERT_NEAR(output.masterOutputLevel(), 1.0, 1e-12);
    output.stop();
    std::vector<float> one(1), other(1);
    int frames = 0;
    while (output.isStopping() && frames < 20000) {
        cycle(out1, one, out2, other);
        ++frames;
    }
    EXPECT_EQ(frames, 13809);
    EXPECT_LT(output.masterOutputLevel(), 1e-6);
    EXPECT_TRUE(output.masterOutput().runningState()) << "the I/O thread only flags the end";
    EXPECT_TRUE(output.serviceMainThread());
    EXPECT_FALSE(output.masterOutput().runningState());
    EXPECT_FALSE(output.serviceMainThread());
    // Stopped: zeros, nothing rendered.
    const auto rendered = output.framesRendered();
    std::vector<float> c(64, 5.0f), d(64, 5.0f);
    cycle(out1, c, out2, d);
    EXPECT_EQ(output.framesRendered(), rendered);
    EXPECT_EQ(c, std::vector<float>(64, 0.0f));
}

// A start during a fade-out: the first block is silent and ends the
// fade-out, the next one rises from 0.
TEST_F(SigGenOutput, StartDuringFadeOut)
{
    route(out1, out2);
    output.masterOutput().setSignalAmplitude(1.0);
    output.start();
    std::vector<float> a(4096), b(4096);
    cycle(out1, a, out2, b);
    output.stop();
    cycle(out1, a, out2, b);
    ASSERT_TRUE(output.isStopping());
    output.start();
    std::vector<float> left(256, 1.0f), right(256, 1.0f);
    output.getOutputSignalBuffer(left.data(), right.data(), 256, 1);
    EXPECT_EQ(left, std::vector<float>(256, 0.0f));
    EXPECT_FALSE(output.isStopping());
    std::fill(left.begin(), left.end(), 1.0f);
    output.getOutputSignalBuffer(left.data(), right.data(), 256, 1);
    for (int k : {0, 1, 255})
        EXPECT_NEAR(left[k], 1.0 - std::pow(0.999, k), 1e-6) << k;
}

// Pan laws: level (1) keeps the near side at full amplitude, linear (0)
// splits it. The two sides' ratio holds at every sample whatever the
// waveform and its glide.
TEST_F(SigGenOutput, BothPanLawsAndOneRenderPerCycle)
{
    struct Case {
        int law;
        double pan;
        double leftGain, rightGain; // of the amplitude
    };
    for (const Case c :
         {Case {1, 0.5, 0.5, 1.0}, Case {1, -0.25, 1.0, 0.75}, Case {0, 0.5, 0.25, 0.75}, Case {0, 0.0, 0.5, 0.5}}) {
        SCOPED_TRACE(testing::Message() << "law " << c.law << " pan " << c.pan);
        ZEVOSigGenOutput fresh(emptyWorld());
        fresh.setSampleRate(48000);
        fresh.setOutputChannel(0, &out1);
        fresh.setOutputChannel(1, &out2);
        fresh.setPanTypes(c.law);
        ZEVOPeriodicSignal& periodic = fresh.periodicSignal();
        periodic.setSignalAmplitude(0.5);
        periodic.setPanValue(c.pan);
        periodic.setRunningState(true);
        periodic.startGeneratorForSignal(0);
        fresh.start();
        std::vector<float> l(512), r(512);
        double peak = 0;
        for (int cycleIndex = 0; cycleIndex < 8; ++cycleIndex) {
            // Either side may be asked first; the second request copies.
            if (cycleIndex % 2 == 0) {
                fresh.getData(l.data(), &out1, 512, 1);
                fresh.getData(r.data(), &out2, 512, 1);
            } else {
                fresh.getData(r.data(), &out2, 512, 1);
                fresh.getData(l.data(), &out1, 512, 1);
            }
            for (int i = 0; i < 512; ++i) {
                EXPECT_NEAR(l[i] * c.rightGain, r[i] * c.leftGain, 1e-6) << i;
                peak = std::max(peak, double(std::fabs(r[i])));
            }
        }
        EXPECT_GT(peak, 0.01);
        EXPECT_EQ(fresh.framesRendered(), 8 * 512);
        fresh.detach();
    }
}

// One channel chosen for both sides: asked twice a cycle, it gets channel 1
// first and channel 2 second, so the device sums L + R.
TEST_F(SigGenOutput, OneChannelTwiceGetsBothSides)
{
    route(out1, out1);
    EXPECT_EQ(out1.numSources(), 2u);
    output.setPanTypes(1);
    tone(0.5); // left 0.5 a, right a
    output.start();
    std::vector<float> first(300), second(300), other(300, 9.0f);
    for (int k = 0; k < 4; ++k) {
        output.getData(first.data(), &out1, 300, 1);
        output.getData(other.data(), &out2, 300, 1);
        output.getData(second.data(), &out1, 300, 1);
        for (int i = 0; i < 300; ++i)
            EXPECT_NEAR(second[i], 2 * first[i], 1e-6);
        EXPECT_EQ(other, std::vector<float>(300, 0.0f)) << "a channel not chosen gets zeros";
    }
    EXPECT_EQ(output.framesRendered(), 4 * 300);
    output.setOutputChannel(1, &out2);
    EXPECT_EQ(out1.numSources(), 1u);
    EXPECT_EQ(out2.numSources(), 1u);
    output.detach();
    EXPECT_EQ(out1.numSources() + out2.numSources(), 0u);
}

// Stopped, or not routed, a request writes exactly n zeros at the caller's
// stride and nothing between them.
TEST_F(SigGenOutput, ZerosAtTheCallersStride)
{
    constexpr float kGuard = 7.0f;
    auto check = [&](ZEVODeviceChannel& channel) {
        std::vector<float> buffer(3 * 10 + 1, kGuard);
        output.getData(buffer.data(), &channel, 10, 3);
        for (std::size_t i = 0; i < buffer.size(); ++i)
            EXPECT_EQ(buffer[i], i % 3 == 0 && i < 30 ? 0.0f : kGuard) << i;
    };
    check(out1); // no channel chosen
    route(out1, out2);
    tone(0);
    check(out1); // stopped
    output.start();
    std::vector<float> a(64), b(64);
    cycle(out1, a, out2, b);
    check(out3); // running, another channel
}

// Frames beyond the render block are silent and counted.
TEST_F(SigGenOutput, LongerThanTheBlockIsCounted)
{
    route(out1, out2);
    tone(0);
    output.start();
    const int n = ZEVOSigGenOutput::kCapacityFrames + 100;
    std::vector<float> a(n, 3.0f), b(n, 3.0f);
    cycle(out1, a, out2, b);
    EXPECT_EQ(output.droppedFrames(), 100);
    for (int i = ZEVOSigGenOutput::kCapacityFrames; i < n; ++i)
        ASSERT_EQ(a[i], 0.0f);
}

} // namespace

namespace {

struct FrameCounter : ZEVOSigGenRecordingSink {
    void addBlock(const float* interleaved, int frames) noexcept override
    {
        blocks.push_back(frames);
        for (int i = 0; i < 2 * frames; ++i)
            samples.push_back(interleaved[i]);
    }
    void endOfRecording() noexcept override { ++ends; }
    std::vector<int> blocks;
    std::vector<float> samples;
    int ends = 0;
};

// A length that ends inside a block records exactly that many frames, the
// rendered pair after the ramp; the end is told once and seen once.
TEST_F(SigGenOutput, RecordingTakesExactlyItsLength)
{
    route(out1, out2);
    tone(0.5);
    output.start();
    FrameCounter sink;
    output.startRecording(&sink, 1000);
    std::vector<float> a(384), b(384);
    for (int k = 0; k < 5; ++k) {
        cycle(out1, a, out2, b);
        // The recorded pair is what the two channels play.
        if (k == 2) {
            for (int i = 0; i < 232; ++i) {
                ASSERT_EQ(sink.samples[2 * (768 + i)], a[i]) << i;
                ASSERT_EQ(sink.samples[2 * (768 + i) + 1], b[i]) << i;
            }
        }
    }
    EXPECT_EQ(sink.blocks, (std::vector<int> {384, 384, 232}));
    EXPECT_EQ(sink.ends, 1);
    EXPECT_EQ(output.samplesRecorded(), 1000);
    EXPECT_TRUE(output.takeRecordingEnded());
    EXPECT_FALSE(output.takeRecordingEnded());
    EXPECT_FALSE(output.isRecording());
    output.stopRecording();

    // A length set below what is recorded ends with the next block.
    FrameCounter second;
    output.startRecording(&second, 100000);
    cycle(out1, a, out2, b);
    output.setSamplesToRecord(10);
    cycle(out1, a, out2, b);
    EXPECT_EQ(second.blocks, (std::vector<int> {384}));
    EXPECT_EQ(second.ends, 1);
    output.stopRecording();
    cycle(out1, a, out2, b);
    EXPECT_EQ(second.blocks.size(), 1u);
}

} // namespace
