/*
 * Turns blocks of samples into sound levels: addData() copies a block, looks for clipping, applies
 * the frequency weighting and hands the result to analyseCurrentBlock(), which updates the peak,
 * RMS, equivalent and time-weighted levels and a level histogram. The percentile level is worked
 * out from that histogram when it is next read. Measuring state is shared between threads under
 * dataBufferLock, while the label has a lock of its own. The compute helpers take no lock and
 * expect it to be held; the public methods that take it must not be called from them, as the mutex
 * is not recursive. Exports are built from the same locked getters.
 */
#include "ZEVOSLMDataChannel.h"

#include "CheckedConversion.h"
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

ZEVONumberUnitFormatter exportFormatter()
{
    // Eight digits suit sensitivities, periods and references; textFileContents() lowers its own
    // formatter to 2 for the levels.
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
    // The empty line goes in front of the label and separates groups of lines in the text export.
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
    // Called directly and not through the virtual reset(), since an override in a derived class is
    // not active yet during construction. No lock is needed while no other thread can know the
    // object.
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
    // The client is told last, and no member is used after that call.
    destroy();
    if (viewController_)
        viewController_->removeCapturedDataChannel(this);
}

std::string ZEVOSLMDataChannel::label() const
{
    // With a separate lock, reading the label does not wait for a block that is being analysed.
    // The caller gets a copy made under the lock.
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
    // The comparison is exact: "a.mat" gives a MAT file, while "a.MAT" or a name without extension
    // gives text.
    if (std::filesystem::path(path).extension() == ".mat")
        return writeDataToMatFile(path);
    return writeDataToTextFile(path);
}

bool ZEVOSLMDataChannel::writeDataToMatFile(const std::string& path)
{
    ZEVOChannelExportWriter* writer = ZEVOChannelExportWriter::shared();
    // Without a registered writer nothing is written and the caller gets false; the text export
    // does the same.
    if (!writer)
        return false;
    // Taken once, so that the header line and the parameters come from the same context.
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

std::string ZEVOSLMDataChannel::channelUnitLabel() const
{
    return ZEVODeviceChannel::shownUnit(channelUnitLabel_, deviceUnitLabel_);
}

void ZEVOSLMDataChannel::synchronizeWithSourceChannel()
{
    // Without a source the current settings stay. The calls go through the virtual setters, so a
    // derived channel can pass each value on. Setting the buffer length also resets the
    // measurement, so a synchronisation starts a new one.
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
        // Swapping with a fresh vector zeroes the contents and also gives back the old storage,
        // which assign() might keep.
        std::vector<float>(length, 0.0f).swap(inDataBuffer);
        std::vector<double>(length, 0.0).swap(outDataBuffer);
        inDataBufferLength_ = length;
        // The old block is gone, so its length and its extremes must go with it; otherwise the
        // next analysis would count samples that are no longer there.
        availableDataLength = 0;
        peakValuePos = clearedPeakPos;
        peakValueNeg = clearedPeakNeg;
    }
    // Outside the block above because reset() takes the same lock. It is virtual, so a derived
    // channel clears its own state here too.
    reset();
}

uint32_t ZEVOSLMDataChannel::inDataBufferLength() const
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    return inDataBufferLength_;
}

void ZEVOSLMDataChannel::setSourceChannel(ZEVODeviceChannel* channel)
{
    // The binding needs both the old and the new source, so it has to come before the pointer is
    // overwritten.
    inputLosses_.bind(sourceChannel_, channel);
    sourceChannel_ = channel;
}

void ZEVOSLMDataChannel::setChannelSampleRate(double rate)
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    // The histogram takes one level per 1/16 s: 48000 Hz gives 3000 samples. A rate that is zero,
    // negative or not a number fails the comparison and takes the branch that clears rate, period
    // and block length together.
    const std::optional<int64_t> histogramBlock =
        rate > 0.0 ? tsl::checkedInteger<int64_t>(rate * 0.0625) : std::nullopt;
    if (histogramBlock) {
        channelSampleRate_ = rate;
        channelPeriod_ = 1.0 / rate;
        maxBufferSizeForHistogramSampling_ = *histogramBlock;
    } else {
        channelSampleRate_ = 0.0;
        channelPeriod_ = 0.0;
        maxBufferSizeForHistogramSampling_ = 0;
    }
    // The time weighting works from the sample period, so it has to follow each change of the
    // rate.
    timeWeighting_.setSamplePeriod(channelPeriod_);
}

void ZEVOSLMDataChannel::setChannelPeriod(double period)
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    // Anything not finite and positive becomes 0. Just the period changes here: elapsed time and
    // time weighting follow it, while the sample rate and the histogram block length keep their
    // values.
    channelPeriod_ = std::isfinite(period) && period > 0.0 ? period : 0.0;
    timeWeighting_.setSamplePeriod(channelPeriod_);
}

void ZEVOSLMDataChannel::setChannelUnitLabel(const std::string& label)
{
    // An empty label keeps the earlier unit and reference.
    if (label.empty())
        return;
    channelUnitLabel_ = label;
    std::lock_guard<std::mutex> lock(dataBufferLock);
    // The reference is a squared quantity, because levelOf() divides mean squares by it. Setting a
    // unit replaces a reference given earlier through setDBReference().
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
    // Out-of-range values are pulled to the nearest end, so 120 becomes 100. The level is computed
    // at once from the present histogram, hence the cleared stale flag.
    percentileValue_ = std::clamp<int64_t>(percentile, 0, 100);
    percentileExceededSoundLevel_ = histogram_.computeLxForPercentile(percentileValue_);
    lxStale_ = false;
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
    // Nothing is measured for an empty block, a negative step or a null pointer. The later code
    // relies on at least one sample.
    if (count <= 0 || step < 0 || !data)
        return;
    const auto length = static_cast<uint32_t>(count);
    const auto stride = static_cast<uint32_t>(step);
    bool report;
    {
        std::lock_guard<std::mutex> lock(dataBufferLock);
        // The buffers grow when a block is longer than announced and are not shrunk for a shorter
        // one, so they can hold more than the current block. With a length set beforehand, no
        // memory is allocated here.
        if (inDataBuffer.size() < length) {
            inDataBuffer.resize(length);
            outDataBuffer.resize(length);
            inDataBufferLength_ = length;
        }
        // Elapsed time is counted in samples received and not by a clock, so it stands still while
        // no data arrives or while the period is 0.
        elapsedTime_ += length * channelPeriod_;
        bool previousAtLimit = false;
        for (uint32_t i = 0; i < length; ++i) {
            // A step of 2 reads elements 0, 2, 4 and so on, one channel of an interleaved pair.
            // The index is widened first so that the product cannot wrap at 32 bits.
            const float x = data[static_cast<size_t>(i) * stride];
            inDataBuffer[i] = x;
            const bool atLimit = std::fabs(x) >= clipThreshold;
            // One sample at the limit is not yet clipping; two neighbours in the block are. The
            // first flag outlasts a reset, the second is cleared by it.
            if (atLimit && previousAtLimit)
                dataClipped_ = dataClippedSinceReset_ = true;
            previousAtLimit = atLimit;
        }
        frequencyWeighting_.process(inDataBuffer.data(), outDataBuffer.data(), length);
        // The range ends at the block length, because the buffer may hold older samples behind it.
        // The two results are iterators, valid to dereference since the block is not empty.
        const auto [low, high] = std::minmax_element(outDataBuffer.begin(), outDataBuffer.begin() + length);
        peakValuePos = std::max(peakValuePos, *high);
        peakValueNeg = std::min(peakValueNeg, *low);
        availableDataLength = length;
        report = analyseCurrentBlock();
    }
    // Told after the lock is released, so the client can read levels from within the call without
    // a deadlock.
    if (report && viewController_)
        viewController_->updateDisplay(this);
}

// Analyses the samples already in the buffer, without new input, weighting or clip check. In the
// analysis below, the block enters the equivalent level and the histogram once more per call,
// while the peak stays, its extremes having been cleared by the previous analysis.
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
    // With no block since the buffer was set, there is nothing to analyse or report.
    const uint32_t n = availableDataLength;
    if (n == 0)
        return false;
    const double* x = outDataBuffer.data();
    computePeakLevel();
    // Has to run before the equivalent level, which reads rmsLevel_ and not the samples.
    computeRMSLevel(x, n);
    computeEquivalentSoundLevel(x, n);
    const uint32_t piece = analysisPieceLength();
    // Long blocks are cut so that the histogram gets its levels at an even pace. At 48000 Hz a
    // block of 8192 runs as pieces of 3000, 3000 and 2192 samples.
    for (uint32_t at = 0; at < n; at += piece) {
        const uint32_t length = std::min(piece, n - at);
        computeSoundLevel(x + at, length);
        pieceAnalysed(length);
    }
    // The percentile is not computed here; the next reader does it, which keeps that work out of
    // the input path.
    markLxStale();
    dataAvailable_ = true;
    return countUnreported(n);
}

uint32_t ZEVOSLMDataChannel::analysisPieceLength()
{
    // Fills in a block length when none is set: 44100 Hz gives 2756, and a rate of 16 Hz or less
    // gives 100. The result is at least 1, which the loop in analyseCurrentBlock() needs in order
    // to advance.
    if (maxBufferSizeForHistogramSampling_ <= 0)
        maxBufferSizeForHistogramSampling_ =
            channelSampleRate_ > 16.0 ? static_cast<int64_t>(channelSampleRate_ / 16.0) : 100;
    return static_cast<uint32_t>(
        std::min<int64_t>(maxBufferSizeForHistogramSampling_, std::numeric_limits<uint32_t>::max()));
}

// Although const, this may write the cached level and its flag, so even callers that just read
// need dataBufferLock.
double ZEVOSLMDataChannel::currentLx() const
{
    if (lxStale_) {
        percentileExceededSoundLevel_ = histogram_.computeLxForPercentile(percentileValue_);
        lxStale_ = false;
    }
    return percentileExceededSoundLevel_;
}

void ZEVOSLMDataChannel::computePeakLevel()
{
    // Cleared extremes mean no sample since the last analysis: no peak.
    if (peakValuePos >= peakValueNeg) {
        const double s = channelSensitivity_;
        // With a sensitivity of 2 and extremes of -0.5 and 0.25 the peak is 1.0. It is squared
        // because levelOf() expects a squared value, and the highest level since the reset is
        // kept.
        const double peak = std::max(std::fabs(s * peakValueNeg), s * peakValuePos);
        soundLevelPeak_ = std::max(soundLevelPeak_, levelOf(peak * peak));
    }
    // Cleared after use, so that each extreme enters the peak level once.
    peakValuePos = clearedPeakPos;
    peakValueNeg = clearedPeakNeg;
}

void ZEVOSLMDataChannel::computeRMSLevel(const double* data, uint32_t length)
{
    // Avoids a division by zero and leaves the previous RMS level in place.
    if (length == 0)
        return;
    double sum = 0.0;
    for (uint32_t i = 0; i < length; ++i)
        sum += data[i] * data[i];
    setRMSLevelFromSumOfSquares(sum, length);
}

void ZEVOSLMDataChannel::setRMSLevelFromSumOfSquares(double sum, uint32_t length)
{
    const double s = channelSensitivity_;
    // The sensitivity is squared because it scales the samples and not the sum: with a sensitivity
    // of 2, samples 1 and -1 give 4 * 2 / 2 = 4 and an RMS of 2. The caller must pass a length
    // above 0.
    rmsLevel_ = std::sqrt(static_cast<float>(s * s * sum / length));
}

void ZEVOSLMDataChannel::computeEquivalentSoundLevel(const double* data, uint32_t length)
{
    (void)data;
    (void)length;
    const double k = numBlocks;
    // Running mean of the squared block levels, without storing them. After two blocks with mean
    // 4, a block with RMS 1 gives 2/3 * 4 + 1/3 = 3, the same as (4 + 4 + 1) / 3. Each block
    // counts equally, whatever its length.
    equivSqrdPressureSum = k / (k + 1.0) * equivSqrdPressureSum + rmsLevel_ * rmsLevel_ / (k + 1.0);
    ++numBlocks;
    equivalentSoundLevel_ = levelOf(equivSqrdPressureSum);
}

void ZEVOSLMDataChannel::computeSoundLevel(const double* data, uint32_t length)
{
    // The sensitivity is passed along, so the mean square comes back in channel units and can be
    // compared with the reference directly.
    timeWeighting_.process(data, length, channelSensitivity_);
    recordSoundLevel();
}

void ZEVOSLMDataChannel::recordSoundLevel()
{
    soundLevel_ = levelOf(timeWeighting_.meanSquare());
    soundLevelMax_ = std::max(soundLevelMax_, soundLevel_);
    // One count per piece and not per sample, so the percentiles describe how the time-weighted
    // level is spread over time.
    histogram_.incrementHistogramBinFordBLevel(soundLevel_);
}

// The factor is 10 and not 20 because the argument is already squared: with reference 1, a mean
// square of 100 gives 20 dB. A mean square of 0 gives minus infinity.
double ZEVOSLMDataChannel::levelOf(double meanSquare) const { return 10.0 * std::log10(meanSquare / dBReference_); }

bool ZEVOSLMDataChannel::countUnreported(uint32_t samples)
{
    unreportedDataSamples += samples;
    // At 48000 Hz the limit is 4800 samples. With blocks of 512, nine blocks make 4608 and the
    // tenth, at 5120, reports. The count restarts at 0 without carrying the surplus over. With a
    // rate of 0 every block reports.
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

// Expects the lock to be held, or an object no other thread knows yet. Configuration such as
// weightings, sensitivity and percentile is left alone.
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
    // Settles the percentile level from the old histogram before the bins are cleared. The flag is
    // then off, so the last result stays readable until new data arrives.
    currentLx();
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
    // As in a full reset, the level is settled first, so it still describes the bins that are
    // about to go.
    currentLx();
    histogram_.resetHistogram();
}

void ZEVOSLMDataChannel::incrementHistogramBinFordBLevel(double level)
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    // Settles the percentile level from the bins as they were. The change does not mark it stale,
    // so the reading follows at the next analysed block or setPercentileValue().
    currentLx();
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
    // Answers for any percentile without touching the selected one or its cached level.
    return histogram_.computeLxForPercentile(percentile);
}

void ZEVOSLMDataChannel::copyHistogramData(const uint64_t* bins)
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    // The percentile reading keeps to the old bins here too, until the next block or percentile
    // change.
    currentLx();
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
    // Returns a copy, so the caller can walk through the bins without holding up the input.
    return histogram_;
}

// ---- readings

ZEVOSLMDataChannel::Readings ZEVOSLMDataChannel::readings() const
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    // One lock covers the whole set, so all values come from the same block. They are matched by
    // position, so their order must follow the members of Readings.
    return {soundLevel_,      soundLevelMax_, soundLevelPeak_, equivalentSoundLevel_,  currentLx(),
            percentileValue_, elapsedTime_,   dataClipped_,    dataClippedSinceReset_, dataAvailable_};
}

// Defines a getter and a setter that each lock for one access. A setter overwrites that one value
// and adjusts nothing derived from it; for several values that belong together, readings() is the
// way.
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
ZEVO_SLM_LOCKED_PROPERTY(bool, dataClipped, setDataClipped, dataClipped_)
ZEVO_SLM_LOCKED_PROPERTY(bool, dataClippedSinceReset, setDataClippedSinceReset, dataClippedSinceReset_)
ZEVO_SLM_LOCKED_PROPERTY(bool, dataAvailable, setDataAvailable, dataAvailable_)

#undef ZEVO_SLM_LOCKED_PROPERTY

double ZEVOSLMDataChannel::percentileExceededSoundLevel() const
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    return currentLx();
}

void ZEVOSLMDataChannel::setPercentileExceededSoundLevel(double level)
{
    std::lock_guard<std::mutex> lock(dataBufferLock);
    percentileExceededSoundLevel_ = level;
    // Without this, the next read of a stale level would recompute it and overwrite the value just
    // set.
    lxStale_ = false;
}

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
    // Read once, so that all three parts come from the same moment. A time of 3725.5 s gives 1
    // hour, 2 minutes and 5.50 seconds; the widths pad hours and minutes with a space.
    const double t = elapsedTime();
    const double hours = std::floor(t / 3600.0);
    const double minutes = std::floor((t - hours * 3600.0) / 60.0);
    const double seconds = t - hours * 3600.0 - minutes * 60.0;
    char text[96];
    std::snprintf(text, sizeof text, "%2.0fh %2.0fm %2.2fs", hours, minutes, seconds);
    return text;
}

// ---- export

std::string ZEVOSLMDataChannel::frequencyWeightingName() const
{
    switch (frequencyWeightingSelection()) {
    case CWeighting: return "C";
    case AWeighting: return "A";
    // Any other selection is exported as "Flat".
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
    // For these two labels the sensitivity is given per full scale, such as Pa/FS. Otherwise it is
    // device unit per channel unit, such as V/Pa.
    if (deviceUnitLabel_ == "Default" || deviceUnitLabel_ == "FS")
        return value + channelUnitLabel_ + "/FS";
    return value + deviceUnitLabel_ + "/" + channelUnitLabel_;
}

std::string ZEVOSLMDataChannel::dBReferenceText(const ZEVONumberUnitFormatter& formatter) const
{
    // The root undoes the squaring of the stored reference, so 4e-10 is shown as 2e-5 in the
    // channel's unit.
    return formatted(formatter, std::sqrt(dBReference())) + channelUnitLabel_;
}

ZEVOExportStructure ZEVOSLMDataChannel::matFileStructure(const ZEVOExportContext& context) const
{
    using Field = ZEVOExportField;
    const Readings r = readings();
    ZEVOExportStructure s;
    // The empty bandwidth leaves out the FilterBandwidth parameter, which has no meaning for a
    // channel without bands.
    s.parameters = matFileParameters(context, "");
    s.data.push_back(Field::scalar("SoundLevel", r.soundLevel));
    s.data.push_back(Field::scalar("MaxSoundLevel", r.soundLevelMax));
    s.data.push_back(Field::scalar("PeakSoundLevel", r.soundLevelPeak));
    s.data.push_back(Field::scalar("EquivalentSoundLevel", r.equivalentSoundLevel));
    return s;
}

// Collects the parameters for this class and for derived channels, which pass a bandwidth or drop
// the time weighting. It must be called without dataBufferLock, since several of the getters take
// it.
std::vector<ZEVOExportField> ZEVOSLMDataChannel::matFileParameters(const ZEVOExportContext& context,
                                                                   const std::string& filterBandwidth,
                                                                   bool withTimeWeighting) const
{
    using Field = ZEVOExportField;
    const ZEVONumberUnitFormatter formatter = exportFormatter();
    std::vector<Field> p;
    ZEVOChannelExportFrame::addOpeningParameters(p, context.projectName, captureDate_, captureTime_,
                                                 ZEVOExportTool::ofChannel(*this), deviceName_, deviceUID_);
    p.push_back(Field::text("ChannelLabel", label()));
    p.push_back(Field::text("Units", channelUnitLabel_));
    p.push_back(Field::text("Sensitivity", sensitivityText(formatter)));
    p.push_back(Field::text("FrequencyWeighting", frequencyWeightingName()));
    if (withTimeWeighting)
        p.push_back(Field::text("TimeWeighting", timeWeightingName()));
    if (!filterBandwidth.empty())
        p.push_back(Field::text("FilterBandwidth", filterBandwidth));
    p.push_back(Field::scalar("SampleRate", channelSampleRate()));
    p.push_back(Field::scalar("SamplePeriod", channelPeriod()));
    p.push_back(Field::text("dBReference", dBReferenceText(formatter)));
    p.push_back(Field::text("ElapsedTime", elapsedTimeString()));
    return p;
}

std::string ZEVOSLMDataChannel::textFileContents(const ZEVOExportContext& context) const
{
    ZEVONumberUnitFormatter formatter = exportFormatter();
    const Readings r = readings();
    std::string text = textFileHead(context, "");
    // The head was built with its own formatter of eight digits; from here on, the levels get two.
    formatter.setPrecision(2);
    labelLine(text, "Level:", formatted(formatter, r.soundLevel) + "dB", true);
    labelLine(text, "Max Level:", formatted(formatter, r.soundLevelMax) + "dB");
    labelLine(text, "Peak Level:", formatted(formatter, r.soundLevelPeak) + "dB");
    labelLine(text, "Equivalent Level:", formatted(formatter, r.equivalentSoundLevel) + "dB");
    return text;
}

// Text counterpart of matFileParameters(), with the same two switches and the same need to be
// called without the lock. Empty capture dates, times and device identifiers are left out together
// with their labels.
std::string ZEVOSLMDataChannel::textFileHead(const ZEVOExportContext& context, const std::string& filterBandwidth,
                                             bool withTimeWeighting) const
{
    const ZEVONumberUnitFormatter formatter = exportFormatter();
    std::string text = context.headerLine;
    labelLine(text, "Project Name:", context.projectName);
    if (!captureDate_.empty())
        labelLine(text, "Capture Date:", captureDate_);
    if (!captureTime_.empty())
        labelLine(text, "Capture Time:", captureTime_);
    if (const std::optional<ZEVOExportTool> tool = ZEVOExportTool::ofChannel(*this)) {
        labelLine(text, "Module Type:", tool->type);
        // The loss lines appear just when there was an overrun. In both branches the last value
        // carries an extra line end, which puts an empty line between the module and the device.
        if (tool->overruns > 0) {
            labelLine(text, "Module Name:", tool->name);
            labelLine(text, "Lost Frames:", std::to_string(tool->lostFrames));
            labelLine(text, "Overruns:", std::to_string(tool->overruns) + "\n");
        } else {
            labelLine(text, "Module Name:", tool->name + "\n");
        }
    }
    labelLine(text, "Device:", deviceName_);
    if (!deviceUID_.empty())
        labelLine(text, "Device Unique ID:", deviceUID_);
    labelLine(text, "Channel Label:", label());
    labelLine(text, "Units:", channelUnitLabel_);
    labelLine(text, "Sensitivity:", sensitivityText(formatter));
    labelLine(text, "Frequency Weighting:", frequencyWeightingName(), true);
    if (withTimeWeighting)
        labelLine(text, "Time Weighting:", timeWeightingName());
    if (!filterBandwidth.empty())
        labelLine(text, "Filter Bandwidth:", filterBandwidth);
    labelLine(text, "Sample Rate:", formatted(formatter, channelSampleRate()) + "Hz");
    labelLine(text, "Sample Period:", formatted(formatter, channelPeriod()) + "s");
    labelLine(text, "dB Reference:", dBReferenceText(formatter));
    labelLine(text, "Elapsed Time:", elapsedTimeString(), true);
    return text;
}
