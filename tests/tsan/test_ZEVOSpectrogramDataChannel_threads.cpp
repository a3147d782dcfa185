// The spectrogram channel's hand-over under ThreadSanitizer: the worker
// analyses blocks and its window takes the new display columns inside the
// notice, while the main thread changes what a user changes (time scale,
// FFT length, floor, ceiling, magnitude scale, autoscale), rebuilds the
// display copy as a stop does, reads the value and peak queries and takes
// a capture copy.

#include "ZEVODataChannelClient.h"
#include "ZEVOSpectrogramDataChannel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

class DrawingWindow : public ZEVODataChannelClient {
public:
    std::atomic<int> columns {0};
    void dataIsReadyForDisplay(ZEVODataChannel* channel) override
    {
        auto* s = static_cast<ZEVOSpectrogramDataChannel*>(channel);
        const std::int32_t rows = s->numberOfRows();
        float sum = 0.0f;
        while (const float* column = s->nextSpectrumToPlot()) {
            sum += column[0] + column[rows - 1];
            columns.fetch_add(1, std::memory_order_relaxed);
        }
        last = sum;
    }
    void updateInstrumentChannel(ZEVODataChannel*) override {}
    void incAveragingComplete() override {}
    void removeCapturedDataChannel(ZEVODataChannel*) override {}
    std::string plugInPreferredName() const override { return "Spectrogram"; }
    std::string moduleName() const override { return "Spectrogram 1"; }
    float last = 0.0f;
};

} // namespace

TEST(ZEVOSpectrogramDataChannelThreads, SettingsChangeAndReadersReadWhileTheWorkerAnalyses)
{
    DrawingWindow window;
    ZEVOSpectrogramDataChannel channel(&window, 0);
    channel.setChannelSampleRate(48000.0);
    channel.setFftLength(512);
    channel.setAveragingSelection(0);
    channel.setTimeScale(0.1);
    channel.setCeilingValue(0.0);
    channel.setFloorValue(-100.0);
    channel.setSpectrogramRunning(true);
    channel.resetCurrentBuffer();

    std::vector<float> x(64 * 512);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = 0.5f * static_cast<float>(std::sin(0.05 * double(i)));
    std::atomic<bool> done {false};
    std::thread worker([&] {
        for (int round = 0; round < 6; ++round)
            for (std::size_t at = 0; at + 480 <= x.size(); at += 480)
                channel.addData(x.data() + at, 480, 1);
        done = true;
    });

    int step = 0;
    float seen = 0.0f;
    while (!done) {
        switch (step++ % 9) {
        case 0: channel.setTimeScale(step % 2 ? 0.25 : 0.1); break;
        case 1: channel.setFloorValue(-90.0 - step % 7); break;
        case 2: channel.setCeilingValue(double(step % 5)); break;
        case 3: channel.autoSetVerticalScale(); break;
        case 4: channel.updateSpectrogramDisplayBuffer(); break;
        case 5:
            seen += channel.zDataValueAtXIndex(0, 3) + float(channel.spectrumMaxValueTimeIndexForIndex(3))
                + float(channel.spectrumMaxValueIndexForIndex(1));
            break;
        case 6: {
            const auto copy = channel.copy();
            seen += float(dynamic_cast<ZEVOSpectrogramDataChannel&>(*copy).numberOfSpectra());
            break;
        }
        case 7: channel.setFftLength(step % 2 ? 1024 : 512); break;
        case 8:
            channel.setVerticalScaleType(step % 2 ? ZEVOFFTDataChannel::ScaleLinear : ZEVOFFTDataChannel::ScaleDecibel);
            break;
        }
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_GT(window.columns.load(), 0);
    volatile float kept = seen; // the reads are not optimised away
    (void)kept;
}
