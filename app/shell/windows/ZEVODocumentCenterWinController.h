#pragma once
// The start window: the recently used projects, a button to create a new
// project, one to open a project file and one to open the project selected
// in the list ("Open", or "New" while the list is empty).

#include <QWidget>

#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class ZEVODocumentCenterWinController : public QWidget {
    Q_OBJECT
public:
    explicit ZEVODocumentCenterWinController(QWidget* parent = nullptr);

    // Rebuilds the list, most recent first, and selects the first row.
    void updateRecentProjectsPopup(const std::vector<std::string>& paths);
    // Titles the open-selected button "Open" with rows in the list, else "New".
    void titleOpenSelectedButton();

    QPushButton* createProjectButton() const { return create_; }
    QPushButton* openProjectButton() const { return open_; }
    QPushButton* openSelectedProjectButton() const { return openSelected_; }
    QListWidget* recentProjectsTable() const { return recent_; }

signals:
    // The create-project and open-project buttons, with the button as sender.
    void newProjectRequested(QObject* sender);
    void openProjectRequested(QObject* sender);
    // A recent project to open.
    void openFileRequested(const std::string& path);

private:
    void openRecentProjectAction();
    void updateRecentProjectHistoryLabel();

    QLabel* version_ = nullptr;
    QListWidget* recent_ = nullptr;
    QLabel* lastModified_ = nullptr;
    QPushButton* create_ = nullptr;
    QPushButton* open_ = nullptr;
    QPushButton* openSelected_ = nullptr;
};
