/*
 * Reads udev events for sound devices from a netlink monitor and counts those that may alter the
 * device list. The constructor sets up the monitor in steps; if one fails, error_ holds the reason
 * and monitor_ is null, so fd() answers -1 and readEvents() 0.
 */
#include "SoundDeviceMonitor.h"

#include <libudev.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace tsl {

SoundDeviceMonitor::SoundDeviceMonitor()
{
    udev_ = udev_new();
    if (!udev_) {
        error_ = "udev is not available";
        return;
    }
    // The "udev" source delivers events after udev has processed its rules, unlike "kernel".
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (!monitor_) {
        error_ = std::string("cannot listen to udev: ") + std::strerror(errno);
        return;
    }
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor_, "sound", nullptr) < 0
        || udev_monitor_enable_receiving(monitor_) < 0) {
        // errno is read before the unref, which could change it.
        error_ = std::string("cannot receive udev events: ") + std::strerror(errno);
        udev_monitor_unref(monitor_);
        monitor_ = nullptr;
    }
}

SoundDeviceMonitor::~SoundDeviceMonitor()
{
    if (monitor_)
        udev_monitor_unref(monitor_);
    if (udev_)
        udev_unref(udev_);
}

int SoundDeviceMonitor::fd() const { return monitor_ ? udev_monitor_get_fd(monitor_) : -1; }

int SoundDeviceMonitor::readEvents()
{
    if (!monitor_)
        return 0;
    int relevant = 0;
    // The monitor's socket does not block: this ends when none is waiting.
    while (udev_device* device = udev_monitor_receive_device(monitor_)) {
        // The action and name strings belong to the device, so they are used before it is
        // released.
        if (changesTheDeviceList(udev_device_get_action(device), udev_device_get_sysname(device)))
            ++relevant;
        udev_device_unref(device);
    }
    return relevant;
}

// "add" of "pcmC0D0p" counts but "change" of it does not; "add" of "controlC0" does not count
// either.
bool SoundDeviceMonitor::changesTheDeviceList(const char* action, const char* sysname)
{
    if (!action || !sysname)
        return false;
    const std::string_view a(action), name(sysname);
    const bool card = name.starts_with("card");
    const bool pcm = name.starts_with("pcmC");
    if (a == "add" || a == "remove")
        return card || pcm;
    return a == "change" && card;
}

} // namespace tsl
