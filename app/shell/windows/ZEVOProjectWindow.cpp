/*
 * Builds the menus and toolbars, forwards their actions as signals and keeps their enabled state
 * current. The menus come first, because the toolbar code uses actions made with them. The main
 * toolbar's layout is a list of identifiers in user defaults: restoreToolbar filters it,
 * fillToolbar turns it into items, and each registered kind triggers both again. The second
 * toolbar doubles as the list of known kinds. Each refill ends in validateItems, which asks
 * validationState and then sets menus by title and toolbars by identifier.
 */
#include "ZEVOProjectWindow.h"

#include "UserDefaults.h"
#include "ZEVOProjectOutlineView.h"
#include "ZEVOProjectValidation.h"
#include "ZEVOShellIcons.h"
#include "ZEVOToolRegistry.h"
#include "ZEVOToolbarCustomizeDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QSizePolicy>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>

namespace {

// The expanding policy lets the widget take the spare width, which pushes the items after it to
// the far end. fillToolbar narrows the same widget for a plain space.
QWidget* flexibleSpace(QWidget* parent)
{
    auto* space = new QWidget(parent);
    space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return space;
}

} // namespace

// The order matters: buildToolbar uses smallIcons_ and deviceIO_ from buildMenus, and
// showRunningState needs the start actions of both as well as the dock menu's first action.
ZEVOProjectWindow::ZEVOProjectWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("ProjectWindow"));
    resize(640, 480);
    outline_ = new ZEVOProjectOutlineView(this);
    setCentralWidget(outline_);
    buildMenus();
    buildToolbar();
    showRunningState(false);
    // The search is recursive, so it also reaches the Mouse Mode submenu, the dock menu and the
    // Tools pull-down. A menu created after this loop would not be validated on opening.
    for (QMenu* menu : findChildren<QMenu*>())
        connect(menu, &QMenu::aboutToShow, this, &ZEVOProjectWindow::validateItems);
    validateItems();
    setProjectTitle("untitled");
}

// The action passes itself as the signal's argument, so a receiver can read its properties. The
// window is its parent, which keeps it alive while no menu or toolbar shows it.
QAction* ZEVOProjectWindow::makeAction(const QString& text, void (ZEVOProjectWindow::*signal)(QObject*),
                                       const QKeySequence& shortcut)
{
    auto* action = new QAction(text, this);
    action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this, [this, action, signal] { (this->*signal)(action); });
    return action;
}

void ZEVOProjectWindow::buildMenus()
{
    QMenu* file = menuBar()->addMenu(tr("&File"));
    newProject_ = makeAction(tr("New Project"), &ZEVOProjectWindow::newProjectRequested,
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    file->addAction(newProject_);
    file->addAction(makeAction(tr("Open…"), &ZEVOProjectWindow::openProjectRequested, QKeySequence::Open));
    file->addSeparator();
    file->addAction(makeAction(tr("Close"), &ZEVOProjectWindow::closeProjectRequested, QKeySequence::Close));
    file->addAction(makeAction(tr("Save Project"), &ZEVOProjectWindow::saveProjectRequested, QKeySequence::Save));
    file->addAction(makeAction(tr("Save Project As…"), &ZEVOProjectWindow::saveProjectAsRequested,
                               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)));
    file->addSeparator();
    QAction* preferences = makeAction(tr("Preferences…"), &ZEVOProjectWindow::preferencesRequested,
                                      QKeySequence(Qt::CTRL | Qt::Key_Comma));
    // On macOS this role lets Qt move the item into the application menu.
    preferences->setMenuRole(QAction::PreferencesRole);
    file->addAction(preferences);
    file->addSeparator();
    // quitRequested takes no sender, so it does not fit makeAction and is connected directly.
    QAction* quit = file->addAction(tr("Quit"), this, &ZEVOProjectWindow::quitRequested);
    quit->setShortcut(QKeySequence::Quit);

    toolsMenu_ = menuBar()->addMenu(tr("&Tools"));
    startAllMenuItem_ = makeAction(tr("Start All Tools"), &ZEVOProjectWindow::startAllToolsRequested);
    startAllMenuItem_->setObjectName(QStringLiteral("Start All Menu Item"));
    toolsMenu_->addAction(startAllMenuItem_);
    captureAllMenuItem_ = makeAction(tr("Capture All Data"), &ZEVOProjectWindow::captureAllDataRequested);
    toolsMenu_->addAction(captureAllMenuItem_);
    exportAllMenuItem_ = makeAction(tr("Export All Data…"), &ZEVOProjectWindow::exportAllDataRequested);
    toolsMenu_->addAction(exportAllMenuItem_);
    QMenu* modes = toolsMenu_->addMenu(tr("Mouse Mode"));
    const QString titles[4] = {tr("Select Data"), tr("Pan Display"), tr("Zoom Display"), tr("3D Trackball")};
    // The index is what the header's accessors rely on: 0 data cursor, 1 pan, 2 zoom, 3 trackball.
    // No action group ties them, so checking one leaves the others as they are.
    for (int i = 0; i < 4; ++i) {
        mouseModes_[i] = modes->addAction(titles[i]);
        mouseModes_[i]->setCheckable(true);
        mouseModes_[i]->setEnabled(false);
    }
    toolsMenu_->addSeparator();

    QMenu* window = menuBar()->addMenu(tr("&Window"));
    deviceIO_ = makeAction(tr("Device IO"), &ZEVOProjectWindow::deviceSetupRequested);
    // This one action serves both the Window menu and the toolbar, so it carries the toolbar
    // identifier and fixedItem can hand it out.
    deviceIO_->setObjectName(QLatin1String(ZEVODeviceIOItemIdentifier));
    deviceIO_->setIcon(ZEVOShellIcons::named(QStringLiteral("IOToolbarIcon")));
    deviceIO_->setToolTip(tr("Show the Device IO Setup window"));
    deviceIO_->setProperty(ZEVOPaletteLabelProperty, tr("Device IO Setup"));
    window->addAction(deviceIO_);
    window->addSeparator();
    window->addAction(tr("Customize Toolbar…"), this, &ZEVOProjectWindow::runToolbarCustomizationPalette);
    smallIcons_ = window->addAction(tr("Small Toolbar Icons"));
    smallIcons_->setObjectName(QStringLiteral("Small Toolbar Icons"));
    smallIcons_->setCheckable(true);
    // The check mark is itself the stored size mode: toolbarSizeMode reads it back as 2 or 1.
    connect(smallIcons_, &QAction::toggled, this, [this](bool on) { setToolbarSizeMode(on ? 2 : 1); });

    // Not in the menu bar: the tray shows it. As a menu of this window it is
    // validated with the others.
    dockMenu_ = new QMenu(tr("Tessaline"), this);
    dockMenu_->setObjectName(QStringLiteral("Dock Menu"));
    QAction* dockStart = makeAction(tr("Start All Tools"), &ZEVOProjectWindow::startAllToolsRequested);
    dockStart->setObjectName(QStringLiteral("Dock Start Item"));
    // It must stay the first action of this menu, since showRunningState retitles whatever is at
    // the front.
    dockMenu_->addAction(dockStart);

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    help->addAction(
        makeAction(tr("Tessaline Help"), &ZEVOProjectWindow::localHelpRequested, QKeySequence::HelpContents));
    help->addAction(makeAction(tr("Tessaline Help (PDF)"), &ZEVOProjectWindow::localHelpPDFRequested));
    help->addSeparator();
    help->addAction(makeAction(tr("Send Feedback…"), &ZEVOProjectWindow::sendFeedbackRequested));
    help->addAction(makeAction(tr("Online Support…"), &ZEVOProjectWindow::onlineSupportRequested));
}

// newToolButton_ must exist before setToolbarSizeMode, and kindToolbar_ before restoreToolbar,
// which reads the kinds from it and validates its items.
void ZEVOProjectWindow::buildToolbar()
{
    toolbar_ = addToolBar(tr("Project"));
    toolbar_->setObjectName(QLatin1String(ZEVOToolbarIdentifier));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar_->setIconSize(QSize(32, 32));
    toolbar_->setMovable(false);

    // Image, tool tip and palette label are left to showRunningState, as they change with the
    // state.
    startTools_ = makeAction(tr("Start"), &ZEVOProjectWindow::startAllToolsRequested);
    startTools_->setObjectName(QLatin1String(ZEVOStartToolsItemIdentifier));

    captureAll_ = makeAction(tr("Capture"), &ZEVOProjectWindow::captureAllDataRequested);
    captureAll_->setObjectName(QLatin1String(ZEVOCaptureAllDataItemIdentifier));
    captureAll_->setProperty(ZEVOPaletteLabelProperty, tr("Capture Data"));
    captureAll_->setToolTip(tr("Capture data in all tools"));
    captureAll_->setIcon(ZEVOShellIcons::named(QStringLiteral("TeSlCaptureIcon")));
    exportAll_ = makeAction(tr("Export"), &ZEVOProjectWindow::exportAllDataRequested);
    exportAll_->setObjectName(QLatin1String(ZEVOExportAllDataItemIdentifier));
    exportAll_->setProperty(ZEVOPaletteLabelProperty, tr("Export Data"));
    exportAll_->setToolTip(tr("Export data from all tools to 'txt' or 'mat' files"));
    exportAll_->setIcon(ZEVOShellIcons::named(QStringLiteral("TeSlExportIcon")));

    newToolMenu_ = new QMenu(this);
    newToolButton_ = new QToolButton(toolbar_);
    newToolButton_->setPopupMode(QToolButton::InstantPopup);
    newToolButton_->setMenu(newToolMenu_);
    newToolButton_->setIcon(ZEVOShellIcons::named(QStringLiteral("ToolsIcon32")));
    newToolButton_->setText(tr("Tools"));
    newToolButton_->setToolTip(tr("Add a new tool to the project by selecting one from this list"));
    newToolButton_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    newToolButton_->setIconSize(QSize(32, 32));

    newToolsItem_ = new QWidgetAction(this);
    // The action takes ownership of the button. Removing the item from the toolbar therefore hides
    // the button instead of deleting it, and a later fill can show it again.
    newToolsItem_->setDefaultWidget(newToolButton_);
    newToolsItem_->setObjectName(QLatin1String(ZEVONewToolsItemIdentifier));
    newToolsItem_->setText(tr("Tools"));
    // Gives toolsIconName_ its first value and leaves the size check mark off.
    setToolbarSizeMode(1);

    addToolBarBreak();
    kindToolbar_ = addToolBar(tr("New Tool Buttons"));
    kindToolbar_->setObjectName(QStringLiteral("Tool Kind Toolbar"));
    kindToolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    kindToolbar_->hide();
    // No kind is registered yet, so saved kind items drop out here; addToolKind restores again and
    // brings them back one by one.
    restoreToolbar();
}

// Finds the lasting actions, which the window owns and the toolbar borrows. Separators and spaces
// are made anew on each fill and give nullptr, as does an unregistered kind.
QAction* ZEVOProjectWindow::fixedItem(const std::string& identifier) const
{
    if (identifier == ZEVODeviceIOItemIdentifier)
        return deviceIO_;
    if (identifier == ZEVOStartToolsItemIdentifier)
        return startTools_;
    if (identifier == ZEVOCaptureAllDataItemIdentifier)
        return captureAll_;
    if (identifier == ZEVOExportAllDataItemIdentifier)
        return exportAll_;
    if (identifier == ZEVONewToolsItemIdentifier)
        return newToolsItem_;
    for (QAction* kind : kindToolbar_->actions())
        if (kind->objectName().toStdString() == identifier)
            return kind;
    return nullptr;
}

// Names come in the order of registration, because addToolKind appends to this toolbar.
std::vector<std::string> ZEVOProjectWindow::kindNames() const
{
    std::vector<std::string> names;
    for (const QAction* kind : kindToolbar_->actions())
        names.push_back(kind->objectName().toStdString());
    return names;
}

namespace {

// Gives "Toolbar Configuration Quadrel Toolbar Identifier". Changing the identifier would leave
// saved layouts unread.
std::string toolbarConfigurationKey() { return std::string("Toolbar Configuration ") + ZEVOToolbarIdentifier; }

} // namespace

// Reads the defaults afresh each time, keeping the saved order and any repeats. With the start
// item and an unregistered kind saved, just the start item is shown; the saved list itself is not
// altered, so the kind returns once registered.
void ZEVOProjectWindow::restoreToolbar()
{
    const std::vector<std::string> allowed = ZEVOProjectValidation::allowedItemIdentifiers(kindNames());
    std::vector<std::string> shown;
    for (const tsl::Value& stored : tsl::UserDefaults::standard().arrayForKey(toolbarConfigurationKey())) {
        // A kind saved once but not registered now shows nothing.
        const std::string item = stored.toString();
        if (std::find(allowed.begin(), allowed.end(), item) != allowed.end())
            shown.push_back(item);
    }
    // An empty list, or one with no item allowed at present, gives the default set, so the toolbar
    // cannot be emptied by saving nothing.
    fillToolbar(shown.empty() ? ZEVOProjectValidation::defaultItemIdentifiers() : shown);
}

void ZEVOProjectWindow::fillToolbar(const std::vector<std::string>& identifiers)
{
    // A copy is taken because removeAction changes the toolbar's own list during the loop.
    const QList<QAction*> previous = toolbar_->actions();
    for (QAction* item : previous)
        toolbar_->removeAction(item);
    // The mark tells separators and spaces of the last fill from the shared actions, which must
    // survive for the menus and the next fill. Deleting a space's action also deletes its widget.
    for (QAction* item : previous)
        if (item->property("madeForToolbar").toBool())
            item->deleteLater();
    for (const std::string& identifier : identifiers) {
        QAction* item = nullptr;
        if (identifier == ZEVOProjectValidation::kSeparator) {
            item = toolbar_->addSeparator();
        } else if (identifier == ZEVOProjectValidation::kFlexibleSpace || identifier == ZEVOProjectValidation::kSpace) {
            QWidget* space = flexibleSpace(toolbar_);
            if (identifier == ZEVOProjectValidation::kSpace) {
                space->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
                space->setFixedWidth(16);
            }
            item = toolbar_->addWidget(space);
        } else if (QAction* fixed = fixedItem(identifier)) {
            // Shared actions skip the naming and marking below; a marked one would be deleted at
            // the next fill. An identifier listed twice shows once, at its last place, since a
            // widget holds an action a single time.
            toolbar_->addAction(fixed);
            continue;
        } else {
            continue;
        }
        // The name lets toolbarItemIdentifiers read the layout back, separators and spaces
        // included.
        item->setObjectName(QString::fromStdString(identifier));
        item->setProperty("madeForToolbar", true);
    }
    // Actions that were off the toolbar may hold an outdated enabled state, so they are validated
    // as they return.
    validateItems();
}

std::vector<std::string> ZEVOProjectWindow::toolbarItemIdentifiers() const
{
    std::vector<std::string> identifiers;
    for (const QAction* item : toolbar_->actions())
        identifiers.push_back(item->objectName().toStdString());
    return identifiers;
}

// Stores the list as given and rebuilds through restoreToolbar, so what is shown may be shorter
// than what is stored.
void ZEVOProjectWindow::setToolbarItemIdentifiers(const std::vector<std::string>& identifiers)
{
    tsl::Array stored;
    for (const std::string& identifier : identifiers)
        stored.push_back(tsl::Value(identifier));
    tsl::UserDefaults::standard().setObject(tsl::Value(stored), toolbarConfigurationKey());
    restoreToolbar();
}

void ZEVOProjectWindow::runToolbarCustomizationPalette()
{
    std::vector<ZEVOToolbarCustomizeDialog::Entry> entries;
    for (const std::string& identifier : ZEVOProjectValidation::allowedItemIdentifiers(kindNames())) {
        const QAction* item = fixedItem(identifier);
        // The label is the palette property, else the action's text, else the identifier without
        // its suffix. The start item, titled "Start", is thus listed as "Start All Tools" while
        // stopped.
        const QVariant palette = item ? item->property(ZEVOPaletteLabelProperty) : QVariant();
        QString label = palette.isValid() ? palette.toString() : item ? item->text() : QString();
        if (label.isEmpty())
            label = QString::fromStdString(identifier).remove(QStringLiteral(" Item Identifier"));
        entries.push_back({identifier, label, item ? item->icon() : QIcon()});
    }
    ZEVOToolbarCustomizeDialog dialog(std::move(entries), toolbarItemIdentifiers(),
                                      ZEVOProjectValidation::defaultItemIdentifiers(), this);
    dialog.offerSizeMode(toolbarSizeMode());
    connect(&dialog, &ZEVOToolbarCustomizeDialog::sizeModeChanged, this, &ZEVOProjectWindow::setToolbarSizeMode);
    // The item list is saved on acceptance alone, whereas a size change has already been applied
    // through the signal.
    if (dialog.exec() == QDialog::Accepted)
        setToolbarItemIdentifiers(dialog.identifiers());
}

void ZEVOProjectWindow::setToolbarSizeMode(int mode)
{
    const bool small = mode == 2;
    const int side = small ? 24 : 32;
    toolsIconName_ = small ? QStringLiteral("ToolsIcon24") : QStringLiteral("ToolsIcon32");
    toolbar_->setIconSize(QSize(side, side));
    // Without the blocker setChecked would emit toggled, whose handler calls this method again.
    const QSignalBlocker quiet(smallIcons_);
    smallIcons_->setChecked(small);
    // The button is a widget of its own inside the toolbar, so its image and icon size are set on
    // it directly.
    newToolButton_->setIcon(ZEVOShellIcons::named(toolsIconName_));
    newToolButton_->setIconSize(QSize(side, side));
}

// The toolbars are searched first. The fallback finds menu commands and also toolbar actions that
// are not shown at present, as they remain children of the window.
QAction* ZEVOProjectWindow::action(const QString& identifier) const
{
    for (QToolBar* bar : {toolbar_, kindToolbar_})
        for (QAction* a : bar->actions())
            if (a->objectName() == identifier)
                return a;
    return findChild<QAction*>(identifier);
}

// Makes three actions for the kind, all emitting newToolRequested. The property names the kind to
// the receiver, whichever was used.
void ZEVOProjectWindow::addToolKind(const ZEVOToolKind& kind, int number)
{
    const QString bundle = QString::fromStdString(kind.bundleName);
    // Every item names its kind by property, so that no title is parsed.
    QAction* menuItem = makeAction(QStringLiteral("New %1").arg(bundle), &ZEVOProjectWindow::newToolRequested);
    menuItem->setProperty(ZEVOPaletteLabelProperty, bundle);
    // Kind 3 gets Ctrl+3; from 10 on the number is no longer a single key, so there is no
    // shortcut.
    if (number <= 9)
        menuItem->setShortcut(QKeySequence(QStringLiteral("Ctrl+%1").arg(number)));
    toolsMenu_->addAction(menuItem);

    QAction* pullDownItem = makeAction(bundle, &ZEVOProjectWindow::newToolRequested);
    pullDownItem->setProperty(ZEVOPaletteLabelProperty, bundle);
    if (kind.hasIcon)
        pullDownItem->setIcon(kind.icon);
    newToolMenu_->addAction(pullDownItem);

    QAction* toolbarItem = makeAction(QString::fromStdString(kind.label), &ZEVOProjectWindow::newToolRequested);
    // The bundle name becomes the toolbar identifier that fixedItem and saved layouts use; the
    // visible text is the kind's label.
    toolbarItem->setObjectName(bundle);
    toolbarItem->setProperty(ZEVOPaletteLabelProperty, bundle);
    toolbarItem->setToolTip(tr("Add a new %1 to the project quadrel").arg(bundle));
    if (kind.hasIcon)
        toolbarItem->setIcon(kind.icon);
    // Must precede restoreToolbar, which learns the allowed kinds from this toolbar.
    kindToolbar_->addAction(toolbarItem);
    // A saved toolbar may hold the kind.
    restoreToolbar();
}

void ZEVOProjectWindow::showRunningState(bool running)
{
    startTools_->setText(running ? tr("Stop") : tr("Start"));
    startTools_->setProperty(ZEVOPaletteLabelProperty, running ? tr("Stop All Tools") : tr("Start All Tools"));
    startTools_->setToolTip(running ? tr("Stop all running tools") : tr("Start all tools"));
    startTools_->setIcon(
        ZEVOShellIcons::named(running ? QStringLiteral("TeSlStopIcon") : QStringLiteral("TeSlStartIcon")));
    // validateItems judges menu items by title, so the new title also decides how these two are
    // validated next.
    for (QAction* item : {startAllMenuItem_, dockMenu_->actions().front()})
        item->setText(running ? tr("Stop All Tools") : tr("Start All Tools"));
    QApplication::setWindowIcon(ZEVOShellIcons::runningStateIcon(running));
}

void ZEVOProjectWindow::validateItems()
{
    ZEVOValidationState state;
    // The constructor already validates before an owner can set the function, hence the fallback
    // to the window's own visibility.
    if (validationState)
        state = validationState();
    else
        state.projectWindowVisible = isVisible();
    for (QMenu* menu : findChildren<QMenu*>()) {
        for (QAction* item : menu->actions()) {
            // Items that open a submenu are left alone; the submenu's own items are reached by the
            // recursive search.
            if (item->isSeparator() || item->menu())
                continue;
            // Mnemonic marks are stripped so that the title compares as plain text.
            const ZEVOMenuValidation v =
                ZEVOProjectValidation::validateMenuItem(item->text().remove(QLatin1Char('&')), state);
            item->setEnabled(v.enabled);
            if (v.title)
                item->setText(*v.title);
            if (v.uncheck)
                item->setChecked(false);
        }
    }
    // A toolbar item decides by its identifier, also where a menu shows it.
    for (QToolBar* bar : {toolbar_, kindToolbar_})
        for (QAction* item : bar->actions())
            if (!item->objectName().isEmpty())
                item->setEnabled(ZEVOProjectValidation::validateToolbarItem(item->objectName().toStdString(), state));
    // Without the set-up window in the build there is nothing to show.
    if (!deviceWindowAvailable_)
        deviceIO_->setEnabled(false);
}

// The flag is kept because validateItems runs often and would otherwise enable the item again. It
// starts false, so the item stays disabled until this is called with true.
void ZEVOProjectWindow::setDeviceWindowAvailable(bool available)
{
    deviceWindowAvailable_ = available;
    deviceIO_->setEnabled(available);
    deviceIO_->setToolTip(available ? tr("Show the Device IO Setup window")
                                    : tr("The Device IO Setup window is not part of this build"));
}

void ZEVOProjectWindow::setProjectTitle(const std::string& name)
{
    // Qt replaces the placeholder with an asterisk while the window is marked modified:
    // "untitled[*]" reads "untitled" or "untitled*".
    setWindowTitle(QString::fromStdString(name) + QStringLiteral("[*]"));
}

void ZEVOProjectWindow::closeEvent(QCloseEvent* event)
{
    // An unset shouldClose counts as consent. A refusal leaves the window open and willClose
    // uncalled.
    if (shouldClose && !shouldClose()) {
        event->ignore();
        return;
    }
    event->accept();
    // Runs inside the close event, before Qt hides the window.
    if (willClose)
        willClose();
}
