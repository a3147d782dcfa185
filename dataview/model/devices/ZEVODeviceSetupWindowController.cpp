/*
 * Keeps a list of device setups in step with the hardware and binds one of them, the shown device,
 * to the view. A device-list notice rebuilds devices_, reusing objects by UID, and then renews the
 * selection; notices of the shown device and its streams refresh parts of the view or tell the
 * modules. Selecting a row removes the old listeners, sets mDevice_, installs new listeners, reads
 * the first streams and refreshes the view, in that order. devices_ owns the setups, while the
 * side lists and the lists handed out only borrow them, so replaced objects are kept until the
 * selection has been renewed.
 */
#include "ZEVODeviceSetupWindowController.h"

#include "AudioHardwareError.h"
#include "CAHALAudioDevice.h"
#include "CAHALAudioStream.h"
#include "MainThread.h"
#include "NotificationCenter.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODeviceSetupView.h"
#include "ZVOMainWindowController.h"

#include <algorithm>

namespace {

// Wildcards in all three fields, so one registration per object covers its properties; the notice
// handlers sort them by selector.
constexpr tsl::AudioObjectPropertyAddress kEveryProperty {tsl::kAudioSelectorAny, tsl::kAudioScopeAny,
                                                          tsl::kAudioElementAny};
constexpr tsl::AudioObjectPropertyAddress kDeviceList {tsl::kAudioSelectorDevices, tsl::kAudioScopeAny,
                                                       tsl::kAudioElementAny};

const char* const kChannelNotifications[] = {
    ZEVODeviceChannelSensivityChanged, ZEVODeviceChannelUnitLabelChanged, ZEVODeviceChannelPolarityChanged,
    ZEVODeviceChannelNameChanged,      ZEVODeviceChannelVolumeChanged,
};

} // namespace

// The client data of the hardware listeners. Notices are copied and handed to
// the main thread; there they reach the controller only while it exists.
struct ZEVODeviceSetupWindowController::Listener {
    explicit Listener(ZEVODeviceSetupWindowController& c) : controller(&c) {}

    ZEVODeviceSetupWindowController* controller;
    // The only lasting strong reference. Queued work holds a weak one, so resetting this in the
    // destructor disarms whatever is still waiting.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    template <class F> void later(F f)
    {
        // The queued lambda captures the token and the controller pointer, not this Listener,
        // which may be destroyed before the lambda runs.
        std::weak_ptr<bool> token = alive;
        ZEVODeviceSetupWindowController* c = controller;
        tsl::toMainThread([token, c, f] {
            if (token.lock())
                f(*c);
        });
    }

    // The handler runs after the callback has returned, so it needs its own addresses instead of
    // the caller's pointer. A null pointer gives an empty list, whatever the count.
    static std::vector<tsl::AudioObjectPropertyAddress> copy(std::uint32_t count,
                                                             const tsl::AudioObjectPropertyAddress* addresses)
    {
        return addresses ? std::vector<tsl::AudioObjectPropertyAddress>(addresses, addresses + count)
                         : std::vector<tsl::AudioObjectPropertyAddress>();
    }

    static int deviceList(tsl::AudioObjectID, std::uint32_t, const tsl::AudioObjectPropertyAddress*, void* client)
    {
        static_cast<Listener*>(client)->later([](ZEVODeviceSetupWindowController& c) { c.DeviceListChanged(); });
        return 0;
    }

    // The object ID travels with the notice, so that the handler can discard one that was queued
    // before the selection moved to another device.
    static int deviceProperty(tsl::AudioObjectID object, std::uint32_t count,
                              const tsl::AudioObjectPropertyAddress* addresses, void* client)
    {
        static_cast<Listener*>(client)->later(
            [object, changed = copy(count, addresses)](ZEVODeviceSetupWindowController& c) {
                c.handleDevicePropertyNotice(object, changed);
            });
        return 0;
    }

    // The stream's ID is not passed on: the handler refreshes by direction, not by stream.
    static int streamFormat(tsl::AudioObjectID, std::uint32_t count, const tsl::AudioObjectPropertyAddress* addresses,
                            void* client)
    {
        static_cast<Listener*>(client)->later([changed = copy(count, addresses)](ZEVODeviceSetupWindowController& c) {
            c.handleStreamFormatNotice(changed);
        });
        return 0;
    }
};

ZEVODeviceSetupWindowController::ZEVODeviceSetupWindowController() : listener_(std::make_unique<Listener>(*this))
{
    try {
        // Registered before the first walk, so a device that comes or goes during the walk still
        // brings a notice. If registering fails, the controller goes on with the list it reads
        // below.
        system_.AddPropertyListener(kDeviceList, &Listener::deviceList, listener_.get());
    } catch (const tsl::AudioHardwareError&) {
    }
    updateDeviceList();
    // Also installs the listeners of the first device; without devices the selection is -1 and
    // nothing is listened to.
    selectRow(devices_.empty() ? -1 : 0);
    for (const char* name : kChannelNotifications) {
        // The five channel notifications lead to the same call and are taken from any sender, so a
        // new channel needs no registration here. The controller is the observer key, by which the
        // destructor removes them together.
        tsl::NotificationCenter::defaultCenter().addObserver(
            this, name, nullptr, [this](const tsl::Notification&) { notifyModulesOfDeviceParametersChange(); });
    }
}

ZEVODeviceSetupWindowController::~ZEVODeviceSetupWindowController()
{
    // The sources of notices are shut off first, then the token is dropped, and the devices are
    // destroyed last, so no callback meets a half-destroyed controller.
    try {
        system_.RemovePropertyListener(kDeviceList, &Listener::deviceList, listener_.get());
    } catch (const tsl::AudioHardwareError&) {
    }
    tsl::NotificationCenter::defaultCenter().removeObserver(this);
    RemoveListeners();
    // Hand-offs still queued for the main thread find the token gone.
    listener_->alive.reset();
    view_ = nullptr;
    devices_.clear();
    dropped_.clear();
}

void ZEVODeviceSetupWindowController::setView(ZEVODeviceSetupView* view) { view_ = view; }

// Lists ----------------------------------------------------------------------

ZEVODeviceChannelSetup* ZEVODeviceSetupWindowController::getDeviceAtIndex(std::uint32_t index) const
{
    return index < devices_.size() ? devices_[index].get() : nullptr;
}

ZEVODeviceChannelSetup* ZEVODeviceSetupWindowController::getInputDeviceAtIndex(std::uint32_t index) const
{
    return index < inputDevices_.size() ? inputDevices_[index] : nullptr;
}

ZEVODeviceChannelSetup* ZEVODeviceSetupWindowController::getOutputDeviceAtIndex(std::uint32_t index) const
{
    return index < outputDevices_.size() ? outputDevices_[index] : nullptr;
}

ZEVODeviceChannel* ZEVODeviceSetupWindowController::getMasterChannelForDeviceAtIndex(std::uint32_t index) const
{
    const ZEVODeviceChannelSetup* device = getDeviceAtIndex(index);
    return device ? device->masterInputChannel() : nullptr;
}

// The pointers are borrowed. They hold until the next device-list change or restoreDevices, so a
// caller should not keep them beyond that.
ZEVODeviceSetupWindowController::DeviceList ZEVODeviceSetupWindowController::getDeviceList() const
{
    DeviceList list;
    for (const auto& device : devices_)
        list.push_back(device.get());
    return list;
}

std::int32_t ZEVODeviceSetupWindowController::hasDeviceWithUID(const std::string& uid, const DeviceList& list)
{
    // Answers the first match and skips null entries, which restoreDevices relies on once it has
    // moved saved setups out of their slots.
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] && list[i]->deviceUID() == uid)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

// Must follow every change of devices_, since both lists hold plain pointers into it. A device
// with inputs and outputs is in both, and a position here is not a table row: with an output-only
// device in row 0 and an input device in row 1, input index 0 is row 1.
void ZEVODeviceSetupWindowController::rebuildSideLists()
{
    inputDevices_.clear();
    outputDevices_.clear();
    for (const auto& device : devices_) {
        if (device->numInputChannels() != 0)
            inputDevices_.push_back(device.get());
        if (device->numOutputChannels() != 0)
            outputDevices_.push_back(device.get());
    }
}

void ZEVODeviceSetupWindowController::updateDeviceList()
{
    // A hardware device in the system's order: its current ID, and the position in devices_ of the
    // object that already has its UID, or -1 when one must be made.
    struct Entry {
        tsl::AudioObjectID id;
        std::int32_t existing;
    };
    std::vector<Entry> entries;
    try {
        const std::uint32_t count = system_.GetNumberAudioDevices();
        const DeviceList current = getDeviceList();
        // Marks the objects already matched. If two devices report the same UID, the second gets a
        // new object; sharing one would move it twice and leave a null entry in the new list.
        std::vector<bool> claimed(current.size(), false);
        for (std::uint32_t i = 0; i < count; ++i) {
            const tsl::AudioObjectID id = system_.GetAudioDeviceAtIndex(i);
            // Matching goes by UID because the ID of a device may differ from the one its object
            // holds; setDeviceID below brings a reused object up to date.
            const std::string uid = tsl::CAHALAudioDevice(id).CopyDeviceUID();
            std::int32_t existing = hasDeviceWithUID(uid, current);
            if (existing >= 0 && claimed[existing])
                existing = -1;
            if (existing >= 0)
                claimed[existing] = true;
            entries.push_back({id, existing});
        }
    } catch (const tsl::AudioHardwareError&) {
        // The walk failed (a device left meanwhile): keep the lists as they
        // were; the device-list notice that follows rebuilds them.
        return;
    }

    // Making a device and renumbering one post notices that tools answer by
    // reading the lists at once: the old lists stay whole until the swap.
    std::vector<std::unique_ptr<ZEVODeviceChannelSetup>> next(entries.size());
    // Objects are made and renumbered here but not yet moved, so a reader called from a notice
    // finds no null entry in devices_.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].existing >= 0)
            devices_[entries[i].existing]->setDeviceID(entries[i].id);
        else
            next[i] = std::make_unique<ZEVODeviceChannelSetup>(entries[i].id);
    }
    // From here to the swap the old list has holes, so nothing in between may call out to code
    // that reads it.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].existing >= 0)
            next[i] = std::move(devices_[entries[i].existing]);
    // What was not moved belongs to a device that left. With A, B, C known and the hardware now
    // listing C, D, C moves over, D is new, and A and B are parked. They stay alive because the
    // side lists and the tools may still point to them.
    for (auto& device : devices_) {
        if (device)
            dropped_.push_back(std::move(device));
    }
    devices_ = std::move(next);
    rebuildSideLists();
}

void ZEVODeviceSetupWindowController::DeviceListChanged()
{
    // The selection is kept by row, not by device, so another device may be shown afterwards if
    // the order changed.
    std::int32_t remembered = selectedRow_;
    updateDeviceList();
    if (view_)
        view_->reloadDeviceTable();
    // Falls back to the last row: row 3 with two devices left becomes row 1, and with none left
    // -1, which takes the branch without a selection.
    if (remembered >= static_cast<std::int32_t>(devices_.size())) {
        selectedRow_ = static_cast<std::int32_t>(devices_.size()) - 1;
        remembered = selectedRow_;
    }
    if (remembered < 0) {
        // No selection: the shown device is gone from the window.
        setMDeviceWithIndex(-1, true);
        if (view_) {
            view_->updateDeviceInfo();
            view_->reloadAllChannelData();
        }
    } else {
        // Needed even when the row number is unchanged, because the row may now hold another
        // device or the same one under a new ID, and the listeners must follow it.
        tableViewSelectionDidChange();
    }
    notifyModulesOfDevicePropertiesChange();
    // The tools have let go of the objects of devices that left.
    dropped_.clear();
}

// Puts each saved setup in the place of the present device with the same UID and answers the saved
// setups whose device is not there. Present devices without a saved setup stay as they are.
std::vector<std::unique_ptr<ZEVODeviceChannelSetup>>
ZEVODeviceSetupWindowController::restoreDevices(std::vector<std::unique_ptr<ZEVODeviceChannelSetup>> saved)
{
    // Keeps the devices from asking for updates while the list is half replaced. The loop after
    // the exchange turns this on again for whatever devices_ holds by then, the restored setups
    // included.
    for (const auto& device : devices_)
        device->setUpdateNotificationRequired(false);
    // Holds the exchanged objects until the side lists, the table and the selection have moved to
    // the new ones; destroying them earlier would leave those pointers dangling.
    std::vector<std::unique_ptr<ZEVODeviceChannelSetup>> replaced;
    for (auto& present : devices_) {
        // Built anew for each device, because a setup already used has left a null slot behind. A
        // saved setup is therefore used at most once.
        DeviceList candidates;
        for (const auto& s : saved)
            candidates.push_back(s.get());
        const std::int32_t found = hasDeviceWithUID(present->deviceUID(), candidates);
        if (found < 0)
            continue;
        std::unique_ptr<ZEVODeviceChannelSetup> restored = std::move(saved[found]);
        // The saved setup takes over the ID the hardware uses now; shownDevice() would not find it
        // under any other.
        restored->restoreDeviceID(present->deviceID());
        present->releaseChannels();
        replaced.push_back(std::move(present));
        present = std::move(restored);
    }
    for (const auto& device : devices_)
        device->setUpdateNotificationRequired(true);

    std::vector<std::unique_ptr<ZEVODeviceChannelSetup>> missing;
    const DeviceList present = getDeviceList();
    for (auto& s : saved) {
        // A leftover setup whose UID is present, such as a second one saved for the same device,
        // is not missing: it is not returned and is destroyed with the argument.
        if (s && hasDeviceWithUID(s->deviceUID(), present) < 0)
            missing.push_back(std::move(s));
    }
    rebuildSideLists();
    if (view_)
        view_->reloadDeviceTable();
    tableViewSelectionDidChange();
    replaced.clear();
    return missing;
}

// Applies the stream format each setup has recorded to the device's first stream, then selects the
// first row.
void ZEVODeviceSetupWindowController::restoreStreamFormats()
{
    // Keeps the format changes made below from coming back as notices of the shown device; the
    // selection at the end installs the listeners again.
    RemoveListeners();
    if (devices_.empty()) {
        selectRow(0);
        return;
    }
    try {
        std::uint32_t direction = tsl::kAudioScopeInput;
        tsl::AudioObjectID stream = 0;
        for (std::uint32_t i = 0; i < devices_.size(); ++i) {
            // Position i must mean the same device in the system's list and in devices_, which
            // holds as long as the list has not changed since updateDeviceList. mDevice_ is set
            // directly because recordStreams reads it, and no listeners are wanted yet.
            mDevice_ = system_.GetAudioDeviceAtIndex(i);
            recordStreams();
            ZEVODeviceChannelSetup& device = *devices_[i];
            // A device with inputs and outputs is handled by its input stream alone.
            if (device.numInputChannels() != 0) {
                direction = tsl::kAudioScopeInput;
                stream = currentInputStream_;
            } else if (device.numOutputChannels() != 0) {
                direction = tsl::kAudioScopeOutput;
                stream = currentOutputStream_;
            }
            // Comes before the formats are read, as the recorded choice is an index into the list
            // for this direction.
            device.UpdatePhysicalFormatList(direction);
            const std::vector<tsl::CAStreamBasicDescription>& formats = device.physicalFormats();
            const std::int32_t choice = device.deviceIOStreamFormatSelection();
            // A choice of -1, one beyond the list or a stream that could not be read (0) leaves
            // the device's format alone.
            if (choice >= 0 && static_cast<std::size_t>(choice) < formats.size() && stream != 0)
                tsl::CAHALAudioStream(stream).SetCurrentPhysicalFormat(formats[static_cast<std::size_t>(choice)]);
        }
    } catch (const tsl::AudioHardwareError&) {
        // The devices after the failing one keep their formats; the listeners
        // come back with the next selection.
        return;
    }
    selectRow(0);
}

void ZEVODeviceSetupWindowController::reloadDeviceData()
{
    if (view_)
        view_->reloadDeviceTable();
}

void ZEVODeviceSetupWindowController::reloadAllChannelData()
{
    if (view_)
        view_->reloadAllChannelData();
}

// The channel number is not used: the view reloads all rows of the direction.
void ZEVODeviceSetupWindowController::reloadChannelData(std::uint32_t, bool isInput)
{
    if (view_)
        view_->reloadChannelData(isInput);
}

// I/O ------------------------------------------------------------------------

namespace {

// Serves the owning list and the borrowed ones alike, since &* turns either kind of pointer into a
// plain one. The sign is tested before the cast, which would make -1 a huge index.
template <class List> ZEVODeviceChannelSetup* at(const List& list, std::int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return nullptr;
    return &*list[static_cast<std::size_t>(index)];
}

} // namespace

// An index outside the list starts nothing, but the view is still refreshed, so the button and
// table show the actual state.
void ZEVODeviceSetupWindowController::StartDeviceIO(std::int32_t index)
{
    if (ZEVODeviceChannelSetup* device = at(devices_, index))
        device->StartIO();
    if (view_) {
        view_->reloadDeviceTable();
        view_->updateDeviceIOButtonState();
    }
}

// The index counts in inputDevices_, not in table rows.
void ZEVODeviceSetupWindowController::StartInputDeviceIO(std::int32_t index)
{
    if (ZEVODeviceChannelSetup* device = at(inputDevices_, index))
        device->StartIO();
    if (view_) {
        view_->reloadDeviceTable();
        view_->updateDeviceIOButtonState();
    }
}

void ZEVODeviceSetupWindowController::StartOutputDeviceIO(std::int32_t index)
{
    if (ZEVODeviceChannelSetup* device = at(outputDevices_, index))
        device->StartIO();
    if (view_) {
        view_->reloadDeviceTable();
        view_->updateDeviceIOButtonState();
    }
}

void ZEVODeviceSetupWindowController::StopAllDevices()
{
    for (const auto& device : devices_)
        device->StopIO();
    if (view_) {
        // The title can be set without asking a device, since the loop has just told all of them
        // to stop.
        view_->setStartButtonTitle(kStartDeviceIOTitle);
        view_->reloadDeviceTable();
    }
}

// The shown device -----------------------------------------------------------

void ZEVODeviceSetupWindowController::selectRow(std::int32_t row)
{
    // A row past the end becomes -1, so selectRow(0) on an empty list means no selection.
    selectedRow_ = row < static_cast<std::int32_t>(devices_.size()) ? row : -1;
    tableViewSelectionDidChange();
}

void ZEVODeviceSetupWindowController::tableViewSelectionDidChange()
{
    // Without a selection the shown device and its listeners are left as they are;
    // DeviceListChanged clears them itself when the list has become empty.
    if (selectedRow_ < 0)
        return;
    setMDeviceWithIndex(selectedRow_, true);
    // Reads mDevice_, so it must follow the line that sets it, and comes before the view is
    // refreshed.
    recordStreams();
    if (view_) {
        view_->updateDeviceInfo();
        view_->reloadAllChannelData();
    }
}

void ZEVODeviceSetupWindowController::recordStreams()
{
    // Cleared first, so a failed read leaves 0, meaning no stream, instead of a stream of the
    // device shown before.
    currentInputStream_ = currentOutputStream_ = 0;
    if (mDevice_ == 0)
        return;
    try {
        const tsl::CAHALAudioDevice device(mDevice_);
        currentInputStream_ = device.GetStreamByIndex(true, 0);
        currentOutputStream_ = device.GetStreamByIndex(false, 0);
    } catch (const tsl::AudioHardwareError&) {
    }
}

// An index outside the list, such as -1, sets mDevice_ to 0, which means no shown device. With
// updateDeviceListeners the old listeners must go first, because InstallListeners does nothing
// while listenedDevice_ is set.
void ZEVODeviceSetupWindowController::setMDeviceWithIndex(std::int32_t index, bool updateDeviceListeners)
{
    if (updateDeviceListeners)
        RemoveListeners();
    const ZEVODeviceChannelSetup* device = at(devices_, index);
    const tsl::AudioObjectID id = device ? device->deviceID() : 0;
    // A device that left stays dead; another one starts alive.
    if (id != mDevice_)
        deviceIsDead_ = false;
    mDevice_ = id;
    if (updateDeviceListeners)
        InstallListeners();
}

ZEVODeviceChannelSetup* ZEVODeviceSetupWindowController::shownDevice() const
{
    if (mDevice_ == 0)
        return nullptr;
    // Looked up by ID on each call instead of being kept as a pointer, because updateDeviceList
    // and restoreDevices may replace the object behind the same ID.
    for (const auto& device : devices_) {
        if (device->deviceID() == mDevice_)
            return device.get();
    }
    return nullptr;
}

ZEVODeviceChannel* ZEVODeviceSetupWindowController::mMasterInputChannel() const
{
    const ZEVODeviceChannelSetup* device = shownDevice();
    return device ? device->masterInputChannel() : nullptr;
}

ZEVODeviceChannel* ZEVODeviceSetupWindowController::mMasterOutputChannel() const
{
    const ZEVODeviceChannelSetup* device = shownDevice();
    return device ? device->masterOutputChannel() : nullptr;
}

void ZEVODeviceSetupWindowController::InstallListeners()
{
    // The test of listenedDevice_ allows one set of registrations at a time; a second would
    // overwrite the record RemoveListeners needs to undo the first.
    if (deviceIsDead_ || mDevice_ == 0 || listenedDevice_ != 0)
        return;
    try {
        const tsl::CAHALAudioDevice device(mDevice_);
        device.AddPropertyListener(kEveryProperty, &Listener::deviceProperty, listener_.get());
        // Recorded right after the registration succeeded, as is each stream below. If a later one
        // throws, RemoveListeners still knows exactly what to undo.
        listenedDevice_ = mDevice_;
        for (const bool input : {true, false}) {
            for (const tsl::AudioObjectID stream : device.GetStreams(input)) {
                tsl::CAHALAudioStream(stream).AddPropertyListener(kEveryProperty, &Listener::streamFormat,
                                                                  listener_.get());
                listenedStreams_.push_back(stream);
            }
        }
    } catch (const tsl::AudioHardwareError&) {
    }
}

void ZEVODeviceSetupWindowController::RemoveListeners()
{
    // Removal waits out a listener that is running, so nothing reaches the
    // controller afterwards except hand-offs already queued.
    if (listenedDevice_ != 0) {
        // Goes by listenedDevice_, not mDevice_, which may already name another device. Each
        // removal has its own try block, so one object that has left does not keep the rest
        // registered.
        try {
            tsl::CAHALAudioDevice(listenedDevice_)
                .RemovePropertyListener(kEveryProperty, &Listener::deviceProperty, listener_.get());
        } catch (const tsl::AudioHardwareError&) {
        }
    }
    for (const tsl::AudioObjectID stream : listenedStreams_) {
        try {
            tsl::CAHALAudioStream(stream).RemovePropertyListener(kEveryProperty, &Listener::streamFormat,
                                                                 listener_.get());
        } catch (const tsl::AudioHardwareError&) {
        }
    }
    // Cleared even after failures, or InstallListeners would refuse the next device.
    listenedDevice_ = 0;
    listenedStreams_.clear();
}

// Notices --------------------------------------------------------------------

void ZEVODeviceSetupWindowController::notifyModulesOfDevicePropertiesChange()
{
    // Without a main window controller there are no modules to tell, and the change is passed
    // over.
    if (ZVOMainWindowController* application = ZVOMainWindowController::shared())
        application->notifyModulesOfDevicePropertiesChange();
}

void ZEVODeviceSetupWindowController::notifyModulesOfDeviceParametersChange()
{
    if (ZVOMainWindowController* application = ZVOMainWindowController::shared())
        application->notifyModulesOfDeviceParametersChange();
}

void ZEVODeviceSetupWindowController::handleDevicePropertyNotice(
    tsl::AudioObjectID device, const std::vector<tsl::AudioObjectPropertyAddress>& addresses)
{
    // A notice of a device that is no longer the shown one is out of date.
    if (device != mDevice_ || device != listenedDevice_)
        return;
    // What a notice can set off. Selectors with the same effect share an entry, such as the name
    // and the manufacturer.
    enum Reaction {
        Changed,
        BufferSize,
        BufferSizeRange,
        Running,
        Alive,
        Names,
        Rates,
        Rate,
        Streams,
        StreamList,
        kCount
    };
    // One notice may list a property several times, for example once per element. These flags let
    // each reaction run once per notice, so the view and the modules are not refreshed for every
    // address.
    bool done[kCount] = {};
    const auto once = [&](Reaction r) {
        if (done[r])
            return false;
        done[r] = true;
        return true;
    };
    const auto info = [&] {
        if (view_)
            view_->updateDeviceInfo();
    };
    try {
        for (const tsl::AudioObjectPropertyAddress& a : addresses) {
            switch (a.mSelector) {
            case tsl::kAudioSelectorDeviceHasChanged:
                if (once(Changed)) {
                    info();
                    notifyModulesOfDevicePropertiesChange();
                }
                break;
            case tsl::kAudioSelectorBufferFrameSize:
                if (once(BufferSize)) {
                    if (view_)
                        view_->updateIOBufferSizeControl();
                    notifyModulesOfDevicePropertiesChange();
                }
                break;
            case tsl::kAudioSelectorBufferFrameSizeRange:
                if (once(BufferSizeRange)) {
                    info();
                    notifyModulesOfDevicePropertiesChange();
                }
                break;
            case tsl::kAudioSelectorIsRunning:
                if (once(Running) && view_) {
                    // The notice says only that the running state changed, so the state itself is
                    // read from the device.
                    if (tsl::CAHALAudioDevice(mDevice_).IsRunning())
                        view_->startUpdatingActualSampleRate();
                    else
                        view_->stopUpdatingActualSampleRate();
                }
                break;
            case tsl::kAudioSelectorIsAlive:
                if (once(Alive)) {
                    // The notice itself is taken to mean that the device died; its state is not
                    // read again. This comes before the refresh, so that the view sees the new
                    // state.
                    setMDeviceIsDead(true);
                    info();
                }
                break;
            case tsl::kAudioSelectorManufacturer:
            case tsl::kAudioSelectorName:
                if (once(Names)) {
                    info();
                    notifyModulesOfDevicePropertiesChange();
                }
                break;
            case tsl::kAudioSelectorAvailableNominalSampleRates:
                if (once(Rates) && a.mElement == tsl::kAudioElementMaster)
                    info();
                break;
            case tsl::kAudioSelectorNominalSampleRate:
                if (once(Rate) && a.mElement == tsl::kAudioElementMaster)
                    info();
                break;
            case tsl::kAudioSelectorStreamConfiguration:
                if (once(Streams)) {
                    info();
                    notifyModulesOfDevicePropertiesChange();
                }
                break;
            case tsl::kAudioSelectorStreams:
            case tsl::kAudioSelectorVariableBufferFrameSize:
                if (once(StreamList))
                    info();
                break;
            case tsl::kAudioSelectorVolumeScalar:
                // Not limited to once per notice, since each address names its own element and
                // scope. The flag absorbs a single volume address and is then cleared, so the next
                // one reloads the rows again.
                if (volumeChangedInternally_)
                    volumeChangedInternally_ = false;
                else
                    reloadChannelData(a.mElement, a.mScope == tsl::kAudioScopeInput);
                break;
            default: break;
            }
        }
    } catch (const std::exception&) {
        // The rest of this notice is ignored.
    }
}

void ZEVODeviceSetupWindowController::handleStreamFormatNotice(
    const std::vector<tsl::AudioObjectPropertyAddress>& addresses)
{
    for (const tsl::AudioObjectPropertyAddress& a : addresses) {
        // Virtual and physical formats, current or available, count alike, because the view
        // reloads the whole format list in each case.
        const bool format = a.mSelector == tsl::kAudioSelectorAvailableVirtualFormats
            || a.mSelector == tsl::kAudioSelectorVirtualFormat || a.mSelector == tsl::kAudioSelectorPhysicalFormat
            || a.mSelector == tsl::kAudioSelectorAvailablePhysicalFormats;
        if (format && a.mScope == tsl::kAudioScopeInput) {
            if (view_)
                view_->updatePhysicalFormatList(tsl::kAudioScopeInput);
            // One refresh covers the direction, so the remaining addresses need not be looked at.
            return;
        }
    }
}
