/*
 * Turns delivered samples into averaged amplitude spectra. addData passes a delivery to
 * handleData, whole or in pieces through the raw buffer; there it is weighted, decimated and,
 * after any trigger skip, appended to a ping/pong pair of overlapping blocks. Each completed block
 * outside a trigger wait goes through performSelectedFunction to the statistics, the FFT and the
 * running average. Setters on other threads share this state, so they take the same recursive
 * locks in the order worker, buffer, function. A reallocation bumps a generation number, by which
 * work begun on the old buffers knows to stop.
 */
#include "ZEVOFFTDataChannel.h"

#include "ZEVODataChannelClient.h"
#include "ZEVODeviceChannel.h"
#include "ZEVOFFTDataChannelExport.h"
#include "ZEVOInputTrigger.h"
#include "ZEVOSpectrumKernels.h"
#include "ZEVOWeightingTables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace {

// Pieces up to this many samples find the work buffers ready, so the input path allocates only for
// longer ones.
constexpr std::uint32_t kInitialWorkBufferLength = 8192;
constexpr std::uint32_t kMinimumFFTLength = 256;
// The extremes start swapped, maximum at -10000 and minimum at +10000, so the first sample inside
// that range replaces both.
constexpr float kPeakResetHigh = 10000.0f;
// Tries of the FFT set-up before a length is given up.
constexpr int kFFTSetupTries = 64;

// Folds count samples into a running maximum and minimum. Four independent
// chains, so that long overlaps cost little.
void foldPeaks(const float* x, std::int64_t count, float& maximum, float& minimum)
{
    // Every chain starts from the extremes so far, so merging them at the end cannot lose an
    // earlier peak. A NaN sample compares false and leaves the extremes as they were.
    float hi[4] = {maximum, maximum, maximum, maximum};
    float lo[4] = {minimum, minimum, minimum, minimum};
    std::int64_t i = 0;
    for (; i + 4 <= count; i += 4) {
        for (int k = 0; k < 4; ++k) {
            hi[k] = x[i + k] > hi[k] ? x[i + k] : hi[k];
            lo[k] = x[i + k] < lo[k] ? x[i + k] : lo[k];
        }
    }
    for (; i < count; ++i) {
        hi[0] = x[i] > hi[0] ? x[i] : hi[0];
        lo[0] = x[i] < lo[0] ? x[i] : lo[0];
    }
    maximum = std::max(std::max(hi[0], hi[1]), std::max(hi[2], hi[3]));
    minimum = std::min(std::min(lo[0], lo[1]), std::min(lo[2], lo[3]));
}

void copyFolding(float* to, const float* from, std::int64_t count, float& maximum, float& minimum)
{
    if (count > 0)
        std::memcpy(to, from, static_cast<std::size_t>(count) * sizeof(float));
    foldPeaks(to, count, maximum, minimum);
}

// The range test comes first, so the cast to int is made only for lengths that fit.
bool fftAccepts(ZEVOKissFFT& probe, std::uint64_t length)
{
    return length > 0 && length <= ZEVOFFTDataChannel::maximumFFTLength
        && probe.ZEVOKissFFTSetup(static_cast<int>(length), false, true);
}

// The first even length from length on that the FFT accepts; 0 when none.
std::uint64_t acceptedLength(std::uint64_t length)
{
    // The spectrum needs a Nyquist bin at exactly N / 2, so only even lengths are tried; the step
    // of 2 keeps them even.
    if (length & 1)
        ++length;
    // A local FFT object does the trying, so static callers need no channel and no channel's own
    // set-up is disturbed.
    ZEVOKissFFT probe;
    for (int tries = 0; tries < kFFTSetupTries && length <= ZEVOFFTDataChannel::maximumFFTLength;
         ++tries, length += 2) {
        if (fftAccepts(probe, length))
            return length;
    }
    return 0;
}

std::uint64_t roundToLines(double value) { return value <= 0.0 ? 0 : static_cast<std::uint64_t>(std::llround(value)); }

} // namespace

// The order matters: availableFFTLengths doubles entries 0 to 47, and entry i + 48 is the
// guard-banded partner of entry i. The partners are not all exact quotients by 1.28: 128 gives
// 100, but 375 would give 293 and is listed as 300.
const std::array<std::uint32_t, 96> ZEVOFFTDataChannel::spectralLines = {
    128,
    256,
    375,
    441,
    500,
    512,
    750,
    882,
    1000,
    1024,
    1500,
    2000,
    2048,
    2205,
    3000,
    4000,
    4096,
    4410,
    6000,
    8000,
    8192,
    8820,
    11025,
    12000,
    16000,
    16384,
    22050,
    24000,
    32000,
    32768,
    44100,
    48000,
    64000,
    65536,
    88200,
    96000,
    128000,
    131072,
    176400,
    192000,
    256000,
    262144,
    352800,
    384000,
    512000,
    524288,
    705600,
    768000,
    // Guard-banded counts of the same selections.
    100,
    200,
    300,
    350,
    390,
    400,
    600,
    700,
    780,
    800,
    1200,
    1560,
    1600,
    1750,
    2400,
    3120,
    3200,
    3500,
    4800,
    6240,
    6400,
    7000,
    8750,
    9600,
    12480,
    12800,
    17500,
    19200,
    24960,
    25600,
    35000,
    38400,
    49920,
    51200,
    70000,
    76800,
    99840,
    102400,
    140000,
    153600,
    199680,
    204800,
    280000,
    307200,
    399360,
    409600,
    560000,
    614400,
};

ZEVOFFTDataChannel::ZEVOFFTDataChannel() { ensureWorkBuffers(kInitialWorkBufferLength); }

ZEVOFFTDataChannel::ZEVOFFTDataChannel(ZEVODataChannelClient* viewController, std::uint32_t index)
    : ZEVODataChannel(viewController, index)
{
    ensureWorkBuffers(kInitialWorkBufferLength);
}

ZEVOFFTDataChannel::ZEVOFFTDataChannel(tsl::DecodeTag tag) : ZEVODataChannel(tag)
{
    ensureWorkBuffers(kInitialWorkBufferLength);
}

ZEVOFFTDataChannel::~ZEVOFFTDataChannel()
{
    // A delivery or an analysis still running on another thread finishes
    // before the buffers go.
    std::lock_guard worker(workerThreadLock_);
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
}

// ---- FFT length and geometry ---------------------------------------------

void ZEVOFFTDataChannel::setDataBufferLength(std::uint32_t length)
{
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
    // The cap is itself even, so raising an odd length by one cannot go past it.
    std::uint64_t N = std::min<std::uint64_t>(std::max(length, minDataBufferLength_), maximumFFTLength);
    if (N & 1)
        ++N;
    if (N == dataBufferLength_ && !pingDataBuffer_.empty())
        return;

    // The new vectors are allocated as locals first and swapped in only when everything has
    // succeeded. A refused FFT set-up is thrown as bad_alloc so that it shares the clean-up below,
    // which leaves the channel with N = 0 and no half-changed state.
    try {
        std::vector<float> ping(N), pong(N), x(N), y(N), result(N);
        std::vector<double> real(N);
        std::vector<Complex> spectrum(N);
        if (N > 0 && !kissfft_.ZEVOKissFFTSetup(static_cast<int>(N), false, true))
            throw std::bad_alloc();
        dataWindow_.setLength(static_cast<std::uint32_t>(N));
        averager_.configure(N > 0 ? static_cast<std::uint32_t>(N / 2 + 1) : 0);
        pingDataBuffer_.swap(ping);
        pongDataBuffer_.swap(pong);
        displayXBuffer_.swap(x);
        displayYBuffer_.swap(y);
        functionResultBuffer_.swap(result);
        FFTRealBuffer_.swap(real);
        frequencyDataBuffer_.swap(spectrum);
    } catch (const std::bad_alloc&) {
        // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
        for (auto* v : {&pingDataBuffer_, &pongDataBuffer_, &displayXBuffer_, &displayYBuffer_, &functionResultBuffer_})
            std::vector<float>().swap(*v);
        std::vector<double>().swap(FFTRealBuffer_);
        std::vector<Complex>().swap(frequencyDataBuffer_);
        dataWindow_.setLength(0);
        averager_.configure(0);
        N = 0;
    }
    // The length has to be stored before the calls below, because the overlap, the bin count and
    // the resolution are all derived from it.
    dataBufferLength_ = static_cast<std::uint32_t>(N);
    // An analysis or append that remembered the earlier number sees the difference and gives up
    // its old block.
    ++bufferGeneration_;
    numberOfSamplesInCurrentBuffer_ = 0;
    currentBufferIsPing_ = true;
    applyOverlap();
    resetFFTPeaks(0);
    resetFFTPeaks(1);
    emptyCompletedBlocks();
    isReadyForDisplay_ = false;
    displayBufferLength_ = static_cast<std::int32_t>(binCount());
    updateDisplayBufferOffset();
    numberOfSpectralLines_ = N / 2;
    updateVisibleLines();
    updateResolutionAndHop();
}

void ZEVOFFTDataChannel::setChannelSampleRate(double rate)
{
    if (rate == channelSampleRate_)
        return;
    {
        std::lock_guard buffer(dataBufferLock_);
        std::lock_guard function(functionLock_);
        // The snapshot is taken while the old rate is still in force, since it must carry that
        // rate and axis. Without a displayed spectrum an earlier snapshot stays as it is.
        if (isReadyForDisplay_)
            spectrumBeforeRateChange_ = std::make_shared<const ZEVOFFTDataChannelExport>(*this);
    }
    channelSampleRate_ = rate;
    // This takes the worker lock, so it stands between the two locked sections; inside either of
    // them it would break the lock order.
    setValidSampleRateSelection(ZEVOWeightingTables::sampleRateSelectionForRate(rate));
    {
        std::lock_guard buffer(dataBufferLock_);
        const std::uint32_t N = dataBufferLength_;
        // A length of 0 defeats the early return in setDataBufferLength, so the same N is
        // reallocated and its old-rate samples go. Both locks are held across the call, so no
        // other holder of them sees the 0.
        dataBufferLength_ = 0;
        setDataBufferLength(N);
    }
    setChannelPeriod(rate > 0.0 && std::isfinite(rate) ? 1.0 / rate : 0.0);
}

void ZEVOFFTDataChannel::setHorizontalScaleSelection(std::uint32_t selection)
{
    horizontalScaleSelection_ = std::min<std::uint32_t>(selection, horizontalScaleFactors.size() - 1);
    horizontalScaleFactor_ = 0.1 / horizontalScaleFactors[horizontalScaleSelection_];
}

// The resolution is updated before the frequency axis, which is built from it.
void ZEVOFFTDataChannel::setChannelPeriod(double period)
{
    channelPeriod_ = period;
    updateResolutionAndHop();
    updateDisplayXBuffer();
}

void ZEVOFFTDataChannel::updateResolutionAndHop()
{
    const double T = channelPeriod_ > 0.0 && std::isfinite(channelPeriod_) ? channelPeriod_ : 0.0;
    const std::uint32_t N = dataBufferLength_;
    const double D = decimationFactor();
    // With N = 1024 at 48 kHz and decimation by 2, the resolution is 46.875 / 2 = 23.4375 Hz. An
    // overlap of 512 then gives a hop of 512 / 48000 · 2, about 21.3 ms. The resolution is set
    // first because setDisplayUpdateTime passes the block length derived from it to the averager.
    setFrequencyResolution(T > 0.0 && N > 0 ? static_cast<float>(1.0 / (N * T) / D) : 0.0f);
    setDisplayUpdateTime((double(N) - bufferOverlapLength_) * T * D);
}

void ZEVOFFTDataChannel::synchronizeWithSourceChannel()
{
    if (!sourceChannel_)
        return;
    // The device's I/O buffer is no lower bound of the FFT length: long
    // device buffers are fed in pieces.
    setMinDataBufferLength(kMinimumFFTLength);
    setChannelSensitivity(sourceChannel_->sensitivityRelative2FS());
    setTransducerSensitivity(sourceChannel_->sensitivity());
    // A changed rate reallocates through setDataBufferLength, which applies the minimum length, so
    // that minimum has to be set before this call.
    setChannelSampleRate(sourceChannel_->nominalSampleRate());
    setChannelUnitLabel(sourceChannel_->channelUnitLabel());
    setDeviceUnitLabel(sourceChannel_->deviceUnitLabel());
    setDeviceName(sourceChannel_->deviceName());
    setDeviceUID(sourceChannel_->deviceUID());
    setRawDataBufferLength(sourceChannel_->deviceIOBufferSize());
}

bool ZEVOFFTDataChannel::setFrequencySpanSelection(std::uint32_t selection)
{
    if (selection > 3)
        return false;
    {
        // The worker lock keeps the decimator from changing its factor in the middle of a piece.
        std::lock_guard worker(workerThreadLock_);
        std::lock_guard buffer(dataBufferLock_);
        frequencySpanSelection_ = selection;
        decimator_.setFactor(1u << selection);
        updateResolutionAndHop();
    }
    updateDisplayXBuffer();
    return true;
}

bool ZEVOFFTDataChannel::setOverlapPercentage(float percentage)
{
    // Written as a negated range so that a NaN, for which both comparisons are false, is refused
    // too.
    if (!(percentage >= 0.0f && percentage < 100.0f))
        return false;
    std::lock_guard buffer(dataBufferLock_);
    overlapPercentage_ = percentage;
    // The block being filled keeps its samples; the new overlap first shows when that block
    // completes and the next one is started.
    applyOverlap();
    updateResolutionAndHop();
    return true;
}

void ZEVOFFTDataChannel::applyOverlap()
{
    const std::uint32_t N = dataBufferLength_;
    // For example, 75 % of N = 1024 gives 768 repeated samples, so each block after the first
    // takes 256 new ones.
    const double overlap = std::floor(N * (overlapPercentage_ * 0.01));
    // At least one new sample per block, whatever the rounding.
    bufferOverlapLength_ = N > 0 ? static_cast<std::uint32_t>(std::clamp(overlap, 0.0, double(N - 1))) : 0;
}

void ZEVOFFTDataChannel::setDisplayUpdateTime(double seconds)
{
    displayUpdateTime_ = seconds;
    setFFTAveragingTime(averager_.averagingTime(seconds, FFTBlockLength_));
}

void ZEVOFFTDataChannel::setFrequencyResolution(float resolution)
{
    frequencyResolution_ = resolution;
    // The block length in seconds is the reciprocal of the resolution: 23.4375 Hz gives about 42.7
    // ms. A resolution of 0 stays 0 instead of becoming infinite.
    FFTBlockLength_ = resolution > 0.0f && std::isfinite(resolution) ? 1.0f / resolution : 0.0f;
}

void ZEVOFFTDataChannel::setFFTAveragingTime(float seconds) { FFTAveragingTime_ = seconds; }

void ZEVOFFTDataChannel::setGuardbanding(bool on)
{
    {
        std::lock_guard buffer(dataBufferLock_);
        std::lock_guard function(functionLock_);
        guardbanding_ = on;
        updateVisibleLines();
    }
    updateDisplayXBuffer();
}

// With guard-banding 1024 computed lines show as 1024 / 1.28 = 800. This changes only the number
// shown, not the FFT length.
void ZEVOFFTDataChannel::updateVisibleLines()
{
    numberOfVisibleSpectralLines_ =
        guardbanding_ ? roundToLines(double(numberOfSpectralLines_) / guardbandRatio) : numberOfSpectralLines_;
}

void ZEVOFFTDataChannel::setAntialiasing(bool on)
{
    std::lock_guard worker(workerThreadLock_);
    antialiasing_ = on;
    decimator_.setAntialiasing(on);
}

void ZEVOFFTDataChannel::setNumberOfVisibleSpectralLines(std::uint64_t lines)
{
    const double limit = maximumFFTLength;
    // Limiting the count before it is multiplied keeps the rounded product in integer range. With
    // guard-banding, 800 lines ask for 1024 computed ones and so for an FFT of 2048.
    const double shown = std::min(double(lines), limit);
    setNumberOfSpectralLines(guardbanding_ ? roundToLines(shown * guardbandRatio) : std::uint64_t(shown));
}

void ZEVOFFTDataChannel::setNumberOfSpectralLines(std::uint64_t lines)
{
    // The count is limited before it is doubled, so a huge value cannot wrap round to a small
    // length.
    setFftLength(static_cast<std::int64_t>(std::min<std::uint64_t>(lines, maximumFFTLength) * 2));
}

void ZEVOFFTDataChannel::setFftLength(std::int64_t length)
{
    const std::uint64_t wanted = static_cast<std::uint64_t>(std::clamp<std::int64_t>(length, 2, maximumFFTLength));
    const std::uint64_t accepted = acceptedLength(wanted);
    // When no length is accepted the present buffers and geometry stay in use.
    if (accepted == 0)
        return;
    setDataBufferLength(static_cast<std::uint32_t>(accepted));
    // setDataBufferLength renews the resolution but not the frequency axis; setting the same
    // period again rebuilds the axis for the new N.
    setChannelPeriod(channelPeriod_);
}

std::uint64_t ZEVOFFTDataChannel::FFTLengthForSpectralLines(std::uint64_t lines, bool guardband)
{
    if (lines > maximumFFTLength)
        return 0;
    // With guard-banding 300 lines become 384, and the search starts at a length of 768. The test
    // above keeps the doubling below from overflowing.
    const std::uint64_t half = guardband ? roundToLines(double(lines) * guardbandRatio) : lines;
    if (half == 0 || 2 * half > maximumFFTLength)
        return 0;
    return acceptedLength(2 * half);
}

// Goes from length to lines, to an accepted length and back, so the answer is a count that an
// accepted FFT gives. With guard-banding 2048 leads to 1024, then 800 lines, and from there to
// 2048 and 800 again if that length is accepted. If none is, N is 0 and so is the answer.
std::uint64_t ZEVOFFTDataChannel::SpectralLinesForFFTLength(std::uint64_t length, bool guardband)
{
    const std::uint64_t half = length / 2;
    const std::uint64_t lines = guardband ? roundToLines(double(half) / guardbandRatio) : half;
    const std::uint64_t N = FFTLengthForSpectralLines(lines, guardband);
    return guardband ? roundToLines(double(N / 2) / guardbandRatio) : N / 2;
}

const std::vector<std::uint32_t>& ZEVOFFTDataChannel::availableFFTLengths()
{
    // Built once, on the first call; the language makes that initialisation thread-safe, and the
    // returned reference stays valid for the rest of the program.
    static const std::vector<std::uint32_t> lengths = [] {
        std::vector<std::uint32_t> out(numberOfFFTLengths);
        for (std::uint32_t i = 0; i < numberOfFFTLengths; ++i)
            out[i] = 2 * spectralLines[i];
        return out;
    }();
    return lengths;
}

bool ZEVOFFTDataChannel::setFrequencyWeightingSelection(std::uint32_t selection)
{
    // The filter is used by handleData under the worker lock, so a selection takes hold between
    // pieces and not within one.
    std::lock_guard worker(workerThreadLock_);
    return weightingFilter_.setFrequencyWeightingSelection(selection);
}

void ZEVOFFTDataChannel::setValidSampleRateSelection(std::uint32_t selection)
{
    std::lock_guard worker(workerThreadLock_);
    weightingFilter_.setValidSampleRateSelection(selection);
}

void ZEVOFFTDataChannel::setRawDataBufferLength(std::uint32_t length)
{
    std::lock_guard worker(workerThreadLock_);
    if (length == rawDataBufferLength_ && !inRawDataBuffer_.empty())
        return;
    // Samples still waiting are given up, because the buffer that holds them is about to be
    // replaced.
    rawDataAvailableLength_ = 0;
    try {
        std::vector<float>(length).swap(inRawDataBuffer_);
        rawDataBufferLength_ = length;
    } catch (const std::bad_alloc&) {
        std::vector<float>().swap(inRawDataBuffer_);
        rawDataBufferLength_ = 0;
    }
}

void ZEVOFFTDataChannel::setFunctionIndex(std::uint32_t index)
{
    std::lock_guard function(functionLock_);
    functionIndex_ = index;
}

// ---- windows and averaging -------------------------------------------------

bool ZEVOFFTDataChannel::setWindowingSelection(std::uint32_t selection)
{
    // The window, like the averager in the setters below, is read by the analysis under this lock,
    // so a change waits until the current block is done.
    std::lock_guard function(functionLock_);
    return dataWindow_.setWindowingSelection(selection);
}

void ZEVOFFTDataChannel::establishWindowingCoefficients()
{
    std::lock_guard function(functionLock_);
    dataWindow_.establishWindowingCoefficients();
}

bool ZEVOFFTDataChannel::setDataWindowName(std::string_view name)
{
    std::lock_guard function(functionLock_);
    return dataWindow_.setDataWindowName(name);
}

bool ZEVOFFTDataChannel::setAveragingSelection(std::uint32_t selection)
{
    std::lock_guard function(functionLock_);
    return averager_.setAveragingSelection(selection);
}

void ZEVOFFTDataChannel::setNumberOfAverages(std::uint32_t averages)
{
    std::lock_guard function(functionLock_);
    averager_.setNumberOfAverages(averages);
    // The averaging time depends on the number of averages as well as on the hop, so it is worked
    // out anew here.
    setFFTAveragingTime(averager_.averagingTime(displayUpdateTime_, FFTBlockLength_));
}

void ZEVOFFTDataChannel::resetCurrentBuffer()
{
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
    // With the count at 0 the next block is filled with new samples from its start, without the
    // overlap of the block before.
    numberOfSamplesInCurrentBuffer_ = 0;
    averager_.resetCurrentBuffer();
    isReadyForDisplay_ = false;
}

// ---- samples -----------------------------------------------------------------

void ZEVOFFTDataChannel::resetFFTPeaks(int element)
{
    peakValuePos_[element] = -kPeakResetHigh;
    peakValueNeg_[element] = kPeakResetHigh;
}

bool ZEVOFFTDataChannel::ensureWorkBuffers(std::uint32_t length)
{
    if (length <= inTempBufferLength_)
        return true;
    try {
        inTempBufferPing_.resize(length);
        inTempBufferPong_.resize(length);
        inTempBufferLength_ = length;
        return true;
    } catch (const std::bad_alloc&) {
        // One of the two may have grown before the other failed. Only the shorter length is usable
        // in both, and the caller drops its piece.
        inTempBufferLength_ = static_cast<std::uint32_t>(std::min(inTempBufferPing_.size(), inTempBufferPong_.size()));
        return false;
    }
}

std::int64_t ZEVOFFTDataChannel::freeSpaceForOnePiece() const
{
    std::lock_guard buffer(dataBufferLock_);
    const std::int64_t N = dataBufferLength_;
    if (N == 0)
        return 0;
    // With c samples present and an overlap of O, the first block completes after N - c samples
    // and the second after N - O more, so one less than their sum is the limit. For N = 1024 and c
    // = O = 512 that is 1023: 512 complete the block and 511 leave the next one sample short.
    return std::max<std::int64_t>(0, 2 * N - 1 - numberOfSamplesInCurrentBuffer_ - std::int64_t(bufferOverlapLength_));
}

void ZEVOFFTDataChannel::addData(const float* data, int length, int stride)
{
    std::lock_guard worker(workerThreadLock_);
    const bool running = channelIsRunning();
    deliveryTaken_ = 0;
    averagingCompletedInDelivery_ = false;
    if (running && data && length > 0) {
        stride = std::max(stride, 1);
        // Kept before the decimator moves on, because a trigger reported after this delivery is
        // converted to a decimated position with the phase at its start.
        deliveryPhase_ = decimator_.phase();
        const std::int64_t piece = freeSpaceForOnePiece();
        if (length <= piece) {
            handleData(data, length, stride);
        } else if (piece > 0) {
            // A delivery longer than the raw buffer enlarges it. The second size test is needed
            // because that allocation can fail, and then the delivery is dropped.
            if (inRawDataBuffer_.size() < static_cast<std::size_t>(length))
                setRawDataBufferLength(static_cast<std::uint32_t>(length));
            if (inRawDataBuffer_.size() >= static_cast<std::size_t>(length)) {
                float* raw = inRawDataBuffer_.data();
                // The stride is taken out here, so the pieces fed from the raw buffer are
                // contiguous.
                for (int i = 0; i < length; ++i)
                    raw[i] = data[std::int64_t(i) * stride];
                rawDataAvailableLength_ = length;
                feedRawData();
            }
        }
    }
    std::lock_guard buffer(dataBufferLock_);
    // Counted even when the channel is stopped or the samples were dropped; otherwise the block
    // index would fall out of step with the triggers.
    advanceBlockCount();
    lastBufferLength_ = running ? deliveryTaken_ : 0;
}

void ZEVOFFTDataChannel::feedRawData()
{
    std::lock_guard worker(workerThreadLock_);
    const float* at = inRawDataBuffer_.data();
    std::int64_t remaining = std::min<std::int64_t>(rawDataAvailableLength_, std::int64_t(inRawDataBuffer_.size()));
    rawDataAvailableLength_ = 0;
    // While this is set performSelectedFunction analyses blocks but leaves the display alone,
    // unless an average completes.
    waitForLargeBuffer_ = true;
    std::int64_t piece = freeSpaceForOnePiece();
    // The strict comparison leaves the last piece for the call after the loop. The free space is
    // asked for again after each piece, since the fill changes and a setter may have changed N or
    // the overlap; a piece of 0 means the buffers are gone.
    while (remaining > piece && piece > 0 && !averagingCompletedInDelivery_) {
        handleData(at, static_cast<int>(piece), 1);
        at += piece;
        remaining -= piece;
        piece = freeSpaceForOnePiece();
    }
    // Cleared before the last piece, so that a block completed by it can reach the display.
    waitForLargeBuffer_ = false;
    if (remaining > 0 && remaining <= piece && !averagingCompletedInDelivery_)
        handleData(at, static_cast<int>(remaining), 1);
}

void ZEVOFFTDataChannel::handleData(const float* data, int length, int stride)
{
    std::lock_guard worker(workerThreadLock_);
    if (!channelIsRunning() || !data || length <= 0)
        return;
    const auto n = static_cast<std::uint32_t>(length);
    // Without room in both work buffers the piece is dropped before the filters have seen any of
    // it.
    if (!ensureWorkBuffers(n))
        return;
    inDataLength_ = n;
    float* ping = inTempBufferPing_.data();
    float* pong = inTempBufferPong_.data();
    if (stride < 2) {
        std::memcpy(ping, data, n * sizeof(float));
    } else {
        for (std::uint32_t i = 0; i < n; ++i)
            ping[i] = data[std::int64_t(i) * stride];
    }
    float* samples = ping;
    // Weighting writes from one work buffer into the other, and samples follows the result. The
    // decimator below then gets whichever buffer does not hold its input.
    if (weightingFilter_.isWeighting()) {
        weightingFilter_.process(ping, pong, n);
        samples = pong;
    }
    // Read before process() advances it, as the trigger point below is converted with the phase at
    // the start of this piece.
    const std::uint32_t phase = decimator_.phase();
    std::uint32_t e = n;
    if (frequencySpanSelection_ != 0)
        e = decimator_.process(samples, n, samples == ping ? pong : ping);
    effectiveDataLength_ = e;

    // A unique_lock is used because appendSamples has to release it around each analysis.
    std::unique_lock lock(dataBufferLock_);
    if (dataBufferLength_ == 0)
        return;
    if (adjustPointersForTriggerIndex_) {
        // The block starts at the trigger point; what lies before it goes,
        // and never more than this piece holds.
        numberOfSamplesInCurrentBuffer_ = 0;
        // The skip counts input samples, hence n and not the decimated e. A trigger at 300 with
        // pieces of 256 drops the first piece whole and leaves 44 to skip in the second.
        if (triggerSkip_ >= std::int64_t(n)) {
            triggerSkip_ -= n;
            return;
        }
        const std::uint32_t D = decimationFactor();
        const auto t = static_cast<std::uint32_t>(std::max<std::int64_t>(triggerSkip_, 0));
        const std::uint32_t skip = D > 1 ? ZEVOInputTrigger::decimatedPointIndex(t, D, phase, e) : std::min(t, e);
        samples += skip;
        e -= skip;
        adjustPointersForTriggerIndex_ = false;
        triggerSkip_ = 0;
    }
    deliveryTaken_ += e;
    appendSamples(samples, e, lock);
}

// Fills the current block, and on completion seeds the next with the overlap, swaps the pair and
// analyses. With N = 8, O = 4 and ten samples for an empty block, eight complete it; the next
// starts with four old samples, takes the last two and holds six. The lock must be held on entry
// and is held again on return.
void ZEVOFFTDataChannel::appendSamples(const float* samples, std::uint32_t count,
                                       std::unique_lock<std::recursive_mutex>& lock)
{
    const std::uint64_t generation = bufferGeneration_;
    std::uint32_t done = 0;
    while (done < count) {
        const std::int64_t N = dataBufferLength_;
        // Keeping O below N leaves room for at least one sample in a fresh block, so every turn of
        // the loop makes progress.
        const std::int64_t O = std::min<std::int64_t>(bufferOverlapLength_, N - 1);
        const bool waiting = isWaitingForTrigger();
        float* W = currentBuffer();
        const int p = currentPeakElement();
        std::int64_t c = numberOfSamplesInCurrentBuffer_;
        const std::int64_t take = std::min<std::int64_t>(count - done, N - c);
        copyFolding(W + c, samples + done, take, peakValuePos_[p], peakValueNeg_[p]);
        done += static_cast<std::uint32_t>(take);
        c += take;
        if (c < N) {
            numberOfSamplesInCurrentBuffer_ = static_cast<std::int32_t>(c);
            return;
        }

        // A complete block. The next one starts with its last O samples,
        // unwindowed; while waiting for a trigger the block restarts in place.
        float* S = waiting ? W : otherBuffer();
        const int q = waiting ? p : 1 - p;
        // Each block has its own extremes, so they are reset before the overlap is folded in, and
        // the overlap counts towards the next block too.
        resetFFTPeaks(q);
        if (O > 0) {
            // memmove, because while waiting for a trigger source and target lie in the same block
            // and overlap when O is more than half of N.
            std::memmove(S, W + (N - O), static_cast<std::size_t>(O) * sizeof(float));
            foldPeaks(S, O, peakValuePos_[q], peakValueNeg_[q]);
        }
        numberOfSamplesInCurrentBuffer_ = static_cast<std::int32_t>(O);
        fullBuffer_ = true;
        if (waiting)
            continue;
        // After the swap the completed block is the one not current, which is where
        // analyseCompletedBlock looks for it.
        currentBufferIsPing_ = !currentBufferIsPing_;

        // Only the last block this call completes updates the display.
        analysisUpdatesDisplay_ = std::int64_t(count - done) < N - O;
        analysisGeneration_ = generation;
        // The analysis takes only the function lock and may call out to the window, so the buffer
        // lock is let go first. That is why the generation is compared once it is held again.
        lock.unlock();
        performSelectedFunction();
        lock.lock();
        if (bufferGeneration_ != generation)
            return; // reallocated meanwhile: the rest belonged to the old blocks
        if (averagingCompletedInDelivery_)
            return;
    }
}

void ZEVOFFTDataChannel::setTriggerPointIndex(std::uint32_t pointIndex, std::uint32_t inputBufferIndex)
{
    std::lock_guard buffer(dataBufferLock_);
    // An index of 0 or more in the second slot means that a trigger point is already set; later
    // ones are ignored until that slot is negative again.
    if (!channelIsRunning() || !trigger_ || !trigger_->triggerTheData() || triggerPointIndex_[1] >= 0)
        return;
    const auto t =
        static_cast<std::int32_t>(std::min<std::uint32_t>(pointIndex, std::numeric_limits<std::int32_t>::max()));
    triggered_ = true;
    triggerPointIndex_[0] = t;
    triggerPointIndex_[1] = t;
    // For the delivery now due, only the skip is noted; handleData drops the samples before the
    // trigger when they arrive.
    if (inputBufferIndex == inputBufferIndex_) {
        adjustPointersForTriggerIndex_ = true;
        triggerSkip_ = t;
        return;
    }
    // The block is in already: move the trigger sample to the block start.
    const std::uint32_t D = decimationFactor();
    const std::uint32_t last = lastBufferLength_;
    const std::uint32_t at = D > 1
        ? ZEVOInputTrigger::decimatedPointIndex(static_cast<std::uint32_t>(t), D, deliveryPhase_, last)
        : std::min<std::uint32_t>(static_cast<std::uint32_t>(t), last);
    const std::int64_t c = numberOfSamplesInCurrentBuffer_;
    // The last delivery ends at c, so its sample number at lies at c + at - last. With c = 900,
    // last = 512 and at = 100 that is 488, and the 412 samples from there move to the front. A
    // negative result means the trigger sample is no longer in this block, which then stays as it
    // is.
    const std::int64_t q = c + at - std::int64_t(last);
    if (q < 0 || dataBufferLength_ == 0)
        return;
    float* W = currentBuffer();
    std::memmove(W, W + q, static_cast<std::size_t>(c - q) * sizeof(float));
    numberOfSamplesInCurrentBuffer_ = static_cast<std::int32_t>(c - q);
}

// ---- analysis ----------------------------------------------------------------

void ZEVOFFTDataChannel::performSelectedFunction()
{
    std::lock_guard function(functionLock_);
    if (!analyseCompletedBlock())
        return;
    // A completed average is shown even from an early piece of a long delivery, because the rest
    // of that delivery is left out.
    if ((analysisUpdatesDisplay_ && !waitForLargeBuffer_) || averagingCompletedInDelivery_)
        rebuildDisplayY();
}

bool ZEVOFFTDataChannel::analyseCompletedBlock()
{
    const std::uint32_t N = dataBufferLength_;
    // The buffers may have been replaced between the completion of the block and the taking of the
    // function lock; the block is then gone and must not be read.
    if (analysisGeneration_ != bufferGeneration_ || N == 0)
        return false;
    const float* B = currentBufferIsPing_ ? pongDataBuffer_.data() : pingDataBuffer_.data();
    computeBlockStatistics(B, N);
    // The result buffer still holds the running average here and the new amplitudes overwrite it,
    // so the averager has to copy it first.
    keepPreviousResult();
    if (functionIndex_ == 0)
        computeAmplitudeSpectrum(B);
    performAveraging();
    analysedBlocks_.fetch_add(1, std::memory_order_relaxed);
    return true;
}

void ZEVOFFTDataChannel::performAveraging()
{
    std::lock_guard function(functionLock_);
    // The averager is called first in the condition, so blocks are averaged without a window too;
    // only the notices and the early stop of the delivery need one.
    if (averager_.performAveraging(functionResultBuffer_.data()) && viewController_) {
        averagingCompletedInDelivery_ = true;
        viewController_->updateInstrumentChannel(this);
        viewController_->incAveragingComplete();
    }
}

void ZEVOFFTDataChannel::computeBlockStatistics(const float* block, std::uint32_t n)
{
    // One pass in double precision, about the first sample so that a large
    // offset does not swamp the variance.
    const double shift = block[0];
    // The sums are taken about the first sample. For a block of 3 and 5 the shift is 3, the sum 2
    // and the centred square 4, which gives a mean of 3 + 2 / 2 = 4 and a variance of (4 - 2 · 2 /
    // 2) / 1 = 2.
    const ZEVOSpectrumKernels::BlockSums sums = ZEVOSpectrumKernels::blockSums(block, n, shift);
    const double square = sums.square;
    const double sum = sums.sum;
    const double centredSquare = sums.centredSquare;
    const double s = channelSensitivity_;
    rmsValue_ = static_cast<float>(std::sqrt(s * s * square / n));
    mean_ = static_cast<float>(s * (shift + sum / n));
    // Rounding can leave a tiny negative difference for a constant block, and the square root
    // below would turn it into NaN. A single sample has no spread and gives 0 instead of a
    // division by zero.
    variance_ = n > 1 ? static_cast<float>(s * s * std::max(0.0, centredSquare - sum * sum / n) / (n - 1)) : 0.0f;
    standardDeviation_ = std::sqrt(variance_);
}

void ZEVOFFTDataChannel::computeAmplitudeSpectrum(const float* block)
{
    const std::uint32_t N = dataBufferLength_;
    double* x = FFTRealBuffer_.data();
    if (windowingSelection() == ZEVODataWindow::Uniform) {
        ZEVOSpectrumKernels::toDouble(block, x, N);
    } else {
        // The product is rounded to a float as a windowed block would be;
        // the block itself stays as it came (it is archived and captured).
        ZEVOSpectrumKernels::windowToDouble(block, dataWindow_.windowCoefficients(), x, N);
    }
    Complex* X = frequencyDataBuffer_.data();
    kissfft_.ZEVOKissFFTreal(x, X);

    // Inner bins count twice because a real signal splits its amplitude between a positive and a
    // mirrored negative frequency. A sine of amplitude 1 centred on a bin, with a uniform window,
    // N = 1024 and sensitivity 1, has a magnitude of 512 there, and 512 · 2 / 1024 = 1. DC and
    // Nyquist have no mirror and, with N even, no imaginary part.
    const float t = static_cast<float>(channelSensitivity_ / N);
    const double edge = t;
    const double inner = 2.0 * double(t);
    float* R = functionResultBuffer_.data();
    const std::uint32_t last = N / 2;
    R[0] = static_cast<float>(std::abs(X[0].real()) * edge);
    ZEVOSpectrumKernels::magnitudes(X, inner, R, 1, last);
    R[last] = static_cast<float>(std::abs(X[last].real()) * edge);
}

std::vector<float> ZEVOFFTDataChannel::averagedSpectrum() const
{
    std::lock_guard function(functionLock_);
    const float* R = functionResultBuffer_.data();
    // Copies only the bins in use, not the whole buffer of N floats; without buffers the bin count
    // is 0 and the result is empty.
    return std::vector<float>(R, R + binCount());
}
