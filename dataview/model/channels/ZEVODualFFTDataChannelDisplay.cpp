// The fifteen display functions of ZEVODualFFTDataChannel: classes, point
// counts, x axes, vertical scales with settings per function, the dB
// reference of the power functions, autoscale and read-out values.

#include "ZEVODualFFTDataChannel.h"

#include "ZEVODataChannelClient.h"
#include "ZEVOInputTrigger.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Maps raw analysis results onto plot coordinates in which a full axis spans 2. functionClass
// sorts a function index into one of four classes, and the class decides how many points are
// drawn, what x means and whether bin 0 is skipped. rebuildDualDisplayY finds the peaks, lets
// autoscale change the settings if it is on, and only then scales functionResultBuffer_ into
// displayYBuffer_; rebuildDualDisplayX fills the matching x positions. Scale type, selections,
// offset and autoscale mode are kept per function. Methods that need both locks take
// dataBufferLock_ before functionLock_, and new ones must keep that order to avoid a deadlock.
const std::array<double, 16> ZEVODualFFTDataChannel::verticalPhaseScaleFactors = {
    1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000, 100000};

namespace {

// Functions whose dB reference is held squared; setFunctionIndex and setDBReference keep
// dBReference_ in step with this test.
bool isPower(std::uint32_t f) { return f == 7 || f == 11 || f == 13; }
// These functions use verticalPhaseScaleFactors with its 16 steps, so their highest selection is
// 15 instead of 27.
bool isPhase(std::uint32_t f) { return f == 1 || f == 3 || f == 8; }
// Linear autoscale fits these signed curves into 5 scale units on either side of zero, where the
// other non-phase functions get 10 units upwards.
bool isBipolar(std::uint32_t f) { return f == 5 || f == 10 || f == 12 || f == 14; }

} // namespace

// 'A' is a spectrum that follows the windowed impulse response unless useFullIR_ is set, 'B' a
// spectrum over the full FFT, 'T' a curve over time and 'L' a curve over a time shift centred on
// zero. An index above 14 falls through to 'B'.
char ZEVODualFFTDataChannel::functionClass(std::uint32_t f)
{
    if (f <= 3 || f == 5)
        return 'A';
    if (f >= 10 && f <= 13)
        return 'T';
    if (f == 14)
        return 'L';
    return 'B';
}

std::uint32_t ZEVODualFFTDataChannel::guardbandedLines() const
{
    // The guardbanded counts start at entry 48 of the table. Selection 3 reads entry 51, and the
    // clamp to 47 keeps the index at 95 or below.
    return spectralLines[48 + std::min<std::uint32_t>(spectralLinesSelection_, 47)];
}

void ZEVODualFFTDataChannel::setFunctionIndex(std::uint32_t f)
{
    // Both locks are taken again by updateDisplayXBuffer further down, so they have to be
    // recursive.
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
    const bool wasPower = isPower(functionIndex_);
    const bool willBePower = f <= 14 && isPower(f);
    // The reference is converted only when the power property changes, so moving between two power
    // functions leaves it alone. A reference of 2 becomes 4 on entering function 7 and returns to
    // 2 on leaving it for function 0.
    if (wasPower && !willBePower)
        dBReference_ = std::sqrt(dBReference_);
    else if (!wasPower && willBePower)
        dBReference_ = dBReference_ * dBReference_;
    // The new index has to be stored before the calls below, because they work on the current
    // function.
    functionIndex_ = f;
    // A phase selection can be 16 or more after setVerticalScaleSelectionForAllFunctions, which
    // would index past the phase table. isPhase is tested first, so an index above 14 never
    // reaches the array.
    if (isPhase(f) && verticalScaleSelections_[f] >= 16)
        setVerticalScaleSelection(15);
    updateDisplayXBuffer();
}

void ZEVODualFFTDataChannel::setDBReference(float r)
{
    std::lock_guard function(functionLock_);
    // The caller passes r as an amplitude reference whatever function is shown; 0.5 is stored as
    // 0.25 for a power function.
    dBReference_ = isPower(functionIndex_) ? r * r : r;
}

const float* ZEVODualFFTDataChannel::displayYData() const
{
    const char c = functionClass(functionIndex_);
    // A logarithmic axis has no place for 0 Hz, so spectra start at bin 1. displayBufferLength
    // drops one point and rebuildDualDisplayX uses i + 1 for the same reason, and the three must
    // change together.
    const bool fromBinOne = horizontalScaleType_ == AxisLogarithmic && (c == 'A' || c == 'B');
    return displayYBuffer_.data() + (fromBinOne && !displayYBuffer_.empty() ? 1 : 0);
}

// Gives the number of points to read from displayYData. With N = 1024 and no guardbanding, a full
// spectrum has 513 points on a linear axis and 512 on a logarithmic one.
std::int32_t ZEVODualFFTDataChannel::displayBufferLength() const
{
    const std::uint32_t N = dataBufferLength_;
    const char c = functionClass(functionIndex_);
    const bool linear = horizontalScaleType_ == AxisLinear;
    if (c == 'A' && !useFullIR_)
        return IRFFTLength_ / 2 + (linear ? 1 : 0);
    if (c == 'T' || c == 'L')
        return static_cast<std::int32_t>(N);
    if (guardbanding_)
        return static_cast<std::int32_t>(guardbandedLines() + (linear ? 1 : 0));
    return static_cast<std::int32_t>(N / 2 + 1) - (linear ? 0 : 1);
}

void ZEVODualFFTDataChannel::updateDisplayXBuffer()
{
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
    rebuildDualDisplayX();
}

void ZEVODualFFTDataChannel::rebuildDualDisplayX()
{
    const std::uint32_t N = dataBufferLength_;
    if (N == 0 || displayXBuffer_.size() < N)
        return;
    float* X = displayXBuffer_.data();
    const char c = functionClass(functionIndex_);
    const bool linear = horizontalScaleType_ == AxisLinear;
    if (c == 'T') {
        for (std::uint32_t i = 0; i < N; ++i)
            X[i] = static_cast<float>(i * 2.0 / (N - 1));
    } else if (c == 'L') {
        // The shift is centred: with N = 8, i = 0 gives -1, i = 4 gives 0 and i = 7 gives 0.75.
        // The cast to double keeps the subtraction from wrapping for i below N / 2.
        for (std::uint32_t i = 0; i < N; ++i)
            X[i] = static_cast<float>((double(i) - N / 2) * 2.0 / N);
    } else if (c == 'A' && !useFullIR_) {
        const std::uint32_t M = std::min<std::uint32_t>(static_cast<std::uint32_t>(IRFFTLength_ / 2), N - 1);
        const double df = windowedResolution();
        if (linear || df <= 0.0) {
            for (std::uint32_t i = 0; i <= M; ++i)
                X[i] = static_cast<float>(i * 2.0 / std::max<std::uint32_t>(M, 1));
        } else {
            // d and e are the logarithms of bin 1 and bin M, so the axis runs from 0 at bin 1 to 2
            // at bin M. With M = 100, i = 9 stands for bin 10 and lands at 1, halfway. Setting
            // X[0] directly and stopping before M avoids dividing by e - d = 0 when M is 1.
            const float d = static_cast<float>(std::log10(df));
            const float e = static_cast<float>(std::log10(M * df));
            X[0] = 0.0f;
            for (std::uint32_t i = 1; i < M; ++i)
                X[i] = static_cast<float>(2.0 * (std::log10((i + 1) * df) - d) / (e - d));
        }
    } else {
        // a counts the visible bins including bin 0, so bin a - 1 sits at 2. With guardbanding,
        // the entries beyond it get positions above 2, outside the range that displayBufferLength
        // reports.
        const std::uint32_t a = guardbanding_ ? guardbandedLines() + 1 : N / 2 + 1;
        const double df = frequencyResolution_;
        if (linear || df <= 0.0) {
            for (std::uint32_t i = 0; i < N; ++i)
                X[i] = static_cast<float>(i * 2.0 / (a - 1));
        } else {
            const float d = static_cast<float>(std::log10(df));
            const float e = static_cast<float>(std::log10((a - 1) * df));
            X[0] = 0.0f;
            for (std::uint32_t i = 1; i <= N / 2; ++i)
                X[i] = static_cast<float>(2.0 * (std::log10((i + 1) * df) - d) / (e - d));
        }
    }
    // isReadyForDisplay_ is set in rebuildDualDisplayY, so a new x axis is announced only once
    // there are y values to go with it.
    if (viewController_ && analysedAPair_ && isLive_ && isReadyForDisplay_)
        viewController_->dataIsReadyForDisplay(this);
}

void ZEVODualFFTDataChannel::updateDisplayYBuffer()
{
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
    rebuildDualDisplayY();
}

// Callers hold both locks. The order matters: computePeakValues supplies the peaks for
// autoSetVerticalScale, which may change the selection and offset that the scaling below reads.
void ZEVODualFFTDataChannel::rebuildDualDisplayY()
{
    const std::uint32_t N = dataBufferLength_;
    if (N == 0 || displayYBuffer_.size() < N)
        return;
    const std::uint32_t f = fi();
    const char c = functionClass(f);
    const bool linear = horizontalScaleType_ == AxisLinear;
    std::uint32_t n;
    std::uint32_t peakCount;
    if (c == 'T' || c == 'L') {
        n = N;
        peakCount = N;
    } else if (c == 'A' && !useFullIR_) {
        n = std::min<std::uint32_t>(static_cast<std::uint32_t>(IRFFTLength_ / 2 + 1), N);
        peakCount = static_cast<std::uint32_t>(IRFFTLength_ / 2);
    } else {
        n = N / 2 + 1;
        // The sum comes to the visible lines plus bin 0 on either axis type: 400 guardbanded lines
        // give 401 - 1 + 1 on a linear axis and 400 + 1 on a logarithmic one. Peaks outside the
        // visible band therefore don't drive autoscale.
        peakCount = static_cast<std::uint32_t>(std::max(displayBufferLength(), 0)) - (linear ? 1 : 0);
        peakCount = std::min(peakCount + 1, n);
    }
    const float* R = functionResultBuffer_.data();
    computePeakValues(R, std::min(peakCount, n));
    if (autoscaleSelections_[f] != 0)
        autoSetVerticalScale();

    float* Y = displayYBuffer_.data();
    const double o = verticalOffsets_[f];
    switch (verticalScaleTypes_[f]) {
    case ScaleDecibel: {
        // S is the dB span of the plot and the offset o is the level at its top edge. With S = 100
        // and o = 20, a level of 20 dB gives 2, -30 dB gives 1 and -80 dB gives 0.
        const double S = 10.0 * verticalScaledBFactors[verticalScaledBSelections_[f]];
        const float top = static_cast<float>(S - o);
        const float scale = static_cast<float>(2.0 / S);
        for (std::uint32_t i = 0; i < n; ++i)
            Y[i] = static_cast<float>((dBMultiplier_ * std::log10(R[i] / dBReference_) + top) * scale);
        break;
    }
    case ScaleLogarithmic: {
        const double S = 200.0 * verticalScaleLogFactors[verticalScaleLogSelections_[f]];
        const double g = isPower(f) ? 20.0 : dBMultiplier_;
        // Here the offset is a plain value, not a level in dB, and must be positive for the
        // logarithm. With g = 20, S = 40 and o = 10, a result of 10 gives 2 and a result of 1
        // gives 1.
        const double top = S - 20.0 * std::log10(o);
        for (std::uint32_t i = 0; i < n; ++i)
            Y[i] = static_cast<float>((g * std::log10(R[i]) + top) * (2.0 / S));
        break;
    }
    default: {
        const float k = static_cast<float>(verticalScaleFactor_);
        for (std::uint32_t i = 0; i < n; ++i)
            Y[i] = R[i] * k;
        break;
    }
    }

    // A single-shot trigger freezes the display once its record has been scaled. The test has to
    // come before triggered_ is cleared below.
    if (trigger_ && triggered_ && trigger_->triggerModeIdx() == ZEVOInputTrigger::SingleShot) {
        setFreezeDisplay(true);
        if (viewController_)
            viewController_->updateInstrumentChannel(this);
    }
    triggerPointIndex_[1] = -1;
    triggered_ = false;
    if (viewController_ && isLive_ && analysedAPair_) {
        isReadyForDisplay_ = true;
        viewController_->dataIsReadyForDisplay(this);
    }
}

float ZEVODualFFTDataChannel::xDataValueAtIndex(std::int32_t i) const
{
    const std::int64_t N = dataBufferLength_;
    // N is a signed 64-bit value, so the comparison and the subtraction i - N / 2 for negative
    // time shifts stay signed.
    if (i < 0 || i >= N)
        return 0.0f;
    const double T = channelPeriod_ * decimationFactor();
    switch (functionClass(functionIndex_)) {
    case 'A':
        if (!useFullIR_)
            return i < IRFFTLength_ / 2 + 1 ? static_cast<float>(i * windowedResolution()) : 0.0f;
        return i * frequencyResolution_;
    case 'T': return static_cast<float>(i * T);
    case 'L': return static_cast<float>((i - N / 2) * T);
    default: return i * frequencyResolution_;
    }
}

float ZEVODualFFTDataChannel::yDataValueAtIndex(std::int32_t i) const
{
    std::lock_guard buffer(dataBufferLock_);
    if (i < 0 || i >= static_cast<std::int64_t>(dataBufferLength_))
        return 0.0f;
    // The read-out applies the level factor to the raw result, not to the plot coordinate, so it
    // does not depend on the vertical scale or offset.
    const float m = levelFactor();
    const float v = functionResultBuffer_[i];
    switch (verticalScaleTypes_[fi()]) {
    case ScaleLinear:
    case ScaleLogarithmic: return m * v;
    case ScaleDecibel: return dBMultiplier_ * std::log10(m * v / dBReference_);
    default: return m;
    }
}

void ZEVODualFFTDataChannel::computePeakValues(const float* V, std::uint32_t n)
{
    const char c = functionClass(fi());
    // Spectra skip bin 0, so a DC component cannot set the scale; time curves have no such bin and
    // are searched from the start.
    const std::uint32_t start = (c == 'T' || c == 'L') ? 0 : 1;
    // The maximum must exceed 0 to be recorded. If nothing does, hiAt keeps its start value 1 and
    // the maximum is read from V[1]. NaN entries fail both comparisons and are passed over.
    float hi = 0.0f, lo = 10000000.0f;
    std::uint32_t hiAt = 1, loAt = 1;
    for (std::uint32_t i = start; i < n; ++i) {
        if (V[i] > hi) {
            hi = V[i];
            hiAt = i;
        }
        if (V[i] < lo) {
            lo = V[i];
            loAt = i;
        }
    }
    if (n == 0)
        hiAt = loAt = 0;
    spectrumMaxValueIndex_ = hiAt;
    spectrumMinValueIndex_ = loAt;
    spectrumMaxValue_ = hiAt < dataBufferLength_ ? V[hiAt] : 0.0f;
    spectrumMinValue_ = loAt < dataBufferLength_ ? V[loAt] : 0.0f;
    // The stored peaks follow the level type: a peak of 1 is kept as about 0.707 for RMS and 2 for
    // peak-to-peak. Autoscale works with these converted values.
    if (levelType_ == LevelRMS) {
        spectrumMaxValue_ /= 1.4142135623730951f;
        spectrumMinValue_ /= 1.4142135623730951f;
    } else if (levelType_ == LevelPeakToPeak) {
        spectrumMaxValue_ *= 2.0f;
        spectrumMinValue_ *= 2.0f;
    }
}

void ZEVODualFFTDataChannel::autoSetVerticalScale()
{
    const std::uint32_t f = fi();
    const std::uint32_t a = autoscaleSelections_[f];
    if (a == 0)
        return;
    // Mode 1 accepts a change in either direction, mode 2 only increases and mode 3 only
    // decreases. Selection and offset are tested separately, so one may change while the other
    // stays.
    auto allowed = [a](double now, double then) { return a == 1 || (a == 2 && now > then) || (a == 3 && now < then); };
    const double mx = spectrumMaxValue_, mn = spectrumMinValue_;
    bool changed = false;
    switch (verticalScaleTypes_[f]) {
    case ScaleDecibel: {
        const float h = static_cast<float>(dBMultiplier_ * std::log10(mx / dBReference_));
        // l is the distance in dB between the highest and lowest value. The first table entry
        // whose tenfold exceeds it is chosen; a zero minimum makes l infinite and leaves k at 12.
        const float l = static_cast<float>(h - dBMultiplier_ * std::log10(mn / dBReference_));
        std::uint32_t k = 12;
        for (std::uint32_t i = 0; i <= 12; ++i)
            if (l < 10.0 * verticalScaledBFactors[i]) {
                k = i;
                break;
            }
        const float step = static_cast<float>(verticalScaledBFactors[k]);
        // The top is rounded up to a whole step: a peak of 13 dB with a step of 10 gives 20. A
        // zero peak gives minus infinity, which is replaced by 200.
        float top = std::ceil(h / step) * step;
        if (!std::isfinite(top))
            top = 200.0f;
        if (k != verticalScaledBSelections_[f] && allowed(k, verticalScaledBSelections_[f])) {
            verticalScaledBSelections_[f] = k;
            changed = true;
        }
        if (top != verticalOffsets_[f] && allowed(top, verticalOffsets_[f])) {
            verticalOffsets_[f] = top;
            changed = true;
        }
        break;
    }
    case ScaleLogarithmic: {
        const double g = isPower(f) ? 20.0 : dBMultiplier_;
        const double h = g * std::log10(mx / dBReference_);
        const double l = h - g * std::log10(mn / dBReference_);
        std::uint32_t k = 7;
        for (std::uint32_t i = 0; i <= 7; ++i)
            if (l < 200.0 * verticalScaleLogFactors[i]) {
                k = i;
                break;
            }
        const double step = verticalScaleLogFactors[k];
        // Rounding happens in decades and the result is turned back into a plain value. With a
        // reference of 1 and a step of 1, a 26 dB peak is 1.3 decades, rounds to 2 and gives 100.
        const float top = static_cast<float>(dBReference_ * std::pow(10.0, std::ceil(h * 0.05 / step) * step));
        if (k != verticalScaleLogSelections_[f] && allowed(k, verticalScaleLogSelections_[f])) {
            verticalScaleLogSelections_[f] = k;
            changed = true;
        }
        if (std::isfinite(top) && top > 0.0f && top != verticalOffsets_[f] && allowed(top, verticalOffsets_[f])) {
            verticalOffsets_[f] = top;
            changed = true;
        }
        break;
    }
    default: {
        // The larger magnitude must fit. A phase peak of 90 fails 5 * 10 but passes 5 * 20, so k
        // is 4 and the peak is drawn at 90 * 0.2 / 20 = 0.9.
        const double m = std::max(std::fabs(mx), std::fabs(mn));
        std::uint32_t k;
        if (isPhase(f)) {
            k = 15;
            for (std::uint32_t i = 0; i < 16; ++i)
                if (m < 5.0 * verticalPhaseScaleFactors[i]) {
                    k = i;
                    break;
                }
        } else {
            const double d = isBipolar(f) ? 5.0 : 10.0;
            k = 27;
            for (std::uint32_t i = 0; i < 28; ++i)
                if (m < d * verticalScaleFactors[i]) {
                    k = i;
                    break;
                }
        }
        if (k != verticalScaleSelections_[f] && allowed(k, verticalScaleSelections_[f])) {
            // Goes through the setter because verticalScaleFactor_, which the drawing uses, must
            // change with the selection.
            setVerticalScaleSelection(k);
            changed = true;
        }
        break;
    }
    }
    if (changed && viewController_)
        viewController_->updateInstrumentChannel(this);
}

void ZEVODualFFTDataChannel::setAutoScale(std::uint32_t mode)
{
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
    autoscaleSelections_[fi()] = mode;
    // Applies the new mode at once to the peaks stored by the last computePeakValues call.
    if (mode != 0)
        autoSetVerticalScale();
}

void ZEVODualFFTDataChannel::setVerticalScaleType(std::uint32_t type)
{
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
    const std::uint32_t f = fi();
    if (type > ScaleDecibel || type == verticalScaleTypes_[f])
        return;
    // The offset is a plain value on a logarithmic scale and a dB figure otherwise. With a
    // reference of 1, 20 becomes 10 and converts back to 20. This must run before the type is
    // overwritten, and the early return for an unchanged type prevents a second conversion.
    if (type == ScaleLogarithmic)
        verticalOffsets_[f] = dBReference_ * std::pow(10.0, verticalOffsets_[f] * 0.05);
    else if (verticalScaleTypes_[f] == ScaleLogarithmic)
        verticalOffsets_[f] = 20.0 * std::log10(verticalOffsets_[f] / dBReference_);
    verticalScaleTypes_[f] = type;
    updateDisplayYBuffer();
}

void ZEVODualFFTDataChannel::setVerticalScaleSelection(std::uint64_t s)
{
    std::lock_guard function(functionLock_);
    const std::uint32_t f = fi();
    const bool phase = isPhase(f);
    // The clamp protects the table lookup below. The factor 0.2 / step puts a value of five steps
    // at 1 and of ten steps at 2.
    s = std::min<std::uint64_t>(s, phase ? 15 : 27);
    verticalScaleSelections_[f] = static_cast<std::uint32_t>(s);
    verticalScaleSelection_ = s;
    verticalScaleFactor_ = 0.2 / (phase ? verticalPhaseScaleFactors[s] : verticalScaleFactors[s]);
}

std::uint64_t ZEVODualFFTDataChannel::currentVerticalScaleSelection() const
{
    const std::uint32_t f = fi();
    switch (verticalScaleTypes_[f]) {
    case ScaleLinear: return verticalScaleSelections_[f];
    case ScaleLogarithmic: return verticalScaleLogSelections_[f];
    case ScaleDecibel: return verticalScaledBSelections_[f];
    default: return verticalScaleTypes_[f];
    }
}

void ZEVODualFFTDataChannel::setCurrentVerticalScaleSelection(std::uint64_t s)
{
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
    const std::uint32_t f = fi();
    switch (verticalScaleTypes_[f]) {
    case ScaleLinear: setVerticalScaleSelection(s); break;
    case ScaleLogarithmic:
        verticalScaleLogSelections_[f] = static_cast<std::uint32_t>(std::min<std::uint64_t>(s, 7));
        break;
    case ScaleDecibel:
        verticalScaledBSelections_[f] = static_cast<std::uint32_t>(std::min<std::uint64_t>(s, 12));
        break;
    default: break;
    }
    if (channelPeriod_ > 0.0)
        updateDisplayYBuffer();
}

void ZEVODualFFTDataChannel::setVerticalOffset(double x)
{
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
    const std::uint32_t f = fi();
    const double previous = prevRoundSliderValues_[f];
    double c = x;
    // The slider is round, so a jump across its end counts as a short turn. Going from 0.9 to 0.1
    // gives c = 1.1 and a change of +0.2 instead of -0.8.
    if (x < 0.25 && previous > 0.75)
        c = x + 1.0;
    else if (x > 0.75 && previous < 0.25)
        c = x - 1.0;
    // A full turn multiplies the offset by 10 on a logarithmic scale and adds one scale step on a
    // dB scale. On a linear scale the offset stays as it is.
    if (verticalScaleTypes_[f] == ScaleLogarithmic)
        verticalOffsets_[f] *= std::pow(10.0, c - previous);
    else if (verticalScaleTypes_[f] == ScaleDecibel)
        verticalOffsets_[f] += (c - previous) * verticalScaledBFactors[verticalScaledBSelections_[f]];
    // Stores x and not c, so the next wrap test again compares two positions within one turn.
    prevRoundSliderValues_[f] = x;
    updateDisplayYBuffer();
}

void ZEVODualFFTDataChannel::setVerticalOffsetFromText(double value)
{
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
    if (!std::isfinite(value))
        return;
    verticalOffsets_[fi()] = value;
    updateDisplayYBuffer();
}

void ZEVODualFFTDataChannel::setAutoScaleForAllFunctions(std::uint32_t mode)
{
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
    // Writes entries 0 to 13; function 14 keeps its own mode.
    std::fill_n(autoscaleSelections_.begin(), 14, mode);
}

void ZEVODualFFTDataChannel::setVerticalScaleSelectionForAllFunctions(std::uint32_t s)
{
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
    std::fill_n(verticalScaleSelections_.begin(), 14, s);
    // The fill alone would leave verticalScaleFactor_ at the old step, so the current function
    // also goes through the setter unless it is function 14, which the fill leaves out.
    if (fi() < 14)
        setVerticalScaleSelection(s);
}

void ZEVODualFFTDataChannel::setVerticalScaleLogSelectionForAllFunctions(std::uint32_t s)
{
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
    // Stored without a clamp, so s must not exceed 7, the last entry that autoscale uses. The
    // plotted points change with the next rebuild.
    std::fill_n(verticalScaleLogSelections_.begin(), 14, s);
}

void ZEVODualFFTDataChannel::setVerticalScaledBSelectionForAllFunctions(std::uint32_t s)
{
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
    // The same applies here with a limit of 12.
    std::fill_n(verticalScaledBSelections_.begin(), 14, s);
}

void ZEVODualFFTDataChannel::setVerticalOffsetFromTextForAllFunctions(double value)
{
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
    // Every function from 0 to 13 gets the same number, which is read as dB on a dB scale but as a
    // plain value on a logarithmic one.
    std::fill_n(verticalOffsets_.begin(), 14, value);
}
