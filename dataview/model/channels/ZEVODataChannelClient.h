#pragma once
// The tool-window operations that analysis channels call on their owner.
// The tool-window base implements them; every operation may arrive on the
// device's worker thread (or an analysis thread) while the channel holds its
// buffer lock, so an implementation hands drawing to the main thread and
// never calls back into the channel's locked setters from another thread.

#include <string>

class ZEVODataChannel;

class ZEVODataChannelClient {
public:
    virtual ~ZEVODataChannelClient() = default;

    // New display values of a live channel are ready.
    virtual void dataIsReadyForDisplay(ZEVODataChannel* channel) = 0;
    // The channel's vertical scale, unit or level type changed, or a
    // single-shot trigger froze it.
    virtual void updateInstrumentChannel(ZEVODataChannel* channel) = 0;
    // An FFT channel completed its set number of averages.
    virtual void incAveragingComplete() = 0;
    // A captured channel's data were destroyed: remove it from the window's
    // channels. The window may free the channel here.
    virtual void removeCapturedDataChannel(ZEVODataChannel* channel) = 0;

    // Asked by the data export: the tool kind's preferred name and the tool
    // window's own name.
    virtual std::string plugInPreferredName() const = 0;
    virtual std::string moduleName() const = 0;
};
