#pragma once
// Hears sound cards come and go: a libudev monitor of the "sound"
// subsystem. The owner watches fd() on its main loop and calls
// readEvents() when it is readable; PortAudio itself cannot tell.

#include <string>

struct udev;
struct udev_monitor;

namespace tsl {

// What the hot-plug watcher reads from; a test gives it a fake.
class SoundEventSource {
public:
    virtual ~SoundEventSource() = default;
    // -1 when there is nothing to watch.
    virtual int fd() const = 0;
    // Reads every event waiting without blocking; answers how many of them
    // mean that the list of sound devices may have changed.
    virtual int readEvents() = 0;
};

class SoundDeviceMonitor : public SoundEventSource {
public:
    // Without udev (a container without netlink) the monitor stays closed
    // and error() says why.
    SoundDeviceMonitor();
    ~SoundDeviceMonitor() override;
    SoundDeviceMonitor(const SoundDeviceMonitor&) = delete;
    SoundDeviceMonitor& operator=(const SoundDeviceMonitor&) = delete;

    int fd() const override;
    int readEvents() override;
    const std::string& error() const { return error_; }

    // A card or one of its PCM devices was added or removed, or a card
    // changed (udev announces a card ready for use with "change").
    static bool changesTheDeviceList(const char* action, const char* sysname);

private:
    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    std::string error_;
};

} // namespace tsl
