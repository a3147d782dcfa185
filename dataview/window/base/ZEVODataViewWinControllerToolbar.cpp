// The toolbar: the standard item templates, the items shown for them, the
// default and allowed lists, the user's choice kept per toolbar identifier,
// validation, and hiding the toolbar from the View menu.

#include "ZEVODataViewWinController.h"

#include "UserDefaults.h"
#include "Value.h"
#include "ZEVOOpenGLDataView.h"
#include "ZEVOPlugInHost.h"
#include "ZEVOSegmentedControl.h"
#include "ZEVOToolbarCustomizeDialog.h"
#include "ZEVOToolbarIcons.h"

#include <QAction>
#include <QMenu>
#include <QSizePolicy>
#include <QToolBar>
#include <QWidgetAction>

#include <algorithm>

namespace {

// Items made for one filling of the toolbar (copies, spaces, separators),
// freed when it is filled again.
constexpr const char* kMadeForToolbar = "tessalineMadeForToolbar";

// Covers the flexible and the fixed space, which fillToolbar makes as spacer widgets. The
// separator is left out because QToolBar makes that one itself.
bool isSpace(const std::string& identifier)
{
    return identifier == ZEVODataViewWinController::kFlexibleSpaceItem
        || identifier == ZEVODataViewWinController::kSpaceItem;
}

// A flexible space expands into whatever room the toolbar has left; the other kind is always 16
// pixels wide. The parent owns the widget until the toolbar wraps it in an action.
QWidget* space(QWidget* parent, bool flexible)
{
    auto* widget = new QWidget(parent);
    if (flexible)
        widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    else
        widget->setFixedWidth(16);
    return widget;
}

// Spaces and separators have no template to take a name from, so they are named here. Other items
// use the template's icon text, which addToolbarItem fills with the palette label, and an
// identifier without a template is shown as it is.
QString paletteLabel(const std::string& identifier, const QAction* item)
{
    if (identifier == ZEVODataViewWinController::kFlexibleSpaceItem)
        return QObject::tr("Flexible Space");
    if (identifier == ZEVODataViewWinController::kSpaceItem)
        return QObject::tr("Space");
    if (identifier == ZEVODataViewWinController::kSeparatorItem)
        return QObject::tr("Separator");
    return item ? item->iconText() : QString::fromStdString(identifier);
}

} // namespace

namespace {

// The modes a mode control may offer, from 0 (select) on.
constexpr const char* kModeLabels[3] = {"Select", "Pan", "Zoom"};
// Runs parallel to kModeLabels: offerMouseCursorModes reads both arrays with the same index, so a
// change of order or length has to be made in both.
constexpr const char* kModeTips[3] = {"Move the cursors and select data", "Pan the display", "Zoom the display"};

} // namespace

void ZEVODataViewWinController::buildMouseCursorModeControl()
{
    mouseCursorModeControl_ = new ZEVOSegmentedControl;
    mouseCursorModeControl_->setObjectName(QStringLiteral("mouseCursorModeControl"));
    connect(mouseCursorModeControl_, &ZEVOSegmentedControl::segmentSelected, this,
            [this] { mouseCursorModeAction(mouseCursorModeControl_); });

    // The control is its toolbar item's, which owns it: one widget, so one
    // item, made with the window.
    auto* mode = new QWidgetAction(this);
    mode->setObjectName(QLatin1String(kMouseCursorModeItem));
    mode->setDefaultWidget(mouseCursorModeControl_);
    connect(mode, &QAction::triggered, this, [this, mode] { mouseCursorModeAction(mode); });
    // Has to be registered before offerMouseCursorModes runs, because that looks the item up in
    // the map and writes to it without a null check.
    toolbarItems_[kMouseCursorModeItem] = mode;
    offerMouseCursorModes(0);
}

// Offers the modes from firstMode up to the last one. With 1, the count is 3 - 1 = 2, segment 0 is
// Pan and segment 1 is Zoom, so a segment's mode is its index plus firstMouseCursorMode_. Anything
// outside 0 to 2 is clamped, which leaves at least one segment.
void ZEVODataViewWinController::offerMouseCursorModes(int firstMode)
{
    firstMouseCursorMode_ = std::clamp(firstMode, 0, 2);
    const int count = 3 - firstMouseCursorMode_;
    mouseCursorModeControl_->setSegmentCount(count);
    QString labels;
    for (int i = 0; i < count; ++i) {
        const char* label = kModeLabels[firstMouseCursorMode_ + i];
        mouseCursorModeControl_->setLabel(tr(label), i);
        mouseCursorModeControl_->setToolTip(tr(kModeTips[firstMouseCursorMode_ + i]), i);
        labels += QStringLiteral("  ") + QLatin1String(label);
    }
    // The old selection may point past the new count or mean another mode now, so the selection
    // goes back to the first mode on offer.
    mouseCursorModeControl_->setSelectedSegment(0);
    // Measured only after the labels are set, so that the fixed width follows the new segments and
    // not the earlier ones.
    mouseCursorModeControl_->setFixedWidth(mouseCursorModeControl_->sizeHint().width());
    QAction* item = toolbarItems_[kMouseCursorModeItem];
    // Each label was added with two leading spaces. Trimming drops the pair at the front and keeps
    // those between, so firstMode 1 gives "Pan  Zoom".
    item->setText(labels.trimmed());
    item->setIconText(labels.trimmed());
    item->setToolTip(firstMouseCursorMode_ == 0 ? QStringLiteral("Select, Pan, or Zoom with the mouse cursor.")
                                                : QStringLiteral("Pan or Zoom with the mouse cursor."));
}

// Takes Select away from the control. The view is told the mode afterwards, since the selection
// has just been reset and the view could otherwise stay in a mode that is no longer offered.
void ZEVODataViewWinController::usePanZoomModeControl()
{
    offerMouseCursorModes(1);
    if (openGLDataView_)
        openGLDataView_->setMouseCursorMode(mouseCursorMode());
}

// Makes the template for an identifier and files it in toolbarItems_. The toolbar mostly shows
// copies of it, made by toolbarItemForIdentifier. The object name carries the identifier, which
// validation and the saved configuration read back, and the icon text carries the palette label.
// The window owns the item; the menu is only referred to.
QAction* ZEVODataViewWinController::addToolbarItem(const std::string& identifier, const std::string& label,
                                                   const std::string& paletteLabel, const std::string& toolTip,
                                                   std::function<void()> action, const QIcon& icon, QMenu* menu)
{
    auto* item = new QAction(QString::fromStdString(label), this);
    item->setObjectName(QString::fromStdString(identifier));
    item->setIconText(QString::fromStdString(paletteLabel));
    item->setToolTip(QString::fromStdString(toolTip));
    item->setIcon(icon);
    if (menu)
        item->setMenu(menu);
    // An empty function means the caller wires the item itself, as is done for the start and print
    // items.
    if (action)
        connect(item, &QAction::triggered, this, [action = std::move(action)] { action(); });
    toolbarItems_[identifier] = item;
    return item;
}

QAction* ZEVODataViewWinController::toolbarItem(const std::string& identifier) const
{
    const auto it = toolbarItems_.find(identifier);
    return it == toolbarItems_.end() ? nullptr : it->second;
}

// Makes the templates first, then the toolbar, then fills it, since filling copies the templates.
// The mouse mode item is not made here: buildMouseCursorModeControl has to run earlier, or that
// identifier yields a blank item.
void ZEVODataViewWinController::setupToolbarWithIdentifier(const std::string& identifier)
{
    const auto icon = [](const char* name) { return ZEVOToolbarIcons::named(QLatin1String(name)); };
    openInfoDrawerToolbarItem_ = addToolbarItem(
        kInfoDrawerItem, "Info", "Info Drawer", "Open the info drawer", [this] { toggleInfoDrawer(); },
        icon("TeSlInfoDrawerIcon"));
    openDataDrawerToolbarItem_ = addToolbarItem(
        kDataDrawerItem, "Signals", "Signals Drawer", "Open the signals drawer", [this] { toggleDataDrawer(); },
        icon("TeSlSignalsDrawerIcon"));
    openControlsDrawerToolbarItem_ = addToolbarItem(
        kControlsDrawerItem, "Controls", "Controls Drawer", "Open the controls drawer",
        [this] { toggleControlsDrawer(); }, icon("TeSlControlsDrawerIcon"));
    addToolbarItem(
        kDisplayPrefsItem, "Display", "Display Prefs", "Open the display preferences", [this] { openDisplayPrefs(); },
        icon("TeSlDisplayPrefsIcon"));
    const bool running = toolIsRunning();
    runAnalyzerToolbarItem_ = addToolbarItem(
        kStartAnalyzerItem, running ? "Stop" : "Start", running ? "Stop Analyzer" : "Start Analyzer",
        running ? "Stop the analyzer" : "Start the analyzer", {}, icon(running ? "TeSlStopIcon" : "TeSlStartIcon"));
    // The item is the sender, so the start counts as the user's.
    connect(runAnalyzerToolbarItem_, &QAction::triggered, this, [this] { toggleAnalyzer(runAnalyzerToolbarItem_); });
    addToolbarItem(
        kCaptureDataItem, "Capture", "Capture Data", "Capture current data into the project",
        [this] { captureCurrentData(this); }, icon("TeSlCaptureIcon"));
    addToolbarItem(
        kExportDataItem, "Export", "Export Data", "Export data to a file for use in another program",
        [this] { exportData(this); }, icon("TeSlExportIcon"));
    // Wired when it enters the toolbar (toolbarWillAddItem).
    addToolbarItem(kPrintItem, "Print", "Print", "Print", {}, icon("TeSlPrintIcon"));
    addToolbarItem(
        kCustomizeItem, "Customize", "Customize", "Customize the toolbar", [this] { runToolbarCustomizationPalette(); },
        icon("TeSlCustomizeIcon"));

    delete toolbar_;
    toolbar_ = new QToolBar(this);
    // The object name is part of the configuration key, so it must be set before the stored list
    // is read below.
    toolbar_->setObjectName(QString::fromStdString(identifier));
    toolbar_->setWindowTitle(tr("Toolbar"));
    toolbar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolbar_->setIconSize(QSize(24, 24));
    toolbar_->setMovable(false);
    addToolBar(Qt::TopToolBarArea, toolbar_);

    std::vector<std::string> shown;
    const std::vector<std::string> allowed = toolbarAllowedItemIdentifiers();
    for (const tsl::Value& stored : defaults().arrayForKey(toolbarConfigurationKey())) {
        // Only what this toolbar may hold: the stored list may be older.
        const std::string item = stored.toString();
        // Repeats are kept, because a toolbar may hold several spaces or separators.
        if (std::find(allowed.begin(), allowed.end(), item) != allowed.end())
            shown.push_back(item);
    }
    // A stored list that is missing, empty or holds nothing allowed leads to the default set.
    fillToolbar(shown.empty() ? toolbarDefaultItemIdentifiers() : shown);
    if (restoredFromArchive_)
        toolbar_->setVisible(toolbarIsVisible_);
}

// Windows whose toolbars have the same identifier share one stored list. A toolbar named "Scope"
// is kept under "Toolbar Configuration Scope".
std::string ZEVODataViewWinController::toolbarConfigurationKey() const
{
    return "Toolbar Configuration " + (toolbar_ ? toolbar_->objectName().toStdString() : std::string());
}

// Gives the action to put in the toolbar. The start and drawer items are handed out themselves, so
// later changes to them through their members show at once. Other templates are copied, and a copy
// keeps the texts and icon it had when the toolbar was filled.
QAction* ZEVODataViewWinController::toolbarItemForIdentifier(const std::string& identifier, bool)
{
    if (identifier == kStartAnalyzerItem && runAnalyzerToolbarItem_)
        return runAnalyzerToolbarItem_;
    if (identifier == kInfoDrawerItem && openInfoDrawerToolbarItem_)
        return openInfoDrawerToolbarItem_;
    if (identifier == kDataDrawerItem && openDataDrawerToolbarItem_)
        return openDataDrawerToolbarItem_;
    if (identifier == kControlsDrawerItem && openControlsDrawerToolbarItem_)
        return openControlsDrawerToolbarItem_;
    QAction* original = toolbarItem(identifier);
    // A widget action holds a single default widget, which a copy could not share, so the item
    // itself is returned. It does not carry the kMadeForToolbar mark and so survives a refill.
    if (qobject_cast<QWidgetAction*>(original))
        return original;
    auto* item = new QAction(this);
    item->setObjectName(QString::fromStdString(identifier));
    item->setProperty(kMadeForToolbar, true);
    // An unknown identifier gives a blank item that still has its name; fillToolbar then has
    // validateToolbarItem decide whether it is enabled.
    if (!original)
        return item;
    item->setText(original->text());
    item->setIconText(original->iconText());
    item->setIcon(original->icon());
    item->setToolTip(original->toolTip());
    item->setMenu(original->menu());
    // A click on the copy triggers the template, so the action wired in addToolbarItem runs
    // without being connected a second time.
    connect(item, &QAction::triggered, original, &QAction::trigger);
    return item;
}

std::vector<std::string> ZEVODataViewWinController::toolbarDefaultItemIdentifiers() const
{
    // The three flexible spaces share the spare width and set four groups apart: the drawers on
    // the left, the analyzer and data items, the mouse modes, and the info drawer at the right
    // end.
    return {kDataDrawerItem, kControlsDrawerItem, kFlexibleSpaceItem,   kStartAnalyzerItem, kCaptureDataItem,
            kExportDataItem, kFlexibleSpaceItem,  kMouseCursorModeItem, kFlexibleSpaceItem, kInfoDrawerItem};
}

std::vector<std::string> ZEVODataViewWinController::toolbarAllowedItemIdentifiers() const
{
    return {kInfoDrawerItem,    kDataDrawerItem, kControlsDrawerItem, kPrintItem,        kStartAnalyzerItem,
            kCaptureDataItem,   kExportDataItem, kCustomizeItem,      kDisplayPrefsItem, kMouseCursorModeItem,
            kFlexibleSpaceItem, kSpaceItem,      kSeparatorItem};
}

void ZEVODataViewWinController::fillToolbar(const std::vector<std::string>& identifiers)
{
    if (!toolbar_)
        return;
    // The list is taken before clear(), which removes the actions from the toolbar but leaves the
    // copies alive, as the window owns them.
    const QList<QAction*> previous = toolbar_->actions();
    toolbar_->clear();
    for (QAction* item : previous) {
        if (item->property(kMadeForToolbar).toBool())
            item->deleteLater();
    }
    for (const std::string& identifier : identifiers) {
        QAction* item = nullptr;
        if (identifier == kSeparatorItem) {
            item = toolbar_->addSeparator();
        } else if (isSpace(identifier)) {
            item = toolbar_->addWidget(space(toolbar_, identifier == kFlexibleSpaceItem));
        } else {
            item = toolbarItemForIdentifier(identifier, true);
            // Runs on the fresh copy before it is added. Each print copy is new, so its print
            // connection is made just once.
            toolbarWillAddItem(item);
            item->setEnabled(validateToolbarItem(item));
            toolbar_->addAction(item);
            continue;
        }
        // Spaces and separators get their identifier as name too, so that toolbarItemIdentifiers
        // can read the whole layout back from the toolbar.
        item->setObjectName(QString::fromStdString(identifier));
        item->setProperty(kMadeForToolbar, true);
    }
}

std::vector<std::string> ZEVODataViewWinController::toolbarItemIdentifiers() const
{
    std::vector<std::string> identifiers;
    if (toolbar_) {
        for (const QAction* item : toolbar_->actions())
            identifiers.push_back(item->objectName().toStdString());
    }
    return identifiers;
}

// Stores the list under the shared key, then refills this window and its open siblings of the same
// kind whose toolbar has the same name. Each window makes its own copies from its own templates.
void ZEVODataViewWinController::setToolbarItemIdentifiers(const std::vector<std::string>& identifiers)
{
    tsl::Array stored;
    for (const std::string& identifier : identifiers)
        stored.push_back(tsl::Value(identifier));
    defaults().setObject(tsl::Value(stored), toolbarConfigurationKey());
    // Every open window with this toolbar shows the new set.
    std::vector<ZEVODataViewWinController*> windows {this};
    if (ZEVOPlugInHost* application = host()) {
        if (const auto* siblings = application->modulesOfKind(plugInPreferredName_)) {
            for (ZEVOPlugIn* other : *siblings) {
                auto* window = dynamic_cast<ZEVODataViewWinController*>(other);
                if (window && window != this && window->toolbar_
                    && window->toolbar_->objectName() == toolbar_->objectName())
                    windows.push_back(window);
            }
        }
    }
    for (ZEVODataViewWinController* window : windows)
        window->fillToolbar(identifiers);
}

void ZEVODataViewWinController::toolbarWillAddItem(QAction* item)
{
    if (!item || item->objectName() != QLatin1String(kPrintItem))
        return;
    item->setToolTip(QStringLiteral("Print Your Document"));
    connect(item, &QAction::triggered, this, [this, item] { printToolDisplay(item); });
}

// The standard items pass without a look at their templates, and printing needs a view border.
// fillToolbar asks this while filling, so the answer holds until the next filling.
bool ZEVODataViewWinController::validateToolbarItem(const QAction* item) const
{
    if (!item)
        return false;
    const std::string identifier = item->objectName().toStdString();
    for (const char* standard :
         {kInfoDrawerItem, kDataDrawerItem, kControlsDrawerItem, kDisplayPrefsItem, kStartAnalyzerItem,
          kCaptureDataItem, kExportDataItem, kMouseCursorModeItem, kCustomizeItem}) {
        if (identifier == standard)
            return true;
    }
    if (identifier == kPrintItem)
        return viewBorder_ != nullptr;
    // A tool's own items have their templates; anything else is unknown.
    return toolbarItem(identifier) != nullptr;
}

// Offers every allowed item next to the current layout and the default one. Nothing is stored or
// refilled unless the dialog is accepted.
void ZEVODataViewWinController::runToolbarCustomizationPalette()
{
    if (!toolbar_)
        return;
    std::vector<ZEVOToolbarCustomizeDialog::Entry> entries;
    for (const std::string& identifier : toolbarAllowedItemIdentifiers()) {
        const QAction* item = toolbarItem(identifier);
        entries.push_back({identifier, paletteLabel(identifier, item), item ? item->icon() : QIcon()});
    }
    ZEVOToolbarCustomizeDialog dialog(std::move(entries), toolbarItemIdentifiers(), toolbarDefaultItemIdentifiers(),
                                      this);
    if (dialog.exec() == QDialog::Accepted)
        setToolbarItemIdentifiers(dialog.identifiers());
}

void ZEVODataViewWinController::toolbarToggled(QAction* menuItem)
{
    if (!toolbar_)
        return;
    // isHidden() tells whether the toolbar itself was hidden; isVisible() would also be false
    // while the window is not on screen, and the toggle would then go the wrong way.
    const bool show = toolbar_->isHidden();
    toolbar_->setVisible(show);
    if (menuItem)
        menuItem->setText(show ? QStringLiteral("Hide Toolbar") : QStringLiteral("Show Toolbar"));
    markProjectChanged();
    // The drawers close only when the toolbar is being hidden and the preference asks for it.
    // Showing the toolbar again does not reopen them.
    if (!show && defaults().boolForKey(kCloseAllDrawersWithToolbarKey)) {
        closeInfoDrawer();
        closeControlsDrawer();
        closeDataDrawer();
    }
}

// Replaces QMainWindow's own context menu, which lists toolbars and dock widgets to show or hide.
// Without a toolbar the menu comes back empty.
QMenu* ZEVODataViewWinController::createPopupMenu()
{
    auto* menu = new QMenu(this);
    if (!toolbar_)
        return menu;
    menu->addAction(tr("Customize Toolbar…"), this, [this] { runToolbarCustomizationPalette(); });
    QAction* toggle = menu->addAction(toolbar_->isHidden() ? tr("Show Toolbar") : tr("Hide Toolbar"));
    connect(toggle, &QAction::triggered, this, [this, toggle] { toolbarToggled(toggle); });
    return menu;
}
