/*
 * Carries notices to the open tool windows by walking the registry and casting modules to the
 * interface that takes the notice; modules without it are passed over. A start runs in a fixed
 * order: collect the distinct devices of the live tools, decide about starting them, start or stop
 * the armed tools, refresh the outline, and start the devices last. The decision comes before a
 * tool is touched, so a cancelled alert changes nothing. Two busy flags keep the outline and the
 * tools from feeding notices back into the one being handled.
 */
#include "ZEVOToolRunner.h"

#include "UIStrings.h"
#include "UserDefaults.h"
#include "ZEVOAlertPresenter.h"
#include "ZEVOApplicationDefaults.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODeviceSetupWindowController.h"
#include "ZEVOPlugIn.h"
#include "ZEVOSystemActivity.h"
#include "ZEVOToolRegistry.h"
#include "ZVOLiveModuleCore.h"

#include <algorithm>

namespace {

// The live side of a live tool; nullptr for every other window.
ZVOLiveModuleCore* liveCore(ZEVOPlugIn* module)
{
    // A module that reports itself live but does not derive from ZVOLiveModuleCore also gives
    // nullptr, so callers test the result rather than isLiveTool().
    return module->isLiveTool() ? dynamic_cast<ZVOLiveModuleCore*>(module) : nullptr;
}

void addDistinct(std::vector<ZEVODeviceChannelSetup*>& devices, ZEVODeviceChannelSetup* device)
{
    // Null is dropped and the first-seen order is kept: A, B, A, null leaves A, B.
    if (device && std::find(devices.begin(), devices.end(), device) == devices.end())
        devices.push_back(device);
}

} // namespace

// The three references are kept, not copied, so what they refer to has to outlive the runner. The
// activity must not be null, because updateRunningDisplay() and activity() dereference it.
ZEVOToolRunner::ZEVOToolRunner(ZEVOToolRegistry& registry, ZEVOAlertPresenter& presenter, Host& host,
                               std::unique_ptr<ZEVOSystemActivity> activity)
    : registry_(registry),
      presenter_(presenter),
      host_(host),
      activity_(std::move(activity))
{
}

// Defined here because the header only forward-declares ZEVOSystemActivity, and unique_ptr needs
// the complete type to delete it.
ZEVOToolRunner::~ZEVOToolRunner() = default;

void ZEVOToolRunner::refreshProjectOutlineView()
{
    // The flag is shared with notifyModulesOfDevicePropertiesChange(), so a device-properties
    // notice set off by the reload or by a tool's reaction is dropped.
    // notifyModulesOfProjectOutlineChange() does not take the flag; if it did, the call below
    // would be dropped too.
    tsl::BusyFlagGuard guard(deviceChangeNotificationLock_);
    if (!guard)
        return;
    host_.reloadProjectOutline();
    notifyModulesOfProjectOutlineChange();
}

void ZEVOToolRunner::notifyModulesOfProjectOutlineChange()
{
    // Returning here also skips the save mark, so a notice raised by loading does not make the
    // freshly opened project look edited.
    if (host_.isLoadingProjectFile())
        return;
    registry_.forEachModule([](std::size_t, ZEVOPlugIn* module) {
        if (auto* client = dynamic_cast<ZEVOProjectOutlineClient*>(module))
            client->projectOutlineChanged();
    });
    host_.setProjectNeedsSave(true);
}

void ZEVOToolRunner::notifyModulesOfDevicePropertiesChange()
{
    if (host_.isLoadingProjectFile())
        return;
    tsl::BusyFlagGuard guard(deviceChangeNotificationLock_);
    if (!guard)
        return;
    registry_.forEachModule([](std::size_t, ZEVOPlugIn* module) {
        if (ZVOLiveModuleCore* live = liveCore(module))
            live->devicePropertiesChanged();
    });
    host_.setProjectNeedsSave(true);
}

// The outline and the channel table are reloaded even while a project file is loading; the loading
// test in notifyModulesOfDeviceParametersChange() holds back just the tools' notice and the save
// mark.
void ZEVOToolRunner::notifyOfDeviceParametersChange()
{
    host_.reloadProjectOutline();
    if (ZEVODeviceSetupWindowController* devices = host_.deviceSetupController())
        devices->reloadAllChannelData();
    notifyModulesOfDeviceParametersChange();
}

void ZEVOToolRunner::notifyModulesOfDeviceParametersChange()
{
    if (host_.isLoadingProjectFile())
        return;
    registry_.forEachModule([](std::size_t, ZEVOPlugIn* module) {
        if (ZVOLiveModuleCore* live = liveCore(module))
            live->deviceParametersChanged();
    });
    host_.setProjectNeedsSave(true);
}

void ZEVOToolRunner::notifyOfCapturedDataRemoval(OVRAElement* capturedData)
{
    // Unlike the device notices, this one has no loading test: the clients hear of the removal
    // during a load as well.
    registry_.forEachModule([capturedData](std::size_t, ZEVOPlugIn* module) {
        if (auto* client = dynamic_cast<ZEVOCapturedDataClient*>(module))
            client->capturedDataWasRemoved(capturedData);
    });
    host_.setProjectNeedsSave(true);
}

void ZEVOToolRunner::synchronizePreferencesOfPlugIn(const std::string& kind)
{
    const auto index = registry_.indexOfKind(kind);
    if (!index)
        return;
    // The walk passes the kind's index with each module, so comparing it with the looked-up index
    // picks out the windows of this kind. An unknown kind has already returned above.
    registry_.forEachModule([&](std::size_t k, ZEVOPlugIn* module) {
        if (k == *index)
            module->synchWithPreferences();
    });
}

// Depends on how many tools exist, not on how many are armed.
void ZEVOToolRunner::notifyOfModuleArm() { host_.enableToolActions(registry_.totalToolCount() > 0); }

void ZEVOToolRunner::notifyOfModuleStart()
{
    // A separate flag from the device one, so a start notice that arrives during a device change
    // is still handled.
    tsl::BusyFlagGuard guard(moduleStartNotificationLock_);
    if (!guard)
        return;
    host_.reloadProjectOutline();
    updateRunningDisplay();
    host_.setProjectNeedsSave(true);
}

bool ZEVOToolRunner::noToolsRunningInKind(std::size_t kind) const
{
    bool none = true;
    registry_.forEachModule([&](std::size_t k, ZEVOPlugIn* module) {
        if (k != kind)
            return;
        // A tool counts as running only if it is armed as well. The callback cannot end the walk,
        // so the result is gathered in a flag that is cleared and not set again.
        if (ZVOLiveModuleCore* live = liveCore(module); live && live->isArmed() && live->toolIsRunning())
            none = false;
    });
    return none;
}

bool ZEVOToolRunner::noToolsRunningWithPlugInName(const std::string& kind) const
{
    const auto index = registry_.indexOfKind(kind);
    // An unknown kind has no tools, so the answer is true.
    return !index || noToolsRunningInKind(*index);
}

bool ZEVOToolRunner::noToolsRunning() const
{
    for (std::size_t k = 0; k < registry_.kindCount(); ++k)
        if (!noToolsRunningInKind(k))
            return false;
    return true;
}

std::vector<ZEVODeviceChannelSetup*> ZEVOToolRunner::devicesOfKind(std::size_t kind) const
{
    std::vector<ZEVODeviceChannelSetup*> devices;
    registry_.forEachModule([&](std::size_t k, ZEVOPlugIn* module) {
        if (k != kind)
            return;
        // Unarmed live tools contribute their selected device too, unlike in startOrStopKind(),
        // which acts on armed ones.
        if (ZVOLiveModuleCore* live = liveCore(module))
            addDistinct(devices, live->selectedDevice());
    });
    return devices;
}

std::vector<ZEVODeviceChannelSetup*> ZEVOToolRunner::devicesRequiredByModuleWithName(const std::string& kind) const
{
    const auto index = registry_.indexOfKind(kind);
    return index ? devicesOfKind(*index) : std::vector<ZEVODeviceChannelSetup*> {};
}

std::vector<ZEVODeviceChannelSetup*> ZEVOToolRunner::allRequiredDevices() const
{
    std::vector<ZEVODeviceChannelSetup*> devices;
    // devicesOfKind() removes duplicates within one kind; this second pass removes them across
    // kinds, so a device shared by two kinds is listed, and later started, once.
    for (std::size_t k = 0; k < registry_.kindCount(); ++k)
        for (ZEVODeviceChannelSetup* device : devicesOfKind(k))
            addDistinct(devices, device);
    return devices;
}

void ZEVOToolRunner::startDevices(const std::vector<ZEVODeviceChannelSetup*>& devices)
{
    // The list must hold no null pointers. Those from devicesOfKind() and allRequiredDevices()
    // hold none, since addDistinct() filters them.
    for (ZEVODeviceChannelSetup* device : devices)
        device->StartIO();
}

ZEVOToolRunner::DeviceDecision
ZEVOToolRunner::decideDeviceStart(const std::vector<ZEVODeviceChannelSetup*>& devices) const
{
    // One running device is enough to leave the whole list alone: with A running and B stopped, B
    // is not started and no question is asked.
    if (std::any_of(devices.begin(), devices.end(), [](ZEVODeviceChannelSetup* d) { return d->deviceIsRunning(); }))
        return DeviceDecision::Leave;
    switch (tsl::UserDefaults::standard().integerForKey(ZEVOModuleStartDeviceKey)) {
    case 0: return DeviceDecision::Start;
    case 2: {
        ZEVOAlert alert;
        alert.title = tsl::uiString("DeviceNotActive");
        alert.message = tsl::uiString("ActivateDeviceNow");
        alert.buttons = {tsl::uiString("YES"), tsl::uiString("NO"), tsl::uiString("Cancel")};
        // The results follow the order of alert.buttons, so the two have to be changed together. A
        // result other than 0 or 1 counts as Cancel.
        switch (presenter_.runAlert(alert)) {
        case 0: return DeviceDecision::Start;
        case 1: return DeviceDecision::Leave;
        default: return DeviceDecision::Cancel;
        }
    }
    default: return DeviceDecision::Leave;
    }
}

void ZEVOToolRunner::startOrStopKind(std::size_t kind, bool start)
{
    registry_.forEachModule([&](std::size_t k, ZEVOPlugIn* module) {
        if (k != kind)
            return;
        ZVOLiveModuleCore* live = liveCore(module);
        // Unarmed tools are passed over in both directions.
        if (!live || !live->isArmed())
            return;
        start ? live->startTool() : live->stopTool();
    });
}

void ZEVOToolRunner::startAllTools()
{
    // Read once, before the loop: after the first tool starts, noToolsRunning() would turn false
    // and the remaining kinds would be stopped instead.
    const bool starting = noToolsRunning();
    const std::vector<ZEVODeviceChannelSetup*> devices = allRequiredDevices();
    // Stopping leaves the devices as they are. For example, with one of three armed tools running,
    // starting is false, the decision is Leave and the armed tools are stopped.
    const DeviceDecision decision = starting ? decideDeviceStart(devices) : DeviceDecision::Leave;
    if (decision == DeviceDecision::Cancel)
        return;
    for (std::size_t k = 0; k < registry_.kindCount(); ++k)
        startOrStopKind(k, starting);
    host_.reloadProjectOutline();
    host_.setProjectNeedsSave(true);
    updateRunningDisplay();
    // The tools are started first, so they are already running when their devices begin.
    if (decision == DeviceDecision::Start)
        startDevices(devices);
}

// The caller gives the direction here, where startAllTools() works it out from the running state.
// An unknown kind does nothing.
void ZEVOToolRunner::startTools(bool start, const std::string& kind)
{
    const auto index = registry_.indexOfKind(kind);
    if (!index)
        return;
    const std::vector<ZEVODeviceChannelSetup*> devices = devicesOfKind(*index);
    const DeviceDecision decision = noToolsRunningInKind(*index) ? decideDeviceStart(devices) : DeviceDecision::Leave;
    if (decision == DeviceDecision::Cancel)
        return;
    startOrStopKind(*index, start);
    host_.reloadProjectOutline();
    host_.setProjectNeedsSave(true);
    if (decision == DeviceDecision::Start)
        startDevices(devices);
}

void ZEVOToolRunner::updateRunningDisplay()
{
    // Worked out afresh from the tools rather than remembered, so begin() or end() is called on
    // each update, even when the state has not changed.
    const bool running = !noToolsRunning();
    host_.showRunningState(running);
    if (running)
        activity_->begin(ZEVOSystemActivityReason);
    else
        activity_->end();
}
