/*
 * Turns a channel's percentage readings at a spectral line into dB, passing its SNR through
 * unchanged.
 */
#include "ZEVOFFTMeasurements.h"

#include "ZEVOFFTDataChannel.h"

#include <cmath>

namespace ZEVOFFTMeasurements {

// 1 percent gives -40 dB here and -20 dB as power; 0 percent gives minus infinity and a negative
// one NaN.
double amplitudePercentIndB(double percent) { return 20.0 * std::log10(percent / 100.0); }

double powerPercentIndB(double percent) { return 10.0 * std::log10(percent / 100.0); }

double THDdB(const ZEVOFFTDataChannel& channel, std::uint32_t line, std::int32_t harmonics)
{
    return amplitudePercentIndB(channel.THD(line, harmonics));
}

double THDNdB(const ZEVOFFTDataChannel& channel, std::uint32_t line)
{
    return powerPercentIndB(channel.THDN(line));
}

double SNRdB(const ZEVOFFTDataChannel& channel, std::uint32_t line, std::int32_t harmonics)
{
    return channel.SNR(line, harmonics);
}

} // namespace ZEVOFFTMeasurements
