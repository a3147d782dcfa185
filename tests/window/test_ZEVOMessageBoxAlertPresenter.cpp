/*
 * Puts the same three-button alert to the message-box presenter while a script command runs and
 * again with no command. Under the command, both the blocking call and the sheet answer 2 at once,
 * and the alert's title and message become the command's error. With no command, a real sheet
 * opens and its handler is called only after the box is rejected. The check for open boxes looks
 * through the application's top-level widgets, so it sees a sheet even though that has a parent
 * window.
 */
#include "ScriptCommand.h"
#include "ScriptErrors.h"
#include "ZEVOWindowAlertPresenter.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

namespace {

// "Cancel" is the last of the three buttons, at index 2, which is the answer the tests expect from
// a dismissed alert.
ZEVOWindowAlert question(QWidget* window)
{
    ZEVOWindowAlert alert;
    alert.title = "DeviceNotActive";
    alert.message = "ActivateDeviceNow";
    alert.buttons = {"YES", "NO", "Cancel"};
    alert.window = window;
    return alert;
}

bool aMessageBoxIsOpen()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(widget) && widget->isVisible())
            return true;
    return false;
}

// A script command has nobody to answer a dialog: the real dialogs answer
// at once as dismissed and the command fails with the alert's text.
TEST(MessageBoxAlertPresenter, AScriptCommandGetsTheAlertAsItsErrorAndNoDialogOpens)
{
    QWidget window;
    ZEVOMessageBoxAlertPresenter presenter;
    tsl::ScriptCommand command("start");
    {
        // The command counts as running for the life of this object. Its error is read after the
        // block, so the command is declared outside it.
        tsl::ScriptCommand::Execution running(command);
        EXPECT_EQ(presenter.runAlert(question(&window)), 2);

        std::optional<int> answer;
        ZEVOWindowAlert second = question(&window);
        // A title of its own shows which alert's text the command keeps: "Later" must not appear
        // in the error.
        second.title = "Later";
        presenter.beginSheet(second, [&](int button) { answer = button; });
        EXPECT_EQ(answer, 2) << "answered before beginSheet returns";
        // A sheet may be begun with no handler, for a caller that needs no answer.
        presenter.beginSheet(second, nullptr);
        EXPECT_FALSE(aMessageBoxIsOpen());
    }
    EXPECT_EQ(command.errorNumber(), tsl::kScriptErrorFailed);
    EXPECT_EQ(command.errorString(), "DeviceNotActive ActivateDeviceNow") << "the first failure explains it";
}

TEST(MessageBoxAlertPresenter, OutsideAScriptTheSheetOpensOnItsWindow)
{
    QWidget window;
    window.show();
    ZEVOMessageBoxAlertPresenter presenter;
    std::optional<int> answer;
    presenter.beginSheet(question(&window), [&](int button) { answer = button; });
    EXPECT_TRUE(aMessageBoxIsOpen());
    EXPECT_FALSE(answer.has_value());
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            box->reject();
    QApplication::processEvents();
    EXPECT_EQ(answer, 2);
}

} // namespace
