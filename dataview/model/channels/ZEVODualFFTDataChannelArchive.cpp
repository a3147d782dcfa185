// Capture and keyed archiving of ZEVODualFFTDataChannel.

#include "ZEVODualFFTDataChannel.h"

#include "ArchiveClassRegistry.h"
#include "ArchiveError.h"
#include "FieldTable.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"

#include <algorithm>
#include <cmath>

namespace {

// Captures a dual-channel FFT channel into another channel object and saves or restores it through
// a keyed archive. One field table, dualFields, drives encode, decode and the field part of
// copyStateInto, so a setting added there takes part in all three unless it is marked
// leftOutOfCopies. The base class handles its own part first, because the delay, the spectra and
// the window edges are checked against the sample rate and block length. Only the five averaged
// spectra are stored or copied; the transfer function and the shown function are computed from
// them again. Capture and decode hold the worker, buffer and function locks, taken in that order.
const tsl::ArchiveClassRegistration<ZEVODualFFTDataChannel> registration("ZEVODualFFTDataChannel");

// The index ties each key to its array: Gxx, Gyy, Gxy real, Gxy imaginary, Gyx imaginary. The
// encoder in dualFields and decodeSpectra list their arrays in this same order, so a change here
// has to be made in both. Key 0 also tells decodeSpectra whether an archive holds spectra at all.
const char* const kSpectrumKeys[5] = {"ZEVOGxxResultBufferKey", "ZEVOGyyResultBufferKey", "ZEVOGxyResultBufferKey",
                                      "ZEVOGxyImagResultBufferKey", "ZEVOGyxImagResultBufferKey"};

template <typename T, std::size_t K> tsl::Value toArray(const std::array<T, K>& values)
{
    tsl::Array out;
    for (const T& v : values)
        out.emplace_back(v);
    return tsl::Value(std::move(out));
}

// A list of one number for each display function; another is refused.
bool oneNumberEach(const tsl::Value& v)
{
    const tsl::Array* list = v.array();
    // A value that is not a list gives a null pointer, which ends the test before the size is
    // read.
    return list && list->size() == ZEVODualFFTDataChannel::numberOfFunctions
        && std::all_of(list->begin(), list->end(), [](const tsl::Value& x) { return x.isNumber(); });
}

// Selections are brought within their menus, as a stored list of another
// build may name more steps than this one has.
template <typename T, std::size_t K> void fromArray(const tsl::Value& v, std::array<T, K>& to, T largest)
{
    // Dereferenced and indexed up to K without a check, so a field using this must be guarded by
    // oneNumberEach.
    const tsl::Array& a = *v.array();
    for (std::size_t i = 0; i < K; ++i) {
        // Offsets are taken as stored. Selections are clamped as 64-bit integers before narrowing,
        // so a negative value cannot wrap to a huge index: with a largest value of 15, a stored 20
        // becomes 15 and -3 becomes 0.
        if constexpr (std::is_floating_point_v<T>)
            to[i] = a[i].toDouble();
        else
            to[i] = static_cast<T>(std::clamp<std::int64_t>(a[i].toInt(), 0, largest));
    }
}

} // namespace

std::unique_ptr<ZEVODataChannel> ZEVODualFFTDataChannel::makeChannelOfSameClass() const
{
    // This constructor sets both channel selections to the index; the field table copy in
    // copyStateInto then replaces them with the real ones.
    return std::make_unique<ZEVODualFFTDataChannel>(viewController_, channelIndex_);
}

void ZEVODualFFTDataChannel::copyStateInto(ZEVODataChannel& target, Clock::time_point when) const
{
    // The lock is not mutable, hence the cast in a const method. With all three locks held, no
    // input arrives and no analysis changes the spectra halfway through the copy.
    std::lock_guard worker(const_cast<std::recursive_mutex&>(workerThreadLock_));
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
    ZEVOFFTDataChannel::copyStateInto(target, when);
    // A target of another class keeps just what the base class copied.
    auto* copy = dynamic_cast<ZEVODualFFTDataChannel*>(&target);
    if (!copy)
        return;
    {
        std::lock_guard pair(pairLock_);
        if (const std::vector<float>* block = latestCompletedMeasurement()) {
            // A completed block goes into the buffer the copy is not filling. It has to be fetched
            // separately because completed blocks move out of the ping and pong buffers into the
            // history or a pair.
            std::vector<float>& to = copy->currentBufferIsPing_ ? copy->pongDataBuffer_ : copy->pingDataBuffer_;
            std::copy_n(block->begin(), std::min(block->size(), to.size()), to.begin());
        }
    }
    dualFields().copy(*this, *copy);
    // Must follow the table copy, which writes the plain name. Only a live channel gets the
    // capture time added, so copying a capture does not lengthen its name again.
    copy->name_ = isLive_ ? name_ + " " + copy->captureTime() : name_;
    copy->setLabel(label_);
    copy->setReferenceChannel(referenceChannel_);
    copy->setIRWindowingSelection(IRWindowingSelection_);
    copy->referenceDelayInSamples_ = referenceDelayInSamples_;
    copy->dBReference_ = dBReference_;
    copy->standardDeviation_ = standardDeviation_;
    // The size of Gxx stands for all five spectra, which must therefore have equal lengths within
    // each channel.
    const std::size_t n = std::min(copy->GxxResultBuffer_.size(), GxxResultBuffer_.size());
    std::copy_n(GxxResultBuffer_.begin(), n, copy->GxxResultBuffer_.begin());
    std::copy_n(GyyResultBuffer_.begin(), n, copy->GyyResultBuffer_.begin());
    std::copy_n(GxyResultBuffer_.begin(), n, copy->GxyResultBuffer_.begin());
    std::copy_n(GxyResultBufferImag_.begin(), n, copy->GxyResultBufferImag_.begin());
    std::copy_n(GyxResultBufferImag_.begin(), n, copy->GyxResultBufferImag_.begin());
    // Needs the spectra copied above, and must come before fillBuffer below, which evaluates the
    // shown function from the copy's own data.
    copy->computeTransferFunction();
    copy->refMean_ = refMean_;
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

// The table is built once, on the first call, and shared by all channels. Entries run in archive
// order.
const tsl::FieldTable<ZEVODualFFTDataChannel>& ZEVODualFFTDataChannel::dualFields()
{
    using C = ZEVODualFFTDataChannel;
    using tsl::FieldType;
    using tsl::Value;
    static const tsl::FieldTable<C> table = [] {
        tsl::FieldTable<C> t;
        // Whole samples of the delay, within the record.
        t.add(
             "ZEVODualRefTimeDelayKey", FieldType::Double, [](const C& c) { return Value(c.referenceTimeDelay_); },
             [](C& c, const Value& v) {
                 c.referenceTimeDelay_ = v.toDouble();
                 // The delay becomes whole samples, capped at one block: 0.25 s at 48000 Hz gives
                 // 12000 samples, while 0.5 s gives 24000, cut to 16384 for a block of that
                 // length. The sample rate and block length must already be restored.
                 const double samples =
                     std::min(std::floor(c.referenceTimeDelay_ * c.channelSampleRate_), double(c.dataBufferLength_));
                 // The comparison also turns a NaN into 0, which could not be cast to an integer.
                 c.referenceDelayInSamples_ = samples > 0.0 ? static_cast<std::uint32_t>(samples) : 0;
                 // The full delay is armed again, so the first samples measured after loading are
                 // dropped as after a reset.
                 c.referenceDelaySamplesRemaining_ = c.referenceDelayInSamples_;
             })
            .within(0, HUGE_VAL);
        t.member("ZEVODualChannelNameKey", FieldType::String, &C::name_);
        t.member("ZEVODualRefChannelNameKey", FieldType::String, &C::refChannelLabel_);
        t.member("ZEVODualRefUnitLabelKey", FieldType::String, &C::refChannelUnitLabel_);
        t.member("ZEVODualRefChanSensitivityKey", FieldType::Double, &C::refChannelSensitivity_).positive();
        t.member("ZEVODualRefXdcrSensitivityKey", FieldType::Double, &C::refTransducerSensitivity_).positive();
        // Zero is let through because decode replaces it with 1. A negative variance would make
        // the square root in copyStateInto a NaN.
        t.member("ZEVORefVarianceKey", FieldType::Double, &C::refVariance_).within(0, HUGE_VAL);
        t.member("ZEVORefStandardDeviationKey", FieldType::Double, &C::refStandardDeviation_).within(0, HUGE_VAL);
        // The range keeps a stored 64-bit number from wrapping when it goes into the 32-bit
        // member.
        t.member("ZEVOSourceSelectionKey", FieldType::Int64, &C::sourceSelection_).within(0, UINT32_MAX);
        t.member("ZEVOSourceCorrectionSelectionKey", FieldType::Int64, &C::sourceCorrectionSelection_)
            .within(0, UINT32_MAX);
        t.member("ZEVOReferenceSelectionKey", FieldType::Int64, &C::referenceSelection_).within(0, UINT32_MAX);
        // A capture starts its pairs afresh.
        t.member("ZEVORefBufferIsPingKey", FieldType::Bool, &C::currentRefBufferIsPing_).leftOutOfCopies();
        // One entry stands for all five spectra, filed under the first key.
        t.byHand(
            kSpectrumKeys[0],
            [](tsl::KeyedArchiver& a, const C& c) {
                const std::vector<float>* spectra[5] = {&c.GxxResultBuffer_, &c.GyyResultBuffer_, &c.GxyResultBuffer_,
                                                        &c.GxyResultBufferImag_, &c.GyxResultBufferImag_};
                // Reads dataBufferLength_ values from each array, so none may be shorter than the
                // block length.
                for (int i = 0; i < 5; ++i)
                    a.encodeFloatBlock(kSpectrumKeys[i], spectra[i]->data(), c.dataBufferLength_);
            },
            [](const tsl::KeyedUnarchiver& u, C& c) { c.decodeSpectra(u); });
        // The display settings of each function; a capture keeps those of
        // its own function.
        const auto perFunction = [&t](const char* key, auto member, auto largest) -> tsl::Field<C>& {
            // The check by oneNumberEach is what allows fromArray to index the list directly.
            return t
                .add(
                    key, FieldType::List, [member](const C& c) { return toArray(c.*member); },
                    [member, largest](C& c, const Value& v) { fromArray(v, c.*member, largest); })
                .accepting(oneNumberEach)
                .leftOutOfCopies();
        };
        perFunction("ZEVOAutoscaleSelectionsKey", &C::autoscaleSelections_, std::uint32_t(UINT32_MAX));
        // The 0.0 is no limit: fromArray does not clamp floating-point values. It only has to
        // match the array's element type, as the template deduces T from both.
        perFunction("ZEVOVerticalOffsetsKey", &C::verticalOffsets_, 0.0);
        perFunction("ZEVOVerticalScaleTypesKey", &C::verticalScaleTypes_, std::uint32_t(ScaleDecibel));
        // The limit is the last valid index, so a restored selection can index the factor table
        // directly.
        perFunction("ZEVOVerticalScaleSelectionsKey", &C::verticalScaleSelections_,
                    std::uint32_t(verticalScaleFactors.size() - 1));
        perFunction("ZEVOVerticalScaleLogSelectionsKey", &C::verticalScaleLogSelections_,
                    std::uint32_t(verticalScaleLogFactors.size() - 1));
        perFunction("ZEVOVerticalScaledBSelectionsKey", &C::verticalScaledBSelections_,
                    std::uint32_t(verticalScaledBFactors.size() - 2));
        t.member("ZEVOIRWindowingSelectionKey", FieldType::Int64, &C::IRWindowingSelection_)
            .within(0, 6)
            .leftOutOfCopies();
        // Only written here. Both edges are read by the right edge's entry, since each is
        // corrected in view of the other.
        t.byHand("ZEVOIRwindowLeftEdgeIndexKey", [](tsl::KeyedArchiver& a, const C& c) {
            a.encodeInt64("ZEVOIRwindowLeftEdgeIndexKey", c.windowLeftEdgeIndex_);
        });
        t.byHand(
            "ZEVOIRwindowRightEdgeIndexKey",
            [](tsl::KeyedArchiver& a, const C& c) {
                a.encodeInt64("ZEVOIRwindowRightEdgeIndexKey", c.windowRightEdgeIndex_);
            },
            [](const tsl::KeyedUnarchiver& u, C& c) { c.decodeWindowEdges(u); });
        return t;
    }();
    return table;
}

void ZEVODualFFTDataChannel::encodeCompletedBlock(tsl::KeyedArchiver& a) const
{
    std::lock_guard function(functionLock_);
    std::lock_guard pair(pairLock_);
    // The pointer leads into storage that the input and analysis sides reuse, so the locks stay
    // held until the block is written. Without a completed block, or with one of another length,
    // the base class decides what to store.
    const std::vector<float>* block = latestCompletedMeasurement();
    if (block && block->size() == dataBufferLength_)
        encodeAsCompletedBlock(a, block->data());
    else
        ZEVOFFTDataChannel::encodeCompletedBlock(a);
}

void ZEVODualFFTDataChannel::encode(tsl::KeyedArchiver& a) const
{
    // The base fields go first because decode needs them before this channel's own.
    ZEVOFFTDataChannel::encode(a);
    std::lock_guard buffer(dataBufferLock_);
    // Analyses write the spectra under this lock, so the five stored arrays belong to the same
    // average.
    std::lock_guard function(functionLock_);
    dualFields().encode(a, *this);
}

void ZEVODualFFTDataChannel::decodeSpectra(const tsl::KeyedUnarchiver& u)
{
    // An archive without spectra leaves the channel's own.
    if (!u.containsKey(kSpectrumKeys[0]))
        return;
    const std::uint32_t N = dataBufferLength_;
    if (GxxResultBuffer_.size() != N)
        allocateOwnBuffers();
    // All five blocks are read and checked before any is swapped in, so a damaged archive throws
    // without leaving a mix of old and new spectra.
    std::vector<float> spectra[5];
    const bool swap = u.byteOrderSwapped();
    for (int i = 0; i < 5; ++i) {
        spectra[i] = u.decodeFloatBlock(kSpectrumKeys[i], swap);
        if (spectra[i].size() != N)
            throw tsl::ArchiveError(std::string("ZEVODualFFTDataChannel: ") + kSpectrumKeys[i] + " holds "
                                    + std::to_string(spectra[i].size()) + " values, the channel " + std::to_string(N));
    }
    std::vector<float>* to[5] = {&GxxResultBuffer_, &GyyResultBuffer_, &GxyResultBuffer_, &GxyResultBufferImag_,
                                 &GyxResultBufferImag_};
    for (int i = 0; i < 5; ++i)
        to[i]->swap(spectra[i]);
}

void ZEVODualFFTDataChannel::decodeWindowEdges(const tsl::KeyedUnarchiver& u)
{
    if (!u.containsKey("ZEVOIRwindowRightEdgeIndexKey"))
        return;
    // Edges are brought within the record; a right edge of 0 is one older
    // archives did not keep.
    const std::int32_t last = std::max<std::int32_t>(static_cast<std::int32_t>(dataBufferLength_) - 1, 0);
    // Clamping happens in 64 bits, before the cast could cut off high bits.
    std::int32_t left =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(u.decodeInt64("ZEVOIRwindowLeftEdgeIndexKey"), 0, last));
    std::int32_t right =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(u.decodeInt64("ZEVOIRwindowRightEdgeIndexKey"), 0, last));
    if (right == 0)
        right = last;
    // A right edge left of the left one is moved onto it. With 1024 samples, stored edges 2000 and
    // 500 become 1023 and 500, then 1023 and 1023; stored edges 100 and 0 become 100 and 1023.
    right = std::max(right, left);
    windowLeftEdgeIndex_ = left;
    windowRightEdgeIndex_ = right;
    // The whole record counts as unwindowed, which decides in decode whether configureIRFFT runs.
    useFullIR_ = left == 0 && right == last;
}

void ZEVODualFFTDataChannel::decode(tsl::KeyedUnarchiver& u)
{
    ZEVOFFTDataChannel::decode(u);
    std::lock_guard worker(workerThreadLock_);
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
    // Fills useFullIR_, the spectra and the selections that the steps below depend on.
    dualFields().decode(u, *this);

    // Statistics of 0 are those of archives that did not keep them.
    if (refVariance_ == 0.0f)
        refVariance_ = 1.0f;
    if (refStandardDeviation_ == 0.0f)
        refStandardDeviation_ = 1.0f;
    // Blocks gathered before loading must not count as ready beside the restored state.
    sourceChannelReady_ = referenceReady_ = fullRefBuffer_ = false;
    dBMultiplier_ = 10.0f;
    // The transfer function is not archived, so it is derived from the restored spectra before
    // anything is displayed.
    computeTransferFunction();
    prevRoundSliderValues_.fill(0.0);
    if (!useFullIR_)
        configureIRFFT();
    else
        setupIRWindowingCoefficients();
    // The window pointer is taken out while the display is rebuilt, so nothing called in between
    // reaches the window through it. It is put back once the arrays are complete.
    ZEVODataChannelClient* window = viewController_;
    viewController_ = nullptr;
    fillBuffer(functionResultBuffer_.data(), functionIndex_);
    rebuildDualDisplayX();
    rebuildDualDisplayY();
    viewController_ = window;
}
