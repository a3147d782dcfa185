// Capture and keyed archiving of ZEVOFFTDataChannel.

#include "ZEVOFFTDataChannel.h"

#include "ArchiveClassRegistry.h"
#include "ArchiveError.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ZEVOWeightingTables.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const char* const kVerticalScaleTypeKey = "ZEVOVerticalScaleTypeKey";
const char* const kVerticalScaledBSelectionKey = "ZEVOVerticalScaledBSelectionKey";
const char* const kVerticalScaleLogSelectionKey = "ZEVOVerticalScaleLogSelectionKey";
const char* const kHorizontalScaleTypeKey = "ZEVOHorizontalScaleTypeKey";
const char* const kFreqSpanSelectionKey = "ZEVOChanFreqSpanSelectionKey";
const char* const kSpectralLinesSelectionKey = "ZEVOSpectralLinesSelectionKey";
const char* const kFrequencyWeightingSelectionKey = "ZEVOFrequencyWeightingSelectionKey";
const char* const kValidRateSelectionKey = "ZEVOValidRateSelectionKey";
const char* const kAveragingSelectionKey = "ZEVOAveragingSelectionKey";
const char* const kWindowingSelectionKey = "ZEVOWindowingSelectionKey";
const char* const kNumberOfAveragesKey = "ZEVONumberOfAveragesKey";
const char* const kAveragesCompletedKey = "ZEVOAveragesCompletedKey";
const char* const kFrequencyResolutionKey = "ZEVOFrequencyResolutionKey";
const char* const kOverlapPercentageKey = "ZEVOOverlapPercentageKey";
const char* const kGuardbandingKey = "ZEVOGuardbandingKey";
const char* const kAntialiasingKey = "ZEVOAntialiasingKey";
const char* const kFunctionResultBufferKey = "ZEVOFunctionResultBufferKey";
const char* const kDBMultiplierKey = "ZEVODBMultiplierKey";

const tsl::ArchiveClassRegistration<ZEVOFFTDataChannel> registration("ZEVOFFTDataChannel");

[[noreturn]] void fail(const std::string& message) { throw tsl::ArchiveError("ZEVOFFTDataChannel: " + message); }

// A stored selection that must lie in 0 … last.
std::uint32_t decodeSelection(tsl::KeyedUnarchiver& u, const char* key, std::int64_t last)
{
    const std::int64_t value = u.decodeInt64(key);
    if (value < 0 || value > last)
        fail(std::string(key) + " holds " + std::to_string(value) + ", not a value of 0 … " + std::to_string(last));
    return static_cast<std::uint32_t>(value);
}

} // namespace

// ---- capture -------------------------------------------------------------

std::unique_ptr<ZEVODataChannel> ZEVOFFTDataChannel::makeChannelOfSameClass() const
{
    return std::make_unique<ZEVOFFTDataChannel>(viewController_, channelIndex_);
}

void ZEVOFFTDataChannel::copyStateInto(ZEVODataChannel& target, Clock::time_point when) const
{
    // The decimator's phase belongs to the input path, the spectrum to the
    // analysis: both are read in a quiet moment of either. (The worker lock
    // is not part of the channel's value, so taking it keeps the copy const.)
    std::lock_guard worker(const_cast<std::recursive_mutex&>(workerThreadLock_));
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
    ZEVODataChannel::copyStateInto(target, when);
    auto* copy = dynamic_cast<ZEVOFFTDataChannel*>(&target);
    if (!copy)
        return;
    copy->frequencySpanSelection_ = frequencySpanSelection_;
    copy->decimator_.setFactor(decimator_.factor());
    copy->decimator_.setPhase(decimator_.phase());
    copy->setFrequencyWeightingSelection(frequencyWeightingSelection());
    copy->setValidSampleRateSelection(validSampleRateSelection());
    copy->averager_.setAveragingSelection(averager_.averagingSelection());
    copy->setWindowingSelection(windowingSelection());
    copy->averager_.setNumberOfAverages(averager_.numberOfAverages());
    copy->averager_.setCurrentAverageCount(averager_.currentAverageCount());
    copy->overlapPercentage_ = overlapPercentage_;
    copy->applyOverlap();
    copy->guardbanding_ = guardbanding_;
    copy->antialiasing_ = antialiasing_;
    copy->decimator_.setAntialiasing(antialiasing_);
    copy->functionIndex_ = functionIndex_;
    copy->spectralLinesSelection_ = spectralLinesSelection_;
    copy->numberOfSpectralLines_ = numberOfSpectralLines_;
    copy->numberOfVisibleSpectralLines_ = numberOfVisibleSpectralLines_;
    copy->spectrumMaxValue_ = spectrumMaxValue_;
    copy->spectrumMinValue_ = spectrumMinValue_;
    copy->spectrumMaxValueIndex_ = spectrumMaxValueIndex();
    copy->spectrumMinValueIndex_ = spectrumMinValueIndex_;
    copy->dBMultiplier_ = dBMultiplier_;
    copy->levelType_ = levelType_;
    copy->verticalScaleType_ = verticalScaleType_;
    copy->verticalScaledBSelection_ = verticalScaledBSelection_;
    copy->verticalScaleLogSelection_ = verticalScaleLogSelection_;
    copy->horizontalScaleType_ = horizontalScaleType_;
    copy->prevRoundSliderValue_ = prevRoundSliderValue_;
    copy->frequencyResolution_ = frequencyResolution_;
    copy->FFTBlockLength_ = FFTBlockLength_;
    copy->displayUpdateTime_ = displayUpdateTime_;
    copy->FFTAveragingTime_ = FFTAveragingTime_;
    const std::size_t n = std::min(copy->functionResultBuffer_.size(), functionResultBuffer_.size());
    std::copy_n(functionResultBuffer_.begin(), n, copy->functionResultBuffer_.begin());
}

// ---- archive -------------------------------------------------------------

std::string ZEVOFFTDataChannel::archiveClassName() const { return "ZEVOFFTDataChannel"; }

void ZEVOFFTDataChannel::encode(tsl::KeyedArchiver& archiver) const
{
    ZEVODataChannel::encode(archiver);
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
    archiver.encodeInt64(kVerticalScaleTypeKey, verticalScaleType_);
    archiver.encodeInt64(kVerticalScaledBSelectionKey, static_cast<std::int64_t>(verticalScaledBSelection_));
    archiver.encodeInt64(kVerticalScaleLogSelectionKey, static_cast<std::int64_t>(verticalScaleLogSelection_));
    archiver.encodeInt64(kHorizontalScaleTypeKey, horizontalScaleType_);
    archiver.encodeInt64(kFreqSpanSelectionKey, frequencySpanSelection_);
    archiver.encodeInt64(kSpectralLinesSelectionKey, spectralLinesSelection_);
    archiver.encodeInt64(kFrequencyWeightingSelectionKey, frequencyWeightingSelection());
    archiver.encodeInt64(kValidRateSelectionKey, validSampleRateSelection());
    archiver.encodeInt64(kAveragingSelectionKey, averagingSelection());
    archiver.encodeInt64(kWindowingSelectionKey, windowingSelection());
    archiver.encodeInt64(kNumberOfAveragesKey, numberOfAverages());
    archiver.encodeInt64(kAveragesCompletedKey, currentAverageCount());
    archiver.encodeDouble(kFrequencyResolutionKey, frequencyResolution_);
    archiver.encodeDouble(kOverlapPercentageKey, overlapPercentage_);
    archiver.encodeBool(kGuardbandingKey, guardbanding_);
    archiver.encodeBool(kAntialiasingKey, antialiasing_);
    archiver.encodeFloatBlock(kFunctionResultBufferKey, functionResultBuffer_.data(), dataBufferLength_);
    archiver.encodeDouble(kDBMultiplierKey, dBMultiplier_);
}

void ZEVOFFTDataChannel::decode(tsl::KeyedUnarchiver& u)
{
    // The base decoding reallocates the channel, which builds the window.
    dataWindow_.setWindowingSelection(decodeSelection(u, kWindowingSelectionKey, ZEVODataWindow::numberOfWindows - 1));
    ZEVODataChannel::decode(u);

    std::lock_guard worker(workerThreadLock_);
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
    const std::uint32_t N = dataBufferLength_;
    const std::vector<float> spectrum = u.decodeFloatBlock(kFunctionResultBufferKey, u.byteOrderSwapped());
    if (spectrum.size() != N)
        fail("the stored spectrum holds " + std::to_string(spectrum.size()) + " values, the channel "
             + std::to_string(N));
    const double resolution = u.decodeDouble(kFrequencyResolutionKey);
    const double overlap = u.decodeDouble(kOverlapPercentageKey);
    const double multiplier = u.decodeDouble(kDBMultiplierKey, 20.0);
    if (!(resolution >= 0.0 && std::isfinite(resolution)))
        fail("the stored frequency resolution is not a frequency");
    if (!(overlap >= 0.0 && overlap < 100.0))
        fail("the stored overlap " + std::to_string(overlap) + " % is not below 100 %");
    if (!std::isfinite(multiplier))
        fail("the stored dB multiplier is not a number");

    rawDataAvailableLength_ = 0;
    waitForLargeBuffer_ = false;
    inDataLength_ = 0;
    spectrumMaxValueIndex_ = 0;
    frequencySpanSelection_ = decodeSelection(u, kFreqSpanSelectionKey, 3);
    decimator_.setFactor(1u << frequencySpanSelection_);
    decimator_.setPhase(0);
    spectralLinesSelection_ = static_cast<std::uint32_t>(u.decodeInt64(kSpectralLinesSelectionKey));
    setFrequencyResolution(static_cast<float>(resolution));
    weightingFilter_.setFrequencyWeightingSelection(decodeSelection(u, kFrequencyWeightingSelectionKey, 2));
    weightingFilter_.setValidSampleRateSelection(static_cast<std::uint32_t>(std::clamp<std::int64_t>(
        u.decodeInt64(kValidRateSelectionKey), 0, ZEVOWeightingTables::numberOfRateSelections)));
    averager_.setAveragingSelection(
        decodeSelection(u, kAveragingSelectionKey, ZEVOSpectrumAverager::numberOfModes - 1));
    averager_.setNumberOfAverages(static_cast<std::uint32_t>(std::clamp<std::int64_t>(
        u.decodeInt64(kNumberOfAveragesKey, 10), 1, std::numeric_limits<std::uint32_t>::max())));
    averager_.setCurrentAverageCount(static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(u.decodeInt64(kAveragesCompletedKey), 0, averager_.numberOfAverages())));
    guardbanding_ = u.decodeBool(kGuardbandingKey);
    numberOfSpectralLines_ = N / 2;
    updateVisibleLines();
    antialiasing_ = u.decodeBool(kAntialiasingKey, true);
    decimator_.setAntialiasing(antialiasing_);
    overlapPercentage_ = static_cast<float>(overlap);
    applyOverlap();
    const double T = channelPeriod_ > 0.0 && std::isfinite(channelPeriod_) ? channelPeriod_ : 0.0;
    setDisplayUpdateTime((double(N) - bufferOverlapLength_) * T * decimationFactor());
    functionIndex_ = 0;
    verticalScaleType_ = decodeSelection(u, kVerticalScaleTypeKey, ScaleDecibel);
    verticalScaledBSelection_ = decodeSelection(u, kVerticalScaledBSelectionKey, verticalScaledBFactors.size() - 2);
    verticalScaleLogSelection_ = decodeSelection(u, kVerticalScaleLogSelectionKey, verticalScaleLogFactors.size() - 1);
    horizontalScaleType_ = decodeSelection(u, kHorizontalScaleTypeKey, AxisLogarithmic);
    if (verticalScaleType_ == ScaleLogarithmic && !(verticalOffset_ > 0.0))
        fail("the stored offset of the logarithmic scale is not positive");
    prevRoundSliderValue_ = 0.0;
    dBMultiplier_ = static_cast<float>(multiplier);
    std::copy(spectrum.begin(), spectrum.end(), functionResultBuffer_.begin());
    unwrapPhase_ = false;

    // The window may still be being decoded: the display values are rebuilt
    // without telling it.
    ZEVODataChannelClient* window = viewController_;
    viewController_ = nullptr;
    rebuildDisplayX();
    rebuildDisplayY();
    viewController_ = window;
}
