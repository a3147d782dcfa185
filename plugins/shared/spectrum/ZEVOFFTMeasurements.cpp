/*
 * Forwards each request to the channel. THD and THD+N then pass through the read-out's conversion
 * functions, so both places show the same figures, while SNR is returned unconverted.
 */
#include "ZEVOFFTMeasurements.h"

#include "ZEVOFFTDataChannel.h"
#include "ZEVOMeasurementReadout.h"

namespace ZEVOFFTMeasurements {

double THDdB(const ZEVOFFTDataChannel& channel, std::uint32_t line, std::int32_t harmonics)
{
    return ZEVOTHDdB(channel.THD(line, harmonics));
}

double THDNdB(const ZEVOFFTDataChannel& channel, std::uint32_t line) { return ZEVOTHDNdB(channel.THDN(line)); }

double SNRdB(const ZEVOFFTDataChannel& channel, std::uint32_t line, std::int32_t harmonics)
{
    return channel.SNR(line, harmonics);
}

} // namespace ZEVOFFTMeasurements
