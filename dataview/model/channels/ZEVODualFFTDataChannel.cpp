// Inputs, block assembly, the reference delay and the analysis hand-over of
// ZEVODualFFTDataChannel.

#include "ZEVODualFFTDataChannel.h"

#include "NotificationCenter.h"
#include "ScriptErrors.h"
#include "ZEVODataChannelClient.h"
#include "ZEVODeviceChannel.h"
#include "ZEVOSampleExtremes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <thread>

namespace {

// Start value for the extremes of a buffer: the positive peak starts at -10000 and the negative
// one at +10000, so the first sample folded in replaces both. This holds for samples within that
// range.
constexpr float kPeakReset = 10000.0f;

// Default scale type and linear step per function.
constexpr std::array<std::uint32_t, ZEVODualFFTDataChannel::numberOfFunctions> kDefaultScaleTypes = {
    2, 0, 2, 0, 0, 0, 2, 2, 0, 0, 0, 2, 0, 2, 0};
// Indexed by function number like the table above. A new function needs an entry in both, because
// a missing initialiser would silently become 0.
constexpr std::array<std::uint32_t, ZEVODualFFTDataChannel::numberOfFunctions> kDefaultLinearSteps = {
    9, 9, 9, 9, 15, 9, 9, 9, 9, 9, 15, 15, 15, 15, 16};

// Packs n samples into contiguous storage. The stride counts floats, so stride 2 reads from[0],
// from[2], from[4]. The index is widened to 64 bits because i * stride could overflow an int on a
// long delivery.
void deStride(float* to, const float* from, int n, int stride)
{
    if (stride < 2) {
        std::memcpy(to, from, std::size_t(n) * sizeof(float));
        return;
    }
    for (int i = 0; i < n; ++i)
        to[i] = from[std::int64_t(i) * stride];
}

// One input's delivery made ready for its blocks: weighted and decimated
// as its filters say, in ping and pong. A contiguous delivery that neither
// changes is taken where it is, without a copy.
const float* filteredDelivery(const float* data, std::uint32_t n, int stride, ZEVOFrequencyWeightingFilter& weighting,
                              ZEVODecimator* decimator, float* ping, float* pong, std::uint32_t& count)
{
    // Only the decimator changes the count; weighting gives one sample out for each sample in.
    count = n;
    const bool weighted = weighting.isWeighting();
    if (stride < 2 && !weighted && !decimator)
        return data;
    const float* in = data;
    // Contiguous weighted data skips this copy, as the filter can read the caller's memory and
    // write to ping. Strided data is packed into ping first, and its weighted result then goes to
    // pong. Unweighted data that is to be decimated is copied too, so that the caller's const
    // samples are left alone.
    if (stride >= 2 || !weighted) {
        deStride(ping, data, static_cast<int>(n), stride);
        in = ping;
    }
    float* samples = ping;
    if (weighted) {
        samples = in == ping ? pong : ping;
        weighting.process(in, samples, n);
    }
    // The decimated samples are read back from the buffer that was passed in, with the returned
    // count; the decimator is also handed whichever of the two buffers is not holding them.
    if (decimator)
        count = decimator->process(samples, n, samples == ping ? pong : ping);
    return samples;
}

} // namespace

ZEVODualFFTDataChannel::ZEVODualFFTDataChannel()
{
    initDefaults(0);
    autoScale_ = 1;
    joinAnalysisPool();
}

ZEVODualFFTDataChannel::ZEVODualFFTDataChannel(ZEVODataChannelClient* viewController, std::uint32_t index)
    : ZEVOFFTDataChannel(viewController, index)
{
    initDefaults(index);
    joinAnalysisPool();
}

ZEVODualFFTDataChannel::ZEVODualFFTDataChannel(tsl::DecodeTag tag) : ZEVOFFTDataChannel(tag)
{
    initDefaults(0);
    joinAnalysisPool();
}

// The job is withdrawn before the members are destroyed, since an analysis run from the pool works
// on this object's buffers.
ZEVODualFFTDataChannel::~ZEVODualFFTDataChannel() { analysisPool_->withdraw(analysisJob_); }

void ZEVODualFFTDataChannel::initDefaults(std::uint32_t selection)
{
    sourceSelection_ = selection;
    referenceSelection_ = selection;
    dBMultiplier_ = 10.0f;
    verticalScaleTypes_ = kDefaultScaleTypes;
    verticalScaleSelections_ = kDefaultLinearSteps;
    verticalScaleLogSelections_.fill(7);
    verticalScaledBSelections_.fill(7);
    autoscaleSelections_.fill(1);
    prevRoundSliderValues_.fill(0.0);
    verticalOffsets_.fill(0.0);
    // The work buffers get their usual size here, so that ordinary deliveries need no allocation.
    // Longer ones make handleData and handleReferenceData grow them.
    ensureWorkBuffers(inTempBufferLength_);
    inTempReferenceBufferPing_.resize(inTempBufferLength_);
    inTempReferenceBufferPong_.resize(inTempBufferLength_);
}

void ZEVODualFFTDataChannel::joinAnalysisPool() { analysisPool_ = ZEVOAnalysisPool::shared(); }

// ---- sizes ------------------------------------------------------------------

void ZEVODualFFTDataChannel::setDataBufferLength(std::uint32_t length)
{
    // Locks are taken in the order dataBufferLock_, functionLock_, pairLock_, and
    // workerThreadLock_ comes before them where it is needed. Keep this order everywhere: two
    // threads taking them the other way round could block each other.
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
    const std::uint32_t before = dataBufferLength_;
    ZEVOFFTDataChannel::setDataBufferLength(length);
    // An unchanged length alone is not enough to return: the buffers of this class and those of
    // the base must also exist at that length.
    if (before == dataBufferLength_ && GxxResultBuffer_.size() == dataBufferLength_ && !pingDataBuffer_.empty())
        return;
    allocateOwnBuffers();
}

// Sizes everything that depends on the block length and starts the blocks again. The caller holds
// dataBufferLock_ and functionLock_, so neither an input nor an analysis can be using the old
// storage.
void ZEVODualFFTDataChannel::allocateOwnBuffers()
{
    const std::size_t N = dataBufferLength_;
    try {
        // Swapping with a new vector gives zeroed storage and frees the old block, where resize
        // would keep old samples and capacity.
        for (auto* v : {&pingRefDataBuffer_, &pongRefDataBuffer_, &GxxResultBuffer_, &previousGxxResultBuffer_,
                        &GyyResultBuffer_, &previousGyyResultBuffer_, &GxyResultBuffer_, &GxyResultBufferImag_,
                        &previousGxyResultBuffer_, &previousGxyResultBufferImag_, &GyxResultBufferImag_,
                        &previousGyxResultBufferImag_, &transferFunctionMag_, &IRWindowCoefficients_, &scratch_})
            std::vector<float>(N).swap(*v);
        for (auto* v :
             {&sourceChannelFreqDataBuffer_, &refFreqDataBuffer_, &transferFunction_, &windowedTransferFunction_})
            std::vector<Complex>(N).swap(*v);
        std::lock_guard pair(pairLock_);
        for (Pair* p : {&pending_, &working_}) {
            std::vector<float>(N).swap(p->measurement);
            std::vector<float>(N).swap(p->reference);
        }
        for (auto* history : {&measurementHistory_, &referenceHistory_})
            for (CompletedBlock& b : *history) {
                std::vector<float>(N).swap(b.samples);
                // Blocks are numbered from 1, so 0 marks a slot with nothing to pair.
                b.number = 0;
            }
        pairPending_ = false;
    } catch (const std::bad_alloc&) {
        // Length 0 is the state for failed storage: freeRoom then returns 0, and handleData and
        // handleReferenceData return before they append.
        ZEVOFFTDataChannel::setDataBufferLength(0);
        return;
    }
    if (N > 0 && !kissifft_.ZEVOKissFFTSetup(static_cast<int>(N), true, true))
        ZEVOFFTDataChannel::setDataBufferLength(0);
    numberOfSamplesInCurrentRefBuffer_ = 0;
    sourceChannelReady_ = referenceReady_ = fullRefBuffer_ = analysedAPair_ = false;
    measurementBlocks_ = referenceBlocks_ = 0;
    // The edges stay where they are, inside the new record.
    const std::int32_t last = static_cast<std::int32_t>(N) - 1;
    // With N = 1024 the last index is 1023, so edges 100 and 2000 become 100 and 1023. With the
    // full response in use the right edge follows the record's end even when the record grows. For
    // N = 0, last is -1, and max(last, 0) keeps the clamp's upper bound from falling below its
    // lower one.
    if (useFullIR_ || windowRightEdgeIndex_ > last || windowLeftEdgeIndex_ > last) {
        windowLeftEdgeIndex_ = std::clamp(windowLeftEdgeIndex_, 0, std::max(last, 0));
        windowRightEdgeIndex_ =
            useFullIR_ ? std::max(last, 0) : std::clamp(windowRightEdgeIndex_, windowLeftEdgeIndex_, std::max(last, 0));
    }
    if (!useFullIR_)
        configureIRFFT();
    else
        setupIRWindowingCoefficients();
    // The delay may be at most one block. When it is cut, the samples still to drop and the time
    // in seconds are cut with it, so that the three keep agreeing.
    if (referenceDelayInSamples_ > N) {
        referenceDelayInSamples_ = static_cast<std::uint32_t>(N);
        referenceDelaySamplesRemaining_ = std::min(referenceDelaySamplesRemaining_, referenceDelayInSamples_);
        referenceTimeDelay_ = referenceDelayInSamples_ * channelPeriod_;
    }
    rebuildDualDisplayX();
}

void ZEVODualFFTDataChannel::setChannelSampleRate(double rate)
{
    // The delay is counted in samples, so it has to be worked out again from its time at the new
    // rate: 0.001 s is 48 samples at 48000 Hz and 96 at 96000 Hz. The base must have taken the
    // rate first.
    ZEVOFFTDataChannel::setChannelSampleRate(rate);
    setReferenceTimeDelay(referenceTimeDelay_);
}

void ZEVODualFFTDataChannel::setRawDataBufferLength(std::uint32_t length)
{
    // addData reads the raw buffer under this lock and calls this method while holding it, so the
    // lock has to be recursive. If the reference's share cannot be allocated it is left empty, and
    // feedLongReferenceData tries again when it needs it.
    std::lock_guard worker(workerThreadLock_);
    ZEVOFFTDataChannel::setRawDataBufferLength(length);
    try {
        std::vector<float>(length).swap(inRawReferenceDataBuffer_);
    } catch (const std::bad_alloc&) {
        std::vector<float>().swap(inRawReferenceDataBuffer_);
    }
}

void ZEVODualFFTDataChannel::resetCurrentBuffer()
{
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
    ZEVOFFTDataChannel::resetCurrentBuffer();
    restartBlocks();
    // The whole delay is due again: the blocks start from nothing, and the measurement must once
    // more drop its first samples to line up with the reference.
    referenceDelaySamplesRemaining_ = referenceDelayInSamples_;
    lostFrames_ = {0, 0};
    referenceSkipRemaining_ = 0;
    fullBuffer_ = false;
    fullRefBuffer_ = false;
    analysedAPair_ = false;
    for (auto* v : {&previousGxxResultBuffer_, &previousGyyResultBuffer_, &previousGxyResultBuffer_,
                    &previousGxyResultBufferImag_, &previousGyxResultBufferImag_})
        std::fill(v->begin(), v->end(), 0.0f);
    std::lock_guard pair(pairLock_);
    // A pair still waiting is discarded here and counted as dropped, so that it does not vanish
    // from the counters.
    if (pairPending_)
        ++droppedPairs_;
    pairPending_ = false;
}

// ---- channels and labels ------------------------------------------------------

void ZEVODualFFTDataChannel::setSourceChannel(ZEVODeviceChannel* channel)
{
    // The replaced pair counter runs on for the life of the object. Its value at a change of
    // source is kept as a base, so that inputLosses reports only what the present source has lost.
    // The comparison has to come before the base class takes the new channel.
    if (channel != sourceChannel_)
        replacedPairsBase_ = replacedPairCount();
    ZEVODataChannel::setSourceChannel(channel);
    if (!channel)
        return;
    setChannelSensitivity(channel->sensitivityRelative2FS());
    setTransducerSensitivity(channel->sensitivity());
    setChannelUnitLabel(channel->channelUnitLabel());
    setLabel(channel->label());
    // 0.00002 is 20 µPa, the usual reference for sound pressure. It applies only when the
    // measurement is in Pa and the reference is not; with Pa on both sides the ratio has no unit
    // and is referred to 1.
    setDBReference(channelUnitLabel_ == "Pa" && refChannelUnitLabel_ != "Pa" ? 0.00002f : 1.0f);
}

void ZEVODualFFTDataChannel::setSourceChannel(ZEVODeviceChannel* channel, std::uint32_t selection)
{
    sourceSelection_ = selection;
    setSourceChannel(channel);
}

void ZEVODualFFTDataChannel::setReferenceChannel(ZEVODeviceChannel* channel)
{
    referenceChannel_ = channel;
    if (!channel)
        return;
    refChannelSensitivity_ = channel->sensitivityRelative2FS();
    refTransducerSensitivity_ = channel->sensitivity();
    refChannelUnitLabel_ = channel->channelUnitLabel();
    refChannelLabel_ = channel->label();
}

void ZEVODualFFTDataChannel::setName(const std::string& name)
{
    if (name != name_)
        name_ = name;
}

// ---- reference delay ------------------------------------------------------------

void ZEVODualFFTDataChannel::setReferenceTimeDelay(double seconds)
{
    {
        std::lock_guard buffer(dataBufferLock_);
        const double t = seconds > 0.0 ? seconds : 0.0; // also NaN → 0
        // A time given as samples / rate may land a hair below its sample.
        const double samples = std::min(std::floor(t * channelSampleRate_ + 1e-6), double(dataBufferLength_));
        // The delay is rounded down to whole samples and the time is then set from them. At 48000
        // Hz, 0.00105 s is 50.4 samples, so 50 are kept and the time reads back as about 0.00104
        // s.
        referenceDelayInSamples_ = samples > 0.0 ? static_cast<std::uint32_t>(samples) : 0;
        referenceTimeDelay_ = referenceDelayInSamples_ * channelPeriod_;
        // Setting a delay arms it in full: addData drops this many measurement samples from the
        // deliveries to come.
        referenceDelaySamplesRemaining_ = referenceDelayInSamples_;
    }
    // Posted after the block above has released its lock, so that observers are not called under
    // it on this method's account.
    tsl::NotificationCenter::defaultCenter().postNotification(referenceDelayChangedNotification, this);
}

const tsl::ScriptProperties& ZEVODualFFTDataChannel::scriptProperties() const
{
    // Built on first use and kept. The accessors capture this object, so the table must not
    // outlive it, and the const_cast is there because the setter changes the channel from a const
    // method.
    if (!scriptProperties_) {
        scriptProperties_ = std::make_unique<tsl::ScriptProperties>();
        auto* self = const_cast<ZEVODualFFTDataChannel*>(this);
        scriptProperties_->addReal(
            "referenceTimeDelay", [self] { return self->referenceTimeDelay(); },
            [self](double seconds) {
                // setReferenceTimeDelay would quietly limit a bad time; a script gets an error
                // instead and the delay stays as it was. The factor 1 + 1e-9 lets a time of
                // exactly one block pass in spite of rounding.
                const double block = double(self->dataBufferLength()) * self->channelPeriod();
                if (!std::isfinite(seconds) || seconds < 0.0 || seconds > block * (1.0 + 1e-9)) {
                    tsl::reportInvalidValue("Invalid value for referenceTimeDelay: a time in seconds from 0 to one "
                                            "FFT block.");
                    return;
                }
                self->setReferenceTimeDelay(seconds);
            });
    }
    return *scriptProperties_;
}

// ---- input ---------------------------------------------------------------------

std::int64_t ZEVODualFFTDataChannel::freeRoom(bool measurement) const
{
    // The most samples that can be appended while completing no more than one block: N - c fill
    // the current one, and N - 1 - V more leave the next, which starts with V overlap samples, one
    // short. With N = 1024, V = 512 and c = 100 that is 924 + 511 = 1435. Callers compare device
    // samples with it, and decimation can only make the real need smaller.
    std::lock_guard buffer(dataBufferLock_);
    const std::int64_t N = dataBufferLength_;
    if (N == 0)
        return 0;
    const std::int64_t c = measurement ? numberOfSamplesInCurrentBuffer_ : numberOfSamplesInCurrentRefBuffer_;
    return std::max<std::int64_t>(0, 2 * N - 1 - c - std::int64_t(bufferOverlapLength_));
}

void ZEVODualFFTDataChannel::addData(const float* data, int length, int stride)
{
    std::lock_guard worker(workerThreadLock_);
    // Held through a delivery that fits: taking it again below costs its
    // holder nothing, and each atomic lock is a cache miss on a busy worker.
    std::unique_lock buffer(dataBufferLock_);
    const bool running = channelIsRunning();
    deliveryTaken_ = 0;
    stride = std::max(stride, 1);
    if (running && data && length > 0) {
        // Comes before the drop below, because a realignment sets anew how many samples are to be
        // dropped.
        realignAfterLosses();
        // With 300 samples still to drop and a delivery of 512, the first 300 go and 212 are used.
        // Dropping only from the measurement makes its later samples meet the reference's earlier
        // ones, which is the delay.
        const auto drop = static_cast<int>(std::min<std::int64_t>(length, referenceDelaySamplesRemaining_));
        referenceDelaySamplesRemaining_ -= static_cast<std::uint32_t>(drop);
        data += std::int64_t(drop) * stride;
        length -= drop;
        if (length > 0) {
            // Noted before the decimator sees the delivery, since processing moves its phase on.
            deliveryPhase_ = decimator_.phase();
            if (length <= freeRoom(true)) {
                handleData(data, length, stride);
            } else {
                // Fed in pieces, each analysed on this thread as it completes.
                buffer.unlock();
                if (inRawDataBuffer_.size() < static_cast<std::size_t>(length))
                    setRawDataBufferLength(static_cast<std::uint32_t>(length));
                // Checked again because the buffer may not have grown. The delivery is then left
                // out, while the block count and the slip check below still run.
                if (inRawDataBuffer_.size() >= static_cast<std::size_t>(length)) {
                    deStride(inRawDataBuffer_.data(), data, length, stride);
                    rawDataAvailableLength_ = length;
                    feedRawData();
                }
                buffer.lock();
            }
        }
    }
    advanceBlockCount();
    // Counts the samples appended after decimation, so it can be smaller than the delivery; it is
    // 0 when the channel is not running.
    lastBufferLength_ = running ? deliveryTaken_ : 0;
    if (running)
        realignIfSlipped(true);
}

void ZEVODualFFTDataChannel::addReferenceData(const float* data, int length, int stride)
{
    std::lock_guard worker(workerThreadLock_);
    // As in addData.
    std::unique_lock buffer(dataBufferLock_);
    if (!channelIsRunning() || !data || length <= 0)
        return;
    stride = std::max(stride, 1);
    realignAfterLosses();
    // The skip is the counterpart of the measurement's delay. It is non-zero only after
    // realignAfterLosses has found the reference to be the input that is behind.
    const auto skip = static_cast<int>(std::min<std::uint64_t>(std::uint64_t(length), referenceSkipRemaining_));
    referenceSkipRemaining_ -= static_cast<std::uint64_t>(skip);
    data += std::int64_t(skip) * stride;
    length -= skip;
    if (length <= 0)
        return;
    if (length <= freeRoom(false)) {
        handleReferenceData(data, length, stride);
    } else {
        buffer.unlock();
        feedLongReferenceData(data, length, stride);
        buffer.lock();
    }
    realignIfSlipped(false);
}

void ZEVODualFFTDataChannel::feedLongReferenceData(const float* data, int length, int stride)
{
    // Longer than the room: fed here in pieces, in order, so that the next
    // delivery can never overtake it.
    if (inRawReferenceDataBuffer_.size() < static_cast<std::size_t>(length)) {
        try {
            inRawReferenceDataBuffer_.resize(static_cast<std::size_t>(length));
        } catch (const std::bad_alloc&) {
            return;
        }
    }
    deStride(inRawReferenceDataBuffer_.data(), data, length, stride);
    const float* at = inRawReferenceDataBuffer_.data();
    std::int64_t remaining = length;
    // While this is set, handleReferenceData analyses a completed pair at once. Left to the pool,
    // a pair could be replaced by the next one from the same delivery before it was analysed.
    waitForLargeBuffer_ = true;
    std::int64_t piece = freeRoom(false);
    // With N = 1024, no overlap, no decimation and an empty buffer, 5000 samples go in as 2047,
    // 1024, 1024 and a last 905. The test piece > 0 ends the loop when there is no room at all, as
    // with a block length of 0.
    while (remaining > piece && piece > 0) {
        handleReferenceData(at, static_cast<int>(piece), 1);
        at += piece;
        remaining -= piece;
        piece = freeRoom(false);
    }
    // Cleared before the last piece, which completes at most one block and can go to the pool like
    // an ordinary delivery.
    waitForLargeBuffer_ = false;
    if (remaining > 0)
        handleReferenceData(at, static_cast<int>(remaining), 1);
}

// Filters one delivery or piece and appends it. The filters carry their state from one call to the
// next, so calls must arrive in sample order, which workerThreadLock_ keeps. A direct caller holds
// the buffer lock only for the append, not while filtering.
void ZEVODualFFTDataChannel::handleData(const float* data, int length, int stride)
{
    std::lock_guard worker(workerThreadLock_);
    if (!channelIsRunning() || !data || length <= 0)
        return;
    const auto n = static_cast<std::uint32_t>(length);
    if (!ensureWorkBuffers(n))
        return;
    inDataLength_ = n;
    std::uint32_t e = n;
    const float* samples =
        filteredDelivery(data, n, stride, weightingFilter_, frequencySpanSelection_ != 0 ? &decimator_ : nullptr,
                         inTempBufferPing_.data(), inTempBufferPong_.data(), e);
    effectiveDataLength_ = e;
    {
        std::lock_guard buffer(dataBufferLock_);
        if (dataBufferLength_ == 0)
            return;
        deliveryTaken_ += e;
        appendBlock(true, samples, e);
    }
    if (waitForLargeBuffer_)
        analysePendingPair();
}

// Both inputs have to pass through equal filters, or the difference between the filters would show
// up in the transfer function. The measurement's settings are the master, copied before each
// reference delivery is filtered.
void ZEVODualFFTDataChannel::syncReferenceFilters()
{
    if (refWeightingFilter_.frequencyWeightingSelection() != weightingFilter_.frequencyWeightingSelection())
        refWeightingFilter_.setFrequencyWeightingSelection(weightingFilter_.frequencyWeightingSelection());
    if (refWeightingFilter_.validSampleRateSelection() != weightingFilter_.validSampleRateSelection())
        refWeightingFilter_.setValidSampleRateSelection(weightingFilter_.validSampleRateSelection());
    if (refDecimator_.factor() != decimator_.factor())
        refDecimator_.setFactor(decimator_.factor());
    refDecimator_.setAntialiasing(decimator_.antialiasing());
}

void ZEVODualFFTDataChannel::handleReferenceData(const float* data, int length, int stride)
{
    std::lock_guard worker(workerThreadLock_);
    if (!channelIsRunning() || !data || length <= 0)
        return;
    const auto n = static_cast<std::uint32_t>(length);
    if (inTempReferenceBufferPing_.size() < n) {
        try {
            inTempReferenceBufferPing_.resize(n);
            inTempReferenceBufferPong_.resize(n);
        } catch (const std::bad_alloc&) {
            return;
        }
    }
    syncReferenceFilters();
    std::uint32_t e = n;
    const float* samples =
        filteredDelivery(data, n, stride, refWeightingFilter_, frequencySpanSelection_ != 0 ? &refDecimator_ : nullptr,
                         inTempReferenceBufferPing_.data(), inTempReferenceBufferPong_.data(), e);
    {
        std::lock_guard buffer(dataBufferLock_);
        // The reference buffers are allocated apart from the base's length, so their size is
        // checked too: appendBlock trusts N and would otherwise write past their end.
        if (dataBufferLength_ == 0 || pingRefDataBuffer_.size() != dataBufferLength_)
            return;
        appendBlock(false, samples, e);
    }
    if (waitForLargeBuffer_)
        analysePendingPair();
}

// Fills the current buffer of one input and, at each full block, copies its last V samples to the
// start of the other buffer and goes on there. With N = 1024, V = 512, 1000 samples filled and 100
// to add, 24 complete the block, the other buffer starts with 512 and the remaining 76 bring it to
// 588. The caller holds dataBufferLock_.
void ZEVODualFFTDataChannel::appendBlock(bool measurement, const float* samples, std::uint32_t count)
{
    const std::int64_t N = dataBufferLength_;
    // Limited to N - 1 so that a new block always lacks at least one sample; otherwise the loop
    // could complete blocks without using up input.
    const std::int64_t V = std::min<std::int64_t>(bufferOverlapLength_, N - 1);
    bool& isPing = measurement ? currentBufferIsPing_ : currentRefBufferIsPing_;
    std::int32_t& filled = measurement ? numberOfSamplesInCurrentBuffer_ : numberOfSamplesInCurrentRefBuffer_;
    appendedSamples_[measurement ? 0 : 1] += count;
    std::uint32_t done = 0;
    while (done < count) {
        // Read again after each block: a completed block leaves with its storage.
        float* ping = measurement ? pingDataBuffer_.data() : pingRefDataBuffer_.data();
        float* pong = measurement ? pongDataBuffer_.data() : pongRefDataBuffer_.data();
        float* W = isPing ? ping : pong;
        const int p = isPing ? 1 : 0;
        std::int64_t c = filled;
        const std::int64_t take = std::min<std::int64_t>(count - done, N - c);
        if (measurement)
            ZEVOSampleExtremes::copyFolding(W + c, samples + done, take, 1, peakValuePos_[p], peakValueNeg_[p]);
        else
            std::memcpy(W + c, samples + done, std::size_t(take) * sizeof(float));
        done += static_cast<std::uint32_t>(take);
        c += take;
        if (c < N) {
            filled = static_cast<std::int32_t>(c);
            return;
        }
        float* S = isPing ? pong : ping;
        const int q = 1 - p;
        // The next block's extremes are reset before the overlap is folded in, because the overlap
        // samples belong to that block as well.
        if (measurement) {
            peakValuePos_[q] = -kPeakReset;
            peakValueNeg_[q] = kPeakReset;
        }
        if (V > 0) {
            if (measurement)
                ZEVOSampleExtremes::copyFolding(S, W + (N - V), V, 1, peakValuePos_[q], peakValueNeg_[q]);
            else
                std::memcpy(S, W + (N - V), std::size_t(V) * sizeof(float));
        }
        // The fill, the side and the block number must be updated before blockCompleted, which
        // finds the full block in the buffer that is no longer current and files it under the new
        // number.
        filled = static_cast<std::int32_t>(V);
        isPing = !isPing;
        (measurement ? fullBuffer_ : fullRefBuffer_) = true;
        (measurement ? sourceChannelReady_ : referenceReady_) = true;
        ++(measurement ? measurementBlocks_ : referenceBlocks_);
        blockCompleted(measurement);
    }
}

void ZEVODualFFTDataChannel::realignIfSlipped(bool measurement)
{
    // Blocks pair by number, and the last two of each input are kept. An
    // input that lags catches up: over its deliveries it gains on the other.
    // One that stays two blocks behind without gaining, delivery after
    // delivery, lost samples on its way in (a dropped input block), and its
    // blocks would never meet the other's again. Both inputs then start
    // their blocks afresh from their next deliveries, as at a start.
    const int side = measurement ? 0 : 1;
    const std::uint64_t mine = measurement ? measurementBlocks_ : referenceBlocks_;
    const std::uint64_t other = measurement ? referenceBlocks_ : measurementBlocks_;
    // How many more samples the other input has appended than this one. If it was 2048 when the
    // count began and is 1500 at the end, this input is gaining and the count starts over from
    // 1500; at 2048 or more the blocks are restarted.
    const std::int64_t gap = std::int64_t(appendedSamples_[1 - side]) - std::int64_t(appendedSamples_[side]);
    Slip& slip = slips_[side];
    // Inputs not paired once since their start only lag: nothing was cut.
    if (other < mine + 2 || !pairedSinceStart_) {
        slip = {};
        return;
    }
    if (slip.deliveries == 0)
        slip.gapAtStart = gap;
    if (++slip.deliveries < kSlippedDeliveriesToRealign)
        return;
    if (gap < slip.gapAtStart) {
        slip = {1, gap}; // still gaining: a lag catching up
        return;
    }
    restartAsRealignment();
}

// Only adds up the loss. It is acted on at the start of the next delivery of either input, before
// any of its samples are appended.
void ZEVODualFFTDataChannel::inputLost(bool measurement, std::uint64_t frames)
{
    std::lock_guard buffer(dataBufferLock_);
    lostFrames_[measurement ? 0 : 1] += frames;
}

void ZEVODualFFTDataChannel::realignAfterLosses()
{
    const std::uint64_t lostMeasurement = lostFrames_[0];
    const std::uint64_t lostReference = lostFrames_[1];
    lostFrames_ = {0, 0};
    // Equal losses shift both inputs by the same amount, so their samples still meet and the
    // blocks can go on.
    if (lostMeasurement == lostReference)
        return;
    // Positions in device samples since the blocks started, where both
    // inputs' sample j meet: the measurement sample to come is at M less the
    // delay still to drop, plus what it lost; the reference's at R less its
    // skip still to come, plus what it lost. Blocks hold decimated samples.
    const auto factor = static_cast<std::int64_t>(std::max<std::uint32_t>(1, decimationFactor()));
    const std::int64_t measurementAt = std::int64_t(appendedSamples_[0]) * factor
        - std::int64_t(referenceDelaySamplesRemaining_) + std::int64_t(lostMeasurement);
    const std::int64_t referenceAt = std::int64_t(appendedSamples_[1]) * factor - std::int64_t(referenceSkipRemaining_)
        + std::int64_t(lostReference);
    // With factor 1 and a delay of 100 already dropped, the measurement is at 3996 and the
    // reference at 4096, so ahead is 100 and the delay is set up again. If the reference also lost
    // 256 samples, ahead is 356. A negative value makes the reference skip instead.
    const std::int64_t ahead = referenceAt - measurementAt;
    // Clears the appended counts, so the positions above have to be worked out first. The delay
    // and skip are set after it.
    restartAsRealignment();
    // The input behind skips until both meet the same sample.
    const std::int64_t limit = std::numeric_limits<std::uint32_t>::max();
    referenceDelaySamplesRemaining_ = static_cast<std::uint32_t>(std::clamp<std::int64_t>(ahead, 0, limit));
    referenceSkipRemaining_ = static_cast<std::uint64_t>(std::max<std::int64_t>(-ahead, 0));
}

// Throws away the partly filled blocks of both inputs. Both buffers' extremes go with them, or
// peaks from discarded samples would appear in the next block.
void ZEVODualFFTDataChannel::restartAsRealignment()
{
    restartBlocks();
    for (int e = 0; e < 2; ++e) {
        peakValuePos_[e] = -kPeakReset;
        peakValueNeg_[e] = kPeakReset;
    }
    std::lock_guard pair(pairLock_);
    ++realignments_;
}

// Called with dataBufferLock_ held. It leaves the delay, the skip and a pair already handed over
// untouched; those are for the caller to settle. Numbers start again on both sides together, since
// blocks pair by equal number.
void ZEVODualFFTDataChannel::restartBlocks()
{
    numberOfSamplesInCurrentBuffer_ = 0;
    numberOfSamplesInCurrentRefBuffer_ = 0;
    currentBufferIsPing_ = currentRefBufferIsPing_ = true;
    sourceChannelReady_ = referenceReady_ = false;
    measurementBlocks_ = referenceBlocks_ = 0;
    for (auto* history : {&measurementHistory_, &referenceHistory_})
        for (CompletedBlock& b : *history)
            b.number = 0;
    slips_ = {};
    appendedSamples_ = {0, 0};
    pairedSinceStart_ = false;
}

void ZEVODualFFTDataChannel::blockCompleted(bool measurement)
{
    const std::size_t N = dataBufferLength_;
    const std::uint64_t number = measurement ? measurementBlocks_ : referenceBlocks_;
    // The number's lowest bit picks the slot, so block 7 overwrites block 5 and each input keeps
    // its last two. The partner can only be in the slot of the same index.
    CompletedBlock& mine = (measurement ? measurementHistory_ : referenceHistory_)[number % 2];
    CompletedBlock& partner = (measurement ? referenceHistory_ : measurementHistory_)[number % 2];
    std::vector<float>& block = measurement ? (currentBufferIsPing_ ? pongDataBuffer_ : pingDataBuffer_)
                                            : (currentRefBufferIsPing_ ? pongRefDataBuffer_ : pingRefDataBuffer_);
    if (mine.samples.size() != N || block.size() != N)
        return; // sizes change only under the locks held here
    // Moved, not copied (a copy per block and input was a large part of a
    // delivery's cost): the buffer it leaves is written again only when the
    // next block completes, from that block's overlap on.
    mine.samples.swap(block);
    mine.number = number;
    if (measurement) {
        // appendBlock keeps ping's extremes at index 1 and pong's at 0. The side has already
        // changed, so if ping is current now, pong was completed and index 0 is right.
        const int e = currentBufferIsPing_ ? 0 : 1;
        mine.peakPos = peakValuePos_[e];
        mine.peakNeg = peakValueNeg_[e];
    }
    // Without a match the block stays in its slot until the other input completes the same number
    // or a later block overwrites it. While a trigger is awaited no pair is formed.
    if (partner.number != number || isWaitingForTrigger())
        return;
    sourceChannelReady_ = referenceReady_ = false;
    pairedSinceStart_ = true;
    CompletedBlock& y = measurement ? mine : partner;
    CompletedBlock& x = measurement ? partner : mine;
    {
        std::lock_guard pair(pairLock_);
        ++completedPairs_;
        // Just one pair can wait. If the analysis has not taken the last one, the newer pair takes
        // its place, and the loss counts both as dropped and as replaced.
        if (pairPending_) {
            ++droppedPairs_;
            ++replacedPairs_;
        }
        // Storage circulates by swapping between the input buffers, the history, pending_ and
        // working_, so no allocation is needed per block. That works only while all of them have
        // length N.
        pending_.measurement.swap(y.samples);
        pending_.reference.swap(x.samples);
        pending_.peakPos = y.peakPos;
        pending_.peakNeg = y.peakNeg;
        // Lets analysePendingPair recognise a pair made before the buffers changed.
        pending_.generation = bufferGeneration_;
        pending_.number = number;
        pairPending_ = true;
    }
    // Their samples have left, so the slots are marked empty; otherwise a block could be paired
    // again with whatever storage was swapped in.
    y.number = x.number = 0;
    analysisPool_->post(analysisJob_);
}

// Finds the newest completed measurement block wherever its storage has gone, or returns null if
// it is in none of these places. The pointer refers to a member that later blocks and analyses
// swap, so the caller should hold both locks of a ReadLock for as long as it uses it.
const std::vector<float>* ZEVODualFFTDataChannel::latestCompletedMeasurement() const
{
    const std::uint64_t m = measurementBlocks_;
    if (m == 0)
        return nullptr;
    if (const CompletedBlock& waiting = measurementHistory_[m % 2]; waiting.number == m)
        return &waiting.samples;
    // Paired since: with the analysis, or waiting for it.
    if (pairPending_ && pending_.number == m)
        return &pending_.measurement;
    if (working_.number == m)
        return &working_.measurement;
    return nullptr;
}

// ---- the analysis ----------------------------------------------------------------

void ZEVODualFFTDataChannel::runPostedAnalysis()
{
    // The exchange clears the stall, so it delays one run only. The sleep comes before any lock is
    // taken, and inputs can go on completing pairs meanwhile.
    if (const std::int64_t stall = analysisStallMilliseconds_.exchange(0); stall > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(stall));
    analysePendingPair();
}

// Takes the waiting pair and analyses it on the calling thread, the pool's or the one feeding a
// long delivery. functionLock_ is held throughout, so only one analysis runs at a time, while
// pairLock_ is held just for the swap and the counters so that the inputs can hand over the next
// pair during the work. Returns false if no pair was waiting.
bool ZEVODualFFTDataChannel::analysePendingPair()
{
    std::lock_guard function(functionLock_);
    {
        std::lock_guard pair(pairLock_);
        if (!pairPending_)
            return false;
        std::swap(pending_, working_);
        pairPending_ = false;
        analysing_ = true;
    }
    // A pair from before a change of buffers or length would not fit the present arrays; it is
    // passed over and counted as dropped.
    const bool current = working_.generation == bufferGeneration_ && working_.measurement.size() == dataBufferLength_;
    if (current)
        analysePair(working_);
    {
        std::lock_guard pair(pairLock_);
        analysing_ = false;
        (current ? analysedPairs_ : droppedPairs_) += 1;
    }
    pairCondition_.notify_all();
    return true;
}

void ZEVODualFFTDataChannel::performSelectedFunction() { analysePendingPair(); }

void ZEVODualFFTDataChannel::waitForAnalyses()
{
    std::unique_lock pair(pairLock_);
    // Both flags are needed: pairPending_ is cleared as soon as a pair is taken, and analysing_
    // covers the time until its results are in. The caller must not hold functionLock_, or an
    // analysis on another thread could never finish.
    pairCondition_.wait(pair, [this] { return !pairPending_ && !analysing_; });
}

std::uint64_t ZEVODualFFTDataChannel::completedPairCount() const
{
    std::lock_guard pair(pairLock_);
    return completedPairs_;
}

std::uint64_t ZEVODualFFTDataChannel::analysedPairCount() const
{
    std::lock_guard pair(pairLock_);
    return analysedPairs_;
}

std::uint64_t ZEVODualFFTDataChannel::droppedPairCount() const
{
    std::lock_guard pair(pairLock_);
    return droppedPairs_;
}

std::uint64_t ZEVODualFFTDataChannel::realignmentCount() const
{
    std::lock_guard pair(pairLock_);
    return realignments_;
}

std::uint64_t ZEVODualFFTDataChannel::replacedPairCount() const
{
    std::lock_guard pair(pairLock_);
    return replacedPairs_;
}

ZEVODeviceLosses ZEVODualFFTDataChannel::inputLosses() const
{
    ZEVODeviceLosses losses = ZEVODataChannel::inputLosses();
    // With 12 pairs replaced in all and a base of 5, 7 are added for the present source. A channel
    // that is not live reports only the base class's losses.
    if (isLive())
        losses.replacedPairs += replacedPairCount() - replacedPairsBase_;
    return losses;
}

// Holds off deliveries, buffer changes and analyses together until the returned object is
// destroyed. The locks are taken in the order that addData and the analyses it runs use.
ZEVODualFFTDataChannel::SetupLock ZEVODualFFTDataChannel::lockForSetup()
{
    SetupLock lock;
    lock.input = std::unique_lock(workerThreadLock_);
    lock.buffers = std::unique_lock(dataBufferLock_);
    lock.analysis = std::unique_lock(functionLock_);
    return lock;
}

// Leaves workerThreadLock_ alone: a reader needs only stable buffers and results, not a halt to
// filtering.
ZEVODualFFTDataChannel::ReadLock ZEVODualFFTDataChannel::lockForReading() const
{
    ReadLock lock;
    lock.buffers = std::unique_lock(dataBufferLock_);
    lock.analysis = std::unique_lock(functionLock_);
    return lock;
}

// Never waits. It can return holding neither lock or only the buffer lock, so the caller has to
// test lock.analysis: if that is owned, both are.
ZEVODualFFTDataChannel::ReadLock ZEVODualFFTDataChannel::tryLockForReading() const
{
    ReadLock lock;
    lock.buffers = std::unique_lock(dataBufferLock_, std::try_to_lock);
    if (lock.buffers.owns_lock())
        lock.analysis = std::unique_lock(functionLock_, std::try_to_lock);
    return lock;
}

void ZEVODualFFTDataChannel::stallNextAnalysis(std::chrono::milliseconds duration)
{
    analysisStallMilliseconds_.store(duration.count());
}

// Bit f of the mask stands for function f, so a mask of 5 resets functions 0 and 2 and leaves the
// others as they are.
void ZEVODualFFTDataChannel::resetLinearStepsOfFunctions(std::uint32_t functions)
{
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
    for (std::uint32_t f = 0; f < numberOfFunctions; ++f)
        if (functions & (1u << f))
            verticalScaleSelections_[f] = kDefaultLinearSteps[f];
    // If the function now selected is among them, its step also goes through the setter, so that
    // the scale in use follows and not just the stored selection.
    if (fi() < numberOfFunctions && (functions & (1u << fi())))
        setVerticalScaleSelection(kDefaultLinearSteps[fi()]);
}

std::string ZEVODualFFTDataChannel::refChannelUnitLabel() const
{
    return ZEVODeviceChannel::shownUnit(refChannelUnitLabel_, deviceUnitLabel());
}
