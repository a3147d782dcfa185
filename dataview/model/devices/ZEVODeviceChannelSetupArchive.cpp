// The device archive inside a project file.

#include "ZEVODeviceChannelSetup.h"

#include "ArchiveClassRegistry.h"
#include "ArchiveError.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ZEVOCalibrationLevels.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceIOEngine.h"

#include <array>
#include <cmath>
#include <cstring>

namespace {

// These strings are the names under which the values lie in saved archives, and encode and decode
// share them. A changed string would no longer find the value in archives written before the
// change.
const char* const kDeviceIDKey = "ZEVODeviceIDKey";
const char* const kDeviceUserNameKey = "ZEVODeviceUserNameKey";
const char* const kDeviceInputNameKey = "ZEVODeviceInputNameKey";
const char* const kDeviceUIDKey = "ZEVODeviceUIDKey";
const char* const kDeviceModelUIDKey = "ZEVODeviceModelUIDKey";
const char* const kInputChannelsKey = "ZEVOInputChannelsKey";
const char* const kOutputChannelsKey = "ZEVOOutputChannelsKey";
const char* const kMasterInputChannelKey = "ZEVOMasterInputChannelKey";
const char* const kMasterOutputChannelKey = "ZEVOMasterOutputChannelKey";
const char* const kInputCalibrationLevelKey = "ZEVOInputCalibrationLevelKey";
const char* const kOutputCalibrationLevelKey = "ZEVOOutputCalibrationLevelKey";
const char* const kInputSensitivityKey = "ZEVOInputSensitivityKey";
const char* const kOutputSensitivityKey = "ZEVOOutputSensitivityKey";
const char* const kDefaultUnitsSelectionKey = "ZEVODefaultUnitsSelectionKey";
const char* const kDeviceUnitLabelKey = "ZEVODeviceUnitLabelKey";
const char* const kNominalSampleRateKey = "ZEVONominalSampleRateKey";
const char* const kDeviceIOBufferSizeKey = "ZEVODeviceIOBufferSizeKey";
const char* const kInputSourceSelectionKey = "ZEVOInputSourceSelectionKey";
const char* const kOutputSourceSelectionKey = "ZEVOOutputSourceSelectionKey";
const char* const kIOStreamFormatSelectionKey = "ZEVOIOStreamFormatSelectionKey";
const char* const kDeviceIsRunningKey = "ZEVODeviceIsRunningKey";

// The constructor of this namespace-scope object does the registering, so no function has to be
// called. The string is the one archiveClassName() returns, and the two must change together.
const tsl::ArchiveClassRegistration<ZEVODeviceChannelSetup> registration("ZEVODeviceChannelSetup");

// Being noreturn, it can end a branch in a function that returns a value. decode assigns members
// as it goes, so those already read keep their new values when this throws.
[[noreturn]] void fail(const std::string& what) { throw tsl::ArchiveError("ZEVODeviceChannelSetup: " + what); }

// A pair of doubles as two 32-bit floats in host order.
tsl::Data floatPair(const std::array<double, 2>& pair)
{
    // Narrowing to float costs precision: 0.1 comes back from an archive as about 0.100000001.
    const float values[2] = {static_cast<float>(pair[0]), static_cast<float>(pair[1])};
    tsl::Data data(sizeof values);
    std::memcpy(data.data(), values, sizeof values);
    return data;
}

// The inverse of floatPair. Fewer than 8 bytes is an error, while bytes after the eighth are
// ignored.
std::array<double, 2> decodeFloatPair(const tsl::KeyedUnarchiver& unarchiver, const char* key, bool swap)
{
    const tsl::Data data = unarchiver.decodeData(key);
    if (data.size() < 2 * sizeof(std::uint32_t))
        fail(std::string(key) + " holds " + std::to_string(data.size()) + " bytes instead of 8");
    std::array<double, 2> pair {};
    for (int i = 0; i < 2; ++i) {
        std::uint32_t word;
        std::memcpy(&word, data.data() + i * sizeof word, sizeof word);
        // The bytes are turned round while they are still an integer, because a reversed pattern
        // held in a float could be a NaN whose bits change on copying. For 1.0 the swapped word
        // 0x0000803F becomes 0x3F800000 again.
        if (swap)
            word = __builtin_bswap32(word);
        float value;
        std::memcpy(&value, &word, sizeof value);
        pair[i] = value;
    }
    return pair;
}

// A stored pair whose value is no level or sensitivity (not finite, not
// above zero) keeps the default in its place, as the calibration window
// refuses it.
std::array<double, 2> usablePair(const std::array<double, 2>& stored, const std::array<double, 2>& fallback)
{
    std::array<double, 2> pair = stored;
    // Each element is judged by itself: a stored {0.0, 2.0} with the fallback {1.0, 1.0} gives
    // {1.0, 2.0}.
    for (std::size_t i = 0; i < pair.size(); ++i)
        if (!ZEVOCalibrationLevels::isUsableLevel(pair[i]))
            pair[i] = fallback[i];
    return pair;
}

// The fallback serves an absent key only; a value that is present but outside low to high throws.
// Both bounds must fit in 32 bits, or the cast at the end could change the value.
std::int32_t decodeInt32In(const tsl::KeyedUnarchiver& unarchiver, const char* key, std::int64_t low, std::int64_t high,
                           std::int32_t fallback)
{
    if (!unarchiver.containsKey(key))
        return fallback;
    // Read at 64 bits so that the range is checked before narrowing. Otherwise 4294967296 would
    // pass as 0.
    const std::int64_t value = unarchiver.decodeInt64(key);
    if (value < low || value > high)
        fail(std::string(key) + " is out of range");
    return static_cast<std::int32_t>(value);
}

} // namespace

std::string ZEVODeviceChannelSetup::archiveClassName() const { return "ZEVODeviceChannelSetup"; }

void ZEVODeviceChannelSetup::encode(tsl::KeyedArchiver& archiver) const
{
    OVRAElement::encode(archiver);
    // The four float pairs below are raw bytes in host order, so the archive has to record that
    // order for decode to know whether to swap them.
    archiver.encodeHostByteOrder();
    archiver.encodeApplicationVersion();
    archiver.encodeInt64(kDeviceIDKey, deviceID_);
    archiver.encodeString(kDeviceUserNameKey, deviceName_);
    archiver.encodeString(kDeviceInputNameKey, deviceInputName_);
    archiver.encodeString(kDeviceUIDKey, deviceUID_);
    // An empty model UID leaves the key out, so decode also meets archives without it.
    if (!deviceModelUID_.empty())
        archiver.encodeString(kDeviceModelUIDKey, deviceModelUID_);
    archiver.encodeObjectArray(kInputChannelsKey, inputs_);
    archiver.encodeObjectArray(kOutputChannelsKey, outputs_);
    // get() only lends the master channel to the archiver; this object goes on owning it.
    archiver.encodeObject(kMasterInputChannelKey, masterInput_.get());
    archiver.encodeObject(kMasterOutputChannelKey, masterOutput_.get());
    archiver.encodeData(kInputCalibrationLevelKey, floatPair(inputCalLevel_));
    archiver.encodeData(kOutputCalibrationLevelKey, floatPair(outputCalLevel_));
    archiver.encodeData(kInputSensitivityKey, floatPair(inputSensitivity_));
    archiver.encodeData(kOutputSensitivityKey, floatPair(outputSensitivity_));
    archiver.encodeInt64(kDefaultUnitsSelectionKey, unitsIndex_);
    archiver.encodeString(kDeviceUnitLabelKey, deviceUnitLabel_);
    // The hardware's settings at this moment; an unbound device writes the
    // last ones it knew.
    archiver.encodeDouble(kNominalSampleRateKey, readNominalSampleRate());
    archiver.encodeInt64(kDeviceIOBufferSizeKey, readIOBufferSize());
    archiver.encodeInt64(kInputSourceSelectionKey, readSourceSelection(tsl::kAudioScopeInput, inputSourceSelection_));
    archiver.encodeInt64(kOutputSourceSelectionKey,
                         readSourceSelection(tsl::kAudioScopeOutput, outputSourceSelection_));
    archiver.encodeInt64(kIOStreamFormatSelectionKey, streamFormatSelection_);
    archiver.encodeBool(kDeviceIsRunningKey, running_);
}

void ZEVODeviceChannelSetup::decode(tsl::KeyedUnarchiver& unarchiver)
{
    OVRAElement::decode(unarchiver);
    // Placed after the base class has decoded, so that this call has the last word on the
    // container.
    setContainer(nullptr, "devices");
    deviceName_ = unarchiver.decodeString(kDeviceUserNameKey);
    deviceInputName_ = unarchiver.decodeString(kDeviceInputNameKey);
    deviceUID_ = unarchiver.decodeString(kDeviceUIDKey);
    deviceModelUID_ = unarchiver.decodeString(kDeviceModelUIDKey);

    // Both lists are decoded into locals, so a missing channel throws while inputs_ and outputs_
    // still hold their previous contents.
    auto inputs = unarchiver.decodeOwnedObjectArray<ZEVODeviceChannel>(kInputChannelsKey);
    auto outputs = unarchiver.decodeOwnedObjectArray<ZEVODeviceChannel>(kOutputChannelsKey);
    for (const auto* list : {&inputs, &outputs}) {
        // Code that walks the lists, such as saveDefaultConfiguration, dereferences each channel
        // without a null check, so a null must not get into them.
        for (const auto& channel : *list) {
            if (!channel)
                fail("a channel of the device is missing");
        }
    }
    {
        // The braces keep the hold to the two moves, which also destroy the previous channels. The
        // slower decoding stays outside it.
        const ZEVODeviceIOEngine::DeliveryHold hold = engine_->holdDelivery();
        inputs_ = std::move(inputs);
        outputs_ = std::move(outputs);
    }
    masterInput_ = unarchiver.decodeOwnedObject<ZEVODeviceChannel>(kMasterInputChannelKey);
    masterOutput_ = unarchiver.decodeOwnedObject<ZEVODeviceChannel>(kMasterOutputChannelKey);
    // A successful decode leaves both masters non-null. The replacements differ in the last
    // argument, true for the input and false for the output.
    if (!masterInput_)
        masterInput_ = std::make_unique<ZEVODeviceChannel>(this, 0, 0, true);
    if (!masterOutput_)
        masterOutput_ = std::make_unique<ZEVODeviceChannel>(this, 0, 0, false);

    const bool swap = unarchiver.byteOrderSwapped();
    // The member's present value is the fallback, so an unusable stored element leaves what the
    // object held before decoding.
    inputCalLevel_ = usablePair(decodeFloatPair(unarchiver, kInputCalibrationLevelKey, swap), inputCalLevel_);
    outputCalLevel_ = usablePair(decodeFloatPair(unarchiver, kOutputCalibrationLevelKey, swap), outputCalLevel_);
    inputSensitivity_ = usablePair(decodeFloatPair(unarchiver, kInputSensitivityKey, swap), inputSensitivity_);
    outputSensitivity_ = usablePair(decodeFloatPair(unarchiver, kOutputSensitivityKey, swap), outputSensitivity_);

    // The limits 0 and 1 also make the cast to unsigned lossless; a stored 2 ends the decoding
    // with an error.
    unitsIndex_ = static_cast<std::uint32_t>(decodeInt32In(unarchiver, kDefaultUnitsSelectionKey, 0, 1, 0));
    setDeviceUnitLabel(unarchiver.decodeString(kDeviceUnitLabelKey));

    // A rate no device offers is none (the device's own is read); whether
    // the device offers the stored rate and buffer size is asked when the
    // device is found again.
    const double rate = unarchiver.decodeDouble(kNominalSampleRateKey);
    // NaN, infinity, zero, negative and too high rates become 0.0 without an error, whereas a
    // buffer size out of range throws.
    nominalSampleRate_ = std::isfinite(rate) && rate > 0.0 && rate <= kZEVOHighestSampleRate ? rate : 0.0;
    const std::int64_t bufferSize = unarchiver.decodeInt64(kDeviceIOBufferSizeKey);
    if (bufferSize < 0 || bufferSize > std::int64_t(UINT32_MAX))
        fail(std::string(kDeviceIOBufferSizeKey) + " is out of range");
    // Relaxed order makes the store atomic but publishes nothing else: a thread that sees the new
    // size cannot conclude that the other members are decoded.
    deviceIOBufferSize_.store(static_cast<std::uint32_t>(bufferSize), std::memory_order_relaxed);
    // The limits span all of int32, so they only guard the narrowing, and negative selections are
    // accepted. An absent key gives -1.
    inputSourceSelection_ = decodeInt32In(unarchiver, kInputSourceSelectionKey, INT32_MIN, INT32_MAX, -1);
    outputSourceSelection_ = decodeInt32In(unarchiver, kOutputSourceSelectionKey, INT32_MIN, INT32_MAX, -1);
    streamFormatSelection_ = decodeInt32In(unarchiver, kIOStreamFormatSelectionKey, INT32_MIN, INT32_MAX, -1);
    running_ = unarchiver.decodeBool(kDeviceIsRunningKey);

    // Derived rather than stored, so it must follow the decoding of deviceInputName_. The
    // comparison is exact, and a difference in case gives false.
    supportsFactoryCalibration_ =
        deviceInputName_ == "333D01" || deviceInputName_ == "UMIK-1" || deviceInputName_ == "UMM-6";
}
