// The application's own windows as a user first sees them: each reads at
// its default size (see ReadabilityCheck).

#include "ReadabilityCheck.h"
#include "ShellFixture.h"
#include "UIStrings.h"
#include "WhenDialogOpens.h"
#include "ZEVODocumentCenterWinController.h"
#include "ZEVOMessageBoxPresenter.h"
#include "ZEVOProjectWindow.h"

#include <QFileDialog>
#include <QMessageBox>

#include <gmock/gmock.h>

using ::testing::IsEmpty;

namespace {

using Readable = ShellFixture;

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

TEST(ReadableDialogs, TheExportPanelReadsWithItsFormatPopUpAndItsMessage)
{
    for (const bool folder : {true, false}) {
        ZEVOExportPanel panel;
        panel.title = "Export Data";
        panel.savingDir = folder;
        panel.message = folder ? "Name the folder in which to save the data files." : "";
        panel.fileName = "Mic";
        std::vector<std::string> problems {"not opened"};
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
    std::vector<std::string> problems {"not opened"};
    whenDialogOpens<QMessageBox>([&](QMessageBox* box) {
        problems = tsl::test::readabilityProblemsWhenShown(box);
        box->reject();
    });
    ZEVOMessageBoxPresenter().runAlert(alert);
    EXPECT_THAT(problems, IsEmpty());
}

} // namespace
