// The application's own windows as a user first sees them: each reads at
// its default size (see ReadabilityCheck).

#include "ReadabilityCheck.h"
#include "ShellFixture.h"
#include "UIStrings.h"
#include "WhenDialogOpens.h"
#include "ZEVODocumentCenterWinController.h"
#include "ZEVOMessageBoxPresenter.h"
#include "ZEVOProjectWindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

#include <gmock/gmock.h>

using ::testing::IsEmpty;

namespace {

using Readable = ShellFixture;

// Goes the way a user does, from the start window to a new project, and measures each window once
// it is visible. The project window gets a tool first, so it is judged with content in it.
TEST_F(Readable, TheStartWindowAndTheProjectWindowReadAtTheirDefaultSizes)
{
    launch({TEST_PLUGIN_DIR}, 2);
    ZEVODocumentCenterWinController& start = delegate->startWindow();
    ASSERT_TRUE(start.isVisible());
    EXPECT_THAT(tsl::test::readabilityProblemsWhenShown(&start), IsEmpty());

    delegate->newProject(&start);
    ZEVOProjectWindow& project = delegate->projectWindow();
    ASSERT_TRUE(project.isVisible());
    create("Test Meter");
    EXPECT_THAT(tsl::test::readabilityProblemsWhenShown(&project), IsEmpty());
}

// Runs the panel once for saving into a folder, with a message, and once for a single file, with
// an empty message.
TEST(ReadableDialogs, TheExportPanelReadsWithItsFormatPopUpAndItsMessage)
{
    for (const bool folder : {true, false}) {
        ZEVOExportPanel panel;
        panel.title = "Export Data";
        panel.savingDir = folder;
        panel.message = folder ? "Name the folder in which to save the data files." : "";
        panel.fileName = "Mic";
        // Seeded with an entry so that a panel that never opens fails the test: the handler below
        // replaces the list only when it runs.
        std::vector<std::string> problems {"not opened"};
        // Set up before the panel runs, since the handler has to act while the panel is open.
        // Rejecting the dialog ends it and lets runExportPanel return.
        whenDialogOpens<QFileDialog>([&](QFileDialog* dialog) {
            problems = tsl::test::readabilityProblemsWhenShown(dialog);
            dialog->reject();
        });
        ZEVOMessageBoxPresenter().runExportPanel(panel);
        EXPECT_THAT(problems, IsEmpty()) << (folder ? "folder" : "file");
    }
}

TEST(ReadableDialogs, TheSavePromptReads)
{
    ZEVOAlert alert;
    alert.title = tsl::uiString("ProjectNotSaved");
    alert.message = tsl::uiString("PromptToSaveProject");
    alert.buttons = {tsl::uiString("YES"), tsl::uiString("NO"), tsl::uiString("Cancel")};
    // The same seed as for the export panel: without it, a prompt that never appeared would count
    // as readable.
    std::vector<std::string> problems {"not opened"};
    whenDialogOpens<QMessageBox>([&](QMessageBox* box) {
        problems = tsl::test::readabilityProblemsWhenShown(box);
        box->reject();
    });
    ZEVOMessageBoxPresenter().runAlert(alert);
    EXPECT_THAT(problems, IsEmpty());
}

// A notice blocks nothing: it is on screen when the call returns, and
// closing it frees it.
TEST(ReadableDialogs, TheRefusedValuesNoticeReadsAndWaitsForNobody)
{
    ZEVOAlert notice;
    notice.style = ZEVOAlert::Style::Informational;
    notice.title = "Some Settings Were Not Restored";
    notice.message = "These settings in the project file were out of range and keep their defaults:\n\n"
                     "ZEVOSoundLevelPercentileKey (ZEVOSLMWinController)\nZEVOVerticalOffsetKey (ZEVOSLMWinController)";
    notice.buttons = {"OK"};
    ZEVOMessageBoxPresenter().showNotice(notice);
    // The test takes no pointer from showNotice, so it looks for a visible message box among the
    // top-level windows. If several were open, the last one found would be used.
    QMessageBox* box = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<QMessageBox*>(widget); found && found->isVisible())
            box = found;
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isModal());
    EXPECT_THAT(tsl::test::readabilityProblemsWhenShown(box), IsEmpty());
    // A QPointer turns null when its object is destroyed, so the check below never touches a
    // dangling pointer.
    QPointer<QMessageBox> watched(box);
    box->close();
    // No event loop runs in this test, so a deletion put off with deleteLater would stay pending.
    // Sending the posted events carries it out before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
}

} // namespace
