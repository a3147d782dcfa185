#pragma once
// What the window tests read of a spectrum channel, in a unit of its own:
// the channel's header and the device set-up's header cannot share one.

#include <cstdint>

class ZEVODataChannel;
class ZEVOFFTDataChannel;

namespace ffttest {

ZEVOFFTDataChannel* asFFT(ZEVODataChannel* channel);
std::uint32_t peakLine(const ZEVOFFTDataChannel* channel);
// The averaged amplitude of a line.
float lineAmplitude(const ZEVOFFTDataChannel* channel, std::uint32_t line);
std::uint32_t fftLength(const ZEVOFFTDataChannel* channel);
std::uint32_t windowingSelection(const ZEVOFFTDataChannel* channel);
float overlapPercentage(const ZEVOFFTDataChannel* channel);
std::uint32_t numberOfAverages(const ZEVOFFTDataChannel* channel);
std::uint32_t currentAverageCount(const ZEVOFFTDataChannel* channel);
bool guardbanding(const ZEVOFFTDataChannel* channel);
std::uint64_t analysedBlockCount(const ZEVOFFTDataChannel* channel);
// Shared with the base class, reached through the channel.
ZEVODataChannel* base(ZEVOFFTDataChannel* channel);

} // namespace ffttest
