#pragma once
// What the time-domain tool windows (oscilloscope, X-Y plotter) add to the
// trigger joins every triggered window shares (ZEVOTriggerJoins.h): new
// triggers scanning as the window's switch says, and the channel lists and
// triggers of their project archive. Main thread.

#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ZEVOTriggerJoins.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

template <class Window> class ZEVOTriggeredWindow : public ZEVOTriggerJoins<Window> {
public:
    using ZEVOTriggerJoins<Window>::ZEVOTriggerJoins;

    // A new trigger on the device's first channel.
    ZEVOInputTrigger* addInputTriggerAction()
    {
        ZEVOInputTrigger* trigger =
            this->triggerList().addInputTrigger(this->selectedDeviceChannels(), triggeringEnabled());
        this->markProjectChanged();
        return trigger;
    }

protected:
    // The state a new trigger's scanning starts in.
    virtual bool triggeringEnabled() const = 0;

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
        if (this->triggerList().empty())
            return;
        std::vector<const tsl::Archivable*> triggers;
        for (const auto& trigger : this->triggerList().triggers())
            triggers.push_back(trigger.get());
        archiver.encodeObjectList(kInputTriggersKey, triggers);
    }
    void decodeTriggers(tsl::KeyedUnarchiver& unarchiver)
    {
        this->triggerList().adoptTriggers(unarchiver.decodeOwnedObjectArray<ZEVOInputTrigger>(kInputTriggersKey));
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
            if (index >= 0 && static_cast<std::size_t>(index) < this->triggerList().size())
                this->joinChannelToTrigger(restored, index);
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
    std::vector<std::unique_ptr<ZEVODataChannel>> archivedLiveChannels_;
};
