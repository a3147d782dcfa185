#include "FFTChannelProbe.h"

#include "ZEVOFFTDataChannel.h"

namespace ffttest {

ZEVOFFTDataChannel* asFFT(ZEVODataChannel* channel)
{
    return dynamic_cast<ZEVOFFTDataChannel*>(channel);
}
std::uint32_t peakLine(const ZEVOFFTDataChannel* channel)
{
    return channel->spectrumMaxValueIndex();
}
float lineAmplitude(const ZEVOFFTDataChannel* channel, std::uint32_t line)
{
    return channel->functionResultBuffer()[line];
}
std::uint32_t fftLength(const ZEVOFFTDataChannel* channel)
{
    return channel->fftLength();
}
std::uint32_t windowingSelection(const ZEVOFFTDataChannel* channel)
{
    return channel->windowingSelection();
}
float overlapPercentage(const ZEVOFFTDataChannel* channel)
{
    return channel->overlapPercentage();
}
std::uint32_t numberOfAverages(const ZEVOFFTDataChannel* channel)
{
    return channel->numberOfAverages();
}
std::uint32_t currentAverageCount(const ZEVOFFTDataChannel* channel)
{
    return channel->currentAverageCount();
}
bool guardbanding(const ZEVOFFTDataChannel* channel)
{
    return channel->guardbanding();
}
std::uint64_t analysedBlockCount(const ZEVOFFTDataChannel* channel)
{
    return channel->analysedBlockCount();
}
ZEVODataChannel* base(ZEVOFFTDataChannel* channel)
{
    return channel;
}

} // namespace ffttest
