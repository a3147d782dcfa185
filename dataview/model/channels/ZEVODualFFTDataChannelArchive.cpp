// Capture and keyed archiving of ZEVODualFFTDataChannel.

#include "ZEVODualFFTDataChannel.h"

#include "ArchiveClassRegistry.h"
#include "ArchiveError.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"

#include <algorithm>
#include <cmath>

namespace {

const tsl::ArchiveClassRegistration<ZEVODualFFTDataChannel> registration("ZEVODualFFTDataChannel");

const char* const kSpectrumKeys[5] = {"ZEVOGxxResultBufferKey", "ZEVOGyyResultBufferKey", "ZEVOGxyResultBufferKey",
                                      "ZEVOGxyImagResultBufferKey", "ZEVOGyxImagResultBufferKey"};

template <typename T, std::size_t K> tsl::Array toArray(const std::array<T, K>& values)
{
    tsl::Array out;
    for (const T& v : values)
        out.emplace_back(v);
    return out;
}

// The 15 stored values when the key holds 15 numbers; otherwise false and
// the defaults stay.
template <typename T, std::size_t K> bool fromArray(tsl::KeyedUnarchiver& u, const char* key, std::array<T, K>& to)
{
    if (!u.containsKey(key))
        return false;
    const tsl::Array a = u.decodeArray(key);
    if (a.size() != K)
        return false;
    for (const tsl::Value& v : a)
        if (!v.isNumber())
            return false;
    for (std::size_t i = 0; i < K; ++i) {
        if constexpr (std::is_floating_point_v<T>)
            to[i] = a[i].toDouble();
        else
            to[i] = static_cast<T>(std::max<std::int64_t>(a[i].toInt(), 0));
    }
    return true;
}

} // namespace

std::unique_ptr<ZEVODataChannel> ZEVODualFFTDataChannel::makeChannelOfSameClass() const
{
    return std::make_unique<ZEVODualFFTDataChannel>(viewController_, channelIndex_);
}

void ZEVODualFFTDataChannel::copyStateInto(ZEVODataChannel& target, Clock::time_point when) const
{
    std::lock_guard worker(const_cast<std::recursive_mutex&>(workerThreadLock_));
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
    ZEVOFFTDataChannel::copyStateInto(target, when);
    auto* copy = dynamic_cast<ZEVODualFFTDataChannel*>(&target);
    if (!copy)
        return;
    copy->name_ = isLive_ ? name_ + " " + copy->captureTime() : name_;
    copy->setLabel(label_);
    copy->sourceSelection_ = sourceSelection_;
    copy->sourceCorrectionSelection_ = sourceCorrectionSelection_;
    copy->setReferenceChannel(referenceChannel_);
    copy->referenceSelection_ = referenceSelection_;
    copy->refChannelLabel_ = refChannelLabel_;
    copy->refChannelUnitLabel_ = refChannelUnitLabel_;
    copy->refChannelSensitivity_ = refChannelSensitivity_;
    copy->refTransducerSensitivity_ = refTransducerSensitivity_;
    copy->setIRWindowingSelection(IRWindowingSelection_);
    copy->referenceTimeDelay_ = referenceTimeDelay_;
    copy->referenceDelayInSamples_ = referenceDelayInSamples_;
    copy->dBReference_ = dBReference_;
    copy->standardDeviation_ = standardDeviation_;
    const std::size_t n = std::min(copy->GxxResultBuffer_.size(), GxxResultBuffer_.size());
    std::copy_n(GxxResultBuffer_.begin(), n, copy->GxxResultBuffer_.begin());
    std::copy_n(GyyResultBuffer_.begin(), n, copy->GyyResultBuffer_.begin());
    std::copy_n(GxyResultBuffer_.begin(), n, copy->GxyResultBuffer_.begin());
    std::copy_n(GxyResultBufferImag_.begin(), n, copy->GxyResultBufferImag_.begin());
    std::copy_n(GyxResultBufferImag_.begin(), n, copy->GyxResultBufferImag_.begin());
    copy->computeTransferFunction();
    copy->refMean_ = refMean_;
    copy->refVariance_ = refVariance_;
    copy->refStandardDeviation_ = std::sqrt(refVariance_);
    copy->autoscaleSelections_[copy->fi()] = 0;
    std::copy_n(autoscaleSelections_.begin(), 14, copy->autoscaleSelections_.begin());
    std::copy_n(verticalOffsets_.begin(), 14, copy->verticalOffsets_.begin());
    std::copy_n(verticalScaleSelections_.begin(), 14, copy->verticalScaleSelections_.begin());
    std::copy_n(verticalScaleLogSelections_.begin(), 14, copy->verticalScaleLogSelections_.begin());
    std::copy_n(verticalScaledBSelections_.begin(), 14, copy->verticalScaledBSelections_.begin());
    copy->fillBuffer(copy->functionResultBuffer_.data(), copy->functionIndex_);
}

std::string ZEVODualFFTDataChannel::archiveClassName() const { return "ZEVODualFFTDataChannel"; }

void ZEVODualFFTDataChannel::encode(tsl::KeyedArchiver& a) const
{
    ZEVOFFTDataChannel::encode(a);
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
    a.encodeDouble("ZEVODualRefTimeDelayKey", referenceTimeDelay_);
    a.encodeString("ZEVODualChannelNameKey", name_);
    a.encodeString("ZEVODualRefChannelNameKey", refChannelLabel_);
    a.encodeString("ZEVODualRefUnitLabelKey", refChannelUnitLabel_);
    a.encodeDouble("ZEVODualRefChanSensitivityKey", refChannelSensitivity_);
    a.encodeDouble("ZEVODualRefXdcrSensitivityKey", refTransducerSensitivity_);
    a.encodeDouble("ZEVORefVarianceKey", refVariance_);
    a.encodeDouble("ZEVORefStandardDeviationKey", refStandardDeviation_);
    a.encodeInt64("ZEVOSourceSelectionKey", sourceSelection_);
    a.encodeInt64("ZEVOSourceCorrectionSelectionKey", sourceCorrectionSelection_);
    a.encodeInt64("ZEVOReferenceSelectionKey", referenceSelection_);
    a.encodeBool("ZEVORefBufferIsPingKey", currentRefBufferIsPing_);
    const std::vector<float>* spectra[5] = {&GxxResultBuffer_, &GyyResultBuffer_, &GxyResultBuffer_,
                                            &GxyResultBufferImag_, &GyxResultBufferImag_};
    for (int i = 0; i < 5; ++i)
        a.encodeFloatBlock(kSpectrumKeys[i], spectra[i]->data(), dataBufferLength_);
    a.encodeValue("ZEVOAutoscaleSelectionsKey", toArray(autoscaleSelections_));
    a.encodeValue("ZEVOVerticalOffsetsKey", toArray(verticalOffsets_));
    a.encodeValue("ZEVOVerticalScaleTypesKey", toArray(verticalScaleTypes_));
    a.encodeValue("ZEVOVerticalScaleSelectionsKey", toArray(verticalScaleSelections_));
    a.encodeValue("ZEVOVerticalScaleLogSelectionsKey", toArray(verticalScaleLogSelections_));
    a.encodeValue("ZEVOVerticalScaledBSelectionsKey", toArray(verticalScaledBSelections_));
    a.encodeInt64("ZEVOIRWindowingSelectionKey", IRWindowingSelection_);
    a.encodeInt64("ZEVOIRwindowLeftEdgeIndexKey", windowLeftEdgeIndex_);
    a.encodeInt64("ZEVOIRwindowRightEdgeIndexKey", windowRightEdgeIndex_);
}

void ZEVODualFFTDataChannel::decode(tsl::KeyedUnarchiver& u)
{
    ZEVOFFTDataChannel::decode(u);
    std::lock_guard worker(workerThreadLock_);
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
    const std::uint32_t N = dataBufferLength_;
    if (GxxResultBuffer_.size() != N)
        allocateOwnBuffers();
    // Spectra first: a mismatch leaves the channel's state as it was.
    std::vector<float> spectra[5];
    const bool swap = u.byteOrderSwapped();
    for (int i = 0; i < 5; ++i) {
        spectra[i] = u.decodeFloatBlock(kSpectrumKeys[i], swap);
        if (spectra[i].size() != N)
            throw tsl::ArchiveError(std::string("ZEVODualFFTDataChannel: ") + kSpectrumKeys[i] + " holds "
                                    + std::to_string(spectra[i].size()) + " values, the channel " + std::to_string(N));
    }
    const double delay = u.decodeDouble("ZEVODualRefTimeDelayKey");
    referenceTimeDelay_ = delay > 0.0 && std::isfinite(delay) ? delay : 0.0;
    const double samples = std::min(std::floor(referenceTimeDelay_ * channelSampleRate_), double(N));
    referenceDelayInSamples_ = samples > 0.0 ? static_cast<std::uint32_t>(samples) : 0;
    referenceDelaySamplesRemaining_ = referenceDelayInSamples_;
    name_ = u.decodeString("ZEVODualChannelNameKey");
    refChannelLabel_ = u.decodeString("ZEVODualRefChannelNameKey");
    refChannelUnitLabel_ = u.decodeString("ZEVODualRefUnitLabelKey");
    refChannelSensitivity_ = u.decodeDouble("ZEVODualRefChanSensitivityKey", 1.0);
    refTransducerSensitivity_ = u.decodeDouble("ZEVODualRefXdcrSensitivityKey", 1.0);
    refVariance_ = static_cast<float>(u.decodeDouble("ZEVORefVarianceKey"));
    refStandardDeviation_ = static_cast<float>(u.decodeDouble("ZEVORefStandardDeviationKey"));
    if (refVariance_ == 0.0f)
        refVariance_ = 1.0f;
    if (refStandardDeviation_ == 0.0f)
        refStandardDeviation_ = 1.0f;
    sourceSelection_ = static_cast<std::uint32_t>(std::max<std::int64_t>(u.decodeInt64("ZEVOSourceSelectionKey"), 0));
    sourceCorrectionSelection_ =
        static_cast<std::uint32_t>(std::max<std::int64_t>(u.decodeInt64("ZEVOSourceCorrectionSelectionKey"), 0));
    referenceSelection_ =
        static_cast<std::uint32_t>(std::max<std::int64_t>(u.decodeInt64("ZEVOReferenceSelectionKey"), 0));
    currentRefBufferIsPing_ = u.decodeBool("ZEVORefBufferIsPingKey", true);
    sourceChannelReady_ = referenceReady_ = fullRefBuffer_ = false;
    dBMultiplier_ = 10.0f;
    std::vector<float>* to[5] = {&GxxResultBuffer_, &GyyResultBuffer_, &GxyResultBuffer_, &GxyResultBufferImag_,
                                 &GyxResultBufferImag_};
    for (int i = 0; i < 5; ++i)
        to[i]->swap(spectra[i]);

    const std::int32_t last = std::max<std::int32_t>(static_cast<std::int32_t>(N) - 1, 0);
    std::int32_t left =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(u.decodeInt64("ZEVOIRwindowLeftEdgeIndexKey"), 0, last));
    std::int32_t right =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(u.decodeInt64("ZEVOIRwindowRightEdgeIndexKey"), 0, last));
    if (right == 0)
        right = last;
    right = std::max(right, left);
    windowLeftEdgeIndex_ = left;
    windowRightEdgeIndex_ = right;
    useFullIR_ = left == 0 && right == last;
    IRWindowingSelection_ =
        static_cast<std::uint32_t>(std::clamp<std::int64_t>(u.decodeInt64("ZEVOIRWindowingSelectionKey"), 0, 6));
    computeTransferFunction();

    fromArray(u, "ZEVOAutoscaleSelectionsKey", autoscaleSelections_);
    fromArray(u, "ZEVOVerticalOffsetsKey", verticalOffsets_);
    fromArray(u, "ZEVOVerticalScaleTypesKey", verticalScaleTypes_);
    fromArray(u, "ZEVOVerticalScaleSelectionsKey", verticalScaleSelections_);
    fromArray(u, "ZEVOVerticalScaleLogSelectionsKey", verticalScaleLogSelections_);
    fromArray(u, "ZEVOVerticalScaledBSelectionsKey", verticalScaledBSelections_);
    for (std::size_t f = 0; f < numberOfFunctions; ++f) {
        verticalScaleTypes_[f] = std::min<std::uint32_t>(verticalScaleTypes_[f], ScaleDecibel);
        verticalScaleSelections_[f] = std::min<std::uint32_t>(verticalScaleSelections_[f], 27);
        verticalScaleLogSelections_[f] = std::min<std::uint32_t>(verticalScaleLogSelections_[f], 7);
        verticalScaledBSelections_[f] = std::min<std::uint32_t>(verticalScaledBSelections_[f], 12);
    }
    prevRoundSliderValues_.fill(0.0);
    if (!useFullIR_)
        configureIRFFT();
    else
        setupIRWindowingCoefficients();
    ZEVODataChannelClient* window = viewController_;
    viewController_ = nullptr;
    fillBuffer(functionResultBuffer_.data(), functionIndex_);
    rebuildDualDisplayX();
    rebuildDualDisplayY();
    viewController_ = window;
}
