#pragma once
// Notices sound cards plugged in or pulled out: watches the udev monitor's
// socket from the main loop and, once a burst of events has settled, asks
// the hardware layer for a PortAudio rescan. The layer defers the rescan
// while a PortAudio stream is open; the device set-up controller hears the
// resulting device-list change as it hears any other.

#include "SoundDeviceMonitor.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class QSocketNotifier;

class ZEVOSoundHotplugWatcher : public QObject {
    Q_OBJECT
public:
    // Events of one plug-in come within a few hundred milliseconds.
    static constexpr int kSettleMilliseconds = 300;
    using Rescan = std::function<void()>;

    // The default source is the udev monitor, the default rescan the
    // hardware layer's; a source without a descriptor watches nothing.
    explicit ZEVOSoundHotplugWatcher(std::unique_ptr<tsl::SoundEventSource> source = nullptr, Rescan rescan = {},
                                     QObject* parent = nullptr);
    ~ZEVOSoundHotplugWatcher() override;

    bool isWatching() const { return notifier_ != nullptr; }

private:
    void readable();

    std::unique_ptr<tsl::SoundEventSource> source_;
    Rescan rescan_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer settle_;
};
