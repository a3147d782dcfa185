#include "ZEVORoomCalculator.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Running sums of a line fit through levels l[i] (dB) at times i·dt.
struct FitSums {
    double n = 0.0, t = 0.0, l = 0.0, tl = 0.0, tt = 0.0, ll = 0.0;

    void add(double time, double level)
    {
        n += 1.0;
        t += time;
        l += level;
        tl += time * level;
        tt += time * time;
        ll += level * level;
    }

    // The slope; the intercept and the nonlinearity through the pointers.
    // The regression's sum of squares follows from the sums in closed form.
    double line(double* intercept, double* nonlinearity) const
    {
        if (n < 2.0) {
            *intercept = std::numeric_limits<double>::quiet_NaN();
            *nonlinearity = std::numeric_limits<double>::quiet_NaN();
            return std::numeric_limits<double>::quiet_NaN();
        }
        const double slope = (n * tl - t * l) / (n * tt - t * t);
        const double mean = l / n;
        *intercept = mean - (t / n) * slope;
        const double total = ll - n * mean * mean;
        const double regression = slope * slope * (tt - t * t / n);
        *nonlinearity = (1.0 - regression / total) * 1000.0;
        return slope;
    }
};

// 10·log10 of a decay curve taken sample by sample. Neighbouring samples of
// a decay differ little, so the step between their levels comes from the
// series of ln(1 + x), exact to double precision for |x| below 1e-3; other
// steps, and every 1024th sample (so that rounding cannot build up), take
// the logarithm itself.
class DecayLevels {
public:
    double next(float value)
    {
        const double v = double(value);
        const double x = v / previous_ - 1.0;
        if (count_++ % 1024 == 0 || !(std::fabs(x) < 1e-3))
            level_ = 10.0 * std::log10(v);
        else
            level_ += kDecibelsPerNeper * (x * (1.0 - x * (0.5 - x * (1.0 / 3.0 - x * 0.25))));
        previous_ = v;
        return level_;
    }

private:
    static constexpr double kDecibelsPerNeper = 4.342944819032518; // 10 / ln 10
    double previous_ = 1.0;
    double level_ = 0.0;
    std::uint64_t count_ = 0;
};

template <typename T> double fitDecay(const T* y, std::int64_t n, double dt, double* intercept, double* nonlinearity)
{
    FitSums sums;
    for (std::int64_t i = 0; i < n; ++i)
        sums.add(double(i) * dt, 10.0 * std::log10(double(y[i])));
    return sums.line(intercept, nonlinearity);
}

// Largest and smallest value in independent lanes, which vectorise.
void foldExtremes(const float* x, std::int64_t n, float& maximum, float& minimum)
{
    constexpr int kLanes = 8;
    float hi[kLanes], lo[kLanes];
    for (int j = 0; j < kLanes; ++j)
        hi[j] = lo[j] = x[0];
    std::int64_t i = 0;
    for (; i + kLanes <= n; i += kLanes)
        for (int j = 0; j < kLanes; ++j) {
            hi[j] = std::max(hi[j], x[i + j]);
            lo[j] = std::min(lo[j], x[i + j]);
        }
    for (; i < n; ++i) {
        hi[0] = std::max(hi[0], x[i]);
        lo[0] = std::min(lo[0], x[i]);
    }
    maximum = *std::max_element(hi, hi + kLanes);
    minimum = *std::min_element(lo, lo + kLanes);
}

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
    foldExtremes(IRData_.data(), n, IRMaxValue_, IRMinValue_);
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

    float* d = DecayData_.data();
    const float* x = IRData_.data();
    std::fill(d + right + 1, d + n, 0.0f);
    float acc = float(noiseFloor_);
    for (std::int64_t i = right; i >= left; --i) {
        acc = float(double(acc) + double(x[i] * x[i]) * samplePeriod_);
        d[i] = acc;
    }
    std::fill(d, d + left, d[left]);
    normalizeDecayCurve();
}

void ZEVORoomCalculator::normalizeDecayCurve()
{
    T20IsValid_ = T30IsValid_ = T60IsValid_ = EDTIsValid_ = false;
    decayCurveValid_ = false;
    const std::int64_t n = std::int64_t(numberOfIRSamples_);
    if (n == 0)
        return;
    computeIRExtremes();
    computeDirectSoundOnset();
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

void ZEVORoomCalculator::computeForwardIntegral()
{
    if (!haveIntegrals_)
        return;
    const std::int64_t n = std::int64_t(numberOfIRSamples_);
    const std::int64_t t0 = IRTimeZeroIndex_;
    const std::int64_t right = DecayIntegralRightIndex_;
    const float* x = IRData_.data();
    float* energy = IntegralData_.data();
    float* weighted = TsIntegralData_.data();
    std::fill(energy, energy + std::min(t0, n), 0.0f);
    std::fill(weighted, weighted + std::min(t0, n), 0.0f);
    float e = 0.0f, w = 0.0f;
    for (std::int64_t i = t0; i <= right && i < n; ++i) {
        const double square = double(x[i] * x[i]);
        e = float(double(e) + square * samplePeriod_);
        w = float(double(w) + double(i - t0) * samplePeriod_ * square * samplePeriod_);
        energy[i] = e;
        weighted[i] = w;
    }
    for (std::int64_t i = right + 1; i < n; ++i) {
        energy[i] = energy[right];
        weighted[i] = weighted[right];
    }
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
    // gives each its sums where it ends.
    std::int64_t last = -1;
    for (const Fit& f : fits)
        if (f.valid)
            last = std::max(last, f.end);
    const float* d = DecayData_.data() + down5dBIndex_;
    FitSums sums;
    DecayLevels levels;
    for (std::int64_t i = 0; i <= last - down5dBIndex_; ++i) {
        sums.add(double(i) * samplePeriod_, levels.next(d[i]));
        for (const Fit& f : fits) {
            if (!f.valid || f.end - down5dBIndex_ != i)
                continue;
            *f.slope = sums.line(f.intercept, f.nonlinearity);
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
    const std::size_t right = std::size_t(DecayIntegralRightIndex_);
    // No energy from the onset to the truncation point: no centre.
    if (!(IntegralData_[right] > 0.0f))
        return;
    Ts_ = TsIntegralData_[right] / IntegralData_[right];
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
    const std::int64_t right = DecayIntegralRightIndex_;
    const float total = IntegralData_[std::size_t(right)];
    if (!(total > 0.0f))
        return;
    const double half = filterDelay_ / 2.0;
    struct Window {
        double seconds;
        float *definition, *clarity;
        bool *definitionValid, *clarityValid;
    };
    const Window windows[] = {
        {0.05, &D50_, &C50_, &D50IsValid_, &C50IsValid_},
        {0.08, &D80_, &C80_, &D80IsValid_, &C80IsValid_},
        {double(teCutoff_), &Dte_, &Cte_, &DteIsValid_, &CteIsValid_},
    };
    for (const Window& w : windows) {
        const double samples = std::trunc((w.seconds + half) / samplePeriod_);
        if (!(samples >= 0.0) || samples > 9.0e18)
            continue;
        const std::int64_t end = IRTimeZeroIndex_ + std::int64_t(samples);
        // A window reaching the truncation point holds all the energy there
        // is: its ratio says nothing, so it is not shown.
        if (end >= right)
            continue;
        const float definition = IntegralData_[std::size_t(end)] / total;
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
    IntegralData_.assign(numberOfIRSamples_, 0.0f);
    TsIntegralData_.assign(numberOfIRSamples_, 0.0f);
    haveIntegrals_ = true;
    computeForwardIntegral();
    computeReverbTime();
    computeEarlyDecayTime();
    computeCenterTime();
    computeDefinitionAndClarity();
    dcCurvature_ = float((double(T30_ / T20_) - 1.0) * 100.0);
    dcCurvatureIsValid_ = T20IsValid_ && T30IsValid_;
    haveIntegrals_ = false;
    std::vector<float>().swap(IntegralData_);
    std::vector<float>().swap(TsIntegralData_);
}
