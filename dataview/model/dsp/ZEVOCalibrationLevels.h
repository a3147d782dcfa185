#pragma once
// The arithmetic of the calibration windows: a smoothed mean square with a
// time constant of 8192 samples, the block peak, and the sensitivities a
// known reference level gives against a measured level. Real-time safe: no
// allocation, no locks.

#include <optional>

namespace ZEVOCalibrationLevels {

// m <- m (1 - 2^-13) + x^2 2^-13 for every sample, in double precision.
double updateMeanSquare(double meanSquare, const float* data, int length, int stride);
// Largest absolute sample; 0 for an empty block.
float peakValue(const float* data, int length, int stride);

// A level a user typed: only a finite value above 0 can calibrate.
bool isUsableLevel(double level);

// Volts per full scale: the reference RMS voltage over the measured RMS of
// the input; none when either cannot calibrate.
std::optional<double> inputSensitivity(double referenceVoltsRMS, double inputMeanSquare);
// Volts per full scale of an output: the measured RMS voltage over the
// tone's RMS in full scale.
std::optional<double> outputSensitivity(double measuredVoltsRMS, double toneRMS);

// Pascal of a level in dB SPL (re 20 uPa).
double pascalFromSPL(double dB);
// dB SPL of a level in pascal.
double splFromPascal(double pascal);
// A channel's transducer sensitivity in full scale (or volts) per unit: the
// device's sensitivity divided by reference over measured RMS.
std::optional<double> channelSensitivity(double deviceSensitivity, double reference, double measuredRMS);

} // namespace ZEVOCalibrationLevels
