// The start window's list of recent projects: a row per file with its icon,
// its name over its abbreviated path, the subtitle's colour following the
// selection, and the last-modified line in the C locale.
#include "ZEVODocumentCenterWinController.h"
#include "ZEVOSubtitleCell.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Start = ZEVODocumentCenterWinController;

TEST(StartWindowList, TheLastModifiedLineNamesTodayAndYesterdayElseTheMediumDate)
{
    const QLocale c = QLocale::c();
    const QDate today(2026, 12, 19);
    struct Case {
        QDateTime modified;
        const char* text;
    };
    const Case cases[] = {
        {QDateTime(today, QTime(9, 5)), "Last modified: Today 09:05"},
        {QDateTime(today.addDays(-1), QTime(23, 59)), "Last modified: Yesterday 23:59"},
        {QDateTime(QDate(2025, 3, 7), QTime(14, 30)), "Last modified: 7 Mar 2025 14:30"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(Start::lastModifiedText(k.modified, today, c), QString::fromLatin1(k.text));
    // A locale whose short date is numeric gets the month by name and the
    // full year.
    const QString us = Start::mediumDate(QDate(2025, 3, 7), QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_TRUE(us.contains("Mar")) << us.toStdString();
    EXPECT_TRUE(us.contains("2025")) << us.toStdString();
}

TEST(StartWindowList, EachRowHasAnIconTheNameAndTheAbbreviatedPath)
{
    QTemporaryDir folder(QDir::homePath() + QStringLiteral("/.tessaline-start-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    std::vector<std::string> paths;
    for (const char* name : {"first.tsl", "second.tsl"}) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        paths.push_back(file.fileName().toStdString());
    }
    Start window;
    window.updateRecentProjectsPopup(paths);
    QTableWidget* table = window.recentProjectsTable();
    ASSERT_EQ(table->rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        EXPECT_FALSE(table->item(row, Start::FileIcon)->icon().isNull()) << row;
        const QString path = QString::fromStdString(paths[std::size_t(row)]);
        EXPECT_EQ(table->item(row, Start::FileInfo)->text(), QFileInfo(path).fileName());
        const QString subtitle = table->item(row, Start::FileInfo)->data(ZEVOSubtitleCell::kSubtitleRole).toString();
        EXPECT_TRUE(subtitle.startsWith("~/.tessaline-start-")) << subtitle.toStdString();
    }
    EXPECT_EQ(table->currentRow(), 0);
    EXPECT_TRUE(window.lastModifiedText().startsWith("Last modified: Today "))
        << window.lastModifiedText().toStdString();
}

// The subtitle drawn on a row: the grey of the unselected rows, the
// selection's text colour on the selected one.
TEST(StartWindowList, TheSubtitleColourFollowsTheSelection)
{
    Start window;
    window.updateRecentProjectsPopup({"/tmp/a.tsl", "/tmp/b.tsl"});
    QTableWidget* table = window.recentProjectsTable();
    window.resize(520, 380);
    window.show();
    const auto subtitleInk = [table](int row) {
        const QModelIndex index = table->model()->index(row, Start::FileInfo);
        QStyleOptionViewItem option;
        option.initFrom(table);
        option.rect = QRect(0, 0, 300, 44);
        option.widget = table;
        if (table->currentRow() == row)
            option.state |= QStyle::State_Selected;
        QImage image(300, 44, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        table->itemDelegateForColumn(Start::FileInfo)->paint(&painter, option, index);
        painter.end();
        // The darkest and lightest pixels of the lower half (the subtitle).
        int lightest = 0;
        for (int y = 24; y < 44; ++y)
            for (int x = 0; x < 300; ++x)
                lightest = std::max(lightest, qGray(image.pixel(x, y)));
        return lightest;
    };
    const int unselected = subtitleInk(1);
    EXPECT_GT(unselected, 80);
    EXPECT_LT(unselected, 200);
    const QColor highlighted = table->palette().color(QPalette::HighlightedText);
    EXPECT_GT(subtitleInk(0), qGray(highlighted.rgb()) - 60);
}

} // namespace
