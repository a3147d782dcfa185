/*
 * Gives the window tests plain functions over a spectrum channel, so that they can hold it as an
 * incomplete type. Most calls forward to one accessor; the others convert between the channel and
 * its base class, read one line with a bounds check, set the scale selections or gather settings
 * into a list. Apart from the two conversions, each function dereferences its pointer, so it must
 * not be null.
 */
#include "FFTChannelProbe.h"

#include "ZEVOFFTDataChannel.h"

namespace ffttest {

// A channel of another kind, or a null one, comes back as null, so a test has to check the result
// before passing it on.
ZEVOFFTDataChannel* asFFT(ZEVODataChannel* channel) { return dynamic_cast<ZEVOFFTDataChannel*>(channel); }
std::uint32_t peakLine(const ZEVOFFTDataChannel* channel) { return channel->spectrumMaxValueIndex(); }
float lineAmplitude(const ZEVOFFTDataChannel* channel, std::uint32_t line)
{
    const std::vector<float> lines = channel->averagedSpectrum();
    return line < lines.size() ? lines[line] : 0.0f;
}
std::uint32_t fftLength(const ZEVOFFTDataChannel* channel) { return channel->fftLength(); }
std::uint32_t windowingSelection(const ZEVOFFTDataChannel* channel) { return channel->windowingSelection(); }
float overlapPercentage(const ZEVOFFTDataChannel* channel) { return channel->overlapPercentage(); }
std::uint32_t numberOfAverages(const ZEVOFFTDataChannel* channel) { return channel->numberOfAverages(); }
std::uint32_t currentAverageCount(const ZEVOFFTDataChannel* channel) { return channel->currentAverageCount(); }
bool guardbanding(const ZEVOFFTDataChannel* channel) { return channel->guardbanding(); }
std::uint64_t analysedBlockCount(const ZEVOFFTDataChannel* channel) { return channel->analysedBlockCount(); }
// The conversion needs the complete class, which callers with only the forward declaration lack.
ZEVODataChannel* base(ZEVOFFTDataChannel* channel) { return channel; }

// Sets the selections of all three scales, whichever is in use, without setting the scale type.
void setScaleSteps(ZEVOFFTDataChannel* channel, std::uint64_t linear, std::uint64_t logarithmic, std::uint64_t decibel)
{
    channel->setVerticalScaleSelection(linear);
    channel->setVerticalScaleLogSelection(logarithmic);
    channel->setVerticalScaledBSelection(decibel);
}

// The order is fixed, so two lists can be compared pair by pair. Flags become 0 or 1, and integers
// stay exact up to 2^53.
std::vector<std::pair<std::string, double>> keptSettings(ZEVOFFTDataChannel* channel)
{
    return {
        {"autoScale", channel->autoScale()},
        {"verticalScaleSelection", double(channel->verticalScaleSelection())},
        {"verticalScaleLogSelection", double(channel->verticalScaleLogSelection())},
        {"verticalScaledBSelection", double(channel->verticalScaledBSelection())},
        {"verticalScaleType", channel->verticalScaleType()},
        {"verticalOffset", channel->storedVerticalOffset()},
        {"levelType", channel->levelType()},
        {"horizontalScaleType", channel->horizontalScaleType()},
        {"drawChannel", channel->drawChannel()},
        {"freezeDisplay", channel->freezeDisplay()},
        {"frequencySpanSelection", channel->frequencySpanSelection()},
        {"fftLength", channel->fftLength()},
        {"visibleSpectralLines", double(channel->numberOfVisibleSpectralLines())},
        {"frequencyWeightingSelection", channel->frequencyWeightingSelection()},
        {"antialiasing", channel->antialiasing()},
        {"guardbanding", channel->guardbanding()},
        {"windowingSelection", channel->windowingSelection()},
        {"averagingSelection", channel->averagingSelection()},
        {"numberOfAverages", channel->numberOfAverages()},
        {"currentAverageCount", channel->currentAverageCount()},
        {"overlapPercentage", channel->overlapPercentage()},
        {"frequencyResolution", channel->frequencyResolution()},
        {"dBMultiplier", channel->dBMultiplier()},
        {"triggerIndex", double(channel->triggerIndex())},
    };
}

std::vector<float> spectrum(const ZEVOFFTDataChannel* channel) { return channel->averagedSpectrum(); }

} // namespace ffttest
