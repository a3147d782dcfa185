/*
 * Answers questions about results that are already computed; nothing here starts an analysis or
 * changes the engine. Band queries look up the key's calculator and read its response, decay curve
 * or parameter values, scaling copies where a normalised form is wanted. Parameter queries walk
 * the current bandwidth's key list from position 1, past the full bandwidth, or a fixed list of
 * keys for the low, mid and high ranges. A key without calculator gives a neutral answer instead
 * of an error. Time and single-sample queries read the raw response directly.
 */
#include "ZEVORoomAnalyzer.h"

#include "ZEVORoomBandPlan.h"
#include "ZEVORoomFormatting.h"

#include <algorithm>
#include <cmath>

using namespace tsl::room;

const ZEVORoomCalculator* ZEVORoomAnalyzer::roomCalculationForKey(const std::string& key) const
{
    return calculatorFor(key);
}

// The pointer leads into the calculator's own data, so it lasts no longer than that calculator; a
// caller who needs the samples for longer must copy them.
const std::vector<float>* ZEVORoomAnalyzer::IRDataForKey(const std::string& key) const
{
    const ZEVORoomCalculator* c = calculatorFor(key);
    return c ? &c->IRData() : nullptr;
}

namespace {

// The larger magnitude of the two extremes decides, so a negative peak counts as well: with a
// minimum of −0.5 and a maximum of 0.25 the scale is 2.
float magnitudeScale(const ZEVORoomCalculator& c)
{
    return 1.0f / std::max(std::fabs(c.IRMinValue()), std::fabs(c.IRMaxValue()));
}

// The square of magnitudeScale() up to rounding, because the decay curve is in squared units:
// extremes of −0.5 and 0.25 give 1 ÷ 0.25 = 4. Curve and normalised squared response are thus
// scaled by the same amount.
float decayScale(const ZEVORoomCalculator& c)
{
    return 1.0f / std::max(c.IRMinValue() * c.IRMinValue(), c.IRMaxValue() * c.IRMaxValue());
}

// The empty test must come first: size() - 1 would wrap around in unsigned arithmetic, and
// std::clamp needs its lower bound not above its upper one. With four values, index −3 reads the
// first and index 10 the last.
float clampedAt(const std::vector<float>& data, std::int64_t i)
{
    return data.empty() ? 0.0f : data[static_cast<std::size_t>(std::clamp<std::int64_t>(i, 0, data.size() - 1))];
}

} // namespace

std::vector<float> ZEVORoomAnalyzer::squaredIRDataForKey(const std::string& key) const
{
    const ZEVORoomCalculator* c = calculatorFor(key);
    if (!c)
        return {};
    std::vector<float> out(c->IRData());
    for (float& v : out)
        v *= v;
    return out;
}

std::vector<float> ZEVORoomAnalyzer::normalizedIRDataForKey(const std::string& key) const
{
    const ZEVORoomCalculator* c = calculatorFor(key);
    if (!c)
        return {};
    const float scale = magnitudeScale(*c);
    std::vector<float> out(c->IRData());
    for (float& v : out)
        v *= scale;
    return out;
}

// Scales first and squares afterwards, so the largest result is the square of 1. For an unknown
// key the vector arrives empty and the loop does nothing.
std::vector<float> ZEVORoomAnalyzer::normalizedSquaredIRDataForKey(const std::string& key) const
{
    std::vector<float> out = normalizedIRDataForKey(key);
    for (float& v : out)
        v *= v;
    return out;
}

const std::vector<float>* ZEVORoomAnalyzer::DecayCurveDataForKey(const std::string& key) const
{
    const ZEVORoomCalculator* c = calculatorFor(key);
    return c ? &c->DecayData() : nullptr;
}

// The length is the calculator's right integration limit, in samples at the band's own rate, not
// the size of its decay data.
std::int64_t ZEVORoomAnalyzer::decayCurveLengthForKey(const std::string& key) const
{
    const ZEVORoomCalculator* c = calculatorFor(key);
    return c ? c->DecayIntegralRightIndex() : 0;
}

std::vector<float> ZEVORoomAnalyzer::normalizedDecayCurveDataForKey(const std::string& key) const
{
    const ZEVORoomCalculator* c = calculatorFor(key);
    if (!c)
        return {};
    const float scale = decayScale(*c);
    std::vector<float> out(c->DecayData());
    for (float& v : out)
        v *= scale;
    return out;
}

float ZEVORoomAnalyzer::squaredIRValueForKey(const std::string& key, std::int64_t index, bool normalized) const
{
    const ZEVORoomCalculator* c = calculatorFor(key);
    if (!c)
        return 0.0f;
    // Scaling comes before squaring, as in normalizedSquaredIRDataForKey(). Squaring first and
    // scaling by the squared factor could round differently, and the single value would no longer
    // equal the vector's.
    float v = clampedAt(c->IRData(), index);
    if (normalized)
        v *= magnitudeScale(*c);
    return v * v;
}

float ZEVORoomAnalyzer::decayCurveValueForKey(const std::string& key, std::int64_t index, bool normalized) const
{
    const ZEVORoomCalculator* c = calculatorFor(key);
    if (!c)
        return 0.0f;
    const float v = clampedAt(c->DecayData(), index);
    return normalized ? v * decayScale(*c) : v;
}

std::int64_t ZEVORoomAnalyzer::dataDecimationFactorForKey(const std::string& key) const
{
    // The ratio of the sample periods is the divisor: a band running at 12 kHz under a 48 kHz
    // response gives 4. Rounding is needed because a quotient a hair below 4 would otherwise be
    // cut to 3.
    if (const ZEVORoomCalculator* c = calculatorFor(key))
        return std::llround(c->samplePeriod() / samplePeriod_);
    const auto& keys = currentBandKeys();
    const auto it = std::find(keys.begin(), keys.end(), key);
    // An unknown key and the full bandwidth both answer 1, meaning no decimation.
    if (it == keys.end() || it == keys.begin())
        return 1;
    // Bands are counted without the full bandwidth, so keys[1] is band 0. Each halving doubles the
    // divisor: three halvings give 1 << 3 = 8.
    const int band = int(it - keys.begin()) - 1;
    return std::int64_t(1) << decimationsForBand(filterBandwidth_ == 1, 1, band);
}

std::vector<float> ZEVORoomAnalyzer::octaveBandDataForParameter(const std::string& parameter) const
{
    const auto& keys = currentBandKeys();
    std::vector<float> out;
    out.reserve(keys.size() - 1);
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const ZEVORoomCalculator* c = calculatorFor(keys[i]);
        // The −1 keeps the place of a band that has no valid value, so element i - 1 still belongs
        // to keys[i].
        out.push_back(c && c->parameterIsValid(parameter) ? c->valueForParameter(parameter) : -1.0f);
    }
    return out;
}

namespace {

// The lowest band replaces the start value whenever it is valid; each
// further band only when strictly better. Answers the winner's position.
template <typename Better>
std::int64_t extremeBand(const ZEVORoomAnalyzer& engine, const std::string& parameter, float& value, Better better)
{
    const auto& keys = engine.currentBandKeys();
    std::int64_t index = 0;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const ZEVORoomCalculator* c = engine.roomCalculationForKey(keys[i]);
        if (!c || !c->parameterIsValid(parameter))
            continue;
        const float v = c->valueForParameter(parameter);
        // Strict comparison lets the lower band win a tie: 0.4, 0.9, 0.9 has its peak at index 1.
        // If the lowest band is not valid, the first valid one has to beat the caller's start
        // value, which is why that value is so extreme.
        if (i == 1 || better(v, value)) {
            value = v;
            index = std::int64_t(i) - 1;
        }
    }
    // Also 0 when no band is valid, so the index alone does not show that a peak exists.
    return index;
}

} // namespace

float ZEVORoomAnalyzer::peakValueForParameter(const std::string& parameter) const
{
    // This start value is returned as it is when no band is valid.
    float value = -1e26f;
    extremeBand(*this, parameter, value, [](float v, float best) { return v > best; });
    return value;
}

float ZEVORoomAnalyzer::minimumValueForParameter(const std::string& parameter) const
{
    float value = 1e26f;
    extremeBand(*this, parameter, value, [](float v, float best) { return v < best; });
    return value;
}

// The index leaves out the full bandwidth, so it fits the vector from octaveBandDataForParameter()
// directly.
std::int64_t ZEVORoomAnalyzer::peakValueIndexForParameter(const std::string& parameter) const
{
    float value = -1e26f;
    return extremeBand(*this, parameter, value, [](float v, float best) { return v > best; });
}

const std::vector<std::string>& ZEVORoomAnalyzer::rangeKeys(Range range) const
{
    // The trailing blank in keys such as "125 " belongs to the key and must match the band table
    // exactly. The three lists stand in the order of the Range values, because the enum is used as
    // the index below.
    static const std::vector<std::string> octave[3] = {{"125 ", "250 "}, {"500 ", "1 k"}, {"2 k", "4 k"}};
    static const std::vector<std::string> third[3] = {{"100 ", "125 ", "160 ", "200 ", "250 ", "315 "},
                                                      {"400 ", "500 ", "630 ", "800 ", "1 k", "1.25 k"},
                                                      {"1.6 k", "2 k", "2.5 k", "3.15 k", "4 k", "5 k"}};
    return (filterBandwidth_ == 1 ? third : octave)[int(range)];
}

bool ZEVORoomAnalyzer::rangeValueIsValid(Range range, const std::string& parameter) const
{
    for (const std::string& key : rangeKeys(range)) {
        const ZEVORoomCalculator* c = calculatorFor(key);
        if (!c || !c->parameterIsValid(parameter))
            return false;
    }
    return true;
}

float ZEVORoomAnalyzer::rangeValue(Range range, const std::string& parameter) const
{
    // This check also protects the lines below, which use calculatorFor() without a null test: a
    // valid range has a calculator for each of its keys.
    if (!rangeValueIsValid(range, parameter))
        return 0.0f;
    const auto& keys = rangeKeys(range);
    // Octave ranges have two bands and third-octave ranges six. Two octave values of 0.5 and 0.7
    // give 0.6.
    if (keys.size() == 2)
        return (calculatorFor(keys[0])->valueForParameter(parameter)
                + calculatorFor(keys[1])->valueForParameter(parameter))
            * 0.5f;
    float sum = 0.0f;
    for (const std::string& key : keys)
        sum += calculatorFor(key)->valueForParameter(parameter);
    return sum / float(keys.size());
}

std::string ZEVORoomAnalyzer::formattedRangeValue(Range range, const std::string& parameter, bool withUnits) const
{
    const auto* info = parameterForKey(parameter);
    // The null test comes first because info is used below; a name that is not in the parameter
    // table ends here as "N/A".
    if (!info || !rangeValueIsValid(range, parameter))
        return "N/A";
    return formatParameter(info->parameter, rangeValue(range, parameter), withUnits, false);
}

float ZEVORoomAnalyzer::timeValueAtIndex(std::int64_t index) const
{
    // An empty response would make the last index −1; raising it to 0 keeps the clamp's bounds in
    // order and gives time 0. At 48 kHz, index 480 gives 0.01 s.
    const std::int64_t last = std::max<std::int64_t>(numberOfIRSamples() - 1, 0);
    return float(double(std::clamp<std::int64_t>(index, 0, last)) * samplePeriod_);
}

float ZEVORoomAnalyzer::lastTimeValue() const { return float(double(numberOfIRSamples() - 1) * samplePeriod_); }

float ZEVORoomAnalyzer::responseValueAtIndex(std::int64_t index) const
{
    const std::int64_t n = numberOfIRSamples();
    // Returns before the clamp, whose upper bound would be −1 for an empty response.
    if (n == 0)
        return 0.0f;
    return roomResponse_.responseData().samples()[std::clamp<std::int64_t>(index, 0, n - 1)];
}

float ZEVORoomAnalyzer::maxResponseValue() const
{
    // Read from the full-bandwidth calculator, not searched for in the samples, so the answer is 0
    // while that calculator does not exist.
    const ZEVORoomCalculator* c = calculatorFor(kFullBandwidth);
    return c ? c->IRMaxValue() : 0.0f;
}

float ZEVORoomAnalyzer::minResponseValue() const
{
    const ZEVORoomCalculator* c = calculatorFor(kFullBandwidth);
    return c ? c->IRMinValue() : 0.0f;
}
