/*
 * Checks that a response's data store takes its length from its byte count, four bytes to a float
 * sample with a remainder dropped, so 10 bytes count as 2 samples.
 */
#include "ZEVORoomImpulseResponse.h"

#include <gtest/gtest.h>

TEST(ZEVODataStore, LengthFollowsTheBytesInWholeSamples)
{
    ZEVORoomImpulseResponse response;
    ZEVODataStore& store = response.responseData();
    EXPECT_EQ(store.dataLength(), 0);
    EXPECT_EQ(response.nominalSampleRate(), 0.0);
    store.dsData().resize(10);
    EXPECT_EQ(store.dataLength(), 2);
    store.setDsData(std::vector<std::byte>(40));
    EXPECT_EQ(store.dataLength(), 10);
    const float values[] = {1.5f, -2.0f, 0.25f};
    store.setSamples(values, 3);
    ASSERT_EQ(store.dataLength(), 3);
    EXPECT_EQ(store.samples()[1], -2.0f);
}
