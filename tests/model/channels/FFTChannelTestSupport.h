#pragma once
// Signals, a recording tool window and channel set-ups shared by the FFT
// channel tests.

#include "ZEVODataChannelClient.h"
#include "ZEVOFFTDataChannel.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace ffttest {

constexpr double pi = 3.141592653589793238462643383279502884;

inline double dB(double ratio) { return 20.0 * std::log10(ratio); }

inline void add(std::vector<float>& to, const std::vector<float>& what)
{
    for (std::size_t i = 0; i < to.size() && i < what.size(); ++i)
        to[i] += what[i];
}

// Feeds x in blocks of the given lengths (the last repeating), stride 1.
inline void feed(ZEVOFFTDataChannel& channel, const std::vector<float>& x, const std::vector<int>& lengths)
{
    std::size_t at = 0;
    std::size_t k = 0;
    while (at < x.size()) {
        const int want = lengths[std::min(k, lengths.size() - 1)];
        const int n = static_cast<int>(std::min<std::size_t>(want, x.size() - at));
        channel.addData(x.data() + at, n, 1);
        at += n;
        ++k;
    }
}

// The spectrum bins 0 … N / 2.
inline std::vector<float> spectrum(const ZEVOFFTDataChannel& channel)
{
    const float* R = channel.functionResultBuffer();
    return std::vector<float>(R, R + channel.dataBufferLength() / 2 + 1);
}

// A tool window that records what the channel tells it, in order:
// 'D' data ready, 'U' instrument changed, 'A' averaging complete.
class RecordingWindow : public ZEVODataChannelClient {
public:
    std::string events;
    int displays = 0;
    int instrumentUpdates = 0;
    int averagingCompletes = 0;
    // Average count and spectrum value at watchBin at each "averaging
    // complete".
    std::uint32_t watchBin = 0;
    std::vector<std::uint32_t> countsAtComplete;
    std::vector<float> valuesAtComplete;

    void dataIsReadyForDisplay(ZEVODataChannel*) override
    {
        ++displays;
        events += 'D';
    }
    void updateInstrumentChannel(ZEVODataChannel* channel) override
    {
        ++instrumentUpdates;
        events += 'U';
        last = dynamic_cast<ZEVOFFTDataChannel*>(channel);
    }
    void incAveragingComplete() override
    {
        ++averagingCompletes;
        events += 'A';
        if (last) {
            countsAtComplete.push_back(last->currentAverageCount());
            valuesAtComplete.push_back(last->functionResultBuffer()[watchBin]);
        }
    }
    void removeCapturedDataChannel(ZEVODataChannel*) override {}
    std::string plugInPreferredName() const override { return "FFT Analyzer"; }
    std::string moduleName() const override { return "FFT Analyzer 1"; }

private:
    ZEVOFFTDataChannel* last = nullptr;
};

// A live channel at rate with FFT length N, no overlap, no averaging, the
// uniform window and no source: the plainest spectrum of each block.
inline void configure(ZEVOFFTDataChannel& channel, double rate, std::int64_t N)
{
    channel.setChannelSampleRate(rate);
    channel.setFftLength(N);
    channel.setAveragingSelection(0);
    channel.setWindowingSelection(0);
    channel.setAutoScale(ZEVODataChannel::AutoScaleOff);
}

} // namespace ffttest
