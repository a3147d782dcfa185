#pragma once
// The input triggers of a tool window (FFT analyzer, oscilloscope, X-Y
// plotter): an owned, ordered list whose positions are the trigger indexes
// its channels record, the window's registration with every device channel
// a trigger watches, and the search of each input block before the window's
// channels take it.
//
// Threads: findTriggerPoints() runs on the device's worker thread; every
// other operation on the main thread. The list is changed only under
// listLock_, which the search holds for one block, so a trigger is never
// freed or added while the worker walks the list; the main thread holds it
// only for the list change itself, never while it waits for anything.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class ZEVODataChannel;
class ZEVODataDestination;
class ZEVODeviceChannel;
class ZEVOInputTrigger;

class ZEVOInputTriggerList {
public:
    // window: the data destination registered with the watched channels.
    explicit ZEVOInputTriggerList(ZEVODataDestination* window);
    ~ZEVOInputTriggerList();
    ZEVOInputTriggerList(const ZEVOInputTriggerList&) = delete;
    ZEVOInputTriggerList& operator=(const ZEVOInputTriggerList&) = delete;

    // A new trigger on the device's first channel (none when the device has
    // no channel), scanning when triggering is enabled, appended and named
    // "Trigger <count>".
    ZEVOInputTrigger* addInputTrigger(const std::vector<ZEVODeviceChannel*>& allChannels, bool triggeringEnabled);
    // Removes and frees the trigger. Its channels are unjoined and the
    // indexes recorded by the channels of later triggers move down with
    // them. The window stays registered with the watched channel while
    // liveUses (its live channels on it) or another trigger still need it.
    void removeInputTrigger(ZEVOInputTrigger* trigger, std::uint32_t liveUses);
    // Triggers decoded from a project, appended in order; they watch
    // nothing until rebind().
    void adoptTriggers(std::vector<std::unique_ptr<ZEVOInputTrigger>> triggers);

    // Every trigger watches entry triggerSourceIdx of the device's channels
    // (entry 0 when beyond the list) and the window registers with it. With
    // leaveOld the window first leaves the old channel (unless something
    // else still uses it: liveUses answers the window's live channels on a
    // device channel) and the index becomes the position taken.
    template <class LiveUses>
    void rebind(const std::vector<ZEVODeviceChannel*>& allChannels, bool leaveOld, LiveUses&& liveUses)
    {
        for (std::size_t i = 0; i < triggers_.size(); ++i) {
            ZEVODeviceChannel* old = deviceChannelAt(i);
            ZEVODeviceChannel* next = rebindOne(i, allChannels, leaveOld);
            if (leaveOld && old && old != next && liveUses(old) == 0 && useCount(old) == 0)
                leave(old);
        }
    }

    // Joins a channel to the trigger at index (both sides); an index out of
    // range joins nothing and clears the channel's trigger.
    bool join(ZEVODataChannel* channel, std::int64_t index);
    // The trigger at index watches channel, entry sourceIndex of the
    // device's channels; the window's registrations are the caller's.
    void setSource(std::size_t index, ZEVODeviceChannel* channel, std::uint64_t sourceIndex);
    void setTriggeringEnabled(bool on);
    // A tool start: every block counter from 0, in step with the channels.
    void resetInputBufferIndexes();
    // Worker thread: every trigger watching channel searches the block.
    void findTriggerPoints(const ZEVODeviceChannel* channel, const float* data, int length, int stride);
    // Triggers watching channel.
    std::uint32_t useCount(const ZEVODeviceChannel* channel) const;
    // The window's close: leaves every watched channel, unjoins every
    // channel and frees the triggers.
    void detachAll();

    std::size_t size() const { return triggers_.size(); }
    bool empty() const { return triggers_.empty(); }
    ZEVOInputTrigger* at(std::size_t index) const;
    std::int64_t indexOf(const ZEVOInputTrigger* trigger) const;
    const std::vector<std::unique_ptr<ZEVOInputTrigger>>& triggers() const { return triggers_; }

private:
    ZEVODeviceChannel* deviceChannelAt(std::size_t index) const;
    ZEVODeviceChannel* rebindOne(std::size_t index, const std::vector<ZEVODeviceChannel*>& allChannels,
                                 bool updateIndex);
    void leave(ZEVODeviceChannel* channel);

    ZEVODataDestination* window_;
    std::vector<std::unique_ptr<ZEVOInputTrigger>> triggers_;
    mutable std::mutex listLock_;
};
