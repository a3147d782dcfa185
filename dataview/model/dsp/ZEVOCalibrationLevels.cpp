/*
 * Reduces blocks of samples to a running mean square or a peak, and divides a reference level by a
 * measured one to get a sensitivity. The caller carries the mean square from block to block, since
 * nothing is stored here. The sensitivity functions answer none rather than divide by a zero,
 * negative or non-finite level.
 */
#include "ZEVOCalibrationLevels.h"

#include <cmath>

namespace ZEVOCalibrationLevels {

namespace {
constexpr double kWeight = 1.0 / 8192.0;
constexpr double kReferencePascal = 2e-5;
} // namespace

double updateMeanSquare(double meanSquare, const float* data, int length, int stride)
{
    double m = meanSquare;
    for (int i = 0; i < length; ++i) {
        const double x = data[static_cast<long>(i) * stride];
        m = m * (1.0 - kWeight) + x * x * kWeight;
    }
    return m;
}

float peakValue(const float* data, int length, int stride)
{
    float peak = 0.0f;
    // fmax returns its other operand when one is NaN, so a NaN sample leaves the peak as it was.
    for (int i = 0; i < length; ++i)
        peak = std::fmax(peak, std::fabs(data[static_cast<long>(i) * stride]));
    return peak;
}

bool isUsableLevel(double level) { return std::isfinite(level) && level > 0.0; }

std::optional<double> inputSensitivity(double referenceVoltsRMS, double inputMeanSquare)
{
    if (!isUsableLevel(referenceVoltsRMS) || !isUsableLevel(inputMeanSquare))
        return std::nullopt;
    // The mean square is a power, hence the root: 1 V against 0.25 gives 1 / 0.5 = 2 V per full
    // scale.
    return referenceVoltsRMS / std::sqrt(inputMeanSquare);
}

std::optional<double> outputSensitivity(double measuredVoltsRMS, double toneRMS)
{
    if (!isUsableLevel(measuredVoltsRMS) || !isUsableLevel(toneRMS))
        return std::nullopt;
    return measuredVoltsRMS / toneRMS;
}

double pascalFromSPL(double dB) { return std::pow(10.0, dB * 0.05) * kReferencePascal; }

double splFromPascal(double pascal) { return 20.0 * std::log10(pascal / kReferencePascal); }

std::optional<double> channelSensitivity(double deviceSensitivity, double reference, double measuredRMS)
{
    if (!isUsableLevel(reference) || !isUsableLevel(measuredRMS) || !std::isfinite(deviceSensitivity))
        return std::nullopt;
    // With a device sensitivity of 2, a reference of 1 and a measured 0.5, this is 2 / (1 / 0.5) =
    // 1.
    return deviceSensitivity / (reference / measuredRMS);
}

} // namespace ZEVOCalibrationLevels
