/*
 * Answers read-only questions about results the calculator already holds; nothing here changes its
 * state. Parameter queries turn a text key into an enumerator with parameterForKey and switch on
 * it, with value and validity asked for separately so that a caller can tell a real zero from no
 * result. The line queries refit part of the decay curve in decibels and hand back end points as
 * seconds and linear energy. Times count from IRTimeZeroIndex_, so samples before it have negative
 * times.
 */
#include "ZEVORoomCalculator.h"

#include "ZEVORoomFormatting.h"

#include <algorithm>
#include <cmath>

using tsl::room::Parameter;

float ZEVORoomCalculator::valueForParameter(const std::string& key) const
{
    // An unknown key gives 0, which is also a possible value, and a known key gives its stored
    // number even when its flag is false. Ask parameterIsValid before relying on the result.
    const auto* info = tsl::room::parameterForKey(key);
    if (!info)
        return 0.0f;
    switch (info->parameter) {
    case Parameter::T20: return T20_;
    case Parameter::T20Xi: return float(T20Nonlinearity_);
    case Parameter::T30: return T30_;
    case Parameter::T30Xi: return float(T30Nonlinearity_);
    case Parameter::T60: return T60_;
    case Parameter::T60Xi: return float(T60Nonlinearity_);
    case Parameter::EDT: return EDT_;
    case Parameter::EDTXi: return float(EDTNonlinearity_);
    case Parameter::Ts: return Ts_;
    case Parameter::C50: return C50_;
    case Parameter::C80: return C80_;
    case Parameter::Cte: return Cte_;
    case Parameter::D50: return D50_;
    case Parameter::D80: return D80_;
    case Parameter::Dte: return Dte_;
    }
    return 0.0f;
}

bool ZEVORoomCalculator::parameterIsValid(const std::string& key) const
{
    const auto* info = tsl::room::parameterForKey(key);
    if (!info)
        return false;
    // A nonlinearity has no flag of its own; it counts as valid exactly when its decay time does.
    switch (info->parameter) {
    case Parameter::T20:
    case Parameter::T20Xi: return T20IsValid_;
    case Parameter::T30:
    case Parameter::T30Xi: return T30IsValid_;
    case Parameter::T60:
    case Parameter::T60Xi: return T60IsValid_;
    case Parameter::EDT:
    case Parameter::EDTXi: return EDTIsValid_;
    case Parameter::Ts: return TsIsValid_;
    case Parameter::C50: return C50IsValid_;
    case Parameter::C80: return C80IsValid_;
    case Parameter::Cte: return CteIsValid_;
    case Parameter::D50: return D50IsValid_;
    case Parameter::D80: return D80IsValid_;
    case Parameter::Dte: return DteIsValid_;
    }
    return false;
}

std::string ZEVORoomCalculator::formattedValueForParameter(const std::string& key, bool withUnits) const
{
    const auto* info = tsl::room::parameterForKey(key);
    if (!info || !parameterIsValid(key))
        return "N/A";
    // The last argument allows nonlinearities; with false they would come out as "N/A" even though
    // they are valid here.
    return tsl::room::formatParameter(info->parameter, valueForParameter(key), withUnits, true);
}

namespace {

// Every other key, "EDT" among them, takes the line that starts at time zero and ends at the 10 dB
// point.
bool isDecayTime(const std::string& key) { return key == "T20" || key == "T30" || key == "T60"; }

} // namespace

ZEVORoomCalculator::Point ZEVORoomCalculator::regressionLineStartForParameter(const std::string& key,
                                                                              bool normalized) const
{
    if (DecayData_.empty())
        return {0.0, 0.0};
    // regressionLineEndForParameter forms the same factor; change both together or the two ends of
    // a line will be scaled differently.
    const double scale = normalized ? double(1.0f / peakEnergy_) : 1.0;
    const std::int64_t last = std::int64_t(DecayData_.size()) - 1;
    if (isDecayTime(key)) {
        const std::int64_t i = std::clamp<std::int64_t>(down5dBIndex_, 0, last);
        return {double(down5dBIndex_ - IRTimeZeroIndex_) * samplePeriod_, double(DecayData_[std::size_t(i)]) * scale};
    }
    return {0.0, double(DecayData_[std::size_t(std::clamp<std::int64_t>(IRTimeZeroIndex_, 0, last))]) * scale};
}

// The caller must have checked that e and down5dBIndex_ lie inside the curve. The fit supplies
// only the slope, used as dB per second; its intercept is dropped and the line is pinned to the
// curve at the 5 dB point, so it begins exactly at the start point drawn for it.
ZEVORoomCalculator::Point ZEVORoomCalculator::reverbLineEnd(std::int64_t e, double scale) const
{
    double intercept = 0.0, nonlinearity = 0.0;
    const double slope = slopeForLinearLSFit(DecayData_.data() + down5dBIndex_, e - down5dBIndex_ + 1, samplePeriod_,
                                             &intercept, &nonlinearity);
    const double t = double(e - IRTimeZeroIndex_) * samplePeriod_;
    // Level the pinned line would have at time zero. With -5 dB at 0.1 s and a slope of -60 dB/s,
    // a is -5 + 6 = 1 dB, and at t = 0.5 s the line is at -30 + 1 = -29 dB, an energy of about
    // 0.00126.
    const double a = 10.0 * std::log10(double(DecayData_[std::size_t(down5dBIndex_)]))
        - double(down5dBIndex_ - IRTimeZeroIndex_) * slope * samplePeriod_;
    return {t, std::pow(10.0, (slope * t + a) / 10.0) * scale};
}

ZEVORoomCalculator::Point ZEVORoomCalculator::regressionLineEndForParameter(const std::string& key,
                                                                            bool normalized) const
{
    const std::int64_t n = std::int64_t(DecayData_.size());
    const auto inRange = [n](std::int64_t i) { return i >= 0 && i < n; };
    const double scale = normalized ? double(1.0f / peakEnergy_) : 1.0;
    if (isDecayTime(key)) {
        // With the start at 5 dB, these ends make the lines span 20, 30 and 60 dB. isDecayTime has
        // let only three keys through, so the last choice is T60.
        const std::int64_t e = key == "T20" ? down25dBIndex_ : key == "T30" ? down35dBIndex_ : down65dBIndex_;
        if (!inRange(e) || !inRange(down5dBIndex_))
            return {0.0, 0.0};
        return reverbLineEnd(e, scale);
    }
    const std::int64_t t0 = IRTimeZeroIndex_;
    // Both indices are used unchecked below, as an offset into the curve and as the length of the
    // fit.
    if (!inRange(t0) || !inRange(down10dBIndex_))
        return {0.0, 0.0};
    double intercept = 0.0, nonlinearity = 0.0;
    const double slope =
        slopeForLinearLSFit(DecayData_.data() + t0, down10dBIndex_ - t0 + 1, samplePeriod_, &intercept, &nonlinearity);
    // The line is pinned at time zero, so no offset term is needed: from 0 dB, a slope of -50 dB/s
    // reaches -10 dB after 0.2 s, an energy of 0.1.
    const double t = double(down10dBIndex_ - t0) * samplePeriod_;
    return {t, std::pow(10.0, (slope * t + 10.0 * std::log10(double(DecayData_[std::size_t(t0)]))) / 10.0) * scale};
}

float ZEVORoomCalculator::timeValueAtIndex(std::int64_t index) const
{
    // Without the lower limit of 0 an empty response would give std::clamp an upper bound below
    // its lower one, which is undefined.
    const std::int64_t last = std::max<std::int64_t>(std::int64_t(numberOfIRSamples_) - 1, 0);
    return float(double(std::clamp<std::int64_t>(index, 0, last) - IRTimeZeroIndex_) * samplePeriod_);
}

float ZEVORoomCalculator::lastTimeValue() const
{
    return float(double(std::int64_t(numberOfIRSamples_) - 1 - IRTimeZeroIndex_) * samplePeriod_);
}

float ZEVORoomCalculator::responseValueAtIndex(std::int64_t index) const
{
    if (IRData_.empty())
        return 0.0f;
    // The empty case has to be gone by now, for the same reason: the upper bound would be -1.
    return IRData_[std::size_t(std::clamp<std::int64_t>(index, 0, std::int64_t(IRData_.size()) - 1))];
}
