#pragma once
// The answers a spectrum window gives the shared FFT option controls, read
// from the window base's tool API alike in every spectrum window. A window
// derives from ZEVOFFTToolControlsAnswers<ZEVODataViewWinController> (the
// template stands between the base and the window, so that it composes with
// the other answer sets) and gives only what differs between windows: what a
// display change redraws, and what marking the project changed also notes.
// Main thread only.

#include "ZEVODeviceChannel.h"
#include "ZEVOFFTDataChannel.h"
#include "ZEVOFFTDeviceSampleRate.h"
#include "ZEVOFFTToolControlsHost.h"

#include <optional>
#include <vector>

template <class Window> class ZEVOFFTToolControlsAnswers : public Window, public ZEVOFFTToolControlsHost {
public:
    using Window::Window;

    std::vector<ZEVOFFTDataChannel*> liveFFTChannels() const override
    {
        std::vector<ZEVOFFTDataChannel*> live;
        for (std::size_t i = 0; i < this->numSelectedLiveSources(); ++i)
            if (auto* channel = dynamic_cast<ZEVOFFTDataChannel*>(this->liveDataChannel(i)))
                live.push_back(channel);
        return live;
    }

    // The sources past the live ones are this tool kind's captures.
    std::vector<ZEVOFFTDataChannel*> shownCapturedFFTChannels() const override
    {
        std::vector<ZEVOFFTDataChannel*> shown;
        const auto& sources = this->selectedDataSources();
        for (std::size_t i = this->numSelectedLiveSources(); i < sources.size(); ++i)
            if (auto* channel = dynamic_cast<ZEVOFFTDataChannel*>(sources[i]))
                shown.push_back(channel);
        return shown;
    }

    double deviceSampleRate() const override
    {
        return ZEVOFFTDeviceSampleRate(const_cast<ZEVOFFTToolControlsAnswers*>(this)->selectedDevice());
    }

    std::optional<double> firstSourceSampleRate() const override
    {
        const auto& sources = this->selectedDataSources();
        if (sources.empty())
            return std::nullopt;
        if (auto* channel = dynamic_cast<ZEVODeviceChannel*>(sources.front()))
            return channel->nominalSampleRate();
        return std::nullopt;
    }

    bool optionsToolIsRunning() const override { return this->toolIsRunning(); }
    void optionsStopTool() override { this->stopTool(); }
    void optionsStartTool() override { this->startTool(); }
    void optionsUpdateDataChannels() override { this->updateDataChannels(); }
    QWidget* optionsSheetWindow() override { return this; }
};
