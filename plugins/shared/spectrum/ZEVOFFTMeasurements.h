#pragma once
// The measurements at a spectral line that the FFT family reads out and
// scripts read, in dB: THD and THD+N converted as the read-out's dB lines
// convert them, SNR as the channel gives it. Main thread (the channel takes its own lock).

#include <cstdint>

class ZEVOFFTDataChannel;

namespace ZEVOFFTMeasurements {

double THDdB(const ZEVOFFTDataChannel& channel, std::uint32_t line, std::int32_t harmonics);
double THDNdB(const ZEVOFFTDataChannel& channel, std::uint32_t line);
double SNRdB(const ZEVOFFTDataChannel& channel, std::uint32_t line, std::int32_t harmonics);

} // namespace ZEVOFFTMeasurements
