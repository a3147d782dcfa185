/*
 * Ties the sources a tool has selected to the data channels that buffer their samples, and passes
 * incoming blocks on to them. Both lists, sources_ and channels_, hold their live part in front
 * and the captured part behind it. live_ marks the border in both, while captured_ counts only the
 * captured entries in sources_, since a captured channel may exist without being selected. Changes
 * to the lists are made under dataPathLock_, which deliver also holds. Registering with a device
 * channel, or leaving it, happens with that lock released.
 */
#include "ZEVOSourceSelection.h"

#include "OVRAElement.h"
#include "ZEVODataProtocols.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"

#include <algorithm>
#include <set>

namespace {

// Compared by address only: the channel's device may have left the list.
const ZEVODeviceChannelOwner* deviceOf(const ZEVODeviceChannel* channel)
{
    return channel ? channel->parent() : nullptr;
}

const ZEVODeviceChannelOwner* asOwner(const ZEVODeviceChannelSetup* device)
{
    // Both sides of a comparison must be pointers to the same base class, as a base can lie at
    // another address than the whole object.
    return device ? static_cast<const ZEVODeviceChannelOwner*>(device) : nullptr;
}

} // namespace

ZEVOSourceSelection::ZEVOSourceSelection(ZEVODataDestination* destination) : destination_(destination) {}

ZEVOSourceSelection::~ZEVOSourceSelection() = default;

void ZEVOSourceSelection::setChannelClass(ChannelFactory make, CapturedTest isCaptured)
{
    // Needed before the first add: without a factory no device channel is accepted, and without
    // the test no item counts as captured.
    make_ = std::move(make);
    isCaptured_ = std::move(isCaptured);
}

bool ZEVOSourceSelection::isCaptured(const OVRAElement* item) const { return item && isCaptured_ && isCaptured_(item); }

// Device choice -------------------------------------------------------------

bool ZEVOSourceSelection::chooseDevice(ZEVODeviceChannelSetup* device)
{
    bool changed = false;
    // Input and output are compared separately, so choosing the device that is already set keeps
    // the master channels picked on it. A null device clears both.
    if (deviceOf(masterInputChannel()) != asOwner(device)) {
        setMasterInputChannel(device ? device->masterInputChannel() : nullptr);
        changed = true;
    }
    if (deviceOf(masterOutputChannel()) != asOwner(device)) {
        setMasterOutputChannel(device ? device->masterOutputChannel() : nullptr);
        changed = true;
    }
    return changed;
}

bool ZEVOSourceSelection::deviceIsAmong(const std::vector<ZEVODeviceChannelSetup*>& devices) const
{
    // The input channel decides, and the output channel is asked only if the input names no
    // device. With no device chosen at all there is nothing to miss, so the answer is true.
    const ZEVODeviceChannelOwner* device = deviceOf(masterInputChannel());
    if (!device)
        device = deviceOf(masterOutputChannel());
    if (!device)
        return true;
    return std::any_of(devices.begin(), devices.end(),
                       [device](const ZEVODeviceChannelSetup* listed) { return asOwner(listed) == device; });
}

// Reading ---------------------------------------------------------------------

ZVODataChannelCore* ZEVOSourceSelection::liveChannel(std::size_t index) const
{
    return index < live_ && index < channels_.size() ? channels_[index].get() : nullptr;
}

bool ZEVOSourceSelection::isSelected(const OVRAElement* item) const
{
    return item && std::find(sources_.begin(), sources_.end(), item) != sources_.end();
}

std::vector<ZEVODeviceChannel*> ZEVOSourceSelection::selectedDeviceChannels() const
{
    std::vector<ZEVODeviceChannel*> channels;
    for (std::uint32_t i = 0; i < live_ && i < sources_.size(); ++i)
        if (auto* channel = dynamic_cast<ZEVODeviceChannel*>(sources_[i]))
            channels.push_back(channel);
    return channels;
}

ZVODataChannelCore* ZEVOSourceSelection::channelForSource(const ZEVODeviceChannel* channel) const
{
    // Stops at the first match and looks at live channels only, so a captured channel with the
    // same source is not returned.
    for (std::uint32_t i = 0; i < live_ && i < channels_.size(); ++i)
        if (channels_[i]->sourceChannel() == channel)
            return channels_[i].get();
    return nullptr;
}

std::uint32_t ZEVOSourceSelection::channelUseCount(const ZEVODeviceChannel* channel) const
{
    // Runs over the captured channels too, so one that still names this source counts as a use.
    return static_cast<std::uint32_t>(std::count_if(
        channels_.begin(), channels_.end(), [channel](const auto& c) { return c->sourceChannel() == channel; }));
}

std::uint32_t ZEVOSourceSelection::useCount(const ZEVODeviceChannel* channel) const
{
    return channelUseCount(channel) + (otherUses_ ? otherUses_(channel) : 0);
}

std::vector<std::int64_t> ZEVOSourceSelection::livePositionsIn(const std::vector<ZEVODeviceChannel*>& all) const
{
    std::vector<std::int64_t> positions;
    for (std::uint32_t i = 0; i < live_ && i < channels_.size(); ++i) {
        const auto at = std::find(all.begin(), all.end(), channels_[i]->sourceChannel());
        // The -1 keeps the result in step with the live channels. With A, B, C in the list and
        // live channels reading C and X, the result is 2, -1.
        positions.push_back(at == all.end() ? -1 : static_cast<std::int64_t>(at - all.begin()));
    }
    return positions;
}

// Rules -----------------------------------------------------------------------

void ZEVOSourceSelection::insertLive(ZEVODeviceChannel* source, std::unique_ptr<ZVODataChannelCore> channel)
{
    // The caller holds dataPathLock_, and both lists must have at least live_ elements. Inserting
    // at the border puts the new pair behind the live ones and before the captured ones: A, B,
    // captured becomes A, B, C, captured.
    sources_.insert(sources_.begin() + live_, source);
    channels_.insert(channels_.begin() + live_, std::move(channel));
    ++live_;
}

bool ZEVOSourceSelection::add(OVRAElement* source)
{
    if (isCaptured(source)) {
        std::lock_guard lock(dataPathLock_);
        // A captured item gets an entry only; channels_ and live_ stay as they are.
        sources_.push_back(source);
        ++captured_;
        return true;
    }
    auto* channel = dynamic_cast<ZEVODeviceChannel*>(source);
    if (!channel || !make_)
        return false;
    // The channel is fully set up before it enters the list, so deliver cannot reach one without
    // its source. The factory is given the position the channel will take.
    std::unique_ptr<ZVODataChannelCore> dataChannel = make_(live_);
    dataChannel->setSourceChannel(channel);
    dataChannel->synchronizeWithSourceChannel();
    {
        std::lock_guard lock(dataPathLock_);
        insertLive(channel, std::move(dataChannel));
    }
    // Registered last, so that the channel is already in the list when blocks for it arrive.
    channel->addDataDestination(destination_);
    return true;
}

void ZEVOSourceSelection::remove(OVRAElement* source)
{
    if (isCaptured(source)) {
        std::lock_guard lock(dataPathLock_);
        // The search begins behind the live part, and one call removes one entry at most, which
        // keeps captured_ equal to the entries left.
        const auto it =
            std::find(sources_.begin() + std::min<std::size_t>(live_, sources_.size()), sources_.end(), source);
        if (it != sources_.end()) {
            sources_.erase(it);
            --captured_;
        }
        return;
    }
    if (auto* list = dynamic_cast<ZEVODataDestinationList*>(source))
        list->removeDataDestination(destination_);
    std::lock_guard lock(dataPathLock_);
    // Every live channel that reads it goes with its entry, so the live
    // entries and the live channels stay in step.
    for (std::uint32_t i = live_; i-- > 0;) {
        // The stand-in is nobody's source: its channel stays.
        if (i >= sources_.size() || sources_[i] != source || source == standIn_)
            continue;
        channels_[i]->destroy();
        channels_.erase(channels_.begin() + i);
        sources_.erase(sources_.begin() + i);
        --live_;
    }
}

void ZEVOSourceSelection::removeLive()
{
    // A set, because several live channels may read one source and the destination should be
    // withdrawn from it once.
    std::set<ZEVODeviceChannel*> left;
    {
        std::lock_guard lock(dataPathLock_);
        while (live_ != 0 && !channels_.empty()) {
            if (ZEVODeviceChannel* channel = channels_.front()->sourceChannel())
                left.insert(channel);
            channels_.front()->destroy();
            channels_.erase(channels_.begin());
            --live_;
        }
        // The loop also ends when the channels run out early, and then the count would still be
        // above zero.
        live_ = 0;
        // The live entries are the device channels in front of the captured
        // ones; the window is no destination of a stand-in.
        while (!sources_.empty() && !isCaptured(sources_.front())) {
            if (auto* channel = dynamic_cast<ZEVODeviceChannel*>(sources_.front()); channel && channel != standIn_)
                left.insert(channel);
            sources_.erase(sources_.begin());
        }
        standIn_ = nullptr;
    }
    // Only now, with the lock released, does the window leave the channels gathered above.
    for (ZEVODeviceChannel* channel : left)
        channel->removeDataDestination(destination_);
}

ZVODataChannelCore* ZEVOSourceSelection::addAnalyzerChannel(ZEVODeviceChannel* channel, const std::string& label)
{
    if (!channel || !make_)
        return nullptr;
    std::unique_ptr<ZVODataChannelCore> dataChannel = make_(live_);
    dataChannel->setSourceChannel(channel);
    dataChannel->synchronizeWithSourceChannel();
    // Set after synchronizing, so this label stands whatever was taken over from the source. The
    // returned pointer stays owned by the list and is valid until the channel is removed.
    dataChannel->setLabel(label);
    ZVODataChannelCore* added = dataChannel.get();
    {
        std::lock_guard lock(dataPathLock_);
        insertLive(channel, std::move(dataChannel));
    }
    channel->addDataDestination(destination_);
    return added;
}

void ZEVOSourceSelection::detach(ZVODataChannelCore* channel)
{
    // The data channel itself stays in the list and live_ does not change, so there is one entry
    // fewer than live channels afterwards. moveToSource, holdPlace and removeChannel each bring
    // the two back in step.
    ZEVODeviceChannel* source = channel ? channel->sourceChannel() : nullptr;
    if (!source) {
        // A channel without a source holds its entry with the stand-in.
        if (channel && standIn_) {
            std::lock_guard lock(dataPathLock_);
            dropStandInLocked();
        }
        return;
    }
    {
        std::lock_guard lock(dataPathLock_);
        channel->setSourceChannel(nullptr);
        // The entry of this channel leaves; the others keep their places.
        for (std::uint32_t i = 0; i < live_ && i < channels_.size(); ++i) {
            if (channels_[i].get() == channel && i < sources_.size() && sources_[i] == source) {
                sources_.erase(sources_.begin() + i);
                break;
            }
        }
    }
    // The source of this channel is already cleared, so it no longer counts itself; zero means
    // that nobody else reads the source through this destination.
    if (useCount(source) == 0)
        source->removeDataDestination(destination_);
}

void ZEVOSourceSelection::removeChannel(ZVODataChannelCore* channel)
{
    if (!channel)
        return;
    // Detaching comes first, while the channel still knows its source and can find its entry. It
    // takes the lock itself, so the lock is acquired here only afterwards.
    detach(channel);
    std::lock_guard lock(dataPathLock_);
    const auto it =
        std::find_if(channels_.begin(), channels_.end(), [channel](const auto& c) { return c.get() == channel; });
    if (it == channels_.end())
        return;
    channel->destroy();
    // Worked out before the erase, which makes the iterator invalid. Removing a captured channel
    // must not move the live border.
    const bool live = static_cast<std::uint32_t>(it - channels_.begin()) < live_;
    channels_.erase(it);
    if (live && live_ > 0)
        --live_;
}

void ZEVOSourceSelection::moveToSource(std::uint32_t position, ZEVODeviceChannel* channel)
{
    if (position >= live_ || position >= channels_.size() || !channel)
        return;
    ZVODataChannelCore* dataChannel = channels_[position].get();
    // Takes the old entry out, and the new one goes back in at the same position: moving position
    // 1 of A, B, C to D gives A, C and then A, D, C. The data channel keeps its place throughout.
    detach(dataChannel);
    {
        std::lock_guard lock(dataPathLock_);
        dataChannel->setSourceChannel(channel);
        const std::size_t at = std::min<std::size_t>(position, sources_.size());
        sources_.insert(sources_.begin() + static_cast<std::ptrdiff_t>(at), channel);
    }
    dataChannel->synchronizeWithSourceChannel();
    channel->addDataDestination(destination_);
}

void ZEVOSourceSelection::holdPlace(ZVODataChannelCore* channel, ZEVODeviceChannel* preferred)
{
    if (!channel || channel->sourceChannel())
        return;
    // Without a preferred channel an empty one fills the entry; it is made once and kept for later
    // calls.
    if (!preferred && !emptyStandIn_)
        emptyStandIn_ = std::make_unique<ZEVODeviceChannel>(nullptr, 0, 0, true);
    OVRAElement* standIn = preferred ? static_cast<OVRAElement*>(preferred) : emptyStandIn_.get();
    std::lock_guard lock(dataPathLock_);
    dropStandInLocked();
    const std::size_t live = std::min<std::size_t>(live_, channels_.size());
    std::size_t position = 0;
    while (position < live && channels_[position].get() != channel)
        ++position;
    // Only a live channel whose entry is missing.
    if (position == live || sources_.size() - std::min<std::size_t>(captured_, sources_.size()) >= live_)
        return;
    // Reached only when the live entries are fewer than the live channels. With 3 live channels, 3
    // entries and 1 of them captured, 2 live entries remain and one is missing.
    sources_.insert(sources_.begin() + static_cast<std::ptrdiff_t>(std::min(position, sources_.size())), standIn);
    standIn_ = standIn;
}

void ZEVOSourceSelection::dropStandInLocked()
{
    if (!standIn_)
        return;
    // The caller holds dataPathLock_. Only the live part is searched, so a captured entry is never
    // taken out here.
    const auto live = sources_.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(live_, sources_.size()));
    if (const auto it = std::find(sources_.begin(), live, standIn_); it != live)
        sources_.erase(it);
    standIn_ = nullptr;
}

void ZEVOSourceSelection::rebindByPosition(const std::vector<ZEVODeviceChannel*>& all)
{
    if (all.empty())
        return;
    // Positions beyond the list fall back to its first channel: three live channels on a list of A
    // and B end up on A, B, A.
    for (std::uint32_t i = 0; i < live_; ++i)
        moveToSource(i, all[i < all.size() ? i : 0]);
}

std::uint32_t ZEVOSourceSelection::dropLiveOff(const std::vector<ZEVODeviceChannel*>& all)
{
    std::uint32_t dropped = 0;
    // The index advances only when a channel stays, because a removal moves the next one into the
    // same position. A channel without a source is not found in the list and goes too.
    for (std::uint32_t i = 0; i < live_ && i < channels_.size();) {
        ZVODataChannelCore* channel = channels_[i].get();
        if (std::find(all.begin(), all.end(), channel->sourceChannel()) != all.end()) {
            ++i;
        } else {
            removeChannel(channel);
            ++dropped;
        }
    }
    return dropped;
}

std::unique_ptr<ZVODataChannelCore> ZEVOSourceSelection::replaceLive(std::size_t index,
                                                                     std::unique_ptr<ZVODataChannelCore> channel)
{
    // A refused channel is handed straight back, so the caller gets its own pointer again instead
    // of the replaced one.
    if (index >= live_ || index >= channels_.size() || !channel)
        return channel;
    // The new channel reads the same source, so the entry and the registration with the source
    // need no change. The old one is returned without being destroyed.
    channel->setSourceChannel(channels_[index]->sourceChannel());
    std::lock_guard lock(dataPathLock_);
    std::unique_ptr<ZVODataChannelCore> old = std::move(channels_[index]);
    channels_[index] = std::move(channel);
    return old;
}

std::uint32_t ZEVOSourceSelection::captureLive()
{
    std::lock_guard lock(dataPathLock_);
    // Fixed before the loop, since each copy is appended to the list being walked. The copies get
    // no entry in sources_ and so are not selected yet.
    const std::uint32_t live = std::min<std::uint32_t>(live_, static_cast<std::uint32_t>(channels_.size()));
    std::uint32_t skipped = 0;
    for (std::uint32_t i = 0; i < live; ++i) {
        if (channels_[i]->hasCompleteData())
            channels_.push_back(channels_[i]->captureCopy());
        else
            ++skipped;
    }
    return skipped;
}

void ZEVOSourceSelection::adoptCaptured(std::unique_ptr<ZVODataChannelCore> channel)
{
    if (!channel)
        return;
    std::lock_guard lock(dataPathLock_);
    // Goes to the end, behind the live border, and stays unselected until add is called for it.
    channels_.push_back(std::move(channel));
}

std::unique_ptr<ZVODataChannelCore> ZEVOSourceSelection::takeCaptured(ZVODataChannelCore* channel)
{
    std::lock_guard lock(dataPathLock_);
    // A copy this tool shows leaves its selection before it goes.
    const auto firstCaptured = sources_.begin() + std::min<std::size_t>(live_, sources_.size());
    const auto selected = std::find(firstCaptured, sources_.end(), dynamic_cast<OVRAElement*>(channel));
    if (selected != sources_.end()) {
        sources_.erase(selected);
        --captured_;
    }
    // A live channel is not found here, as the search starts behind the border; the result is then
    // null. Otherwise ownership passes to the caller and the channel is not destroyed.
    const auto it = std::find_if(channels_.begin() + std::min<std::size_t>(live_, channels_.size()), channels_.end(),
                                 [channel](const auto& c) { return c.get() == channel; });
    if (it == channels_.end())
        return nullptr;
    std::unique_ptr<ZVODataChannelCore> taken = std::move(*it);
    channels_.erase(it);
    return taken;
}

void ZEVOSourceSelection::resetLiveBuffers()
{
    std::lock_guard lock(dataPathLock_);
    for (std::uint32_t i = 0; i < live_ && i < channels_.size(); ++i)
        channels_[i]->resetCurrentBuffer();
}

void ZEVOSourceSelection::clear()
{
    std::lock_guard lock(dataPathLock_);
    // Only the lists are emptied; the destination stays registered with its sources. Afterwards
    // deviceChannelsInUse has nothing to report, so a caller who needs those channels asks for
    // them first.
    sources_.clear();
    standIn_ = nullptr;
    live_ = captured_ = 0;
    for (auto& channel : channels_)
        channel->destroy();
    channels_.clear();
}

std::vector<ZEVODeviceChannel*> ZEVOSourceSelection::deviceChannelsInUse() const
{
    // Entries and channels are both searched, as either may name a source the other lacks. The set
    // drops duplicates, and the result is in address order, not in the order of selection.
    std::set<ZEVODeviceChannel*> channels;
    for (OVRAElement* source : sources_)
        if (auto* channel = dynamic_cast<ZEVODeviceChannel*>(source); channel && source != standIn_)
            channels.insert(channel);
    for (const auto& dataChannel : channels_)
        if (ZEVODeviceChannel* channel = dataChannel->sourceChannel())
            channels.insert(channel);
    return {channels.begin(), channels.end()};
}

// The sample path -----------------------------------------------------------

void ZEVOSourceSelection::deliver(const float* data, ZEVODeviceChannel* channel, int length, int stride)
{
    // Held for the whole block, so no channel can be removed while samples are written to it. Each
    // live channel reading this source gets the block; captured ones keep their data.
    std::lock_guard lock(dataPathLock_);
    const std::size_t live = std::min<std::size_t>(live_, channels_.size());
    for (std::size_t i = 0; i < live; ++i) {
        ZVODataChannelCore* dataChannel = channels_[i].get();
        if (dataChannel->sourceChannel() == channel)
            dataChannel->addData(data, length, stride);
    }
}

// Archive form ----------------------------------------------------------------

std::vector<ZEVOIndexSet> ZEVOSourceSelection::archiveForm(const std::vector<ZEVODeviceChannel*>& all) const
{
    std::vector<ZEVOIndexSet> form;
    if (live_ == 0) {
        form.emplace_back();
        return form;
    }
    // The first set lists the groups, here just group 0, and the second holds its positions. Live
    // channels on D and B out of A, B, C, D give {0} and {1, 3}, so order and repeats are not
    // kept.
    form.push_back(ZEVOIndexSet {0});
    ZEVOIndexSet indexes;
    for (std::int64_t position : livePositionsIn(all))
        if (position >= 0)
            indexes.addIndex(static_cast<std::uint32_t>(position));
    form.push_back(indexes);
    return form;
}

std::vector<ZEVODeviceChannel*> ZEVOSourceSelection::archivedChannels(const std::vector<ZEVOIndexSet>& form,
                                                                      const std::vector<ZEVODeviceChannel*>& all,
                                                                      std::uint32_t numInputs, bool groupOffsets)
{
    std::vector<ZEVODeviceChannel*> channels;
    if (form.empty())
        return channels;
    const std::vector<std::uint32_t> groups = form.front().indexes();
    // The group at place g owns the set at g + 1; a group without a set is passed over.
    for (std::size_t g = 0; g < groups.size() && g + 1 < form.size(); ++g) {
        // With group offsets, group 1 counts from the end of the inputs. For {0, 1}, {2}, {0} and
        // 4 inputs the channels are all[2] and all[4]. Positions past the end of the list are
        // skipped.
        const std::size_t offset = groupOffsets && groups[g] == 1 ? numInputs : 0;
        for (std::uint32_t index : form[g + 1].indexes())
            if (offset + index < all.size())
                channels.push_back(all[offset + index]);
    }
    return channels;
}
