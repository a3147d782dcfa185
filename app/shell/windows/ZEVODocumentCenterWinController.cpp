/*
 * Lays out the start window and turns its buttons and table into signals; it opens and creates
 * nothing itself. updateRecentProjectsPopup() fills the table and stores the full path on the
 * items, and opening and the last-modified line both read it back from the current row. A change
 * of row refreshes that line, while the list being empty or not decides both the title and the
 * effect of the open-selected button. The date helpers are static and take the day and locale as
 * arguments, so they don't depend on the window's state.
 */
#include "ZEVODocumentCenterWinController.h"

#include "Version.h"
#include "ZEVOSubtitleCell.h"

#include <QDateTime>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The full path, kept apart from the shortened one that is displayed. It has to differ from
// ZEVOSubtitleCell::kSubtitleRole, because the FileInfo items carry both.
constexpr int kPathRole = Qt::UserRole + 1;

QString abbreviatedPath(const QString& path)
{
    // The slash in the test keeps a neighbouring folder from matching: with home /home/user,
    // /home/user/a.txt becomes ~/a.txt, but /home/user2/a.txt stays whole.
    const QString home = QDir::homePath();
    return path.startsWith(home + QLatin1Char('/')) ? QStringLiteral("~") + path.mid(home.size()) : path;
}

} // namespace

ZEVODocumentCenterWinController::ZEVODocumentCenterWinController(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("StartWindow"));
    setWindowTitle(tr("Welcome to Tessaline"));
    resize(520, 380);

    auto* title = new QLabel(tr("Tessaline"), this);
    QFont big = title->font();
    // Scales with the platform's font: 10 points become 18.
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    title->setFont(big);
    version_ = new QLabel(
        QStringLiteral("Version %1 (%2)")
            .arg(QString::fromStdString(tsl::applicationVersion()), QString::fromStdString(tsl::applicationBuild())),
        this);
    create_ = new QPushButton(tr("Create Project"), this);
    open_ = new QPushButton(tr("Open Project…"), this);
    // The two columns match the Column enum and must exist before their resize modes are set
    // below.
    recent_ = new QTableWidget(0, 2, this);
    recent_->setObjectName(QStringLiteral("RecentProjects"));
    recent_->setSelectionBehavior(QAbstractItemView::SelectRows);
    recent_->setSelectionMode(QAbstractItemView::SingleSelection);
    recent_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    recent_->setShowGrid(false);
    recent_->horizontalHeader()->hide();
    recent_->verticalHeader()->hide();
    recent_->horizontalHeader()->setSectionResizeMode(FileIcon, QHeaderView::ResizeToContents);
    recent_->horizontalHeader()->setSectionResizeMode(FileInfo, QHeaderView::Stretch);
    recent_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    recent_->setIconSize(QSize(32, 32));
    // The view does not take ownership of a delegate, so the table is given as its parent to
    // delete it.
    recent_->setItemDelegateForColumn(FileInfo, new ZEVOSubtitleCell(recent_));
    lastModified_ = new QLabel(this);
    openSelected_ = new QPushButton(tr("New"), this);
    openSelected_->setDefault(true);

    auto* left = new QVBoxLayout;
    left->addWidget(title);
    left->addWidget(version_);
    left->addStretch();
    left->addWidget(create_);
    left->addWidget(open_);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(tr("Recent projects"), this));
    right->addWidget(recent_, 1);
    right->addWidget(lastModified_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(openSelected_);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);

    // The button is passed along so that the receiver gets the widget that was pressed as the
    // sender.
    connect(create_, &QPushButton::clicked, this, [this] { emit newProjectRequested(create_); });
    connect(open_, &QPushButton::clicked, this, [this] { emit openProjectRequested(open_); });
    connect(openSelected_, &QPushButton::clicked, this, &ZEVODocumentCenterWinController::openRecentProjectAction);
    connect(recent_, &QTableWidget::cellDoubleClicked, this, &ZEVODocumentCenterWinController::openRecentProjectAction);
    // Also fires while the list is being rebuilt, so the slot has to cope with there being no
    // current item.
    connect(recent_, &QTableWidget::currentCellChanged, this,
            &ZEVODocumentCenterWinController::updateRecentProjectHistoryLabel);
}

void ZEVODocumentCenterWinController::updateRecentProjectsPopup(const std::vector<std::string>& paths)
{
    // Removes the old rows, and the table deletes their items with them.
    recent_->setRowCount(0);
    const QFileIconProvider icons;
    for (const std::string& p : paths) {
        const QString path = QString::fromStdString(p);
        const QFileInfo file(path);
        const int row = recent_->rowCount();
        recent_->insertRow(row);
        auto* icon = new QTableWidgetItem(icons.icon(file), QString());
        auto* info = new QTableWidgetItem(file.fileName());
        info->setData(ZEVOSubtitleCell::kSubtitleRole, abbreviatedPath(path));
        // Both cells carry the path, so the tooltip appears over the icon as well as over the
        // name.
        for (QTableWidgetItem* item : {icon, info}) {
            item->setData(kPathRole, path);
            item->setToolTip(path);
        }
        recent_->setItem(row, FileIcon, icon);
        recent_->setItem(row, FileInfo, info);
    }
    if (recent_->rowCount() > 0)
        recent_->setCurrentCell(0, FileInfo);
    // Called directly because an empty list selects no cell, and the line for the previous
    // selection has to be cleared.
    updateRecentProjectHistoryLabel();
    titleOpenSelectedButton();
}

void ZEVODocumentCenterWinController::titleOpenSelectedButton()
{
    // The same test as in openRecentProjectAction(), so the title matches what the button does.
    openSelected_->setText(recent_->rowCount() > 0 ? tr("Open") : tr("New"));
}

void ZEVODocumentCenterWinController::openRecentProjectAction()
{
    if (recent_->rowCount() == 0) {
        // Going through the button sends newProjectRequested with create_ as the sender, just as
        // if it had been pressed; while that button is disabled, click() does nothing.
        create_->click();
        return;
    }
    // currentRow() is -1 when no cell is current, which leaves the item null and the action
    // without effect.
    const QTableWidgetItem* item =
        recent_->currentRow() >= 0 ? recent_->item(recent_->currentRow(), FileInfo) : nullptr;
    if (!item)
        return;
    const QString path = item->data(kPathRole).toString();
    // Sent without testing whether the file still exists; that is left to the receiver.
    if (!path.isEmpty())
        emit openFileRequested(path.toStdString());
}

void ZEVODocumentCenterWinController::updateRecentProjectHistoryLabel()
{
    // Cleared first, so the early return below leaves the line blank rather than stale.
    lastModified_->clear();
    const QTableWidgetItem* item =
        recent_->currentRow() >= 0 ? recent_->item(recent_->currentRow(), FileInfo) : nullptr;
    if (!item)
        return;
    const QFileInfo info(item->data(kPathRole).toString());
    if (!info.exists()) {
        lastModified_->setText(tr("The file is no longer there."));
        return;
    }
    lastModified_->setText(lastModifiedText(info.lastModified(), QDate::currentDate()));
}

QString ZEVODocumentCenterWinController::lastModifiedText() const { return lastModified_->text(); }

QString ZEVODocumentCenterWinController::mediumDate(const QDate& day, const QLocale& locale)
{
    // For example, dd/MM/yy becomes dd/MMM/yyyy, which gives 07/Mar/2024 in an English locale. The
    // locale's own order and separators are kept.
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // A numeric month becomes its abbreviated name, a two-digit year four.
    static const QRegularExpression month(QStringLiteral("(?<!M)M{1,2}(?!M)"));
    // The lookarounds match a run of exactly two, so a yyyy already in the format is not doubled.
    // The month pattern leaves MMM and MMMM alone in the same way.
    static const QRegularExpression year(QStringLiteral("(?<!y)y{2}(?!y)"));
    format.replace(month, QStringLiteral("MMM")).replace(year, QStringLiteral("yyyy"));
    return locale.toString(day, format);
}

QString ZEVODocumentCenterWinController::lastModifiedText(const QDateTime& modified, const QDate& today,
                                                          const QLocale& locale)
{
    const QDate day = modified.date();
    // Compares calendar days, not elapsed hours: a file saved at 23:50 reads "Yesterday" at 00:10.
    // A date in the future falls through to the medium date.
    const QString date = day == today ? tr("Today")
        : day == today.addDays(-1)    ? tr("Yesterday")
                                      : mediumDate(day, locale);
    // The short time is hours and minutes (some locales' short form has seconds).
    static const QRegularExpression seconds(QStringLiteral("[:.]ss"));
    // Removes the separator together with the seconds, so HH:mm:ss becomes HH:mm and no trailing
    // colon or dot is left.
    const QString time = locale.toString(modified.time(), locale.timeFormat(QLocale::ShortFormat).remove(seconds));
    // The two-argument form fills both places in one pass, so a percent sign in the date could not
    // be taken for a placeholder.
    return tr("Last modified: %1 %2").arg(date, time);
}
