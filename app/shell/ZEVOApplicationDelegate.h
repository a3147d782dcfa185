#pragma once
// The one object that runs the application: it registers the application's
// defaults, owns the device set-up controller, the tool registry with every
// tool window, the project and the project and start windows, launches in
// order, forwards the notices of devices and tools, and asks before a quit
// or a close loses unsaved changes.
//
// Tools and the model reach it as ZVOMainWindowController::shared() (and
// ZEVOPlugInHost::shared()). Main thread; notices that arrive on another
// thread are handed to the main thread before any tool list is touched.

#include "ZEVODeviceWindow.h"
#include "ZEVOPlugInHost.h"
#include "ZEVOProjectFile.h"
#include "ZEVOProjectSaving.h"
#include "ZEVOToolRunner.h"

#include <QIcon>
#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class ZEVOAlertPresenter;
class ZEVOToolFilePanels;
class ZEVODataExport;
class ZEVOProjectOutlineBridge;
class ZEVOProjectViewDataSource;
class ZEVODocumentCenterWinController;
class ZEVOHelpCommands;
class ZEVOPlugInClass;
class ZEVOPreferencesWindowController;
class ZEVORemoteControl;
class ZEVOProjectDocument;
class ZEVOProjectWindow;
class ZEVOSoundHotplugWatcher;
class ZEVOSystemActivity;
class ZEVOToolRegistry;
class ZEVOTrayIcon;

// A tool kind built into the application.
struct ZEVOBuiltInTool {
    std::unique_ptr<ZEVOPlugInClass> principalClass;
    std::string name;
    QIcon icon;
    // The script element key of the kind's windows, as a plug-in declares
    // it in its metadata.
    std::string scriptKey {};
};

// The defaults need the application object: make them after it.
struct ZEVOLaunchOptions {
    ZEVOLaunchOptions();
    ~ZEVOLaunchOptions();
    ZEVOLaunchOptions(ZEVOLaunchOptions&&) noexcept;
    ZEVOLaunchOptions& operator=(ZEVOLaunchOptions&&) noexcept;

    // Where tool plug-ins are looked for, in order.
    std::vector<std::string> plugInFolders;
    // Registered after the plug-ins, in order; by default the "Noise
    // Dosimeter" and a stand-in for the "Room Analyzer".
    std::function<std::vector<ZEVOBuiltInTool>()> builtInTools;
    // Alerts and file panels; message boxes by default.
    std::unique_ptr<ZEVOAlertPresenter> presenter;
    // The system activity held while tools run; the session bus's by default.
    std::unique_ptr<ZEVOSystemActivity> activity;
    // Signal handlers and the crash reporter they start (empty: none).
    bool installSignalHandlers = true;
    std::string crashReporter;
    // The device set-up window; none without a factory.
    ZEVODeviceWindowFactory deviceWindowFactory;
    // Run last at launch: remote control of companion applications,
    // switched on; none without it.
    std::function<std::unique_ptr<ZEVORemoteControl>(class ZEVOApplicationDelegate&)> startRemoteControl;
    // Project files to open after launch (command line, file manager).
    std::vector<std::string> openFiles;
    // Where the help book is looked for, in order.
    std::vector<std::string> resourceFolders;
};

class ZEVOApplicationDelegate : public QObject,
                                public ZEVOPlugInHost,
                                public ZEVOProjectSaving,
                                public ZEVOToolRunner::Host {
    Q_OBJECT
public:
    // Construction: registers the defaults, makes the project window, the
    // device set-up controller and its window, an untitled project; installs
    // itself as the shared delegate.
    explicit ZEVOApplicationDelegate(ZEVOLaunchOptions options = {});
    ~ZEVOApplicationDelegate() override;

    // The launch: signal handlers, the tool registry (plug-ins, then the
    // built-in kinds), the outline, then the start window, the most recent
    // project or a new one as "OpenRecentProjectKey" says (2, 1, 0; other
    // values open nothing), then remote control.
    void applicationWillFinishLaunching();

    // Quitting: answers whether to go on (after the "ProjectNotSaved"
    // prompt when there are unsaved changes).
    bool applicationShouldTerminate();
    // Stops and closes the project for the quit.
    void applicationWillTerminate();
    // The quit command: asks, then ends the event loop.
    void terminate();

    // The Preferences window, on the page it shows last.
    void openPreferencesWindow(QObject* sender);

    // The tray icon's menu (the project window's dock menu).
    QMenu* applicationDockMenu() const;

    // Start window.
    void showMainWindow();
    void hideMainWindow();

    // Help menu: the local help book (HTML or PDF), the feedback and the
    // support pages (see ZEVOHelpCommands).
    void localHelp(QObject* sender);
    void localHelpPDF(QObject* sender);
    void sendFeedback(QObject* sender);
    void onlineSupport(QObject* sender);

    // Tools, by kind name, as the registry offers them to tools and menus.
    void newTool(QObject* sender);
    void newTool(const std::string& kind);
    bool createModule(const std::string& kind);
    void deleteModule(ZEVOPlugIn* module);
    ZEVOPlugInClass* getPrincipalClassOfPlugIn(const std::string& kind) const;
    bool shouldAddToolsWithPlugInName(const std::string& kind) const;
    void hideModules(bool hide, const std::string& kind);
    std::size_t totalToolCount() const;

    // Running and notices.
    void startAllTools(QObject* sender);
    void startTools(bool start, const std::string& kind);
    bool noToolsRunningWithPlugInName(const std::string& kind) const;
    void synchronizePreferencesOfPlugIn(const std::string& kind);
    void notifyModulesOfProjectOutlineChange();
    void notifyOfCapturedDataRemoval(OVRAElement* capturedData);
    void notifyOfModuleArm(ZEVOPlugIn* module) override;

    // Capture and export of all tools (see ZEVODataExport).
    void captureAllData(QObject* sender);
    void exportAllData(QObject* sender);
    ZEVODataExport& dataExport() { return *dataExport_; }

    // Project (see ZEVOProjectDocument).
    std::string projectFileExtension() const;
    std::string projectFilename() const;
    bool projectNeedsSave() const;
    // The last open's report of refused stored values; empty when none.
    std::string refusedValuesReport() const;
    bool isLoadingProjectFile() const override;
    void newProject(QObject* sender);
    void openProject(QObject* sender);
    bool applicationOpenFile(const std::string& path);
    bool saveProjectFile(const std::string& path);
    void saveProjectAs(QObject* sender);
    bool shouldSaveProjectAs(QObject* sender);
    void closeProject(QObject* sender);

    // The four mouse-mode menu items: select, pan, zoom, 3-D track.
    QAction* mouseDataCursorMenuItem() override;
    QAction* mousePanCursorMenuItem() override;
    QAction* mouseZoomCursorMenuItem() override;
    QAction* mouseTrackballCursorMenuItem() override;
    // Shows the device set-up window, or closes it when it is visible.
    void ShowZEVODeviceSetupWindow(QObject* sender);
    void showDeviceCalibrationWindow(QObject* sender);
    // The scripting element list "devices": the set-up controller's devices.
    std::vector<ZEVODeviceChannelSetup*> devices();
    // Stops the tools and devices and closes every tool.
    void closeProject();
    // Answers whether the project file could be read.
    bool loadProjectFile(const std::string& path);

    // ZVOMainWindowController
    std::string projectName() const override;
    void notifyModulesOfDevicePropertiesChange() override;
    void notifyModulesOfDeviceParametersChange() override;

    // ZEVOPlugInHost
    ZEVODeviceSetupWindowController* getDeviceSetupWinController() override;
    void setProjectNeedsSave(bool needsSave) override;
    std::string UIStringsFileName() const override;
    void notifyOfDeviceParametersChange() override;
    void refreshProjectOutlineView() override;
    void saveProject(QObject* sender) override;
    void openPreferencesWindowWithDisplay() override;
    void removeModule(ZEVOPlugIn* module) override;
    void notifyOfModuleStart(ZEVOPlugIn* module) override;
    void exportDataFromModule(ZEVOPlugIn* module) override;
    const std::vector<ZEVOPlugIn*>* modulesOfKind(const std::string& kind) override;

    // ZEVOProjectSaving: a tool window's "save first?" before it closes.
    bool saveProjectForClosingModule(QObject* sender) override;

    // ZEVOToolRunner::Host
    void reloadProjectOutline() override;
    void showRunningState(bool running) override;
    void enableToolActions(bool enabled) override;
    ZEVODeviceSetupWindowController* deviceSetupController() override { return getDeviceSetupWinController(); }

    // The parts, for the project document, the panels and tests.
    ZEVOToolRegistry& registry() { return *registry_; }
    ZEVOToolRunner& runner() { return *runner_; }
    ZEVOAlertPresenter& presenter() { return *presenter_; }
    ZEVOProjectWindow& projectWindow() { return *projectWindow_; }
    ZEVODocumentCenterWinController& startWindow() { return *startWindow_; }
    ZEVODeviceWindow* deviceWindow() { return deviceWindow_.get(); }
    ZEVOPreferencesWindowController& preferencesWindow() { return *preferences_; }
    bool appWillTerminate() const { return appWillTerminate_; }
    // Remote control of companion applications, once launched with it.
    ZEVORemoteControl* remoteControl() const { return remoteControl_.get(); }

private:
    void createDeviceSetup();
    void registerToolKinds();
    void openAtLaunch();
    void connectWindows();
    bool windowShouldClose();
    void windowWillClose();
    // Runs fn now on the main thread, or hands it there.
    bool handOffToMainThread(void (ZEVOApplicationDelegate::*fn)());
    void runModuleStartNotice();

    ZEVOLaunchOptions options_;
    std::unique_ptr<ZEVOAlertPresenter> presenter_;
    // The recorders' save panel and alert, over the presenter.
    std::unique_ptr<ZEVOToolFilePanels> toolFilePanels_;
    std::unique_ptr<ZEVOProjectWindow> projectWindow_;
    std::unique_ptr<ZEVODocumentCenterWinController> startWindow_;
    std::unique_ptr<ZEVODeviceSetupWindowController> deviceSetup_;
    std::unique_ptr<ZEVODeviceWindow> deviceWindow_;
    std::unique_ptr<ZEVOSoundHotplugWatcher> hotplug_;
    std::unique_ptr<ZEVOToolRegistry> registry_;
    // Holds the kinds' pages (their panes' views) while it lives: freed before the registry.
    std::unique_ptr<ZEVOPreferencesWindowController> preferences_;
    std::unique_ptr<ZEVOToolRunner> runner_;
    std::unique_ptr<ZEVOProjectDocument> document_;
    std::unique_ptr<ZEVODataExport> dataExport_;
    // The project outline's rows; it goes before the registry it reads.
    std::unique_ptr<ZEVOProjectOutlineBridge> outlineBridge_;
    std::unique_ptr<ZEVOProjectViewDataSource> outlineSource_;
    std::unique_ptr<ZEVOHelpCommands> help_;
    // Made at launch; its menu belongs to the project window.
    std::unique_ptr<ZEVOTrayIcon> trayIcon_;
    bool appWillTerminate_ = false;
    bool launched_ = false;
    ZVOMainWindowController* previousShared_ = nullptr;
    // Last, so that it goes first: its proxies are script elements.
    std::unique_ptr<ZEVORemoteControl> remoteControl_;
};
