/*
 * Builds the application's windows and services, connects them, and passes requests from menus,
 * tools and scripts to the object that does the work. The constructor makes the parts in order of
 * dependency, applicationWillFinishLaunching registers the tool kinds before it opens a project,
 * and the destructor takes the parts down in a fixed order. Closing a window and quitting share
 * the same document_, and appWillTerminate_ tells the window callbacks which of the two is under
 * way. Several notices may come from other threads; they are moved to the main thread before they
 * reach runner_.
 */
#include "ZEVOApplicationDelegate.h"

#include "MainThread.h"
#include "NotificationCenter.h"
#include "UIStrings.h"
#include "UserDefaults.h"
#include "ZEVOAlertPresenter.h"
#include "ZEVOApplicationDefaults.h"
#include "ZEVOCrashHandoff.h"
#include "ZEVODataExport.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODeviceSetupWindowController.h"
#include "ZEVODocumentCenterWinController.h"
#include "ZEVODosimeterToolClass.h"
#include "ZEVOHelpCommands.h"
#include "ZEVOMessageBoxPresenter.h"
#include "ZEVOPlugIn.h"
#include "ZEVOPlugInLoader.h"
#include "ZEVOPreferencesWindowController.h"
#include "ZEVOProjectDocument.h"
#include "ZEVOProjectOutlineBridge.h"
#include "ZEVOProjectOutlineView.h"
#include "ZEVOProjectValidation.h"
#include "ZEVOProjectViewDataSource.h"
#include "ZEVOProjectWindow.h"
#include "ZEVORecentProjects.h"
#include "ZEVORemoteControl.h"
#include "ZEVORoomAnalyzerWinController.h"
#include "ZEVOScriptRequestPresenter.h"
#include "ZEVOShellIcons.h"
#include "ZEVOSoundHotplugWatcher.h"
#include "ZEVOSystemActivity.h"
#include "ZEVOToolFilePanels.h"
#include "ZEVOToolRegistry.h"
#include "ZEVOTrayIcon.h"
#include "ZEVOWriteFailureAlert.h"
#include "ZVOPreferencesPane.h"

#include <QAction>
#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>

#include <cstdio>

// Fills in the standard choices, which a caller can replace before handing the options to the
// delegate.
ZEVOLaunchOptions::ZEVOLaunchOptions()
    : plugInFolders(ZEVOPlugInLoader::standardFolders()),
      builtInTools([] {
          // The entries own their principal class and can be moved but not copied, so they are
          // pushed one by one instead of being listed in braces. Each call of the factory makes
          // new tools.
          std::vector<ZEVOBuiltInTool> tools;
          tools.push_back({std::make_unique<ZEVODosimeterToolClass>(), "Noise Dosimeter",
                           ZEVOShellIcons::named(QStringLiteral("Noise DosimeterToolIcon")), "noiseDosimeters"});
          tools.push_back({std::make_unique<ZEVORoomAnalyzerClass>(), "Room Analyzer",
                           ZEVOShellIcons::named(QStringLiteral("RoomAnalyzerToolIcon")), "roomAnalyzers"});
          return tools;
      }),
      crashReporter(ZEVOCrashHandoff::findReporter()),
      resourceFolders(ZEVOHelpCommands::standardResourceFolders())
{
}

// Defaulted here, where the types behind the owned pointers are complete. A declared destructor
// suppresses the implicit moves, so these are spelled out.
ZEVOLaunchOptions::~ZEVOLaunchOptions() = default;
ZEVOLaunchOptions::ZEVOLaunchOptions(ZEVOLaunchOptions&&) noexcept = default;
ZEVOLaunchOptions& ZEVOLaunchOptions::operator=(ZEVOLaunchOptions&&) noexcept = default;

ZEVOApplicationDelegate::ZEVOApplicationDelegate(ZEVOLaunchOptions options) : options_(std::move(options))
{
    // Registered first, so that the parts made below already find the fallback values.
    ZEVOApplicationDefaults::registerDefaults(tsl::UserDefaults::standard());
    // A presenter supplied in the options is used, otherwise message boxes. The wrapper takes it
    // over, and the parts below share the wrapper by reference.
    presenter_ = std::make_unique<ZEVOScriptRequestPresenter>(
        options_.presenter ? std::move(options_.presenter) : std::make_unique<ZEVOMessageBoxPresenter>());
    std::unique_ptr<ZEVOSystemActivity> activity =
        options_.activity ? std::move(options_.activity) : std::make_unique<ZEVOSystemActivity>();

    projectWindow_ = std::make_unique<ZEVOProjectWindow>();
    startWindow_ = std::make_unique<ZEVODocumentCenterWinController>();
    // The registry comes before the preferences, the runner and the outline source, which are
    // given a pointer or reference to it.
    registry_ = std::make_unique<ZEVOToolRegistry>();
    preferences_ = std::make_unique<ZEVOPreferencesWindowController>();
    preferences_->setModuleInstanceArrays(registry_.get());
    runner_ = std::make_unique<ZEVOToolRunner>(*registry_, *presenter_, *this, std::move(activity));
    document_ = std::make_unique<ZEVOProjectDocument>(*this);
    dataExport_ = std::make_unique<ZEVODataExport>(*this);
    outlineBridge_ = std::make_unique<ZEVOProjectOutlineBridge>(*this);
    outlineSource_ = std::make_unique<ZEVOProjectViewDataSource>(*registry_, *outlineBridge_);
    projectWindow_->outline()->setDataSource(outlineSource_.get());
    // Collected afresh at each call, so the menus are judged by the present windows and tools and
    // no copy has to be kept up to date.
    projectWindow_->validationState = [this] {
        ZEVOValidationState state;
        state.projectWindowVisible = projectWindow_->isVisible();
        state.totalToolCount = registry_->totalToolCount();
        state.anyToolRunning = !runner_->noToolsRunning();
        for (std::size_t k = 0; k < registry_->kindCount(); ++k)
            state.kindNames.push_back(registry_->kind(k).bundleName);
        return state;
    };
    help_ = std::make_unique<ZEVOHelpCommands>(*presenter_, options_.resourceFolders);
    toolFilePanels_ = std::make_unique<ZEVOToolFilePanels>(*presenter_);
    // The earlier shared controller is kept so that the destructor can put it back.
    previousShared_ = ZVOMainWindowController::setShared(this);
    ZEVOWriteFailureAlert::install();

    createDeviceSetup();
    connectWindows();
    document_->resetToUntitled();
}

ZEVOApplicationDelegate::~ZEVOApplicationDelegate()
{
    // Closes the project while the parts it needs still exist, unless quitting has done so
    // already.
    if (!appWillTerminate_)
        applicationWillTerminate();
    tsl::NotificationCenter::defaultCenter().removeObserver(this);
    // The link and its proxies go before anything a script could reach.
    remoteControl_.reset();
    // Tools go before the devices they use, and before the delegate stops
    // answering for itself; the preferences window hands the kinds' pages
    // back before the kinds go.
    preferences_.reset();
    // The outline view holds a plain pointer to its source, so it is cleared before the source is
    // destroyed.
    projectWindow_->outline()->setDataSource(nullptr);
    outlineSource_.reset();
    registry_.reset();
    // The device window was made with a reference to deviceSetup_, so it has to go first.
    deviceWindow_.reset();
    hotplug_.reset();
    deviceSetup_.reset();
    ZEVOWriteFailureAlert::uninstall();
    ZVOMainWindowController::setShared(previousShared_);
}

// Also called by ShowZEVODeviceSetupWindow when the setup is missing. Without a factory there is
// no device window, and the project window is told so.
void ZEVOApplicationDelegate::createDeviceSetup()
{
    deviceSetup_ = std::make_unique<ZEVODeviceSetupWindowController>();
    hotplug_ = std::make_unique<ZEVOSoundHotplugWatcher>();
    if (options_.deviceWindowFactory && !deviceWindow_)
        deviceWindow_ = options_.deviceWindowFactory(*deviceSetup_);
    projectWindow_->setDeviceWindowAvailable(deviceWindow_ != nullptr);
}

void ZEVOApplicationDelegate::connectWindows()
{
    ZEVOProjectWindow* w = projectWindow_.get();
    // A newly registered kind gets its menu entry and its outline source entry first; then the
    // outline reloads and can find it.
    connect(registry_.get(), &ZEVOToolRegistry::kindRegistered, w, [this](int index) {
        projectWindow_->addToolKind(registry_->kind(std::size_t(index)), index + 1);
        outlineSource_->addPlugIn(std::size_t(index));
        projectWindow_->outline()->reload();
    });
    // The receiver is the preferences window, so Qt drops this connection when that window is
    // destroyed, which happens before the registry goes.
    connect(registry_.get(), &ZEVOToolRegistry::kindRegistered, preferences_.get(), [this](int index) {
        preferences_->addPreferencesPane(registry_->kind(std::size_t(index)).preferencesPane);
    });
    connect(w, &ZEVOProjectWindow::preferencesRequested, this, &ZEVOApplicationDelegate::openPreferencesWindow);
    connect(w, &ZEVOProjectWindow::newProjectRequested, this, &ZEVOApplicationDelegate::newProject);
    connect(w, &ZEVOProjectWindow::openProjectRequested, this, &ZEVOApplicationDelegate::openProject);
    connect(w, &ZEVOProjectWindow::saveProjectRequested, this, &ZEVOApplicationDelegate::saveProject);
    connect(w, &ZEVOProjectWindow::saveProjectAsRequested, this, &ZEVOApplicationDelegate::saveProjectAs);
    // Picks the overload that closes the window and so gives the user a chance to save. The one
    // without arguments closes the document directly.
    connect(w, &ZEVOProjectWindow::closeProjectRequested, this,
            qOverload<QObject*>(&ZEVOApplicationDelegate::closeProject));
    connect(w, &ZEVOProjectWindow::quitRequested, this, &ZEVOApplicationDelegate::terminate);
    connect(w, &ZEVOProjectWindow::newToolRequested, this, qOverload<QObject*>(&ZEVOApplicationDelegate::newTool));
    connect(w, &ZEVOProjectWindow::startAllToolsRequested, this, &ZEVOApplicationDelegate::startAllTools);
    connect(w, &ZEVOProjectWindow::captureAllDataRequested, this, &ZEVOApplicationDelegate::captureAllData);
    connect(w, &ZEVOProjectWindow::exportAllDataRequested, this, &ZEVOApplicationDelegate::exportAllData);
    connect(w, &ZEVOProjectWindow::deviceSetupRequested, this, &ZEVOApplicationDelegate::ShowZEVODeviceSetupWindow);
    connect(w, &ZEVOProjectWindow::localHelpRequested, this, &ZEVOApplicationDelegate::localHelp);
    connect(w, &ZEVOProjectWindow::localHelpPDFRequested, this, &ZEVOApplicationDelegate::localHelpPDF);
    connect(w, &ZEVOProjectWindow::sendFeedbackRequested, this, &ZEVOApplicationDelegate::sendFeedback);
    connect(w, &ZEVOProjectWindow::onlineSupportRequested, this, &ZEVOApplicationDelegate::onlineSupport);
    // The first callback can refuse the close, and the second closes the project once the window
    // is going.
    w->shouldClose = [this] { return windowShouldClose(); };
    w->willClose = [this] { windowWillClose(); };

    ZEVODocumentCenterWinController* s = startWindow_.get();
    connect(s, &ZEVODocumentCenterWinController::newProjectRequested, this, &ZEVOApplicationDelegate::newProject);
    connect(s, &ZEVODocumentCenterWinController::openProjectRequested, this, &ZEVOApplicationDelegate::openProject);
    connect(s, &ZEVODocumentCenterWinController::openFileRequested, this,
            [this](const std::string& path) { applicationOpenFile(path); });

    // However the event loop ends (the last window closed, an interrupt),
    // the project is closed with it.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        // terminate() has already done this work by the time it asks Qt to quit, so the flag keeps
        // the project from being closed twice.
        if (!appWillTerminate_)
            applicationWillTerminate();
    });
}

// Launch

void ZEVOApplicationDelegate::applicationWillFinishLaunching()
{
    // A second call does nothing, which keeps tool kinds and the tray icon from being set up
    // again.
    if (launched_)
        return;
    launched_ = true;
    if (options_.installSignalHandlers)
        ZEVOCrashHandoff::install(options_.crashReporter);
    // Kinds are registered before openAtLaunch, because a project can hold tools of these kinds.
    registerToolKinds();
    reloadProjectOutline();
    startWindow_->updateRecentProjectsPopup(ZEVORecentProjects(tsl::UserDefaults::standard()).paths());
    std::printf("windowFrameAutosaveName: %s\n", projectWindow_->objectName().toLocal8Bit().constData());
    // Output to a pipe or file is buffered, so the flush makes the line appear now.
    std::fflush(stdout);
    openAtLaunch();
    trayIcon_ = std::make_unique<ZEVOTrayIcon>(projectWindow_->applicationDockMenu());
    trayIcon_->activated = [this] {
        // With the project window hidden, a click on the tray icon brings up the start window;
        // otherwise the project window comes to the front.
        if (!projectWindow_->isVisible()) {
            showMainWindow();
            return;
        }
        projectWindow_->raise();
        projectWindow_->activateWindow();
    };
    // Remote control starts once the tools, the windows and the first project are in place, so a
    // request finds them ready.
    if (options_.startRemoteControl)
        remoteControl_ = options_.startRemoteControl(*this);
    // Files named at launch come after the launch preference and are opened in the order given.
    for (const std::string& path : options_.openFiles)
        applicationOpenFile(path);
}

void ZEVOApplicationDelegate::registerToolKinds()
{
    // Loaded plug-ins register before the built-in tools, so they take the lower kind indexes. An
    // empty factory leaves just the plug-ins.
    registry_->loadPlugIns(options_.plugInFolders);
    if (options_.builtInTools)
        for (ZEVOBuiltInTool& tool : options_.builtInTools())
            registry_->addBuiltInTool(std::move(tool.principalClass), tool.name, tool.icon, tool.scriptKey);
}

// The stored number chooses what opens: 0 a new project, 1 the most recent project, 2 the start
// window. Other values open nothing here.
void ZEVOApplicationDelegate::openAtLaunch()
{
    switch (tsl::UserDefaults::standard().integerForKey(ZEVOOpenRecentProjectKey)) {
    case 2: showMainWindow(); break;
    case 1: {
        const std::vector<std::string> recent = ZEVORecentProjects(tsl::UserDefaults::standard()).paths();
        // The empty test comes first because front() needs an element. If there is no recent
        // project or it fails to load, the start window is shown.
        if (!recent.empty() && loadProjectFile(recent.front()))
            projectWindow_->show();
        else
            showMainWindow();
        break;
    }
    // The start window's create button is passed as the sender, so this runs like a press of that
    // button.
    case 0: newProject(startWindow_->createProjectButton()); break;
    default: break;
    }
}

// Quitting and closing

bool ZEVOApplicationDelegate::applicationShouldTerminate()
{
    // Returns false when the user cancels, which stops the quit.
    if (!document_->projectNeedsSave())
        return true;
    if (document_->promptToSave() == ZEVOProjectDocument::SaveAnswer::Cancel)
        return false;
    // An answer other than Cancel settles the changes, so the flag is cleared and a later close
    // does not ask again.
    setProjectNeedsSave(false);
    return true;
}

void ZEVOApplicationDelegate::applicationWillTerminate()
{
    tsl::NotificationCenter::defaultCenter().removeObserver(this);
    // Set before the window closes: windowShouldClose then agrees without a question, and
    // windowWillClose does not bring up the start window.
    appWillTerminate_ = true;
    // Closing the project window closes the project.
    if (projectWindow_->isVisible())
        projectWindow_->close();
    else
        document_->closeProject();
}

// Asks first, closes the project next and leaves the event loop last. A cancelled question leaves
// the project and windows as they were.
void ZEVOApplicationDelegate::terminate()
{
    if (!applicationShouldTerminate())
        return;
    applicationWillTerminate();
    QCoreApplication::quit();
}

bool ZEVOApplicationDelegate::windowShouldClose()
{
    // While quitting, the question has already been dealt with, so the close is accepted.
    if (appWillTerminate_ || !document_->projectNeedsSave())
        return true;
    if (document_->promptToSave() == ZEVOProjectDocument::SaveAnswer::Cancel)
        return false;
    setProjectNeedsSave(false);
    return true;
}

void ZEVOApplicationDelegate::windowWillClose()
{
    // After an ordinary close the document starts again as untitled and the start window returns.
    // When quitting, the work stops once the project is closed.
    document_->closeProject();
    if (appWillTerminate_)
        return;
    document_->resetToUntitled();
    showMainWindow();
}

// Start window

QMenu* ZEVOApplicationDelegate::applicationDockMenu() const { return projectWindow_->applicationDockMenu(); }

// The window meant here is the start window, not the project window. Raising and activating it
// brings it forward when it is already open behind others.
void ZEVOApplicationDelegate::showMainWindow()
{
    startWindow_->titleOpenSelectedButton();
    startWindow_->show();
    startWindow_->raise();
    startWindow_->activateWindow();
}

void ZEVOApplicationDelegate::hideMainWindow() { startWindow_->hide(); }

// Help

void ZEVOApplicationDelegate::localHelp(QObject*) { help_->localHelp(); }
void ZEVOApplicationDelegate::localHelpPDF(QObject*) { help_->localHelpPDF(); }
void ZEVOApplicationDelegate::sendFeedback(QObject*) { help_->sendFeedback(); }
void ZEVOApplicationDelegate::onlineSupport(QObject*) { help_->onlineSupport(); }

// Tools

void ZEVOApplicationDelegate::newTool(QObject* sender)
{
    if (!sender)
        return;
    // The palette label wins over a title. A sender with neither a label nor an action behind it
    // is ignored.
    const QVariant palette = sender->property(ZEVOPaletteLabelProperty);
    if (palette.isValid()) {
        newTool(palette.toString().toStdString());
        return;
    }
    if (auto* item = qobject_cast<QAction*>(sender)) {
        const QString title = item->text();
        // "New " is four characters, so "New Room Analyzer" becomes "Room Analyzer". A title that
        // does not begin with "New" is used whole.
        newTool((title.startsWith(QLatin1String("New")) ? title.mid(4) : title).toStdString());
    }
}

void ZEVOApplicationDelegate::newTool(const std::string& kind) { createModule(kind); }

bool ZEVOApplicationDelegate::createModule(const std::string& kind)
{
    // If the registry makes no tool, the actions and the outline stay untouched.
    if (!registry_->createModule(kind))
        return false;
    enableToolActions(registry_->totalToolCount() > 0);
    refreshProjectOutlineView();
    return true;
}

void ZEVOApplicationDelegate::removeModule(ZEVOPlugIn* module)
{
    registry_->removeModule(module);
    // The notice tells the remaining tools that the running state may have changed. Its argument
    // is not used, so null will do.
    notifyOfModuleStart(static_cast<ZEVOPlugIn*>(nullptr));
    refreshProjectOutlineView();
    enableToolActions(registry_->totalToolCount() > 0);
}

void ZEVOApplicationDelegate::deleteModule(ZEVOPlugIn* module) { registry_->deleteModule(module); }

ZEVOPlugInClass* ZEVOApplicationDelegate::getPrincipalClassOfPlugIn(const std::string& kind) const
{
    return registry_->getPrincipalClassOfPlugIn(kind);
}

bool ZEVOApplicationDelegate::shouldAddToolsWithPlugInName(const std::string&) const { return true; }

void ZEVOApplicationDelegate::hideModules(bool hide, const std::string& kind)
{
    registry_->hideModules(hide, kind);
    // Hiding or showing tools counts as a change to the project.
    setProjectNeedsSave(true);
}

std::size_t ZEVOApplicationDelegate::totalToolCount() const { return registry_->totalToolCount(); }

const std::vector<ZEVOPlugIn*>* ZEVOApplicationDelegate::modulesOfKind(const std::string& kind)
{
    return registry_->getModuleArrayForPlugIn(kind);
}

// Running and notices

bool ZEVOApplicationDelegate::handOffToMainThread(void (ZEVOApplicationDelegate::*fn)())
{
    // False means the caller is on the main thread and must do the work itself; true means that fn
    // has been queued and the caller should return.
    if (tsl::isMainThread())
        return false;
    // The queued call may run after the delegate is gone. The guarded pointer is null by then, and
    // the call is dropped.
    QPointer<ZEVOApplicationDelegate> self(this);
    tsl::toMainThread([self, fn] {
        if (self)
            (self.data()->*fn)();
    });
    return true;
}

void ZEVOApplicationDelegate::startAllTools(QObject*) { runner_->startAllTools(); }

void ZEVOApplicationDelegate::startTools(bool start, const std::string& kind) { runner_->startTools(start, kind); }

bool ZEVOApplicationDelegate::noToolsRunningWithPlugInName(const std::string& kind) const
{
    return runner_->noToolsRunningWithPlugInName(kind);
}

void ZEVOApplicationDelegate::synchronizePreferencesOfPlugIn(const std::string& kind)
{
    runner_->synchronizePreferencesOfPlugIn(kind);
}

void ZEVOApplicationDelegate::notifyModulesOfProjectOutlineChange()
{
    // From another thread this method queues itself. The second run is on the main thread, where
    // the hand-off returns false and the runner is called. The notices below use the same pattern.
    if (!handOffToMainThread(&ZEVOApplicationDelegate::notifyModulesOfProjectOutlineChange))
        runner_->notifyModulesOfProjectOutlineChange();
}

void ZEVOApplicationDelegate::notifyOfCapturedDataRemoval(OVRAElement* capturedData)
{
    runner_->notifyOfCapturedDataRemoval(capturedData);
}

void ZEVOApplicationDelegate::notifyOfModuleArm(ZEVOPlugIn*) { runner_->notifyOfModuleArm(); }

// Takes no arguments because handOffToMainThread accepts just such methods, and the module pointer
// of notifyOfModuleStart is not needed.
void ZEVOApplicationDelegate::runModuleStartNotice() { runner_->notifyOfModuleStart(); }

void ZEVOApplicationDelegate::notifyOfModuleStart(ZEVOPlugIn*)
{
    if (!handOffToMainThread(&ZEVOApplicationDelegate::runModuleStartNotice))
        runModuleStartNotice();
}

void ZEVOApplicationDelegate::notifyModulesOfDevicePropertiesChange()
{
    if (!handOffToMainThread(&ZEVOApplicationDelegate::notifyModulesOfDevicePropertiesChange))
        runner_->notifyModulesOfDevicePropertiesChange();
}

void ZEVOApplicationDelegate::notifyModulesOfDeviceParametersChange()
{
    if (!handOffToMainThread(&ZEVOApplicationDelegate::notifyModulesOfDeviceParametersChange))
        runner_->notifyModulesOfDeviceParametersChange();
}

void ZEVOApplicationDelegate::notifyOfDeviceParametersChange()
{
    if (!handOffToMainThread(&ZEVOApplicationDelegate::notifyOfDeviceParametersChange))
        runner_->notifyOfDeviceParametersChange();
}

void ZEVOApplicationDelegate::refreshProjectOutlineView()
{
    if (!handOffToMainThread(&ZEVOApplicationDelegate::refreshProjectOutlineView))
        runner_->refreshProjectOutlineView();
}

void ZEVOApplicationDelegate::reloadProjectOutline() { projectWindow_->outline()->reload(); }

void ZEVOApplicationDelegate::showRunningState(bool running)
{
    projectWindow_->showRunningState(running);
    // The tray icon is made late in the launch, so it can be missing when the state first changes.
    if (trayIcon_)
        trayIcon_->showRunningState(running);
}

// The flag is ignored: validateItems reads the tool count through validationState, so the actions
// follow the registry rather than the caller.
void ZEVOApplicationDelegate::enableToolActions(bool) { projectWindow_->validateItems(); }

void ZEVOApplicationDelegate::exportDataFromModule(ZEVOPlugIn* module) { dataExport_->exportDataFromModule(module); }

void ZEVOApplicationDelegate::captureAllData(QObject*) { dataExport_->captureAllData(); }

void ZEVOApplicationDelegate::exportAllData(QObject*) { dataExport_->exportAllData(); }

void ZEVOApplicationDelegate::openPreferencesWindow(QObject*)
{
    preferences_->show();
    preferences_->raise();
    preferences_->activateWindow();
}

void ZEVOApplicationDelegate::openPreferencesWindowWithDisplay()
{
    // The display page is chosen before the window is shown, so the user does not see another page
    // first.
    preferences_->showDisplayPrefs();
    openPreferencesWindow(nullptr);
}

// The project window owns the four mouse mode items. Tool windows reach them through these methods
// to move the tick, as the room analyzer does in setMouseCursorMode.
QAction* ZEVOApplicationDelegate::mouseDataCursorMenuItem() { return projectWindow_->mouseDataCursorMenuItem(); }

QAction* ZEVOApplicationDelegate::mousePanCursorMenuItem() { return projectWindow_->mousePanCursorMenuItem(); }

QAction* ZEVOApplicationDelegate::mouseZoomCursorMenuItem() { return projectWindow_->mouseZoomCursorMenuItem(); }

QAction* ZEVOApplicationDelegate::mouseTrackballCursorMenuItem()
{
    return projectWindow_->mouseTrackballCursorMenuItem();
}

// Devices

ZEVODeviceSetupWindowController* ZEVOApplicationDelegate::getDeviceSetupWinController() { return deviceSetup_.get(); }

void ZEVOApplicationDelegate::ShowZEVODeviceSetupWindow(QObject*)
{
    // Without a device window there is nothing to show, even after the setup has been made again.
    if (!deviceSetup_)
        createDeviceSetup();
    if (!deviceWindow_)
        return;
    QWidget* window = deviceWindow_->widget();
    // The same command opens and closes the window.
    if (window->isVisible()) {
        window->close();
    } else {
        window->show();
        window->raise();
    }
}

void ZEVOApplicationDelegate::showDeviceCalibrationWindow(QObject* sender)
{
    if (deviceWindow_)
        deviceWindow_->calibrateDeviceSensitivity(sender);
}

std::vector<ZEVODeviceChannelSetup*> ZEVOApplicationDelegate::devices()
{
    // Callers get an empty list, not an error, while there is no device setup.
    return deviceSetup_ ? deviceSetup_->getDeviceList() : std::vector<ZEVODeviceChannelSetup*> {};
}

// Project

std::string ZEVOApplicationDelegate::UIStringsFileName() const { return tsl::uiStringsFileName(); }

std::string ZEVOApplicationDelegate::projectFileExtension() const
{
    return ZEVOProjectDocument::projectFileExtension();
}

std::string ZEVOApplicationDelegate::projectFilename() const { return document_->projectFilename(); }

std::string ZEVOApplicationDelegate::projectName() const { return document_->projectName(); }

bool ZEVOApplicationDelegate::projectNeedsSave() const { return document_->projectNeedsSave(); }

void ZEVOApplicationDelegate::setProjectNeedsSave(bool needsSave) { document_->setProjectNeedsSave(needsSave); }

bool ZEVOApplicationDelegate::isLoadingProjectFile() const { return document_->isLoadingProjectFile(); }

void ZEVOApplicationDelegate::newProject(QObject* sender) { document_->newProject(sender); }

void ZEVOApplicationDelegate::openProject(QObject* sender) { document_->openProject(sender); }

bool ZEVOApplicationDelegate::applicationOpenFile(const std::string& path)
{
    return document_->applicationOpenFile(path);
}

bool ZEVOApplicationDelegate::loadProjectFile(const std::string& path) { return document_->loadProjectFile(path); }

std::string ZEVOApplicationDelegate::refusedValuesReport() const { return document_->refusedValuesReport(); }

bool ZEVOApplicationDelegate::saveProjectFile(const std::string& path) { return document_->saveProjectFile(path); }

void ZEVOApplicationDelegate::saveProject(QObject* sender) { document_->saveProject(sender); }

void ZEVOApplicationDelegate::saveProjectAs(QObject* sender) { document_->saveProjectAs(sender); }

bool ZEVOApplicationDelegate::shouldSaveProjectAs(QObject* sender) { return document_->shouldSaveProjectAs(sender); }

// The delegate passes itself as the sender and returns the document's answer, so the closing tool
// can tell whether to go on.
bool ZEVOApplicationDelegate::saveProjectForClosingModule(QObject*) { return shouldSaveProjectAs(this); }

// Closes the document at once, without a question and without touching the window.
void ZEVOApplicationDelegate::closeProject() { document_->closeProject(); }

// Closing the window leads through windowShouldClose, which may ask about saving, and then
// windowWillClose, which closes the project.
void ZEVOApplicationDelegate::closeProject(QObject*) { projectWindow_->close(); }
