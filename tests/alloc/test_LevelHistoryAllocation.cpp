// The dosimeter's worker path allocates nothing: its channel's sample entry
// once configured, and the history rows its reports append, formatted on
// the stack into the room the history made when it began.

#include "AllocationCounting.h"

#include "TempDir.h"
#include "TestSignals.h"
#include "ZEVODosimeterDataChannel.h"
#include "ZEVOSLMHistory.h"

#include <gtest/gtest.h>

TEST(LevelHistoryAllocation, DoseBlocksAndHistoryRowsAllocateNothing)
{
    const auto x = tsl::test::gaussianNoise<float>(4096, 0.2f, 5);
    ZEVODosimeterDataChannel channel;
    channel.setChannelUnitLabel("Pa");
    channel.setDataBufferLength(4096);
    channel.setChannelSampleRate(48000.0);
    channel.setValidSampleRateSelection(2);
    channel.reset();
    channel.addData(x.data(), 512, 1);

    tsl::test::TempDir dir;
    ZEVOSLMHistory history;
    // 300 s of reports, each 0.1 s.
    history.begin(dir.path() + "/history.txt", std::string(800, 'h'), 3000);
    // The clock's time zone is read once, on the first call.
    (void)ZEVOSLMHistory::timeNow();

    tsl::test::AllocationScope scope;
    for (int report = 0; report < 3000; ++report) {
        channel.addData(x.data(), 480, 1);
        const ZEVODosimeterDataChannel::DoseReadings r = channel.doseReadings();
        const std::string elapsed = channel.elapsedTimeString();
        ASSERT_TRUE(history.appendRow({ZEVOSLMHistory::timeNow(), elapsed}, {r.noiseDose, r.timeWeightedAverage}));
    }
    EXPECT_EQ(scope.count(), 0);
    EXPECT_EQ(history.rows(), 3000u);
    EXPECT_GT(channel.doseReadings().elapsedTime, 29.0);
}
