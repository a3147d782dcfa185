/*
 * Gathers a stream of input samples in two buffers that take turns, and turns the block shown into
 * display values, peaks and level statistics. addData() fills the current buffer; when it is full
 * the two change roles and updateSamplesToAppend() converts the finished one, or on a slow time
 * base the one still growing. A trigger reports its point through setTriggerPointIndex(), and the
 * samples are then shifted so that this point lies half a screen into the block. A new sample rate
 * or time base goes through rebuildGeometry(), which replaces the buffers and starts the block
 * again. The sample path holds dataBufferLock_ and takes it again in nested calls, so the lock has
 * to be recursive.
 */
#include "ZEVODataChannel.h"

#include "ZEVODataChannelClient.h"
#include "ZEVODataChannelExport.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelOwner.h"
#include "ZEVOInputTrigger.h"
#include "ZEVOSampleExtremes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace {

// Far above any real screen: 768 kHz at 2 s per division needs 15.4 M points.
constexpr double kMaximumDisplayBufferLength = 1 << 24;

// Uses memmove because the trigger alignment shifts a buffer within itself, where source and
// target overlap. A count of zero or less moves nothing, so callers can pass a computed difference
// as it is.
void moveSamples(float* to, const float* from, std::int64_t count)
{
    if (count > 0)
        std::memmove(to, from, static_cast<std::size_t>(count) * sizeof(float));
}

// A value equal to the reference gives 0, ten times the reference gives 20. A value of zero gives
// minus infinity, and a negative ratio gives NaN.
float decibels(float value, float reference) { return 20.0f * std::log10(value / reference); }

} // namespace

const std::array<double, 28> ZEVODataChannel::verticalScaleFactors = {
    0.000001, 0.000002, 0.000005, 0.00001, 0.00002, 0.00005, 0.0001, 0.0002, 0.0005, 0.001, 0.002, 0.005, 0.01,  0.02,
    0.05,     0.1,      0.2,      0.5,     1.0,     2.0,     5.0,    10.0,   20.0,   50.0,  100.0, 200.0, 500.0, 1000.0,
};

// Time steps in seconds. The factor is 0.1 / step, and rebuildGeometry() makes a screen of ten
// steps from it.
const std::array<double, 14> ZEVODataChannel::horizontalScaleFactors = {
    0.0001, 0.0002, 0.0005, 0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1.0, 2.0,
};

ZEVODataChannel::ZEVODataChannel()
{
    setLabel(" ");
    setVerticalScaleSelection(0);
}

ZEVODataChannel::ZEVODataChannel(ZEVODataChannelClient* viewController, std::uint32_t index) : ZEVODataChannel()
{
    viewController_ = viewController;
    channelIndex_ = index;
}

// Leaves out the label and scale selection that the default constructor sets.
ZEVODataChannel::ZEVODataChannel(tsl::DecodeTag) : OVRAElement(tsl::decodeTag) {}

ZEVODataChannel::~ZEVODataChannel()
{
    // The trigger knows this channel by its pointer, so it has to drop it before the object goes,
    // or it could still report a trigger point to it.
    if (trigger_)
        trigger_->removeTriggerDestination(this);
}

// ---- binding -------------------------------------------------------------

std::string ZEVODataChannel::channelUnitLabel() const
{
    return ZEVODeviceChannel::shownUnit(channelUnitLabel_, deviceUnitLabel_);
}

void ZEVODataChannel::synchronizeWithSourceChannel()
{
    if (!sourceChannel_)
        return;
    // The minimum block length goes in before the rate: a changed rate rebuilds the buffers, and
    // setDataBufferLength() reads that minimum when it sizes them.
    setMinDataBufferLength(sourceChannel_->deviceIOBufferSize());
    setChannelSensitivity(sourceChannel_->sensitivityRelative2FS());
    setTransducerSensitivity(sourceChannel_->sensitivity());
    setChannelSampleRate(sourceChannel_->nominalSampleRate());
    setChannelUnitLabel(sourceChannel_->channelUnitLabel());
    setDeviceUnitLabel(sourceChannel_->deviceUnitLabel());
    setDeviceName(sourceChannel_->deviceName());
    setDeviceUID(sourceChannel_->deviceUID());
}

void ZEVODataChannel::destroy()
{
    // This class holds no analysis resources beyond its buffers.
}

void ZEVODataChannel::destroyCapturedData()
{
    destroy();
    if (viewController_)
        viewController_->removeCapturedDataChannel(this);
}

void ZEVODataChannel::setLabel(const std::string& label)
{
    label_ = label;
    OVRAElement::setName(label);
}

bool ZEVODataChannel::writeDataToFile(const std::string& path)
{
    // One consistent block, copied under the lock, so that the worker thread
    // may go on while the file is written.
    std::unique_lock lock(dataBufferLock_);
    const ZEVODataChannelExport data(*this);
    lock.unlock();
    return data.writeDataToFile(path);
}

void ZEVODataChannel::setChannelUnitLabel(const std::string& label)
{
    if (label != channelUnitLabel_)
        channelUnitLabel_ = label;
}

void ZEVODataChannel::setDeviceUnitLabel(const std::string& label)
{
    if (label != deviceUnitLabel_)
        deviceUnitLabel_ = label;
}

void ZEVODataChannel::setDeviceName(const std::string& name)
{
    if (name != deviceName_)
        deviceName_ = name;
}

void ZEVODataChannel::setDeviceUID(const std::string& uid)
{
    if (uid != deviceUID_)
        deviceUID_ = uid;
}

// ---- geometry ------------------------------------------------------------

void ZEVODataChannel::setSourceChannel(ZEVODeviceChannel* channel)
{
    // bind() takes the old source as well as the new one, so it has to run before the pointer is
    // replaced.
    inputLosses_.bind(sourceChannel_, channel);
    sourceChannel_ = channel;
}

ZEVODeviceLosses ZEVODataChannel::inputLosses() const { return inputLosses_.since(sourceChannel_); }

void ZEVODataChannel::setChannelSampleRate(double rate)
{
    if (rate == channelSampleRate_)
        return;
    channelSampleRate_ = rate;
    // A rate that is zero, negative or not finite becomes a period of 0, which the rest of the
    // class reads as "no rate known": the screen then has no points and scale changes convert
    // nothing.
    setChannelPeriod(rate > 0.0 && std::isfinite(rate) ? 1.0 / rate : 0.0);
}

void ZEVODataChannel::setChannelPeriod(double period)
{
    if (period == channelPeriod_)
        return;
    // A new period makes the gathered samples useless for the new time axis, so the rebuild
    // discards them along with the buffers.
    channelPeriod_ = period;
    rebuildGeometry();
}

void ZEVODataChannel::rebuildGeometry()
{
    double screen = 0.0;
    if (channelPeriod_ > 0.0 && std::isfinite(channelPeriod_))
        screen = std::min(1.0 / horizontalScaleFactor_ / channelPeriod_ + 1.0, kMaximumDisplayBufferLength);
    displayBufferLength_ = static_cast<std::int32_t>(screen);
    // A block is two screens of intervals, 96000 samples for 48001 points, which leaves room to
    // shift the screen inside it. The display length has to be set first, because
    // setDataBufferLength() cuts it down to the block.
    setDataBufferLength(static_cast<std::uint32_t>(std::max(2 * displayBufferLength_ - 2, 0)));
    updateDisplayXBuffer();
}

void ZEVODataChannel::setDataBufferLength(std::uint32_t length)
{
    std::lock_guard lock(dataBufferLock_);
    std::uint32_t N = std::max(length, minDataBufferLength_);
    try {
        // The four new buffers are built before the first swap, so an allocation that fails does
        // so while the members still match each other.
        std::vector<float> ping(N), pong(N), x(N), y(N);
        pingDataBuffer_.swap(ping);
        pongDataBuffer_.swap(pong);
        displayXBuffer_.swap(x);
        displayYBuffer_.swap(y);
    } catch (const std::bad_alloc&) {
        // Without memory the channel keeps no block at all. A length of 0 makes addData() drop its
        // input and realignOnTrigger() return at once.
        for (auto* buffer : {&pingDataBuffer_, &pongDataBuffer_, &displayXBuffer_, &displayYBuffer_}) {
            buffer->clear();
            buffer->shrink_to_fit();
        }
        N = 0;
    }
    dataBufferLength_ = N;
    // The view reads L values of X and Y: a screen never outgrows the block,
    // and fresh X values are times, not zeros.
    displayBufferLength_ = static_cast<std::int32_t>(std::min<std::int64_t>(displayBufferLength_, N));
    fillDisplayXValues();
    currentBufferIsPing_ = true;
    bufferOverlapLength_ = 0;
    resetAllPeaks();
    peakReset_ = true;
    emptyCompletedBlocks();
    lastNumberOfSamplesInDisplayBuffer_ = std::min(lastNumberOfSamplesInDisplayBuffer_, static_cast<std::int32_t>(N));
    // Needs both new lengths, since the largest offset is their difference. It also alters
    // availableOffsetBufferLength_, which resetCurrentBuffer() then clears, so that call comes
    // last.
    updateDisplayBufferOffset();
    resetCurrentBuffer();
}

void ZEVODataChannel::resetCurrentBuffer()
{
    // Starts the block again without touching its samples or peaks. With no value counted as
    // converted, the next conversion begins at 0 and restarts the running sums.
    std::lock_guard lock(dataBufferLock_);
    numberOfSamplesInCurrentBuffer_ = 0;
    numberOfSamplesInDisplayBuffer_ = 0;
    availableBufferLength_ = 0;
    availableOffsetBufferLength_ = 0;
    availableAtLastUpdate_ = 0;
    samplesToAppendToPlot_ = 0;
    inputBufferIndex_ = 0;
    isReadyForDisplay_ = false;
}

void ZEVODataChannel::resetPeaks(int element)
{
    // The positive peak starts below the negative one, so the first ordinary sample replaces both.
    // The reversed order also marks a buffer without samples, which autoSetVerticalScale() tests
    // for.
    peakValuePos_[element] = -100.0f;
    peakValueNeg_[element] = 100.0f;
}

void ZEVODataChannel::resetAllPeaks()
{
    resetPeaks(0);
    resetPeaks(1);
}

// ---- samples -------------------------------------------------------------

bool ZEVODataChannel::isWaitingForTrigger() const
{
    // True in normal mode until a trigger point is reported. Meanwhile addData() refills one
    // buffer over and over, and the block last shown stays in the other.
    return trigger_ && trigger_->normalModeTriggering() && !triggered_;
}

// Counts input blocks from 0 to 9 and round again. setTriggerPointIndex() compares it with the
// trigger's count to learn whether the block with the trigger point has been appended yet, so each
// way out of addData() advances it, even when the samples are dropped.
void ZEVODataChannel::advanceBlockCount() { inputBufferIndex_ = inputBufferIndex_ + 1 > 9 ? 0 : inputBufferIndex_ + 1; }

void ZEVODataChannel::addData(const float* data, int length, int stride)
{
    if (!channelIsRunning()) {
        advanceBlockCount();
        lastBufferLength_ = 0;
        return;
    }
    std::lock_guard lock(dataBufferLock_);
    const std::int64_t N = dataBufferLength_;
    // Null data or a negative length counts as an empty block: it adds no samples but still goes
    // through the steps below.
    std::int64_t n = data ? std::max(length, 0) : 0;
    stride = std::max(stride, 1);
    if (N == 0) {
        advanceBlockCount();
        lastBufferLength_ = 0;
        return;
    }

    const bool waiting = isWaitingForTrigger();
    // The trigger point lies in the block now arriving, so the buffer is arranged before anything
    // is appended. The call may move data forward and shorten n.
    if (adjustPointersForTriggerIndex_) {
        alignBlockOnTrigger(data, n, stride);
        adjustPointersForTriggerIndex_ = false;
    }
    float* W = currentBuffer();
    float* S = waiting ? W : otherBuffer();
    const int p = currentPeakElement();
    std::int64_t c = numberOfSamplesInCurrentBuffer_;
    const std::int64_t old = c;
    // Takes at most the rest of this buffer plus one whole further buffer; samples beyond that are
    // dropped. With N = 960 and c = 900 the limit is 1020, of which 60 finish this block and 960
    // go into the next.
    const std::int64_t k = std::min(n, 2 * N - c);

    // The reset was put off until now, so that it falls on the buffer about to be filled and not
    // on the peaks of the block just shown.
    if (peakReset_) {
        resetPeaks(p);
        peakReset_ = false;
    }
    bool complete = false;
    if (k <= N - c) {
        ZEVOSampleExtremes::copyFolding(W + c, data, k, stride, peakValuePos_[p], peakValueNeg_[p]);
        c += k;
        // A block filled to its last sample counts as complete at once, and the next one starts
        // empty.
        if (c == N) {
            c = 0;
            complete = true;
        }
    } else {
        const std::int64_t first = N - c;
        ZEVOSampleExtremes::copyFolding(W + c, data, first, stride, peakValuePos_[p], peakValueNeg_[p]);
        // The spilled samples start the next block: its peaks begin with them
        // (while waiting they refill the same buffer).
        const int q = waiting ? p : 1 - p;
        if (!waiting)
            resetPeaks(q);
        // With N = 960, c = 900 and 100 samples, 60 end the old block and these 40 start the new
        // one, so c becomes 40.
        ZEVOSampleExtremes::copyFolding(S, data + first * stride, k - first, stride, peakValuePos_[q],
                                        peakValueNeg_[q]);
        c = k - first;
        complete = true;
    }
    numberOfSamplesInCurrentBuffer_ = static_cast<std::int32_t>(c);

    const std::int32_t L = displayBufferLength_;
    if (complete) {
        // After the change of roles the finished block is otherBuffer() and the spilled samples
        // lie in currentBuffer(). While waiting there is no change, which keeps the shown block
        // intact.
        if (!waiting)
            currentBufferIsPing_ = !currentBufferIsPing_;
        fullBuffer_ = true;
        availableBufferLength_ = L;
        availableOffsetBufferLength_ = 0;
        availableAtLastUpdate_ = 0;
        samplesToAppendToPlot_ = 0;
        partialPlot_ = false;
        if (!waiting) {
            // On a slow time base the start of this block is already converted, so only its rest
            // is left. If nothing of it was, the count still stands at N from the block before,
            // and the conversion starts at 0.
            updateSamplesToAppend(numberOfSamplesInDisplayBuffer_, static_cast<std::int32_t>(N), true);
            // With spilled samples the new block's peaks are already right.
            peakReset_ = c == 0;
        }
    } else if (!waiting && L * channelPeriod_ > 0.5) {
        // A slow time base: show the block while it grows, converting only
        // the new samples, and ask for drawing about every 50 ms of input.
        const std::int64_t off = displayBufferOffset_;
        // Before this call the block had not reached the visible part, so nothing of it was
        // available yet.
        if (old < off + availableOffsetBufferLength_)
            availableBufferLength_ = 0;
        // The samples still lie left of the screen. They are converted later, together with the
        // first visible ones.
        if (c < off) {
            isReadyForDisplay_ = true;
        } else if (availableBufferLength_ == L) {
            // The screen is already full. The samples that follow lie to the right of it and are
            // converted when the block completes.
            availableOffsetBufferLength_ = 0;
            availableAtLastUpdate_ = 0;
            samplesToAppendToPlot_ = 0;
            isReadyForDisplay_ = true;
            partialPlot_ = true;
        } else {
            const std::int64_t v = c - off;
            bool quiet = false;
            if (v < L) {
                availableBufferLength_ = static_cast<std::int32_t>(v);
                samplesToAppendToPlot_ =
                    static_cast<std::int32_t>(std::max<std::int64_t>(0, v - availableAtLastUpdate_));
                // Converts without asking for drawing while no more than 50 ms of samples are new
                // and the screen is not nearly full. availableAtLastUpdate_ stays put, so small
                // blocks add up: at 48 kHz the limit is 2400 samples, so with blocks of 512 the
                // fifth, at 2560, is drawn.
                if (samplesToAppendToPlot_ <= 0.05 * channelSampleRate_ && L - v >= minDataBufferLength_) {
                    partialPlot_ = true;
                    updateSamplesToAppend(numberOfSamplesInDisplayBuffer_, static_cast<std::int32_t>(c), false);
                    quiet = true;
                } else {
                    availableAtLastUpdate_ = static_cast<std::int32_t>(v);
                }
            } else {
                // The screen fills up with this block, so only what was missing from it is to be
                // appended, and the view is told at once.
                samplesToAppendToPlot_ = std::max(0, L - availableBufferLength_);
                availableBufferLength_ = L;
                availableOffsetBufferLength_ = 0;
                availableAtLastUpdate_ = 0;
                isReadyForDisplay_ = true;
            }
            if (!quiet) {
                partialPlot_ = true;
                isReadyForDisplay_ = true;
                updateSamplesToAppend(numberOfSamplesInDisplayBuffer_, static_cast<std::int32_t>(c),
                                      availableBufferLength_ > 0);
            }
        }
    }
    advanceBlockCount();
    // Records what was really taken, after skipping and cutting. realignOnTrigger() counts back by
    // it to find where this block began.
    lastBufferLength_ = static_cast<std::uint32_t>(k);
}

// Arranges the buffer so that the trigger point, t samples into the arriving block, lands at index
// h. With h = 240, t = 400 skips 160 samples, while t = 100 keeps 140 earlier samples in front;
// either way the point ends at 240.
void ZEVODataChannel::alignBlockOnTrigger(const float*& data, std::int64_t& length, int stride)
{
    const std::int64_t N = dataBufferLength_;
    const std::int64_t t = triggerPointIndex_[0];
    const std::int64_t h = displayBufferLength_ / 2;
    std::int64_t c = numberOfSamplesInCurrentBuffer_;
    if (t >= h) {
        // Skip what lies more than half a screen before the trigger point.
        const std::int64_t skip = std::min(t - h, length);
        data += skip * stride;
        length -= skip;
        c = 0;
    } else {
        // Half a screen before the trigger point must precede the block.
        const std::int64_t need = std::min(h - t, N);
        float* W = currentBuffer();
        const float* other = otherBuffer();
        if (c < need) {
            // The current buffer holds too little history, so its samples move up and the end of
            // the other buffer goes in front. For need = 140 and c = 50 the 50 go to index 90 and
            // the other buffer's last 90 fill the start. The reverse order would overwrite the 50.
            moveSamples(W + (need - c), W, c);
            moveSamples(W, other + (N - (need - c)), need - c);
        } else {
            moveSamples(W, W + (c - need), need);
        }
        c = need;
    }
    numberOfSamplesInCurrentBuffer_ = static_cast<std::int32_t>(c);
}

// The counterpart of alignBlockOnTrigger() for a trigger point whose block has already been
// appended: here samples in the buffer are shifted to bring that point to index h. The caller
// holds the lock.
void ZEVODataChannel::realignOnTrigger(std::uint32_t pointIndex)
{
    const std::int64_t N = dataBufferLength_;
    if (N == 0)
        return;
    const std::int64_t h = displayBufferLength_ / 2;
    std::int64_t c = numberOfSamplesInCurrentBuffer_;
    // The trigger point's place in the current buffer; negative when it lies
    // in the end of the other one.
    const std::int64_t q = c - static_cast<std::int64_t>(lastBufferLength_) + pointIndex;
    float* W = currentBuffer();
    if (q < h) {
        const std::int64_t need = std::min(h - q, N);
        // With h = 240 and q = 100, everything moves up by 140 and the other buffer's last 140
        // samples go in front. Samples pushed past the end of the block are lost, which is why the
        // count is limited.
        moveSamples(W + need, W, std::min(c, N - need));
        moveSamples(W, otherBuffer() + (N - need), need);
        c += need;
        // The added history has filled the block, so it is completed here as addData() would do
        // it: the buffers change roles first, then the whole block is converted from
        // otherBuffer().
        if (c >= N) {
            numberOfSamplesInCurrentBuffer_ = 0;
            currentBufferIsPing_ = !currentBufferIsPing_;
            fullBuffer_ = true;
            partialPlot_ = false;
            peakReset_ = true;
            updateDisplayYBuffer();
            return;
        }
    } else {
        // Drops the samples more than half a screen before the trigger point, at most those the
        // buffer holds.
        const std::int64_t e = std::min(q - h, c);
        moveSamples(W, W + e, c - e);
        c -= e;
    }
    numberOfSamplesInCurrentBuffer_ = static_cast<std::int32_t>(c);
}

void ZEVODataChannel::setTriggerPointIndex(std::uint32_t pointIndex, std::uint32_t inputBufferIndex)
{
    // The trigger's worker may not be the one appending to this channel.
    std::lock_guard lock(dataBufferLock_);
    // One trigger point per block: a second is ignored until the conversion of a whole block sets
    // the index back to -1.
    if (!channelIsRunning() || !trigger_ || !trigger_->triggerTheData() || triggerPointIndex_[1] >= 0)
        return;
    // The limit keeps the cast from going negative, since a negative index means that no trigger
    // point is set.
    const auto t =
        static_cast<std::int32_t>(std::min<std::uint32_t>(pointIndex, std::numeric_limits<std::int32_t>::max()));
    triggered_ = true;
    triggerPointIndex_[0] = t;
    triggerPointIndex_[1] = t;
    // inputBufferIndex_ is the number of the block still to come. If it matches, the next
    // addData() aligns the block while appending it; otherwise the samples are already in the
    // buffer and are moved now.
    if (inputBufferIndex == inputBufferIndex_)
        adjustPointersForTriggerIndex_ = true;
    else
        realignOnTrigger(static_cast<std::uint32_t>(t));
}

// ---- display -------------------------------------------------------------

void ZEVODataChannel::tellViewDataIsReady()
{
    if (viewController_)
        viewController_->dataIsReadyForDisplay(this);
}

void ZEVODataChannel::tellViewInstrumentChanged()
{
    if (viewController_)
        viewController_->updateInstrumentChannel(this);
}

void ZEVODataChannel::updateSamplesToAppend(std::int32_t from, std::int32_t to, bool tellViewToDraw)
{
    // The peaks and the buffer B below have to belong together: the current buffer while the block
    // grows, the other one once it is complete.
    const int j = partialPlot_ ? currentPeakElement() : 1 - currentPeakElement();
    setPeakLevels(peakValuePos_[j], peakValueNeg_[j]);

    // Auto-scaling may change the factor in the middle of a block. Values converted so far would
    // then have the old scale, so the comparison below sends the conversion back to 0.
    const double scaleBefore = verticalScaleFactor_;
    if (autoScale_ != AutoScaleOff)
        autoSetVerticalScale();

    const float* B = partialPlot_ ? currentBuffer() : otherBuffer();
    const auto N = static_cast<std::int32_t>(dataBufferLength_);
    const std::int32_t end = std::min(to, N);
    // The running sums continue only where the conversion does; a block
    // converted from its start (also after resetCurrentBuffer()) restarts
    // them.
    const std::int32_t start = from > 0 && from < end && verticalScaleFactor_ == scaleBefore ? from : 0;
    if (start == 0) {
        squareSum_ = 0.0f;
        linearSum_ = 0.0f;
    }
    const auto gain = static_cast<float>(verticalScaleFactor_ * channelSensitivity_);
    float* Y = displayYBuffer_.data();
    for (std::int32_t i = start; i < end; ++i) {
        Y[i] = static_cast<float>(B[i] * gain + verticalOffset_);
        // The sums use raw samples; the sensitivity is applied once at the end. Carried along from
        // call to call, they give RMS and mean without another pass over the block.
        squareSum_ += B[i] * B[i];
        linearSum_ += B[i];
    }
    numberOfSamplesInDisplayBuffer_ = std::max(end, 0);

    if (end == N && N > 0) {
        rmsValue_ = static_cast<float>(std::sqrt(squareSum_ * channelSensitivity_ * channelSensitivity_ / N));
        mean_ = static_cast<float>(linearSum_ * channelSensitivity_ / N);
        // Has to follow the mean, which the variance subtracts from each sample.
        computeVariance(B, static_cast<std::uint32_t>(N));
        // A single shot holds the display at the first triggered block. triggered_ is cleared
        // further down, because this test still needs it.
        if (trigger_ && trigger_->triggerModeIdx() == ZEVOInputTrigger::SingleShot && triggered_) {
            setFreezeDisplay(true);
            tellViewInstrumentChanged();
        }
        triggerPointIndex_[1] = -1;
        if (isLive_) {
            isReadyForDisplay_ = true;
            if (tellViewToDraw) {
                lastNumberOfSamplesInDisplayBuffer_ = end;
                tellViewDataIsReady();
            }
        }
        triggered_ = false;
    } else if (isLive_ && tellViewToDraw) {
        lastNumberOfSamplesInDisplayBuffer_ = numberOfSamplesInDisplayBuffer_;
        tellViewDataIsReady();
    }
}

// Converts the whole block again and computes its statistics from scratch, without the running
// sums. It serves changes of scale and offset, and blocks completed by realignOnTrigger().
void ZEVODataChannel::updateDisplayYBuffer()
{
    std::lock_guard lock(dataBufferLock_);
    const int j = partialPlot_ ? currentPeakElement() : 1 - currentPeakElement();
    setPeakLevels(peakValuePos_[j], peakValueNeg_[j]);
    if (autoScale_ != AutoScaleOff)
        autoSetVerticalScale();

    const float* B = partialPlot_ ? currentBuffer() : otherBuffer();
    const std::uint32_t N = dataBufferLength_;
    computeRMSLevel(B, N);
    computeMean(B, N);
    computeVariance(B, N);
    const auto gain = static_cast<float>(verticalScaleFactor_ * channelSensitivity_);
    float* Y = displayYBuffer_.data();
    for (std::uint32_t i = 0; i < N; ++i)
        Y[i] = static_cast<float>(B[i] * gain + verticalOffset_);
    // Counting the block as fully converted also makes the next growing block start at 0 with
    // fresh sums.
    numberOfSamplesInDisplayBuffer_ = static_cast<std::int32_t>(N);

    if (trigger_ && trigger_->triggerModeIdx() == ZEVOInputTrigger::SingleShot && triggered_) {
        setFreezeDisplay(true);
        tellViewInstrumentChanged();
    }
    triggerPointIndex_[1] = -1;
    if (fullBuffer_ && isLive_) {
        isReadyForDisplay_ = true;
        lastNumberOfSamplesInDisplayBuffer_ = static_cast<std::int32_t>(N);
        tellViewDataIsReady();
    }
    triggered_ = false;
}

void ZEVODataChannel::fillDisplayXValues()
{
    // A screen spans 0 to 2 in X: at 48 kHz and factor 1 its 48000 intervals are 2 / 48000 wide.
    const double step = 2.0 * channelPeriod_ * horizontalScaleFactor_;
    float* X = displayXBuffer_.data();
    for (std::uint32_t i = 0; i < dataBufferLength_; ++i)
        X[i] = static_cast<float>(i * step);
}

void ZEVODataChannel::updateDisplayXBuffer()
{
    std::lock_guard lock(dataBufferLock_);
    fillDisplayXValues();
    if (fullBuffer_ && isLive_) {
        isReadyForDisplay_ = true;
        tellViewDataIsReady();
    }
}

std::int32_t ZEVODataChannel::availableBufferLength() const
{
    // How many values the view can read from the offset on, from 0 to one screen. The count at the
    // last drawing keeps the previous picture readable while a new block has just begun.
    const std::int64_t a = std::max<std::int64_t>(lastNumberOfSamplesInDisplayBuffer_,
                                                  std::int64_t(availableOffsetBufferLength_) + availableBufferLength_);
    const std::int64_t off = displayBufferOffset_;
    // Where the converted part ends inside the screen, only what lies beyond the offset counts:
    // 1000 converted values and an offset of 300 leave 700.
    const std::int64_t count = numberOfSamplesInDisplayBuffer_ < a + off ? numberOfSamplesInDisplayBuffer_ - off : a;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(count, 0, std::max(displayBufferLength_, 0)));
}

float ZEVODataChannel::xDataValueAtIndex(std::int32_t index) const
{
    if (index < 0 || static_cast<std::uint32_t>(index) >= dataBufferLength_)
        return 0.0f;
    // Undoes the scaling of fillDisplayXValues(), which leaves index times period, in seconds.
    return static_cast<float>(displayXBuffer_[index] / horizontalScaleFactor_ * 0.5);
}

float ZEVODataChannel::yDataValueAtIndex(std::int32_t index) const
{
    std::lock_guard lock(dataBufferLock_);
    // The index counts from the left edge of the screen, not from the start of the block.
    const std::int64_t i = std::int64_t(index) + displayBufferOffset_;
    if (index < 0 || i >= lastNumberOfSamplesInDisplayBuffer_ || i >= std::int64_t(dataBufferLength_))
        return 0.0f;
    // Takes offset and scale off again, so the result is the calibrated level and not a display
    // value.
    return static_cast<float>((displayYBuffer_[i] - verticalOffset_) / verticalScaleFactor_);
}

std::vector<float> ZEVODataChannel::yDataValues() const
{
    // Holding the lock over the whole loop makes the values come from one state of the block,
    // which repeated calls of yDataValueAtIndex() cannot promise.
    std::lock_guard lock(dataBufferLock_);
    const std::int32_t count = availableBufferLength();
    std::vector<float> values(static_cast<std::size_t>(std::max<std::int32_t>(count, 0)), 0.0f);
    for (std::int32_t index = 0; index < count; ++index) {
        const std::int64_t i = std::int64_t(index) + displayBufferOffset_;
        if (i < lastNumberOfSamplesInDisplayBuffer_ && i < std::int64_t(dataBufferLength_))
            values[static_cast<std::size_t>(index)] =
                static_cast<float>((displayYBuffer_[i] - verticalOffset_) / verticalScaleFactor_);
    }
    return values;
}

// ---- scales --------------------------------------------------------------

void ZEVODataChannel::setVerticalScaleSelection(std::uint64_t selection)
{
    std::lock_guard lock(dataBufferLock_);
    verticalScaleSelection_ = std::min<std::uint64_t>(selection, verticalScaleFactors.size() - 1);
    verticalScaleFactor_ = 0.2 / verticalScaleFactors[verticalScaleSelection_];
    // The stored display values carry the old factor and are converted again. With auto-scaling
    // on, this may replace the selection at once.
    if (channelPeriod_ > 0.0)
        updateDisplayYBuffer();
}

void ZEVODataChannel::setVerticalOffset(double offset)
{
    std::lock_guard lock(dataBufferLock_);
    // The stored offset is turned by 1 against the one given: 0.3 is kept as -0.7 and -0.3 as 0.7,
    // and verticalOffset() turns them back. Both 1 and -1 are stored as 0.
    verticalOffset_ = offset >= 0.0 ? offset - 1.0 : offset + 1.0;
    updateDisplayYBuffer();
}

double ZEVODataChannel::verticalOffset() const
{
    return verticalOffset_ < 0.0 ? verticalOffset_ + 1.0 : verticalOffset_ - 1.0;
}

void ZEVODataChannel::setVerticalOffsetFromText(double value)
{
    std::lock_guard lock(dataBufferLock_);
    // The value is a level, so the factor makes it a display offset and no turn by 1 applies: 2.5
    // at factor 0.4 is stored as 1.
    verticalOffset_ = value * verticalScaleFactor_;
    updateDisplayYBuffer();
}

void ZEVODataChannel::setAutoScale(std::uint32_t mode)
{
    autoScale_ = mode;
    if (mode != AutoScaleOff)
        autoSetVerticalScale();
}

void ZEVODataChannel::autoSetVerticalScale()
{
    // Peaks still at their reset values (−100 / +100) come from a buffer no
    // sample has reached and say nothing about the signal.
    if (positivePeakLevel_ < negativePeakLevel_)
        return;
    const float peak = std::max(std::fabs(negativePeakLevel_), positivePeakLevel_);
    std::uint64_t i = verticalScaleFactors.size() - 1;
    for (std::uint64_t k = 0; k < verticalScaleFactors.size(); ++k) {
        // Takes the smallest step whose fivefold exceeds the peak. For a peak of 0.3, step 0.05
        // reaches only 0.25, so 0.1 with 0.5 is chosen. A peak too large for the table keeps the
        // last step.
        if (verticalScaleFactors[k] * 5.0 > peak) {
            i = k;
            break;
        }
    }
    if (i == verticalScaleSelection_)
        return;
    // The direction is judged by table index, where a higher one means a coarser scale.
    const bool allowed = autoScale_ == AutoScaleFollow
        || (autoScale_ == AutoScaleIncrease && i > verticalScaleSelection_)
        || (autoScale_ == AutoScaleDecrease && i < verticalScaleSelection_);
    if (!allowed)
        return;
    // The conversions call this before they compute their gain, so the new factor already applies
    // to the block at hand.
    verticalScaleSelection_ = i;
    verticalScaleFactor_ = 0.2 / verticalScaleFactors[i];
    tellViewInstrumentChanged();
}

void ZEVODataChannel::setHorizontalScaleSelection(std::uint32_t selection)
{
    horizontalScaleSelection_ = std::min<std::uint32_t>(selection, horizontalScaleFactors.size() - 1);
    const double step = horizontalScaleFactors[horizontalScaleSelection_];
    horizontalScaleFactor_ = 0.1 / step;
    // The time of one full screen, ten steps.
    setDisplayUpdateTime(10.0 * step);
    if (channelPeriod_ > 0.0)
        rebuildGeometry();
}

void ZEVODataChannel::setDisplayUpdateTime(double seconds)
{
    displayUpdateTime_ = seconds;
    // A display cannot gain new samples faster than the device delivers them: 512 samples at 48
    // kHz take 10.7 ms, which replaces the 1 ms of the shortest time base.
    if (sourceChannel_)
        displayUpdateTime_ = std::max(seconds, sourceChannel_->deviceIOBufferSize() * channelPeriod_);
}

void ZEVODataChannel::setHorizontalOffset(double offset)
{
    horizontalOffset_ = offset >= 0.0 ? offset - 1.0 : offset + 1.0;
    updateDisplayBufferOffset();
}

double ZEVODataChannel::horizontalOffset() const
{
    return horizontalOffset_ < 0.0 ? horizontalOffset_ + 1.0 : horizontalOffset_ - 1.0;
}

double ZEVODataChannel::horizontalOffsetForText() const
{
    // Time from the trigger point, which alignment puts half a screen into the block, to the left
    // edge of the screen. It is negative when the screen begins before the trigger.
    return (std::int64_t(displayBufferOffset_) - displayBufferLength_ / 2) * channelPeriod_;
}

void ZEVODataChannel::setHorizontalOffsetFromText(double seconds)
{
    const std::int32_t L = displayBufferLength_;
    if (L <= 0 || !(channelPeriod_ > 0.0))
        return;
    const double target = L / 2 + seconds / channelPeriod_;
    const double clamped = std::isfinite(target) ? std::clamp(target, 0.0, double(L)) : double(L / 2);
    moveDisplayBufferOffset(static_cast<std::uint32_t>(clamped));
    // Worked out from the offset really reached, as the move may have been cut short at the end of
    // the block. Offset 0 gives -1 and L gives 1.
    horizontalOffset_ = displayBufferOffset_ * 2.0 / L - 1.0;
}

std::uint32_t ZEVODataChannel::maximumDisplayBufferOffset() const
{
    const auto L = static_cast<std::uint32_t>(std::max(displayBufferLength_, 0));
    return dataBufferLength_ >= L ? dataBufferLength_ - L : 0;
}

void ZEVODataChannel::updateDisplayBufferOffset()
{
    // The stored offset runs from -1 to 1 and becomes a shift of 0 to 2 half screens. A value that
    // is not finite counts as the middle, half a screen.
    const double position = std::isfinite(horizontalOffset_) ? std::clamp(horizontalOffset_ + 1.0, 0.0, 2.0) : 1.0;
    moveDisplayBufferOffset(static_cast<std::uint32_t>(position * (std::max(displayBufferLength_, 0) / 2)));
}

void ZEVODataChannel::moveDisplayBufferOffset(std::uint32_t offset)
{
    // The view reads L values from the offset on; keep them inside the block.
    offset = std::min(offset, maximumDisplayBufferOffset());
    // What the screen loses on the left when the offset grows is taken from the available count:
    // 300 values and a move from 0 to 100 leave 200. A full screen needs no correction, and the
    // sum is kept from going below zero.
    availableOffsetBufferLength_ += static_cast<std::int32_t>(std::int64_t(displayBufferOffset_) - offset);
    if (availableBufferLength_ >= displayBufferLength_)
        availableOffsetBufferLength_ = 0;
    else if (availableBufferLength_ + availableOffsetBufferLength_ < 0)
        availableOffsetBufferLength_ = -availableBufferLength_;
    displayBufferOffset_ = offset;
}

// ---- statistics ----------------------------------------------------------

float ZEVODataChannel::peakLevel() const { return std::max(positivePeakLevel_, std::fabs(negativePeakLevel_)); }

float ZEVODataChannel::crestFactor() const
{
    // A sine over whole periods gives about 1.41. A block of zeros divides 0 by 0, which gives
    // NaN.
    return std::max(std::fabs(negativePeakLevel_), positivePeakLevel_) / rmsValue_;
}

float ZEVODataChannel::positivePeakLeveldB() const { return decibels(positivePeakLevel_, dBReference_); }
float ZEVODataChannel::negativePeakLeveldB() const { return decibels(negativePeakLevel_, dBReference_); }
float ZEVODataChannel::rmsLeveldB() const { return decibels(rmsValue_, dBReference_); }
float ZEVODataChannel::peakToPeakLeveldB() const { return decibels(peakToPeakLevel(), dBReference_); }
float ZEVODataChannel::meandB() const { return decibels(mean_, dBReference_); }
float ZEVODataChannel::standardDeviationdB() const { return decibels(standardDeviation_, dBReference_); }
// The variance is a squared level, so it takes the factor 10 and the reference twice, which gives
// the same figure as the standard deviation in decibels.
float ZEVODataChannel::variancedB() const { return 10.0f * std::log10(variance_ / dBReference_ / dBReference_); }
float ZEVODataChannel::crestFactordB() const { return 20.0f * std::log10(crestFactor()); }

void ZEVODataChannel::computeRMSLevel(const float* data, std::uint32_t n)
{
    if (n == 0) {
        rmsValue_ = 0.0f;
        return;
    }
    float sum = 0.0f;
    for (std::uint32_t i = 0; i < n; ++i)
        sum += data[i] * data[i];
    rmsValue_ = static_cast<float>(std::sqrt(channelSensitivity_ * channelSensitivity_ * sum / n));
}

float ZEVODataChannel::meanOfData(const float* data, std::uint32_t n) const
{
    if (n == 0)
        return 0.0f;
    float sum = 0.0f;
    for (std::uint32_t i = 0; i < n; ++i)
        sum += data[i];
    return static_cast<float>(channelSensitivity_ * sum / n);
}

void ZEVODataChannel::computeMean(const float* data, std::uint32_t n) { mean_ = meanOfData(data, n); }

float ZEVODataChannel::varianceOfData(const float* data, std::uint32_t n) const
{
    // Divides by n - 1, so fewer than two samples have no spread to measure. mean_ must already
    // belong to the same data: samples 1 and 3 with mean 2, at sensitivity 1, give a variance of
    // 2.
    if (n < 2)
        return 0.0f;
    float sum = 0.0f;
    for (std::uint32_t i = 0; i < n; ++i) {
        const double d = data[i] * channelSensitivity_ - mean_;
        sum = static_cast<float>(sum + d * d);
    }
    return sum / static_cast<float>(n - 1);
}

void ZEVODataChannel::computeVariance(const float* data, std::uint32_t n)
{
    variance_ = varianceOfData(data, n);
    standardDeviation_ = std::sqrt(variance_);
}

float ZEVODataChannel::computeMAX(const float* data, std::uint32_t n)
{
    return n == 0 ? 0.0f : *std::max_element(data, data + n);
}

// ---- routed destinations -------------------------------------------------

void ZEVODataChannel::addDataDestination(ZEVODataDestination* destination)
{
    // Null and repeated entries are ignored, so one removal is enough to take a destination out.
    // The list holds plain pointers and deletes none of them.
    if (destination
        && std::find(dataDestinations_.begin(), dataDestinations_.end(), destination) == dataDestinations_.end())
        dataDestinations_.push_back(destination);
}

void ZEVODataChannel::removeDataDestination(ZEVODataDestination* destination)
{
    dataDestinations_.erase(std::remove(dataDestinations_.begin(), dataDestinations_.end(), destination),
                            dataDestinations_.end());
}

ZEVODataDestination* ZEVODataChannel::destinationAtIndex(std::uint32_t index) const
{
    return index < dataDestinations_.size() ? dataDestinations_[index] : nullptr;
}
