#pragma once
// The presenter of the running application: QMessageBox alerts and
// QFileDialog panels, window-modal on their window when they have one, and
// notices as message boxes that block nothing.

#include "ZEVOAlertPresenter.h"

class ZEVOMessageBoxPresenter : public ZEVOAlertPresenter {
public:
    int runAlert(const ZEVOAlert& alert) override;
    void showNotice(const ZEVOAlert& alert) override;
    std::optional<std::string> runSavePanel(const ZEVOFilePanel& panel) override;
    std::optional<std::string> runOpenPanel(const ZEVOFilePanel& panel) override;
    std::optional<ZEVOExportChoice> runExportPanel(const ZEVOExportPanel& panel) override;
};
