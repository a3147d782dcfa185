/*
 * Checks a channel that combines two input signals into a work buffer of its own. The arithmetic
 * is tried first through a static function on plain vectors, then through computeBlock, which adds
 * clamping to the buffer length and polarity. The rest concerns archives: a round trip, then
 * hand-written ones that lack the operation, hold a small length or carry damaged values. The
 * buffer length ties these parts together, since no block is computed until it is set, by a call
 * or by decoding.
 */
#include "ZEVOCustomDeviceChannel.h"
#include "ZEVODeviceChannelHandWrittenArchive.h"
#include "ZEVODeviceChannelTestOwner.h"

#include "ArchiveError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Op = ZEVOCustomDeviceChannel::Operation;

// A value that no expected result takes, so an element still holding it was not written.
constexpr float kGuard = -7777.0f;

// A combined channel of an older archive: everything but the operation.
ZEVODeviceChannelHandWrittenArchive::Writer olderCombinedChannel(std::optional<std::int64_t> length)
{
    // Captures by value because the writer runs after this function has returned and its parameter
    // is gone.
    return [=](tsl::KeyedArchiver& a) {
        a.encodeString("OVRA_Element_Name_Key", "Input 3");
        a.encodeInt32("ZEVOHostByteOrderKey", 1);
        a.encodeInt32("ZEVOChannelIndexKey", 3);
        a.encodeBool("ZEVOIsInputChannelKey", true);
        a.encodeString("ZEVOUnitLabelKey", "Default");
        a.encodeString("ZEVOChannelLabelKey", "Input 3");
        a.encodeValue("ZEVOInputChannelsKey", tsl::Dictionary {{"firstChanIndex", 1}, {"secondChanIndex", 0}});
        // The capital N in this key matters: the older-archive test expects the gains 0.5 and 2 to
        // be read back from exactly this spelling.
        a.encodeValue("ZEVOINputChannelGainsKey", tsl::Dictionary {{"firstGain", 0.5f}, {"secondGain", 2.0f}});
        // Without a value the key is left out altogether, which is a different archive from one
        // that stores 0.
        if (length)
            a.encodeInt64("ZEVODataBufferLengthKey", *length);
    };
}

} // namespace

TEST(ZEVOCustomDeviceChannel, NewChannelIsAnInputThatSubtractsWithUnitGains)
{
    ZEVODeviceChannelTestOwner owner;
    ZEVOCustomDeviceChannel channel(&owner, 77, 3);
    EXPECT_EQ(channel.label(), "Input 3");
    EXPECT_TRUE(channel.isInputChannel());
    EXPECT_EQ(channel.containerProperty(), "inputChannels");
    EXPECT_EQ(channel.channelUnitLabel(), "Default");
    EXPECT_EQ(channel.operation(), "-");
    EXPECT_EQ(channel.operationCode(), Op::Difference);
    EXPECT_EQ(channel.firstChanIndex(), 0u);
    EXPECT_EQ(channel.secondChanIndex(), 0u);
    EXPECT_EQ(channel.firstGain(), 1.0f);
    EXPECT_EQ(channel.secondGain(), 1.0f);
    EXPECT_EQ(channel.dataBufferLength(), 0u);
    EXPECT_EQ(channel.inputDataBuffer(), nullptr);

    // Until a length is set there is no buffer at all, only a null pointer.
    channel.setDataBufferLength(16384);
    ASSERT_NE(channel.inputDataBuffer(), nullptr);
    EXPECT_EQ(channel.dataBufferLength(), 16384u);
    EXPECT_EQ(channel.inputDataBuffer()[16383], 0.0f) << "a new buffer holds silence";
}

TEST(ZEVOCustomDeviceChannel, OperationsAreTheThreeMenuTitles)
{
    // The product's title is the multiplication sign in UTF-8, the two bytes C3 97. The whole
    // string has to match: the sign doubled, a letter x or an asterisk gives None.
    const std::vector<std::pair<std::string, Op>> cases {
        {"+", Op::Sum},  {"-", Op::Difference}, {"\xC3\x97", Op::Product},      {"x", Op::None},
        {"*", Op::None}, {"", Op::None},        {"\xC3\x97\xC3\x97", Op::None}, {"plus", Op::None}};
    ZEVODeviceChannelTestOwner owner;
    ZEVOCustomDeviceChannel channel(&owner, 77, 3);
    for (const auto& [text, op] : cases) {
        channel.setOperation(text);
        // Unrecognised text is kept as given, so only operationCode() tells whether it names an
        // operation.
        EXPECT_EQ(channel.operation(), text);
        EXPECT_EQ(channel.operationCode(), op) << text;
    }
}

TEST(ZEVOCustomDeviceChannel, CombinesTwoStridedOperands)
{
    // Operand a interleaved with stride 2, b with stride 3; gains 2 and 3.
    const std::vector<float> a {1, 99, -2, 99, 0.5f, 99, 3, 99};
    // The 99s sit where the strides skip, so reading one would upset a result. The operands used
    // are 1, -2, 0.5, 3 from a and 4, 0.25, -1, 2 from b; the first sum is 2*1 + 3*4 = 14.
    const std::vector<float> b {4, 99, 99, 0.25f, 99, 99, -1, 99, 99, 2, 99, 99};
    struct Case {
        Op op;
        std::vector<float> expected;
    };
    const std::vector<Case> cases {
        {Op::Sum, {14.0f, -3.25f, -2.0f, 12.0f}}, // 2a + 3b
        {Op::Difference, {-10.0f, -4.75f, 4.0f, 0.0f}}, // 2a - 3b
        {Op::Product, {24.0f, -3.0f, -3.0f, 36.0f}}, // 6ab
    };
    for (const Case& c : cases) {
        // One element longer than the count of 4, so a write past the end shows in the guard.
        std::vector<float> out(5, kGuard);
        EXPECT_TRUE(ZEVOCustomDeviceChannel::combine(c.op, 2.0f, a.data(), 2, 3.0f, b.data(), 3, out.data(), 4));
        // Exact comparison works because the operands, gains and results here are binary fractions
        // that a float holds without rounding.
        EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 4), c.expected);
        EXPECT_EQ(out[4], kGuard);
    }
    std::vector<float> out(4, kGuard);
    // None returns false and leaves the output alone instead of clearing it.
    EXPECT_FALSE(ZEVOCustomDeviceChannel::combine(Op::None, 2.0f, a.data(), 2, 3.0f, b.data(), 3, out.data(), 4));
    EXPECT_EQ(out, std::vector<float>(4, kGuard));
}

TEST(ZEVOCustomDeviceChannel, BlockIsClampedToTheBufferAndNegatedWhenInverted)
{
    ZEVODeviceChannelTestOwner owner;
    ZEVOCustomDeviceChannel channel(&owner, 77, 3);
    const std::vector<float> a {1, 2, 3, 4, 5, 6};
    const std::vector<float> b {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};

    EXPECT_EQ(channel.computeBlock(a.data(), 1, b.data(), 1, 6), 0) << "no work buffer";

    // Shorter than the 6 frames offered below, so the block has to stop at 4.
    channel.setDataBufferLength(4);
    channel.setOperation("+");
    ASSERT_EQ(channel.computeBlock(a.data(), 1, b.data(), 1, 6), 4);
    // This pointer is read again after later blocks, which holds only while the buffer length is
    // not changed in between.
    const float* out = channel.inputDataBuffer();
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float> {1.5f, 2.5f, 3.5f, 4.5f}));

    channel.setInvertPolarity(true);
    // Only two frames are asked for: 1.5 and 2.5 are computed anew and negated, while 3.5 and 4.5
    // remain from the block before.
    ASSERT_EQ(channel.computeBlock(a.data(), 1, b.data(), 1, 2), 2);
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float> {-1.5f, -2.5f, 3.5f, 4.5f}));

    // An operation that is none of the three leaves the last block as it is,
    // not negated once more.
    channel.setOperation("/");
    // The result is the clamped frame count even though nothing was computed, so it does not tell
    // whether the operation was a known one.
    EXPECT_EQ(channel.computeBlock(a.data(), 1, b.data(), 1, 4), 4);
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float> {-1.5f, -2.5f, 3.5f, 4.5f}));
    EXPECT_EQ(channel.computeBlock(a.data(), 1, b.data(), 1, -1), 0);
}

TEST(ZEVOCustomDeviceChannel, RoundTripKeepsOperandsGainsLengthAndOperation)
{
    ZEVODeviceChannelTestOwner owner;
    ZEVOCustomDeviceChannel channel(&owner, 77, 3);
    channel.setFirstChanIndex(1);
    channel.setSecondChanIndex(4);
    channel.setFirstGain(0.5f);
    channel.setSecondGain(-2.25f);
    // Above 16384, the minimum seen in the older-archive test, so a raised length cannot pass for
    // the stored one.
    channel.setDataBufferLength(20000);
    channel.setOperation("\xC3\x97");
    channel.setChannelUnitLabel("Pa");

    const auto copy = roundTrip<ZEVOCustomDeviceChannel>(channel);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->archiveClassName(), "ZEVOCustomDeviceChannel");
    EXPECT_EQ(copy->firstChanIndex(), 1u);
    EXPECT_EQ(copy->secondChanIndex(), 4u);
    EXPECT_EQ(copy->firstGain(), 0.5f);
    EXPECT_EQ(copy->secondGain(), -2.25f);
    EXPECT_EQ(copy->dataBufferLength(), 20000u);
    EXPECT_EQ(copy->operation(), "\xC3\x97");
    EXPECT_EQ(copy->operationCode(), Op::Product);
    EXPECT_EQ(copy->chanIndex(), 3u);
    EXPECT_EQ(copy->channelUnitLabel(), "Pa");

    // Read as a plain device channel, it is still the combined kind.
    const auto asChannel = roundTrip<ZEVODeviceChannel>(channel);
    // The concrete class survives although the caller asks only for the base.
    EXPECT_NE(dynamic_cast<ZEVOCustomDeviceChannel*>(asChannel.get()), nullptr);
}

TEST(ZEVOCustomDeviceChannel, OlderArchiveComputesTheDifferenceIntoAFullSizedBuffer)
{
    struct Case {
        std::optional<std::int64_t> length;
        std::uint64_t expected;
    };
    // A missing length and 512 both come out as 16384 while 32768 is kept: decoding applies a
    // minimum, not a fixed size.
    for (const Case& c : {Case {std::nullopt, 16384}, Case {512, 16384}, Case {16384, 16384}, Case {32768, 32768}}) {
        SCOPED_TRACE(c.expected);
        const auto channel = decodeChannel<ZEVOCustomDeviceChannel>(
            ZEVODeviceChannelHandWrittenArchive("ZEVOCustomDeviceChannel", olderCombinedChannel(c.length)).data());
        EXPECT_EQ(channel->operation(), "-");
        EXPECT_EQ(channel->operationCode(), Op::Difference);
        EXPECT_EQ(channel->firstChanIndex(), 1u);
        EXPECT_EQ(channel->secondChanIndex(), 0u);
        EXPECT_EQ(channel->firstGain(), 0.5f);
        EXPECT_EQ(channel->secondGain(), 2.0f);
        EXPECT_EQ(channel->dataBufferLength(), c.expected);
    }

    // A full block of the device fits and computes.
    const auto channel = decodeChannel<ZEVOCustomDeviceChannel>(
        ZEVODeviceChannelHandWrittenArchive("ZEVOCustomDeviceChannel", olderCombinedChannel(0)).data());
    // The stored length 0 is raised to 16384 as well, so the whole block is taken and nothing is
    // clamped away.
    const std::vector<float> a(16384, 4.0f), b(16384, 1.0f);
    EXPECT_EQ(channel->computeBlock(a.data(), 1, b.data(), 1, 16384), 16384);
    EXPECT_EQ(channel->inputDataBuffer()[16383], 0.0f); // 0.5 * 4 - 2 * 1
}

TEST(ZEVOCustomDeviceChannel, DamagedOperandsOrLengthAreAnArchiveError)
{
    // A negative length and one of 2^40 are refused. The cast comes before the shift because 1 <<
    // 40 would overflow an int.
    const std::vector<ZEVODeviceChannelHandWrittenArchive::Writer> damaged {
        olderCombinedChannel(-1),
        olderCombinedChannel(std::int64_t(1) << 40),
        [](tsl::KeyedArchiver& a) {
            // Starts from contents that decode and then writes one key again, so the damaged value
            // alone accounts for the error.
            olderCombinedChannel(16384)(a);
            a.encodeValue("ZEVOInputChannelsKey", tsl::Dictionary {{"firstChanIndex", -3}});
        },
        [](tsl::KeyedArchiver& a) {
            olderCombinedChannel(16384)(a);
            a.encodeValue("ZEVOINputChannelGainsKey", tsl::Dictionary {{"firstGain", "loud"}});
        },
    };
    for (std::size_t i = 0; i < damaged.size(); ++i)
        EXPECT_THROW(decodeChannel<ZEVOCustomDeviceChannel>(
                         ZEVODeviceChannelHandWrittenArchive("ZEVOCustomDeviceChannel", damaged[i]).data()),
                     tsl::ArchiveError)
            << i;
}
