// Capture and keyed archiving of ZEVODataChannel.

#include "ZEVODataChannel.h"

#include "ArchiveClassRegistry.h"
#include "ArchiveError.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ZEVODataChannelClient.h"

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

// A scale or offset of the display: finite and of a size a screen can
// take, else the fallback.
double displayNumber(double stored, double fallback)
{
    return std::isfinite(stored) && std::fabs(stored) <= 1e12 ? stored : fallback;
}

} // namespace

// ---- capture -------------------------------------------------------------

std::unique_ptr<ZEVODataChannel> ZEVODataChannel::copyAt(Clock::time_point when) const
{
    std::unique_ptr<ZEVODataChannel> copy = makeChannelOfSameClass();
    copyStateInto(*copy, when);
    return copy;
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
    copy.capturedInputLosses_ = inputLosses();
    copy.setName(label_);
    copy.setContainer(container(), containerProperty());

    copy.captureDate_ = formatLocalTime(when, "%A, %B %d, %Y");
    copy.captureTime_ = formatLocalTime(when, "%I:%M:%S %p");
    copy.setLabel(isLive_ ? label_ + " " + formatLocalTime(when, "%I:%M:%S %p") : label_);

    copy.setChannelUnitLabel(channelUnitLabel_);
    copy.setIsLive(false);
    copy.setMinDataBufferLength(minDataBufferLength_);
    copy.setDataBufferLength(dataBufferLength_);
    copy.isReadyForDisplay_ = true;

    copy.currentBufferIsPing_ = currentBufferIsPing_;
    copy.setFreezeDisplay(freezeDisplay());
    copy.drawChannel_ = drawChannel_;
    copy.positivePeakLevel_ = positivePeakLevel_;
    copy.negativePeakLevel_ = negativePeakLevel_;
    copy.rmsValue_ = rmsValue_;
    copy.mean_ = mean_;
    copy.variance_ = variance_;
    copy.standardDeviation_ = standardDeviation_;
    copy.dBReference_ = dBReference_;
    copy.channelPeriod_ = channelPeriod_;
    copy.channelSampleRate_ = channelSampleRate_;
    copy.setChannelSensitivity(channelSensitivity_);
    copy.transducerSensitivity_ = transducerSensitivity_;
    copy.setDeviceName(deviceName_);
    copy.setDeviceUID(deviceUID_);
    copy.setDeviceUnitLabel(deviceUnitLabel_);
    copy.autoScale_ = autoScale_;
    copy.verticalScaleSelection_ = verticalScaleSelection_;
    copy.verticalScaleFactor_ = verticalScaleFactor_;
    copy.horizontalScaleSelection_ = horizontalScaleSelection_;
    copy.horizontalScaleFactor_ = horizontalScaleFactor_;
    copy.verticalOffset_ = verticalOffset_;
    copy.horizontalOffset_ = horizontalOffset_;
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

void ZEVODataChannel::encode(tsl::KeyedArchiver& archiver) const
{
    OVRAElement::encode(archiver);
    archiver.encodeHostByteOrder();
    archiver.encodeApplicationVersion();
    if (!captureDate_.empty())
        archiver.encodeString(kCaptureDateKey, captureDate_);
    if (!captureTime_.empty())
        archiver.encodeString(kCaptureTimeKey, captureTime_);
    archiver.encodeString(kChannelNameKey, label_);
    archiver.encodeString(kUnitLabelKey, channelUnitLabel_);
    archiver.encodeString(kDeviceNameKey, deviceName_);
    if (!deviceUID_.empty())
        archiver.encodeString(kDeviceUniqueIDKey, deviceUID_);
    archiver.encodeString(kDeviceUnitLabelKey, deviceUnitLabel_);
    // Written only when the window can be archived; it is the back reference
    // of the window that archives this channel.
    if (auto* window = dynamic_cast<const tsl::Archivable*>(viewController_))
        archiver.encodeObject(kViewControllerKey, window);
    // Only this channel's own state is read under its lock, never the
    // window's archive above.
    std::lock_guard lock(dataBufferLock_);
    archiver.encodeBool(kChannelIsRunningKey, channelIsRunning());
    archiver.encodeBool(kDrawChannelKey, drawChannel_);
    archiver.encodeInt64(kDataBufferLengthKey, dataBufferLength_);
    archiver.encodeBool(kNoValidDataInBufferKey, !isReadyForDisplay_);
    archiver.encodeInt64(kMinDataBufferLengthKey, minDataBufferLength_);
    archiver.encodeInt64(kDisplayBufferLengthKey, displayBufferLength_);
    archiver.encodeInt64(kDisplayBufferOffsetKey, displayBufferOffset_);
    archiver.encodeInt64(kAvailableBufferLengthKey, availableBufferLength_);
    archiver.encodeInt64(kAvailableOffsetBufferLengthKey, availableOffsetBufferLength_);
    archiver.encodeInt64(kBufferOverlapLengthKey, bufferOverlapLength_);
    archiver.encodeInt64(kNumSamplesInDisplayBuffKey, numberOfSamplesInDisplayBuffer_);
    archiver.encodeInt64(kLastNumSamplesInDisplayBuffKey, lastNumberOfSamplesInDisplayBuffer_);
    archiver.encodeBool(kFullBufferKey, fullBuffer_);
    archiver.encodeBool(kChannelIsLiveKey, isLive_);
    archiver.encodeBool(kBufferIsPingKey, currentBufferIsPing_);
    // The completed block: the one not being filled.
    const std::vector<float>& completed = currentBufferIsPing_ ? pongDataBuffer_ : pingDataBuffer_;
    archiver.encodeFloatBlock(currentBufferIsPing_ ? kPongDataBufferKey : kPingDataBufferKey, completed.data(),
                              dataBufferLength_);
    const auto pos = static_cast<float>(positivePeakLevel_ / channelSensitivity_);
    const auto neg = static_cast<float>(negativePeakLevel_ / channelSensitivity_);
    const float peaks[4] = {pos, pos, neg, neg};
    archiver.encodeFloatBlock(kPeakValuesKey, peaks, 4);
    archiver.encodeInt64(kChannelIndexKey, channelIndex_);
    archiver.encodeDouble(kMeanKey, mean_);
    archiver.encodeDouble(kVarianceKey, variance_);
    archiver.encodeDouble(kStandardDeviationKey, standardDeviation_);
    archiver.encodeDouble(kNominalSampleRateKey, channelSampleRate_);
    archiver.encodeDouble(kChannelPeriodKey, channelPeriod_);
    archiver.encodeDouble(kChannelSensitivityKey, channelSensitivity_);
    archiver.encodeDouble(kTransducerSensitivityKey, transducerSensitivity_);
    archiver.encodeInt64(kAutoscaleKey, autoScale_);
    archiver.encodeInt64(kVerticalScaleSelectionKey, static_cast<std::int64_t>(verticalScaleSelection_));
    archiver.encodeDouble(kVerticalScaleFactorKey, verticalScaleFactor_);
    archiver.encodeDouble(kVerticalOffsetKey, verticalOffset_);
    archiver.encodeInt64(kHorizontalScaleSelectionKey, horizontalScaleSelection_);
    archiver.encodeDouble(kHorizontalScaleFactorKey, horizontalScaleFactor_);
    archiver.encodeDouble(kHorizontalOffsetKey, horizontalOffset_);
    archiver.encodeDouble(kDBReferenceKey, dBReference_);
    archiver.encodeInt64(kTriggerIndexKey, triggerIndex_);
}

void ZEVODataChannel::decode(tsl::KeyedUnarchiver& u)
{
    OVRAElement::decode(u);
    std::lock_guard lock(dataBufferLock_);
    captureDate_ = u.decodeString(kCaptureDateKey);
    captureTime_ = u.decodeString(kCaptureTimeKey);
    viewController_ = u.decodeObject<ZEVODataChannelClient>(kViewControllerKey);
    isLive_ = u.decodeBool(kChannelIsLiveKey);
    setLabel(u.decodeString(kChannelNameKey, " "));
    channelUnitLabel_ = u.decodeString(kUnitLabelKey);
    deviceName_ = u.decodeString(kDeviceNameKey);
    deviceUID_ = u.decodeString(kDeviceUniqueIDKey);
    deviceUnitLabel_ = u.decodeString(kDeviceUnitLabelKey);
    setFreezeDisplay(!u.decodeBool(kChannelIsRunningKey));
    drawChannel_ = u.decodeBool(kDrawChannelKey);
    channelIndex_ = static_cast<std::uint32_t>(u.decodeInt64(kChannelIndexKey));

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
    horizontalOffset_ = displayNumber(u.decodeDouble(kHorizontalOffsetKey), 0.0);
    setDataBufferLength(static_cast<std::uint32_t>(N));
    if (dataBufferLength_ != length)
        fail("cannot allocate a block of " + std::to_string(length) + " samples");

    isReadyForDisplay_ = !u.decodeBool(kNoValidDataInBufferKey);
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
    currentBufferIsPing_ = u.decodeBool(kBufferIsPingKey);
    fullBuffer_ = u.decodeBool(kFullBufferKey);

    resetAllPeaks();
    peakReset_ = true;
    std::vector<float>& target = pongStored ? pongDataBuffer_ : pingDataBuffer_;
    std::copy(block.begin(), block.end(), target.begin());
    const int element = pongStored ? 0 : 1;
    for (float x : block) {
        peakValuePos_[element] = std::max(peakValuePos_[element], x);
        peakValueNeg_[element] = std::min(peakValueNeg_[element], x);
    }

    mean_ = static_cast<float>(u.decodeDouble(kMeanKey));
    const double variance = u.decodeDouble(kVarianceKey);
    const double deviation = u.decodeDouble(kStandardDeviationKey);
    variance_ = static_cast<float>(variance == 0.0 ? 1.0 : variance);
    standardDeviation_ = static_cast<float>(deviation == 0.0 ? 1.0 : deviation);
    channelSampleRate_ = u.decodeDouble(kNominalSampleRateKey);
    channelPeriod_ = u.decodeDouble(kChannelPeriodKey);
    channelSensitivity_ = u.decodeDouble(kChannelSensitivityKey);
    transducerSensitivity_ = u.decodeDouble(kTransducerSensitivityKey);

    // Archives before build 679 hold the autoscale mode as a bool (true:
    // follow), later ones as an integer. The stored type tells them apart;
    // the build number cannot, since this program's own builds count from 1.
    const tsl::Value autoscale = u.decodeValue(kAutoscaleKey);
    autoScale_ = autoscale.type() == tsl::Value::Type::Bool ? (autoscale.toBool() ? AutoScaleFollow : AutoScaleOff)
                                                            : static_cast<std::uint32_t>(autoscale.toInt());

    verticalScaleSelection_ = static_cast<std::uint64_t>(
        std::clamp<std::int64_t>(u.decodeInt64(kVerticalScaleSelectionKey), 0, verticalScaleFactors.size() - 1));
    // A damaged scale or offset would put every trace point at infinity.
    verticalScaleFactor_ =
        displayNumber(u.decodeDouble(kVerticalScaleFactorKey), verticalScaleFactors[verticalScaleSelection_]);
    verticalOffset_ = displayNumber(u.decodeDouble(kVerticalOffsetKey), 0.0);
    horizontalScaleSelection_ = static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(u.decodeInt64(kHorizontalScaleSelectionKey), 0, horizontalScaleFactors.size() - 1));
    horizontalScaleFactor_ =
        displayNumber(u.decodeDouble(kHorizontalScaleFactorKey), horizontalScaleFactors[horizontalScaleSelection_]);
    setDisplayUpdateTime(10.0 * horizontalScaleFactors[horizontalScaleSelection_]);
    adjustPointersForTriggerIndex_ = false;
    triggered_ = false;
    triggerIndex_ = u.decodeInt64(kTriggerIndexKey, -1);
    inputBufferIndex_ = 0;
    triggerPointIndex_[0] = -1;
    triggerPointIndex_[1] = -1;
    dBReference_ = static_cast<float>(u.decodeDouble(kDBReferenceKey, 1.0));
}
