// Write failures of channel exports, once the window library's alert is
// installed: a sheet that returns at once for a person, nothing for a
// script, and the console again after it is removed.
#include "WindowTestSupport.h"

#include "ScriptCommand.h"
#include "ZEVOChannelExport.h"
#include "ZEVOWriteFailureAlert.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tsl::test;

TEST(ZEVOWriteFailureAlert, ChannelExportFailuresShowAnAlertThatWaitsForNoOne)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string unwritable = folder.path().toStdString() + "/missing/data.txt";
    ScriptedPresenter presenter;
    ZEVOWriteFailureAlert::install();

    EXPECT_FALSE(ZEVOChannelExport::installed().writeTextFile(unwritable, "1 2 3\n"));
    ASSERT_EQ(presenter.sheets.size(), 1u);
    EXPECT_TRUE(presenter.alerts.empty());
    EXPECT_EQ(presenter.sheets[0].style, ZEVOWindowAlert::Style::Informational);
    EXPECT_NE(presenter.sheets[0].title.find("data.txt"), std::string::npos);
    EXPECT_EQ(presenter.sheets[0].buttons.size(), 1u);

    tsl::ScriptCommand command("export");
    {
        tsl::ScriptCommand::Execution running(command);
        EXPECT_FALSE(ZEVOChannelExport::installed().writeTextFile(unwritable, "1 2 3\n"));
    }
    EXPECT_EQ(presenter.sheets.size(), 1u);

    ZEVOWriteFailureAlert::uninstall();
    EXPECT_FALSE(ZEVOChannelExport::installed().writeTextFile(unwritable, "1 2 3\n"));
    EXPECT_EQ(presenter.sheets.size(), 1u);
}
