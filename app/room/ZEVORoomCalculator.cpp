#include "ZEVORoomCalculator.h"

#include "ZEVOSampleExtremes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

namespace {

// Sums of a line fit through levels l[k] (dB) at samples k = 0 … n − 1. The
// sums of k and k² have closed forms, so only the levels are summed.
struct FitSums {
    double l = 0.0, kl = 0.0, ll = 0.0;

    void add(double k, double level)
    {
        l += level;
        kl += k * level;
        ll += level * level;
    }

    FitSums operator+(const FitSums& o) const { return {l + o.l, kl + o.kl, ll + o.ll}; }

    // The slope in dB per second for samples dt apart; the intercept and the
    // nonlinearity through the pointers. The regression's sum of squares
    // follows from the sums in closed form.
    double line(std::int64_t count, double dt, double* intercept, double* nonlinearity) const
    {
        if (count < 2) {
            *intercept = std::numeric_limits<double>::quiet_NaN();
            *nonlinearity = std::numeric_limits<double>::quiet_NaN();
            return std::numeric_limits<double>::quiet_NaN();
        }
        const double n = double(count);
        const double k = n * (n - 1.0) / 2.0;
        // n·Σk² − (Σk)² and Σk² − (Σk)²/n, without the cancellation.
        const double spread = n * n * (n * n - 1.0) / 12.0;
        const double slopePerSample = (n * kl - k * l) / spread;
        const double mean = l / n;
        *intercept = mean - (k / n) * slopePerSample;
        const double total = ll - n * mean * mean;
        const double regression = slopePerSample * slopePerSample * (spread / n);
        *nonlinearity = (1.0 - regression / total) * 1000.0;
        return slopePerSample / dt;
    }
};

// 10·log10 of a float, to about 1e-14 dB, each value on its own (no chain
// from one sample to the next): the exponent, a table over the top ten bits
// of the mantissa, and the series of ln(1 + r) for the rest, |r| below
// 2^-11. Zero, subnormal, infinite, negative and not-a-number values take
// std::log10.
class FloatDecibels {
public:
    FloatDecibels()
    {
        for (std::size_t j = 0; j < kEntries; ++j) {
            const double centre = 1.0 + (double(j) + 0.5) / double(kEntries);
            entries_[j] = {1.0 / centre, 10.0 * std::log10(centre)};
        }
    }

    double operator()(float value) const
    {
        const auto bits = std::bit_cast<std::uint32_t>(value);
        // Positive normal numbers only.
        if (bits - 0x00800000u >= 0x7f000000u)
            return 10.0 * std::log10(double(value));
        const Entry& entry = entries_[(bits >> 13) & (kEntries - 1)];
        // The mantissa and the centre of its interval, both in [1, 2): their
        // difference is exact in float.
        const float mantissa = std::bit_cast<float>((bits & 0x007fffffu) | 0x3f800000u);
        const float centre = std::bit_cast<float>((bits & 0x007fe000u) | 0x3f801000u);
        const double r = double(mantissa - centre) * entry.inverse;
        // kDecibelsPerNeper·ln(1 + r)
        const double rest = r * (kC1 + r * (kC2 + r * (kC3 + r * kC4)));
        return double(int(bits >> 23) - 127) * kDecibelsPerOctave + entry.level + rest;
    }

private:
    struct Entry {
        double inverse; // of the interval's centre
        double level; // of the interval's centre, dB
    };
    static constexpr std::size_t kEntries = 1024;
    static constexpr double kDecibelsPerNeper = 4.342944819032518; // 10 / ln 10
    static constexpr double kDecibelsPerOctave = 3.010299956639812; // 10·log10(2)
    static constexpr double kC1 = kDecibelsPerNeper, kC2 = -kDecibelsPerNeper / 2.0, kC3 = kDecibelsPerNeper / 3.0,
                            kC4 = -kDecibelsPerNeper / 4.0;
    Entry entries_[kEntries];
};

const FloatDecibels& floatDecibels()
{
    static const FloatDecibels table;
    return table;
}

double decibels(float y) { return floatDecibels()(y); }
double decibels(double y) { return 10.0 * std::log10(y); }

template <typename T> double fitDecay(const T* y, std::int64_t n, double dt, double* intercept, double* nonlinearity)
{
    FitSums sums;
    for (std::int64_t i = 0; i < n; ++i)
        sums.add(double(i), decibels(y[i]));
    return sums.line(n, dt, intercept, nonlinearity);
}

// The running forward integrals of x² from the onset: the energy, and the
// energy weighted by the time from the onset, each step's double sum
// rounded to float.
struct ForwardSums {
    float energy = 0.0f;
    float weighted = 0.0f;
};

// A value, not a reference: the sums stay in registers beside the stores.
inline ForwardSums addSample(ForwardSums s, float x, std::int64_t fromOnset, double period)
{
    const double square = double(x * x);
    s.energy = float(double(s.energy) + square * period);
    s.weighted = float(double(s.weighted) + double(fromOnset) * period * square * period);
    return s;
}

// Where the forward integrals are read: sample indices given in any order,
// read in ascending order as the sums advance from the onset. A reading
// before the onset is 0; after the last sample, the last sums.
class IntegralReader {
public:
    static constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::max();

    IntegralReader(const std::int64_t* index, float* energy, float* weighted, int count, std::int64_t onset)
        : index_(index),
          energy_(energy),
          weighted_(weighted),
          count_(count)
    {
        for (int k = 0; k < count; ++k)
            order_[k] = k;
        std::sort(order_, order_ + count, [index](int a, int b) { return index[a] < index[b]; });
        while (next() < onset)
            read({});
    }

    // The next index to read at; kNone after the last.
    std::int64_t next() const { return next_ < count_ ? index_[order_[next_]] : kNone; }

    // Reads at next() (every reading at that index); answers the new next().
    std::int64_t read(ForwardSums sums)
    {
        const std::int64_t at = next();
        do {
            const int k = order_[next_++];
            energy_[k] = sums.energy;
            weighted_[k] = sums.weighted;
        } while (next() == at);
        return next();
    }

    void finish(ForwardSums sums)
    {
        while (next() != kNone)
            read(sums);
    }

private:
    static constexpr int kMaxReadings = 4;
    const std::int64_t* index_;
    float* energy_;
    float* weighted_;
    int count_;
    int order_[kMaxReadings];
    int next_ = 0;
};

} // namespace

std::vector<std::string> ZEVORoomCalculator::availableParameters()
{
    std::vector<std::string> keys;
    for (const auto& info : tsl::room::kParameters)
        keys.emplace_back(info.key);
    return keys;
}

std::vector<std::string> ZEVORoomCalculator::availableParameterNames()
{
    std::vector<std::string> names;
    for (const auto& info : tsl::room::kParameters)
        names.emplace_back(info.displayName);
    return names;
}

std::string ZEVORoomCalculator::unitsForParameter(const std::string& key)
{
    const auto* info = tsl::room::parameterForKey(key);
    return info ? std::string(info->unit) : std::string();
}

double ZEVORoomCalculator::slopeForLinearLSFit(const float* y, std::int64_t n, double dt, double* intercept,
                                               double* nonlinearity)
{
    return fitDecay(y, n, dt, intercept, nonlinearity);
}

double ZEVORoomCalculator::slopeForLinearLSFitDouble(const double* y, std::int64_t n, double dt, double* intercept,
                                                     double* nonlinearity)
{
    return fitDecay(y, n, dt, intercept, nonlinearity);
}

void ZEVORoomCalculator::reset()
{
    std::vector<float> samples = std::move(IRData_);
    std::vector<float> decay = std::move(DecayData_);
    *this = ZEVORoomCalculator();
    samples.clear();
    decay.clear();
    IRData_ = std::move(samples);
    DecayData_ = std::move(decay);
}

void ZEVORoomCalculator::setNumberOfIRSamples(std::uint64_t count)
{
    numberOfIRSamples_ = count;
    DecayIntegralRightIndex_ = count == 0 ? 0 : std::int64_t(count - 1);
    IRData_.assign(count, 0.0f);
    DecayData_.assign(count, 0.0f);
}

void ZEVORoomCalculator::setIRTimeZeroMinValue(double seconds)
{
    IRTimeZeroMinValue_ = seconds;
    const double index = std::ceil(seconds / samplePeriod_);
    IRTimeZeroMinIndex_ = index >= 0.0 && index < 9.0e18 ? std::int64_t(index) : 0;
}

void ZEVORoomCalculator::computeIRExtremes()
{
    const std::int64_t n = std::int64_t(numberOfIRSamples_);
    if (n == 0)
        return;
    IRMaxValue_ = IRMinValue_ = IRData_[0];
    ZEVOSampleExtremes::fold(IRData_.data(), n, IRMaxValue_, IRMinValue_);
    // The first of equal extremes.
    const auto end = IRData_.begin() + n;
    IRMaxValueIndex_ = std::uint64_t(std::find(IRData_.begin(), end, IRMaxValue_) - IRData_.begin());
    IRMinValueIndex_ = std::uint64_t(std::find(IRData_.begin(), end, IRMinValue_) - IRData_.begin());
    IRAbsMaxValueIndex_ = std::fabs(IRMinValue_) > std::fabs(IRMaxValue_) ? IRMinValueIndex_ : IRMaxValueIndex_;
}

void ZEVORoomCalculator::computeDirectSoundOnset()
{
    const std::int64_t a = std::int64_t(IRAbsMaxValueIndex_);
    const float* x = IRData_.data();
    std::int64_t window = std::int64_t(std::min(std::ceil(0.0025 / samplePeriod_), 100.0));
    if (!(window > 20))
        window = 20;
    if (a <= window) {
        IRTimeZeroIndex_ = a;
        return;
    }

    const std::int64_t m = a - window + 1;
    std::vector<float> energy(std::size_t(m), 0.0f);
    for (std::int64_t k = 0; k < m; ++k) {
        float sum = 0.0f;
        for (std::int64_t j = 0; j < window; ++j)
            sum += x[k + j] * x[k + j];
        energy[std::size_t(k)] = sum;
    }
    // The window after which the energy grows the most. A ratio that is not
    // a number (silence after silence) never wins; when every ratio is one,
    // the response is silent before its peak and the sound starts there.
    float best = 0.0f;
    std::int64_t winner = -1;
    std::int64_t firstNumber = -1;
    for (std::int64_t k = 0; k + 1 < m; ++k) {
        const float ratio = energy[std::size_t(k + 1)] / energy[std::size_t(k)];
        if (std::isnan(ratio))
            continue;
        if (firstNumber < 0)
            firstNumber = k;
        if (ratio > best) {
            best = ratio;
            winner = k;
        }
    }
    std::int64_t t0 = a;
    if (winner >= 0 || firstNumber >= 0)
        t0 = std::min(window + (winner >= 0 ? winner : firstNumber) + 1, a);

    const double peak = double(x[a] * x[a]) * 0.01;
    if (t0 > 0 && double(x[t0] * x[t0]) >= peak) {
        std::int64_t j = t0 - 1;
        while (j >= 1 && double(x[j] * x[j]) >= peak)
            --j;
        t0 = j;
    }
    IRTimeZeroIndex_ = std::max(t0, IRTimeZeroMinIndex_);
}

void ZEVORoomCalculator::computeDecayCurve()
{
    if (detectDecayIntegralRightIndex_)
        computeDecayIntegralRightIndex();
    const std::int64_t n = std::int64_t(numberOfIRSamples_);
    std::int64_t right = DecayIntegralRightIndex_;
    if (right < 0 || right > n - 1)
        right = n - 1;
    right = std::max<std::int64_t>(right, 0);
    std::int64_t left = std::max<std::int64_t>(std::min(DecayIntegralLeftIndex_, right), 0);
    DecayIntegralRightIndex_ = right;
    DecayIntegralLeftIndex_ = left;
    if (n == 0) {
        normalizeDecayCurve();
        return;
    }

    // The extremes and the onset depend on the samples alone. Found first,
    // they let the forward integrals from the onset be summed in the same
    // pass as the decay curve: independent chains of float sums that run
    // side by side.
    computeIRExtremes();
    computeDirectSoundOnset();
    decayPassIntegrals_ = readingPoints();
    const std::int64_t t0 = IRTimeZeroIndex_;
    const float* x = IRData_.data();
    IntegralReader reader(decayPassIntegrals_.index, decayPassIntegrals_.energy, decayPassIntegrals_.weighted,
                          kReadings, t0);
    ForwardSums forward;
    std::int64_t readAt = reader.next();
    float* d = DecayData_.data();
    std::fill(d + right + 1, d + n, 0.0f);
    float acc = float(noiseFloor_);
    std::int64_t i = right;
    std::int64_t j = std::max<std::int64_t>(t0, 0);
    for (; i >= left && j <= right; --i, ++j) {
        acc = float(double(acc) + double(x[i] * x[i]) * samplePeriod_);
        d[i] = acc;
        forward = addSample(forward, x[j], j - t0, samplePeriod_);
        if (j == readAt)
            readAt = reader.read(forward);
    }
    for (; i >= left; --i) {
        acc = float(double(acc) + double(x[i] * x[i]) * samplePeriod_);
        d[i] = acc;
    }
    for (; j <= right; ++j) {
        forward = addSample(forward, x[j], j - t0, samplePeriod_);
        if (j == readAt)
            readAt = reader.read(forward);
    }
    reader.finish(forward);
    std::fill(d, d + left, d[left]);
    scaleDecayCurve();
}

void ZEVORoomCalculator::normalizeDecayCurve()
{
    T20IsValid_ = T30IsValid_ = T60IsValid_ = EDTIsValid_ = false;
    decayCurveValid_ = false;
    if (numberOfIRSamples_ == 0)
        return;
    computeIRExtremes();
    computeDirectSoundOnset();
    scaleDecayCurve();
}

void ZEVORoomCalculator::scaleDecayCurve()
{
    T20IsValid_ = T30IsValid_ = T60IsValid_ = EDTIsValid_ = false;
    decayCurveValid_ = false;
    const std::int64_t n = std::int64_t(numberOfIRSamples_);
    peakEnergy_ = std::max(IRMaxValue_ * IRMaxValue_, IRMinValue_ * IRMinValue_);
    const float levelPeak = float(10.0 * std::log10(double(peakEnergy_)));

    float* d = DecayData_.data();
    const std::int64_t t0 = IRTimeZeroIndex_;
    // A curve that is 0 at the onset cannot be scaled to it: nothing valid.
    if (!(d[t0] > 0.0f) || !(peakEnergy_ > 0.0f))
        return;
    decayCurveValid_ = true;
    const float scale = peakEnergy_ / d[t0];
    for (std::int64_t k = 0; k < n; ++k)
        d[k] *= scale;

    static constexpr float kDrops[] = {5.0f, 10.0f, 25.0f, 35.0f, 65.0f};
    std::int64_t* const crossings[] = {&down5dBIndex_, &down10dBIndex_, &down25dBIndex_, &down35dBIndex_,
                                       &down65dBIndex_};
    // Samples clearly above the next threshold (by 0.01 dB, far beyond the
    // rounding of the drop) are passed over without a logarithm.
    const auto nearEnergy = [&](int crossing) {
        return double(peakEnergy_) * std::pow(10.0, -(double(kDrops[crossing]) - 0.01) / 10.0);
    };
    int next = 0;
    double skipAbove = nearEnergy(0);
    for (std::int64_t k = 0; k < n && k <= DecayIntegralRightIndex_ && next < 5; ++k) {
        if (double(d[k]) > skipAbove)
            continue;
        const float drop = levelPeak - float(10.0 * std::log10(double(d[k])));
        while (next < 5 && drop >= kDrops[next]) {
            *crossings[next] = k;
            switch (next) {
            case 1: EDTIsValid_ = k > t0 + 1; break;
            case 2: T20IsValid_ = k > down5dBIndex_ + 1; break;
            case 3: T30IsValid_ = k > down5dBIndex_ + 1; break;
            case 4: T60IsValid_ = k > down5dBIndex_ + 1; break;
            default: break;
            }
            ++next;
        }
        if (next < 5)
            skipAbove = nearEnergy(next);
    }
}

std::int64_t ZEVORoomCalculator::clarityWindowEnd(int window) const
{
    const double seconds = window == 0 ? 0.05 : window == 1 ? 0.08 : double(teCutoff_);
    const double samples = std::trunc((seconds + filterDelay_ / 2.0) / samplePeriod_);
    if (!(samples >= 0.0) || samples > 9.0e18)
        return -1;
    return IRTimeZeroIndex_ + std::int64_t(samples);
}

bool ZEVORoomCalculator::IntegralReadings::samePoints(const IntegralReadings& other) const
{
    return valid && other.valid && onset == other.onset && std::equal(index, index + kReadings, other.index);
}

ZEVORoomCalculator::IntegralReadings ZEVORoomCalculator::readingPoints() const
{
    IntegralReadings points;
    points.valid = true;
    points.onset = IRTimeZeroIndex_;
    for (int w = 0; w < kClarityWindows; ++w)
        points.index[w] = clarityWindowEnd(w);
    points.index[kClarityWindows] = DecayIntegralRightIndex_;
    return points;
}

void ZEVORoomCalculator::computeForwardIntegral()
{
    if (!haveIntegrals_)
        return;
    // The running integrals are read only at the truncation point and at
    // the ends of the clarity windows, and are kept only there. The decay
    // pass has usually summed them already.
    integrals_ = readingPoints();
    if (integrals_.samePoints(decayPassIntegrals_)) {
        integrals_ = decayPassIntegrals_;
        return;
    }
    const std::int64_t t0 = IRTimeZeroIndex_;
    IntegralReader reader(integrals_.index, integrals_.energy, integrals_.weighted, kReadings, t0);
    ForwardSums forward;
    std::int64_t readAt = reader.next();
    const float* x = IRData_.data();
    const std::int64_t last = std::min(DecayIntegralRightIndex_, std::int64_t(numberOfIRSamples_) - 1);
    for (std::int64_t i = std::max<std::int64_t>(t0, 0); i <= last; ++i) {
        forward = addSample(forward, x[i], i - t0, samplePeriod_);
        if (i == readAt)
            readAt = reader.read(forward);
    }
    reader.finish(forward);
}

void ZEVORoomCalculator::computeReverbTime()
{
    T20_ = T30_ = T60_ = -1.0f;
    T20Nonlinearity_ = T30Nonlinearity_ = T60Nonlinearity_ = -1.0;
    struct Fit {
        bool valid;
        std::int64_t end;
        float* time;
        double *slope, *intercept, *nonlinearity;
    };
    const Fit fits[] = {
        {T20IsValid_, down25dBIndex_, &T20_, &T20Slope_, &T20Intercept_, &T20Nonlinearity_},
        {T30IsValid_, down35dBIndex_, &T30_, &T30Slope_, &T30Intercept_, &T30Nonlinearity_},
        {T60IsValid_, down65dBIndex_, &T60_, &T60Slope_, &T60Intercept_, &T60Nonlinearity_},
    };
    // The three lines start at the 5 dB point: one pass over the levels
    // gives each its sums where it ends, in two interleaved halves so that
    // no sum waits on the one before.
    const float* d = DecayData_.data() + down5dBIndex_;
    const FloatDecibels& level = floatDecibels();
    FitSums even, odd;
    std::int64_t done = 0;
    double k = 0.0;
    for (;;) {
        const Fit* nearest = nullptr;
        for (const Fit& f : fits)
            if (f.valid && f.end - down5dBIndex_ >= done && (!nearest || f.end < nearest->end))
                nearest = &f;
        if (!nearest)
            break;
        const std::int64_t count = nearest->end - down5dBIndex_ + 1;
        for (; done + 1 < count; done += 2, k += 2.0) {
            even.add(k, level(d[done]));
            odd.add(k + 1.0, level(d[done + 1]));
        }
        if (done < count) {
            even.add(k, level(d[done]));
            ++done;
            k += 1.0;
        }
        for (const Fit& f : fits) {
            if (!f.valid || f.end != nearest->end)
                continue;
            *f.slope = (even + odd).line(count, samplePeriod_, f.intercept, f.nonlinearity);
            *f.time = float(-60.0 / *f.slope);
        }
    }
}

void ZEVORoomCalculator::computeEarlyDecayTime()
{
    EDT_ = -1.0f;
    EDTNonlinearity_ = -1.0;
    if (!EDTIsValid_)
        return;
    const std::int64_t t0 = IRTimeZeroIndex_;
    EDTSlope_ = slopeForLinearLSFit(DecayData_.data() + t0, down10dBIndex_ - t0 + 1, samplePeriod_, &EDTIntercept_,
                                    &EDTNonlinearity_);
    EDT_ = float(-60.0 / EDTSlope_);
    EDTIntercept_ = 10.0 * std::log10(double(DecayData_[std::size_t(t0)]));
}

void ZEVORoomCalculator::computeCenterTime()
{
    TsIsValid_ = false;
    if (!haveIntegrals_ || !decayCurveValid_)
        return;
    // No energy from the onset to the truncation point: no centre.
    const float energy = integrals_.energy[kClarityWindows];
    if (!(energy > 0.0f))
        return;
    Ts_ = integrals_.weighted[kClarityWindows] / energy;
    TsIsValid_ = true;
}

void ZEVORoomCalculator::clearClarityAndDefinition()
{
    C50IsValid_ = C80IsValid_ = CteIsValid_ = D50IsValid_ = D80IsValid_ = DteIsValid_ = false;
}

void ZEVORoomCalculator::computeDefinitionAndClarity()
{
    clearClarityAndDefinition();
    if (!haveIntegrals_ || !decayCurveValid_)
        return;
    const float total = integrals_.energy[kClarityWindows];
    if (!(total > 0.0f))
        return;
    struct Window {
        float *definition, *clarity;
        bool *definitionValid, *clarityValid;
    };
    const Window windows[kClarityWindows] = {
        {&D50_, &C50_, &D50IsValid_, &C50IsValid_},
        {&D80_, &C80_, &D80IsValid_, &C80IsValid_},
        {&Dte_, &Cte_, &DteIsValid_, &CteIsValid_},
    };
    for (int k = 0; k < kClarityWindows; ++k) {
        const std::int64_t end = clarityWindowEnd(k);
        // A window reaching the truncation point holds all the energy there
        // is: its ratio says nothing, so it is not shown.
        if (end < 0 || end >= DecayIntegralRightIndex_)
            continue;
        const Window& w = windows[k];
        const float definition = integrals_.energy[k] / total;
        *w.definition = definition;
        *w.clarity = float(10.0 * std::log10(double(definition) / (1.0 - double(definition))));
        *w.definitionValid = *w.clarityValid = true;
    }
}

void ZEVORoomCalculator::computeRoomParameters()
{
    if (numberOfIRSamples_ == 0) {
        TsIsValid_ = dcCurvatureIsValid_ = false;
        clearClarityAndDefinition();
        return;
    }
    haveIntegrals_ = true;
    computeForwardIntegral();
    computeReverbTime();
    computeEarlyDecayTime();
    computeCenterTime();
    computeDefinitionAndClarity();
    dcCurvature_ = float((double(T30_ / T20_) - 1.0) * 100.0);
    dcCurvatureIsValid_ = T20IsValid_ && T30IsValid_;
    haveIntegrals_ = false;
}
