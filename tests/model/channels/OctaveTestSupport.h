#pragma once
// Channel set-ups and signals shared by the octave-band channel tests.

#include "SLMTestSupport.h"
#include "ZEVOOctaveDataChannel.h"

#include <cmath>
#include <vector>

namespace octavetest {

struct Rate {
    double fs;
    uint32_t selection;
};
inline constexpr Rate rates[] = {{44100.0, 1}, {48000.0, 2}, {96000.0, 4}, {192000.0, 6}};

// A channel in pascals, 1 Pa per full scale, flat, Fast, with its bank.
inline void configure(ZEVOOctaveDataChannel& c, uint32_t bandwidth, bool extended, Rate rate = {48000.0, 2},
                      uint32_t blockLength = 4096)
{
    c.setChannelUnitLabel("Pa");
    c.setChannelSensitivity(1.0);
    c.setDataBufferLength(blockLength);
    c.setChannelSampleRate(rate.fs);
    c.setValidSampleRateSelection(rate.selection);
    c.setComputeExtendedLowFrequencies(extended);
    c.setBandwidth(bandwidth);
    c.configureBandPassFilters();
    c.reset();
}

// The exact base-2 centre of a band: 1000 Hz is extended octave band 10 and
// extended third-octave band 31.
inline double exactCentre(uint32_t bandwidth, bool extended, uint32_t band)
{
    if (bandwidth == 0)
        return 1000.0 * std::pow(2.0, static_cast<double>(band) + (extended ? 0.0 : 5.0) - 10.0);
    return 1000.0 * std::pow(2.0, (static_cast<double>(band) + (extended ? 0.0 : 14.0) - 31.0) / 3.0);
}

// A continuous sine handed out block by block.
class Tone {
public:
    Tone(double frequency, double fs, double amplitude) : step_(2.0 * slmtest::pi * frequency / fs), a_(amplitude) {}
    const std::vector<float>& next(size_t n)
    {
        block_.resize(n);
        for (size_t i = 0; i < n; ++i) {
            block_[i] = static_cast<float>(a_ * std::sin(phase_));
            phase_ = std::fmod(phase_ + step_, 2.0 * slmtest::pi);
        }
        return block_;
    }

private:
    double step_;
    double a_;
    double phase_ = 0.0;
    std::vector<float> block_;
};

} // namespace octavetest
