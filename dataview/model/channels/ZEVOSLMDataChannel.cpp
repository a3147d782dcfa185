#include "ZEVOSLMDataChannel.h"

#include "ArchiveClassRegistry.h"
#include "ArchiveError.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ScriptCommand.h"
#include "ZEVOChannelExportFrame.h"
#include "ZEVODeviceChannel.h"
#include "ZEVOLevelChannelClient.h"
#include "ZEVONumberUnitFormatter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>

namespace {

const char* const kCaptureDateKey = "ZEVODataCaptureDateKey";
const char* const kCaptureTimeKey = "ZEVODataCaptureTimeKey";
const char* const kViewControllerKey = "ZEVOViewControllerKey";
const char* const kHistogramDataKey = "ZEVOHistogramDataKey";
const char* const kHistogramSamplesKey = "ZEVOHistogramSamplesKey";
const char* const kSoundLevelKey = "ZEVOSoundLevelKey";
const char* const kSoundLevelMaxKey = "ZEVOSoundLevelMaxKey";
const char* const kSoundLevelPeakKey = "ZEVOSoundLevelPeakKey";
const char* const kSoundLevelEquivKey = "ZEVOSoundLevelEquivKey";
const char* const kElapsedTimeKey = "ZEVOElapsedTimeKey";
const char* const kTimeWeightingKey = "ZEVOTimeWeightingKey";
const char* const kChannelNameKey = "ZEVOChannelNameKey";
const char* const kUnitLabelKey = "ZEVOUnitLabelKey";
const char* const kDeviceNameKey = "ZEVODeviceNameKey";
const char* const kDeviceUniqueIDKey = "ZEVODeviceUniqueIDKey";
const char* const kDeviceUnitsKey = "ZEVODeviceUnitsKey";
const char* const kDeviceUnitLabelKey = "ZEVODeviceUnitLabelKey";
const char* const kDataBufferLengthKey = "ZEVODataBufferLengthKey";
const char* const kNominalSampleRateKey = "ZEVONominalSampleRateKey";
const char* const kChannelPeriodKey = "ZEVOChannelPeriodKey";
const char* const kChannelSensitivityKey = "ZEVOChannelSensitivityKey";
const char* const kTransducerSensitivityKey = "ZEVOTransducerSensitivityKey";
const char* const kFrequencyWeightingSelectionKey = "ZEVOFrequencyWeightingSelectionKey";
const char* const kValidRateSelectionKey = "ZEVOValidRateSelectionKey";
const char* const kChannelIsLiveKey = "ZEVOChannelIsLiveKey";

// The largest buffer an archive may ask for: far above any device I/O
// buffer, far below what a damaged value could make us allocate.
constexpr int32_t kMaximumArchivedBufferLength = 1 << 22;

const tsl::ArchiveClassRegistration<ZEVOSLMDataChannel> registration("ZEVOSLMDataChannel");

std::string formatNow(const char* format)
{
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm now {};
    localtime_r(&t, &now);
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::put_time(&now, format);
    return out.str();
}

ZEVONumberUnitFormatter exportFormatter()
{
    ZEVONumberUnitFormatter formatter;
    formatter.setStringBeforeSuffix(" ");
    formatter.setPrecision(8);
    return formatter;
}

std::string formatted(const ZEVONumberUnitFormatter& formatter, double value)
{
    return formatter.formattedStringForValue(static_cast<float>(value));
}

void labelLine(std::string& text, const char* label, const std::string& value, bool afterEmptyLine = false)
{
    if (afterEmptyLine)
        text += "\n";
    text += label;
    text += "\t";
    text += value;
    text += "\n";
}

} // namespace

ZEVOSLMDataChannel::ZEVOSLMDataChannel() : ZEVOSLMDataChannel(nullptr) {}

ZEVOSLMDataChannel::ZEVOSLMDataChannel(ZEVOLevelChannelClient* viewController) : viewController_(viewController)
{
    resetMeasurement();
    timeWeighting_.setTimeWeighting(Fast);
}

ZEVOSLMDataChannel::ZEVOSLMDataChannel(tsl::DecodeTag tag) : OVRAElement(tag)
{
    resetMeasurement();
    timeWeighting_.setTimeWeighting(Fast);
}

ZEVOSLMDataChannel::~ZEVOSLMDataChannel()
{
    // A worker still inside addData() finishes before the buffers go.
    std::lock_guard<std::mutex> lock(dataBufferLock);
}

std::unique_ptr<ZEVOSLMDataChannel> ZEVOSLMDataChannel::copy() const
{
    auto capture = std::make_unique<ZEVOSLMDataChannel>(viewController_);
    copyInto(*capture);
    return capture;
}

void ZEVOSLMDataChannel::copyInto(ZEVOSLMDataChannel& capture) const
{
    // The capture is not shared yet: its fields are written directly.
    capture.viewController_ = viewController_;
    capture.isLive_ = false;
    capture.setContainer(container(), containerProperty());
    capture.captureDate_ = formatNow("%A, %B %d, %Y");
    capture.captureTime_ = formatNow("%I:%M:%S %p");
    const std::string current = label();
    capture.setLabel(isLive_ ? current + " " + capture.captureTime_ : current);
    capture.channelUnitLabel_ = channelUnitLabel_;
    capture.deviceName_ = deviceName_;
    capture.deviceUID_ = deviceUID_;
    capture.deviceUnitLabel_ = deviceUnitLabel_;
    capture.deviceUnits_ = deviceUnits_;
    capture.transducerSensitivity_ = transducerSensitivity_;

    std::lock_guard<std::mutex> lock(dataBufferLock);
    capture.dBReference_ = dBReference_;
    capture.inDataBufferLength_ = inDataBufferLength_;
    capture.elapsedTime_ = elapsedTime_;
    capture.rmsLevel_ = rmsLevel_;
    capture.timeWeighting_ = timeWeighting_;
    capture.equivSqrdPressureSum = equivSqrdPressureSum;
    capture.numBlocks = numBlocks;
    capture.histogram_ = histogram_;
    capture.percentileValue_ = percentileValue_;
    capture.percentileExceededSoundLevel_ = histogram_.computeLxForPercentile(percentileValue_);
    capture.soundLevel_ = soundLevel_;
    capture.soundLevelMax_ = soundLevelMax_;
    capture.soundLevelPeak_ = soundLevelPeak_;
    capture.equivalentSoundLevel_ = equivalentSoundLevel_;
    capture.frequencyWeighting_.setFrequencyWeightingSelection(frequencyWeighting_.frequencyWeightingSelection());
    capture.frequencyWeighting_.setValidSampleRateSelection(frequencyWeighting_.validSampleRateSelection());
    capture.channelPeriod_ = channelPeriod_;
    capture.channelSampleRate_ = channelSampleRate_;
    capture.maxBufferSizeForHistogramSampling_ = maxBufferSizeForHistogramSampling_;
    capture.channelSensitivity_ = channelSensitivity_;
}

// ---- ZVODataChannelCore

double ZEVOSLMDataChannel::channelPeriod() const
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    return channelPeriod_;
}

double ZEVOSLMDataChannel::channelSampleRate() const
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    return channelSampleRate_;
}

void ZEVOSLMDataChannel::destroy() {}

void ZEVOSLMDataChannel::destroyCapturedData()
{
    destroy();
    if (viewController_)
        viewController_->removeCapturedDataChannel(this);
}

std::string ZEVOSLMDataChannel::label() const
{
    std::lock_guard<std::mutex> lock(labelLock_);
    return label_;
}

void ZEVOSLMDataChannel::setLabel(const std::string& label)
{
    std::lock_guard<std::mutex> lock(labelLock_);
    label_ = label;
}

bool ZEVOSLMDataChannel::writeDataToFile(const std::string& path)
{
    if (std::filesystem::path(path).extension() == ".mat")
        return writeDataToMatFile(path);
    return writeDataToTextFile(path);
}

bool ZEVOSLMDataChannel::writeDataToMatFile(const std::string& path)
{
    ZEVOChannelExportWriter* writer = ZEVOChannelExportWriter::shared();
    if (!writer)
        return false;
    const ZEVOExportContext context = ZEVOExportContext::current();
    return writer->writeMatFile(path, context.headerLine, matFileStructure(context));
}

bool ZEVOSLMDataChannel::writeDataToTextFile(const std::string& path)
{
    ZEVOChannelExportWriter* writer = ZEVOChannelExportWriter::shared();
    if (!writer)
        return false;
    return writer->writeTextFile(path, textFileContents(ZEVOExportContext::current()));
}

// ---- configuration

void ZEVOSLMDataChannel::synchronizeWithSourceChannel()
{
    if (!sourceChannel_)
        return;
    setDataBufferLength(sourceChannel_->deviceIOBufferSize());
    setChannelSensitivity(sourceChannel_->sensitivityRelative2FS());
    setTransducerSensitivity(sourceChannel_->sensitivity());
    setChannelSampleRate(sourceChannel_->nominalSampleRate());
    setLabel(sourceChannel_->label());
    setChannelUnitLabel(sourceChannel_->channelUnitLabel());
    setDeviceUnitLabel(sourceChannel_->deviceUnitLabel());
    setDeviceName(sourceChannel_->deviceName());
    setDeviceUID(sourceChannel_->deviceUID());
}

void ZEVOSLMDataChannel::setDataBufferLength(uint32_t length)
{
    {
        std::lock_guard<std::mutex> lock(dataBufferLock);
        std::vector<float>(length, 0.0f).swap(inDataBuffer);
        std::vector<double>(length, 0.0).swap(outDataBuffer);
        inDataBufferLength_ = length;
        availableDataLength = 0;
        peakValuePos = clearedPeakPos;
        peakValueNeg = clearedPeakNeg;
    }
    reset();
}

uint32_t ZEVOSLMDataChannel::inDataBufferLength() const
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    return inDataBufferLength_;
}

void ZEVOSLMDataChannel::setChannelSampleRate(double rate)
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    if (std::isfinite(rate) && rate > 0.0) {
        channelSampleRate_ = rate;
        channelPeriod_ = 1.0 / rate;
        maxBufferSizeForHistogramSampling_ = static_cast<int64_t>(rate * 0.0625);
    } else {
        channelSampleRate_ = 0.0;
        channelPeriod_ = 0.0;
        maxBufferSizeForHistogramSampling_ = 0;
    }
    timeWeighting_.setSamplePeriod(channelPeriod_);
}

void ZEVOSLMDataChannel::setChannelPeriod(double period)
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    channelPeriod_ = std::isfinite(period) && period > 0.0 ? period : 0.0;
    timeWeighting_.setSamplePeriod(channelPeriod_);
}

void ZEVOSLMDataChannel::setChannelUnitLabel(const std::string& label)
{
    if (label.empty())
        return;
    channelUnitLabel_ = label;
    std::lock_guard<std::mutex> lock(dataBufferLock);
    dBReference_ = label == "Pa" ? pascalReference : 1.0;
}

double ZEVOSLMDataChannel::dBReference() const
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    return dBReference_;
}

void ZEVOSLMDataChannel::setDBReference(double reference)
{
    // A level needs a positive reference; anything else would divide by 0.
    if (!(std::isfinite(reference) && reference > 0.0))
        return;
    std::lock_guard<std::mutex> lock(dataBufferLock);
    dBReference_ = reference;
}

double ZEVOSLMDataChannel::channelSensitivity() const
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    return channelSensitivity_;
}

void ZEVOSLMDataChannel::setChannelSensitivity(double sensitivity)
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    channelSensitivity_ = sensitivity;
}

void ZEVOSLMDataChannel::setDeviceUnitLabel(const std::string& label)
{
    if (!label.empty())
        deviceUnitLabel_ = label;
}

void ZEVOSLMDataChannel::setDeviceName(const std::string& name)
{
    if (!name.empty())
        deviceName_ = name;
}

void ZEVOSLMDataChannel::setDeviceUID(const std::string& uid)
{
    if (!uid.empty())
        deviceUID_ = uid;
}

bool ZEVOSLMDataChannel::setFrequencyWeightingSelection(uint32_t selection)
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    return frequencyWeighting_.setFrequencyWeightingSelection(selection);
}

uint32_t ZEVOSLMDataChannel::frequencyWeightingSelection() const
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    return frequencyWeighting_.frequencyWeightingSelection();
}

void ZEVOSLMDataChannel::setValidSampleRateSelection(uint32_t selection)
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    frequencyWeighting_.setValidSampleRateSelection(selection);
}

uint32_t ZEVOSLMDataChannel::validSampleRateSelection() const
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    return frequencyWeighting_.validSampleRateSelection();
}

bool ZEVOSLMDataChannel::weightingUnsupported() const
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    return frequencyWeighting_.unsupportedRate();
}

bool ZEVOSLMDataChannel::setTimeWeighting(uint32_t weighting)
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    return timeWeighting_.setTimeWeighting(weighting);
}

uint32_t ZEVOSLMDataChannel::getTimeWeighting() const
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    return timeWeighting_.timeWeighting();
}

void ZEVOSLMDataChannel::setPercentileValue(int64_t percentile)
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    percentileValue_ = std::clamp<int64_t>(percentile, 0, 100);
    percentileExceededSoundLevel_ = histogram_.computeLxForPercentile(percentileValue_);
}

int64_t ZEVOSLMDataChannel::percentileValue() const
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    return percentileValue_;
}

int64_t ZEVOSLMDataChannel::maxBufferSizeForHistogramSampling() const
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    return maxBufferSizeForHistogramSampling_;
}

// ---- measuring

void ZEVOSLMDataChannel::addData(const float* data, int count, int step)
{
    if (count <= 0 || step < 0 || !data)
        return;
    const auto length = static_cast<uint32_t>(count);
    const auto stride = static_cast<uint32_t>(step);
    bool report;
    {
        std::lock_guard<std::mutex> lock(dataBufferLock);
        if (inDataBuffer.size() < length) {
            inDataBuffer.resize(length);
            outDataBuffer.resize(length);
            inDataBufferLength_ = length;
        }
        elapsedTime_ += length * channelPeriod_;
        bool previousAtLimit = false;
        for (uint32_t i = 0; i < length; ++i) {
            const float x = data[static_cast<size_t>(i) * stride];
            inDataBuffer[i] = x;
            const bool atLimit = std::fabs(x) >= clipThreshold;
            if (atLimit && previousAtLimit)
                dataClipped_ = dataClippedSinceReset_ = true;
            previousAtLimit = atLimit;
        }
        frequencyWeighting_.process(inDataBuffer.data(), outDataBuffer.data(), length);
        const auto [low, high] = std::minmax_element(outDataBuffer.begin(), outDataBuffer.begin() + length);
        peakValuePos = std::max(peakValuePos, *high);
        peakValueNeg = std::min(peakValueNeg, *low);
        availableDataLength = length;
        report = analyseCurrentBlock();
    }
    if (report && viewController_)
        viewController_->updateDisplay(this);
}

void ZEVOSLMDataChannel::performSelectedFunction()
{
    bool report;
    {
        std::lock_guard<std::mutex> lock(dataBufferLock);
        report = analyseCurrentBlock();
    }
    if (report && viewController_)
        viewController_->updateDisplay(this);
}

bool ZEVOSLMDataChannel::analyseCurrentBlock()
{
    const uint32_t n = availableDataLength;
    if (n == 0)
        return false;
    const double* x = outDataBuffer.data();
    computePeakLevel();
    computeRMSLevel(x, n);
    computeEquivalentSoundLevel(x, n);
    if (maxBufferSizeForHistogramSampling_ <= 0)
        maxBufferSizeForHistogramSampling_ =
            channelSampleRate_ > 16.0 ? static_cast<int64_t>(channelSampleRate_ / 16.0) : 100;
    const auto piece = static_cast<uint32_t>(
        std::min<int64_t>(maxBufferSizeForHistogramSampling_, std::numeric_limits<uint32_t>::max()));
    for (uint32_t at = 0; at < n; at += piece)
        computeSoundLevel(x + at, std::min(piece, n - at));
    percentileExceededSoundLevel_ = histogram_.computeLxForPercentile(percentileValue_);
    dataAvailable_ = true;
    return countUnreported(n);
}

void ZEVOSLMDataChannel::computePeakLevel()
{
    // Cleared extremes mean no sample since the last analysis: no peak.
    if (peakValuePos >= peakValueNeg) {
        const double s = channelSensitivity_;
        const double peak = std::max(std::fabs(s * peakValueNeg), s * peakValuePos);
        soundLevelPeak_ = std::max(soundLevelPeak_, levelOf(peak * peak));
    }
    peakValuePos = clearedPeakPos;
    peakValueNeg = clearedPeakNeg;
}

void ZEVOSLMDataChannel::computeRMSLevel(const double* data, uint32_t length)
{
    if (length == 0)
        return;
    double sum = 0.0;
    for (uint32_t i = 0; i < length; ++i)
        sum += data[i] * data[i];
    const double s = channelSensitivity_;
    rmsLevel_ = std::sqrt(static_cast<float>(s * s * sum / length));
}

void ZEVOSLMDataChannel::computeEquivalentSoundLevel(const double* data, uint32_t length)
{
    (void)data;
    (void)length;
    const double k = numBlocks;
    equivSqrdPressureSum = k / (k + 1.0) * equivSqrdPressureSum + rmsLevel_ * rmsLevel_ / (k + 1.0);
    ++numBlocks;
    equivalentSoundLevel_ = levelOf(equivSqrdPressureSum);
}

void ZEVOSLMDataChannel::computeSoundLevel(const double* data, uint32_t length)
{
    soundLevel_ = levelOf(timeWeighting_.process(data, length, channelSensitivity_));
    soundLevelMax_ = std::max(soundLevelMax_, soundLevel_);
    histogram_.incrementHistogramBinFordBLevel(soundLevel_);
}

double ZEVOSLMDataChannel::levelOf(double meanSquare) const { return 10.0 * std::log10(meanSquare / dBReference_); }

bool ZEVOSLMDataChannel::countUnreported(uint32_t samples)
{
    unreportedDataSamples += samples;
    if (static_cast<double>(unreportedDataSamples) > channelSampleRate_ * 0.1) {
        unreportedDataSamples = 0;
        return true;
    }
    return false;
}

void ZEVOSLMDataChannel::reset()
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    resetMeasurement();
}

void ZEVOSLMDataChannel::resetMeasurement()
{
    soundLevel_ = soundLevelMax_ = soundLevelPeak_ = equivalentSoundLevel_ = resetLevel;
    timeWeighting_.reset();
    equivSqrdPressureSum = 0.0;
    numBlocks = 0;
    elapsedTime_ = 0.0;
    peakValuePos = clearedPeakPos;
    peakValueNeg = clearedPeakNeg;
    dataClippedSinceReset_ = false;
    dataAvailable_ = false;
    unreportedDataSamples = 0;
    histogram_.resetHistogram();
}

void ZEVOSLMDataChannel::resetCmd(tsl::ScriptCommand& command)
{
    (void)command;
    reset();
}

// ---- histogram

void ZEVOSLMDataChannel::resetHistogram()
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    histogram_.resetHistogram();
}

void ZEVOSLMDataChannel::incrementHistogramBinFordBLevel(double level)
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    histogram_.incrementHistogramBinFordBLevel(level);
}

double ZEVOSLMDataChannel::dBLevelFromHistogramIndex(int64_t index)
{
    return ZEVOLevelHistogram::dBLevelFromHistogramIndex(index);
}

int64_t ZEVOSLMDataChannel::getIndexOfFirstNonzeroHistogramValue() const
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    return histogram_.getIndexOfFirstNonzeroHistogramValue();
}

int64_t ZEVOSLMDataChannel::getIndexOfLastNonzeroHistogramValue() const
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    return histogram_.getIndexOfLastNonzeroHistogramValue();
}

double ZEVOSLMDataChannel::computeLxForPercentile(int64_t percentile) const
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    return histogram_.computeLxForPercentile(percentile);
}

void ZEVOSLMDataChannel::copyHistogramData(const uint64_t* bins)
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    histogram_.copyHistogramData(bins);
}

int64_t ZEVOSLMDataChannel::histogramSamples() const
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    return histogram_.histogramSamples();
}

ZEVOLevelHistogram ZEVOSLMDataChannel::histogram() const
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    return histogram_;
}

// ---- readings

ZEVOSLMDataChannel::Readings ZEVOSLMDataChannel::readings() const
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    return {soundLevel_,      soundLevelMax_, soundLevelPeak_, equivalentSoundLevel_,  percentileExceededSoundLevel_,
            percentileValue_, elapsedTime_,   dataClipped_,    dataClippedSinceReset_, dataAvailable_};
}

#define ZEVO_SLM_LOCKED_PROPERTY(Type, getter, setter, field)                                                          \
    Type ZEVOSLMDataChannel::getter() const                                                                            \
    {                                                                                                                  \
        std::lock_guard<std::mutex> lock(dataBufferLock);                                                              \
        return field;                                                                                                  \
    }                                                                                                                  \
    void ZEVOSLMDataChannel::setter(Type value)                                                                        \
    {                                                                                                                  \
        std::lock_guard<std::mutex> lock(dataBufferLock);                                                              \
        field = value;                                                                                                 \
    }

ZEVO_SLM_LOCKED_PROPERTY(double, soundLevel, setSoundLevel, soundLevel_)
ZEVO_SLM_LOCKED_PROPERTY(double, soundLevelMax, setSoundLevelMax, soundLevelMax_)
ZEVO_SLM_LOCKED_PROPERTY(double, soundLevelPeak, setSoundLevelPeak, soundLevelPeak_)
ZEVO_SLM_LOCKED_PROPERTY(double, equivalentSoundLevel, setEquivalentSoundLevel, equivalentSoundLevel_)
ZEVO_SLM_LOCKED_PROPERTY(double, percentileExceededSoundLevel, setPercentileExceededSoundLevel,
                         percentileExceededSoundLevel_)
ZEVO_SLM_LOCKED_PROPERTY(bool, dataClipped, setDataClipped, dataClipped_)
ZEVO_SLM_LOCKED_PROPERTY(bool, dataClippedSinceReset, setDataClippedSinceReset, dataClippedSinceReset_)
ZEVO_SLM_LOCKED_PROPERTY(bool, dataAvailable, setDataAvailable, dataAvailable_)

#undef ZEVO_SLM_LOCKED_PROPERTY

double ZEVOSLMDataChannel::rmsLevel() const
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    return rmsLevel_;
}

double ZEVOSLMDataChannel::elapsedTime() const
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    return elapsedTime_;
}

std::string ZEVOSLMDataChannel::elapsedTimeString() const
{
    const double t = elapsedTime();
    const double hours = std::floor(t / 3600.0);
    const double minutes = std::floor((t - hours * 3600.0) / 60.0);
    const double seconds = t - hours * 3600.0 - minutes * 60.0;
    char text[96];
    std::snprintf(text, sizeof text, "%2.0fh %2.0fm %2.2fs", hours, minutes, seconds);
    return text;
}

// ---- scripting

std::optional<uint32_t> ZEVOSLMDataChannel::frequencyWeighting() const
{
    switch (frequencyWeightingSelection()) {
    case Flat: return kFrequencyWeightingFlat;
    case AWeighting: return kFrequencyWeightingA;
    case CWeighting: return kFrequencyWeightingC;
    default: return std::nullopt;
    }
}

void ZEVOSLMDataChannel::setFrequencyWeighting(uint32_t code)
{
    uint32_t selection;
    switch (code) {
    case kFrequencyWeightingFlat: selection = Flat; break;
    case kFrequencyWeightingA: selection = AWeighting; break;
    case kFrequencyWeightingC: selection = CWeighting; break;
    default:
        if (tsl::ScriptCommand* command = tsl::ScriptCommand::current())
            command->setScriptError(tsl::kScriptErrorInvalidValue, "Invalid value for frequency weighting.");
        return;
    }
    if (selection != frequencyWeightingSelection())
        setFrequencyWeightingSelection(selection);
}

std::optional<uint32_t> ZEVOSLMDataChannel::timeWeight() const
{
    switch (getTimeWeighting()) {
    case Fast: return kTimeWeightFast;
    case Slow: return kTimeWeightSlow;
    case Impulse: return kTimeWeightImpulse;
    default: return std::nullopt;
    }
}

void ZEVOSLMDataChannel::setTimeWeight(uint32_t code)
{
    uint32_t weighting;
    switch (code) {
    case kTimeWeightFast: weighting = Fast; break;
    case kTimeWeightSlow: weighting = Slow; break;
    case kTimeWeightImpulse: weighting = Impulse; break;
    default:
        if (tsl::ScriptCommand* command = tsl::ScriptCommand::current())
            command->setScriptError(tsl::kScriptErrorInvalidValue, "Invalid value for time weighting.");
        return;
    }
    if (weighting != getTimeWeighting())
        setTimeWeighting(weighting);
}

// ---- archive

std::string ZEVOSLMDataChannel::archiveClassName() const { return "ZEVOSLMDataChannel"; }

void ZEVOSLMDataChannel::encode(tsl::KeyedArchiver& archiver) const
{
    OVRAElement::encode(archiver);
    // A snapshot first: encoding the window may come back to this channel's
    // locked getters.
    ZEVOLevelHistogram histogram;
    double levels[5];
    uint32_t weighting, frequencySelection, rateSelection, bufferLength;
    double rate, period, sensitivity;
    {
        std::lock_guard<std::mutex> lock(dataBufferLock);
        histogram = histogram_;
        levels[0] = soundLevel_;
        levels[1] = soundLevelMax_;
        levels[2] = soundLevelPeak_;
        levels[3] = equivalentSoundLevel_;
        levels[4] = elapsedTime_;
        weighting = timeWeighting_.timeWeighting();
        frequencySelection = frequencyWeighting_.frequencyWeightingSelection();
        rateSelection = frequencyWeighting_.validSampleRateSelection();
        bufferLength = inDataBufferLength_;
        rate = channelSampleRate_;
        period = channelPeriod_;
        sensitivity = channelSensitivity_;
    }
    archiver.encodeHostByteOrder();
    archiver.encodeApplicationVersion();
    if (!captureDate_.empty())
        archiver.encodeString(kCaptureDateKey, captureDate_);
    if (!captureTime_.empty())
        archiver.encodeString(kCaptureTimeKey, captureTime_);
    // Written when the window is an archivable object; a window that
    // archives its channels is written once, however often it is named.
    if (const auto* window = dynamic_cast<const tsl::Archivable*>(viewController_))
        archiver.encodeObject(kViewControllerKey, window);
    archiver.encodeBytes(kHistogramDataKey, histogram.bins().data(), ZEVOLevelHistogram::byteLength);
    archiver.encodeInt32(
        kHistogramSamplesKey,
        static_cast<int32_t>(std::min<int64_t>(histogram.histogramSamples(), std::numeric_limits<int32_t>::max())));
    archiver.encodeDouble(kSoundLevelKey, levels[0]);
    archiver.encodeDouble(kSoundLevelMaxKey, levels[1]);
    archiver.encodeDouble(kSoundLevelPeakKey, levels[2]);
    archiver.encodeDouble(kSoundLevelEquivKey, levels[3]);
    archiver.encodeDouble(kElapsedTimeKey, levels[4]);
    archiver.encodeInt32(kTimeWeightingKey, static_cast<int32_t>(weighting));
    archiver.encodeString(kChannelNameKey, label());
    if (!channelUnitLabel_.empty())
        archiver.encodeString(kUnitLabelKey, channelUnitLabel_);
    if (!deviceName_.empty())
        archiver.encodeString(kDeviceNameKey, deviceName_);
    if (!deviceUID_.empty())
        archiver.encodeString(kDeviceUniqueIDKey, deviceUID_);
    archiver.encodeInt64(kDeviceUnitsKey, deviceUnits_);
    if (!deviceUnitLabel_.empty())
        archiver.encodeString(kDeviceUnitLabelKey, deviceUnitLabel_);
    archiver.encodeInt64(kDataBufferLengthKey, bufferLength);
    archiver.encodeDouble(kNominalSampleRateKey, rate);
    archiver.encodeDouble(kChannelPeriodKey, period);
    archiver.encodeDouble(kChannelSensitivityKey, sensitivity);
    archiver.encodeDouble(kTransducerSensitivityKey, transducerSensitivity_);
    archiver.encodeInt64(kFrequencyWeightingSelectionKey, frequencySelection);
    archiver.encodeInt64(kValidRateSelectionKey, rateSelection);
    archiver.encodeBool(kChannelIsLiveKey, isLive_);
}

void ZEVOSLMDataChannel::decode(tsl::KeyedUnarchiver& unarchiver)
{
    OVRAElement::decode(unarchiver);
    captureDate_ = unarchiver.decodeString(kCaptureDateKey);
    captureTime_ = unarchiver.decodeString(kCaptureTimeKey);
    viewController_ = unarchiver.decodeObject<ZEVOLevelChannelClient>(kViewControllerKey);

    const tsl::Data histogramBytes = unarchiver.decodeData(kHistogramDataKey);
    std::array<uint64_t, ZEVOLevelHistogram::numberOfBins> bins {};
    if (!histogramBytes.empty()) {
        if (histogramBytes.size() != ZEVOLevelHistogram::byteLength)
            throw tsl::ArchiveError(std::string("ZEVOSLMDataChannel: ") + kHistogramDataKey + " holds "
                                    + std::to_string(histogramBytes.size()) + " bytes, not "
                                    + std::to_string(ZEVOLevelHistogram::byteLength));
        std::memcpy(bins.data(), histogramBytes.data(), ZEVOLevelHistogram::byteLength);
        if (unarchiver.byteOrderSwapped())
            for (uint64_t& b : bins)
                b = __builtin_bswap64(b);
    }
    const int32_t weighting = unarchiver.decodeInt32(kTimeWeightingKey, Fast);
    const std::string label = unarchiver.decodeString(kChannelNameKey);
    const std::string unitLabel = unarchiver.decodeString(kUnitLabelKey);
    deviceName_ = unarchiver.decodeString(kDeviceNameKey);
    deviceUID_ = unarchiver.decodeString(kDeviceUniqueIDKey);
    deviceUnits_ = static_cast<uint32_t>(unarchiver.decodeInt64(kDeviceUnitsKey, 0));
    deviceUnitLabel_ = unarchiver.decodeString(kDeviceUnitLabelKey);
    const int64_t bufferLength = unarchiver.decodeInt64(kDataBufferLengthKey, 0);
    if (bufferLength < 0 || bufferLength > kMaximumArchivedBufferLength)
        throw tsl::ArchiveError(std::string("ZEVOSLMDataChannel: ") + kDataBufferLengthKey
                                + " out of range: " + std::to_string(bufferLength));
    const double rate = unarchiver.decodeDouble(kNominalSampleRateKey, 0.0);
    const double period = unarchiver.decodeDouble(kChannelPeriodKey, 0.0);
    const double sensitivity = unarchiver.decodeDouble(kChannelSensitivityKey, 1.0);
    transducerSensitivity_ = unarchiver.decodeDouble(kTransducerSensitivityKey, 1.0);
    const int64_t frequencySelection = unarchiver.decodeInt64(kFrequencyWeightingSelectionKey, Flat);
    const int64_t rateSelection = unarchiver.decodeInt64(kValidRateSelectionKey, 0);
    isLive_ = unarchiver.decodeBool(kChannelIsLiveKey, false);
    const double levels[5] = {
        unarchiver.decodeDouble(kSoundLevelKey, resetLevel), unarchiver.decodeDouble(kSoundLevelMaxKey, resetLevel),
        unarchiver.decodeDouble(kSoundLevelPeakKey, resetLevel),
        unarchiver.decodeDouble(kSoundLevelEquivKey, resetLevel), unarchiver.decodeDouble(kElapsedTimeKey, 0.0)};

    setLabel(label);
    setChannelUnitLabel(unitLabel);
    setTimeWeighting(weighting >= 0 ? static_cast<uint32_t>(weighting) : Fast);
    setChannelSampleRate(rate);
    setChannelPeriod(period);
    setChannelSensitivity(sensitivity);
    if (frequencySelection >= 0 && frequencySelection <= CWeighting)
        setFrequencyWeightingSelection(static_cast<uint32_t>(frequencySelection));
    const auto rateChoice = rateSelection >= 0 && rateSelection <= std::numeric_limits<uint32_t>::max()
        ? static_cast<uint32_t>(rateSelection)
        : 0u;
    {
        std::lock_guard<std::mutex> lock(dataBufferLock);
        unreportedDataSamples = 0;
        dataAvailable_ = false;
        histogram_.copyHistogramData(bins.data());
        inDataBufferLength_ = static_cast<uint32_t>(bufferLength);
    }
    if (isLive_) {
        // A live channel starts a new measurement (histogram and Leq
        // average included) but shows its last readings until then.
        setDataBufferLength(static_cast<uint32_t>(bufferLength));
    }
    setValidSampleRateSelection(rateChoice);
    std::lock_guard<std::mutex> lock(dataBufferLock);
    percentileExceededSoundLevel_ = histogram_.computeLxForPercentile(percentileValue_);
    soundLevel_ = levels[0];
    soundLevelMax_ = levels[1];
    soundLevelPeak_ = levels[2];
    equivalentSoundLevel_ = levels[3];
    elapsedTime_ = levels[4];
}

// ---- export

std::string ZEVOSLMDataChannel::frequencyWeightingName() const
{
    switch (frequencyWeightingSelection()) {
    case CWeighting: return "C";
    case AWeighting: return "A";
    default: return "Flat";
    }
}

std::string ZEVOSLMDataChannel::timeWeightingName() const
{
    switch (getTimeWeighting()) {
    case Impulse: return "Impulse";
    case Slow: return "Slow";
    default: return "Fast";
    }
}

std::string ZEVOSLMDataChannel::sensitivityText(const ZEVONumberUnitFormatter& formatter) const
{
    const std::string value = formatted(formatter, transducerSensitivity_);
    if (deviceUnitLabel_ == "Default" || deviceUnitLabel_ == "FS")
        return value + channelUnitLabel_ + "/FS";
    return value + deviceUnitLabel_ + "/" + channelUnitLabel_;
}

std::string ZEVOSLMDataChannel::dBReferenceText(const ZEVONumberUnitFormatter& formatter) const
{
    return formatted(formatter, std::sqrt(dBReference())) + channelUnitLabel_;
}

ZEVOExportStructure ZEVOSLMDataChannel::matFileStructure(const ZEVOExportContext& context) const
{
    using Field = ZEVOExportField;
    const ZEVONumberUnitFormatter formatter = exportFormatter();
    const Readings r = readings();
    ZEVOExportStructure s;
    auto& p = s.parameters;
    ZEVOChannelExportFrame::addOpeningParameters(p, context.projectName, captureDate_, captureTime_,
                                                 ZEVOExportTool::of(viewController_), deviceName_, deviceUID_);
    p.push_back(Field::text("ChannelLabel", label()));
    p.push_back(Field::text("Units", channelUnitLabel_));
    p.push_back(Field::text("Sensitivity", sensitivityText(formatter)));
    p.push_back(Field::text("FrequencyWeighting", frequencyWeightingName()));
    p.push_back(Field::text("TimeWeighting", timeWeightingName()));
    p.push_back(Field::scalar("SampleRate", channelSampleRate()));
    p.push_back(Field::scalar("SamplePeriod", channelPeriod()));
    p.push_back(Field::text("dBReference", dBReferenceText(formatter)));
    p.push_back(Field::text("ElapsedTime", elapsedTimeString()));
    s.data.push_back(Field::scalar("SoundLevel", r.soundLevel));
    s.data.push_back(Field::scalar("MaxSoundLevel", r.soundLevelMax));
    s.data.push_back(Field::scalar("PeakSoundLevel", r.soundLevelPeak));
    s.data.push_back(Field::scalar("EquivalentSoundLevel", r.equivalentSoundLevel));
    return s;
}

std::string ZEVOSLMDataChannel::textFileContents(const ZEVOExportContext& context) const
{
    ZEVONumberUnitFormatter formatter = exportFormatter();
    const Readings r = readings();
    std::string text = context.headerLine;
    labelLine(text, "Project Name:", context.projectName);
    if (!captureDate_.empty())
        labelLine(text, "Capture Date:", captureDate_);
    if (!captureTime_.empty())
        labelLine(text, "Capture Time:", captureTime_);
    if (viewController_) {
        labelLine(text, "Module Type:", viewController_->plugInPreferredName());
        labelLine(text, "Module Name:", viewController_->moduleName() + "\n");
    }
    labelLine(text, "Device:", deviceName_);
    if (!deviceUID_.empty())
        labelLine(text, "Device Unique ID:", deviceUID_);
    labelLine(text, "Channel Label:", label());
    labelLine(text, "Units:", channelUnitLabel_);
    labelLine(text, "Sensitivity:", sensitivityText(formatter));
    labelLine(text, "Frequency Weighting:", frequencyWeightingName(), true);
    labelLine(text, "Time Weighting:", timeWeightingName());
    labelLine(text, "Sample Rate:", formatted(formatter, channelSampleRate()) + "Hz");
    labelLine(text, "Sample Period:", formatted(formatter, channelPeriod()) + "s");
    labelLine(text, "dB Reference:", dBReferenceText(formatter));
    labelLine(text, "Elapsed Time:", elapsedTimeString(), true);
    formatter.setPrecision(2);
    labelLine(text, "Level:", formatted(formatter, r.soundLevel) + "dB", true);
    labelLine(text, "Max Level:", formatted(formatter, r.soundLevelMax) + "dB");
    labelLine(text, "Peak Level:", formatted(formatter, r.soundLevelPeak) + "dB");
    labelLine(text, "Equivalent Level:", formatted(formatter, r.equivalentSoundLevel) + "dB");
    return text;
}
