#pragma once
// Keeps every alert and panel away from a script: while a script command is
// being carried out nobody is there to answer, so an alert becomes the
// command's error (its title and message) and is answered as dismissed, a
// file panel is answered as cancelled, and a notice, which reports no
// failure, goes to the application's log. Outside a script command every
// call goes to the presenter it wraps. Main thread.

#include "ZEVOAlertPresenter.h"

#include <memory>

class ZEVOScriptRequestPresenter final : public ZEVOAlertPresenter {
public:
    explicit ZEVOScriptRequestPresenter(std::unique_ptr<ZEVOAlertPresenter> presenter);

    // True while a script command is being carried out on this thread.
    static bool scriptIsAsking();

    int runAlert(const ZEVOAlert& alert) override;
    void showNotice(const ZEVOAlert& alert) override;
    std::optional<std::string> runSavePanel(const ZEVOFilePanel& panel) override;
    std::optional<std::string> runOpenPanel(const ZEVOFilePanel& panel) override;
    std::optional<ZEVOExportChoice> runExportPanel(const ZEVOExportPanel& panel) override;

private:
    std::unique_ptr<ZEVOAlertPresenter> presenter_;
};
