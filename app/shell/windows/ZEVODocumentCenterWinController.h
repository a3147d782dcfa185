#pragma once
// The start window: the recently used projects, a button to create a new
// project, one to open a project file and one to open the project selected
// in the list ("Open", or "New" while the list is empty). The list is a
// table: "FileIcon" (the file's icon) and "FileInfo" (the file's name over
// its path, "~" for the home folder, grey or, on the selected row, in the
// selection's text colour).

#include <QWidget>

#include <string>
#include <vector>

#include <QLocale>

class QDateTime;
class QLabel;
class QPushButton;
class QTableWidget;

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
    QTableWidget* recentProjectsTable() const { return recent_; }
    QString lastModifiedText() const;

    // The columns of the table.
    enum Column { FileIcon, FileInfo };
    // "Last modified: " with the day ("Today", "Yesterday", else the
    // locale's medium date) and the short time.
    static QString lastModifiedText(const QDateTime& modified, const QDate& today, const QLocale& locale = QLocale());
    // The locale's medium date: its short form with the month by name and
    // the year in full.
    static QString mediumDate(const QDate& day, const QLocale& locale);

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
    QTableWidget* recent_ = nullptr;
    QLabel* lastModified_ = nullptr;
    QPushButton* create_ = nullptr;
    QPushButton* open_ = nullptr;
    QPushButton* openSelected_ = nullptr;
};
