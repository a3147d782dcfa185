// The application's own export panel, answered the way a user answers it:
// the test finds the open dialog, types a name, picks a format and accepts.

#include "WhenDialogOpens.h"
#include "ZEVOMessageBoxPresenter.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Finds the format pop-up by its contents, since the dialog holds other combo boxes too: it is the
// box with exactly two entries whose second begins with "MAT". Null when no box fits, so callers
// test the result before using it.
QComboBox* formatPopUp(QFileDialog* dialog)
{
    for (QComboBox* box : dialog->findChildren<QComboBox*>())
        if (box->count() == 2 && box->itemText(1).startsWith(QStringLiteral("MAT")))
            return box;
    return nullptr;
}

TEST(MessageBoxPresenter, TheExportPanelAnswersTheTypedFileWithTheChosenFormat)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ZEVOExportPanel panel;
    panel.title = "Export Data";
    panel.savingDir = false;
    panel.fileName = (dir.path() + QStringLiteral("/Mic")).toStdString();
    panel.formatIndex = 1;
    bool sawPopUp = false;
    // The handler is set before runExportPanel, because that call returns only once the dialog has
    // been answered. It captures the test's locals by reference, which works as they outlive the
    // call.
    whenDialogOpens<QFileDialog>([&](QFileDialog* dialog) {
        QComboBox* format = formatPopUp(dialog);
        // Stays false if no dialog opens or the pop-up is not on entry 1, so the check after the
        // panel also proves that this handler ran.
        sawPopUp = format && format->currentIndex() == 1;
        EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("mat"));
        if (format)
            format->setCurrentIndex(0);
        EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("txt")) << "a file's type follows the pop-up";
        // QFileDialog declares accept() protected while QDialog has it public; the call is
        // virtual, so the file dialog's own accept still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
    const std::optional<ZEVOExportChoice> choice = ZEVOMessageBoxPresenter().runExportPanel(panel);
    EXPECT_TRUE(sawPopUp);
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->formatIndex, 0);
    // The typed name "Mic" has no extension. The handler moved the pop-up from 1 to 0, so the
    // suffix became "txt" and the answered path ends in "/Mic.txt".
    EXPECT_EQ(choice->path, (dir.path() + QStringLiteral("/Mic.txt")).toStdString());
}

TEST(MessageBoxPresenter, AFolderPanelShowsItsMessageAndACancelAnswersNothing)
{
    // savingDir is left at its default here, and the panel then asks for a folder.
    ZEVOExportPanel panel;
    panel.title = "Export Data";
    panel.message = "Name the folder in which to save the data files.";
    bool sawMessage = false;
    whenDialogOpens<QFileDialog>([&](QFileDialog* dialog) {
        // Any label whose whole text equals the message counts, so the test does not depend on
        // where the panel places it.
        for (QLabel* label : dialog->findChildren<QLabel*>())
            sawMessage = sawMessage || label->text().toStdString() == panel.message;
        EXPECT_TRUE(dialog->defaultSuffix().isEmpty()) << "a folder takes no extension";
        dialog->reject();
    });
    EXPECT_FALSE(ZEVOMessageBoxPresenter().runExportPanel(panel).has_value());
    EXPECT_TRUE(sawMessage);
}

} // namespace
