#pragma once
// What the application and the tool windows ask of every analysis channel,
// whatever its kind (time-domain, FFT, dual-channel FFT, sound level).

#include <string>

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
};
