// The scale tables and their menu titles, and the rules that gate and keep
// the sweeps of the live channels.

#include "ZEVOOscilloscopeScales.h"

#include "ZEVODataChannel.h"
#include "ZEVOInputTrigger.h"

#include <gtest/gtest.h>

#include <cmath>

// Pins the two scale tables by their ends, their rising order and a few fixed indexes, then checks
// that menu titles line up with those indexes. The remaining tests build channels and triggers by
// hand, without a window, and ask two rules about them: whether a set of channels may draw, and
// whether a channel keeps its old picture. Channels hold plain pointers to triggers, so the
// triggers are declared first and outlive them.
TEST(OscilloscopeScales, TablesAreTheOneTwoFiveStepsBetweenTheirEnds)
{
    struct Table {
        double (*step)(std::size_t);
        std::size_t count;
        double first;
        double last;
    };
    for (const Table& t : {Table {oscope::unitsPerDivision, oscope::kVerticalScaleCount, 1e-6, 1000.0},
                           Table {oscope::secondsPerDivision, oscope::kTimeScaleCount, 1e-4, 2.0}}) {
        EXPECT_DOUBLE_EQ(t.step(0), t.first);
        EXPECT_DOUBLE_EQ(t.step(t.count - 1), t.last);
        for (std::size_t i = 0; i < t.count; ++i) {
            // Every step is 1, 2 or 5 times a power of ten.
            const double mantissa = t.step(i) / std::pow(10.0, std::floor(std::log10(t.step(i)) + 1e-9));
            EXPECT_TRUE(std::abs(mantissa - 1) < 1e-9 || std::abs(mantissa - 2) < 1e-9 || std::abs(mantissa - 5) < 1e-9)
                << i;
            if (i > 0) {
                EXPECT_GT(t.step(i), t.step(i - 1)) << i;
            }
        }
    }
    // Index 18 is six decades of three steps above 1e-6. As the steps rise strictly and are all of
    // the 1-2-5 kind, reaching 1.0 there means none below it was skipped.
    EXPECT_DOUBLE_EQ(oscope::unitsPerDivision(18), 1.0);
    EXPECT_DOUBLE_EQ(oscope::secondsPerDivision(3), 0.001);
    EXPECT_DOUBLE_EQ(oscope::secondsPerDivision(13), 2.0);
}

TEST(OscilloscopeScales, MenusHaveOneTitleAStepAndRowsTheirUnit)
{
    // The sizes are asserted, not just expected, because the fixed indexes below would read past a
    // shorter list.
    ASSERT_EQ(oscope::verticalScaleTitles().size(), oscope::kVerticalScaleCount);
    ASSERT_EQ(oscope::timeScaleTitles().size(), oscope::kTimeScaleCount);
    const auto volts = oscope::verticalScaleTitles("V");
    EXPECT_EQ(volts[0], "1 µV/Div");
    EXPECT_EQ(volts[18], "1 V/Div");
    EXPECT_EQ(volts[27], "1 kV/Div");
    EXPECT_EQ(oscope::timeScaleTitles()[3], "1 ms/Div");
    // The lookup returns an optional. An empty one compares unequal to 13, so a missing title
    // fails the test instead of throwing.
    EXPECT_EQ(oscope::titleIndex(oscope::timeScaleTitles(), "2 s/Div"), 13u);
    EXPECT_FALSE(oscope::titleIndex(oscope::timeScaleTitles(), "3 s/Div").has_value());
}

TEST(OscilloscopeSweepRules, OnlyAChannelThatCouldBeReadyHoldsBackTheOthers)
{
    ZEVOInputTrigger normal;
    normal.setTriggerModeIdx(ZEVOInputTrigger::Normal);
    ZEVOInputTrigger freeRun;
    freeRun.setTriggerModeIdx(ZEVOInputTrigger::FreeRun);
    ZEVOInputTrigger single;
    single.setTriggerModeIdx(ZEVOInputTrigger::SingleShot);

    ZEVODataChannel ready;
    ready.setIsReadyForDisplay(true);
    struct Case {
        const char* what;
        bool isReady;
        bool frozen;
        ZEVOInputTrigger* trigger;
        bool draws;
    };
    // A channel that is not ready still lets the others draw if it is frozen or waits on a normal
    // trigger. With no trigger, free run or single shot it is expected to fill its sweep, so the
    // others wait.
    for (const Case& c : {Case {"ready", true, false, nullptr, true}, Case {"frozen", false, true, nullptr, true},
                          Case {"waiting for a normal trigger", false, false, &normal, true},
                          Case {"collecting, no trigger", false, false, nullptr, false},
                          Case {"collecting, free run", false, false, &freeRun, false},
                          Case {"collecting, single shot", false, false, &single, false}}) {
        ZEVODataChannel other;
        other.setIsReadyForDisplay(c.isReady);
        other.setFreezeDisplay(c.frozen);
        other.setTrigger(c.trigger);
        EXPECT_EQ(oscope::sweepsMayDraw({&ready, &other}), c.draws) << c.what;
        // Asking in both orders catches a rule that stops at the first ready channel.
        EXPECT_EQ(oscope::sweepsMayDraw({&other, &ready}), c.draws) << c.what << ", first";
    }
    EXPECT_TRUE(oscope::sweepsMayDraw({}));
}

TEST(OscilloscopeSweepRules, AnUnfiredNormalTriggerKeepsThePreviousPicture)
{
    // The trigger outlives the channel, which lets go of it when it goes.
    ZEVOInputTrigger trigger;
    ZEVODataChannel channel;
    EXPECT_FALSE(oscope::keepsPreviousPicture(channel)) << "no trigger";
    channel.setTrigger(&trigger);
    trigger.setTriggerTheData(true);
    // From here one setting changes between checks: first the all-channels flag, then the mode.
    // Each changed answer therefore has a single cause.
    trigger.setTriggerModeIdx(ZEVOInputTrigger::Normal);
    trigger.setTriggerAllChannels(false);
    EXPECT_FALSE(oscope::keepsPreviousPicture(channel)) << "triggering off";
    trigger.setTriggerAllChannels(true);
    EXPECT_TRUE(oscope::keepsPreviousPicture(channel)) << "armed, not fired";
    trigger.setTriggerModeIdx(ZEVOInputTrigger::FreeRun);
    EXPECT_FALSE(oscope::keepsPreviousPicture(channel)) << "free run";
}
