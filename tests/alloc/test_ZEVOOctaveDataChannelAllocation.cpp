// The octave-band channel's sample entry allocates nothing once its bank is
// built: every band set, each kind of time weighting, short blocks and one
// of the buffer's whole length, which runs the bank twice.

#include "AllocationCounting.h"

#include "TestSignals.h"
#include "ZEVOOctaveDataChannel.h"

#include <gtest/gtest.h>

TEST(OctaveChannelAllocation, FeedingBlocksAllocatesNothing)
{
    const auto x = tsl::test::gaussianNoise<float>(8192, 0.2f, 9);
    for (uint32_t bandwidth : {ZEVOOctaveDataChannel::Octave, ZEVOOctaveDataChannel::ThirdOctave})
        for (bool extended : {false, true})
            for (uint32_t weighting : {ZEVOSLMDataChannel::Fast, ZEVOSLMDataChannel::Impulse}) {
                SCOPED_TRACE(testing::Message() << bandwidth << " " << extended << " " << weighting);
                ZEVOOctaveDataChannel channel;
                channel.setChannelUnitLabel("Pa");
                channel.setDataBufferLength(8192);
                channel.setChannelSampleRate(192000.0);
                channel.setValidSampleRateSelection(6);
                channel.setFrequencyWeightingSelection(ZEVOSLMDataChannel::AWeighting);
                channel.setTimeWeighting(weighting);
                channel.setComputeExtendedLowFrequencies(extended);
                channel.setBandwidth(bandwidth);
                channel.configureBandPassFilters();
                channel.reset();
                tsl::test::AllocationScope scope;
                for (int round = 0; round < 20; ++round)
                    channel.addData(x.data(), 512, 1);
                channel.addData(x.data(), 8192, 1);
                EXPECT_EQ(scope.count(), 0);
                EXPECT_TRUE(channel.bandReadings(0).has_value());
            }
}
