// Capture, scripting codes and keyed archiving of ZEVOSLMDataChannel: the
// settings from one field table, the histogram and the readings by hand.

#include "ZEVOSLMDataChannel.h"

#include "ArchiveClassRegistry.h"
#include "ArchiveError.h"
#include "FieldTable.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ScriptFieldProperties.h"
#include "ZEVODataProtocols.h"
#include "ZEVOLevelChannelClient.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <ctime>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>

namespace {

// Beyond any measurement: a level (dB) far above what any transducer
// reads, some thirty years of measuring, counts whose sum never wraps.
constexpr double kHighestReading = 1000.0;
constexpr double kLongestElapsedTime = 1e9;
constexpr uint64_t kMostHistogramSamples = uint64_t(1) << 62;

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

[[noreturn]] void fail(const std::string& message) { throw tsl::ArchiveError("ZEVOSLMDataChannel: " + message); }

const tsl::Field<ZEVOSLMDataChannel>& field(const char* name)
{
    return *ZEVOSLMDataChannel::slmFields().scriptField(name);
}

} // namespace

// ---- capture

std::unique_ptr<ZEVOSLMDataChannel> ZEVOSLMDataChannel::copy() const
{
    auto capture = std::make_unique<ZEVOSLMDataChannel>(viewController_);
    copyInto(*capture);
    return capture;
}

void ZEVOSLMDataChannel::copyInto(ZEVOSLMDataChannel& capture) const
{
    // The settings through their locked accessors, then the measurement
    // under the lock. The capture is not shared yet: its fields are written
    // directly.
    slmFields().copy(*this, capture);
    capture.viewController_ = viewController_;
    capture.inputLosses_.keepCaptured(inputLosses());
    capture.isLive_ = false;
    capture.setContainer(container(), containerProperty());
    capture.captureDate_ = formatNow("%A, %B %d, %Y");
    capture.captureTime_ = formatNow("%I:%M:%S %p");
    const std::string current = label();
    capture.setLabel(isLive_ ? current + " " + capture.captureTime_ : current);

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
}

// ---- scripting

std::optional<uint32_t> ZEVOSLMDataChannel::frequencyWeighting() const
{
    return tsl::fieldCode(field("frequencyWeighting"), *this);
}

void ZEVOSLMDataChannel::setFrequencyWeighting(uint32_t code)
{
    tsl::setFieldCode(field("frequencyWeighting"), *this, code);
}

std::optional<uint32_t> ZEVOSLMDataChannel::timeWeight() const { return tsl::fieldCode(field("timeWeight"), *this); }

void ZEVOSLMDataChannel::setTimeWeight(uint32_t code) { tsl::setFieldCode(field("timeWeight"), *this, code); }

// ---- archive

std::string ZEVOSLMDataChannel::archiveClassName() const { return "ZEVOSLMDataChannel"; }

// Weightings outside their menus are refused: the channel keeps its own.
const tsl::FieldTable<ZEVOSLMDataChannel>& ZEVOSLMDataChannel::slmFields()
{
    using C = ZEVOSLMDataChannel;
    using tsl::FieldType;
    using tsl::Value;
    static const tsl::FieldTable<C> table = [] {
        tsl::FieldTable<C> t;
        // A live channel has no capture date or time.
        t.member(kCaptureDateKey, FieldType::String, &C::captureDate_).writtenWhenPresent().leftOutOfCopies();
        t.member(kCaptureTimeKey, FieldType::String, &C::captureTime_).writtenWhenPresent().leftOutOfCopies();
        // Written when the window is an archivable object; a window that
        // archives its channels is written once, however often it is named.
        t.byHand(kViewControllerKey, [](tsl::KeyedArchiver& a, const C& c) {
            if (const auto* window = dynamic_cast<const tsl::Archivable*>(c.viewController_))
                a.encodeObject(kViewControllerKey, window);
        });
        t.byHand(
            kHistogramDataKey,
            [](tsl::KeyedArchiver& a, const C& c) {
                const ZEVOLevelHistogram histogram = c.histogram();
                a.encodeBytes(kHistogramDataKey, histogram.bins().data(), ZEVOLevelHistogram::byteLength);
                a.encodeInt32(kHistogramSamplesKey,
                              static_cast<int32_t>(std::min<int64_t>(histogram.histogramSamples(), INT32_MAX)));
            },
            [](const tsl::KeyedUnarchiver& u, C& c) { c.decodeHistogram(u); });
        // The readings shown until the next measurement, as one set.
        t.byHand(kSoundLevelKey, [](tsl::KeyedArchiver& a, const C& c) {
            const Readings r = c.readings();
            a.encodeDouble(kSoundLevelKey, r.soundLevel);
            a.encodeDouble(kSoundLevelMaxKey, r.soundLevelMax);
            a.encodeDouble(kSoundLevelPeakKey, r.soundLevelPeak);
            a.encodeDouble(kSoundLevelEquivKey, r.equivalentSoundLevel);
            a.encodeDouble(kElapsedTimeKey, r.elapsedTime);
        });
        t.add(
             kTimeWeightingKey, FieldType::Int32, [](const C& c) { return Value(c.getTimeWeighting()); },
             [](C& c, const Value& v) { c.setTimeWeighting(static_cast<uint32_t>(v.toInt())); })
            .within(Fast, Impulse)
            .scripted(tsl::FieldScriptKind::Code, "timeWeight")
            .codes({kTimeWeightFast, kTimeWeightSlow, kTimeWeightImpulse}, "", "Invalid value for time weighting.");
        t.add(
            kChannelNameKey, FieldType::String, [](const C& c) { return Value(c.label()); },
            [](C& c, const Value& v) { c.setLabel(v.toString()); });
        // Empty labels and names are absent ones.
        t.add(
             kUnitLabelKey, FieldType::String, [](const C& c) { return Value(c.channelUnitLabel_); },
             [](C& c, const Value& v) { c.setChannelUnitLabel(v.toString()); })
            .writtenWhenPresent();
        t.member(kDeviceNameKey, FieldType::String, &C::deviceName_).writtenWhenPresent();
        t.member(kDeviceUniqueIDKey, FieldType::String, &C::deviceUID_).writtenWhenPresent();
        t.member(kDeviceUnitsKey, FieldType::Int64, &C::deviceUnits_).within(0, UINT32_MAX);
        t.member(kDeviceUnitLabelKey, FieldType::String, &C::deviceUnitLabel_).writtenWhenPresent();
        // Allocated once the settings are in.
        t.byHand(
             kDataBufferLengthKey,
             [](tsl::KeyedArchiver& a, const C& c) { a.encodeInt64(kDataBufferLengthKey, c.inDataBufferLength()); },
             [](const tsl::KeyedUnarchiver& u, C& c) { c.decodeBufferLength(u); })
            .decodedAfterTheOthers();
        // A rate or period of 0 is a channel without a usable device; a
        // period above a second is no device's.
        t.accessor(kNominalSampleRateKey, FieldType::Double, &C::channelSampleRate, &C::setChannelSampleRate)
            .within(0, kZEVOHighestSampleRate);
        t.accessor(kChannelPeriodKey, FieldType::Double, &C::channelPeriod, &C::setChannelPeriod).within(0, 1);
        t.accessor(kChannelSensitivityKey, FieldType::Double, &C::channelSensitivity, &C::setChannelSensitivity)
            .positive();
        t.member(kTransducerSensitivityKey, FieldType::Double, &C::transducerSensitivity_).positive();
        t.add(
             kFrequencyWeightingSelectionKey, FieldType::Int64,
             [](const C& c) { return Value(c.frequencyWeightingSelection()); },
             [](C& c, const Value& v) { c.setFrequencyWeightingSelection(static_cast<uint32_t>(v.toInt())); })
            .within(Flat, CWeighting)
            .scripted(tsl::FieldScriptKind::Code, "frequencyWeighting")
            .codes({kFrequencyWeightingFlat, kFrequencyWeightingA, kFrequencyWeightingC}, "",
                   "Invalid value for frequency weighting.");
        // Chosen once the block is allocated; a selection without tables
        // leaves the samples unweighted.
        t.accessor(kValidRateSelectionKey, FieldType::Int64, &C::validSampleRateSelection,
                   &C::setValidSampleRateSelection)
            .within(0, UINT32_MAX)
            .decodedAfterTheOthers();
        t.member(kChannelIsLiveKey, FieldType::Bool, &C::isLive_);
        return t;
    }();
    return table;
}

void ZEVOSLMDataChannel::encode(tsl::KeyedArchiver& archiver) const
{
    OVRAElement::encode(archiver);
    archiver.encodeHostByteOrder();
    archiver.encodeApplicationVersion();
    // Each value is read under the lock on its own: encoding the window may
    // come back to this channel's locked getters.
    slmFields().encode(archiver, *this);
}

void ZEVOSLMDataChannel::decodeHistogram(const tsl::KeyedUnarchiver& unarchiver)
{
    if (!unarchiver.containsKey(kHistogramDataKey))
        return;
    const tsl::Data histogramBytes = unarchiver.decodeData(kHistogramDataKey);
    std::array<uint64_t, ZEVOLevelHistogram::numberOfBins> bins {};
    if (!histogramBytes.empty()) {
        if (histogramBytes.size() != ZEVOLevelHistogram::byteLength)
            fail(std::string(kHistogramDataKey) + " holds " + std::to_string(histogramBytes.size()) + " bytes, not "
                 + std::to_string(ZEVOLevelHistogram::byteLength));
        std::memcpy(bins.data(), histogramBytes.data(), ZEVOLevelHistogram::byteLength);
        if (unarchiver.byteOrderSwapped())
            for (uint64_t& b : bins)
                b = __builtin_bswap64(b);
        // Counts no measurement reaches (their sum would wrap) leave the
        // histogram empty rather than give percentiles of garbage.
        uint64_t total = 0;
        for (const uint64_t b : bins) {
            if (b > kMostHistogramSamples - total) {
                bins.fill(0);
                break;
            }
            total += b;
        }
    }
    std::lock_guard<std::mutex> lock(dataBufferLock);
    histogram_.copyHistogramData(bins.data());
}

void ZEVOSLMDataChannel::decodeBufferLength(const tsl::KeyedUnarchiver& unarchiver)
{
    if (!unarchiver.containsKey(kDataBufferLengthKey))
        return;
    const int64_t bufferLength = unarchiver.decodeInt64(kDataBufferLengthKey, 0);
    if (bufferLength < 0 || bufferLength > kMaximumArchivedBufferLength)
        fail(std::string(kDataBufferLengthKey) + " out of range: " + std::to_string(bufferLength));
    {
        std::lock_guard<std::mutex> lock(dataBufferLock);
        unreportedDataSamples = 0;
        dataAvailable_ = false;
        inDataBufferLength_ = static_cast<uint32_t>(bufferLength);
    }
    if (isLive_) {
        // A live channel starts a new measurement (histogram and Leq
        // average included) but shows its last readings until then.
        setDataBufferLength(static_cast<uint32_t>(bufferLength));
    }
}

void ZEVOSLMDataChannel::decode(tsl::KeyedUnarchiver& unarchiver)
{
    OVRAElement::decode(unarchiver);
    viewController_ = unarchiver.decodeObject<ZEVOLevelChannelClient>(kViewControllerKey);
    // An archive without the key holds a capture.
    isLive_ = false;
    slmFields().decode(unarchiver, *this);

    std::lock_guard<std::mutex> lock(dataBufferLock);
    percentileExceededSoundLevel_ = histogram_.computeLxForPercentile(percentileValue_);
    // Readings no measurement gives are the ones shown before any data.
    const auto level = [&unarchiver](const char* key) {
        const double x = unarchiver.decodeDouble(key, resetLevel);
        return std::isfinite(x) && x >= resetLevel && x <= kHighestReading ? x : resetLevel;
    };
    soundLevel_ = level(kSoundLevelKey);
    soundLevelMax_ = level(kSoundLevelMaxKey);
    soundLevelPeak_ = level(kSoundLevelPeakKey);
    equivalentSoundLevel_ = level(kSoundLevelEquivKey);
    const double elapsed = unarchiver.decodeDouble(kElapsedTimeKey, 0.0);
    elapsedTime_ = std::isfinite(elapsed) && elapsed >= 0.0 && elapsed <= kLongestElapsedTime ? elapsed : 0.0;
}
