#pragma once
// A spectrogram channel bench shared by the channel's tests: 25.6 kHz,
// N = 256 (Δf = 100 Hz, one spectrum every 10 ms), uniform window, no
// overlap or average; blocks of constant level a, whose spectrum holds a
// at line 0 and nothing else, so every column says which block it is.

#include "FFTChannelTestSupport.h"
#include "ZEVOSpectrogramDataChannel.h"

#include <string>
#include <vector>

namespace spectest {

constexpr double rate = 25600.0;
constexpr int N = 256;
constexpr double hop = N / rate;

// The time scale that gives `columns` columns at this bench.
inline double timeScaleFor(int columns) { return (columns - 1) * hop; }

inline void configure(ZEVOSpectrogramDataChannel& channel, int columns)
{
    ffttest::configure(channel, rate, N);
    channel.setTimeScale(timeScaleFor(columns));
}

// One block of constant level per value, in order.
inline void feedLevels(ZEVOSpectrogramDataChannel& channel, const std::vector<float>& levels)
{
    std::vector<float> x(N);
    for (const float a : levels) {
        x.assign(N, a);
        channel.addData(x.data(), N, 1);
    }
}

// first, first + 1, … (count values).
inline std::vector<float> ramp(float first, int count)
{
    std::vector<float> out;
    for (int k = 0; k < count; ++k)
        out.push_back(first + float(k));
    return out;
}

// Line 0 of every held spectrum, oldest first.
inline std::vector<float> heldLevels(const ZEVOSpectrogramDataChannel& channel)
{
    std::vector<float> out;
    for (int t = 0; t < channel.numberOfSpectra(); ++t)
        out.push_back(channel.spectrumPointerForOffset(t)[0]);
    return out;
}

// A spectrogram window as the channel sees it: inside every notice it takes
// the pending display columns, keeping line 0 of each.
class DrainingWindow : public ffttest::RecordingWindow {
public:
    std::vector<float> drawn;
    void dataIsReadyForDisplay(ZEVODataChannel* channel) override
    {
        ffttest::RecordingWindow::dataIsReadyForDisplay(channel);
        auto* s = dynamic_cast<ZEVOSpectrogramDataChannel*>(channel);
        while (const float* column = s->nextSpectrumToPlot())
            drawn.push_back(column[0]);
    }
    std::string plugInPreferredName() const override { return "Spectrogram"; }
    std::string moduleName() const override { return "Spectrogram 1"; }
};

} // namespace spectest
