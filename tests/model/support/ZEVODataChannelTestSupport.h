#pragma once
// Doubles and helpers for the data channel and trigger tests: a tool window
// that records the callbacks it gets, a device object with a fixed rate and
// buffer size, and feeding a signal in given block lengths.

#include "DefaultsStorage.h"
#include "UserDefaults.h"
#include "ZEVODataChannel.h"
#include "ZEVODataChannelClient.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelOwner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace chantest {

inline void useMemoryDefaults()
{
    tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>());
}

// What the window saw at one dataIsReadyForDisplay call.
struct DisplayCall {
    std::int32_t shownCount = 0; // lastNumberOfSamplesInDisplayBuffer
    std::int32_t displayCount = 0; // numberOfSamplesInDisplayBuffer
    bool partial = false;
    std::vector<float> y; // the first displayCount Y values (from index 0)
    float positivePeak = 0, negativePeak = 0, rms = 0, mean = 0, variance = 0;
};

class RecordingWindow : public ZEVODataChannelClient {
public:
    std::vector<DisplayCall> displays;
    int instrumentUpdates = 0;
    int averagingCompletes = 0;
    std::vector<ZEVODataChannel*> removed;
    // Called from removeCapturedDataChannel, as a window freeing the channel.
    std::function<void(ZEVODataChannel*)> onRemove;
    bool keepY = true;

    void dataIsReadyForDisplay(ZEVODataChannel* channel) override
    {
        DisplayCall call;
        call.shownCount = channel->lastNumberOfSamplesInDisplayBuffer();
        call.displayCount = channel->numberOfSamplesInDisplayBuffer();
        call.partial = channel->partialPlot();
        if (keepY) {
            const float* y0 = channel->displayYData() - channel->displayBufferOffset();
            call.y.assign(y0, y0 + call.displayCount);
        }
        call.positivePeak = channel->positivePeakLevel();
        call.negativePeak = channel->negativePeakLevel();
        call.rms = channel->rmsLevel();
        call.mean = channel->mean();
        call.variance = channel->variance();
        displays.push_back(std::move(call));
    }
    void updateInstrumentChannel(ZEVODataChannel*) override { ++instrumentUpdates; }
    void incAveragingComplete() override { ++averagingCompletes; }
    void removeCapturedDataChannel(ZEVODataChannel* channel) override
    {
        removed.push_back(channel);
        if (onRemove)
            onRemove(channel);
    }
    std::string plugInPreferredName() const override { return "Oscilloscope"; }
    std::string moduleName() const override { return "Oscilloscope 1"; }

    // Display calls of complete blocks only.
    std::vector<DisplayCall> completeBlocks(std::int32_t N) const
    {
        std::vector<DisplayCall> out;
        std::copy_if(displays.begin(), displays.end(), std::back_inserter(out),
                     [N](const DisplayCall& c) { return c.displayCount == N && !c.partial; });
        return out;
    }
};

// A device as its channels see it.
class FixedDevice : public ZEVODeviceChannelOwner {
public:
    double rate = 48000.0;
    std::uint32_t bufferSize = 512;
    double inputSensitivity = 1.0;
    std::string unitLabel = "V";

    std::uint32_t deviceID() const override { return 41; }
    std::string deviceUID() const override { return "FixedDeviceUID"; }
    std::string deviceName() const override { return "Fixed Device"; }
    double nominalSampleRate() override { return rate; }
    std::uint32_t deviceIOBufferSize() override { return bufferSize; }
    std::string deviceUnitLabel() const override { return unitLabel; }
    void setDeviceUnitLabel(const std::string& label) override { unitLabel = label; }
    double sensitivityForInput(bool input) const override { return input ? inputSensitivity : 1.0; }
    std::uint32_t numInputChannels() const override { return 0; }
    std::uint32_t numOutputChannels() const override { return 0; }
    ZEVODeviceChannel* getChannelAtIndex(std::uint32_t, bool) const override { return nullptr; }
    bool hasVolumeControl(std::uint32_t, std::uint32_t, std::uint32_t) const override { return false; }
    bool volumeControlIsSettable(std::uint32_t, std::uint32_t, std::uint32_t) const override { return false; }
    float volumeControlScalarValue(std::uint32_t, std::uint32_t, std::uint32_t) const override { return 0; }
    float volumeControlDecibelValue(std::uint32_t, std::uint32_t, std::uint32_t) const override { return 0; }
    void setVolumeControlScalarValue(std::uint32_t, std::uint32_t, std::uint32_t, float) override {}
    void setVolumeControlDecibelValue(std::uint32_t, std::uint32_t, std::uint32_t, float) override {}
};

// A live channel at rate with a horizontal step, and no device source.
inline void configure(ZEVODataChannel& channel, double rate, std::uint32_t horizontalSelection,
                      std::uint32_t minimumLength = 0)
{
    channel.setMinDataBufferLength(minimumLength);
    channel.setHorizontalScaleSelection(horizontalSelection);
    channel.setChannelSampleRate(rate);
}

// Feeds signal in consecutive blocks of the given lengths (the last length
// repeats until the signal ends), with stride 1.
inline void feed(ZEVODataChannel& channel, const std::vector<float>& signal, const std::vector<int>& lengths)
{
    std::size_t at = 0;
    std::size_t k = 0;
    while (at < signal.size()) {
        const int n =
            static_cast<int>(std::min<std::size_t>(lengths[std::min(k, lengths.size() - 1)], signal.size() - at));
        channel.addData(signal.data() + at, n, 1);
        at += n;
        ++k;
    }
}

} // namespace chantest
