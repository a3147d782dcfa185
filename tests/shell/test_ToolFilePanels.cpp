// The recorders' panels in the application: a report of success met during
// a script command must not become the command's error, while a failure
// still does, and a person still gets the same alert.

#include "ScriptCommand.h"
#include "ZEVOAlertPresenter.h"
#include "ZEVOScriptRequestPresenter.h"
#include "ZEVOToolFilePanels.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Takes the place of the person at the screen. Alerts and notices are counted apart, so a test can
// tell by which way a report arrived, and the file panels answer with no choice.
struct CountingPresenter : ZEVOAlertPresenter {
    int alerts = 0;
    int notices = 0;
    // The comma counts the alert but returns 0 each time, so the answer does not change with the
    // count.
    int runAlert(const ZEVOAlert&) override { return ++alerts, 0; }
    void showNotice(const ZEVOAlert&) override { ++notices; }
    std::optional<std::string> runSavePanel(const ZEVOFilePanel&) override { return std::nullopt; }
    std::optional<std::string> runOpenPanel(const ZEVOFilePanel&) override { return std::nullopt; }
    std::optional<ZEVOExportChoice> runExportPanel(const ZEVOExportPanel&) override { return std::nullopt; }
};

// Chains the tools' panels to the script presenter and that to the counting one. The presenter
// owns the counter, so person is valid as long as it. The panels are built on a reference to the
// presenter and therefore declared after it, to be destroyed first.
struct Panels {
    CountingPresenter* person = nullptr;
    std::unique_ptr<ZEVOScriptRequestPresenter> presenter;
    std::unique_ptr<ZEVOToolFilePanels> panels;
    Panels()
    {
        auto counting = std::make_unique<CountingPresenter>();
        person = counting.get();
        presenter = std::make_unique<ZEVOScriptRequestPresenter>(std::move(counting));
        panels = std::make_unique<ZEVOToolFilePanels>(*presenter);
    }
};

} // namespace

TEST(ToolFilePanels, ASuccessReportDuringAScriptCommandIsNoErrorButAFailureIs)
{
    Panels p;
    tsl::ScriptCommand stop("stop");
    {
        // The command counts as running while this object lives, and the block ends it before the
        // results are read. Nothing is installed by hand: making Panels is enough for installed()
        // to find them.
        const tsl::ScriptCommand::Execution running(stop);
        ZEVOAudioFilePanels::installed()->showNotice("History Saved", "The measurement history has been saved.",
                                                     "Okay");
    }
    EXPECT_EQ(stop.errorNumber(), 0) << stop.errorString();
    // During a command the report reaches the person neither as an alert nor as a notice.
    EXPECT_EQ(p.person->alerts + p.person->notices, 0);

    // A fresh command, so that its error can come only from the alert shown while it runs.
    tsl::ScriptCommand failing("stop");
    {
        const tsl::ScriptCommand::Execution running(failing);
        ZEVOAudioFilePanels::installed()->showAlert("Disk full", "The measurement history could not be saved.", "Okay");
    }
    EXPECT_NE(failing.errorNumber(), 0);
    EXPECT_NE(failing.errorString().find("could not be saved"), std::string::npos);
}

TEST(ToolFilePanels, APersonStillSeesTheSuccessAlert)
{
    Panels p;
    ZEVOAudioFilePanels::installed()->showNotice("History Saved", "The measurement history has been saved.", "Okay");
    // With no command running, the notice arrives through runAlert(), so it is the alerts that
    // count 1.
    EXPECT_EQ(p.person->alerts, 1);
}
