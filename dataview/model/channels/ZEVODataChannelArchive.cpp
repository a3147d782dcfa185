// Capture and keyed archiving of ZEVODataChannel.

#include "ZEVODataChannel.h"

#include "ArchiveClassRegistry.h"
#include "ArchiveError.h"
#include "FieldTable.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ZEVODataChannelClient.h"
#include "ZEVODataProtocols.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

namespace {

const char* const kCaptureDateKey = "ZEVODataCaptureDateKey";
const char* const kCaptureTimeKey = "ZEVODataCaptureTimeKey";
const char* const kChannelNameKey = "ZEVOChannelNameKey";
const char* const kUnitLabelKey = "ZEVOUnitLabelKey";
const char* const kDeviceNameKey = "ZEVODeviceNameKey";
const char* const kDeviceUniqueIDKey = "ZEVODeviceUniqueIDKey";
const char* const kDeviceUnitLabelKey = "ZEVODeviceUnitLabelKey";
const char* const kViewControllerKey = "ZEVOViewControllerKey";
const char* const kChannelIsRunningKey = "ZEVOChannelIsRunningKey";
const char* const kDrawChannelKey = "ZEVODrawChannelKey";
const char* const kDataBufferLengthKey = "ZEVODataBufferLengthKey";
const char* const kNoValidDataInBufferKey = "ZEVONoValidDataInBufferKey";
const char* const kMinDataBufferLengthKey = "ZEVOMinDataBufferLengthKey";
const char* const kDisplayBufferLengthKey = "ZEVODisplayBufferLengthKey";
const char* const kDisplayBufferOffsetKey = "ZEVODisplayBufferOffsetKey";
const char* const kAvailableBufferLengthKey = "ZEVOAvailableBufferLengthKey";
const char* const kAvailableOffsetBufferLengthKey = "ZEVOAvailableOffsetBufferLengthKey";
const char* const kBufferOverlapLengthKey = "ZEVOBufferOverlapLengthKey";
const char* const kNumSamplesInDisplayBuffKey = "ZEVONumSamplesInDisplayBuffKey";
const char* const kLastNumSamplesInDisplayBuffKey = "ZEVOLastNumSamplesInDisplayBuffKey";
const char* const kFullBufferKey = "ZEVOFullBufferKey";
const char* const kChannelIsLiveKey = "ZEVOChannelIsLiveKey";
const char* const kBufferIsPingKey = "ZEVOBufferIsPingKey";
const char* const kPingDataBufferKey = "ZEVOPingDataBufferKey";
const char* const kPongDataBufferKey = "ZEVOPongDataBufferKey";
const char* const kPeakValuesKey = "ZEVOPeakValuesKey";
const char* const kChannelIndexKey = "ZEVOChannelIndexKey";
const char* const kMeanKey = "ZEVOMeanKey";
const char* const kVarianceKey = "ZEVOVarianceKey";
const char* const kStandardDeviationKey = "ZEVOStandardDeviationKey";
const char* const kNominalSampleRateKey = "ZEVONominalSampleRateKey";
const char* const kChannelPeriodKey = "ZEVOChannelPeriodKey";
const char* const kChannelSensitivityKey = "ZEVOChannelSensitivityKey";
const char* const kTransducerSensitivityKey = "ZEVOTransducerSensitivityKey";
const char* const kAutoscaleKey = "ZEVOAutoscaleKey";
const char* const kVerticalScaleSelectionKey = "ZEVOVerticalScaleSelectionKey";
const char* const kVerticalScaleFactorKey = "ZEVOVerticalScaleFactorKey";
const char* const kVerticalOffsetKey = "ZEVOVerticalOffsetKey";
const char* const kHorizontalScaleSelectionKey = "ZEVOHorizontalScaleSelectionKey";
const char* const kHorizontalScaleFactorKey = "ZEVOHorizontalScaleFactorKey";
const char* const kHorizontalOffsetKey = "ZEVOHorizontalOffsetKey";
const char* const kDBReferenceKey = "ZEVODBReferenceKey";
const char* const kTriggerIndexKey = "ZEVOTriggerIndexKey";

// Far above any device's I/O buffer (the device input store holds 16384
// frames a channel).
constexpr std::int64_t kLargestDeviceBuffer = 1 << 20;
// A scale or offset of the display: of a size a screen can take.
constexpr double kLargestDisplayNumber = 1e12;

const tsl::ArchiveClassRegistration<ZEVODataChannel> registration("ZEVODataChannel");

std::string formatLocalTime(ZEVODataChannel::Clock::time_point when, const char* format)
{
    const std::time_t t = ZEVODataChannel::Clock::to_time_t(when);
    std::tm local {};
    localtime_r(&t, &local);
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::put_time(&local, format);
    return text.str();
}

[[noreturn]] void fail(const std::string& message) { throw tsl::ArchiveError("ZEVODataChannel: " + message); }

} // namespace

// ---- capture -------------------------------------------------------------

std::unique_ptr<ZEVODataChannel> ZEVODataChannel::copyAt(Clock::time_point when) const
{
    std::unique_ptr<ZEVODataChannel> copy = makeChannelOfSameClass();
    copyStateInto(*copy, when);
    return copy;
}

bool ZEVODataChannel::hasCompleteData() const
{
    std::lock_guard lock(dataBufferLock_);
    return fullBuffer_ || !awaitingCompleteBlock_;
}

std::unique_ptr<ZEVODataChannel> ZEVODataChannel::makeChannelOfSameClass() const
{
    return std::make_unique<ZEVODataChannel>(viewController_, channelIndex_);
}

void ZEVODataChannel::copyStateInto(ZEVODataChannel& copy, Clock::time_point when) const
{
    // The whole state under the lock, so that a block arriving meanwhile
    // cannot tear it.
    std::lock_guard lock(dataBufferLock_);
    copy.setSourceChannel(sourceChannel_);
    copy.inputLosses_.keepCaptured(inputLosses());
    copy.setContainer(container(), containerProperty());
    copy.setMinDataBufferLength(minDataBufferLength_);
    copy.setDataBufferLength(dataBufferLength_);

    labelFields().copy(*this, copy);
    stateFields().copy(*this, copy);
    copy.captureDate_ = formatLocalTime(when, "%A, %B %d, %Y");
    copy.captureTime_ = formatLocalTime(when, "%I:%M:%S %p");
    copy.setLabel(isLive_ ? label_ + " " + formatLocalTime(when, "%I:%M:%S %p") : label_);
    copy.setIsLive(false);
    copy.isReadyForDisplay_ = true;

    copy.positivePeakLevel_ = positivePeakLevel_;
    copy.negativePeakLevel_ = negativePeakLevel_;
    copy.rmsValue_ = rmsValue_;
    copy.displayUpdateTime_ = displayUpdateTime_;
    copy.displayBufferLength_ = displayBufferLength_;
    copy.availableBufferLength_ = availableBufferLength_;
    copy.availableOffsetBufferLength_ = availableOffsetBufferLength_;
    copy.availableAtLastUpdate_ = availableBufferLength_;
    copy.numberOfSamplesInDisplayBuffer_ = numberOfSamplesInDisplayBuffer_;
    copy.lastNumberOfSamplesInDisplayBuffer_ = lastNumberOfSamplesInDisplayBuffer_;
    // A captured copy takes no trigger points, and the window may free the
    // trigger long before the copy, so the copy keeps no reference to it.
    copy.adjustPointersForTriggerIndex_ = adjustPointersForTriggerIndex_;
    copy.triggered_ = triggered_;
    copy.inputBufferIndex_ = inputBufferIndex_;
    copy.lastBufferLength_ = lastBufferLength_;
    copy.triggerPointIndex_[0] = triggerPointIndex_[0];
    copy.triggerPointIndex_[1] = triggerPointIndex_[1];

    copy.peakLevelsKnown_ = peakLevelsKnown_;
    const auto pos = static_cast<float>(positivePeakLevel_ / channelSensitivity_);
    const auto neg = static_cast<float>(negativePeakLevel_ / channelSensitivity_);
    copy.peakValuePos_[0] = copy.peakValuePos_[1] = pos;
    copy.peakValueNeg_[0] = copy.peakValueNeg_[1] = neg;

    const std::size_t n = std::min<std::size_t>(copy.dataBufferLength_, dataBufferLength_);
    std::copy_n(pingDataBuffer_.begin(), n, copy.pingDataBuffer_.begin());
    std::copy_n(pongDataBuffer_.begin(), n, copy.pongDataBuffer_.begin());
    std::copy_n(displayXBuffer_.begin(), n, copy.displayXBuffer_.begin());
    std::copy_n(displayYBuffer_.begin(), n, copy.displayYBuffer_.begin());
    copy.displayBufferOffset_ = std::min(displayBufferOffset_, copy.maximumDisplayBufferOffset());
}

// ---- archive -------------------------------------------------------------

std::string ZEVODataChannel::archiveClassName() const { return "ZEVODataChannel"; }

const tsl::FieldTable<ZEVODataChannel>& ZEVODataChannel::labelFields()
{
    using C = ZEVODataChannel;
    using tsl::FieldType;
    static const tsl::FieldTable<C> table = [] {
        tsl::FieldTable<C> t;
        // A live channel has no capture date or time.
        t.member(kCaptureDateKey, FieldType::String, &C::captureDate_).writtenWhenPresent().leftOutOfCopies();
        t.member(kCaptureTimeKey, FieldType::String, &C::captureTime_).writtenWhenPresent().leftOutOfCopies();
        t.add(
            kChannelNameKey, FieldType::String, [](const C& c) { return tsl::Value(c.label_); },
            [](C& c, const tsl::Value& v) { c.setLabel(v.toString()); });
        t.member(kUnitLabelKey, FieldType::String, &C::channelUnitLabel_);
        t.member(kDeviceNameKey, FieldType::String, &C::deviceName_);
        t.member(kDeviceUniqueIDKey, FieldType::String, &C::deviceUID_).writtenWhenPresent();
        t.member(kDeviceUnitLabelKey, FieldType::String, &C::deviceUnitLabel_);
        return t;
    }();
    return table;
}

const tsl::FieldTable<ZEVODataChannel>& ZEVODataChannel::stateFields()
{
    using C = ZEVODataChannel;
    using tsl::FieldType;
    const auto int64 = [](const char* key, auto member) {
        return [key, member](tsl::KeyedArchiver& a, const C& c) { a.encodeInt64(key, c.*member); };
    };
    static const tsl::FieldTable<C> table = [&int64] {
        tsl::FieldTable<C> t;
        t.add(
            kChannelIsRunningKey, FieldType::Bool, [](const C& c) { return tsl::Value(c.channelIsRunning()); },
            [](C& c, const tsl::Value& v) { c.setFreezeDisplay(!v.toBool()); });
        t.member(kDrawChannelKey, FieldType::Bool, &C::drawChannel_);
        // The block and the positions within it are read together, once the
        // settings the reallocation uses are in.
        t.byHand(kDataBufferLengthKey, int64(kDataBufferLengthKey, &C::dataBufferLength_),
                 [](const tsl::KeyedUnarchiver& u, C& c) { c.decodeBlock(u); })
            .decodedAfterTheOthers();
        t.add(
             kNoValidDataInBufferKey, FieldType::Bool, [](const C& c) { return tsl::Value(!c.isReadyForDisplay_); },
             [](C& c, const tsl::Value& v) { c.isReadyForDisplay_ = !v.toBool(); })
            .decodedAfterTheOthers()
            .leftOutOfCopies();
        t.byHand(kMinDataBufferLengthKey, int64(kMinDataBufferLengthKey, &C::minDataBufferLength_));
        t.byHand(kDisplayBufferLengthKey, int64(kDisplayBufferLengthKey, &C::displayBufferLength_));
        t.byHand(kDisplayBufferOffsetKey, int64(kDisplayBufferOffsetKey, &C::displayBufferOffset_));
        t.byHand(kAvailableBufferLengthKey, int64(kAvailableBufferLengthKey, &C::availableBufferLength_));
        t.byHand(kAvailableOffsetBufferLengthKey,
                 int64(kAvailableOffsetBufferLengthKey, &C::availableOffsetBufferLength_));
        t.byHand(kBufferOverlapLengthKey, int64(kBufferOverlapLengthKey, &C::bufferOverlapLength_));
        // For other readers: a decoded channel starts its screen afresh.
        t.byHand(kNumSamplesInDisplayBuffKey, int64(kNumSamplesInDisplayBuffKey, &C::numberOfSamplesInDisplayBuffer_));
        t.byHand(kLastNumSamplesInDisplayBuffKey,
                 int64(kLastNumSamplesInDisplayBuffKey, &C::lastNumberOfSamplesInDisplayBuffer_));
        // A capture starts with an empty block.
        t.member(kFullBufferKey, FieldType::Bool, &C::fullBuffer_).decodedAfterTheOthers().leftOutOfCopies();
        t.member(kChannelIsLiveKey, FieldType::Bool, &C::isLive_);
        t.member(kBufferIsPingKey, FieldType::Bool, &C::currentBufferIsPing_).decodedAfterTheOthers();
        // The completed block: the one not being filled.
        t.byHand(kPingDataBufferKey, [](tsl::KeyedArchiver& a, const C& c) { c.encodeCompletedBlock(a); });
        // For other readers: a decoded channel finds its peaks in its block.
        t.byHand(kPeakValuesKey, [](tsl::KeyedArchiver& a, const C& c) {
            const auto pos = static_cast<float>(c.positivePeakLevel_ / c.channelSensitivity_);
            const auto neg = static_cast<float>(c.negativePeakLevel_ / c.channelSensitivity_);
            const float peaks[4] = {pos, pos, neg, neg};
            a.encodeFloatBlock(kPeakValuesKey, peaks, 4);
        });
        t.member(kChannelIndexKey, FieldType::Int64, &C::channelIndex_).within(0, kZEVOHighestChannelIndex);
        t.member(kMeanKey, FieldType::Double, &C::mean_);
        t.member(kVarianceKey, FieldType::Double, &C::variance_).within(0, HUGE_VAL);
        t.member(kStandardDeviationKey, FieldType::Double, &C::standardDeviation_).within(0, HUGE_VAL);
        // A rate of 0 is a channel without a usable device.
        // A rate or period of 0 is a channel without a usable device; a
        // period above a second is no device's.
        t.member(kNominalSampleRateKey, FieldType::Double, &C::channelSampleRate_).within(0, kZEVOHighestSampleRate);
        t.member(kChannelPeriodKey, FieldType::Double, &C::channelPeriod_).within(0, 1);
        // Divisors of every level.
        t.member(kChannelSensitivityKey, FieldType::Double, &C::channelSensitivity_).positive();
        t.member(kTransducerSensitivityKey, FieldType::Double, &C::transducerSensitivity_).positive();
        // Archives before build 679 hold the mode as a bool, true for
        // follow: read as a number it is that mode.
        t.member(kAutoscaleKey, FieldType::Int64, &C::autoScale_).within(AutoScaleOff, AutoScaleDecrease);
        t.member(kVerticalScaleSelectionKey, FieldType::Int64, &C::verticalScaleSelection_)
            .within(0, verticalScaleFactors.size() - 1);
        // A damaged scale or offset would put every trace point at infinity.
        t.member(kVerticalScaleFactorKey, FieldType::Double, &C::verticalScaleFactor_)
            .within(-kLargestDisplayNumber, kLargestDisplayNumber);
        t.member(kVerticalOffsetKey, FieldType::Double, &C::verticalOffset_)
            .within(-kLargestDisplayNumber, kLargestDisplayNumber);
        t.member(kHorizontalScaleSelectionKey, FieldType::Int64, &C::horizontalScaleSelection_)
            .within(0, horizontalScaleFactors.size() - 1);
        t.member(kHorizontalScaleFactorKey, FieldType::Double, &C::horizontalScaleFactor_)
            .within(-kLargestDisplayNumber, kLargestDisplayNumber);
        t.member(kHorizontalOffsetKey, FieldType::Double, &C::horizontalOffset_)
            .within(-kLargestDisplayNumber, kLargestDisplayNumber);
        t.member(kDBReferenceKey, FieldType::Double, &C::dBReference_).positive();
        // The row of the window's trigger; a capture joins none.
        t.member(kTriggerIndexKey, FieldType::Int64, &C::triggerIndex_).within(-1, HUGE_VAL).leftOutOfCopies();
        return t;
    }();
    return table;
}

void ZEVODataChannel::encode(tsl::KeyedArchiver& archiver) const
{
    OVRAElement::encode(archiver);
    archiver.encodeHostByteOrder();
    archiver.encodeApplicationVersion();
    labelFields().encode(archiver, *this);
    // Written only when the window can be archived; it is the back reference
    // of the window that archives this channel.
    if (auto* window = dynamic_cast<const tsl::Archivable*>(viewController_))
        archiver.encodeObject(kViewControllerKey, window);
    // Only this channel's own state is read under its lock, never the
    // window's archive above.
    std::lock_guard lock(dataBufferLock_);
    stateFields().encode(archiver, *this);
}

void ZEVODataChannel::encodeCompletedBlock(tsl::KeyedArchiver& a) const
{
    encodeAsCompletedBlock(a, (currentBufferIsPing_ ? pongDataBuffer_ : pingDataBuffer_).data());
}

void ZEVODataChannel::encodeAsCompletedBlock(tsl::KeyedArchiver& a, const float* samples) const
{
    a.encodeFloatBlock(currentBufferIsPing_ ? kPongDataBufferKey : kPingDataBufferKey, samples, dataBufferLength_);
}

void ZEVODataChannel::decodeBlock(const tsl::KeyedUnarchiver& u)
{
    // An archive without a block leaves the channel's own.
    if (!u.containsKey(kDataBufferLengthKey))
        return;
    // The lengths must describe the stored block, so that a damaged archive
    // can neither make the channel allocate at will nor read past a buffer.
    const std::int64_t N = u.decodeInt64(kDataBufferLengthKey);
    const std::int64_t minimum = u.decodeInt64(kMinDataBufferLengthKey);
    const std::int64_t L = u.decodeInt64(kDisplayBufferLengthKey);
    const bool pongStored = u.containsKey(kPongDataBufferKey);
    const bool swap = u.containsKey(tsl::kHostByteOrderKey) && u.decodeInt64(tsl::kHostByteOrderKey) != 1;
    const std::vector<float> block = u.decodeFloatBlock(pongStored ? kPongDataBufferKey : kPingDataBufferKey, swap);
    if (N < 0 || static_cast<std::size_t>(N) != block.size())
        fail("the stored block holds " + std::to_string(block.size()) + " samples, the channel " + std::to_string(N));
    // The device buffer may have grown since the block was allocated, so the
    // minimum may exceed the stored length; the block is then reallocated to
    // the minimum, as it would have been on the next change.
    if (minimum < 0 || (minimum > N && minimum > kLargestDeviceBuffer))
        fail("minimum block length " + std::to_string(minimum) + " is out of range");
    const std::int64_t length = std::max(N, minimum);
    if (L < 0 || L > length)
        fail("screen length " + std::to_string(L) + " does not fit the block length " + std::to_string(length));
    minDataBufferLength_ = static_cast<std::uint32_t>(minimum);
    displayBufferLength_ = static_cast<std::int32_t>(L);
    setDataBufferLength(static_cast<std::uint32_t>(N));
    if (dataBufferLength_ != length)
        fail("cannot allocate a block of " + std::to_string(length) + " samples");

    // Positions are brought inside the block: a longer device buffer may
    // have grown it since they were stored. A position of 0 is one older
    // archives did not keep.
    const std::int64_t available = u.decodeInt64(kAvailableBufferLengthKey);
    availableBufferLength_ = static_cast<std::int32_t>(available == 0 ? L : std::clamp<std::int64_t>(available, 0, L));
    availableOffsetBufferLength_ = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(u.decodeInt64(kAvailableOffsetBufferLengthKey), -availableBufferLength_, L));
    availableAtLastUpdate_ = availableBufferLength_;
    displayBufferOffset_ = static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(u.decodeInt64(kDisplayBufferOffsetKey), 0, maximumDisplayBufferOffset()));
    bufferOverlapLength_ =
        static_cast<std::uint32_t>(std::clamp<std::int64_t>(u.decodeInt64(kBufferOverlapLengthKey), 0, length));
    const std::int64_t last = u.decodeInt64(kLastNumSamplesInDisplayBuffKey);
    lastNumberOfSamplesInDisplayBuffer_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        last == 0 ? std::int64_t(availableBufferLength_) + displayBufferOffset_ : last, 0, length));
    numberOfSamplesInCurrentBuffer_ = 0;
    numberOfSamplesInDisplayBuffer_ = 0;

    resetAllPeaks();
    peakReset_ = true;
    std::vector<float>& target = pongStored ? pongDataBuffer_ : pingDataBuffer_;
    std::copy(block.begin(), block.end(), target.begin());
    const int element = pongStored ? 0 : 1;
    for (float x : block) {
        peakValuePos_[element] = std::max(peakValuePos_[element], x);
        peakValueNeg_[element] = std::min(peakValueNeg_[element], x);
    }
}

void ZEVODataChannel::decode(tsl::KeyedUnarchiver& u)
{
    OVRAElement::decode(u);
    std::lock_guard lock(dataBufferLock_);
    viewController_ = u.decodeObject<ZEVODataChannelClient>(kViewControllerKey);
    labelFields().decode(u, *this);
    stateFields().decode(u, *this);

    // Statistics of 0 are those of archives that did not keep them.
    if (variance_ == 0.0f)
        variance_ = 1.0f;
    if (standardDeviation_ == 0.0f)
        standardDeviation_ = 1.0f;
    setDisplayUpdateTime(10.0 * horizontalScaleFactors[horizontalScaleSelection_]);
    adjustPointersForTriggerIndex_ = false;
    triggered_ = false;
    inputBufferIndex_ = 0;
    triggerPointIndex_[0] = -1;
    triggerPointIndex_[1] = -1;
}
