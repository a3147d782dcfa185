#pragma once
// What the application and the tool windows ask of every analysis channel,
// whatever its kind (time-domain, FFT, dual-channel FFT, sound level): a
// tool window holds its channels, live and captured, through it. Each
// channel is also an OVRAElement (its scripting element and archive).

#include <memory>
#include <string>

class ZEVODeviceChannel;

class ZVODataChannelCore {
public:
    virtual ~ZVODataChannelCore() = default;

    virtual double channelPeriod() const = 0;
    virtual double channelSampleRate() const = 0;

    // Releases analysis resources before the channel is removed; the channel
    // stays valid.
    virtual void destroy() = 0;
    // destroy(), then asks the owning window to remove the channel. The
    // window may free the channel inside that call, so the caller must not
    // touch it afterwards.
    virtual void destroyCapturedData() = 0;

    // true for a channel fed from a device, false for a captured copy.
    virtual bool isLive() const = 0;
    virtual std::string label() const = 0;
    virtual void setLabel(const std::string& label) = 0;

    // Writes the channel's current data to path: a MAT-file when the
    // extension is exactly "mat", else tab-separated text. Answers whether
    // the file was written.
    virtual bool writeDataToFile(const std::string& path) = 0;

    // ---- the source and the samples -------------------------------------
    // The device channel it reads; not owned; nullptr for none.
    virtual ZEVODeviceChannel* sourceChannel() const = 0;
    virtual void setSourceChannel(ZEVODeviceChannel* channel) = 0;
    // Takes rate, buffer size, sensitivities, units and device identity from
    // the source; nothing without one.
    virtual void synchronizeWithSourceChannel() = 0;
    // Worker thread: one block of the source's samples, every stride-th.
    virtual void addData(const float* data, int length, int stride) = 0;
    // Starts the block (a level channel: the measurement) being gathered
    // over, as a tool does when it starts.
    virtual void resetCurrentBuffer() = 0;
    // A display the user froze takes no new data.
    virtual bool freezeDisplay() const = 0;

    // The capture: a frozen copy (not live) for the window's captured data.
    virtual std::unique_ptr<ZVODataChannelCore> captureCopy() const = 0;
    // False while the blocks a capture would copy were emptied (a new rate
    // or length) after data had come, until a new block is complete.
    virtual bool hasCompleteData() const { return true; }
};
