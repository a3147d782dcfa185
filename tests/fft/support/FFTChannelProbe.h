#pragma once
// What the window tests read of a spectrum channel, in a unit of its own:
// the channel's header and the device set-up's header cannot share one.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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

// The steps per division of the linear, logarithmic and dB scales.
void setScaleSteps(ZEVOFFTDataChannel* channel, std::uint64_t linear, std::uint64_t logarithmic, std::uint64_t decibel);
// What a project keeps of a channel besides its spectrum: its display and
// analysis settings, by name, as numbers.
std::vector<std::pair<std::string, double>> keptSettings(ZEVOFFTDataChannel* channel);
// Bins 0 ... N / 2 of the averaged spectrum.
std::vector<float> spectrum(const ZEVOFFTDataChannel* channel);

} // namespace ffttest
