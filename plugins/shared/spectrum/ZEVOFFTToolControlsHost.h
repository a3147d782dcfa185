#pragma once
// What the shared FFT option controls need of the tool window they sit in,
// and where a tool's own actions differ from the FFT analyzer's: hooks
// whose defaults are the FFT analyzer's behaviour. Main thread only.

#include <cstdint>
#include <optional>
#include <vector>

class QWidget;
class ZEVOFFTDataChannel;
class ZEVOFFTToolControls;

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

    // ---- span -------------------------------------------------------------
    // The span pop-up was refilled.
    virtual void optionsSpanListChanged() {}
    // Whether each live channel takes the FFT length again with a new span
    // (its data buffer then starts anew).
    virtual bool optionsSpanSetsBufferLength() const { return true; }
    // The live channels have the new span; a running tool is still stopped.
    // By default the horizontal, vertical and level scale actions run.
    virtual void optionsSpanChanged(ZEVOFFTToolControls& controls);
    // Last, once a tool that ran has started again.
    virtual void optionsSpanFinished(ZEVOFFTToolControls&) {}

    // ---- guard-banding ----------------------------------------------------
    // Whether the tool stops while the channels change, to start again once
    // optionsGuardbandingChanged() has run.
    virtual bool optionsGuardbandingStopsTool() const { return false; }
    // A shown channel took the new setting (toolRan: the action found the
    // tool running). By default its display's X values follow.
    virtual void optionsGuardbandingApplied(ZEVOFFTDataChannel& channel, bool toolRan);
    // The line list, the lines, the FFT length and the span pop-up follow
    // the setting. By default optionsDisplayChanged().
    virtual void optionsGuardbandingChanged(bool) { optionsDisplayChanged(); }

    // ---- overlap ----------------------------------------------------------
    // The live channels took the overlap and the field shows it.
    virtual void optionsOverlapChanged() {}
};
