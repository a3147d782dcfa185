#pragma once
// The services of the application delegate that the model, the devices and
// the tool windows call. The application shell implements it and installs
// its one instance with setShared() at launch; until then shared() answers
// nullptr, and callers that may run before (or without) an application skip
// their notice.
//
// Main thread, unless an operation says otherwise.

#include <string>
#include <vector>

class QAction;
class QObject;
class ZEVODataViewWinController;
class ZEVODeviceChannelSetup;
class ZEVODeviceSetupWindowController;

class ZVOMainWindowController {
public:
    virtual ~ZVOMainWindowController() = default;

    // The process's delegate; nullptr before one is installed. Safe from any
    // thread.
    static ZVOMainWindowController* shared();
    // Installs (or, with nullptr, removes) the delegate; answers the previous
    // one.
    static ZVOMainWindowController* setShared(ZVOMainWindowController* controller);

    // The one device set-up controller, created at launch before any tool.
    virtual ZEVODeviceSetupWindowController* getDeviceSetupWinController() = 0;
    // Stores the project's changed flag and shows it on the project window.
    virtual void setProjectNeedsSave(bool needsSave) = 0;
    // "UIStrings": the string table of user-visible texts.
    virtual std::string UIStringsFileName() const = 0;
    // The project file's name without folder and extension.
    virtual std::string projectName() const = 0;

    // Tells every live tool that device properties changed and marks the
    // project changed; dropped while a project loads or while another such
    // notice is being delivered.
    virtual void notifyModulesOfDevicePropertiesChange() = 0;
    // Tells every live tool that device channel parameters changed and marks
    // the project changed; nothing while a project loads.
    virtual void notifyModulesOfDeviceParametersChange() = 0;
    // Reloads the project outline and the set-up window's channel outline,
    // then does what notifyModulesOfDeviceParametersChange() does.
    virtual void notifyOfDeviceParametersChange() = 0;
    // A tool started or stopped: refreshes the start state of the application
    // and marks the project changed; dropped while another such notice runs.
    virtual void notifyOfModuleStart(ZEVODataViewWinController* module) = 0;
    // Takes the tool out of the list of its kind and frees it a little later.
    virtual void removeModule(ZEVODataViewWinController* module) = 0;
    // Reloads the project outline and tells every tool; dropped while another
    // refresh runs or a project loads.
    virtual void refreshProjectOutlineView() = 0;

    // The open tools of one kind, kept up to date by the delegate; nullptr
    // for an unknown kind.
    virtual const std::vector<ZEVODataViewWinController*>* getModuleArrayForPlugIn(const std::string& kind) = 0;
    // Asks the user for a folder and writes every data channel of the tool.
    virtual void exportDataFromModule(ZEVODataViewWinController* module) = 0;
    virtual void saveProject(QObject* sender) = 0;
    virtual void openPreferencesWindowWithDisplay() = 0;

    // The four mouse-mode menu items: select, pan, zoom, 3-D track.
    virtual QAction* mouseDataCursorMenuItem() = 0;
    virtual QAction* mousePanCursorMenuItem() = 0;
    virtual QAction* mouseZoomCursorMenuItem() = 0;
    virtual QAction* mouseTrackballCursorMenuItem() = 0;

    // Shows the device set-up window, or closes it when it is visible.
    virtual void ShowZEVODeviceSetupWindow(QObject* sender) = 0;
    virtual void showDeviceCalibrationWindow(QObject* sender) = 0;

    // The scripting element list "devices": the set-up controller's devices.
    virtual std::vector<ZEVODeviceChannelSetup*> devices() = 0;
    // Stops the tools and devices and closes every tool.
    virtual void closeProject() = 0;
    // Answers whether the project file could be read.
    virtual bool loadProjectFile(const std::string& path) = 0;
};
