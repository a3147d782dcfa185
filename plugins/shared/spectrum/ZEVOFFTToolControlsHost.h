#pragma once
// What the shared FFT option controls need of the tool window they sit in.
// Main thread only.

#include <cstdint>
#include <optional>
#include <vector>

class QWidget;
class ZEVOFFTDataChannel;

class ZEVOFFTToolControlsHost {
public:
    virtual ~ZEVOFFTToolControlsHost() = default;

    // The live channels, in trace order.
    virtual std::vector<ZEVOFFTDataChannel*> liveFFTChannels() const = 0;
    // The captured spectra shown after them.
    virtual std::vector<ZEVOFFTDataChannel*> shownCapturedFFTChannels() const = 0;
    // The selected device's nominal rate (0 without a device).
    virtual double deviceSampleRate() const = 0;
    // The rate of the first selected source when it is a device channel.
    virtual std::optional<double> firstSourceSampleRate() const = 0;
    virtual bool optionsToolIsRunning() const = 0;
    virtual void optionsStopTool() = 0;
    virtual void optionsStartTool() = 0;
    // Gives every live channel the FFT length and the visible lines.
    virtual void optionsUpdateDataChannels() = 0;
    // Trace lengths, axes and traces follow the channels' new display.
    virtual void optionsDisplayChanged() = 0;
    virtual void optionsMarkProjectChanged() = 0;
    // The window a sheet belongs to.
    virtual QWidget* optionsSheetWindow() = 0;
};
