/*
 * Converts samples to trace values, maps a trace range back to axis units, and supplies X
 * positions and scroller steps, all without shared state. Given the same m and r,
 * verticalAxisRange undoes convertSamples: scale 1 leads back to y, scale 3 to y².
 */
#include "ZEVOPlotViewArithmetic.h"

#include <cmath>

bool ZEVOPlotViewArithmetic::convertsSamples(unsigned scale) { return scale <= PowerDecibelScale; }

void ZEVOPlotViewArithmetic::convertSamples(unsigned scale, float m, float r, const float* in, float* out,
                                            std::size_t n)
{
    // A null buffer or a scale above 4 leaves the output untouched.
    if (!in || !out || !convertsSamples(scale))
        return;
    for (std::size_t i = 0; i < n; ++i) {
        const float y = in[i];
        if (scale == Linear) {
            out[i] = y;
        } else if (y == 0.0f) {
            // log10(0) is minus infinity, so zero gets a finite floor instead.
            out[i] = kSilence;
        } else if (scale <= DecibelScale) {
            out[i] = static_cast<float>(m * std::log10(double(y / r)));
        } else {
            out[i] = static_cast<float>(m * std::log10(double(y * y / r / r)));
        }
    }
}

ZEVOPlotViewArithmetic::AxisRange ZEVOPlotViewArithmetic::verticalAxisRange(unsigned scale, float m, float r,
                                                                            float yMin, float yMax)
{
    // With m = 20 and r = 1, -40 … 0 dB becomes 0.01 … 1. Scales 2 and 4 fall through and keep
    // their decibel limits.
    if (scale == Decibels)
        return {static_cast<float>(r * std::pow(10.0, double(yMin) / m)),
                static_cast<float>(r * std::pow(10.0, double(yMax) / m))};
    if (scale == PowerDecibels)
        return {static_cast<float>(r * r * std::pow(10.0, double(yMin) / m)),
                static_cast<float>(r * r * std::pow(10.0, double(yMax) / m))};
    return {yMin, yMax};
}

std::vector<float> ZEVOPlotViewArithmetic::bandCentres(std::size_t n)
{
    std::vector<float> x(n);
    if (n == 0)
        return x;
    // Four records give 0.125, 0.375, 0.625 and 0.875.
    const auto band = static_cast<float>(1.0 / double(n));
    for (std::size_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(i) * band + 0.5f * band;
    return x;
}

double ZEVOPlotViewArithmetic::scrollerValueAfter(ScrollerPart part, double v)
{
    switch (part) {
    // From 0.995 a full step would pass 1, so the result is exactly 1.
    case ScrollerPart::IncrementLine: return v <= 0.99 ? v + 0.01 : 1.0;
    case ScrollerPart::DecrementLine: return v >= 0.01 ? v - 0.01 : 0.0;
    case ScrollerPart::IncrementPage: return v <= 0.9 ? v + 0.1 : 1.0;
    case ScrollerPart::DecrementPage: return v >= 0.1 ? v - 0.1 : 0.0;
    case ScrollerPart::Knob: break;
    }
    return v;
}
