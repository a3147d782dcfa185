/*
 * Switches a window between its live channel and one captured channel, and moves the live channel
 * from one device input to another. A choice arrives either from the source list or from the
 * popup; both end in the same steps: make, rebind or remove the live channel, then call the tool's
 * hooks. The shown channel follows from two atomics, the capture pointer and the current-input
 * flag, which the worker may read while the main thread changes them. Blocks from the device pass
 * through the channel-update lock, and a decoded live channel waits in its own member until the
 * window has one to replace.
 */
#include "ZEVOSingleLiveChannelWinController.h"

#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "OVRAElement.h"
#include "ZEVOCapturedChannelOutline.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVOPlugInHost.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace {

const char* const kAnalyzerChannelsKey = "ZEVOAnalyzerChannelsKey";
const char* const kLiveAnalyzerChannelsKey = "ZEVOLiveAnalyzerChannelsKey";

// Sources are compared as OVRAElement pointers, so a channel is cast before each comparison. A
// null channel gives null, so callers must rule out a null item first, or it would match an absent
// capture.
const OVRAElement* elementOf(const ZVODataChannelCore* channel) { return dynamic_cast<const OVRAElement*>(channel); }

} // namespace

ZEVOSingleLiveChannelWinController::~ZEVOSingleLiveChannelWinController() = default;

// ---- the shown channel ----------------------------------------------------

ZVODataChannelCore* ZEVOSingleLiveChannelWinController::shownDataChannel() const
{
    return inputChannelIsCurrent_.load() ? liveChannel() : capturedChannel_.load();
}

long ZEVOSingleLiveChannelWinController::isDataSourceInUse(const OVRAElement* item) const
{
    const auto& sources = selectedDataSources();
    if (sources.empty() || !item)
        return 0;
    // A selected captured channel counts as in use whether or not it is
    // shown just now: a tool that frees it must tell this window, which
    // still holds it.
    if (ZVODataChannelCore* captured = capturedChannel_.load(); captured && elementOf(captured) == item)
        return 1;
    // The live channel's source is the first entry, and it counts only while the live input is the
    // one shown.
    return inputChannelIsCurrent_.load() && sources[0] == item ? 1 : 0;
}

void ZEVOSingleLiveChannelWinController::showCaptured(ZVODataChannelCore* captured)
{
    // Choosing the capture already held skips the exchange and only turns the display back to it.
    if (captured != capturedChannel_.load()) {
        switching_ = true;
        if (ZVODataChannelCore* previous = capturedChannel_.load()) {
            const auto lock = lockChannelUpdate();
            removeDataChannelForSourceChannel(const_cast<OVRAElement*>(elementOf(previous)));
        }
        addNewDataChannel(const_cast<OVRAElement*>(elementOf(captured)));
        switching_ = false;
        capturedChannel_ = captured;
    }
    // Turned off only after the capture pointer is stored, so that a first capture is in place
    // before shownDataChannel() starts to answer it.
    inputChannelIsCurrent_ = false;
    showChannelInControls(captured);
}

void ZEVOSingleLiveChannelWinController::forgetCaptured()
{
    if (!capturedChannel_.load())
        return;
    capturedChannel_ = nullptr;
    // If the live input is already shown, dropping the pointer is enough and the controls stay as
    // they are.
    if (!inputChannelIsCurrent_) {
        inputChannelIsCurrent_ = true;
        if (ZVODataChannelCore* live = liveChannel())
            showChannelInControls(live);
        if (!toolIsRunning())
            refreshDisplay();
    }
}

bool ZEVOSingleLiveChannelWinController::readsSourceChannel(const ZEVODeviceChannel* channel) const
{
    const ZVODataChannelCore* live = liveChannel();
    // A null channel is refused first, since it would otherwise match a live channel that has no
    // source.
    return channel && live && live->sourceChannel() == channel;
}

void ZEVOSingleLiveChannelWinController::updateDataSourceSelectionWithItem(OVRAElement* item)
{
    if (!item)
        return;
    const bool wasRunning = toolIsRunning();
    // Three outcomes for a running tool: a capture stops it and leaves it stopped, the input
    // already being read lets it run on, and another input stops it for the change and starts it
    // again below.
    bool restart = wasRunning;
    if (isCapturedSource(item)) {
        auto* captured = dynamic_cast<ZVODataChannelCore*>(item);
        // Tested before the tool is stopped, so an item that is no channel leaves the window
        // untouched.
        if (!captured)
            return;
        if (wasRunning)
            stopTool();
        restart = false;
        showCaptured(captured);
    } else if (auto* device = dynamic_cast<ZEVODeviceChannel*>(item)) {
        ZVODataChannelCore* live = liveChannel();
        if (live && live->sourceChannel() == device) {
            restart = false;
            if (!inputChannelIsCurrent_) {
                inputChannelIsCurrent_ = true;
                showChannelInControls(live);
            }
        } else {
            if (wasRunning)
                stopTool();
            // Covers the making or moving of the channel and its first configuration, and is
            // lowered before liveChannelRebound(), so that hook already sees the switch as
            // finished.
            switching_ = true;
            if (live) {
                rebindLiveChannel(device);
            } else {
                addNewDataChannel(device);
                if (ZVODataChannelCore* made = liveChannel())
                    configureMadeLiveChannel(made);
            }
            switching_ = false;
            liveChannelRebound();
            updateDataChannels();
            inputChannelIsCurrent_ = true;
            if (ZVODataChannelCore* now = liveChannel())
                showChannelInControls(now);
        }
    }
    if (ZEVOCapturedChannelOutline* outline = capturedChannelOutline())
        outline->reloadData();
    // An item that is neither a capture nor a device channel leaves restart set, but the tool was
    // never stopped, so nothing is started here.
    if (restart && !toolIsRunning())
        startTool();
    if (!toolIsRunning())
        refreshDisplay();
    sourceRefreshed();
    if (ZEVOPlugInHost* application = host())
        application->refreshProjectOutlineView();
}

void ZEVOSingleLiveChannelWinController::capturedDataWasRemoved(OVRAElement* capturedData)
{
    // The capture is forgotten before the base handles the removal, so this window no longer
    // points at it by then.
    if (ZVODataChannelCore* captured = capturedChannel_.load(); capturedData && elementOf(captured) == capturedData)
        forgetCaptured();
    ZEVODataViewWinController::capturedDataWasRemoved(capturedData);
}

void ZEVOSingleLiveChannelWinController::releaseCapturedChannel(ZVODataChannelCore* channel)
{
    if (channel && channel == capturedChannel_.load())
        forgetCaptured();
}

// ---- sample entry -----------------------------------------------------------

void ZEVOSingleLiveChannelWinController::setData(const float* data, ZEVODeviceChannel* channel, int length, int stride)
{
    if (!toolIsRunning())
        return;
    {
        // By default the worker waits for the lock. With dropsBusyBlocks_ set it only tries, and a
        // busy lock costs the whole block: the channel does not get it and afterBlock() is not
        // called for it.
        const auto lock = dropsBusyBlocks_ ? tryLockChannelUpdate() : lockChannelUpdate();
        if (!lock.owns_lock()) {
            // Relaxed order is enough because the counter guards no other data.
            droppedBusyBlocks_.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        ZEVODataViewWinController::setData(data, channel, length, stride);
    }
    // Called once the lock is released, so the tool's own work on the block does not hold up a
    // channel change on the main thread.
    afterBlock(data, length, stride);
}

// ---- the live input popup ----------------------------------------------------

QComboBox* ZEVOSingleLiveChannelWinController::makeLiveInputChannelPopup()
{
    liveInputChannelPopup_ = new QComboBox;
    liveInputChannelPopup_->setObjectName(QStringLiteral("liveInputChannelPopup"));
    // Only a user's choice emits activated. Code that sets the index itself must call
    // liveInputChannelPopupAction() afterwards, as the two update methods below do.
    connect(liveInputChannelPopup_, &QComboBox::activated, this, [this] { liveInputChannelPopupAction(); });
    return liveInputChannelPopup_;
}

void ZEVOSingleLiveChannelWinController::rebuildLiveInputChannelMenu()
{
    if (!liveInputChannelPopup_)
        return;
    // Clearing and refilling moves the current index, and the blocker keeps those changes from
    // being signalled. The old selection is lost, so callers read the index beforehand and set it
    // again.
    const QSignalBlocker blocker(liveInputChannelPopup_);
    liveInputChannelPopup_->clear();
    for (const ZEVODeviceChannel* channel : selectedDeviceChannels())
        liveInputChannelPopup_->addItem(QString::fromStdString(channel->label()));
}

void ZEVOSingleLiveChannelWinController::updateLiveInputChannelMenu()
{
    if (!liveInputChannelPopup_)
        return;
    const int i = liveInputChannelPopup_->currentIndex();
    const std::vector<ZEVODeviceChannel*> all = selectedDeviceChannels();
    const ZVODataChannelCore* live = liveChannel();
    // Worked out before the menu is rebuilt. The position may be unchanged while the device has
    // another channel there, and then the live channel has to move.
    const bool changed = i < 0 || std::size_t(i) >= all.size() || !live || live->sourceChannel() != all[std::size_t(i)];
    rebuildLiveInputChannelMenu();
    // With position 2 and a device that now has two channels, 2 <= 2 falls back to entry 0 and
    // applies it. With four channels position 2 stays, and the action runs only if the live
    // channel reads something else.
    if (liveInputChannelPopup_->count() <= i || i < 0) {
        liveInputChannelPopup_->setCurrentIndex(0);
        liveInputChannelPopupAction();
    } else {
        liveInputChannelPopup_->setCurrentIndex(i);
        if (changed)
            liveInputChannelPopupAction();
    }
}

void ZEVOSingleLiveChannelWinController::selectedDeviceChanged()
{
    const int i = liveInputChannelPopup_ ? liveInputChannelPopup_->currentIndex() : 0;
    rebuildLiveInputChannelMenu();
    if (liveInputChannelPopup_)
        liveInputChannelPopup_->setCurrentIndex(i >= 0 && i < liveInputChannelPopup_->count() ? i : 0);
    // Applied even when the position is the same, because that position now means a channel of
    // another device.
    liveInputChannelPopupAction();
}

void ZEVOSingleLiveChannelWinController::liveInputChannelPopupAction()
{
    const std::vector<ZEVODeviceChannel*> all = selectedDeviceChannels();
    const int i = liveInputChannelPopup_ ? liveInputChannelPopup_->currentIndex() : -1;
    // An empty popup has index -1, which gives no source, as does a position past the device's
    // channels.
    ZEVODeviceChannel* source = i >= 0 && std::size_t(i) < all.size() ? all[std::size_t(i)] : nullptr;
    ZVODataChannelCore* live = liveChannel();
    switching_ = true;
    if (!source) {
        if (live) {
            {
                const auto lock = lockChannelUpdate();
                removeSelectedDataSourceForAnalyzer(live);
            }
            // The live channel keeps its place at the front of the sources,
            // ahead of a shown capture: held by the device's first input,
            // else by an empty channel.
            ZEVODeviceChannelSetup* device = selectedDevice();
            holdSourcePlaceOf(live, device ? device->getChannelAtIndex(0, true) : nullptr);
        }
    } else if (!live) {
        addNewDataChannel(source);
        if (ZVODataChannelCore* made = liveChannel())
            configureMadeLiveChannel(made);
    } else if (live->sourceChannel() != source) {
        // Choosing the input already read leaves the channel alone, though the hooks below still
        // run.
        rebindLiveChannel(source);
    }
    switching_ = false;
    liveChannelRebound();
    if (!restoredFromArchive())
        updateDataChannels();
    sourceRefreshed();
}

void ZEVOSingleLiveChannelWinController::rebindLiveChannel(ZEVODeviceChannel* source)
{
    ZVODataChannelCore* live = liveChannel();
    if (!live)
        return;
    // Copied by value before the move and put back after it, so the label survives whatever the
    // move does to it. The live channel is the one at place 0.
    const std::string label = live->label();
    {
        const auto lock = lockChannelUpdate();
        moveAnalyzerChannelToSource(0, source);
    }
    live->setLabel(label);
}

void ZEVOSingleLiveChannelWinController::devicePropertiesChanged()
{
    ZEVODataViewWinController::devicePropertiesChanged();
    // The base always gets the notice, but the popup and read-outs are updated only once the
    // window is loaded.
    if (!isWindowLoaded())
        return;
    updateLiveInputChannelMenu();
    sourceRefreshed();
}

void ZEVOSingleLiveChannelWinController::projectOutlineChanged()
{
    if (ZEVOCapturedChannelOutline* outline = capturedChannelOutline())
        outline->reloadData();
}

void ZEVOSingleLiveChannelWinController::windowWillClose()
{
    // If a capture was shown, shownDataChannel() answers null from here on, because the switch
    // itself is not turned back.
    capturedChannel_ = nullptr;
    ZEVODataViewWinController::windowWillClose();
}

// ---- the channels in an archive ----------------------------------------------------

void ZEVOSingleLiveChannelWinController::encodeSingleLiveChannels(tsl::KeyedArchiver& archiver) const
{
    std::vector<const tsl::Archivable*> all;
    for (const auto& channel : dataChannels())
        if (const auto* archivable = dynamic_cast<const tsl::Archivable*>(channel.get()))
            all.push_back(archivable);
    // A restored channel that is not yet installed is missing from dataChannels(), so it is added
    // here, at the front where the live channel belongs.
    if (restoredInputChannel_)
        all.insert(all.begin(), dynamic_cast<const tsl::Archivable*>(restoredInputChannel_.get()));
    archiver.encodeObjectList(kAnalyzerChannelsKey, all);
    const ZVODataChannelCore* live = restoredInputChannel_ ? restoredInputChannel_.get() : liveChannel();
    // The live channel is written under its own key as well as in the list. On reading, this
    // second entry tells which member of the list was the live one.
    if (const auto* archivable = dynamic_cast<const tsl::Archivable*>(live))
        archiver.encodeObject(kLiveAnalyzerChannelsKey, archivable);
}

void ZEVOSingleLiveChannelWinController::decodeSingleLiveChannels(tsl::KeyedUnarchiver& unarchiver)
{
    if (!unarchiver.containsKey(kAnalyzerChannelsKey))
        return;
    // This pointer only identifies the channel; ownership comes with the list decoded below.
    // Without the key it is null, matches no entry, and every accepted channel becomes a capture.
    ZVODataChannelCore* live = unarchiver.containsKey(kLiveAnalyzerChannelsKey)
        ? unarchiver.decodeObject<ZVODataChannelCore>(kLiveAnalyzerChannelsKey)
        : nullptr;
    for (auto& channel : unarchiver.decodeOwnedObjectArray<ZVODataChannelCore>(kAnalyzerChannelsKey)) {
        // Only channels of the window's own class belong to it.
        if (!channel || !acceptsDecodedChannel(*channel))
            continue;
        if (channel.get() == live)
            restoredInputChannel_ = std::move(channel);
        else
            adoptCapturedChannel(std::move(channel));
    }
}

void ZEVOSingleLiveChannelWinController::installRestoredLiveChannel()
{
    if (restoredInputChannel_ && liveChannel()) {
        // The source is read from the channel the window made while that one still holds place 0;
        // after the replacement liveChannel() would be the restored one.
        restoredInputChannel_->setSourceChannel(liveChannel()->sourceChannel());
        std::unique_ptr<ZVODataChannelCore> old;
        {
            const auto lock = lockChannelUpdate();
            old = replaceLiveChannel(0, std::move(restoredInputChannel_));
        }
        // The replaced channel is destroyed after the lock is released, so the worker does not
        // wait for it.
        if (old)
            old->destroy();
    }
    // Encoding prefers this member while it is set, so it must be empty once the load is done;
    // from then on the window's own live channel is written.
    restoredInputChannel_.reset();
}
