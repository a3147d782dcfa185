// The spectrogram channel's colour scale, normalisation, value queries and
// peak statistics.

#include "ZEVOSpectrogramDataChannel.h"

#include "ZEVOSpectrumKernels.h"

#include <algorithm>
#include <cmath>

namespace {

// Dividing the decibel multiplier by this lets a natural logarithm replace log10.
constexpr double kLn10 = 2.302585092994045684;
// Stand in for a linear end at or below zero, which has no logarithm, when the scale type changes
// to decibels.
constexpr double kEmptyFloordB = -100.0;
constexpr double kEmptyCeilingdB = 0.0;
constexpr double kSilentFloordB = -200.0;
// Starting minimum of a column, and what a column without lines stores.
constexpr float kMinimumStart = 10000.0f;

// Needs a positive value for a finite result, which the callers test first. With a reference of 1,
// a value of 10 gives 20 dB.
double toDB(double value, double reference) { return 20.0 * std::log10(value / reference); }

} // namespace

// ---- colour scale ---------------------------------------------------------------

void ZEVOSpectrogramDataChannel::setVerticalScaleType(std::uint32_t type)
{
    // An unknown type is ignored. A change converts both ends of the range to the new unit, so the
    // colours keep covering the same levels.
    if (type != ScaleLinear && type != ScaleDecibel)
        return;
    std::lock_guard function(functionLock_);
    std::lock_guard display(displayBufferLock_);
    if (type == verticalScaleType_)
        return;
    const double reference = dBReference_;
    // The factor 0.05 is 1/20, the inverse of toDB(). With a reference of 1, a floor of -40 dB
    // becomes 0.01, and converting that back gives -40 again.
    if (verticalScaleType_ == ScaleDecibel && type == ScaleLinear) {
        floorValue_ = reference * std::pow(10.0, floorValue_ * 0.05);
        ceilingValue_ = reference * std::pow(10.0, ceilingValue_ * 0.05);
    } else if (verticalScaleType_ == ScaleLinear && type == ScaleDecibel) {
        floorValue_ = floorValue_ > 0.0 ? toDB(floorValue_, reference) : kEmptyFloordB;
        ceilingValue_ = ceilingValue_ > 0.0 ? toDB(ceilingValue_, reference) : kEmptyCeilingdB;
    }
    verticalScaleType_ = type;
    // Comes last because it ends in rebuildWhenStopped(): the type and both ends must already
    // agree, as normaliseColumn() uses them together.
    applyScaleFactor();
}

// Shared by both setters; the member pointer says which end is changed. Only equality with the
// other end is refused, so a floor above the ceiling is allowed and gives a negative factor.
void ZEVOSpectrogramDataChannel::setScaleEnd(double ZEVOSpectrogramDataChannel::*end, double value)
{
    if (!std::isfinite(value))
        return;
    std::lock_guard function(functionLock_);
    std::lock_guard display(displayBufferLock_);
    // Clamping precedes the comparison. On a linear scale with a floor of 0, a ceiling of -5
    // becomes 0, equals the floor and is dropped.
    if (verticalScaleType_ == ScaleLinear && value < 0.0)
        value = 0.0;
    // An empty range has no colours: the old end stays.
    const double other = end == &ZEVOSpectrogramDataChannel::floorValue_ ? ceilingValue_ : floorValue_;
    if (value == other)
        return;
    this->*end = value;
    applyScaleFactor();
}

void ZEVOSpectrogramDataChannel::setFloorValue(double value)
{
    setScaleEnd(&ZEVOSpectrogramDataChannel::floorValue_, value);
}

void ZEVOSpectrogramDataChannel::setCeilingValue(double value)
{
    setScaleEnd(&ZEVOSpectrogramDataChannel::ceilingValue_, value);
}

double ZEVOSpectrogramDataChannel::floorValue() const
{
    std::lock_guard function(functionLock_);
    return floorValue_;
}

double ZEVOSpectrogramDataChannel::ceilingValue() const
{
    std::lock_guard function(functionLock_);
    return ceilingValue_;
}

void ZEVOSpectrogramDataChannel::autoSetVerticalScale()
{
    // Takes the range from the overall extremes kept by computeSpectralPeak(), without scanning
    // the history, so those must be up to date.
    std::lock_guard function(functionLock_);
    std::lock_guard display(displayBufferLock_);
    const double reference = dBReference_;
    const double low = spectrumMinValue_;
    const double high = spectrumMaxValue_;
    if (verticalScaleType_ == ScaleLinear) {
        floorValue_ = std::max(low, 0.0);
        ceilingValue_ = std::max(high, 0.0);
        if (ceilingValue_ == floorValue_) {
            // A constant history: from 0 up to it, or a unit when silent.
            floorValue_ = 0.0;
            ceilingValue_ = ceilingValue_ > 0.0 ? ceilingValue_ : 1.0;
        }
    } else {
        // With a reference of 1, a minimum of 0 and a maximum of 1 give -200 to 0 dB. A history of
        // zeros gives the same range, so it does not reach the widening below.
        floorValue_ = low > 0.0 ? toDB(low, reference) : kSilentFloordB;
        ceilingValue_ = high > 0.0 ? toDB(high, reference) : kEmptyCeilingdB;
        // A constant positive history has equal ends, and one decibel is added on either side: 0
        // and 0 become -1 and 1.
        if (ceilingValue_ == floorValue_) {
            floorValue_ -= 1.0;
            ceilingValue_ += 1.0;
        }
    }
    applyScaleFactor();
}

// Turns the range into the multiplier used by normaliseColumn(): -100 to 0 gives 0.01. An empty or
// non-finite range gives 1 instead of a division that would spoil the display values.
void ZEVOSpectrogramDataChannel::applyScaleFactor()
{
    const double range = ceilingValue_ - floorValue_;
    setVerticalScaleFactor(range != 0.0 && std::isfinite(range) ? 1.0 / range : 1.0);
}

void ZEVOSpectrogramDataChannel::setVerticalScaleFactor(double factor)
{
    // Callers such as setScaleEnd() already hold both locks when they get here, so the mutexes
    // have to be recursive.
    std::lock_guard function(functionLock_);
    std::lock_guard display(displayBufferLock_);
    verticalScaleFactor_ = factor;
    rebuildWhenStopped();
}

void ZEVOSpectrogramDataChannel::setLevelType(std::uint32_t type)
{
    std::lock_guard function(functionLock_);
    std::lock_guard display(displayBufferLock_);
    // Floor and ceiling are not converted here, so the range keeps its numbers when the level type
    // changes.
    levelType_ = type;
    rebuildWhenStopped();
}

void ZEVOSpectrogramDataChannel::setDBMultiplier(float multiplier)
{
    std::lock_guard function(functionLock_);
    std::lock_guard display(displayBufferLock_);
    dBMultiplier_ = multiplier;
    rebuildWhenStopped();
}

// ---- normalisation ---------------------------------------------------------------

void ZEVOSpectrogramDataChannel::normaliseColumn(float* display, const float* data, std::uint32_t n) const
{
    // Maps the floor to -0.5 and the ceiling to 0.5, without clamping values outside them. On a
    // linear scale from 0 to 4, with a level factor of 1, the data 0, 2 and 4 become -0.5, 0 and
    // 0.5. A null pointer leaves the output untouched.
    if (!display || !data)
        return;
    const float f = levelFactor();
    const auto k = static_cast<float>(verticalScaleFactor_);
    const auto F = static_cast<float>(floorValue_);
    if (verticalScaleType_ == ScaleLinear) {
        for (std::uint32_t i = 0; i < n; ++i)
            display[i] = (f * data[i] - F) * k - 0.5f;
        return;
    }
    // (m · log10(max(v, 1e-10) · f / ref) − F) · k − 0.5, as one natural
    // logarithm per value: gain f / ref, floor 1e-10 · gain.
    const float reference = dBReference_;
    const float gain = f / reference;
    const float floor = magnitudeFloor * gain;
    // Moves the floor and the final -0.5 inside the bracket that is multiplied by k. For a floor
    // of -100 and k of 0.01 the offset is 100 - 50 = 50, so a level of 0 dB gives 50 · 0.01 = 0.5,
    // as the plain formula does.
    const double offset = -double(F) - 0.5 / double(k);
    // A zero, subnormal or non-finite factor makes the rearranged form unusable; the loop below
    // then evaluates the formula as written.
    if (std::isnormal(gain) && gain > 0.0f && std::isnormal(floor) && std::isnormal(k) && std::isfinite(offset)) {
        ZEVOSpectrumKernels::logCoordinates(data, gain, floor, static_cast<float>(dBMultiplier_ / kLn10),
                                            static_cast<float>(offset), k, display, n);
        return;
    }
    for (std::uint32_t i = 0; i < n; ++i)
        display[i] = (dBMultiplier_ * std::log10(std::max(data[i], magnitudeFloor) * f / reference) - F) * k - 0.5f;
}

// ---- values ------------------------------------------------------------------------

float ZEVOSpectrogramDataChannel::xDataValueAtIndex(std::int32_t index) const
{
    return static_cast<float>(index * displayUpdateTime_);
}

float ZEVOSpectrogramDataChannel::yDataValueAtIndex(std::int32_t index) const
{
    if (index < 0 || index >= displayBufferLength_)
        return 0.0f;
    const std::int32_t line = horizontalScaleType_ == AxisLogarithmic ? index + 1 : index;
    return static_cast<float>(line * double(frequencyResolution_));
}

// Takes a storage column, not a time offset, and checks neither index, so callers must. Unlike
// normaliseColumn() it applies no magnitudeFloor: in decibels a zero value yields minus infinity.
float ZEVOSpectrogramDataChannel::levelOfLine(std::int32_t column, std::int32_t line) const
{
    const float v = dataColumn(column)[line];
    const float f = levelFactor();
    if (verticalScaleType_ == ScaleLinear)
        return f * v;
    return dBMultiplier_ * std::log10(f * v / dBReference_);
}

float ZEVOSpectrogramDataChannel::zDataValueAtXIndex(std::int32_t x, std::int32_t y) const
{
    std::lock_guard function(functionLock_);
    if (x < 0 || x >= numberOfColumns_ || y < 0 || y >= numberOfRows_)
        return 0.0f;
    const std::int32_t line = horizontalScaleType_ == AxisLogarithmic ? y + 1 : y;
    // The shift for the logarithmic axis can push the last row past the data, so the line is
    // checked again.
    if (line >= numberOfRows_)
        return 0.0f;
    return levelOfLine(columnIndexForOffset(x), line);
}

// ---- peaks -----------------------------------------------------------------------------

std::uint32_t ZEVOSpectrogramDataChannel::peakLength() const
{
    // The last visible line is left out, as the cursors never reach it.
    const std::int32_t n = std::min(displayBufferLength(), numberOfRows_) - 1;
    // Clamped before the cast, since -1 would become a huge unsigned length.
    return static_cast<std::uint32_t>(std::max(n, 0));
}

void ZEVOSpectrogramDataChannel::computeColumnPeaks(const float* spectrum, std::uint32_t n, std::int32_t column)
{
    // The first of equal maxima wins, line 0 included.
    float maximum = 0.0f;
    std::uint32_t at = 0;
    float minimum = kMinimumStart;
    if (n > 0) {
        maximum = std::max(maximum, spectrum[0]);
        minimum = std::min(minimum, spectrum[0]);
    }
    if (n > 1) {
        const ZEVOSpectrumKernels::Extremes e = ZEVOSpectrumKernels::extremeIndexes(spectrum, n);
        if (spectrum[e.maximumIndex] > maximum) {
            maximum = spectrum[e.maximumIndex];
            at = e.maximumIndex;
        }
        minimum = std::min(minimum, spectrum[e.minimumIndex]);
    }
    const std::size_t c = statisticsColumn(column);
    spectrumMaxValues_[c] = maximum;
    spectrumMaxIndices_[c] = at;
    spectrumMinValues_[c] = minimum;
}

// Combines the stored column extremes and never reads the spectra, so the columns must have been
// computed first. It takes no lock itself.
void ZEVOSpectrogramDataChannel::computeSpectralPeak()
{
    if (numberOfSpectra_ <= 0) {
        spectrumMaxValue_ = 0.0f;
        spectrumMinValue_ = 0.0f;
        spectrumMaxValueIndex_ = 0;
        spectrumMaxValueTimeIndex_ = 0;
        return;
    }
    std::size_t c = statisticsColumn(columnIndexForOffset(0));
    float maximum = spectrumMaxValues_[c];
    float minimum = spectrumMinValues_[c];
    std::uint32_t line = spectrumMaxIndices_[c];
    std::uint32_t time = 0;
    for (std::int32_t t = 1; t < numberOfSpectra_; ++t) {
        c = statisticsColumn(columnIndexForOffset(t));
        // The earliest of equal peaks is kept: column maxima 2, 7, 7 give time offset 1.
        if (spectrumMaxValues_[c] > maximum) {
            maximum = spectrumMaxValues_[c];
            line = spectrumMaxIndices_[c];
            time = static_cast<std::uint32_t>(t);
        }
        minimum = std::min(minimum, spectrumMinValues_[c]);
    }
    spectrumMaxValue_ = maximum;
    spectrumMinValue_ = minimum;
    spectrumMaxValueIndex_ = line;
    spectrumMaxValueTimeIndex_ = time;
}

void ZEVOSpectrogramDataChannel::computeAllSpectralPeaks()
{
    std::lock_guard function(functionLock_);
    const std::uint32_t n = peakLength();
    // Walks the spectra held by time offset, refreshing each column's extremes before
    // computeSpectralPeak() reads them.
    for (std::int32_t t = 0; t < numberOfSpectra_; ++t) {
        const std::int32_t c = columnIndexForOffset(t);
        computeColumnPeaks(dataColumn(c), n, c);
    }
    computeSpectralPeak();
}

std::uint32_t ZEVOSpectrogramDataChannel::spectrumMaxValueTimeIndex() const
{
    std::lock_guard function(functionLock_);
    return spectrumMaxValueTimeIndex_;
}

std::uint32_t ZEVOSpectrogramDataChannel::spectrumMaxValueIndexForIndex(std::int32_t offset) const
{
    std::lock_guard function(functionLock_);
    if (offset < 0 || offset >= numberOfColumns_)
        return 0;
    const std::uint32_t line = spectrumMaxIndices_[statisticsColumn(columnIndexForOffset(offset))];
    switch (horizontalScaleType_) {
    case AxisLinear: return line;
    case AxisLogarithmic: return line > 0 ? line - 1 : 0;
    default: return 0;
    }
}

std::uint32_t ZEVOSpectrogramDataChannel::spectrumMaxValueTimeIndexForIndex(std::int32_t row) const
{
    std::lock_guard function(functionLock_);
    if (row < 0 || row >= numberOfRows_)
        return 0;
    // Starts at 0 with a strict comparison, so values 0, 3, 3 give offset 1, and a row without
    // positive values gives 0.
    float highest = 0.0f;
    std::uint32_t at = 0;
    for (std::int32_t t = 0; t < numberOfSpectra_; ++t) {
        const float v = dataColumn(columnIndexForOffset(t))[row];
        if (v > highest) {
            highest = v;
            at = static_cast<std::uint32_t>(t);
        }
    }
    return at;
}
