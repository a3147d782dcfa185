// Construction, the window's load and life, and its scripting identity.

#include "ZEVODataViewWinController.h"

#include "ScriptingApplication.h"
#include "UIStrings.h"
#include "UserDefaults.h"
#include "ZEVOCapturedChannelOutline.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelDataSource.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODeviceSetupWindowController.h"
#include "ZEVOInfoPanel.h"
#include "ZEVOPlugInHost.h"
#include "ZEVOProjectSaving.h"
#include "ZEVOQuartzAxisView.h"
#include "ZEVOTraceDisplay.h"
#include "ZEVOWindowAlertPresenter.h"
#include "ZEVOWindowPlacement.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTreeView>
#include <QVBoxLayout>

#include <unistd.h>

#include <cstdio>

namespace {

// Process-wide, each counting from 1.
std::atomic<long> gUntitledCounter {1};
std::atomic<long> gUniqueIDCounter {1};

} // namespace

std::string ZEVODataViewWinController::calculateNewUniqueID()
{
    static const int processID = static_cast<int>(getpid());
    char text[64];
    // Process 4242 gives ASDV-4242-1, then ASDV-4242-2. The process number keeps the identifiers
    // of two running copies of the program apart.
    std::snprintf(text, sizeof text, "ASDV-%d-%ld", processID, gUniqueIDCounter.fetch_add(1));
    return text;
}

namespace {

std::string untitledName()
{
    char text[64];
    std::snprintf(text, sizeof text, "Untitled %ld", gUntitledCounter.fetch_add(1));
    return text;
}

} // namespace

ZEVODataViewWinController::ZEVODataViewWinController()
{
    buildWindow();
    initialize();
}

ZEVODataViewWinController::ZEVODataViewWinController(const std::string& windowName) : ZEVODataViewWinController()
{
    // Only the module name changes. The stored name stays the "Untitled N" drawn by the delegated
    // constructor, so named windows use up numbers too.
    moduleName_ = windowName;
}

// Leaves out initialize(), so no untitled number or unique identifier is drawn here; the members
// keep their defaults until decode() runs.
ZEVODataViewWinController::ZEVODataViewWinController(tsl::DecodeTag) { buildWindow(); }

ZEVODataViewWinController::~ZEVODataViewWinController()
{
    // A closed window left its sources in windowWillClose(). One destroyed without closing must do
    // so here, or the worker thread could deliver samples into an object that is going away.
    if (!closed_)
        detachFromSources();
    detachDataView();
    // The model is a member and is destroyed before the base class deletes its child widgets, so
    // the view must let go of it first.
    if (dataSourceOutlineView_)
        dataSourceOutlineView_->setModel(nullptr);
}

void ZEVODataViewWinController::initialize()
{
    uniqueID_ = calculateNewUniqueID();
    name_ = untitledName();
    dataDrawerIsVisible_ = false;
    infoDrawerIsVisible_ = true;
    controlsDrawerIsVisible_ = true;
    channelUpdate_ = false;
    channelSelectionsArray_.clear();
    ZEVOPlugInHost* application = ZEVOPlugInHost::shared();
    deviceSetupController_ = application ? application->getDeviceSetupWinController() : nullptr;
    // The first device supplies the starting master channels. Without an application or a device,
    // both are left as they are.
    if (ZEVODeviceChannelSetup* first =
            deviceSetupController_ ? deviceSetupController_->getDeviceAtIndex(0) : nullptr) {
        setMMasterInputChannel(first->masterInputChannel());
        setMMasterOutputChannel(first->masterOutputChannel());
    }
    isAnalyzerRunning_ = false;
    isArmed_ = true;
    restoredFromArchive_ = false;
    hideDeviceSelection_ = false;
}

// The parts every tool has; a tool adds its own in awakeFromNib().
void ZEVODataViewWinController::buildWindow()
{
    // A default: a tool's own constructor runs after this one and can replace it with the tool's
    // channel class.
    setDataChannelClass<ZEVODataChannel>();
    // Lets the selection count uses beside the data channels, such as triggers. The call is
    // virtual, so once construction is over it reaches the tool's override.
    selection_.setOtherUses([this](const ZEVODeviceChannel* channel) { return otherDeviceChannelUses(channel); });
    valueFormatter_.setStringBeforeSuffix(" ");
    inputChannelViewDataSource_ = ZEVODeviceChannelDataSource::withWinController(this, true, true);
    inputChannelViewDataSource_->setColumns({"Select", "Label", "Sensitivity"});

    setCentralWidget(new QWidget(this));

    auto* sources = new QWidget;
    auto* sourcesLayout = new QVBoxLayout(sources);
    deviceSelectionText_ = new QLabel(tr("Input Device"), sources);
    inputDevicePopup_ = new QComboBox(sources);
    inputDevicePopup_->setObjectName("inputDevicePopup");
    dataSourceOutlineView_ = new QTreeView(sources);
    dataSourceOutlineView_->setObjectName("dataSourceOutlineView");
    dataSourceOutlineView_->header()->setStretchLastSection(true);
    sourcesLayout->addWidget(deviceSelectionText_);
    sourcesLayout->addWidget(inputDevicePopup_);
    sourcesLayout->addWidget(dataSourceOutlineView_, 1);
    sourcesLayout->addWidget(capturedChannelOutline_ = new ZEVOCapturedChannelOutline(this, sources), 1);
    connect(inputDevicePopup_, &QComboBox::activated, this, [this] { inputDevicePopupAction(); });

    const auto makeDock = [this](const QString& title, const char* name, QWidget* content, Qt::DockWidgetArea area) {
        auto* dock = new QDockWidget(title, this);
        dock->setObjectName(name);
        // Opened and closed through the window only, so the stored state
        // always says what is shown.
        dock->setFeatures(QDockWidget::DockWidgetMovable);
        dock->setAllowedAreas(area);
        dock->setWidget(content);
        addDockWidget(area, dock);
        return dock;
    };
    dataDrawer_ = makeDock(tr("Signals"), "dataDrawer", sources, Qt::LeftDockWidgetArea);
    infoTextView_ = new ZEVOInfoPanel;
    infoDrawer_ = makeDock(tr("Info"), "infoDrawer", buildInfoDrawerContent(), Qt::RightDockWidgetArea);
    controlsView_ = new QWidget;
    controlsDrawer_ = makeDock(tr("Controls"), "controlsDrawer", controlsView_, Qt::BottomDockWidgetArea);

    buildScripting();
    buildMouseCursorModeControl();
    buildMenus();
}

void ZEVODataViewWinController::ensureWindowLoaded()
{
    if (windowLoaded_)
        return;
    // Set before the hooks run, so a hook that leads back here, for instance through showWindow(),
    // returns at once and does not load the window twice.
    windowLoaded_ = true;
    awakeFromNib();
    windowDidLoad();
}

// Runs once, after the tool has built its controls, and the order matters. The device lists and
// the outline's model come first, because the selection needs their rows; the selection comes
// before the restart, because a tool saved running needs its sources; the cursor choices come
// last, once their popups have been refilled.
void ZEVODataViewWinController::windowDidLoad()
{
    if (!moduleName_.empty())
        setWindowTitle(QString::fromStdString(moduleName_));
    moduleShouldClose_ = false;
    if (verticalAxisView_) {
        verticalAxisView_->setAxisTitleString("Amplitude");
        verticalAxisView_->update();
    }
    if (horizontalAxisView_) {
        horizontalAxisView_->setAxisTitleString("Time (s)");
        horizontalAxisView_->update();
    }

    updateDeviceListPopup(true);
    if (outputDevicePopup_)
        updateDeviceListPopup(false);
    if (dataSourceOutlineView_) {
        dataSourceOutlineView_->setModel(inputChannelViewDataSource_.get());
        // A view gets a new selection model when its model is set, so connecting any earlier would
        // listen to the wrong object.
        connect(dataSourceOutlineView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this] { inputChannelViewDataSource_->selectionDidChange(); });
        expandDeviceOutline();
    }

    if (restoredFromArchive_) {
        replayRestoredSelection();
    } else if (deviceOutlineRowCount() >= 2) {
        // A new window picks its own first source. Row 0 is the first master channel and row 1 the
        // entry below it; with fewer than two rows there is nothing to pick.
        updateDataSourceSelectionWithItem(deviceOutlineItemAtRow(1));
    }
    reloadDeviceOutline();

    applyRestoredInfoOptions();
    if (restoredFromArchive_) {
        selectRestoredCapturedRows();
        updateHorizontalCursorBarPopups();
        // toggleAnalyzer() takes no target state, so it is called only when the present state
        // differs from the saved one.
        if (wasAnalyzerRunning_ != toolIsRunning())
            toggleAnalyzer(this);
        for (auto [popup, selection] : {std::pair {horizontalCursorBarPopup1_, horzCursor1Selection_},
                                        std::pair {horizontalCursorBarPopup2_, horzCursor2Selection_}}) {
            if (popup) {
                // An archived choice that is no longer in the list selects nothing: with 3
                // entries, 0 to 2 are kept, while 3 or -1 gives -1.
                popup->setCurrentIndex(selection >= 0 && selection < popup->count() ? selection : -1);
                // Qt does not send activated for an index set by the program, so the cursor's bar
                // is updated by a direct call.
                horizontalCursorBarPopupAction(popup);
            }
        }
    }
}

ZEVOPlugInHost* ZEVODataViewWinController::host() { return ZEVOPlugInHost::shared(); }

void ZEVODataViewWinController::markProjectChanged()
{
    if (ZEVOPlugInHost* application = ZEVOPlugInHost::shared())
        application->setProjectNeedsSave(true);
}

tsl::UserDefaults& ZEVODataViewWinController::defaults() { return tsl::UserDefaults::standard(); }

// Window life ------------------------------------------------------------------

void ZEVODataViewWinController::setModuleName(const std::string& name)
{
    moduleName_ = name;
    setWindowTitle(QString::fromStdString(name));
}

void ZEVODataViewWinController::showWindow(QObject*)
{
    ensureWindowLoaded();
    show();
    raise();
    activateWindow();
}

void ZEVODataViewWinController::setModuleHidden(bool hide)
{
    // The options window is separate and has to be closed along with the tool. When the tool is
    // shown again, it reopens only if its button is checked at that moment.
    if (hide) {
        infoSetupWindowController_->close();
        QMainWindow::hide();
    } else {
        showWindow(this);
        if (openInfoSetupButton_ && openInfoSetupButton_->isChecked())
            infoSetupWindowController_->showWindow(moduleName_);
    }
    hidden_ = hide;
}

void ZEVODataViewWinController::closeModule(QObject* sender)
{
    QObject* application = dynamic_cast<QObject*>(ZEVOPlugInHost::shared());
    // Only the application as sender skips the save prompt; a null sender or any other object goes
    // through windowShouldClose(). The cast gives the host's QObject, so that the two pointers can
    // be compared.
    closingWithoutPrompt_ = sender && sender == application;
    // close() runs closeEvent() before it returns, so the flag covers this one request and is
    // cleared straight after it.
    close();
    closingWithoutPrompt_ = false;
}

void ZEVODataViewWinController::closeEvent(QCloseEvent* event)
{
    // The window has already been taken down: accept, without asking again or repeating
    // windowWillClose().
    if (closed_) {
        event->accept();
        return;
    }
    if (!closingWithoutPrompt_ && !windowShouldClose()) {
        event->ignore();
        return;
    }
    event->accept();
    windowWillClose();
}

// Button 0 saves, 1 closes without saving and 2 cancels. An alert dismissed without a button
// answers the last one, 2, so the window stays open.
bool ZEVODataViewWinController::windowShouldClose()
{
    moduleShouldClose_ = false;
    ZEVOWindowAlert alert;
    alert.style = ZEVOWindowAlert::Style::Warning;
    alert.title = tsl::uiString("DataMayBeLost");
    alert.message = tsl::uiString("PromptToSaveProject");
    alert.buttons = {tsl::uiString("YES"), tsl::uiString("NO"), tsl::uiString("Cancel")};
    alert.window = this;
    switch (ZEVOWindowAlertPresenter::shared().runAlert(alert)) {
    case 0: {
        // Close only when the project was saved: a cancelled or failed save
        // keeps the window and the project's changed mark.
        ZEVOPlugInHost* application = ZEVOPlugInHost::shared();
        if (!application)
            return false;
        auto* saver = dynamic_cast<ZEVOProjectSaving*>(application);
        // A host without this interface cannot tell how the save went, so the save is requested
        // and the window stays open.
        if (!saver) {
            application->saveProject(this);
            return false;
        }
        if (!saver->saveProjectForClosingModule(this))
            return false;
        application->setProjectNeedsSave(false);
        return true;
    }
    case 1: return true;
    default: return false;
    }
}

// Takes the window down in steps, so that nobody reaches a channel that is gone: sample deliveries
// end first, then sibling tools give up the captured copies, then the channels and views are
// released, and the application removes the window last. An override must keep calling this form,
// since the destructor detaches from the sources only if it has not run.
void ZEVODataViewWinController::windowWillClose()
{
    if (closed_)
        return;
    // Set before anything else, so that a nested call returns at once and the destructor does not
    // detach a second time.
    closed_ = true;
    isAnalyzerRunning_ = false;
    // The parent link is cut before closing, so the options window has no tool window left to
    // report to.
    infoSetupWindowController_->setParent(nullptr);
    infoSetupWindowController_->close();
    detachFromSources();

    // Sibling tools may show this tool's captured copies: they let go of
    // them before the copies go.
    if (ZEVOPlugInHost* application = ZEVOPlugInHost::shared()) {
        if (const auto* siblings = application->modulesOfKind(plugInPreferredName_)) {
            // Works on a copy, so the loop stays valid even if a sibling's reaction changes the
            // application's live list.
            const std::vector<ZEVOPlugIn*> others = *siblings;
            // Counts down: with 3 copies i is 2, 1, 0. The test comes before the decrement, so the
            // unsigned index never wraps inside the loop, and a copy that leaves the list does not
            // shift those still to be visited.
            for (unsigned i = numberOfCapturedDataStores(); i-- > 0;) {
                OVRAElement* copy = capturedDataStoreAtIndex(i);
                for (ZEVOPlugIn* other : others) {
                    auto* client = dynamic_cast<ZEVOCapturedDataClient*>(other);
                    if (client && other != this && other->isDataSourceInUse(copy))
                        client->capturedDataWasRemoved(copy);
                }
            }
        }
    }
    for (auto& channel : restoredDataChannels_)
        channel->destroy();
    selection_.clear();
    restoredDataChannels_.clear();
    if (dataSourceOutlineView_)
        dataSourceOutlineView_->setModel(nullptr);
    detachDataView();

    // Comes last, as the application may let go of the window here; nothing after this call
    // touches a member.
    if (ZEVOPlugInHost* application = host())
        application->removeModule(this);
}

void ZEVODataViewWinController::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    // Only the user's moves change the project, not those of the program.
    if (event->spontaneous() && isVisible())
        markProjectChanged();
}

void ZEVODataViewWinController::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Qt marks events from the window system as spontaneous, unlike those it sends itself for a
    // resize() call. The visibility test also leaves out changes made before the window is shown.
    if (event->spontaneous() && isVisible())
        markProjectChanged();
}

void ZEVODataViewWinController::refreshModuleWindowPosition()
{
    ensureWindowLoaded();
    if (!restoredFromArchive_)
        return;
    const auto& [x, y, width, height] = windowRect_;
    // A width or height of 1 or less, such as the 0 that stands for a damaged size, leaves the
    // window where and as large as it is.
    if (width > 1.0f && height > 1.0f) {
        // The size is fitted first, because the position is then worked out for the fitted size
        // and not for the archived one.
        const QSize size = ZEVOWindowPlacement::fittedSize(width, height);
        move(ZEVOWindowPlacement::fittedPosition(x, y, size));
        resize(size);
    }
}

// Scripting identity -----------------------------------------------------------

void ZEVODataViewWinController::setName(const std::string& name)
{
    if (name != name_)
        name_ = name;
    // Sets the shown module name as well, which is also the scripting name. setModuleName() called
    // alone leaves the stored name as it was.
    setModuleName(name);
}

void ZEVODataViewWinController::setUniqueID(const std::string& uniqueID) { uniqueID_ = uniqueID; }

void ZEVODataViewWinController::setContainer(tsl::ScriptableObject* container) { container_ = container; }

void ZEVODataViewWinController::setContainer(tsl::ScriptableObject* container, const std::string& property)
{
    if (container != container_)
        container_ = container;
    if (property != containerProperty_)
        containerProperty_ = property;
}

tsl::ObjectSpecifier ZEVODataViewWinController::objectSpecifier() const
{
    // Without a container the application object takes its place. The window is found by its
    // unique identifier and not by its name, so a specifier still fits after a rename.
    tsl::ScriptableObject* container = container_ ? container_ : &tsl::ScriptingApplication::shared();
    return tsl::ObjectSpecifier::byUniqueID(container->scriptingClassName(), container->objectSpecifier(),
                                            containerProperty_, uniqueID_);
}

std::vector<tsl::ScriptableObject*> ZEVODataViewWinController::scriptingElements(const std::string& key) const
{
    return scriptProperties_.elements(key);
}
