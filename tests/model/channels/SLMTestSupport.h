#pragma once
// Signals, a recording window and a channel set-up shared by the sound level
// channel tests.

#include "ZEVOLevelChannelClient.h"
#include "ZEVOSLMDataChannel.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace slmtest {

constexpr double pi = 3.141592653589793238462643383279502884;
constexpr double fs = 48000.0;
// (20 µPa)²
constexpr double pascalRef = 4.0000000000000007e-10;

inline double dB(double meanSquare) { return 10.0 * std::log10(meanSquare / pascalRef); }

// A channel in pascals, 1 Pa per full scale, at 48 kHz (rate selection 2).
inline void setUpPascalChannel(ZEVOSLMDataChannel& c, double rate = fs, uint32_t rateSelection = 2)
{
    c.setChannelUnitLabel("Pa");
    c.setChannelSensitivity(1.0);
    c.setChannelSampleRate(rate);
    c.setValidSampleRateSelection(rateSelection);
}

inline void feed(ZEVOSLMDataChannel& c, const std::vector<float>& x, size_t block)
{
    for (size_t at = 0; at < x.size(); at += block)
        c.addData(x.data() + at, static_cast<uint32_t>(std::min(block, x.size() - at)), 1);
}

// Records what the channel asks of its window. Reads the readings inside
// updateDisplay, as the level windows do: that call must come after the
// channel released its lock.
class RecordingWindow : public ZEVOLevelChannelClient {
public:
    void updateDisplay(ZEVOSLMDataChannel* channel) override
    {
        ++updates;
        lastUpdated = channel;
        lastReadings = channel->readings();
    }
    void removeCapturedDataChannel(ZEVOSLMDataChannel* channel) override { removed.push_back(channel); }
    std::string plugInPreferredName() const override { return "Sound Level Meter"; }
    std::string moduleName() const override { return "Meter 1"; }

    int updates = 0;
    ZEVOSLMDataChannel* lastUpdated = nullptr;
    ZEVOSLMDataChannel::Readings lastReadings {};
    std::vector<ZEVOSLMDataChannel*> removed;
};

} // namespace slmtest
