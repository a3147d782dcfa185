#pragma once
// The application's form of the panels and alerts that the data-files layer
// asks for: the recorders' save panel and informational alert
// (ZEVOAudioFilePanels) and the channel export's failure alert
// (ZEVOChannelExport::FailurePresenter). Both go through the application's
// presenter, so that a script command meets no dialog: its panel is
// cancelled and its alert becomes the command's error. Installed for the
// life of the object. Main thread.

#include "ZEVOAudioFilePanels.h"
#include "ZEVOChannelExport.h"

class ZEVOAlertPresenter;

class ZEVOToolFilePanels final : public ZEVOAudioFilePanels, public ZEVOChannelExport::FailurePresenter {
public:
    explicit ZEVOToolFilePanels(ZEVOAlertPresenter& presenter);
    ~ZEVOToolFilePanels() override;
    ZEVOToolFilePanels(const ZEVOToolFilePanels&) = delete;
    ZEVOToolFilePanels& operator=(const ZEVOToolFilePanels&) = delete;

    std::optional<std::string> runSavePanel(const SaveRequest& request) override;
    void showAlert(const std::string& title, const std::string& message, const std::string& button) override;
    void showExportFailure(const std::string& title, const std::string& message,
                           const std::string& buttonTitle) override;

private:
    ZEVOAlertPresenter& presenter_;
};
