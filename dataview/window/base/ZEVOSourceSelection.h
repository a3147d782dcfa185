#pragma once
// The sources of a tool window and the data channels they feed, with the
// rules that keep them in step: the device choice (its master input and
// output channels), the selected sources (device channels first, in the
// order of their live data channels, then selected captured channels), and
// the window's data channels of any kind (time-domain, spectrum and level
// channels alike: one live channel per device-channel entry, then the
// captured copies the window owns). The window becomes a data
// destination of every device channel a live channel reads. Plain C++: the
// window adds its outline, its traces and its notices around these rules.
//
// Main thread, except deliver() (the device's worker thread). Every change
// of the lists takes the data path lock and deliver() holds it while it
// walks the live channels, so no channel changes or goes while the worker is
// in it. Readers on the main thread need no lock: only the main thread
// changes the lists.

#include "ZEVOIndexSet.h"
#include "ZVODataChannelCore.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class OVRAElement;
class ZEVODataDestination;
class ZEVODeviceChannel;
class ZEVODeviceChannelSetup;

class ZEVOSourceSelection {
public:
    // A new live data channel for the source entry at index.
    using ChannelFactory = std::function<std::unique_ptr<ZVODataChannelCore>(std::uint32_t index)>;
    // Whether an item is a captured channel of this tool kind.
    using CapturedTest = std::function<bool(const OVRAElement*)>;
    // Uses of a device channel beside the data channels (a tool's triggers).
    using OtherUses = std::function<std::uint32_t(const ZEVODeviceChannel*)>;

    explicit ZEVOSourceSelection(ZEVODataDestination* destination);
    ~ZEVOSourceSelection();
    ZEVOSourceSelection(const ZEVOSourceSelection&) = delete;
    ZEVOSourceSelection& operator=(const ZEVOSourceSelection&) = delete;

    void setChannelClass(ChannelFactory make, CapturedTest isCaptured);
    void setOtherUses(OtherUses otherUses) { otherUses_ = std::move(otherUses); }
    bool isCaptured(const OVRAElement* item) const;

    // ---- device choice ------------------------------------------------------
    ZEVODeviceChannel* masterInputChannel() const { return masterInput_.load(); }
    ZEVODeviceChannel* masterOutputChannel() const { return masterOutput_.load(); }
    void setMasterInputChannel(ZEVODeviceChannel* channel) { masterInput_.store(channel); }
    void setMasterOutputChannel(ZEVODeviceChannel* channel) { masterOutput_.store(channel); }
    // Takes the device's master channels where they are another device's;
    // answers whether either changed.
    bool chooseDevice(ZEVODeviceChannelSetup* device);
    // Whether the device of the master channels is among those listed (true
    // without masters).
    bool deviceIsAmong(const std::vector<ZEVODeviceChannelSetup*>& devices) const;

    // ---- reading --------------------------------------------------------------
    const std::vector<std::unique_ptr<ZVODataChannelCore>>& channels() const { return channels_; }
    const std::vector<OVRAElement*>& sources() const { return sources_; }
    std::uint32_t liveCount() const { return live_; }
    std::uint32_t capturedCount() const { return captured_; }
    std::uint32_t sourceCount() const { return static_cast<std::uint32_t>(sources_.size()); }
    // nullptr beyond the live channels.
    ZVODataChannelCore* liveChannel(std::size_t index) const;
    bool isSelected(const OVRAElement* item) const;
    // The live entries that are device channels.
    std::vector<ZEVODeviceChannel*> selectedDeviceChannels() const;
    // The first live channel that reads channel.
    ZVODataChannelCore* channelForSource(const ZEVODeviceChannel* channel) const;
    // Data channels, live and captured, that read channel.
    std::uint32_t channelUseCount(const ZEVODeviceChannel* channel) const;
    // Each live channel's place in all; -1 for a channel off that list.
    std::vector<std::int64_t> livePositionsIn(const std::vector<ZEVODeviceChannel*>& all) const;

    // ---- rules ----------------------------------------------------------------
    // A device channel becomes a source with a new live channel at the end of
    // the live ones; a captured channel joins the shown captured ones. Other
    // items change nothing. Answers whether anything was added.
    bool add(OVRAElement* source);
    // A captured channel leaves the shown ones; a device channel takes every
    // live channel that reads it along.
    void remove(OVRAElement* source);
    // Every live source goes with its channel.
    void removeLive();
    // A new live channel on channel (the device's first), labelled.
    ZVODataChannelCore* addAnalyzerChannel(ZEVODeviceChannel* channel, const std::string& label);
    // The channel leaves its source and its entry; it stays live.
    void detach(ZVODataChannelCore* channel);
    // detach(), then the channel goes.
    void removeChannel(ZVODataChannelCore* channel);
    // The live channel at position takes channel as its source.
    void moveToSource(std::uint32_t position, ZEVODeviceChannel* channel);
    // A live channel left without a source keeps its entry, held by a
    // stand-in (preferred, else an empty channel of no device), so that the
    // live entries stay one per live channel and the captured ones follow
    // them. Nothing reads the stand-in: the window is no destination of it.
    // It leaves when the channel takes a source or goes.
    void holdPlace(ZVODataChannelCore* channel, ZEVODeviceChannel* preferred);
    const OVRAElement* standIn() const { return standIn_; }
    // Live channel i takes all[i] (all[0] where all is shorter).
    void rebindByPosition(const std::vector<ZEVODeviceChannel*>& all);
    // Live channels whose source is not in all go; the later ones move up.
    // Answers how many went.
    std::uint32_t dropLiveOff(const std::vector<ZEVODeviceChannel*>& all);
    // The live channel at index gives way to channel, which takes its place
    // and source; the old one is answered, not yet destroyed.
    std::unique_ptr<ZVODataChannelCore> replaceLive(std::size_t index, std::unique_ptr<ZVODataChannelCore> channel);
    // A frozen copy of every live channel joins the captured copies.
    // Answers how many live channels had nothing complete to copy (their
    // blocks emptied by a new rate or length); those are left out.
    std::uint32_t captureLive();
    void adoptCaptured(std::unique_ptr<ZVODataChannelCore> channel);
    // A captured copy leaves the shown sources and the channels; answered so
    // the caller frees it outside the lock. nullptr when it is not ours.
    std::unique_ptr<ZVODataChannelCore> takeCaptured(ZVODataChannelCore* channel);
    void resetLiveBuffers();
    // Every channel is destroyed and every list emptied (the window closes).
    void clear();
    // The device channels the window listens to: the device-channel sources
    // and the sources of every data channel.
    std::vector<ZEVODeviceChannel*> deviceChannelsInUse() const;

    // ---- the sample path ------------------------------------------------------
    // Worker thread: each live channel that reads channel takes the block.
    void deliver(const float* data, ZEVODeviceChannel* channel, int length, int stride);
    std::unique_lock<std::mutex> lockDataPath() { return std::unique_lock(dataPathLock_); }
    std::unique_lock<std::mutex> tryLockDataPath() { return std::unique_lock(dataPathLock_, std::try_to_lock); }

    // ---- archive form ---------------------------------------------------------
    // [{}] without live channels, else [{0}, the places in all of the live
    // channels' sources] (a source off the list adds nothing).
    std::vector<ZEVOIndexSet> archiveForm(const std::vector<ZEVODeviceChannel*>& all) const;
    // The channels an archived selection names, in order: element 0 lists
    // channel groups, element g + 1 the channel indexes of group entry g.
    // With groupOffsets, group 1 counts from the first output (numInputs),
    // else every group counts from the first channel. Indexes beyond all are
    // skipped.
    static std::vector<ZEVODeviceChannel*> archivedChannels(const std::vector<ZEVOIndexSet>& form,
                                                            const std::vector<ZEVODeviceChannel*>& all,
                                                            std::uint32_t numInputs, bool groupOffsets);

private:
    // Under the lock.
    void insertLive(ZEVODeviceChannel* source, std::unique_ptr<ZVODataChannelCore> channel);
    void dropStandInLocked();
    std::uint32_t useCount(const ZEVODeviceChannel* channel) const;

    ZEVODataDestination* destination_;
    ChannelFactory make_;
    CapturedTest isCaptured_;
    OtherUses otherUses_;
    std::atomic<ZEVODeviceChannel*> masterInput_ {nullptr};
    std::atomic<ZEVODeviceChannel*> masterOutput_ {nullptr};
    std::vector<std::unique_ptr<ZVODataChannelCore>> channels_;
    std::vector<OVRAElement*> sources_;
    // The entry of a live channel without a source, when there is one.
    OVRAElement* standIn_ = nullptr;
    std::unique_ptr<ZEVODeviceChannel> emptyStandIn_;
    std::uint32_t live_ = 0;
    std::uint32_t captured_ = 0;
    std::mutex dataPathLock_;
};
