#pragma once
// The project window: the project outline, the main toolbar and the menus.
// Its commands go out as signals with their action or button as sender;
// the application delegate answers them. Closing it asks shouldClose first
// and tells willClose afterwards.
//
// Toolbar items carry their identifier as object name: "Device IO Item
// Identifier", "Start Tools Item Identifier", "Capture All Data Item
// Identifier", "Export All Data Item Identifier", "New Tools Item Identifier";
// one item per tool kind, named by its bundle name, waits in a second
// toolbar that the user may show.

#include <QMainWindow>

#include <functional>
#include <string>
#include <vector>

class QMenu;
class QToolBar;
class QToolButton;
class QWidgetAction;
class ZEVOProjectOutlineView;
struct ZEVOToolKind;
struct ZEVOValidationState;

inline constexpr const char* ZEVOToolbarIdentifier = "Quadrel Toolbar Identifier";
inline constexpr const char* ZEVODeviceIOItemIdentifier = "Device IO Item Identifier";
inline constexpr const char* ZEVOStartToolsItemIdentifier = "Start Tools Item Identifier";
inline constexpr const char* ZEVONewToolsItemIdentifier = "New Tools Item Identifier";
inline constexpr const char* ZEVOCaptureAllDataItemIdentifier = "Capture All Data Item Identifier";
inline constexpr const char* ZEVOExportAllDataItemIdentifier = "Export All Data Item Identifier";
// The property of a per-kind menu, pull-down or toolbar action that names
// its kind.
inline constexpr const char* ZEVOPaletteLabelProperty = "paletteLabel";

class ZEVOProjectWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit ZEVOProjectWindow(QWidget* parent = nullptr);

    ZEVOProjectOutlineView* outline() const { return outline_; }
    QToolBar* mainToolbar() const { return toolbar_; }
    QToolBar* toolKindToolbar() const { return kindToolbar_; }
    QMenu* toolsMenu() const { return toolsMenu_; }
    QMenu* newToolMenu() const { return newToolMenu_; }
    // A toolbar item or menu command by identifier or object name; nullptr
    // when there is none.
    QAction* action(const QString& identifier) const;
    QAction* newProjectAction() const { return newProject_; }
    // The menu of the application's tray icon: the start command, titled
    // and enabled as the Tools menu's.
    QMenu* applicationDockMenu() const { return dockMenu_; }

    // The "New" menu item (key Ctrl+number for the first nine kinds), the
    // pull-down item and the toolbar item of a registered kind; number
    // counts the kinds from 1.
    void addToolKind(const ZEVOToolKind& kind, int number);

    // The start item's texts, its image, the Tools menu's start command
    // and the application icon: running or stopped.
    void showRunningState(bool running);
    void setDeviceWindowAvailable(bool available);
    // Enables the toolbar items and menu commands from validationState
    // (ZEVOProjectValidation); runs before each menu opens and whenever the
    // application's state changes. Without validationState only the
    // window's own visibility counts.
    void validateItems();
    std::function<ZEVOValidationState()> validationState;

    // The title with the unsaved-changes mark.
    void setProjectTitle(const std::string& name);

    // The four mouse-mode commands of the plot views.
    QAction* mouseDataCursorMenuItem() const { return mouseModes_[0]; }
    QAction* mousePanCursorMenuItem() const { return mouseModes_[1]; }
    QAction* mouseZoomCursorMenuItem() const { return mouseModes_[2]; }
    QAction* mouseTrackballCursorMenuItem() const { return mouseModes_[3]; }

    // The toolbar's items by identifier (ZEVOProjectValidation's lists):
    // what the user chose last, kept in user defaults under the toolbar's
    // identifier, else the default set. Kinds no longer registered are
    // left out.
    std::vector<std::string> toolbarItemIdentifiers() const;
    void setToolbarItemIdentifiers(const std::vector<std::string>& identifiers);
    // The customise dialog of the tool windows, on this toolbar, with the
    // size check box: the size changes while the dialog is open.
    void runToolbarCustomizationPalette();
    // 2: small (24-point images, "ToolsIcon24" on the Tools button); any
    // other: regular (32, "ToolsIcon32").
    void setToolbarSizeMode(int mode);
    int toolbarSizeMode() const { return smallIcons_->isChecked() ? 2 : 1; }
    QString toolsIconName() const { return toolsIconName_; }
    QToolButton* newToolButton() const { return newToolButton_; }

    std::function<bool()> shouldClose;
    std::function<void()> willClose;

signals:
    void newProjectRequested(QObject* sender);
    void openProjectRequested(QObject* sender);
    void saveProjectRequested(QObject* sender);
    void saveProjectAsRequested(QObject* sender);
    void closeProjectRequested(QObject* sender);
    void quitRequested();
    void preferencesRequested(QObject* sender);
    void newToolRequested(QObject* sender);
    void startAllToolsRequested(QObject* sender);
    void captureAllDataRequested(QObject* sender);
    void exportAllDataRequested(QObject* sender);
    void deviceSetupRequested(QObject* sender);
    // The Help menu.
    void localHelpRequested(QObject* sender);
    void localHelpPDFRequested(QObject* sender);
    void sendFeedbackRequested(QObject* sender);
    void onlineSupportRequested(QObject* sender);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildToolbar();
    void fillToolbar(const std::vector<std::string>& identifiers);
    void restoreToolbar();
    std::vector<std::string> kindNames() const;
    QAction* fixedItem(const std::string& identifier) const;
    QAction* makeAction(const QString& text, void (ZEVOProjectWindow::*signal)(QObject*),
                        const QKeySequence& shortcut = {});

    ZEVOProjectOutlineView* outline_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QToolBar* kindToolbar_ = nullptr;
    QMenu* toolsMenu_ = nullptr;
    QMenu* newToolMenu_ = nullptr;
    QMenu* dockMenu_ = nullptr;
    QToolButton* newToolButton_ = nullptr;
    QAction* newProject_ = nullptr;
    QAction* deviceIO_ = nullptr;
    QAction* startTools_ = nullptr;
    QAction* startAllMenuItem_ = nullptr;
    QAction* captureAll_ = nullptr;
    QAction* exportAll_ = nullptr;
    QAction* captureAllMenuItem_ = nullptr;
    QAction* exportAllMenuItem_ = nullptr;
    QAction* mouseModes_[4] = {};
    QAction* smallIcons_ = nullptr;
    bool deviceWindowAvailable_ = false;
    QWidgetAction* newToolsItem_ = nullptr;
    QString toolsIconName_;
};
