// Capture and keyed archiving of ZEVOFFTDataChannel.

#include "ZEVOFFTDataChannel.h"

#include "ArchiveClassRegistry.h"
#include "ArchiveError.h"
#include "FieldTable.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ZEVOWeightingTables.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Each key names one entry of the field table, which uses it for both writing and reading.
// Changing a string therefore cuts the field off from archives already written with the old one.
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

// Registered during static initialization under the same string that archiveClassName() returns;
// the two must be changed together.
const tsl::ArchiveClassRegistration<ZEVOFFTDataChannel> registration("ZEVOFFTDataChannel");

[[noreturn]] void fail(const std::string& message) { throw tsl::ArchiveError("ZEVOFFTDataChannel: " + message); }

// Turns a fixed menu array into the vector handed to the table's codes() calls; the array length
// is deduced, so a menu can grow without a change here.
template <std::size_t n> std::vector<std::uint32_t> codes(const std::array<std::uint32_t, n>& list)
{
    return {list.begin(), list.end()};
}

} // namespace

// ---- capture -------------------------------------------------------------

std::unique_ptr<ZEVODataChannel> ZEVOFFTDataChannel::makeChannelOfSameClass() const
{
    // Only the controller and the channel index are passed on. The rest of the state has to come
    // from copyStateInto().
    return std::make_unique<ZEVOFFTDataChannel>(viewController_, channelIndex_);
}

// Copies the base part first, then the table fields, then the run-time values the table does not
// hold. A target of another class gets the base part only, without an error. The locks taken here
// are those of the source, so the target should not be in use by another thread yet.
void ZEVOFFTDataChannel::copyStateInto(ZEVODataChannel& target, Clock::time_point when) const
{
    // The decimator's phase belongs to the input path, the spectrum to the
    // analysis: both are read in a quiet moment of either. (The worker lock
    // is not part of the channel's value, so taking it keeps the copy const.)
    std::lock_guard worker(const_cast<std::recursive_mutex&>(workerThreadLock_));
    // The order worker, buffer, function is the same as in decode(), and encode() takes the last
    // two in that order too. Keep it, since two threads locking in opposite orders could deadlock.
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
    ZEVODataChannel::copyStateInto(target, when);
    auto* copy = dynamic_cast<ZEVOFFTDataChannel*>(&target);
    if (!copy)
        return;
    fftFields().copy(*this, *copy);
    // Must follow the table copy: the table's setter for the span selection puts the phase back to
    // 0, which would wipe out a phase copied earlier.
    copy->decimator_.setPhase(decimator_.phase());
    copy->functionIndex_ = functionIndex_;
    copy->numberOfSpectralLines_ = numberOfSpectralLines_;
    copy->numberOfVisibleSpectralLines_ = numberOfVisibleSpectralLines_;
    copy->spectrumMaxValue_ = spectrumMaxValue_;
    copy->spectrumMinValue_ = spectrumMinValue_;
    copy->spectrumMaxValueIndex_ = spectrumMaxValueIndex();
    copy->spectrumMinValueIndex_ = spectrumMinValueIndex_;
    copy->levelType_ = levelType_;
    copy->prevRoundSliderValue_ = prevRoundSliderValue_;
    copy->FFTBlockLength_ = FFTBlockLength_;
    copy->displayUpdateTime_ = displayUpdateTime_;
    copy->FFTAveragingTime_ = FFTAveragingTime_;
    // The table's entry for the spectrum works only with an archiver and an unarchiver, so the
    // values are copied here. The shorter buffer sets the count: with 1024 values here and 512 in
    // the target, 512 are copied. A longer target keeps its old tail.
    const std::size_t n = std::min(copy->functionResultBuffer_.size(), functionResultBuffer_.size());
    std::copy_n(functionResultBuffer_.begin(), n, copy->functionResultBuffer_.begin());
}

// ---- archive -------------------------------------------------------------

std::string ZEVOFFTDataChannel::archiveClassName() const { return "ZEVOFFTDataChannel"; }

// Stored selections outside their menus are refused; the channel keeps its
// own.
const tsl::FieldTable<ZEVOFFTDataChannel>& ZEVOFFTDataChannel::fftFields()
{
    using C = ZEVOFFTDataChannel;
    using tsl::FieldType;
    using tsl::Value;
    // Built once, on the first call, and shared by encode(), decode() and copyStateInto(), so a
    // field added here takes part in all three. The setters mostly write to members or helper
    // objects directly, while the setByScriptWith() functions go through the channel's public
    // setters.
    static const tsl::FieldTable<C> table = [] {
        tsl::FieldTable<C> t;
        t.member(kVerticalScaleTypeKey, FieldType::Int64, &C::verticalScaleType_).within(0, ScaleDecibel);
        // The upper bound leaves out the last factor: a list of 10 entries admits selections 0 to
        // 8. The logarithmic list below admits its last entry.
        t.member(kVerticalScaledBSelectionKey, FieldType::Int64, &C::verticalScaledBSelection_)
            .within(0, verticalScaledBFactors.size() - 2);
        t.member(kVerticalScaleLogSelectionKey, FieldType::Int64, &C::verticalScaleLogSelection_)
            .within(0, verticalScaleLogFactors.size() - 1);
        t.member(kHorizontalScaleTypeKey, FieldType::Int64, &C::horizontalScaleType_).within(0, AxisLogarithmic);
        t.add(
             kFreqSpanSelectionKey, FieldType::Int64, [](const C& c) { return Value(c.frequencySpanSelection_); },
             [](C& c, const Value& v) {
                 c.frequencySpanSelection_ = static_cast<std::uint32_t>(v.toInt());
                 // The selection is a power of two: 0, 1, 2 and 3 give factors 1, 2, 4 and 8. The
                 // range check below keeps the shift within those four. The phase restarts at 0
                 // because a position within the old cycle means nothing for a new factor.
                 c.decimator_.setFactor(1u << c.frequencySpanSelection_);
                 c.decimator_.setPhase(0);
             })
            .within(0, 3)
            .scripted(tsl::FieldScriptKind::Code, "decimation")
            .codes(codes(kDecimationCodes), "", "Invalid value for decimation factor.")
            .setByScriptWith(
                [](C& c, const Value& v) { c.setFrequencySpanSelection(static_cast<std::uint32_t>(v.toInt())); });
        // Not a menu check: the range only keeps out negative numbers and those too large for 32
        // bits.
        t.member(kSpectralLinesSelectionKey, FieldType::Int64, &C::spectralLinesSelection_).within(0, UINT32_MAX);
        t.add(
             kFrequencyWeightingSelectionKey, FieldType::Int64,
             [](const C& c) { return Value(c.frequencyWeightingSelection()); },
             [](C& c, const Value& v) {
                 c.weightingFilter_.setFrequencyWeightingSelection(static_cast<std::uint32_t>(v.toInt()));
             })
            .within(0, 2)
            .scripted(tsl::FieldScriptKind::Code, "frequencyWeighting")
            .codes(codes(kWeightingCodes), "Unknown selection for frequency weighting.",
                   "Invalid value for frequency weighting.")
            .setByScriptWith(
                [](C& c, const Value& v) { c.setFrequencyWeightingSelection(static_cast<std::uint32_t>(v.toInt())); });
        t.add(
             kValidRateSelectionKey, FieldType::Int64, [](const C& c) { return Value(c.validSampleRateSelection()); },
             [](C& c, const Value& v) {
                 c.weightingFilter_.setValidSampleRateSelection(static_cast<std::uint32_t>(v.toInt()));
             })
            .within(0, ZEVOWeightingTables::numberOfRateSelections);
        t.add(
             kAveragingSelectionKey, FieldType::Int64, [](const C& c) { return Value(c.averagingSelection()); },
             [](C& c, const Value& v) { c.averager_.setAveragingSelection(static_cast<std::uint32_t>(v.toInt())); })
            .within(0, ZEVOSpectrumAverager::numberOfModes - 1)
            .scripted(tsl::FieldScriptKind::Code, "averagingType")
            .codes(codes(kAveragingCodes), "Unknown selection for averaging type.", "Invalid value for averaging type.")
            .setByScriptWith(
                [](C& c, const Value& v) { c.setAveragingSelection(static_cast<std::uint32_t>(v.toInt())); });
        // Set after the reallocation of the base, which builds the window
        // for the selection, so it is built for the stored one.
        t.add(
             kWindowingSelectionKey, FieldType::Int64, [](const C& c) { return Value(c.windowingSelection()); },
             [](C& c, const Value& v) { c.dataWindow_.setWindowingSelection(static_cast<std::uint32_t>(v.toInt())); })
            .within(0, ZEVODataWindow::numberOfWindows - 1)
            .scripted(tsl::FieldScriptKind::Code, "dataWindow")
            .codes(codes(kWindowCodes), "Unknown selection for data window type.",
                   "Invalid value for data window type.")
            .setByScriptWith(
                [](C& c, const Value& v) { c.setWindowingSelection(static_cast<std::uint32_t>(v.toInt())); });
        // Zero is refused, so the averager is never given an empty average from an archive.
        t.add(
             kNumberOfAveragesKey, FieldType::Int64, [](const C& c) { return Value(c.numberOfAverages()); },
             [](C& c, const Value& v) { c.averager_.setNumberOfAverages(static_cast<std::uint32_t>(v.toInt())); })
            .within(1, UINT32_MAX);
        // A count beyond the number of averages is one of a number since
        // lowered: it stops at the number.
        t.add(
             kAveragesCompletedKey, FieldType::Int64, [](const C& c) { return Value(c.currentAverageCount()); },
             [](C& c, const Value& v) {
                 // The limit is the number of averages at this moment, so that entry has to be
                 // applied before this one. With 20 averages, a stored count of 50 becomes 20 and
                 // a count of 7 stays 7. The comparison is made in 64 bits, before narrowing.
                 c.averager_.setCurrentAverageCount(
                     static_cast<std::uint32_t>(std::min<std::int64_t>(v.toInt(), c.numberOfAverages())));
             })
            .within(0, UINT32_MAX);
        // The upper bound is infinity, so in effect only the lower limit of 0 restricts the value.
        // Widening a float to double is exact, so the narrowing on reading gives back the same
        // number.
        t.add(
             kFrequencyResolutionKey, FieldType::Double,
             [](const C& c) { return Value(double(c.frequencyResolution_)); },
             [](C& c, const Value& v) { c.setFrequencyResolution(static_cast<float>(v.toDouble())); })
            .within(0, HUGE_VAL);
        t.add(
             kOverlapPercentageKey, FieldType::Double, [](const C& c) { return Value(double(c.overlapPercentage_)); },
             [](C& c, const Value& v) {
                 // The overlap is applied at once because copyStateInto() has no later step that
                 // would do it. The extra condition below refuses exactly 100, which the range
                 // alone would admit and which would leave no new samples between blocks.
                 c.overlapPercentage_ = static_cast<float>(v.toDouble());
                 c.applyOverlap();
             })
            .within(0, 100)
            .accepting([](const Value& v) { return v.toDouble() < 100.0; });
        t.member(kGuardbandingKey, FieldType::Bool, &C::guardbanding_);
        t.add(
            kAntialiasingKey, FieldType::Bool, [](const C& c) { return Value(c.antialiasing_); },
            [](C& c, const Value& v) {
                // The flag is held both here and in the decimator, so both are set together.
                c.antialiasing_ = v.toBool();
                c.decimator_.setAntialiasing(c.antialiasing_);
            });
        // The spectrum is a block of dataBufferLength_ floats, not a single value, hence the
        // handwritten pair of functions. Reading relies on the block length already being settled
        // by the base decoding.
        t.byHand(
            kFunctionResultBufferKey,
            [](tsl::KeyedArchiver& a, const C& c) {
                a.encodeFloatBlock(kFunctionResultBufferKey, c.functionResultBuffer_.data(), c.dataBufferLength_);
            },
            [](const tsl::KeyedUnarchiver& u, C& c) {
                // An archive without a spectrum is accepted, and the buffer keeps what it holds.
                if (!u.containsKey(kFunctionResultBufferKey))
                    return;
                const std::vector<float> spectrum = u.decodeFloatBlock(kFunctionResultBufferKey, u.byteOrderSwapped());
                // A different length is an error, not something to trim: the copy below writes as
                // many values as were stored and could otherwise run past the buffer.
                if (spectrum.size() != c.dataBufferLength_)
                    fail("the stored spectrum holds " + std::to_string(spectrum.size()) + " values, the channel "
                         + std::to_string(c.dataBufferLength_));
                std::copy(spectrum.begin(), spectrum.end(), c.functionResultBuffer_.begin());
            });
        t.add(
            kDBMultiplierKey, FieldType::Double, [](const C& c) { return Value(double(c.dBMultiplier_)); },
            [](C& c, const Value& v) { c.dBMultiplier_ = static_cast<float>(v.toDouble()); });
        return t;
    }();
    return table;
}

void ZEVOFFTDataChannel::encode(tsl::KeyedArchiver& archiver) const
{
    // The base part is written before the locks are taken, and decode() reads in the same order.
    ZEVODataChannel::encode(archiver);
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
    fftFields().encode(archiver, *this);
}

// Reads the base part, then the table fields, then recomputes what depends on both. Errors are
// thrown as exceptions partway through, so a channel whose decoding failed may hold a mixture of
// old and stored values.
void ZEVOFFTDataChannel::decode(tsl::KeyedUnarchiver& u)
{
    ZEVODataChannel::decode(u);

    std::lock_guard worker(workerThreadLock_);
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
    // Input progress is not archived, so the channel starts collecting afresh instead of
    // continuing with lengths that belong to its former state.
    rawDataAvailableLength_ = 0;
    waitForLargeBuffer_ = false;
    inDataLength_ = 0;
    spectrumMaxValueIndex_ = 0;
    fftFields().decode(u, *this);

    const std::uint32_t N = dataBufferLength_;
    numberOfSpectralLines_ = N / 2;
    updateVisibleLines();
    // Has to come before the update time, which uses bufferOverlapLength_.
    applyOverlap();
    // A zero, negative, infinite or NaN period counts as 0, which makes the update time 0 instead
    // of passing a meaningless number on.
    const double T = channelPeriod_ > 0.0 && std::isfinite(channelPeriod_) ? channelPeriod_ : 0.0;
    // Time taken by the new samples of one block, at the decimated rate. With N = 4096, an overlap
    // length of 2048, a period of 1/48000 and a factor of 4, it is 2048 * 4 / 48000, about 0.171.
    // Converting N to double keeps the subtraction out of unsigned arithmetic.
    setDisplayUpdateTime((double(N) - bufferOverlapLength_) * T * decimationFactor());
    functionIndex_ = 0;
    // Checked only now because it needs both the scale type and the offset. Writing it as a
    // negated comparison also catches NaN. Other scale types accept any offset.
    if (verticalScaleType_ == ScaleLogarithmic && !(verticalOffset_ > 0.0))
        fail("the stored offset of the logarithmic scale is not positive");
    prevRoundSliderValue_ = 0.0;
    unwrapPhase_ = false;

    // The window may still be being decoded: the display values are rebuilt
    // without telling it.
    ZEVODataChannelClient* window = viewController_;
    viewController_ = nullptr;
    // The rebuilds come last, once the fields, line counts and scale have been settled.
    rebuildDisplayX();
    rebuildDisplayY();
    viewController_ = window;
}
