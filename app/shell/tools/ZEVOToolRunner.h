#pragma once
// Notices to the tools and running all tools: forwards the changes that
// devices, windows and outlines report to the tools that need them, starts
// and stops all tools (or those of one kind) with the devices they need as
// "ModuleStartDeviceKey" says (0 start them, 1 leave them, 2 ask), and keeps
// the running state (start item, application icon, system activity) in
// step.
//
// Main thread only: the delegate hands notices from other threads over
// first. The device-change and tool-start notices are guarded by busy flags:
// one that arrives while another of its kind is being handled (re-entered
// through a tool's reaction) is dropped.

#include "TryLock.h"

#include <memory>
#include <string>
#include <vector>

class OVRAElement;
class ZEVOAlertPresenter;
class ZEVODeviceChannelSetup;
class ZEVODeviceSetupWindowController;
class ZEVOSystemActivity;
class ZEVOToolRegistry;

inline constexpr const char* ZEVOSystemActivityReason = "Vorlane App Started Tool";

class ZEVOToolRunner {
public:
    // What the runner needs of the application.
    class Host {
    public:
        virtual ~Host() = default;
        virtual bool isLoadingProjectFile() const = 0;
        virtual void setProjectNeedsSave(bool needsSave) = 0;
        virtual void reloadProjectOutline() = 0;
        // The start item, menu item and application icon: stopped or running.
        virtual void showRunningState(bool running) = 0;
        // The Start, Capture and Export items.
        virtual void enableToolActions(bool enabled) = 0;
        // nullptr when there is none.
        virtual ZEVODeviceSetupWindowController* deviceSetupController() = 0;
    };

    ZEVOToolRunner(ZEVOToolRegistry& registry, ZEVOAlertPresenter& presenter, Host& host,
                   std::unique_ptr<ZEVOSystemActivity> activity);
    ~ZEVOToolRunner();

    // Notices.
    void refreshProjectOutlineView();
    void notifyModulesOfProjectOutlineChange();
    void notifyModulesOfDevicePropertiesChange();
    void notifyOfDeviceParametersChange();
    void notifyModulesOfDeviceParametersChange();
    void notifyOfCapturedDataRemoval(OVRAElement* capturedData);
    void synchronizePreferencesOfPlugIn(const std::string& kind);
    void notifyOfModuleArm();
    void notifyOfModuleStart();

    // Running.
    bool noToolsRunningWithPlugInName(const std::string& kind) const;
    bool noToolsRunning() const;
    std::vector<ZEVODeviceChannelSetup*> devicesRequiredByModuleWithName(const std::string& kind) const;
    std::vector<ZEVODeviceChannelSetup*> allRequiredDevices() const;
    static void startDevices(const std::vector<ZEVODeviceChannelSetup*>& devices);
    // Starts the armed live tools when none runs, else stops them.
    void startAllTools();
    void startTools(bool start, const std::string& kind);
    // The running state from the tools.
    void updateRunningDisplay();

    const ZEVOSystemActivity& activity() const { return *activity_; }

private:
    enum class DeviceDecision { Start, Leave, Cancel };
    DeviceDecision decideDeviceStart(const std::vector<ZEVODeviceChannelSetup*>& devices) const;
    void startOrStopKind(std::size_t kind, bool start);
    bool noToolsRunningInKind(std::size_t kind) const;
    std::vector<ZEVODeviceChannelSetup*> devicesOfKind(std::size_t kind) const;

    ZEVOToolRegistry& registry_;
    ZEVOAlertPresenter& presenter_;
    Host& host_;
    std::unique_ptr<ZEVOSystemActivity> activity_;
    tsl::BusyFlag deviceChangeNotificationLock_;
    tsl::BusyFlag moduleStartNotificationLock_;
};
