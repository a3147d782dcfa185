#pragma once
// An application delegate that records the calls it receives by name, in
// order, and installs itself as the shared delegate for its lifetime.

#include "ZVOMainWindowController.h"

#include <string>
#include <vector>

namespace tsl::test {

class ZVOMainWindowControllerRecorder : public ZVOMainWindowController {
public:
    ZVOMainWindowControllerRecorder() : previous_(setShared(this)) {}
    ~ZVOMainWindowControllerRecorder() override { setShared(previous_); }
    ZVOMainWindowControllerRecorder(const ZVOMainWindowControllerRecorder&) = delete;
    ZVOMainWindowControllerRecorder& operator=(const ZVOMainWindowControllerRecorder&) = delete;

    std::vector<std::string> calls;
    bool projectNeedsSave = false;
    std::string project = "Test Project";
    std::vector<ZEVODataViewWinController*> modules;
    std::vector<ZEVODeviceChannelSetup*> deviceList;
    ZEVODeviceSetupWindowController* setupController = nullptr;

    ZEVODeviceSetupWindowController* getDeviceSetupWinController() override { return setupController; }
    void setProjectNeedsSave(bool needsSave) override
    {
        calls.push_back(needsSave ? "setProjectNeedsSave(true)" : "setProjectNeedsSave(false)");
        projectNeedsSave = needsSave;
    }
    std::string UIStringsFileName() const override { return "UIStrings"; }
    std::string projectName() const override { return project; }
    void notifyModulesOfDevicePropertiesChange() override { calls.push_back("notifyModulesOfDevicePropertiesChange"); }
    void notifyModulesOfDeviceParametersChange() override { calls.push_back("notifyModulesOfDeviceParametersChange"); }
    void notifyOfDeviceParametersChange() override { calls.push_back("notifyOfDeviceParametersChange"); }
    void notifyOfModuleStart(ZEVODataViewWinController*) override { calls.push_back("notifyOfModuleStart"); }
    void removeModule(ZEVODataViewWinController*) override { calls.push_back("removeModule"); }
    void refreshProjectOutlineView() override { calls.push_back("refreshProjectOutlineView"); }
    const std::vector<ZEVODataViewWinController*>* getModuleArrayForPlugIn(const std::string& kind) override
    {
        calls.push_back("getModuleArrayForPlugIn(" + kind + ")");
        return &modules;
    }
    void exportDataFromModule(ZEVODataViewWinController*) override { calls.push_back("exportDataFromModule"); }
    void saveProject(QObject*) override { calls.push_back("saveProject"); }
    void openPreferencesWindowWithDisplay() override { calls.push_back("openPreferencesWindowWithDisplay"); }
    QAction* mouseDataCursorMenuItem() override { return nullptr; }
    QAction* mousePanCursorMenuItem() override { return nullptr; }
    QAction* mouseZoomCursorMenuItem() override { return nullptr; }
    QAction* mouseTrackballCursorMenuItem() override { return nullptr; }
    void ShowZEVODeviceSetupWindow(QObject*) override { calls.push_back("ShowZEVODeviceSetupWindow"); }
    void showDeviceCalibrationWindow(QObject*) override { calls.push_back("showDeviceCalibrationWindow"); }
    std::vector<ZEVODeviceChannelSetup*> devices() override { return deviceList; }
    void closeProject() override { calls.push_back("closeProject"); }
    bool loadProjectFile(const std::string& path) override
    {
        calls.push_back("loadProjectFile(" + path + ")");
        return true;
    }

private:
    ZVOMainWindowController* previous_;
};

} // namespace tsl::test
