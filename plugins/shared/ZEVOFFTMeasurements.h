#pragma once
// The measurements at a spectral line that the FFT family reads out and
// scripts read, in dB: THD from the channel's amplitude percentage
// (20·log10), THD+N from its power percentage (10·log10), SNR as the
// channel gives it. Main thread (the channel takes its own lock).

#include <cstdint>

class ZEVOFFTDataChannel;

namespace ZEVOFFTMeasurements {

double THDdB(const ZEVOFFTDataChannel& channel, std::uint32_t line, std::int32_t harmonics);
double THDNdB(const ZEVOFFTDataChannel& channel, std::uint32_t line);
double SNRdB(const ZEVOFFTDataChannel& channel, std::uint32_t line, std::int32_t harmonics);

// The conversions alone: an amplitude and a power percentage in dB.
double amplitudePercentIndB(double percent);
double powerPercentIndB(double percent);

} // namespace ZEVOFFTMeasurements
