// The device choice, the sources with their data channels, and the sample
// path from the device's worker thread to the display.

#include "ZEVODataViewWinController.h"

#include "ZEVOCapturedChannelOutline.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelDataSource.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODeviceSetupWindowController.h"
#include "ZEVOTraceDisplay.h"
#include "ZVOMainWindowController.h"

#include <QComboBox>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <set>

namespace {

// The device a channel belongs to, compared by address only: the channel's
// device may have left the list.
const void* deviceOf(const ZEVODeviceChannel* channel)
{
    // The parent pointer is only converted and never followed, so a stale address does no harm
    // here.
    return channel ? static_cast<const void*>(channel->parent()) : nullptr;
}

// The cast to the owner base comes before the cast to void. A base part can lie at another address
// than the whole object, and only base addresses can be compared with what deviceOf returns.
const void* asOwner(const ZEVODeviceChannelSetup* device)
{
    return device ? static_cast<const void*>(static_cast<const ZEVODeviceChannelOwner*>(device)) : nullptr;
}

} // namespace

// Device choice -------------------------------------------------------------

ZEVODeviceChannelSetup* ZEVODataViewWinController::selectedDevice()
{
    const int index = inputDevicePopup_ ? inputDevicePopup_->currentIndex() : -1;
    ZEVODeviceChannelSetup* device =
        index >= 0 && deviceSetupController_ ? deviceSetupController_->getDeviceAtIndex(index) : nullptr;
    if (device != currentIODevice_)
        currentIODevice_ = device;
    return device;
}

// Devices are compared by UID, so another object for the same device changes nothing. A device
// that is not in the list is ignored.
void ZEVODataViewWinController::setSelectedDevice(ZEVODeviceChannelSetup* device)
{
    if (!device)
        return;
    ZEVODeviceChannelSetup* current = selectedDevice();
    if (current && current->deviceUID() == device->deviceUID())
        return;
    const std::int32_t index = getIndexOfDeviceWithUID(device->deviceUID());
    if (index < 0 || !inputDevicePopup_)
        return;
    // Setting the index from code does not emit activated, so the action has to be called
    // directly.
    inputDevicePopup_->setCurrentIndex(index);
    inputDevicePopupAction();
}

// The devices come in popup order. A row without a device is left out, so a position in the result
// can differ from the popup row.
std::vector<ZEVODeviceChannelSetup*> ZEVODataViewWinController::availableDevices() const
{
    std::vector<ZEVODeviceChannelSetup*> devices;
    if (!deviceSetupController_ || !inputDevicePopup_)
        return devices;
    for (int i = 0; i < inputDevicePopup_->count(); ++i)
        if (ZEVODeviceChannelSetup* device = deviceSetupController_->getDeviceAtIndex(i))
            devices.push_back(device);
    return devices;
}

// Despite its name, hasDeviceWithUID gives a position in the list, and a negative value means not
// found. This one searches the full list, which also fills the input popup, so the result can be
// used as a row there.
std::int32_t ZEVODataViewWinController::getIndexOfDeviceWithUID(const std::string& uid) const
{
    return deviceSetupController_
        ? ZEVODeviceSetupWindowController::hasDeviceWithUID(uid, deviceSetupController_->getDeviceList())
        : -1;
}

// The position counts within the input devices only. The input popup shows the full list, so this
// is not a row of that popup.
std::int32_t ZEVODataViewWinController::getIndexOfInputDeviceWithUID(const std::string& uid) const
{
    return deviceSetupController_
        ? ZEVODeviceSetupWindowController::hasDeviceWithUID(uid, deviceSetupController_->getInputDeviceList())
        : -1;
}

// The position counts within the output devices, the same list that fills the output popup.
std::int32_t ZEVODataViewWinController::getIndexOfOutputDeviceWithUID(const std::string& uid) const
{
    return deviceSetupController_
        ? ZEVODeviceSetupWindowController::hasDeviceWithUID(uid, deviceSetupController_->getOutputDeviceList())
        : -1;
}

std::uint32_t ZEVODataViewWinController::numAudioDevices(bool input) const
{
    if (!deviceSetupController_)
        return 0;
    return input ? deviceSetupController_->numAudioInputDevices() : deviceSetupController_->numAudioOutputDevices();
}

std::uint32_t ZEVODataViewWinController::numAudioDevices() const
{
    return deviceSetupController_ ? deviceSetupController_->numAudioDevices() : 0;
}

// The index is ignored and the answer is always for the selected device. The const_cast is needed
// because selectedDevice may update currentIODevice_.
ZEVODeviceChannel* ZEVODataViewWinController::getMasterChannelForDeviceAtIndex(std::uint32_t) const
{
    ZEVODeviceChannelSetup* device = const_cast<ZEVODataViewWinController*>(this)->selectedDevice();
    return device ? device->masterInputChannel() : nullptr;
}

// The popup stays visible but loses its frame and cannot be used. The flag is kept even without a
// popup, since devicePropertiesChanged reads it to decide whether to refresh the device choice.
void ZEVODataViewWinController::setHideDeviceSelection(bool hide)
{
    if (inputDevicePopup_) {
        inputDevicePopup_->setFrame(!hide);
        inputDevicePopup_->setEnabled(!hide);
    }
    hideDeviceSelection_ = hide;
}

// The input popup lists all devices, the output popup only those with output. The old rows go
// before the controller is checked, so without a controller the popup ends up empty. Callers must
// restore the selected row themselves, because refilling loses it.
void ZEVODataViewWinController::updateDeviceListPopup(bool input)
{
    QComboBox* popup = input ? inputDevicePopup_ : outputDevicePopup_;
    if (!popup)
        return;
    // Clearing and refilling move the current row; blocked signals keep listeners from taking that
    // for a choice of device.
    const QSignalBlocker blocker(popup);
    popup->clear();
    if (!deviceSetupController_)
        return;
    const ZEVODeviceSetupWindowController::DeviceList devices =
        input ? deviceSetupController_->getDeviceList() : deviceSetupController_->getOutputDeviceList();
    for (const ZEVODeviceChannelSetup* device : devices) {
        QString title = QString::fromStdString(device->deviceName());
        // Titles must differ because updateDeviceProperties finds the old choice by its title. The
        // first device keeps the plain name and a later one with the same name gets its ID: a
        // second "Mic" with ID 42 becomes "Mic 0x2A".
        if (popup->findText(title, Qt::MatchExactly) >= 0) {
            char text[512];
            std::snprintf(text, sizeof text, "%s 0x%X", device->deviceName().c_str(), device->deviceID());
            title = QString::fromUtf8(text);
        }
        popup->addItem(title);
    }
}

// Refills the popup and keeps the choice by title, so the device is found again even if its row
// has moved. The action runs in every case, because the device object behind an unchanged title
// may be a new one.
void ZEVODataViewWinController::updateDeviceProperties(bool input)
{
    QComboBox* popup = input ? inputDevicePopup_ : outputDevicePopup_;
    if (!popup)
        return;
    const QString title = popup->currentText();
    const int index = popup->currentIndex();
    updateDeviceListPopup(input);
    // A title that is gone gives -1, which clears the choice and leads to the fallback below.
    if (index >= 0)
        popup->setCurrentIndex(popup->findText(title, Qt::MatchExactly));
    // The old row number is tried next, then row 0. If the device in row 2 leaves and three rows
    // remain, row 2 is chosen; if only two remain, row 0 is.
    if (popup->currentIndex() < 0 && popup->count() > 0)
        popup->setCurrentIndex(index >= 0 && index < popup->count() ? index : 0);
    input ? inputDevicePopupAction() : outputDevicePopupAction();
}

// Here the choice is kept by row number and not by title, so a device whose name has changed stays
// selected. The action runs only if the old row no longer exists or there was none.
void ZEVODataViewWinController::updateDeviceParameters(bool input)
{
    QComboBox* popup = input ? inputDevicePopup_ : outputDevicePopup_;
    if (!popup)
        return;
    const int index = popup->currentIndex();
    updateDeviceListPopup(input);
    if (index >= 0 && index < popup->count()) {
        popup->setCurrentIndex(index);
        return;
    }
    if (popup->count() > 0)
        popup->setCurrentIndex(0);
    input ? inputDevicePopupAction() : outputDevicePopupAction();
}

// The tool is stopped while the master channels and the selection change, and started again only
// if it was running. The selection is reset only when a master channel belongs to another device;
// otherwise the live channels stay and are just updated.
void ZEVODataViewWinController::inputDevicePopupAction()
{
    const bool paused = toolIsRunning();
    if (paused)
        stopTool();
    ZEVODeviceChannelSetup* device = selectedDevice();
    bool changed = false;
    if (deviceOf(mMasterInputChannel()) != asOwner(device)) {
        setMMasterInputChannel(device ? device->masterInputChannel() : nullptr);
        changed = true;
    }
    if (deviceOf(mMasterOutputChannel()) != asOwner(device)) {
        setMMasterOutputChannel(device ? device->masterOutputChannel() : nullptr);
        changed = true;
    }
    reloadDeviceOutline();
    if (changed)
        selectedDeviceChanged();
    else
        updateDataChannels();
    if (paused)
        startTool();
}

void ZEVODataViewWinController::selectedDeviceChanged() { resetChannelSelection(); }

// The activated signal comes only from a choice by the user, so code that sets the row must call
// the action itself. A null popup just clears the member.
void ZEVODataViewWinController::setOutputDevicePopup(QComboBox* popup)
{
    outputDevicePopup_ = popup;
    if (popup)
        connect(popup, &QComboBox::activated, this, [this] { outputDevicePopupAction(); });
}

// Only the master output channel and the outline change; the selected sources stay as they are.
// The row is looked up among the output devices, matching how this popup is filled.
void ZEVODataViewWinController::outputDevicePopupAction()
{
    const bool paused = toolIsRunning();
    if (paused)
        stopTool();
    const int index = outputDevicePopup_ ? outputDevicePopup_->currentIndex() : -1;
    ZEVODeviceChannelSetup* device =
        index >= 0 && deviceSetupController_ ? deviceSetupController_->getOutputDeviceAtIndex(index) : nullptr;
    setMMasterOutputChannel(device ? device->masterOutputChannel() : nullptr);
    reloadDeviceOutline();
    if (paused)
        startTool();
}

// Tells whether the device behind the master channels is still in the list. The input side is
// asked first, then the output side. With no device or no controller there is nothing that could
// have left, so the answer is true.
bool ZEVODataViewWinController::selectedDeviceIsListed() const
{
    const void* device = deviceOf(mMasterInputChannel());
    if (!device)
        device = deviceOf(mMasterOutputChannel());
    if (!device || !deviceSetupController_)
        return true;
    for (const ZEVODeviceChannelSetup* listed : deviceSetupController_->getDeviceList())
        if (asOwner(listed) == device)
            return true;
    return false;
}

// Device outline --------------------------------------------------------------

void ZEVODataViewWinController::expandDeviceOutline()
{
    if (!dataSourceOutlineView_)
        return;
    for (ZEVODeviceChannel* master : {mMasterOutputChannel(), mMasterInputChannel()}) {
        if (master && master->numberOfChannels() > 0)
            dataSourceOutlineView_->expand(inputChannelViewDataSource_->indexForItem(master));
    }
}

// The rows are expanded after the reload, because the index of each master channel has to be
// looked up in the new data.
void ZEVODataViewWinController::reloadDeviceOutline()
{
    inputChannelViewDataSource_->reloadData();
    expandDeviceOutline();
    capturedChannelOutline_->reloadData();
}

// Counts as if each top item were expanded, whatever the view shows. A negative channel count is
// taken as 0, since it would wrap to a huge unsigned number.
std::uint32_t ZEVODataViewWinController::deviceOutlineRowCount() const
{
    std::uint32_t rows = 0;
    for (const ZEVODeviceChannel* top : inputChannelViewDataSource_->topLevelItems())
        rows += 1 + static_cast<std::uint32_t>(std::max(top->numberOfChannels(), 0));
    return rows;
}

// Uses the same numbering as deviceOutlineRowCount: each top item, then its channels. With two top
// items of 2 and 3 channels, row 4 skips the first item's 3 rows, which leaves 1, and that is the
// first channel of the second item. A row past the end gives null.
ZEVODeviceChannel* ZEVODataViewWinController::deviceOutlineItemAtRow(std::uint32_t row) const
{
    for (ZEVODeviceChannel* top : inputChannelViewDataSource_->topLevelItems()) {
        if (row == 0)
            return top;
        const auto children = static_cast<std::uint32_t>(std::max(top->numberOfChannels(), 0));
        if (row <= children)
            return top->getChannelAtIndex(static_cast<std::int32_t>(row - 1));
        row -= children + 1;
    }
    return nullptr;
}

// Sources ---------------------------------------------------------------------

bool ZEVODataViewWinController::isCapturedSource(const OVRAElement* item) const
{
    // A source counts as captured if it is an instance of this tool's data channel class. Without
    // an instance test in the class no source counts as captured.
    return item && dataChannelClass_.isInstance && dataChannelClass_.isInstance(item);
}

long ZEVODataViewWinController::isDataSourceInUse(const OVRAElement* item) const
{
    return item
            && std::find(selectedDataSources_.begin(), selectedDataSources_.end(), item) != selectedDataSources_.end()
        ? 1
        : 0;
}

// This is a toggle: a source in use is removed, any other is added. The running flag is lowered
// meanwhile so that setData drops new deliveries, and it is raised again only if it was set
// before.
void ZEVODataViewWinController::updateDataSourceSelectionWithItem(OVRAElement* item)
{
    if (!item)
        return;
    const bool wasRunning = isAnalyzerRunning_.exchange(false);
    if (isDataSourceInUse(item)) {
        removeDataChannelForSourceChannel(item);
    } else {
        addNewDataChannel(item);
        if (wasRunning) {
            std::lock_guard lock(dataPathLock_);
            // After an addition each live channel is reset, not just the new one, while deliveries
            // are still being dropped.
            for (std::uint32_t i = 0; i < numSelectedLiveSources_; ++i)
                dataChannels_[i]->resetCurrentBuffer();
        }
    }
    if (wasRunning)
        isAnalyzerRunning_ = true;
    redrawAfterSelectionChange();
}

// The total is taken from the list and not counted up or down. Call this with dataPathLock_ held
// after each change to the list, as the callers here do.
void ZEVODataViewWinController::recountSources()
{
    numSelectedDataSources_ = static_cast<std::uint32_t>(selectedDataSources_.size());
}

// Only ever lowers the number of traces; new traces are not made here. The callers have released
// dataPathLock_ by this point, so the two locks are not nested on this path.
void ZEVODataViewWinController::reduceTracesToSources()
{
    if (dataView_ && numSelectedDataSources_ < dataView_->numberOfTraces()) {
        std::lock_guard lock(drawingLock_);
        dataView_->reduceNumberOfTracesTo(numSelectedDataSources_);
    }
}

// The selection holds the live sources first and the captured ones behind them. The front of
// dataChannels_ runs in step with it: live source i is read by data channel i. Much of the code
// here depends on that order.
void ZEVODataViewWinController::addNewDataChannel(OVRAElement* source)
{
    if (isCapturedSource(source)) {
        std::lock_guard lock(dataPathLock_);
        selectedDataSources_.push_back(source);
        ++numSelectedCapturedSources_;
        recountSources();
    } else if (auto* channel = dynamic_cast<ZEVODeviceChannel*>(source)) {
        // The data channel is set up completely before the lock is taken, so the sample path
        // cannot meet it half prepared.
        std::unique_ptr<ZEVODataChannel> dataChannel = dataChannelClass_.make(this, numSelectedLiveSources_);
        dataChannel->setContainer(this, "dataChannels");
        dataChannel->setSourceChannel(channel);
        dataChannel->synchronizeWithSourceChannel();
        {
            std::lock_guard lock(dataPathLock_);
            // The new entry goes behind the live ones and in front of the captured ones. With 2
            // live sources and 1 captured source it lands at index 2 and the captured one moves to
            // 3. Both lists and the count change under one lock.
            selectedDataSources_.insert(selectedDataSources_.begin() + numSelectedLiveSources_, channel);
            dataChannels_.insert(dataChannels_.begin() + numSelectedLiveSources_, std::move(dataChannel));
            ++numSelectedLiveSources_;
            recountSources();
        }
        // The device channel gets its destination last, when the lists are ready for its first
        // delivery.
        channel->addDataDestination(this);
    } else {
        return;
    }
    reduceTracesToSources();
    updateDataChannels();
}

// A captured source only leaves the selection; its data channel stays in dataChannels_. A device
// channel takes its data channels with it.
void ZEVODataViewWinController::removeDataChannelForSourceChannel(OVRAElement* source)
{
    if (isCapturedSource(source)) {
        std::lock_guard lock(dataPathLock_);
        // The search starts behind the live entries, where captured sources are kept.
        const auto it =
            std::find(selectedDataSources_.begin() + numSelectedLiveSources_, selectedDataSources_.end(), source);
        if (it != selectedDataSources_.end()) {
            selectedDataSources_.erase(it);
            --numSelectedCapturedSources_;
        }
        recountSources();
    } else {
        // Deliveries are cut off first, before the lock is taken and the data channels go.
        if (auto* list = dynamic_cast<ZEVODataDestinationList*>(source))
            list->removeDataDestination(this);
        std::lock_guard lock(dataPathLock_);
        // Every live channel that reads it goes with its entry, so the live
        // entries and the live channels stay in step.
        for (std::uint32_t i = numSelectedLiveSources_; i-- > 0;) {
            // The loop runs from the last entry to the first, so an erase moves only entries that
            // have already been checked.
            if (selectedDataSources_[i] != source)
                continue;
            dataChannels_[i]->destroy();
            dataChannels_.erase(dataChannels_.begin() + i);
            selectedDataSources_.erase(selectedDataSources_.begin() + i);
            --numSelectedLiveSources_;
        }
        recountSources();
    }
    reduceTracesToSources();
    updateDataChannels();
}

// Takes away all live sources and their data channels but leaves the captured ones. The device
// channels are gathered in a set, since several data channels can read the same one, and each is
// told once, after the lock is released.
void ZEVODataViewWinController::removeChannelSelections()
{
    std::set<ZEVODeviceChannel*> left;
    {
        std::lock_guard lock(dataPathLock_);
        // The count ends the loop at the first captured store, which lies behind the live channels
        // and must survive.
        while (numSelectedLiveSources_ != 0 && !dataChannels_.empty()) {
            if (ZEVODeviceChannel* channel = dataChannels_.front()->sourceChannel())
                left.insert(channel);
            dataChannels_.front()->destroy();
            dataChannels_.erase(dataChannels_.begin());
            --numSelectedLiveSources_;
        }
        numSelectedLiveSources_ = 0;
        // The live entries are the device channels in front of the captured
        // ones.
        while (!selectedDataSources_.empty() && !isCapturedSource(selectedDataSources_.front())) {
            if (auto* channel = dynamic_cast<ZEVODeviceChannel*>(selectedDataSources_.front()))
                left.insert(channel);
            selectedDataSources_.erase(selectedDataSources_.begin());
        }
        recountSources();
    }
    for (ZEVODeviceChannel* channel : left)
        channel->removeDataDestination(this);
    reloadDeviceOutline();
}

// Starts again with a single live source if either master has channels.
void ZEVODataViewWinController::resetChannelSelection()
{
    removeChannelSelections();
    const ZEVODeviceChannel* in = mMasterInputChannel();
    const ZEVODeviceChannel* out = mMasterOutputChannel();
    if ((in && in->numberOfChannels() >= 1) || (out && out->numberOfChannels() >= 1))
        updateDataSourceSelectionWithItem(deviceOutlineItemAtRow(1));
}

// Lists the live sources in trace order. A device channel appears once for each analyzer that
// reads it.
std::vector<ZEVODeviceChannel*> ZEVODataViewWinController::selectedChannels() const
{
    std::vector<ZEVODeviceChannel*> channels;
    for (std::uint32_t i = 0; i < numSelectedLiveSources_; ++i)
        if (auto* channel = dynamic_cast<ZEVODeviceChannel*>(selectedDataSources_[i]))
            channels.push_back(channel);
    return channels;
}

// Captured sources stay selected. Each object goes through the toggle, so one that is listed twice
// is added and then removed again. Objects that are not sources become null in the cast and are
// skipped.
void ZEVODataViewWinController::setSelectedChannels(const std::vector<tsl::ScriptableObject*>& channels)
{
    removeChannelSelections();
    for (tsl::ScriptableObject* object : channels)
        updateDataSourceSelectionWithItem(dynamic_cast<OVRAElement*>(object));
}

// If several live channels read the same device channel, the first one is returned.
ZEVODataChannel* ZEVODataViewWinController::getDataChannelForSourceChannel(const ZEVODeviceChannel* channel) const
{
    for (std::uint32_t i = 0; i < numSelectedLiveSources_ && i < dataChannels_.size(); ++i)
        if (dataChannels_[i]->sourceChannel() == channel)
            return dataChannels_[i].get();
    return nullptr;
}

// Looks through all data channels, not just the live ones. removeSelectedDataSourceForAnalyzer
// stays registered with a device channel until this count is 0.
std::uint32_t ZEVODataViewWinController::deviceChannelUseCount(const ZEVODeviceChannel* channel) const
{
    return static_cast<std::uint32_t>(
        std::count_if(dataChannels_.begin(), dataChannels_.end(),
                      [channel](const auto& c) { return c->sourceChannel() == channel; }));
}

// Analyser channels ---------------------------------------------------------

void ZEVODataViewWinController::addAnalyzerChannelAction()
{
    ZEVODeviceChannelSetup* device = selectedDevice();
    const std::vector<ZEVODeviceChannel*> all = device ? device->allChannels() : std::vector<ZEVODeviceChannel*> {};
    if (all.empty())
        return;
    ZEVODeviceChannel* channel = all.front();
    std::unique_ptr<ZEVODataChannel> dataChannel = dataChannelClass_.make(this, numSelectedLiveSources_);
    dataChannel->setContainer(this, "dataChannels");
    dataChannel->setSourceChannel(channel);
    dataChannel->synchronizeWithSourceChannel();
    char label[64];
    // The number is one above the live count before the insertion, so with 2 live channels the new
    // one is "Analyzer 3".
    std::snprintf(label, sizeof label, "Analyzer %u", numSelectedLiveSources_ + 1);
    dataChannel->setLabel(label);
    {
        std::lock_guard lock(dataPathLock_);
        selectedDataSources_.insert(selectedDataSources_.begin() + numSelectedLiveSources_, channel);
        dataChannels_.insert(dataChannels_.begin() + numSelectedLiveSources_, std::move(dataChannel));
        ++numSelectedLiveSources_;
        recountSources();
    }
    channel->addDataDestination(this);
    reduceTracesToSources();
    updateDataChannels();
    redrawAfterSelectionChange();
}

// Gives an existing data channel another source while it keeps its position, and so its trace.
// Moving position 0 from A to C turns the sources A, B first into B and then into C, B. The live
// count does not change, because one entry leaves and one comes in.
void ZEVODataViewWinController::moveAnalyzerChannelToSource(std::uint32_t position, ZEVODeviceChannel* channel)
{
    if (position >= numSelectedLiveSources_ || position >= dataChannels_.size() || !channel)
        return;
    ZEVODataChannel* dataChannel = dataChannels_[position].get();
    removeSelectedDataSourceForAnalyzer(dataChannel);
    {
        std::lock_guard lock(dataPathLock_);
        dataChannel->setSourceChannel(channel);
        // The old entry is already gone, so the list can be shorter than the position; the limit
        // keeps the insertion inside it.
        const std::size_t at = std::min<std::size_t>(position, selectedDataSources_.size());
        selectedDataSources_.insert(selectedDataSources_.begin() + static_cast<std::ptrdiff_t>(at), channel);
        recountSources();
    }
    dataChannel->synchronizeWithSourceChannel();
    channel->addDataDestination(this);
}

// Keeps the live channels and gives them the channels of the selected device in order. Those
// beyond the device's last channel share its first: three live channels on a device with two get
// channels 0, 1 and 0. A device without channels resets the selection instead.
void ZEVODataViewWinController::rebindLiveChannelsByPosition()
{
    ZEVODeviceChannelSetup* device = selectedDevice();
    const std::vector<ZEVODeviceChannel*> all = device ? device->allChannels() : std::vector<ZEVODeviceChannel*> {};
    if (all.empty()) {
        resetChannelSelection();
        return;
    }
    for (std::uint32_t i = 0; i < numSelectedLiveSources_; ++i)
        moveAnalyzerChannelToSource(i, all[i < all.size() ? i : 0]);
}

// Removes the live channels whose source is not on the selected device; without a device that
// means all of them.
void ZEVODataViewWinController::dropLiveChannelsOffSelectedDevice()
{
    if (!windowLoaded_)
        return;
    ZEVODeviceChannelSetup* device = selectedDevice();
    const std::vector<ZEVODeviceChannel*> all = device ? device->allChannels() : std::vector<ZEVODeviceChannel*> {};
    // The index moves on only past a channel that stays. A removal shifts the next channel into
    // the same place and lowers the count.
    for (std::uint32_t i = 0; i < numSelectedLiveSources_ && i < dataChannels_.size();) {
        ZEVODataChannel* channel = dataChannels_[i].get();
        if (std::find(all.begin(), all.end(), channel->sourceChannel()) != all.end())
            ++i;
        else
            removeAnalyzerChannel(channel);
    }
}

// Separates a data channel from its source and drops its entry, but leaves the live count alone.
// The caller must put in a new entry, as moveAnalyzerChannelToSource does, or remove the channel
// and lower the count, as removeAnalyzerChannel does.
void ZEVODataViewWinController::removeSelectedDataSourceForAnalyzer(ZEVODataChannel* channel)
{
    ZEVODeviceChannel* source = channel ? channel->sourceChannel() : nullptr;
    if (!source)
        return;
    {
        std::lock_guard lock(dataPathLock_);
        // With its source cleared, the channel gets no more samples from setData and no longer
        // adds to the use count below.
        channel->setSourceChannel(nullptr);
        // The entry of this channel leaves; the others keep their places.
        for (std::uint32_t i = 0; i < numSelectedLiveSources_ && i < dataChannels_.size(); ++i) {
            // Position and source must both match, because another analyzer may have an entry for
            // the same device channel.
            if (dataChannels_[i].get() == channel && i < selectedDataSources_.size()
                && selectedDataSources_[i] == source) {
                selectedDataSources_.erase(selectedDataSources_.begin() + i);
                break;
            }
        }
        recountSources();
    }
    // The window stays registered while another data channel still reads this source; otherwise
    // that one would get no more samples.
    if (deviceChannelUseCount(source) == 0)
        source->removeDataDestination(this);
}

// The data channel is owned by dataChannels_, so the caller's pointer is dead once the entry is
// erased. With null, only the traces and the display are brought up to date.
void ZEVODataViewWinController::removeAnalyzerChannel(ZEVODataChannel* channel)
{
    if (channel) {
        removeSelectedDataSourceForAnalyzer(channel);
        std::lock_guard lock(dataPathLock_);
        const auto it = std::find_if(dataChannels_.begin(), dataChannels_.end(),
                                     [channel](const auto& c) { return c.get() == channel; });
        if (it != dataChannels_.end()) {
            channel->destroy();
            // The position has to be read before the erase, which makes the iterator invalid. Only
            // a channel from the live front lowers the live count.
            const bool live = static_cast<std::uint32_t>(it - dataChannels_.begin()) < numSelectedLiveSources_;
            dataChannels_.erase(it);
            if (live && numSelectedLiveSources_ > 0)
                --numSelectedLiveSources_;
        }
        recountSources();
    }
    reduceTracesToSources();
    redrawAfterSelectionChange();
}

// Data channel access -------------------------------------------------------

ZEVODataChannel* ZEVODataViewWinController::dataChannelAtIndex(unsigned index) const
{
    return index < dataChannels_.size() ? dataChannels_[index].get() : nullptr;
}

unsigned ZEVODataViewWinController::numberOfCapturedDataStores() const
{
    // The limit keeps the subtraction from wrapping below zero. Five data channels with 2 live
    // ones give 3 stores.
    return static_cast<unsigned>(dataChannels_.size()
                                 - std::min<std::size_t>(numSelectedLiveSources_, dataChannels_.size()));
}

// Index 0 is the first data channel behind the live ones.
ZEVODataChannel* ZEVODataViewWinController::capturedDataStoreAtIndex(unsigned index) const
{
    const std::size_t i = std::size_t(index) + numSelectedLiveSources_;
    return i < dataChannels_.size() ? dataChannels_[i].get() : nullptr;
}

void ZEVODataViewWinController::removeCapturedDataChannel(ZEVODataChannel* channel)
{
    // Declared outside the locked block so that the data channel is destroyed after dataPathLock_
    // has been released.
    std::unique_ptr<ZEVODataChannel> removed;
    {
        std::lock_guard lock(dataPathLock_);
        // A copy this tool shows leaves its selection before it goes.
        const auto selected =
            std::find(selectedDataSources_.begin() + numSelectedLiveSources_, selectedDataSources_.end(), channel);
        if (selected != selectedDataSources_.end()) {
            selectedDataSources_.erase(selected);
            --numSelectedCapturedSources_;
            recountSources();
        }
        const auto it =
            std::find_if(dataChannels_.begin() + std::min<std::size_t>(numSelectedLiveSources_, dataChannels_.size()),
                         dataChannels_.end(), [channel](const auto& c) { return c.get() == channel; });
        // A channel that is not among this tool's stores may still have been in its selection, so
        // that entry is removed before this check.
        if (it == dataChannels_.end())
            return;
        removed = std::move(*it);
        dataChannels_.erase(it);
    }
}

// Application notices ---------------------------------------------------------

void ZEVODataViewWinController::devicePropertiesChanged()
{
    // A window that has not loaded yet reads its devices when it does.
    if (!windowLoaded_)
        return;
    const bool paused = toolIsRunning();
    if (paused)
        stopTool();
    // A hidden device choice still follows a device that left, so that no
    // source of a device that is gone stays selected.
    if (!hideDeviceSelection_ || !selectedDeviceIsListed())
        updateDeviceProperties(true);
    reloadDeviceOutline();
    setNeedsDisplayZVO(true);
    if (paused)
        startTool();
}

// The tool is not stopped here. updateDeviceParameters keeps the chosen row if it still exists,
// and then the sources stay too.
void ZEVODataViewWinController::deviceParametersChanged()
{
    if (!windowLoaded_)
        return;
    updateDeviceParameters(true);
    reloadDeviceOutline();
    setNeedsDisplayZVO(true);
}

void ZEVODataViewWinController::projectOutlineChanged()
{
    capturedChannelOutline_->reloadData();
    if (dataView_)
        dataView_->sendUpdateMessageToWindowController(this);
}

// The object must still exist when this is called, because its class is tested to find out which
// kind of source it is.
void ZEVODataViewWinController::capturedDataWasRemoved(OVRAElement* capturedData)
{
    removeDataChannelForSourceChannel(capturedData);
    reloadDeviceOutline();
}

// The device channels come from both lists, and the set makes sure each is handled once. All
// removals come before the first wait, so no new delivery can start from a channel already
// handled. Do not hold dataPathLock_ around this call: a delivery under way may need it in
// setData, and the wait would then never end.
void ZEVODataViewWinController::detachFromSources()
{
    std::set<ZEVODeviceChannel*> channels;
    for (OVRAElement* source : selectedDataSources_) {
        if (auto* channel = dynamic_cast<ZEVODeviceChannel*>(source))
            channels.insert(channel);
    }
    for (const auto& dataChannel : dataChannels_) {
        if (ZEVODeviceChannel* channel = dataChannel->sourceChannel())
            channels.insert(channel);
    }
    for (ZEVODeviceChannel* channel : channels)
        channel->removeDataDestination(this);
    // A delivery that began before the removal may still be on its way in.
    for (ZEVODeviceChannel* channel : channels)
        channel->waitForReaders();
}

// Sample path ---------------------------------------------------------------

void ZEVODataViewWinController::setData(const float* data, ZEVODeviceChannel* channel, int length, int stride)
{
    // Checked before the lock, so samples that arrive while the tool is off are dropped at little
    // cost.
    if (!isAnalyzerRunning_.load(std::memory_order_acquire))
        return;
    // Held while the samples are added, so the main thread cannot remove a data channel that is
    // being filled.
    std::lock_guard lock(dataPathLock_);
    const std::size_t live = std::min<std::size_t>(numSelectedLiveSources_, dataChannels_.size());
    for (std::size_t i = 0; i < live; ++i) {
        ZEVODataChannel* dataChannel = dataChannels_[i].get();
        // The loop goes on after a match, since several analyzers can read the same device
        // channel.
        if (dataChannel->sourceChannel() == channel)
            dataChannel->addData(data, length, stride);
    }
}

// Display ---------------------------------------------------------------------

void ZEVODataViewWinController::dataIsReadyForDisplay(ZEVODataChannel* channel)
{
    if (!dataView_ || !channel)
        return;
    const std::size_t live = std::min<std::size_t>(numSelectedLiveSources_, dataChannels_.size());
    for (std::size_t i = 0; i < live; ++i) {
        if (dataChannels_[i].get() != channel)
            continue;
        const std::int32_t length = channel->displayBufferLength();
        if (length > 0 && channel->isReadyForDisplay()) {
            std::lock_guard lock(drawingLock_);
            dataView_->setYData(channel->displayYData(), channel->displayXData(), static_cast<std::uint32_t>(i),
                                static_cast<std::uint32_t>(length), 1);
        }
        requestDisplay();
        return;
    }
}

// The rate is a divisor in requestDisplay, so zero and negative values are ignored and the old
// rate stays.
void ZEVODataViewWinController::setDisplayRefreshRate(double perSecond)
{
    if (perSecond > 0.0)
        displayRefreshRate_ = perSecond;
}

// Merges many requests into one refresh: while one is pending, further calls return at once. The
// work is queued to this object's thread, so a worker thread may call this and the timer still
// starts where the window lives.
void ZEVODataViewWinController::requestDisplay()
{
    if (displayScheduled_.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            using namespace std::chrono;
            // At 30 refreshes per second the interval is 33 ms, as the fraction is cut off. If the
            // last refresh was 10 ms ago the timer waits 23 ms; after a longer pause it fires
            // without delay.
            const auto interval = duration_cast<milliseconds>(duration<double>(1.0 / displayRefreshRate_));
            const auto since = duration_cast<milliseconds>(steady_clock::now() - lastDisplay_);
            const auto wait = since < interval ? interval - since : milliseconds(0);
            QTimer::singleShot(wait, Qt::PreciseTimer, this, [this] { performDisplay(); });
        },
        Qt::QueuedConnection);
}

void ZEVODataViewWinController::performDisplay()
{
    lastDisplay_ = std::chrono::steady_clock::now();
    // Cleared before the view is marked, so data that arrives from here on can schedule the next
    // refresh.
    displayScheduled_ = false;
    if (dataView_) {
        dataView_->setNewData(true);
        dataView_->setNeedsDisplay(true);
    }
}

// A live channel is found by its place in dataChannels_, a captured one by its place in the
// selection. Both numberings agree because live sources come first: with 2 live sources the first
// captured one is trace 2.
void ZEVODataViewWinController::redrawChannel(ZEVODataChannel* channel)
{
    if (!dataView_ || !channel)
        return;
    std::lock_guard lock(drawingLock_);
    const std::size_t live = std::min<std::size_t>(numSelectedLiveSources_, dataChannels_.size());
    for (std::size_t i = 0; i < live; ++i) {
        if (dataChannels_[i].get() == channel && channel->isReadyForDisplay() && channel->displayBufferLength() > 0)
            dataView_->setYData(channel->displayYData(), channel->displayXData(), static_cast<std::uint32_t>(i),
                                static_cast<std::uint32_t>(channel->displayBufferLength()), 1);
    }
    for (std::size_t i = numSelectedLiveSources_; i < selectedDataSources_.size(); ++i) {
        if (selectedDataSources_[i] == channel && channel->isReadyForDisplay() && channel->displayBufferLength() > 0)
            dataView_->setYData(channel->displayYData(), channel->displayXData(), static_cast<std::uint32_t>(i),
                                static_cast<std::uint32_t>(channel->displayBufferLength()), 1);
    }
}

// Captured curves are drawn again only if the tool is stopped or each live channel is frozen. With
// no live channels allFrozen stays true, so they are drawn then as well.
void ZEVODataViewWinController::redrawAfterSelectionChange()
{
    bool allFrozen = true;
    for (std::uint32_t i = 0; i < numSelectedLiveSources_ && allFrozen; ++i)
        allFrozen = dataChannels_[i]->freezeDisplay();
    if (!toolIsRunning() || allFrozen) {
        for (std::size_t i = numSelectedLiveSources_; i < selectedDataSources_.size(); ++i)
            redrawChannel(dynamic_cast<ZEVODataChannel*>(selectedDataSources_[i]));
        if (dataView_)
            dataView_->setNeedsDisplay(true);
    }
    if (ZVOMainWindowController* application = ZVOMainWindowController::shared())
        application->refreshProjectOutlineView();
}

// While the tool runs, this only raises channelUpdate_. Otherwise the axis is updated on the
// window's own thread, directly if the call comes from there and queued if not.
void ZEVODataViewWinController::updateInstrumentChannel(ZEVODataChannel*)
{
    if (toolIsRunning()) {
        channelUpdate_ = true;
        return;
    }
    if (QThread::currentThread() == thread()) {
        updateVerticalAxisView();
        return;
    }
    QMetaObject::invokeMethod(
        this, [this] { updateVerticalAxisView(); }, Qt::QueuedConnection);
}

void ZEVODataViewWinController::removeDataSourceOutlineView()
{
    delete dataSourceOutlineView_;
    // Cleared because expandDeviceOutline tests this pointer before it uses the view.
    dataSourceOutlineView_ = nullptr;
}
