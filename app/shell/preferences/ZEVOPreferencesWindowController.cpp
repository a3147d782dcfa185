/*
 * Runs the Preferences window: a toolbar with one checkable button per page, above a stack that
 * holds the pages. A button or a caller goes to showPrefsPane, which works out the target size,
 * records it in switch_ and either lands at once or animates the window over a blank page;
 * finishPageSwitch then shows the page and sets its limits. The Display page's buttons end here
 * too, where its edited values are pushed to the open tools, saved or reloaded.
 */
#include "ZEVOPreferencesWindowController.h"

#include "ZEVODisplayPrefsApply.h"
#include "ZEVODisplayPrefsPage.h"
#include "ZEVOGeneralPrefsPage.h"
#include "ZEVOPlugIn.h"
#include "ZEVOShellIcons.h"
#include "ZEVOToolRegistry.h"
#include "ZVOPrefPaneCore.h"

#include <QAction>
#include <QActionGroup>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QSizeGrip>
#include <QStackedWidget>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace {

// A zero in a pane's maximum size means no limit in that direction: (0, 300) becomes
// (QWIDGETSIZE_MAX, 300).
QSize unlimitedWhereZero(QSize size)
{
    return {size.width() > 0 ? size.width() : QWIDGETSIZE_MAX, size.height() > 0 ? size.height() : QWIDGETSIZE_MAX};
}

} // namespace

// The toolbar and the action group come first because addToolbarItem uses both. showGeneralPrefs
// must come last, as it needs the stack, the grip row and the animation; the window is still
// hidden then, so the first page lands without animation.
ZEVOPreferencesWindowController::ZEVOPreferencesWindowController(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("ZEVOPreferences"));
    setWindowTitle(QStringLiteral("Preferences"));

    toolbar_ = new QToolBar;
    toolbar_->setObjectName(QString::fromLatin1(kToolbarIdentifier));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setContextMenuPolicy(Qt::PreventContextMenu);
    toolbar_->setIconSize(QSize(32, 32));
    items_ = new QActionGroup(this);
    items_->setExclusive(true);

    const QIcon general =
        QIcon::fromTheme(QStringLiteral("preferences-system"), style()->standardIcon(QStyle::SP_ComputerIcon));
    addToolbarItem(kGeneralItem, QStringLiteral("General"), QStringLiteral("View General Preferences"), general);
    addToolbarItem(kDisplayItem, QStringLiteral("Display"), QStringLiteral("View Display Preferences"),
                   ZEVOShellIcons::named(QStringLiteral("TeSlDisplayPrefsIcon")));

    general_ = new ZEVOGeneralPrefsPage;
    display_ = new ZEVODisplayPrefsPage;
    connect(display_, &ZEVODisplayPrefsPage::applyRequested, this, &ZEVOPreferencesWindowController::applyButtonAction);
    connect(display_, &ZEVODisplayPrefsPage::okRequested, this, &ZEVOPreferencesWindowController::okayButtonAction);
    connect(display_, &ZEVODisplayPrefsPage::cancelRequested, this,
            &ZEVOPreferencesWindowController::cancelButtonAction);
    stack_ = new QStackedWidget;
    stack_->addWidget(general_);
    stack_->addWidget(display_);
    blank_ = new QWidget;
    blank_->setObjectName(QStringLiteral("PageSwitchBlank"));
    stack_->addWidget(blank_);
    resize_ = new QVariantAnimation(this);
    resize_->setEasingCurve(QEasingCurve::InOutQuad);
    // Moves the window back to the recorded corner after every step, so it does not drift while it
    // is being resized.
    connect(resize_, &QVariantAnimation::valueChanged, this, [this](const QVariant& size) {
        resize(size.toSize());
        move(switch_.topLeft);
    });
    connect(resize_, &QVariantAnimation::finished, this, &ZEVOPreferencesWindowController::finishPageSwitch);

    gripRow_ = new QWidget;
    auto* gripLayout = new QHBoxLayout(gripRow_);
    gripLayout->setContentsMargins(0, 0, 0, 0);
    gripLayout->addStretch();
    grip_ = new QSizeGrip(gripRow_);
    gripLayout->addWidget(grip_, 0, Qt::AlignRight | Qt::AlignBottom);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar_);
    layout->addWidget(stack_, 1);
    layout->addWidget(gripRow_);
    showGeneralPrefs();
}

// The views are taken out before the base destructor runs, because Qt deletes a widget's children
// with it and would delete the panes' views as well. A view that has since been given another
// parent is left alone.
ZEVOPreferencesWindowController::~ZEVOPreferencesWindowController()
{
    // A tool page belongs to its pane, which outlives this window.
    for (const auto& [identifier, page] : toolPanes_)
        if (QWidget* view = page.view; view && view->parentWidget() == stack_) {
            stack_->removeWidget(view);
            view->setParent(nullptr);
        }
}

// The identifier becomes the action's object name, which is what toolbarItem searches for.
// triggered is not emitted by setChecked, so checking the button in finishPageSwitch does not
// start another switch.
QAction* ZEVOPreferencesWindowController::addToolbarItem(const std::string& identifier, const QString& label,
                                                         const QString& toolTip, const QIcon& image)
{
    auto* item = new QAction(image, label, this);
    item->setObjectName(QString::fromStdString(identifier));
    item->setToolTip(toolTip);
    item->setCheckable(true);
    items_->addAction(item);
    toolbar_->addAction(item);
    connect(item, &QAction::triggered, this, [this, identifier] { showPrefsPane(identifier); });
    return item;
}

// A null pane is ignored, and so is one whose identifier already has a button, including those of
// the General and Display pages. The pane pointer is kept and asked for its sizes whenever its
// page is shown, so the pane has to outlive its use here.
void ZEVOPreferencesWindowController::addPreferencesPane(ZVOPrefPaneCore* pane)
{
    if (!pane || toolbarItem(pane->identifier()))
        return;
    const std::string identifier = pane->identifier();
    addToolbarItem(identifier, QString::fromStdString(pane->label()),
                   QStringLiteral("%1 Preferences").arg(QString::fromStdString(identifier)), pane->image());
    toolIdentifiers_.push_back(identifier);
    toolPanes_[identifier] = {pane, pane->preferencesView()};
    if (QWidget* view = pane->preferencesView())
        stack_->addWidget(view);
}

void ZEVOPreferencesWindowController::setChoosers(const ZEVOPrefsChoosers& choosers)
{
    display_->setChoosers(choosers);
}

// Tool pages follow the two built-in ones in the order in which they were added.
std::vector<std::string> ZEVOPreferencesWindowController::defaultItemIdentifiers() const
{
    std::vector<std::string> ids {kGeneralItem, kDisplayItem};
    ids.insert(ids.end(), toolIdentifiers_.begin(), toolIdentifiers_.end());
    return ids;
}

std::vector<std::string> ZEVOPreferencesWindowController::allowedItemIdentifiers() const
{
    std::vector<std::string> ids {kGeneralItem, kDisplayItem, "NSToolbarFlexibleSpaceItem", "NSToolbarSpaceItem",
                                  "NSToolbarSeparatorItem"};
    ids.insert(ids.end(), toolIdentifiers_.begin(), toolIdentifiers_.end());
    return ids;
}

QAction* ZEVOPreferencesWindowController::toolbarItem(const std::string& identifier) const
{
    for (QAction* item : items_->actions())
        if (item->objectName().toStdString() == identifier)
            return item;
    return nullptr;
}

QWidget* ZEVOPreferencesWindowController::shownPage() const { return stack_->currentWidget(); }

QWidget* ZEVOPreferencesWindowController::contentView() const { return stack_; }

bool ZEVOPreferencesWindowController::resizeGripShown() const { return !gripRow_->isHidden(); }

void ZEVOPreferencesWindowController::showGeneralPrefs() { showPrefsPane(kGeneralItem); }

void ZEVOPreferencesWindowController::showDisplayPrefs() { showPrefsPane(kDisplayItem); }

// Fills in the page's view and size limits, or returns false and leaves page untouched when the
// identifier is unknown or its tool has no view.
bool ZEVOPreferencesWindowController::pageFor(const std::string& identifier, Page& page) const
{
    if (identifier == kGeneralItem) {
        page = {general_, kGeneralSize, kGeneralSize};
        return true;
    }
    if (identifier == kDisplayItem) {
        page = {display_, kDisplayMinSize, kDisplayMaxSize};
        return true;
    }
    const auto it = toolPanes_.find(identifier);
    if (it == toolPanes_.end() || !it->second.view)
        return false;
    const ZVOPrefPaneCore* pane = it->second.pane;
    page = {it->second.view, pane->minSize(), unlimitedWhereZero(pane->maxSize())};
    return true;
}

// Returns false before anything changes if there is no such page; true means the switch has
// finished or is under way. It may be called during a switch: the running one is dropped and the
// window heads for the new page from the size it has reached.
bool ZEVOPreferencesWindowController::showPrefsPane(const std::string& identifier)
{
    Page page;
    if (!pageFor(identifier, page))
        return false;
    // A page shown to its end keeps the size the user gave it.
    if (!selected_.empty() && selected_ != identifier && !isSwitchingPages())
        lastSizes_[selected_] = stack_->size();
    // Has to follow the test above, which would otherwise take a half-way size for one the user
    // chose. Stopping an animation part-way emits no finished signal, so the dropped switch does
    // not land.
    resize_->stop();

    // However small a page, every page's button stays in sight.
    const QSize toolbarWidth(toolbar_->sizeHint().width(), 0);
    page.maxSize = page.maxSize.expandedTo(toolbarWidth);
    // The minimum is cut to the maximum before it is widened, so it can never exceed it. With a
    // toolbar 400 wide, a page limited to 200 to 300 gets 400 for both and is fixed in width.
    page.minSize = page.minSize.boundedTo(page.maxSize).expandedTo(toolbarWidth);
    // A remembered size wins over the page's size hint, and both are then brought within the
    // limits; an invalid hint of -1 is raised to the minimum.
    QSize content = lastSizes_.count(identifier) ? lastSizes_[identifier] : page.view->sizeHint();
    content = content.expandedTo(page.minSize).boundedTo(page.maxSize);
    // The grip appears only if at least one direction has room to change, and its height counts
    // towards the window's only then.
    const bool resizes = page.minSize.width() < page.maxSize.width() || page.minSize.height() < page.maxSize.height();
    gripRow_->setVisible(resizes);
    const int chrome = toolbar_->sizeHint().height() + (resizes ? gripRow_->sizeHint().height() : 0);
    // The window grows or shrinks from its top-left corner, which stays put.
    switch_ = {page, QSize(content.width(), content.height() + chrome), chrome, pos()};
    selected_ = identifier;

    // Nothing to animate: the window is hidden, animation is switched off or the size is already
    // right.
    if (!isVisible() || switchMilliseconds_ <= 0 || size() == switch_.windowSize) {
        finishPageSwitch();
        return true;
    }
    // Empty while the window moves between the two pages' sizes.
    stack_->setCurrentWidget(blank_);
    // Lifts the outgoing page's limits, which would otherwise hold the stack at its old size range
    // while the window moves.
    stack_->setMinimumSize(0, 0);
    stack_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The window's limits must cover both ends of the move. From 500 x 300 to 400 x 600 they
    // become 400 x 300 and 500 x 600, so no step in between is refused.
    setMinimumSize(size().boundedTo(switch_.windowSize));
    setMaximumSize(size().expandedTo(switch_.windowSize));
    resize_->setDuration(switchMilliseconds_);
    resize_->setStartValue(size());
    resize_->setEndValue(switch_.windowSize);
    resize_->start();
    return true;
}

bool ZEVOPreferencesWindowController::isSwitchingPages() const
{
    return resize_->state() == QAbstractAnimation::Running;
}

// Reached from the animation's finished signal or directly from showPrefsPane, and works only from
// switch_ and selected_, which must be set beforehand. The new limits go in before the final
// resize, so the old ones cannot clip it.
void ZEVOPreferencesWindowController::finishPageSwitch()
{
    const Page& page = switch_.page;
    // A tool's page that went during the resize has left the stack.
    if (stack_->indexOf(page.view) >= 0)
        stack_->setCurrentWidget(page.view);
    stack_->setMinimumSize(page.minSize);
    stack_->setMaximumSize(page.maxSize);
    const int chrome = switch_.chrome;
    // Adds the toolbar and grip height without passing Qt's largest widget size: with 80 extra,
    // 600 becomes 680, while an unlimited height stays QWIDGETSIZE_MAX.
    const auto limit = [](int content, int extra) {
        return content >= QWIDGETSIZE_MAX - extra ? QWIDGETSIZE_MAX : content + extra;
    };
    setMinimumSize(page.minSize.width(), page.minSize.height() + chrome);
    setMaximumSize(page.maxSize.width(), limit(page.maxSize.height(), chrome));
    resize(switch_.windowSize);
    // Sized directly as well, since a hidden window's layout may not have run yet and
    // showPrefsPane later remembers stack_->size() for this page.
    stack_->resize(switch_.windowSize.width(), switch_.windowSize.height() - chrome);
    move(switch_.topLeft);
    // Needed when the page was opened from code, where no click has checked its button.
    if (QAction* item = toolbarItem(selected_))
        item->setChecked(true);
    emit pageSwitchFinished();
}

void ZEVOPreferencesWindowController::resetElementPrefs()
{
    display_->resetElementPrefs();
    general_->reload();
}

// Pushes the values as they stand in the page, without saving them. With no registry there are no
// tools to reach and the call does nothing.
void ZEVOPreferencesWindowController::applyButtonAction()
{
    if (!registry_)
        return;
    const ZEVODisplayPrefs& prefs = display_->edited();
    registry_->forEachModule(
        [&prefs](std::size_t, ZEVOPlugIn* tool) { ZEVODisplayPrefsApply::applyToTool(prefs, tool); });
}

// Saving does not depend on the registry: the values are stored even when applyButtonAction
// returned early. synchronize follows save because save only sets the keys.
void ZEVOPreferencesWindowController::okayButtonAction()
{
    applyButtonAction();
    tsl::UserDefaults& defaults = tsl::UserDefaults::standard();
    display_->edited().save(defaults);
    defaults.synchronize();
    close();
}

// Reloading drops the page's unsaved edits, so the next opening starts from the stored values.
// Tools that already received values through Apply are not touched.
void ZEVOPreferencesWindowController::cancelButtonAction()
{
    resetElementPrefs();
    close();
}
