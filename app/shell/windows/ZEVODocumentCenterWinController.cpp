#include "ZEVODocumentCenterWinController.h"

#include "Version.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kPathRole = Qt::UserRole + 1;

QString abbreviatedPath(const QString& path)
{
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
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    title->setFont(big);
    version_ = new QLabel(
        QStringLiteral("Version %1 (%2)")
            .arg(QString::fromStdString(tsl::applicationVersion()), QString::fromStdString(tsl::applicationBuild())),
        this);
    create_ = new QPushButton(tr("Create Project"), this);
    open_ = new QPushButton(tr("Open Project…"), this);
    recent_ = new QListWidget(this);
    recent_->setObjectName(QStringLiteral("RecentProjects"));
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

    connect(create_, &QPushButton::clicked, this, [this] { emit newProjectRequested(create_); });
    connect(open_, &QPushButton::clicked, this, [this] { emit openProjectRequested(open_); });
    connect(openSelected_, &QPushButton::clicked, this, &ZEVODocumentCenterWinController::openRecentProjectAction);
    connect(recent_, &QListWidget::itemDoubleClicked, this, &ZEVODocumentCenterWinController::openRecentProjectAction);
    connect(recent_, &QListWidget::currentRowChanged, this,
            &ZEVODocumentCenterWinController::updateRecentProjectHistoryLabel);
}

void ZEVODocumentCenterWinController::updateRecentProjectsPopup(const std::vector<std::string>& paths)
{
    recent_->clear();
    for (const std::string& p : paths) {
        const QString path = QString::fromStdString(p);
        auto* item =
            new QListWidgetItem(QFileInfo(path).fileName() + QLatin1Char('\n') + abbreviatedPath(path), recent_);
        item->setData(kPathRole, path);
        item->setToolTip(path);
    }
    if (recent_->count() > 0)
        recent_->setCurrentRow(0);
    updateRecentProjectHistoryLabel();
    titleOpenSelectedButton();
}

void ZEVODocumentCenterWinController::titleOpenSelectedButton()
{
    openSelected_->setText(recent_->count() > 0 ? tr("Open") : tr("New"));
}

void ZEVODocumentCenterWinController::openRecentProjectAction()
{
    if (recent_->count() == 0) {
        create_->click();
        return;
    }
    const QListWidgetItem* item = recent_->currentItem();
    if (!item)
        return;
    const QString path = item->data(kPathRole).toString();
    if (!path.isEmpty())
        emit openFileRequested(path.toStdString());
}

void ZEVODocumentCenterWinController::updateRecentProjectHistoryLabel()
{
    lastModified_->clear();
    const QListWidgetItem* item = recent_->currentItem();
    if (!item)
        return;
    const QFileInfo info(item->data(kPathRole).toString());
    if (!info.exists()) {
        lastModified_->setText(tr("The file is no longer there."));
        return;
    }
    const QDateTime modified = info.lastModified();
    const QDate day = modified.date();
    const QDate today = QDate::currentDate();
    const QLocale locale;
    const QString date = day == today ? tr("Today")
        : day == today.addDays(-1)    ? tr("Yesterday")
                                      : locale.toString(day, QLocale::ShortFormat);
    lastModified_->setText(
        tr("Last modified: %1 %2").arg(date, locale.toString(modified.time(), QLocale::ShortFormat)));
}
