/*
 * Computes a virtual input channel from two operand sample streams and archives its settings.
 * Setters store operand positions, gains and the operation as atomics; computeBlock() loads them
 * once for each block, lets combine() fill the work buffer and then applies the polarity. The
 * buffer has to be sized first, since computeBlock() never grows it and delivers no frames while
 * it is empty. encode() and decode() handle the base class part before their own keys, and
 * decode() checks archived numbers before they reach the setters.
 */
#include "ZEVOCustomDeviceChannel.h"

#include "ArchiveClassRegistry.h"
#include "ArchiveError.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"

#include <algorithm>

namespace {

const char* const kInputChannelsKey = "ZEVOInputChannelsKey";
// The capital N is part of the stored key; another spelling would no longer match gains already
// archived.
const char* const kInputChannelGainsKey = "ZEVOINputChannelGainsKey";
const char* const kDataBufferLengthKey = "ZEVODataBufferLengthKey";
// Older archives lack it; their channels compute the default difference.
const char* const kOperationKey = "ZEVOCustomChannelOperationKey";
const char* const kFirstIndex = "firstChanIndex";
const char* const kSecondIndex = "secondChanIndex";
const char* const kFirstGain = "firstGain";
const char* const kSecondGain = "secondGain";

// Far beyond any block a device delivers; a longer one is a damaged file.
constexpr std::int64_t kLongestDecodedBuffer = std::int64_t(1) << 24;

const tsl::ArchiveClassRegistration<ZEVOCustomDeviceChannel> registration("ZEVOCustomDeviceChannel");

[[noreturn]] void fail(const std::string& what) { throw tsl::ArchiveError("ZEVOCustomDeviceChannel: " + what); }

// Answers a pointer into map, or nullptr when the name is absent, so the dictionary must outlive
// the result. A value of another type throws instead of counting as absent.
const tsl::Value* entry(const tsl::Dictionary& map, const char* name, const char* key)
{
    const auto it = map.find(name);
    if (it == map.end())
        return nullptr;
    if (!it->second.isNumber())
        fail(std::string(name) + " in " + key + " is not a number");
    return &it->second;
}

std::uint64_t decodePosition(const tsl::Dictionary& map, const char* name)
{
    const tsl::Value* value = entry(map, name, kInputChannelsKey);
    // A missing position selects the device's first hardware input.
    if (!value)
        return 0;
    const std::int64_t position = value->toInt();
    // Checked while still signed: after the cast, -1 would turn into a huge position.
    if (position < 0 || position > std::int64_t(UINT32_MAX))
        fail(std::string(name) + " in " + kInputChannelsKey + " is out of range");
    return static_cast<std::uint64_t>(position);
}

// A missing gain keeps the gain of a new channel, so that the operand counts.
float decodeGain(const tsl::Dictionary& map, const char* name)
{
    // Only an absent entry yields 1; an archived 0 stays 0 and silences its operand.
    const tsl::Value* value = entry(map, name, kInputChannelGainsKey);
    return value ? static_cast<float>(value->toDouble()) : 1.0f;
}

} // namespace

ZEVOCustomDeviceChannel::ZEVOCustomDeviceChannel(ZEVODeviceChannelOwner* parent, std::uint32_t deviceID,
                                                 std::uint32_t index)
    : ZEVODeviceChannel(parent, deviceID, index, true)
{
}

ZEVOCustomDeviceChannel::ZEVOCustomDeviceChannel(tsl::DecodeTag tag) : ZEVODeviceChannel(tag) {}

ZEVOCustomDeviceChannel::~ZEVOCustomDeviceChannel() = default;

// The match is exact and by bytes: "×" is a two-byte UTF-8 string, so a plain "x" or "*" gives
// None.
ZEVOCustomDeviceChannel::Operation ZEVOCustomDeviceChannel::operationForString(const std::string& operation)
{
    if (operation == kSum)
        return Operation::Sum;
    if (operation == kDifference)
        return Operation::Difference;
    if (operation == kProduct)
        return Operation::Product;
    return Operation::None;
}

void ZEVOCustomDeviceChannel::setOperation(const std::string& operation)
{
    // The text is kept as given, so that encode() writes back even an unknown operation. The
    // worker must read only the atomic code, because the string is not guarded.
    operationText_ = operation;
    operationCode_.store(operationForString(operation), std::memory_order_relaxed);
}

// assign() clears the samples even when the length stays the same and may move the storage, so a
// pointer taken from inputDataBuffer() before the call must be fetched again.
void ZEVOCustomDeviceChannel::setDataBufferLength(std::uint64_t length) { buffer_.assign(length, 0.0f); }

bool ZEVOCustomDeviceChannel::combine(Operation operation, float g1, const float* a, int strideA, float g2,
                                      const float* b, int strideB, float* out, int frames)
{
    // Operands are read at k times their stride, while out is filled densely: with stride 2, frame
    // 3 reads a[6] and writes out[3]. For a = 0.8, b = 0.1, g1 = 0.5 and g2 = 2 the sum is 0.6,
    // the difference 0.2 and the product 0.08.
    switch (operation) {
    case Operation::Sum:
        for (int k = 0; k < frames; ++k)
            out[k] = g1 * a[k * strideA] + g2 * b[k * strideB];
        return true;
    case Operation::Difference:
        for (int k = 0; k < frames; ++k)
            out[k] = g1 * a[k * strideA] - g2 * b[k * strideB];
        return true;
    case Operation::Product:
        for (int k = 0; k < frames; ++k)
            out[k] = ((a[k * strideA] * g1) * g2) * b[k * strideB];
        return true;
    case Operation::None: break;
    }
    return false;
}

int ZEVOCustomDeviceChannel::computeBlock(const float* a, int strideA, const float* b, int strideB, int frames)
{
    // Negative counts are raised to 0 before the unsigned comparison, where -1 would otherwise
    // pass as a huge number and select the whole buffer. With 16384 samples, 512 frames give 512,
    // 20000 give 16384 and -1 gives 0.
    const int n = static_cast<int>(std::min<std::uint64_t>(std::max(frames, 0), buffer_.size()));
    float* out = buffer_.data();
    // An unknown operation leaves the previous block, not negated again.
    if (combine(operationCode(), firstGain(), a, strideA, secondGain(), b, strideB, out, n) && invertPolarity()) {
        for (int k = 0; k < n; ++k)
            out[k] = -out[k];
    }
    return n;
}

std::string ZEVOCustomDeviceChannel::archiveClassName() const { return "ZEVOCustomDeviceChannel"; }

void ZEVOCustomDeviceChannel::encode(tsl::KeyedArchiver& archiver) const
{
    ZEVODeviceChannel::encode(archiver);
    tsl::Dictionary positions;
    positions[kFirstIndex] = tsl::Value(static_cast<long long>(firstChanIndex()));
    positions[kSecondIndex] = tsl::Value(static_cast<long long>(secondChanIndex()));
    archiver.encodeValue(kInputChannelsKey, tsl::Value(std::move(positions)));
    tsl::Dictionary gains;
    gains[kFirstGain] = tsl::Value(firstGain());
    gains[kSecondGain] = tsl::Value(secondGain());
    archiver.encodeValue(kInputChannelGainsKey, tsl::Value(std::move(gains)));
    // Only the length is archived, not the samples; decode() starts with a zeroed buffer.
    archiver.encodeInt64(kDataBufferLengthKey, static_cast<std::int64_t>(dataBufferLength()));
    archiver.encodeString(kOperationKey, operationText_);
}

void ZEVOCustomDeviceChannel::decode(tsl::KeyedUnarchiver& unarchiver)
{
    ZEVODeviceChannel::decode(unarchiver);
    const tsl::Dictionary positions = unarchiver.decodeDictionary(kInputChannelsKey);
    setFirstChanIndex(decodePosition(positions, kFirstIndex));
    setSecondChanIndex(decodePosition(positions, kSecondIndex));
    const tsl::Dictionary gains = unarchiver.decodeDictionary(kInputChannelGainsKey);
    setFirstGain(decodeGain(gains, kFirstGain));
    setSecondGain(decodeGain(gains, kSecondGain));

    const std::int64_t length = unarchiver.decodeInt64(kDataBufferLengthKey);
    // The range is checked before the unsigned cast and the allocation. A length of 4096 is then
    // raised to 16384, 20000 is kept, and 16777217 is refused.
    if (length < 0 || length > kLongestDecodedBuffer)
        fail(std::string(kDataBufferLengthKey) + " is out of range");
    // Shorter buffers (0 when the key is missing) could not take a full block.
    setDataBufferLength(std::max<std::uint64_t>(static_cast<std::uint64_t>(length), kLargestBlock));

    // Only a missing key selects the difference; an archived string that names no operation is
    // kept and computes nothing.
    setOperation(unarchiver.containsKey(kOperationKey) ? unarchiver.decodeString(kOperationKey) : kDifference);
}
