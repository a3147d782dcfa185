#pragma once
// The tool-window operations that sound level channels (and the octave-band
// and dosimeter channels built on them) call on the window that owns them.
// The level tool windows implement it.
//
// updateDisplay() arrives on the device's worker thread, after the channel
// has released its lock: the window may read the channel's readings there
// and hands the drawing to the main thread.

#include <string>

class ZEVOSLMDataChannel;

class ZEVOLevelChannelClient {
public:
    virtual ~ZEVOLevelChannelClient() = default;

    // More than 0.1 s of input has been analysed since the last call.
    virtual void updateDisplay(ZEVOSLMDataChannel* channel) = 0;
    // A captured channel's data were destroyed: remove it from the window's
    // channels. The window may free the channel here.
    virtual void removeCapturedDataChannel(ZEVOSLMDataChannel* channel) = 0;

    // Asked by the data export: the tool kind's preferred name and the tool
    // window's own name.
    virtual std::string plugInPreferredName() const = 0;
    virtual std::string moduleName() const = 0;
};
