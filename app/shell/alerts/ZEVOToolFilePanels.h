#pragma once
// The application's form of the panels the recorders of the data-files
// layer ask for (ZEVOAudioFilePanels): the save panel of a new recording or
// measurement history and its informational alert. Both go through the
// application's presenter, so that a script command meets no dialog: its
// panel is cancelled, its alert becomes the command's error and its report
// of success goes to the log. Installed for the life of the object. Main
// thread.

#include "ZEVOAudioFilePanels.h"

class ZEVOAlertPresenter;

class ZEVOToolFilePanels final : public ZEVOAudioFilePanels {
public:
    explicit ZEVOToolFilePanels(ZEVOAlertPresenter& presenter);
    ~ZEVOToolFilePanels() override;
    ZEVOToolFilePanels(const ZEVOToolFilePanels&) = delete;
    ZEVOToolFilePanels& operator=(const ZEVOToolFilePanels&) = delete;

    std::optional<std::string> runSavePanel(const SaveRequest& request) override;
    void showAlert(const std::string& title, const std::string& message, const std::string& button) override;
    void showNotice(const std::string& title, const std::string& message, const std::string& button) override;

private:
    ZEVOAlertPresenter& presenter_;
};
