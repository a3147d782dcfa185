// The recording length in samples and what each recording counts of it.
#include "ZEVOSLMRecordingLength.h"

#include <gtest/gtest.h>

#include <cmath>

// Rounding matters because a product such as 2.3 × 48000 may fall just below the whole number in
// binary, and truncation would then lose a sample. Negative, NaN and infinite products have no
// valid unsigned value, so they give 0.
TEST(SLMRecordingLength, SecondsBecomeSamplesRoundedToNearest)
{
    struct Case {
        double seconds, rate;
        std::uint64_t samples;
    };
    for (const Case& c : {Case {2.3, 48000.0, 110400}, Case {0.5, 44100.0, 22050}, Case {300.0, 48000.0, 14400000},
                          Case {0.1, 44100.0, 4410}, Case {0.0, 48000.0, 0}, Case {-1.0, 48000.0, 0},
                          Case {1.0, 0.0, 0}, Case {std::nan(""), 48000.0, 0}, Case {INFINITY, 48000.0, 0}})
        EXPECT_EQ(ZEVOSLMRecordingLength::samplesFor(c.seconds, c.rate), c.samples) << c.seconds << " s";
}

TEST(SLMRecordingLength, TheBlockThatCrossesTheEndGivesOnlyWhatIsMissing)
{
    ZEVOSLMRecordingLength length;
    length.setSamplesToRecord(1000);
    bool reached = false;
    EXPECT_EQ(length.takeForAudio(512, reached), 512u);
    EXPECT_FALSE(reached);
    // Of the second block only 1000 - 512 = 488 samples are taken, and the same call reports the
    // end. Later blocks get 0 and still report it.
    EXPECT_EQ(length.takeForAudio(512, reached), 488u);
    EXPECT_TRUE(reached);
    EXPECT_EQ(length.audioRecorded(), 1000u);
    EXPECT_EQ(length.takeForAudio(512, reached), 0u);
    EXPECT_TRUE(reached);

    // The history counts on its own: an audio restart leaves it alone.
    length.countForHistory(900);
    length.restartAudio();
    EXPECT_EQ(length.historyCounted(), 900u);
    EXPECT_FALSE(length.historyReached());
    length.countForHistory(100);
    EXPECT_TRUE(length.historyReached());
    // A length shortened below what was counted is reached at once.
    length.restartHistory();
    length.countForHistory(600);
    // The count of 600 is now past the length of 500, so a test for equality would miss the end
    // and an unsigned difference would wrap.
    length.setSamplesToRecord(500);
    EXPECT_TRUE(length.historyReached());
}

TEST(SLMRecordingLength, CountsBeyondThirtyTwoBits)
{
    ZEVOSLMRecordingLength length;
    // Thirty days at 192 kHz are 2592000 × 192000 = 497664000000 samples, over a hundred times
    // what 32 bits hold. The three additions below would wrap a 32-bit counter.
    const std::uint64_t day = ZEVOSLMRecordingLength::samplesFor(86400.0 * 30, 192000.0);
    EXPECT_GT(day, std::uint64_t(UINT32_MAX));
    length.setSamplesToRecord(day);
    for (int i = 0; i < 3; ++i)
        length.countForHistory(std::uint64_t(UINT32_MAX));
    EXPECT_EQ(length.historyCounted(), 3ull * UINT32_MAX);
    EXPECT_FALSE(length.historyReached());
}
