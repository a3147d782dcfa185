/*
 * Keeps one window's triggers in order and holds three things in step with that order: the
 * worker's search of each block, the window's registration with the watched device channels, and
 * the trigger pointer and index each joined channel records. A trigger is added or adopted, then
 * bound to a device channel, then joined to data channels; removal undoes these links before the
 * trigger is freed. Additions and removals change the list under the lock, while the unjoining
 * that follows works on triggers already taken out of it.
 */
#include "ZEVOInputTriggerList.h"

#include "ZEVODataChannel.h"
#include "ZEVODeviceChannel.h"
#include "ZEVOInputTrigger.h"

#include <algorithm>
#include <string>

ZEVOInputTriggerList::ZEVOInputTriggerList(ZEVODataDestination* window) : window_(window) {}

ZEVOInputTriggerList::~ZEVOInputTriggerList() { detachAll(); }

ZEVOInputTrigger* ZEVOInputTriggerList::addInputTrigger(const std::vector<ZEVODeviceChannel*>& allChannels,
                                                        bool triggeringEnabled)
{
    auto trigger = std::make_unique<ZEVOInputTrigger>();
    trigger->setTriggerTheData(true);
    trigger->setTriggerSlope(ZEVOInputTrigger::Rising);
    trigger->setTriggerThreshold(0.0);
    trigger->setTriggerSourceIdx(0);
    ZEVODeviceChannel* channel = allChannels.empty() ? nullptr : allChannels.front();
    trigger->setDeviceChannel(channel);
    if (channel)
        channel->addDataDestination(window_);
    trigger->setTriggerAllChannels(triggeringEnabled);

    // The raw pointer is kept because the move below empties the unique_ptr. The trigger is fully
    // set up before it enters the list, so the worker never meets one without its threshold or
    // channel.
    ZEVOInputTrigger* added = trigger.get();
    {
        std::lock_guard lock(listLock_);
        triggers_.push_back(std::move(trigger));
    }
    added->setName("Trigger " + std::to_string(triggers_.size()));
    return added;
}

void ZEVOInputTriggerList::removeInputTrigger(ZEVOInputTrigger* trigger, std::uint32_t liveUses)
{
    // Null or a trigger of another list gives -1 and changes nothing.
    const std::int64_t position = indexOf(trigger);
    if (position < 0)
        return;
    ZEVODeviceChannel* channel = trigger->deviceChannel();

    // Declared outside the locked block so that the trigger outlives the erase: its destinations
    // are still needed below, and it is freed on return, after the list lock is released.
    std::unique_ptr<ZEVOInputTrigger> removed;
    {
        std::lock_guard lock(listLock_);
        removed = std::move(triggers_[static_cast<std::size_t>(position)]);
        triggers_.erase(triggers_.begin() + position);
    }
    // Asked after the erase, so the removed trigger no longer counts itself as a user of the
    // channel.
    if (channel && liveUses == 0 && useCount(channel) == 0)
        leave(channel);

    // Channels of the removed trigger lose it; those of later triggers
    // follow their trigger's new position.
    for (ZEVODataChannel* joined : removed->triggeringDestinations()) {
        joined->setTrigger(nullptr);
        joined->setTriggerIndex(-1);
    }
    removed->removeTriggerDestinations();
    // With three triggers, removing the one at 1 moves the last from 2 to 1, and its channels now
    // record 1. Triggers before the position keep their indexes.
    for (std::size_t i = static_cast<std::size_t>(position); i < triggers_.size(); ++i)
        for (ZEVODataChannel* joined : triggers_[i]->triggeringDestinations())
            joined->setTriggerIndex(static_cast<std::int64_t>(i));
}

void ZEVOInputTriggerList::adoptTriggers(std::vector<std::unique_ptr<ZEVOInputTrigger>> triggers)
{
    std::lock_guard lock(listLock_);
    // Null entries are left out because the other methods call through each entry without testing
    // it.
    for (auto& trigger : triggers)
        if (trigger)
            triggers_.push_back(std::move(trigger));
}

ZEVODeviceChannel* ZEVOInputTriggerList::deviceChannelAt(std::size_t index) const
{
    // No range check here: the index must be below size(), as it is in the loop of rebind().
    return triggers_[index]->deviceChannel();
}

ZEVODeviceChannel* ZEVOInputTriggerList::rebindOne(std::size_t index,
                                                   const std::vector<ZEVODeviceChannel*>& allChannels, bool updateIndex)
{
    ZEVOInputTrigger* trigger = triggers_[index].get();
    std::uint64_t source = trigger->triggerSourceIdx();
    // With four channels, a stored index of 5 falls back to 0. An empty list also gives 0, but
    // then the trigger watches no channel.
    if (source >= allChannels.size())
        source = 0;
    ZEVODeviceChannel* channel = allChannels.empty() ? nullptr : allChannels[source];
    trigger->setDeviceChannel(channel);
    // Without updateIndex the stored index stays as it was, even when entry 0 was taken in its
    // place.
    if (updateIndex)
        trigger->setTriggerSourceIdx(source);
    if (channel)
        channel->addDataDestination(window_);
    return channel;
}

void ZEVOInputTriggerList::leave(ZEVODeviceChannel* channel) { channel->removeDataDestination(window_); }

void ZEVOInputTriggerList::setSource(std::size_t index, ZEVODeviceChannel* channel, std::uint64_t sourceIndex)
{
    ZEVOInputTrigger* trigger = at(index);
    if (!trigger)
        return;
    // The worker reads the watched channel under the list lock.
    std::lock_guard lock(listLock_);
    trigger->setTriggerSourceIdx(sourceIndex);
    trigger->setDeviceChannel(channel);
}

bool ZEVOInputTriggerList::join(ZEVODataChannel* channel, std::int64_t index)
{
    // The channel leaves its old trigger before it is added to the new one, also when both are the
    // same trigger.
    if (ZEVOInputTrigger* old = channel->trigger())
        old->removeTriggerDestination(channel);
    ZEVOInputTrigger* trigger = index >= 0 ? at(static_cast<std::size_t>(index)) : nullptr;
    channel->setTrigger(trigger);
    channel->setTriggerIndex(trigger ? index : -1);
    if (!trigger)
        return false;
    trigger->addTriggerDestination(channel);
    return true;
}

void ZEVOInputTriggerList::setTriggeringEnabled(bool on)
{
    for (const auto& trigger : triggers_)
        trigger->setTriggerAllChannels(on);
}

void ZEVOInputTriggerList::resetInputBufferIndexes()
{
    std::lock_guard lock(listLock_);
    for (const auto& trigger : triggers_)
        trigger->setInputBufferIndex(0);
}

void ZEVOInputTriggerList::findTriggerPoints(const ZEVODeviceChannel* channel, const float* data, int length,
                                             int stride)
{
    std::lock_guard lock(listLock_);
    for (const auto& trigger : triggers_)
        if (trigger->deviceChannel() == channel)
            trigger->findTriggerPointInData(data, length, stride);
}

std::uint32_t ZEVOInputTriggerList::useCount(const ZEVODeviceChannel* channel) const
{
    // Counts without the list lock, which is enough on the main thread because only that thread
    // changes the list.
    return static_cast<std::uint32_t>(std::count_if(
        triggers_.begin(), triggers_.end(), [channel](const auto& t) { return t->deviceChannel() == channel; }));
}

void ZEVOInputTriggerList::detachAll()
{
    // The swap empties the list in one step under the lock, and the unjoining then works on the
    // local copy. A second call, such as the destructor's after an explicit detach, finds nothing
    // to do.
    std::vector<std::unique_ptr<ZEVOInputTrigger>> gone;
    {
        std::lock_guard lock(listLock_);
        gone.swap(triggers_);
    }
    for (const auto& trigger : gone) {
        if (ZEVODeviceChannel* channel = trigger->deviceChannel())
            leave(channel);
        for (ZEVODataChannel* joined : trigger->triggeringDestinations()) {
            joined->setTrigger(nullptr);
            joined->setTriggerIndex(-1);
        }
        trigger->removeTriggerDestinations();
    }
}

ZEVOInputTrigger* ZEVOInputTriggerList::at(std::size_t index) const
{
    return index < triggers_.size() ? triggers_[index].get() : nullptr;
}

std::int64_t ZEVOInputTriggerList::indexOf(const ZEVOInputTrigger* trigger) const
{
    for (std::size_t i = 0; i < triggers_.size(); ++i)
        if (triggers_[i].get() == trigger)
            return static_cast<std::int64_t>(i);
    return -1;
}
