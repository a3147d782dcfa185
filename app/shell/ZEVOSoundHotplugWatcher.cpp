/*
 * Turns activity on the source's descriptor into delayed calls of rescan_. The notifier calls
 * readable(), which starts the single-shot timer, and the timer's timeout runs the rescan. The
 * constructor fills in a missing source or rescan before connecting anything.
 */
#include "ZEVOSoundHotplugWatcher.h"

#include "AudioHardware.h"
#include "SoundDeviceMonitor.h"

#include <QSocketNotifier>

#include <cstdio>

ZEVOSoundHotplugWatcher::ZEVOSoundHotplugWatcher(std::unique_ptr<tsl::SoundEventSource> source, Rescan rescan,
                                                 QObject* parent)
    : QObject(parent),
      source_(std::move(source)),
      rescan_(std::move(rescan))
{
    if (!source_) {
        auto monitor = std::make_unique<tsl::SoundDeviceMonitor>();
        if (!monitor->error().empty())
            std::fprintf(stderr, "Sound cards plugged in later will not be noticed: %s.\n", monitor->error().c_str());
        source_ = std::move(monitor);
    }
    if (!rescan_)
        rescan_ = [] { tsl::AudioHardware::instance().requestPortAudioRescan(); };
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMilliseconds);
    connect(&settle_, &QTimer::timeout, this, [this] { rescan_(); });
    // A negative descriptor leaves notifier_ null, so isWatching() reports false and the timer is
    // never started.
    if (source_->fd() >= 0) {
        notifier_ = new QSocketNotifier(source_->fd(), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &ZEVOSoundHotplugWatcher::readable);
    }
}

ZEVOSoundHotplugWatcher::~ZEVOSoundHotplugWatcher() = default;

void ZEVOSoundHotplugWatcher::readable()
{
    // Starting a running timer restarts it: events at 0, 200 and 400 ms give one rescan at about
    // 700 ms.
    if (source_->readEvents() > 0)
        settle_.start();
}
