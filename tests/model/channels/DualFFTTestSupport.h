#pragma once
// Signal pairs, a configured dual-channel channel and the scipy reference
// runner shared by the dual-channel FFT tests.

#include "ShellCommand.h"
#include "TestSignals.h"
#include "ZEVODataChannelClient.h"
#include "ZEVODualFFTDataChannel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace dualtest {

constexpr double pi = 3.141592653589793238462643383279502884;
constexpr double rate = 48000.0;

// One period of noise of N samples, repeated: every FFT block sees the same
// periodic signal, so a filter between the inputs acts circularly.
inline std::vector<float> periodicNoise(std::uint32_t N, std::size_t periods, unsigned seed)
{
    const std::vector<float> one = tsl::test::gaussianNoise(N, 1.0, seed);
    std::vector<float> x;
    for (std::size_t p = 0; p < periods; ++p)
        x.insert(x.end(), one.begin(), one.end());
    return x;
}

// y[n] = Σ h[m]·x[(n − m) mod N] over a periodic x.
inline std::vector<float> circularFIR(const std::vector<float>& x, std::uint32_t N, const std::vector<double>& h)
{
    std::vector<float> y(x.size());
    for (std::size_t n = 0; n < x.size(); ++n) {
        double s = 0.0;
        for (std::size_t m = 0; m < h.size(); ++m)
            s += h[m] * x[(n + N * h.size() - m) % N];
        y[n] = static_cast<float>(s);
    }
    return y;
}

// The channel at 48 kHz with FFT length N, no overlap, the given window and
// averaging, stopped at nothing.
inline void configure(ZEVODualFFTDataChannel& ch, std::uint32_t N, std::uint32_t averaging, std::uint32_t averages,
                      std::uint32_t window = 0)
{
    ch.setChannelSampleRate(rate);
    ch.setDataBufferLength(N);
    ch.setOverlapPercentage(0.0f);
    ch.setWindowingSelection(window);
    ch.setAveragingSelection(averaging);
    ch.setNumberOfAverages(averages);
    ch.setAutoScaleForAllFunctions(0);
    ch.setAutoScale(0);
    ch.resetCurrentBuffer();
}

// Feeds x (reference) and y (measurement) side by side in blocks of the given
// lengths (the last repeating), letting every pair be analysed.
inline void feed(ZEVODualFFTDataChannel& ch, const std::vector<float>& x, const std::vector<float>& y,
                 const std::vector<int>& lengths)
{
    std::size_t at = 0, k = 0;
    const std::size_t total = std::max(x.size(), y.size());
    while (at < total) {
        const int n = lengths[std::min(k++, lengths.size() - 1)];
        if (at < x.size())
            ch.addReferenceData(x.data() + at, static_cast<int>(std::min<std::size_t>(n, x.size() - at)), 1);
        if (at < y.size())
            ch.addData(y.data() + at, static_cast<int>(std::min<std::size_t>(n, y.size() - at)), 1);
        ch.waitForAnalyses();
        at += n;
    }
}

inline std::vector<float> function(ZEVODualFFTDataChannel& ch, std::uint32_t f)
{
    std::vector<float> out(ch.dataBufferLength(), 0.0f);
    ch.computeTransferFunction();
    ch.fillBuffer(out.data(), f);
    return out;
}

inline double meanOver(const std::vector<float>& v, std::size_t from, std::size_t to)
{
    double s = 0.0;
    for (std::size_t i = from; i < to; ++i)
        s += v[i];
    return s / double(to - from);
}

inline double wrapDegrees(double d)
{
    while (d > 180.0)
        d -= 360.0;
    while (d <= -180.0)
        d += 360.0;
    return d;
}

// Runs dualfft_reference.py (beside this file); key → values.
inline std::map<std::string, std::vector<double>> reference(const std::string& arguments)
{
    std::map<std::string, std::vector<double>> out;
    const tsl::test::CommandResult run =
        tsl::test::runReferenceScript("tests/model/channels/dualfft_reference.py", arguments);
    if (run.exitCode != 0)
        return out;
    std::istringstream lines(run.output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        double v;
        while (fields >> v)
            out[key].push_back(v);
    }
    return out;
}

// Records the window messages: 'D' data ready, 'U' instrument changed,
// 'A' averaging complete.
class RecordingWindow : public ZEVODataChannelClient, public ZEVODualFFTSourceCorrectionMenu {
public:
    std::string events;
    std::vector<Item> menu = {{"None", 0}};

    void dataIsReadyForDisplay(ZEVODataChannel*) override { events += 'D'; }
    void updateInstrumentChannel(ZEVODataChannel*) override { events += 'U'; }
    void incAveragingComplete() override { events += 'A'; }
    void removeCapturedDataChannel(ZEVODataChannel*) override {}
    std::string plugInPreferredName() const override { return "Dual FFT Analyzer"; }
    std::string moduleName() const override { return "Dual FFT Analyzer 1"; }
    std::vector<Item> sourceCorrectionMenu() const override { return menu; }
};

} // namespace dualtest
