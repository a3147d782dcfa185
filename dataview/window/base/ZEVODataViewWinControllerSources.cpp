// The device choice, the sources with their data channels, and the sample
// path from the device's worker thread to the display.

#include "ZEVODataViewWinController.h"

#include "ScriptErrors.h"
#include "ZEVOCapturedChannelOutline.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelDataSource.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODeviceSetupWindowController.h"
#include "ZEVOPlugInHost.h"
#include "ZEVOSLMDataChannel.h"
#include "ZEVOTraceDisplay.h"

#include <QComboBox>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>

// Device choice -------------------------------------------------------------

ZEVODeviceChannelSetup* ZEVODataViewWinController::selectedDevice()
{
    // The index is -1 both without a popup and with nothing chosen in it; either way there is no
    // device.
    const int index = inputDevicePopup_ ? inputDevicePopup_->currentIndex() : -1;
    ZEVODeviceChannelSetup* device =
        index >= 0 && deviceSetupController_ ? deviceSetupController_->getDeviceAtIndex(index) : nullptr;
    // The remembered device is brought up to date whenever someone asks, which is why this method
    // is not const and the const callers below cast.
    if (device != currentIODevice_)
        currentIODevice_ = device;
    return device;
}

// Chooses a device as the user would through the popup. Null, a device with the UID of the present
// one, and a device that is not listed all leave the choice alone.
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
    inputDevicePopup_->setCurrentIndex(index);
    // setCurrentIndex does not send the activated signal, which Qt keeps for the user's own
    // choice, so the action has to be run by hand.
    inputDevicePopupAction();
}

std::vector<ZEVODeviceChannelSetup*> ZEVODataViewWinController::availableDevices() const
{
    std::vector<ZEVODeviceChannelSetup*> devices;
    if (!deviceSetupController_ || !inputDevicePopup_)
        return devices;
    // Popup places and controller indexes run in parallel; a place for which the controller has no
    // device is left out, so the result can be shorter than the popup.
    for (int i = 0; i < inputDevicePopup_->count(); ++i)
        if (ZEVODeviceChannelSetup* device = deviceSetupController_->getDeviceAtIndex(i))
            devices.push_back(device);
    return devices;
}

// The place in the full device list, which is also the place in the input popup, as
// updateDeviceListPopup fills that popup from the same list.
std::int32_t ZEVODataViewWinController::getIndexOfDeviceWithUID(const std::string& uid) const
{
    return deviceSetupController_
        ? ZEVODeviceSetupWindowController::hasDeviceWithUID(uid, deviceSetupController_->getDeviceList())
        : -1;
}

// Counts within the input devices only. It is not a place in the input popup, which lists all
// devices.
std::int32_t ZEVODataViewWinController::getIndexOfInputDeviceWithUID(const std::string& uid) const
{
    return deviceSetupController_
        ? ZEVODeviceSetupWindowController::hasDeviceWithUID(uid, deviceSetupController_->getInputDeviceList())
        : -1;
}

// Counts within the output devices, the list the output popup is filled from.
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

// The index is not used: the answer is for the device chosen in the popup, or null without one.
ZEVODeviceChannel* ZEVODataViewWinController::getMasterChannelForDeviceAtIndex(std::uint32_t) const
{
    ZEVODeviceChannelSetup* device = const_cast<ZEVODataViewWinController*>(this)->selectedDevice();
    return device ? device->masterInputChannel() : nullptr;
}

// Takes away the popup's frame and its use but keeps it in place, so the device's name can still
// be read. devicePropertiesChanged looks at the stored flag.
void ZEVODataViewWinController::setHideDeviceSelection(bool hide)
{
    if (inputDevicePopup_) {
        inputDevicePopup_->setFrame(!hide);
        inputDevicePopup_->setEnabled(!hide);
    }
    hideDeviceSelection_ = hide;
}

void ZEVODataViewWinController::updateDeviceListPopup(bool input)
{
    QComboBox* popup = input ? inputDevicePopup_ : outputDevicePopup_;
    if (!popup)
        return;
    // Clearing and refilling moves the current index; blocked signals keep that from looking like
    // a choice. The callers save the choice beforehand and restore it afterwards.
    const QSignalBlocker blocker(popup);
    popup->clear();
    if (!deviceSetupController_)
        return;
    const ZEVODeviceSetupWindowController::DeviceList devices =
        input ? deviceSetupController_->getDeviceList() : deviceSetupController_->getOutputDeviceList();
    for (const ZEVODeviceChannelSetup* device : devices) {
        QString title = QString::fromStdString(device->deviceName());
        // Titles must differ because updateDeviceProperties finds the old choice by its title. A
        // second "USB Audio" with the ID 42 is listed as "USB Audio 0x2A".
        if (popup->findText(title, Qt::MatchExactly) >= 0) {
            char text[512];
            std::snprintf(text, sizeof text, "%s 0x%X", device->deviceName().c_str(), device->deviceID());
            title = QString::fromUtf8(text);
        }
        popup->addItem(title);
    }
}

// For a device list that may have changed: the choice is carried over by title, since devices may
// have moved to other places.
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
    if (popup->currentIndex() < 0 && popup->count() > 0)
        popup->setCurrentIndex(index >= 0 && index < popup->count() ? index : 0);
    // Runs even if the title was found again, so that the channels are brought in line with the
    // renewed list.
    input ? inputDevicePopupAction() : outputDevicePopupAction();
}

// For changed settings of the devices: the choice is carried over by place, so a renamed device
// stays chosen.
void ZEVODataViewWinController::updateDeviceParameters(bool input)
{
    QComboBox* popup = input ? inputDevicePopup_ : outputDevicePopup_;
    if (!popup)
        return;
    const int index = popup->currentIndex();
    updateDeviceListPopup(input);
    // With the place still there the action is not run, and the channel selection is left
    // untouched. Only a lost place counts as a new choice.
    if (index >= 0 && index < popup->count()) {
        popup->setCurrentIndex(index);
        return;
    }
    if (popup->count() > 0)
        popup->setCurrentIndex(0);
    input ? inputDevicePopupAction() : outputDevicePopupAction();
}

// Brings the window in line with the popup. The tool is paused around it, so that new samples are
// turned away while the sources change.
void ZEVODataViewWinController::inputDevicePopupAction()
{
    const bool paused = toolIsRunning();
    if (paused)
        stopTool();
    // chooseDevice tells whether the device is another one. Only then is the channel selection
    // started over; otherwise the present channels are just updated.
    const bool changed = selection_.chooseDevice(selectedDevice());
    reloadDeviceOutline();
    if (changed)
        selectedDeviceChanged();
    else
        updateDataChannels();
    if (paused)
        startTool();
}

void ZEVODataViewWinController::selectedDeviceChanged() { resetChannelSelection(); }

void ZEVODataViewWinController::setOutputDevicePopup(QComboBox* popup)
{
    outputDevicePopup_ = popup;
    // The activated signal comes from the user only, so code that sets the index must call
    // outputDevicePopupAction itself.
    if (popup)
        connect(popup, &QComboBox::activated, this, [this] { outputDevicePopupAction(); });
}

void ZEVODataViewWinController::outputDevicePopupAction()
{
    const bool paused = toolIsRunning();
    if (paused)
        stopTool();
    const int index = outputDevicePopup_ ? outputDevicePopup_->currentIndex() : -1;
    // The index is looked up among the output devices, the list this popup was filled from.
    ZEVODeviceChannelSetup* device =
        index >= 0 && deviceSetupController_ ? deviceSetupController_->getOutputDeviceAtIndex(index) : nullptr;
    // Without a chosen device the master output channel is cleared, so that the outline does not
    // go on showing the old one.
    setMMasterOutputChannel(device ? device->masterOutputChannel() : nullptr);
    reloadDeviceOutline();
    if (paused)
        startTool();
}

bool ZEVODataViewWinController::selectedDeviceIsListed() const
{
    // Without a controller there is no list to be missing from, so the device counts as listed.
    return !deviceSetupController_ || selection_.deviceIsAmong(deviceSetupController_->getDeviceList());
}

std::vector<ZEVODeviceChannel*> ZEVODataViewWinController::selectedDeviceChannels() const
{
    ZEVODeviceChannelSetup* device = const_cast<ZEVODataViewWinController*>(this)->selectedDevice();
    return device ? device->allChannels() : std::vector<ZEVODeviceChannel*> {};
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

void ZEVODataViewWinController::reloadDeviceOutline()
{
    inputChannelViewDataSource_->reloadData();
    // Expanding has to follow the reload, since it looks up the masters' places in the renewed
    // contents.
    expandDeviceOutline();
    capturedChannelOutline_->reloadData();
}

// Counts the rows as if each top-level item were open, whatever the view shows: masters with 2 and
// 8 channels make 3 + 9 = 12. A negative channel count is taken as 0, as the cast would turn it
// into a huge number.
std::uint32_t ZEVODataViewWinController::deviceOutlineRowCount() const
{
    std::uint32_t rows = 0;
    for (const ZEVODeviceChannel* top : inputChannelViewDataSource_->topLevelItems())
        rows += 1 + static_cast<std::uint32_t>(std::max(top->numberOfChannels(), 0));
    return rows;
}

// Walks the same rows that deviceOutlineRowCount counts, and gives null past the last one.
ZEVODeviceChannel* ZEVODataViewWinController::deviceOutlineItemAtRow(std::uint32_t row) const
{
    for (ZEVODeviceChannel* top : inputChannelViewDataSource_->topLevelItems()) {
        if (row == 0)
            return top;
        const auto children = static_cast<std::uint32_t>(std::max(top->numberOfChannels(), 0));
        // With 2 channels under the first item, row 2 is its channel 1. Row 3 is past it, becomes
        // 3 - 3 = 0 and so is the second item itself.
        if (row <= children)
            return top->getChannelAtIndex(static_cast<std::int32_t>(row - 1));
        row -= children + 1;
    }
    return nullptr;
}

// Sources ---------------------------------------------------------------------

long ZEVODataViewWinController::isDataSourceInUse(const OVRAElement* item) const
{
    return selection_.isSelected(item) ? 1 : 0;
}

// A toggle: a source in use is removed, any other is added. Null is ignored, which lets callers
// pass the result of a failed cast.
void ZEVODataViewWinController::updateDataSourceSelectionWithItem(OVRAElement* item)
{
    if (!item)
        return;
    // Reads the state and closes the sample path in one step. Unlike stopTool it leaves the
    // toolbar item alone, so the short pause does not show.
    const bool wasRunning = isAnalyzerRunning_.exchange(false);
    if (isDataSourceInUse(item)) {
        removeDataChannelForSourceChannel(item);
    } else {
        addNewDataChannel(item);
        // The new channel and the older ones start from reset buffers together, before the sample
        // path opens again.
        if (wasRunning)
            selection_.resetLiveBuffers();
    }
    if (wasRunning)
        isAnalyzerRunning_ = true;
    redrawAfterSelectionChange();
}

// Only ever lowers the number of traces. The drawing lock keeps the view's traces from shrinking
// while dataIsReadyForDisplay fills one of them.
void ZEVODataViewWinController::reduceTracesToSources()
{
    if (dataView_ && numSelectedDataSources() < dataView_->numberOfTraces()) {
        std::lock_guard lock(drawingLock_);
        dataView_->reduceNumberOfTracesTo(numSelectedDataSources());
    }
}

void ZEVODataViewWinController::addNewDataChannel(OVRAElement* source)
{
    // The selection may refuse a source; then nothing has changed and there is nothing to update.
    if (!selection_.add(source))
        return;
    reduceTracesToSources();
    updateDataChannels();
}

void ZEVODataViewWinController::removeDataChannelForSourceChannel(OVRAElement* source)
{
    selection_.remove(source);
    reduceTracesToSources();
    updateDataChannels();
}

// Removes the live channels only; captured data stays selected.
void ZEVODataViewWinController::removeChannelSelections()
{
    selection_.removeLive();
    reloadDeviceOutline();
}

void ZEVODataViewWinController::resetChannelSelection()
{
    removeChannelSelections();
    const ZEVODeviceChannel* in = mMasterInputChannel();
    const ZEVODeviceChannel* out = mMasterOutputChannel();
    // Row 0 is the first top-level item, so with channels under it row 1 is the first of them. The
    // toggle adds it, as the live selection has just been emptied.
    if ((in && in->numberOfChannels() >= 1) || (out && out->numberOfChannels() >= 1))
        updateDataSourceSelectionWithItem(deviceOutlineItemAtRow(1));
}

std::vector<ZEVODeviceChannel*> ZEVODataViewWinController::selectedChannels() const
{
    return selection_.selectedDeviceChannels();
}

void ZEVODataViewWinController::setSelectedChannels(const std::vector<tsl::ScriptableObject*>& channels)
{
    removeChannelSelections();
    // An object that is no element casts to null, which the toggle ignores.
    for (tsl::ScriptableObject* object : channels)
        updateDataSourceSelectionWithItem(dynamic_cast<OVRAElement*>(object));
}

bool ZEVODataViewWinController::isRoutableByScript(const ZEVODeviceChannel* channel) const
{
    // Only channels of the device chosen now qualify; a channel of another device is reported to
    // the script as an invalid value, and so is null.
    const std::vector<ZEVODeviceChannel*> all = selectedDeviceChannels();
    if (channel && std::find(all.begin(), all.end(), channel) != all.end())
        return true;
    tsl::reportInvalidValue("Invalid value for FromChannel: the channel is not one of the tool's device's channels.");
    return false;
}

bool ZEVODataViewWinController::readsSourceChannel(const ZEVODeviceChannel* channel) const
{
    return selection_.channelForSource(channel) != nullptr;
}

// Attaches or detaches a channel for a script. True means that the wished state holds at the end,
// also when it held before.
bool ZEVODataViewWinController::routeSourceByScript(ZEVODeviceChannel* channel, bool attach)
{
    if (!isRoutableByScript(channel))
        return false;
    // The work is done by a toggle, so the present state must be known first: attaching a channel
    // that is already read would remove it.
    const bool reads = readsSourceChannel(channel);
    if (attach && reads)
        return true;
    if (!attach && !reads) {
        tsl::reportInvalidValue("Invalid value for FromChannel: the tool does not read the channel.");
        return false;
    }
    // The outline's own toggle: a new live channel on it, or those on it go.
    updateDataSourceSelectionWithItem(channel);
    // The state is read again because the tool may have refused the change, such as a further
    // input or the loss of its only one.
    if (readsSourceChannel(channel) == attach)
        return true;
    tsl::reportInvalidValue(attach ? "Invalid value for FromChannel: the tool takes no further input."
                                   : "Invalid value for FromChannel: the tool keeps its only input.");
    return false;
}

ZVODataChannelCore* ZEVODataViewWinController::getDataChannelForSourceChannel(const ZEVODeviceChannel* channel) const
{
    return selection_.channelForSource(channel);
}

std::uint32_t ZEVODataViewWinController::deviceChannelUseCount(const ZEVODeviceChannel* channel) const
{
    // Uses of the channel in this window's selection plus those the window reports from elsewhere.
    return selection_.channelUseCount(channel) + otherDeviceChannelUses(channel);
}

// Analyser channels ---------------------------------------------------------

std::string ZEVODataViewWinController::addedAnalyzerChannelLabel(std::uint32_t number) const
{
    return "Analyzer " + std::to_string(number);
}

void ZEVODataViewWinController::addAnalyzerChannelAction()
{
    const std::vector<ZEVODeviceChannel*> all = selectedDeviceChannels();
    if (all.empty())
        return;
    // The new channel starts on the device's first channel, whether or not another reads that
    // already. With two live channels present it is labelled with the number 3.
    selection_.addAnalyzerChannel(all.front(), addedAnalyzerChannelLabel(numSelectedLiveSources() + 1));
    reduceTracesToSources();
    updateDataChannels();
    redrawAfterSelectionChange();
}

void ZEVODataViewWinController::moveAnalyzerChannelToSource(std::uint32_t position, ZEVODeviceChannel* channel)
{
    selection_.moveToSource(position, channel);
}

void ZEVODataViewWinController::rebindLiveChannelsByPosition()
{
    // With no channels to bind to, the selection is started over, which removes the live channels.
    const std::vector<ZEVODeviceChannel*> all = selectedDeviceChannels();
    if (all.empty())
        resetChannelSelection();
    else
        selection_.rebindByPosition(all);
}

void ZEVODataViewWinController::dropLiveChannelsOffSelectedDevice()
{
    if (!windowLoaded_)
        return;
    // The count of dropped channels decides: with none dropped, traces and display stay as they
    // are.
    if (selection_.dropLiveOff(selectedDeviceChannels()) == 0)
        return;
    reduceTracesToSources();
    redrawAfterSelectionChange();
}

void ZEVODataViewWinController::removeSelectedDataSourceForAnalyzer(ZVODataChannelCore* channel)
{
    selection_.detach(channel);
}

void ZEVODataViewWinController::holdSourcePlaceOf(ZVODataChannelCore* channel, ZEVODeviceChannel* preferred)
{
    selection_.holdPlace(channel, preferred);
}

void ZEVODataViewWinController::removeAnalyzerChannel(ZVODataChannelCore* channel)
{
    selection_.removeChannel(channel);
    reduceTracesToSources();
    redrawAfterSelectionChange();
}

// The replaced channel comes back to the caller, who then owns it and decides when it is freed.
std::unique_ptr<ZVODataChannelCore>
ZEVODataViewWinController::replaceLiveChannel(std::size_t index, std::unique_ptr<ZVODataChannelCore> channel)
{
    return selection_.replaceLive(index, std::move(channel));
}

void ZEVODataViewWinController::adoptCapturedChannel(std::unique_ptr<ZVODataChannelCore> channel)
{
    selection_.adoptCaptured(std::move(channel));
}

// Data channel access -------------------------------------------------------

ZVODataChannelCore* ZEVODataViewWinController::dataChannelAtIndex(unsigned index) const
{
    return index < dataChannels().size() ? dataChannels()[index].get() : nullptr;
}

// Live channels come first in dataChannels() and captured ones follow. With 5 channels and 2 live
// there are 3 captured; the lower bound keeps the difference from wrapping when there are more
// live sources than channels.
unsigned ZEVODataViewWinController::numberOfCapturedDataStores() const
{
    const std::size_t all = dataChannels().size();
    return static_cast<unsigned>(all - std::min<std::size_t>(numSelectedLiveSources(), all));
}

OVRAElement* ZEVODataViewWinController::capturedDataStoreAtIndex(unsigned index) const
{
    // Skips the live channels: with 2 of them, captured index 0 is data channel 2. Past the end
    // the answer is null.
    const std::size_t i = std::size_t(index) + numSelectedLiveSources();
    return i < dataChannels().size() ? dynamic_cast<OVRAElement*>(dataChannels()[i].get()) : nullptr;
}

void ZEVODataViewWinController::removeCapturedDataChannel(ZEVODataChannel* channel)
{
    // Freed here, outside the data path lock.
    const std::unique_ptr<ZVODataChannelCore> removed = selection_.takeCaptured(channel);
}

void ZEVODataViewWinController::removeCapturedDataChannel(ZEVOSLMDataChannel* channel)
{
    // The channel is freed when this pointer goes out of scope, after takeCaptured has returned.
    const std::unique_ptr<ZVODataChannelCore> removed = selection_.takeCaptured(channel);
}

// Application notices ---------------------------------------------------------

void ZEVODataViewWinController::devicePropertiesChanged()
{
    // A window that has not loaded yet reads its devices when it does.
    if (!windowLoaded_)
        return;
    // The pause covers the whole renewal, so new samples are turned away while the popup, the
    // sources and the outline change.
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

void ZEVODataViewWinController::deviceParametersChanged()
{
    if (!windowLoaded_)
        return;
    // No pause is made here: as long as the chosen place still exists, the sources are not
    // touched.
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

void ZEVODataViewWinController::capturedDataWasRemoved(OVRAElement* capturedData)
{
    // Captured data is selected as a source just as a device channel is, so the same removal
    // serves.
    removeDataChannelForSourceChannel(capturedData);
    reloadDeviceOutline();
}

void ZEVODataViewWinController::detachFromSources()
{
    // The list is a copy of its own, so both loops below go over the same channels.
    const std::vector<ZEVODeviceChannel*> channels = selection_.deviceChannelsInUse();
    // All channels let go of the window before the first wait, so no new delivery can begin on a
    // channel that has already been waited for.
    for (ZEVODeviceChannel* channel : channels)
        channel->removeDataDestination(this);
    // A delivery that began before the removal may still be on its way in.
    for (ZEVODeviceChannel* channel : channels)
        channel->waitForReaders();
    // A script may have routed the tool from channels it never selected.
    if (deviceSetupController_)
        for (ZEVODeviceChannelSetup* device : deviceSetupController_->getDeviceList())
            device->detachEverywhere(nullptr, this);
}

// Sample path ---------------------------------------------------------------

void ZEVODataViewWinController::setData(const float* data, ZEVODeviceChannel* channel, int length, int stride)
{
    // The acquire pairs with the release in startTool: a thread that sees the tool running also
    // sees the buffers that were reset before. While the tool is stopped, samples are dropped
    // here.
    if (!isAnalyzerRunning_.load(std::memory_order_acquire))
        return;
    selection_.deliver(data, channel, length, stride);
}

// Display ---------------------------------------------------------------------

void ZEVODataViewWinController::dataIsReadyForDisplay(ZEVODataChannel* channel)
{
    if (!dataView_ || !channel)
        return;
    const auto& channels = dataChannels();
    // Only the live channels at the front are searched; a captured channel ends the loop without a
    // redraw.
    const std::size_t live = std::min<std::size_t>(numSelectedLiveSources(), channels.size());
    for (std::size_t i = 0; i < live; ++i) {
        if (channels[i].get() != channel)
            continue;
        const std::int32_t length = channel->displayBufferLength();
        if (length > 0 && channel->isReadyForDisplay()) {
            std::lock_guard lock(drawingLock_);
            // The place among the live channels is the trace number, so the order of
            // dataChannels() decides which trace a channel draws.
            dataView_->setYData(channel->displayYData(), channel->displayXData(), static_cast<std::uint32_t>(i),
                                static_cast<std::uint32_t>(length), 1);
        }
        // Asked for outside the drawing lock, and also when the channel had nothing ready to hand
        // over.
        requestDisplay();
        return;
    }
}

void ZEVODataViewWinController::updateDisplay(ZEVOSLMDataChannel* channel)
{
    if (channel && dataView_)
        requestDisplay();
}

void ZEVODataViewWinController::setDisplayRefreshRate(double perSecond)
{
    // Zero and negative rates are ignored and the old rate stays, since requestDisplay divides by
    // it.
    if (perSecond > 0.0)
        displayRefreshRate_ = perSecond;
}

void ZEVODataViewWinController::requestDisplay()
{
    // Many requests make one redraw: the first sets the flag, and the rest return until
    // performDisplay clears it. The exchange lets several threads ask at once without scheduling
    // twice.
    if (displayScheduled_.exchange(true))
        return;
    // The queued call moves the work to the window's own thread, where the timer can run and
    // lastDisplay_ is read and written.
    QMetaObject::invokeMethod(
        this,
        [this] {
            using namespace std::chrono;
            // At 25 redraws a second the interval is 40 ms; if the last was 15 ms ago, the wait is
            // 25 ms. Fractions are cut off, so 60 a second gives 16 ms.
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
    // Cleared before the view is marked, so data that arrives from here on schedules a redraw of
    // its own.
    displayScheduled_ = false;
    if (dataView_) {
        dataView_->setNewData(true);
        dataView_->setNeedsDisplay(true);
    }
}

void ZEVODataViewWinController::redrawChannel(ZEVODataChannel* channel)
{
    if (!dataView_ || !channel)
        return;
    // One lock covers both loops, so the view is not drawn to from another path between the
    // traces.
    std::lock_guard lock(drawingLock_);
    const auto& channels = dataChannels();
    const auto& sources = selectedDataSources();
    const std::size_t live = std::min<std::size_t>(numSelectedLiveSources(), channels.size());
    // A live channel's trace number is its place among the data channels.
    for (std::size_t i = 0; i < live; ++i) {
        if (channels[i].get() == channel && channel->isReadyForDisplay() && channel->displayBufferLength() > 0)
            dataView_->setYData(channel->displayYData(), channel->displayXData(), static_cast<std::uint32_t>(i),
                                static_cast<std::uint32_t>(channel->displayBufferLength()), 1);
    }
    // Captured traces are numbered by their place among the selected sources, which begins after
    // the live ones; a channel that is not selected matches nothing here.
    for (std::size_t i = numSelectedLiveSources(); i < sources.size(); ++i) {
        if (sources[i] == channel && channel->isReadyForDisplay() && channel->displayBufferLength() > 0)
            dataView_->setYData(channel->displayYData(), channel->displayXData(), static_cast<std::uint32_t>(i),
                                static_cast<std::uint32_t>(channel->displayBufferLength()), 1);
    }
}

void ZEVODataViewWinController::redrawAfterSelectionChange()
{
    // Stays true without a live channel, so a selection of captured data alone is always redrawn.
    bool allFrozen = true;
    for (std::uint32_t i = 0; i < numSelectedLiveSources() && allFrozen; ++i)
        allFrozen = selection_.liveChannel(i)->freezeDisplay();
    // With the tool running and one live channel not frozen, new data brings the next redraw by
    // itself.
    if (!toolIsRunning() || allFrozen) {
        const auto& sources = selectedDataSources();
        // Only the captured sources are drawn again. A source of another type casts to null, which
        // redrawChannel ignores.
        for (std::size_t i = numSelectedLiveSources(); i < sources.size(); ++i)
            redrawChannel(dynamic_cast<ZEVODataChannel*>(sources[i]));
        if (dataView_)
            dataView_->setNeedsDisplay(true);
    }
    updateHorizontalCursorBarPopups();
    if (ZEVOPlugInHost* application = ZEVOPlugInHost::shared())
        application->refreshProjectOutlineView();
}

void ZEVODataViewWinController::updateInstrumentChannel(ZEVODataChannel*)
{
    if (toolIsRunning()) {
        // While the tool runs the axis is not touched here; the flag only records that an update
        // is due.
        channelUpdate_ = true;
        return;
    }
    // The axis view may only be changed on the window's thread: a call from there acts at once,
    // and one from another thread is queued.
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
    // expandDeviceOutline tests this pointer, so it must not keep the address of the deleted view.
    dataSourceOutlineView_ = nullptr;
}
