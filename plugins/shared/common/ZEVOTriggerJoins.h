#pragma once
// What a tool window with input triggers (FFT analyzer, oscilloscope, X-Y
// plotter) does alike with them, over the window base's tool API: the owned
// trigger list, its joins to the live channels, the search of each block
// before the channels take it, the window's registration with the device
// channels the triggers watch, and the channels a device change takes away,
// which let go of their triggers first.
//
// Threads: setData() runs on the device's worker thread; it searches the
// triggers and feeds the channels under the base's data path lock, which
// every change of the joins on the main thread also takes, so no trigger
// tells a channel that is on its way out. Everything else: main thread.

#include "ZEVODataChannel.h"
#include "ZEVODeviceChannel.h"
#include "ZEVOInputTrigger.h"
#include "ZEVOInputTriggerList.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

template <class Window> class ZEVOTriggerJoins : public Window {
public:
    using Window::Window;
    ~ZEVOTriggerJoins() override { triggers_->detachAll(); }

    // Unjoined from its channels and freed; the window leaves its channel
    // unless a live channel or another trigger still uses it.
    void removeInputTrigger(ZEVOInputTrigger* trigger)
    {
        const ZEVODeviceChannel* channel = trigger ? trigger->deviceChannel() : nullptr;
        {
            const auto lock = this->lockDataPath();
            triggers_->removeInputTrigger(trigger, channel ? this->sourceSelection().channelUseCount(channel) : 0);
        }
        this->markProjectChanged();
    }
    // Joins live channel to the trigger at index (out of range: no trigger).
    void joinChannelToTrigger(ZEVODataChannel* channel, std::int64_t index)
    {
        if (!channel)
            return;
        const auto lock = this->lockDataPath();
        triggers_->join(channel, index);
    }
    const ZEVOInputTriggerList& triggers() const { return *triggers_; }

    void setData(const float* data, ZEVODeviceChannel* channel, int length, int stride) override
    {
        // The live count changes on the main thread; the base's feed reads
        // it under the lock.
        if (!this->toolIsRunning())
            return;
        // Every trigger sees the block before a channel takes it, so that a
        // point found in it reaches the channels first.
        {
            const auto lock = this->lockDataPath();
            triggers_->findTriggerPoints(channel, data, length, stride);
        }
        Window::setData(data, channel, length, stride);
    }

    // An unrouted input takes its channels away: their triggers let go first.
    bool routeSourceByScript(ZEVODeviceChannel* channel, bool attach) override
    {
        if (!attach)
            unjoinLiveChannels([channel](const ZEVODataChannel* c) { return c->sourceChannel() == channel; });
        return Window::routeSourceByScript(channel, attach);
    }

protected:
    ZEVOInputTriggerList& triggerList() const { return *triggers_; }

    ZEVODataChannel* liveTimeChannel(std::size_t index) const
    {
        return index < this->numSelectedLiveSources() ? dynamic_cast<ZEVODataChannel*>(this->liveDataChannel(index))
                                                      : nullptr;
    }

    // Unjoins, under the data path lock, every live channel goes names, so
    // that no trigger keeps a channel about to go.
    void unjoinLiveChannels(const std::function<bool(const ZEVODataChannel*)>& goes)
    {
        const auto lock = this->lockDataPath();
        for (std::uint32_t i = 0; i < this->numSelectedLiveSources(); ++i) {
            ZEVODataChannel* channel = liveTimeChannel(i);
            if (!channel || !goes(channel))
                continue;
            if (ZEVOInputTrigger* trigger = channel->trigger())
                trigger->removeTriggerDestination(channel);
            channel->setTrigger(nullptr);
            channel->setTriggerIndex(-1);
        }
    }
    // A device whose channels are gone: live channels and triggers let go of
    // those before the base drops the live ones.
    void dropChannelsOffSelectedDevice()
    {
        const std::vector<ZEVODeviceChannel*> all = this->selectedDeviceChannels();
        unjoinLiveChannels([&all](const ZEVODataChannel* channel) {
            return std::find(all.begin(), all.end(), channel->sourceChannel()) == all.end();
        });
        this->dropLiveChannelsOffSelectedDevice();
        rebindTriggersToSelectedDevice();
    }
    // Each trigger watches its source position on the selected device (the
    // first channel past its end) and the window leaves what nothing uses.
    void rebindTriggersToSelectedDevice()
    {
        const auto lock = this->lockDataPath();
        triggers_->rebind(this->selectedDeviceChannels(), true, [this](const ZEVODeviceChannel* channel) {
            return this->sourceSelection().channelUseCount(channel);
        });
    }
    // The device changed: triggers, then the live channels by position.
    void rebindToSelectedDevice()
    {
        rebindTriggersToSelectedDevice();
        // A device without channels takes every live channel away.
        if (this->selectedDeviceChannels().empty())
            unjoinLiveChannels([](const ZEVODataChannel*) { return true; });
        this->rebindLiveChannelsByPosition();
    }
    std::uint32_t otherDeviceChannelUses(const ZEVODeviceChannel* channel) const override
    {
        return triggers_->useCount(channel);
    }
    // The window's close: every channel and trigger lets go of the other.
    void detachTriggers()
    {
        const auto lock = this->lockDataPath();
        for (const auto& channel : this->dataChannels())
            if (auto* joined = dynamic_cast<ZEVODataChannel*>(channel.get()))
                joined->setTrigger(nullptr);
        triggers_->detachAll();
    }

private:
    std::unique_ptr<ZEVOInputTriggerList> triggers_ = std::make_unique<ZEVOInputTriggerList>(this);
};
