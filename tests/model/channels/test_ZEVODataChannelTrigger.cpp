// A time-domain channel lined up by its input trigger: the trigger sample
// lands half a screen into the block, whether the trigger saw the block
// before the channel or after it, in free-run, normal and single-shot mode.

#include "ZEVODataChannelTestSupport.h"
#include "ZEVOInputTrigger.h"

#include <gtest/gtest.h>

using chantest::RecordingWindow;

namespace {

constexpr float kCrossing = 0.75f;

// Quiet samples stay below the 0.5 threshold and differ from each other, so
// that a sample's place can be recognised: sample g of the stream is
// quiet(g).
float quiet(std::int64_t g) { return -0.5f + static_cast<float>(g % 4000) * 1e-5f; }

// A tool window's data path: the trigger sees each block before (or, for a
// trigger on a channel delivered later, after) the data channel.
struct Scope {
    chantest::FixedDevice device;
    ZEVODeviceChannel source {&device, device.deviceID(), 1, true};
    ZEVOInputTrigger trigger;
    RecordingWindow window;
    ZEVODataChannel channel {&window, 0};
    std::int64_t delivered = 0;

    Scope(double rate, std::uint32_t horizontalSelection, std::uint64_t mode)
    {
        chantest::useMemoryDefaults();
        source.setChannelUnitLabel("FS");
        trigger.setDeviceChannel(&source);
        trigger.setTriggerThreshold(0.5);
        trigger.setTriggerAllChannels(true);
        trigger.setTriggerModeIdx(mode);
        channel.setAutoScale(ZEVODataChannel::AutoScaleOff);
        chantest::configure(channel, rate, horizontalSelection);
        channel.setVerticalScaleSelection(18);
        channel.setTrigger(&trigger);
        trigger.addTriggerDestination(&channel);
    }

    // n quiet samples, with a rising crossing at index crossing (−1: none).
    std::vector<float> block(int n, int crossing = -1)
    {
        std::vector<float> b(n);
        for (int i = 0; i < n; ++i)
            b[i] = quiet(delivered + i);
        if (crossing >= 0)
            for (int i = crossing; i < std::min(n, crossing + 3); ++i)
                b[i] = kCrossing + 0.01f * (i - crossing);
        delivered += n;
        return b;
    }
    void deliver(const std::vector<float>& b, bool channelFirst = false)
    {
        if (channelFirst)
            channel.addData(b.data(), static_cast<int>(b.size()), 1);
        trigger.findTriggerPointInData(b.data(), static_cast<int>(b.size()), 1);
        if (!channelFirst)
            channel.addData(b.data(), static_cast<int>(b.size()), 1);
    }
    const float* current() const
    {
        return channel.currentBufferIsPing() ? channel.pingDataBuffer() : channel.pongDataBuffer();
    }
    std::int32_t half() const { return channel.displayBufferLength() / 2; }
};

} // namespace

TEST(ZEVODataChannelTrigger, APointMoreThanHalfAScreenInDropsTheSamplesBeforeIt)
{
    Scope s(48000, 5, ZEVOInputTrigger::FreeRun);
    ASSERT_EQ(s.half(), 1200);
    s.deliver(s.block(1000));
    const auto b = s.block(2000, 1210);
    s.deliver(b);
    // The first 10 samples are dropped and a new buffer starts.
    EXPECT_EQ(s.channel.numberOfSamplesInCurrentBuffer(), 1990);
    EXPECT_EQ(s.current()[0], b[10]);
    EXPECT_EQ(s.current()[1200], kCrossing);
    EXPECT_TRUE(s.channel.triggered());
}

TEST(ZEVODataChannelTrigger, APointNearTheBlockStartTakesEarlierSamplesFromTheOtherBuffer)
{
    Scope s(40000, 2, ZEVOInputTrigger::FreeRun); // L = 201, N = 400
    ASSERT_EQ(s.half(), 100);
    ASSERT_EQ(s.channel.dataBufferLength(), 400u);
    const auto first = s.block(400);
    s.deliver(first); // completed: now the other buffer
    const auto forty = s.block(40);
    s.deliver(forty);
    const auto b = s.block(100, 5);
    s.deliver(b);

    // The 40 samples move up by 55 places, the first 55 take the end of the
    // completed block: 95 samples precede the block.
    EXPECT_EQ(s.channel.numberOfSamplesInCurrentBuffer(), 95 + 100);
    const float* w = s.current();
    for (int i = 0; i < 55; ++i)
        ASSERT_EQ(w[i], first[345 + i]) << i;
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(w[55 + i], forty[i]) << i;
    EXPECT_EQ(w[95], b[0]);
    EXPECT_EQ(w[100], kCrossing);
}

TEST(ZEVODataChannelTrigger, ABlockAppendedBeforeTheTriggerSawItIsRealignedAtOnce)
{
    const struct {
        const char* name;
        int before; // quiet samples delivered in step first
        int length; // the block the channel appends first
        int crossing; // trigger point in it
        int expectedFill;
    } cases[] = {
        // Far enough in: the samples before half a screen are dropped.
        {"point late in the buffer", 1000, 2000, 1500, 1700},
        // Too close to the start: earlier samples come from the other buffer.
        {"point early in the buffer", 500, 1000, 100, 2100},
        // The block completed the buffer: the point lies in the other one.
        {"point in the completed buffer", 4000, 1000, 200, 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scope s(48000, 5, ZEVOInputTrigger::FreeRun);
        s.deliver(s.block(c.before));
        s.deliver(s.block(c.length, c.crossing), true);
        EXPECT_EQ(s.channel.numberOfSamplesInCurrentBuffer(), c.expectedFill);
        EXPECT_EQ(s.current()[1200], kCrossing);
        EXPECT_EQ(s.current()[1199], quiet(c.before + c.crossing - 1));
        // The two counts are in step again.
        EXPECT_EQ(s.trigger.inputBufferIndex(), s.channel.inputBufferIndex());
    }
}

// Normal mode: blocks refill one buffer and nothing is shown until a trigger
// point arrives; the block then shown has the point half a screen in.
TEST(ZEVODataChannelTrigger, NormalModeWaitsForATriggerPoint)
{
    Scope s(48000, 5, ZEVOInputTrigger::Normal);
    ASSERT_TRUE(s.trigger.normalModeTriggering());
    for (int i = 0; i < 15; ++i)
        s.deliver(s.block(1000));
    EXPECT_TRUE(s.window.displays.empty());
    EXPECT_TRUE(s.channel.currentBufferIsPing()); // never swapped
    EXPECT_FALSE(s.channel.triggered());

    s.deliver(s.block(1000, 300));
    for (int i = 0; i < 8; ++i)
        s.deliver(s.block(1000));
    const auto shown = s.window.completeBlocks(4800);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NEAR(shown[0].y[1200], kCrossing * 0.2, 1e-7);
    EXPECT_NEAR(shown[0].y[1199], quiet(15000 + 299) * 0.2, 1e-7);
    EXPECT_FALSE(s.channel.triggered());

    // Armed again: the next point gives the next picture.
    s.deliver(s.block(1000, 700));
    for (int i = 0; i < 5; ++i)
        s.deliver(s.block(1000));
    const auto again = s.window.completeBlocks(4800);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_NEAR(again[1].y[1200], kCrossing * 0.2, 1e-7);
}

TEST(ZEVODataChannelTrigger, SingleShotShowsTheTriggeredBlockThenStops)
{
    Scope s(48000, 5, ZEVOInputTrigger::SingleShot);
    for (int i = 0; i < 6; ++i)
        s.deliver(s.block(1000)); // free running until the point
    const std::size_t before = s.window.completeBlocks(4800).size();
    EXPECT_EQ(before, 1u);
    s.deliver(s.block(1000, 400));
    for (int i = 0; i < 10; ++i)
        s.deliver(s.block(1000));

    const auto shown = s.window.completeBlocks(4800);
    ASSERT_EQ(shown.size(), before + 1);
    EXPECT_NEAR(shown.back().y[1200], kCrossing * 0.2, 1e-7);
    EXPECT_TRUE(s.channel.freezeDisplay());
    EXPECT_EQ(s.window.instrumentUpdates, 1);
    EXPECT_EQ(s.trigger.inputBufferIndex(), s.channel.inputBufferIndex());
}

TEST(ZEVODataChannelTrigger, OnePointIsTakenPerShownBlock)
{
    Scope s(48000, 5, ZEVOInputTrigger::FreeRun);
    s.deliver(s.block(2000, 1500)); // aligned: 1500 − 1200 = 300 dropped
    ASSERT_EQ(s.channel.numberOfSamplesInCurrentBuffer(), 1700);
    s.deliver(s.block(2000, 100)); // a second point before the block is shown
    EXPECT_EQ(s.channel.numberOfSamplesInCurrentBuffer(), 3700);
    s.deliver(s.block(2000));
    const auto shown = s.window.completeBlocks(4800);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NEAR(shown[0].y[1200], kCrossing * 0.2, 1e-7);
    EXPECT_TRUE(s.channel.triggerArmed());
}

TEST(ZEVODataChannelTrigger, ChannelsNotTakingTriggerPointsRunFreely)
{
    Scope s(48000, 5, ZEVOInputTrigger::Normal);
    s.trigger.setTriggerTheData(false);
    EXPECT_FALSE(s.trigger.normalModeTriggering());
    s.deliver(s.block(1000));
    s.deliver(s.block(2000, 1500));
    EXPECT_EQ(s.channel.numberOfSamplesInCurrentBuffer(), 3000);
    EXPECT_FALSE(s.channel.triggered());
    s.deliver(s.block(2000));
    EXPECT_EQ(s.window.completeBlocks(4800).size(), 1u);
}

// Points that lie beyond the samples the channel holds (a trigger on another
// device channel with longer blocks) must not move its fill level outside
// the buffer.
TEST(ZEVODataChannelTrigger, PointsBeyondTheHeldSamplesKeepTheBufferConsistent)
{
    {
        Scope s(48000, 5, ZEVOInputTrigger::FreeRun);
        s.deliver(s.block(300));
        s.channel.setTriggerPointIndex(100000, 7); // another count: realigned at once
        EXPECT_GE(s.channel.numberOfSamplesInCurrentBuffer(), 0);
        EXPECT_LT(s.channel.numberOfSamplesInCurrentBuffer(), 4800);
    }
    {
        Scope s(48000, 5, ZEVOInputTrigger::FreeRun);
        s.deliver(s.block(300));
        s.channel.setTriggerPointIndex(90000, s.channel.inputBufferIndex()); // aligned on the next block
        const auto b = s.block(500);
        s.channel.addData(b.data(), 500, 1);
        EXPECT_EQ(s.channel.numberOfSamplesInCurrentBuffer(), 0);
        s.deliver(s.block(4800));
        EXPECT_EQ(s.window.completeBlocks(4800).size(), 1u);
    }
}
