// Spectrum display of ZEVOFFTDataChannel: frequency axis, level types,
// vertical scales and offsets, extremes, autoscale, and the distortion and
// noise measures. Display coordinates run from 0 to 2 in both directions
// (ten divisions of 0.2); the vertical value 2 is the top of the plot.

#include "ZEVOFFTDataChannel.h"

#include "ZEVODataChannelClient.h"
#include "ZEVOInputTrigger.h"
#include "ZEVOSpectrumKernels.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

constexpr double kSqrt2 = 1.4142135623730951;
constexpr double kLn10 = 2.302585092994046;
// Amplitudes below this are drawn as this, so that silence gives finite
// display coordinates (far below the bottom of every scale).
constexpr float kSmallestDrawnAmplitude = 1e-30f;

// Whether the autoscale mode allows a change from current to proposed.
bool allows(std::uint32_t mode, double current, double proposed)
{
    // Both comparisons are strict, so an equal proposal is refused in the two one-way modes.
    switch (mode) {
    case ZEVODataChannel::AutoScaleFollow: return true;
    case ZEVODataChannel::AutoScaleIncrease: return proposed > current;
    case ZEVODataChannel::AutoScaleDecrease: return proposed < current;
    default: return false;
    }
}

} // namespace

// Decibels per division: the plot is ten of these high, so 10.0 gives 100 dB. The closing 0.0 is
// no usable scale, as 2 / S would divide by zero; the setters clamp to size() - 2 and the
// autoscale stops at index 12 to keep it out.
const std::array<double, 14> ZEVOFFTDataChannel::verticalScaledBFactors = {
    0.1, 0.2, 0.5, 1.0, 2.0, 3.0, 5.0, 6.0, 10.0, 12.0, 15.0, 18.0, 20.0, 0.0,
};

// Decades per division, a decade being 20 dB: the plot spans 200 times the entry, so 0.05 gives 10
// dB.
const std::array<double, 8> ZEVOFFTDataChannel::verticalScaleLogFactors = {
    0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1.0,
};

// ---- geometry of the display -------------------------------------------------

std::int32_t ZEVOFFTDataChannel::displayBufferLength() const
{
    if (dataBufferLength_ == 0)
        return 0;
    // With guard banding the display holds the visible lines plus bin 0, 801 points for 800 lines;
    // without it, every bin.
    std::int64_t points = guardbanding_ ? std::int64_t(numberOfVisibleSpectralLines_) + 1 : std::int64_t(binCount());
    points = std::min<std::int64_t>(points, binCount());
    // Bin 0 is at frequency 0, which has no logarithm, so this axis has one point fewer.
    if (horizontalScaleType_ == AxisLogarithmic)
        --points;
    return static_cast<std::int32_t>(std::max<std::int64_t>(points, 0));
}

const float* ZEVOFFTDataChannel::displayYData() const
{
    const float* y = displayYBuffer_.data() + displayBufferOffset_;
    // Steps over bin 0 so that point 0 of the curve is bin 1, matching the logarithmic axis of
    // rebuildDisplayX. An empty buffer may have a null data pointer, so it is not advanced.
    return horizontalScaleType_ == AxisLogarithmic && !displayYBuffer_.empty() ? y + 1 : y;
}

void ZEVOFFTDataChannel::updateDisplayBufferOffset() { displayBufferOffset_ = 0; }

void ZEVOFFTDataChannel::setLevelType(std::uint32_t type)
{
    std::lock_guard function(functionLock_);
    levelType_ = type;
}

float ZEVOFFTDataChannel::levelFactor() const
{
    switch (levelType_) {
    case LevelPeakToPeak: return 2.0f;
    case LevelRMS: return rmsLevelFactor;
    default: return 1.0f;
    }
}

// ---- frequency axis --------------------------------------------------------

void ZEVOFFTDataChannel::updateDisplayXBuffer()
{
    // The buffer lock comes before the function lock wherever both are taken; the opposite order
    // in one place could deadlock. rebuildDisplayX takes neither and relies on its caller holding
    // them.
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
    rebuildDisplayX();
}

void ZEVOFFTDataChannel::rebuildDisplayX()
{
    const std::uint32_t N = dataBufferLength_;
    if (N == 0)
        return;
    const std::uint32_t L = binCount();
    const std::int64_t a = guardbanding_ ? std::min<std::int64_t>(numberOfVisibleSpectralLines_ + 1, L) : L;
    float* X = displayXBuffer_.data();
    if (horizontalScaleType_ == AxisLogarithmic) {
        // Point i shows bin i + 1: bin 1 at 0, bin a − 1 at 2.
        const float df = frequencyResolution_;
        // Without a usable resolution, bin numbers stand in for frequencies. The axis is the same,
        // since the resolution cancels out of the difference of logarithms.
        const bool resolved = df > 0.0f && std::isfinite(df);
        const float d = resolved ? std::log10(df) : 0.0f;
        const float e = resolved ? std::log10(static_cast<float>((a - 1) * double(df))) : std::log10(float(a - 1));
        const float span = e - d;
        X[0] = 0.0f;
        for (std::uint32_t i = 1; i < L; ++i) {
            const float f = resolved ? static_cast<float>((i + 1) * double(df)) : float(i + 1);
            // With 1000 visible lines the span is 3 decades, so bin 10 lies at 2 * 1 / 3 = 0.667.
            // A single visible line gives span 0, which must not be divided by.
            X[i] = span > 0.0f ? static_cast<float>(2.0 * (std::log10(f) - d) / span) : 0.0f;
        }
    } else {
        // 801 points give a step of 2 / 800 = 0.0025, putting bin 0 at 0 and bin 800 at 2.
        const double step = a > 1 ? 2.0 / double(a - 1) : 0.0;
        for (std::uint32_t i = 0; i < N; ++i)
            X[i] = static_cast<float>(i * step);
    }
    if (viewController_ && fullBuffer_ && isLive_) {
        isReadyForDisplay_ = true;
        tellViewDataIsReady();
    }
}

void ZEVOFFTDataChannel::setHorizontalScaleType(std::uint32_t type)
{
    if (type != AxisLinear && type != AxisLogarithmic)
        return;
    {
        // The inner scope releases the locks before updateDisplayXBuffer takes them itself. Y
        // needs no rebuild, because displayYData skips bin 0 by moving its pointer.
        std::lock_guard buffer(dataBufferLock_);
        std::lock_guard function(functionLock_);
        horizontalScaleType_ = type;
    }
    updateDisplayXBuffer();
}

float ZEVOFFTDataChannel::xDataValueAtIndex(std::int32_t index) const
{
    // The index counts bins from 0, not display points: on a logarithmic axis, point 0 is index 1.
    if (index < 0 || static_cast<std::uint32_t>(index) >= dataBufferLength_)
        return 0.0f;
    return static_cast<float>(index * double(frequencyResolution_));
}

// ---- spectrum display --------------------------------------------------------

void ZEVOFFTDataChannel::updateDisplayYBuffer()
{
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
    rebuildDisplayY();
}

void ZEVOFFTDataChannel::rebuildDisplayY()
{
    const std::uint32_t N = dataBufferLength_;
    if (N == 0)
        return;
    // The time-domain peaks of the analysed block (the one not being filled).
    const int j = 1 - currentPeakElement();
    setPeakLevels(peakValuePos_[j], peakValueNeg_[j]);

    const float* R = functionResultBuffer_.data();
    const std::int32_t shown = displayBufferLength();
    // Both axes pass the same count: 801 linear points less one, or the 800 left once bin 0 is
    // dropped. The autoscale below needs these extremes, and runs before the coordinates are
    // computed so that a new scale already applies to this spectrum.
    computePeakValues(R, static_cast<std::uint32_t>(std::max(shown - (horizontalScaleType_ == AxisLinear ? 1 : 0), 0)));
    if (autoScale_ != AutoScaleOff && spectrumMaxValue_ > 0.0f)
        autoSetVerticalScale();

    const std::uint32_t L = binCount();
    const float m = levelFactor();
    float* Y = displayYBuffer_.data();
    switch (verticalScaleType_) {
    case ScaleDecibel: {
        // S is the height of the plot in decibels and verticalOffset_ the level at its top. Adding
        // S - offset and multiplying by 2 / S maps the offset to 2: with S = 100 and offset 0, a
        // level of -50 dB gives 50 * 0.02 = 1, the middle.
        const double S = 10.0 * verticalScaledBFactors[verticalScaledBSelection_];
        const auto top = static_cast<float>(S - verticalOffset_);
        const auto unit = static_cast<float>(2.0 / S);
        const float gain = m / dBReference_;
        const float decibels = static_cast<float>(dBMultiplier_ / kLn10);
        ZEVOSpectrumKernels::logCoordinates(R, gain, kSmallestDrawnAmplitude, decibels, top, unit, Y, L);
        break;
    }
    case ScaleLogarithmic: {
        const double S = 200.0 * verticalScaleLogFactors[verticalScaleLogSelection_];
        // On this scale verticalOffset_ is an amplitude, so its level is taken first: 0.1 is -20
        // dB. Neither it nor the spectrum is divided by dBReference_.
        const auto top = static_cast<float>(S - 20.0 * std::log10(verticalOffset_));
        const auto unit = static_cast<float>(2.0 / S);
        const float decibels = static_cast<float>(dBMultiplier_ / kLn10);
        ZEVOSpectrumKernels::logCoordinates(R, m, kSmallestDrawnAmplitude, decibels, top, unit, Y, L);
        break;
    }
    default: {
        // verticalScaleFactor_ is 0.2 over the units per division: at 0.5 units it is 0.4, and a
        // peak amplitude of 5 reaches the top at 2.
        const auto gain = static_cast<float>(m * static_cast<float>(verticalScaleFactor_));
        for (std::uint32_t i = 0; i < L; ++i)
            Y[i] = R[i] * gain;
        break;
    }
    }

    // A single shot holds the spectrum that the trigger caught. The test must come before
    // triggered_ is cleared below.
    if (trigger_ && trigger_->triggerModeIdx() == ZEVOInputTrigger::SingleShot && triggered_) {
        setFreezeDisplay(true);
        tellViewInstrumentChanged();
    }
    triggerPointIndex_[1] = -1;
    triggered_ = false;
    if (viewController_ && isLive_) {
        isReadyForDisplay_ = true;
        tellViewDataIsReady();
    }
}

float ZEVOFFTDataChannel::yDataValueAtIndex(std::int32_t index) const
{
    // The export calls this while already holding both locks, so the mutexes have to be recursive.
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
    if (index < 0 || static_cast<std::uint32_t>(index) >= dataBufferLength_)
        return 0.0f;
    const float m = levelFactor();
    const float value = functionResultBuffer_[index];
    switch (verticalScaleType_) {
    case ScaleLinear:
    case ScaleLogarithmic: return m * value;
    case ScaleDecibel: return dBMultiplier_ * std::log10(m * value / dBReference_);
    default: return m;
    }
}

void ZEVOFFTDataChannel::computePeakValues(const float* values, std::uint32_t count)
{
    count = std::min(count, binCount());
    const ZEVOSpectrumKernels::Extremes extremes = ZEVOSpectrumKernels::extremeIndexes(values, count);
    spectrumMaxValueIndex_ = extremes.maximumIndex;
    spectrumMinValueIndex_ = extremes.minimumIndex;
    const bool hasBin = binCount() > 1;
    spectrumMaxValue_ = hasBin ? values[extremes.maximumIndex] : 0.0f;
    spectrumMinValue_ = hasBin ? values[extremes.minimumIndex] : 0.0f;
    // The extremes are kept in the level type shown, so that the autoscale works on what the user
    // reads: a peak of 1.0 becomes 0.7071 rms or 2.0 peak to peak.
    if (levelType_ == LevelRMS) {
        spectrumMaxValue_ = static_cast<float>(spectrumMaxValue_ / kSqrt2);
        spectrumMinValue_ = static_cast<float>(spectrumMinValue_ / kSqrt2);
    } else if (levelType_ == LevelPeakToPeak) {
        spectrumMaxValue_ *= 2.0f;
        spectrumMinValue_ *= 2.0f;
    }
}

// ---- autoscale -------------------------------------------------------------

void ZEVOFFTDataChannel::autoSetVerticalScale()
{
    // Logarithms follow, so a maximum of zero is turned away; the negated comparison also rejects
    // NaN.
    if (!(spectrumMaxValue_ > 0.0f))
        return;
    if (verticalScaleType_ == ScaleLinear) {
        // Picks the first scale whose ten divisions exceed the maximum, so 0.5 per division serves
        // only below 5. If none is large enough, the last entry stays.
        std::uint64_t k = verticalScaleFactors.size() - 1;
        for (std::uint64_t i = 0; i < verticalScaleFactors.size(); ++i) {
            if (spectrumMaxValue_ < 10.0 * verticalScaleFactors[i]) {
                k = i;
                break;
            }
        }
        if (k != verticalScaleSelection_ && allows(autoScale_, double(verticalScaleSelection_), double(k))) {
            verticalScaleSelection_ = k;
            verticalScaleFactor_ = 0.2 / verticalScaleFactors[k];
            tellViewInstrumentChanged();
        }
        return;
    }

    const bool decibel = verticalScaleType_ == ScaleDecibel;
    if (!decibel && verticalScaleType_ != ScaleLogarithmic)
        return;
    const auto h = static_cast<float>(std::log10(spectrumMaxValue_ / dBReference_) * dBMultiplier_);
    // The range in decibels between the largest and smallest line. A smallest line of 0 makes it
    // infinite, and the loops below then end on the last scale.
    const auto l = static_cast<float>(h - std::log10(spectrumMinValue_ / dBReference_) * dBMultiplier_);
    std::uint64_t k;
    double top;
    if (decibel) {
        const std::uint64_t last = 12;
        k = last;
        for (std::uint64_t i = 0; i < last; ++i) {
            if (l < 10.0 * verticalScaledBFactors[i]) {
                k = i;
                break;
            }
        }
        const double step = verticalScaledBFactors[k];
        // A maximum of -12 dB with a range of 88 dB selects 10 dB per division, as 60 dB is too
        // small and 100 dB is enough. The top becomes ceil(-1.2) * 10 = -10 dB, a whole number of
        // divisions.
        top = static_cast<float>(std::ceil(h / step) * step);
    } else {
        const std::uint64_t last = verticalScaleLogFactors.size() - 1;
        k = last;
        for (std::uint64_t i = 0; i < last; ++i) {
            if (l < 200.0 * verticalScaleLogFactors[i]) {
                k = i;
                break;
            }
        }
        const double o = verticalScaleLogFactors[k];
        // The same rounding with divisions of 20 * o decibels: -12 dB with o = 0.5 gives -10 dB.
        // The next line turns that into an amplitude, 0.316 times the reference, because this
        // scale keeps its offset as one.
        const auto decibels = static_cast<float>(std::ceil(h * 0.05 / o) * 20.0 * o);
        top = static_cast<float>(dBReference_ * std::pow(10.0, decibels * 0.05));
    }
    std::uint64_t& selection = decibel ? verticalScaledBSelection_ : verticalScaleLogSelection_;
    if (k == selection && top == verticalOffset_)
        return;
    bool changed = false;
    // Scale and offset are checked against the mode separately, so one may move while the other is
    // held.
    if (k != selection && allows(autoScale_, double(selection), double(k))) {
        selection = k;
        changed = true;
    }
    if (top != verticalOffset_ && std::isfinite(top) && allows(autoScale_, verticalOffset_, top)) {
        verticalOffset_ = top;
        changed = true;
    }
    if (changed)
        tellViewInstrumentChanged();
}

void ZEVOFFTDataChannel::setAutoScale(std::uint32_t mode)
{
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
    autoScale_ = mode;
    // Works from the extremes of the last spectrum; the coordinates follow at the next rebuild.
    if (mode != AutoScaleOff)
        autoSetVerticalScale();
}

// ---- scales and offsets ------------------------------------------------------

void ZEVOFFTDataChannel::setVerticalScaleType(std::uint32_t type)
{
    if (type > ScaleDecibel)
        return;
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
    // Needed before the conversion: setting the logarithmic type twice would take an amplitude for
    // decibels and convert it again.
    if (type == verticalScaleType_)
        return;
    const double reference = dBReference_;
    // The offset is an amplitude on the logarithmic scale and decibels on the other two. With a
    // reference of 1, -20 dB becomes 0.1 on entering and -20 again on leaving.
    if (type == ScaleLogarithmic)
        verticalOffset_ = reference * std::pow(10.0, verticalOffset_ * 0.05);
    else if (verticalScaleType_ == ScaleLogarithmic)
        verticalOffset_ = 20.0 * std::log10(verticalOffset_ / reference);
    verticalScaleType_ = type;
    rebuildDisplayY();
}

void ZEVOFFTDataChannel::setVerticalScaleSelection(std::uint64_t selection)
{
    std::lock_guard function(functionLock_);
    verticalScaleSelection_ = std::min<std::uint64_t>(selection, verticalScaleFactors.size() - 1);
    verticalScaleFactor_ = 0.2 / verticalScaleFactors[verticalScaleSelection_];
}

std::uint64_t ZEVOFFTDataChannel::currentVerticalScaleSelection() const
{
    switch (verticalScaleType_) {
    case ScaleLinear: return verticalScaleSelection_;
    case ScaleLogarithmic: return verticalScaleLogSelection_;
    case ScaleDecibel: return verticalScaledBSelection_;
    default: return verticalScaleType_;
    }
}

void ZEVOFFTDataChannel::setCurrentVerticalScaleSelection(std::uint64_t selection)
{
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
    switch (verticalScaleType_) {
    case ScaleLinear:
        verticalScaleSelection_ = std::min<std::uint64_t>(selection, verticalScaleFactors.size() - 1);
        verticalScaleFactor_ = 0.2 / verticalScaleFactors[verticalScaleSelection_];
        break;
    case ScaleLogarithmic:
        verticalScaleLogSelection_ = std::min<std::uint64_t>(selection, verticalScaleLogFactors.size() - 1);
        break;
    // The last usable entry is 20 dB, just before the closing 0.0.
    default: verticalScaledBSelection_ = std::min<std::uint64_t>(selection, verticalScaledBFactors.size() - 2); break;
    }
    if (channelPeriod_ > 0.0)
        rebuildDisplayY();
}

void ZEVOFFTDataChannel::setVerticalScaledBSelection(std::uint64_t selection)
{
    std::lock_guard function(functionLock_);
    verticalScaledBSelection_ = std::min<std::uint64_t>(selection, verticalScaledBFactors.size() - 2);
}

void ZEVOFFTDataChannel::setVerticalScaleLogSelection(std::uint64_t selection)
{
    std::lock_guard function(functionLock_);
    verticalScaleLogSelection_ = std::min<std::uint64_t>(selection, verticalScaleLogFactors.size() - 1);
}

void ZEVOFFTDataChannel::setVerticalOffset(double position)
{
    if (!std::isfinite(position))
        return;
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
    // The offset moves by the distance from the last position of a round control that runs from 0
    // to 1 per turn. From 0.9 to 0.1 counts as 1.1 - 0.9 = 0.2 forward, not 0.8 back.
    const double previous = prevRoundSliderValue_;
    double c = position;
    if (position < 0.25 && previous > 0.75)
        c = position + 1.0; // turned forward past the end of a turn
    else if (position > 0.75 && previous < 0.25)
        c = position - 1.0; // turned back past the start
    // One full turn is a factor of ten on the logarithmic scale and one division on the decibel
    // scale; the linear scale keeps its offset.
    if (verticalScaleType_ == ScaleLogarithmic)
        verticalOffset_ *= std::pow(10.0, c - previous);
    else if (verticalScaleType_ == ScaleDecibel)
        verticalOffset_ += (c - previous) * verticalScaledBFactors[verticalScaledBSelection_];
    prevRoundSliderValue_ = position;
    rebuildDisplayY();
}

void ZEVOFFTDataChannel::setVerticalOffsetFromText(double value)
{
    if (!std::isfinite(value))
        return;
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
    // The offset is an amplitude here and drawing takes its logarithm, so zero and negative values
    // are refused.
    if (verticalScaleType_ == ScaleLogarithmic && !(value > 0.0))
        return;
    verticalOffset_ = value;
    rebuildDisplayY();
}

void ZEVOFFTDataChannel::setDBMultiplier(float multiplier)
{
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
    dBMultiplier_ = multiplier;
    rebuildDisplayY();
}

// ---- distortion and noise ------------------------------------------------------

float ZEVOFFTDataChannel::THD(std::uint32_t fundamental, std::int32_t harmonics) const
{
    std::lock_guard function(functionLock_);
    const std::int64_t D = displayBufferLength();
    const std::uint64_t f = fundamental;
    if (f == 0 || std::int64_t(f) >= D)
        return 0.0f;
    const float* R = functionResultBuffer_.data();
    double sum = 0.0;
    std::int32_t summed = 0;
    // Stops at the requested number or at the end of the display: fundamental 100 with 401 linear
    // points sums bins 200, 300 and 400.
    for (std::uint64_t k = 2; summed < harmonics && std::int64_t(k * f) < D; ++k, ++summed) {
        const double r = R[k * f];
        sum += r * r;
    }
    // A ratio of amplitudes in percent: harmonics of 0.03 and 0.04 beside a fundamental of 1 give
    // sqrt(0.0025) = 0.05, or 5 %.
    return static_cast<float>(100.0 * std::sqrt(sum) / R[f]);
}

// The power of the lines from `first` to `last` that lie within 1 … M.
static double linePower(const float* R, std::int64_t first, std::int64_t last, std::int64_t M)
{
    double sum = 0.0;
    // Bin 0 is left out, so a constant offset adds nothing. The clamping lets callers pass a lobe
    // that reaches past either end.
    for (std::int64_t i = std::max<std::int64_t>(first, 1); i <= std::min(last, M); ++i)
        sum += double(R[i]) * R[i];
    return sum;
}

// A tone's power is that of the lines its window's main lobe fills: one line
// under the uniform window, so its measures stay those of the single line.
float ZEVOFFTDataChannel::THDN(std::uint32_t fundamental) const
{
    std::lock_guard function(functionLock_);
    const std::int64_t D = displayBufferLength();
    if (fundamental == 0 || std::int64_t(fundamental) >= D)
        return 0.0f;
    // The last line shown: 800 both for 801 linear points, which start at bin 0, and for 800
    // logarithmic ones, which start at bin 1.
    const std::int64_t M = std::min<std::int64_t>(horizontalScaleType_ == AxisLinear ? D - 1 : D, binCount() - 1);
    const float* R = functionResultBuffer_.data();
    const std::int64_t w = dataWindow_.mainLobeSideLines();
    const double total = linePower(R, 1, M, M);
    const double signal = linePower(R, fundamental - w, fundamental + w, M);
    return static_cast<float>(100.0 * (total - signal) / total);
}

float ZEVOFFTDataChannel::SNR(std::uint32_t fundamental, std::int32_t harmonics) const
{
    std::lock_guard function(functionLock_);
    const std::int64_t D = displayBufferLength();
    const std::int64_t f = fundamental;
    if (f == 0 || f >= D)
        return 0.0f;
    const std::int64_t M = std::min<std::int64_t>(horizontalScaleType_ == AxisLinear ? D - 1 : D, binCount() - 1);
    const float* R = functionResultBuffer_.data();
    const std::int64_t w = dataWindow_.mainLobeSideLines();
    // Starts as the power of all lines; the loop takes away the fundamental, at k = 1, and then
    // the harmonics. A count of 0 removes the fundamental alone, a negative one nothing.
    double remainder = linePower(R, 1, M, M);
    if (harmonics >= 0) {
        // Where the lobes of neighbouring harmonics overlap, a line counts once.
        std::int64_t next = 1;
        for (std::int64_t k = 1; k <= std::int64_t(harmonics) + 1 && k * f < D; ++k) {
            const std::int64_t first = std::max(k * f - w, next);
            remainder -= linePower(R, first, k * f + w, M);
            next = k * f + w + 1;
        }
    }
    const double signal = linePower(R, f - w, f + w, M);
    return static_cast<float>(10.0 * std::log10(signal / remainder));
}

void ZEVOFFTDataChannel::unwrapPhase(float* values, std::uint32_t count, double tolerance)
{
    if (!values || count < 2)
        return;
    tolerance = std::fabs(tolerance);
    double shift = 0.0;
    double previous = values[0];
    for (std::uint32_t i = 1; i < count; ++i) {
        // previous holds the corrected value, so taking shift off restores the raw one and raw
        // neighbours are compared. With a tolerance of 180, the values 170, -170, -160 come out as
        // 170, 190, 200.
        const double jump = previous - shift - values[i];
        if (jump > tolerance)
            shift += 2.0 * tolerance;
        else if (jump < -tolerance)
            shift -= 2.0 * tolerance;
        values[i] = static_cast<float>(values[i] + shift);
        previous = values[i];
    }
}

std::vector<float> ZEVOFFTDataChannel::yDataValues() const
{
    const std::int32_t count = availableBufferLength();
    // A negative count would turn into a huge size when converted, so it yields an empty vector.
    std::vector<float> values(static_cast<std::size_t>(std::max<std::int32_t>(count, 0)));
    for (std::int32_t i = 0; i < count; ++i)
        values[static_cast<std::size_t>(i)] = yDataValueAtIndex(i);
    return values;
}
