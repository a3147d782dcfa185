#pragma once
// What the time-domain tool windows (oscilloscope, X-Y plotter) do alike
// with their input triggers and live channels, over the window base's tool
// API: the owned trigger list, its joins to the live channels, the search
// of each block before the channels take it, the window's registration
// with the device channels the triggers watch, and the channel lists and
// triggers of their project archive.
//
// Threads: setData() runs on the device's worker thread; it searches the
// triggers and feeds the channels under the base's data path lock, which
// every change of the joins on the main thread also takes, so no trigger
// tells a channel that is on its way out. Everything else: main thread.

#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ZEVODataChannel.h"
#include "ZEVODeviceChannel.h"
#include "ZEVOInputTrigger.h"
#include "ZEVOInputTriggerList.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

template <class Window> class ZEVOTriggeredWindow : public Window {
public:
    using Window::Window;
    ~ZEVOTriggeredWindow() override { triggers_->detachAll(); }

    // A new trigger on the device's first channel.
    ZEVOInputTrigger* addInputTriggerAction()
    {
        ZEVOInputTrigger* trigger = triggers_->addInputTrigger(this->selectedDeviceChannels(), triggeringEnabled());
        this->markProjectChanged();
        return trigger;
    }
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
    // The state a new trigger's scanning starts in.
    virtual bool triggeringEnabled() const = 0;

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

    // ---- archive ----------------------------------------------------------
    // "ZEVOAnalyzerChannelsKey": live channels first, then the captured;
    // "ZEVOLiveAnalyzerChannelsKey": the live ones. A window decoded but
    // never loaded still holds its live channels as read.
    void encodeChannelLists(tsl::KeyedArchiver& archiver) const
    {
        std::vector<const tsl::Archivable*> all;
        std::vector<const tsl::Archivable*> live;
        for (const auto& channel : archivedLiveChannels_) {
            all.push_back(channel.get());
            live.push_back(channel.get());
        }
        for (unsigned i = 0; i < this->dataChannelCount(); ++i) {
            all.push_back(this->dataChannel(i));
            if (i < this->numSelectedLiveSources())
                live.push_back(this->dataChannel(i));
        }
        archiver.encodeObjectList(kAnalyzerChannelsKey, all);
        archiver.encodeObjectList(kLiveAnalyzerChannelsKey, live);
    }
    // The live channels, in both lists as the same objects, wait for the
    // window's load; the others are its captured channels.
    void decodeChannelLists(tsl::KeyedUnarchiver& unarchiver)
    {
        auto all = unarchiver.decodeOwnedObjectArray<ZEVODataChannel>(kAnalyzerChannelsKey);
        const std::vector<ZEVODataChannel*> live =
            unarchiver.decodeObjectArray<ZEVODataChannel>(kLiveAnalyzerChannelsKey);
        for (auto& channel : all) {
            if (!channel)
                continue;
            channel->updateDisplayXBuffer();
            channel->updateDisplayYBuffer();
            if (std::find(live.begin(), live.end(), channel.get()) != live.end()) {
                archivedLiveChannels_.push_back(std::move(channel));
            } else {
                channel->setContainer(this, "dataChannels");
                this->adoptCapturedChannel(std::move(channel));
            }
        }
    }
    // "ZEVOInputTriggersKey", only while there is a trigger; a project
    // without it has none.
    void encodeTriggers(tsl::KeyedArchiver& archiver) const
    {
        if (triggers_->empty())
            return;
        std::vector<const tsl::Archivable*> triggers;
        for (const auto& trigger : triggers_->triggers())
            triggers.push_back(trigger.get());
        archiver.encodeObjectList(kInputTriggersKey, triggers);
    }
    void decodeTriggers(tsl::KeyedUnarchiver& unarchiver)
    {
        triggers_->adoptTriggers(unarchiver.decodeOwnedObjectArray<ZEVOInputTrigger>(kInputTriggersKey));
    }
    // The decoded live channels take the places of those the base made on
    // the project's device, joined again to their triggers; the rest go.
    template <class Placed> void replaceRestoredChannels(Placed&& placed)
    {
        const std::size_t count = std::min<std::size_t>(archivedLiveChannels_.size(), this->numSelectedLiveSources());
        for (std::size_t i = 0; i < count; ++i) {
            std::unique_ptr<ZEVODataChannel> channel = std::move(archivedLiveChannels_[i]);
            const std::int64_t index = channel->triggerIndex();
            channel->setTrigger(nullptr);
            ZEVODataChannel* restored = channel.get();
            if (const std::unique_ptr<ZVODataChannelCore> old = this->replaceLiveChannel(i, std::move(channel)))
                old->destroy();
            if (index >= 0 && static_cast<std::size_t>(index) < triggers_->size())
                joinChannelToTrigger(restored, index);
            else
                restored->setTriggerIndex(-1);
            placed(i, restored);
        }
        archivedLiveChannels_.clear();
    }
    void dropRestoredChannels() { archivedLiveChannels_.clear(); }

    static constexpr const char* kAnalyzerChannelsKey = "ZEVOAnalyzerChannelsKey";
    static constexpr const char* kLiveAnalyzerChannelsKey = "ZEVOLiveAnalyzerChannelsKey";
    static constexpr const char* kInputTriggersKey = "ZEVOInputTriggersKey";

private:
    std::unique_ptr<ZEVOInputTriggerList> triggers_ = std::make_unique<ZEVOInputTriggerList>(this);
    std::vector<std::unique_ptr<ZEVODataChannel>> archivedLiveChannels_;
};
