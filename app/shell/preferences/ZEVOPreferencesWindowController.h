#pragma once
// The application's Preferences window: a toolbar of pages (General,
// Display, then one page per tool kind that brings its own) over the shown
// page. Each page sets the window's content size limits: General is fixed,
// Display resizes within its limits, a tool page brings its own. Switching
// pages keeps the window's top-left corner; the resize grip shows only while
// the page resizes. On screen the window animates to the new page's size
// with an empty content, so that no page is ever seen squeezed, and then
// shows the page (pageSwitchFinished()); off screen, or with no duration,
// the page is there at once.
//
// The Display page's Apply pushes its values into every open tool of the
// registry, OK applies them and writes them to user defaults, Cancel drops
// the edits. One window for the life of the application; main thread.

#include "ZEVOPrefsChoosers.h"

#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

class QAction;
class QActionGroup;
class QSizeGrip;
class QStackedWidget;
class QToolBar;
class QVariantAnimation;
class ZEVODisplayPrefsPage;
class ZEVOGeneralPrefsPage;
class ZEVOToolRegistry;
class ZVOPrefPaneCore;

class ZEVOPreferencesWindowController : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kToolbarIdentifier = "Preferences Toolbar Identifier";
    static constexpr const char* kGeneralItem = "General Prefs Item Identifier";
    static constexpr const char* kDisplayItem = "Display Prefs Item Identifier";
    static constexpr QSize kGeneralSize {490, 348};
    static constexpr QSize kDisplayMinSize {498, 384};
    static constexpr QSize kDisplayMaxSize {2000, 2000};
    static constexpr int kPageSwitchMilliseconds = 200;

    explicit ZEVOPreferencesWindowController(QWidget* parent = nullptr);
    ~ZEVOPreferencesWindowController() override;

    // The registry whose open tools Apply reaches (not owned).
    void setModuleInstanceArrays(const ZEVOToolRegistry* registry) { registry_ = registry; }
    // A tool kind's page with its toolbar item; nothing for nullptr or a
    // page whose identifier is there already. The pane must outlive the
    // window; its view is handed back to it when the window goes.
    void addPreferencesPane(ZVOPrefPaneCore* pane);
    void setChoosers(const ZEVOPrefsChoosers& choosers);

    void showGeneralPrefs();
    void showDisplayPrefs();
    // Shows the page of the toolbar item with that identifier; false when
    // there is none. On screen the page follows the resize: see
    // isSwitchingPages() and pageSwitchFinished().
    bool showPrefsPane(const std::string& identifier);
    // 0 switches at once (scripted and test paths that do not watch the
    // switch).
    void setPageSwitchDuration(int milliseconds) { switchMilliseconds_ = milliseconds; }
    bool isSwitchingPages() const;
    // Reloads the Display page's values from user defaults.
    void resetElementPrefs();

    void applyButtonAction();
    void okayButtonAction();
    void cancelButtonAction();

    std::vector<std::string> defaultItemIdentifiers() const;
    // The default ones with the flexible space, the space and the separator.
    std::vector<std::string> allowedItemIdentifiers() const;
    QToolBar* toolbar() const { return toolbar_; }
    QAction* toolbarItem(const std::string& identifier) const;
    std::string selectedItemIdentifier() const { return selected_; }
    QWidget* shownPage() const;
    QWidget* contentView() const;
    bool resizeGripShown() const;
    ZEVODisplayPrefsPage* displayPage() const { return display_; }
    ZEVOGeneralPrefsPage* generalPage() const { return general_; }

signals:
    // The page last asked for is shown with its size limits.
    void pageSwitchFinished();

private:
    struct Page {
        QWidget* view = nullptr;
        QSize minSize;
        QSize maxSize;
    };
    QAction* addToolbarItem(const std::string& identifier, const QString& label, const QString& toolTip,
                            const QIcon& image);
    bool pageFor(const std::string& identifier, Page& page) const;
    // The page in place with its limits, at its size, the corner kept.
    void finishPageSwitch();

    const ZEVOToolRegistry* registry_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QActionGroup* items_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* gripRow_ = nullptr;
    QSizeGrip* grip_ = nullptr;
    ZEVOGeneralPrefsPage* general_ = nullptr;
    ZEVODisplayPrefsPage* display_ = nullptr;
    std::vector<std::string> toolIdentifiers_;
    // Panes live for the process; their views may go first.
    struct ToolPage {
        ZVOPrefPaneCore* pane = nullptr;
        QPointer<QWidget> view;
    };
    std::map<std::string, ToolPage> toolPanes_;
    // The size the user last gave each resizable page.
    std::map<std::string, QSize> lastSizes_;
    std::string selected_;

    // The switch under way: the page with its limits, and the window's size,
    // the height of its toolbar and grip and its corner at the end.
    struct Switch {
        Page page;
        QSize windowSize;
        int chrome = 0;
        QPoint topLeft;
    };
    Switch switch_;
    QWidget* blank_ = nullptr;
    QVariantAnimation* resize_ = nullptr;
    int switchMilliseconds_ = kPageSwitchMilliseconds;
};
