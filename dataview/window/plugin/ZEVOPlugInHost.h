#pragma once
// The application as tool windows reach it: the window-facing services of
// the delegate, typed by the tool contract so that any ZEVOPlugIn, live or
// not, can use them. The delegate installed with ZVOMainWindowController::
// setShared() implements this; tools reach it with shared(). Main thread.

#include "ZVOMainWindowController.h"

#include <string>
#include <vector>

class QAction;
class QObject;
class ZEVODeviceSetupWindowController;
class ZEVOPlugIn;

class ZEVOPlugInHost : public ZVOMainWindowController {
public:
    // The installed delegate; nullptr before there is one (or when it does
    // not host tools, as in the model's own tests).
    static ZEVOPlugInHost* shared() { return dynamic_cast<ZEVOPlugInHost*>(ZVOMainWindowController::shared()); }

    // The one device set-up controller, created at launch before any tool.
    virtual ZEVODeviceSetupWindowController* getDeviceSetupWinController() = 0;
    // Stores the project's changed flag and shows it on the project window.
    virtual void setProjectNeedsSave(bool needsSave) = 0;
    // "UIStrings": the string table of user-visible texts.
    virtual std::string UIStringsFileName() const = 0;
    // Reloads the project outline and the set-up window's channel outline,
    // then does what notifyModulesOfDeviceParametersChange() does.
    virtual void notifyOfDeviceParametersChange() = 0;
    // Reloads the project outline and tells every tool; dropped while another
    // refresh runs or a project loads.
    virtual void refreshProjectOutlineView() = 0;
    // Saves the project through the save-as operation.
    virtual void saveProject(QObject* sender) = 0;
    virtual void openPreferencesWindowWithDisplay() = 0;
    // The application's four mouse-mode menu items (select, pan, zoom,
    // three-dimensional track): every tool window's menu shows them and they
    // act on the front tool window.
    virtual QAction* mouseDataCursorMenuItem() = 0;
    virtual QAction* mousePanCursorMenuItem() = 0;
    virtual QAction* mouseZoomCursorMenuItem() = 0;
    virtual QAction* mouseTrackballCursorMenuItem() = 0;

    // The window is closing: it leaves its kind's list at once and is freed
    // half a second later.
    virtual void removeModule(ZEVOPlugIn* module) = 0;
    // The window started or stopped: refreshes the start state of the
    // application and marks the project changed; dropped while another such
    // notice runs.
    virtual void notifyOfModuleStart(ZEVOPlugIn* module) = 0;
    // The window was armed or disarmed.
    virtual void notifyOfModuleArm(ZEVOPlugIn* module) = 0;
    // Asks the user for a folder and writes every data channel of the tool.
    virtual void exportDataFromModule(ZEVOPlugIn* module) = 0;
    // The open windows of a kind, in creation or load order, kept up to date;
    // nullptr for a kind that is not registered.
    virtual const std::vector<ZEVOPlugIn*>* modulesOfKind(const std::string& kind) = 0;
};
