/*
 * Translates the recorders' plain requests into the presenter's panel and alert structures. The
 * object registers itself on construction and withdraws on destruction, and holds the presenter by
 * reference, so the presenter must outlive it.
 */
#include "ZEVOToolFilePanels.h"

#include "ZEVOAlertPresenter.h"
#include "ZEVOScriptRequestPresenter.h"

ZEVOToolFilePanels::ZEVOToolFilePanels(ZEVOAlertPresenter& presenter) : presenter_(presenter)
{
    ZEVOAudioFilePanels::install(this);
}

ZEVOToolFilePanels::~ZEVOToolFilePanels()
{
    // Another object may have installed itself since; clearing only the own registration leaves
    // that one in place.
    if (ZEVOAudioFilePanels::installed() == this)
        ZEVOAudioFilePanels::install(nullptr);
}

std::optional<std::string> ZEVOToolFilePanels::runSavePanel(const SaveRequest& request)
{
    ZEVOFilePanel panel;
    // Without this test an empty type would become a list with one empty extension.
    if (!request.allowedFileType.empty())
        panel.extensions = {request.allowedFileType};
    panel.directory = request.directory;
    return presenter_.runSavePanel(panel);
}

void ZEVOToolFilePanels::showAlert(const std::string& title, const std::string& message, const std::string& button)
{
    ZEVOAlert alert;
    alert.style = ZEVOAlert::Style::Informational;
    alert.title = title;
    alert.message = message;
    alert.buttons = {button.empty() ? "Okay" : button};
    presenter_.runAlert(alert);
}

void ZEVOToolFilePanels::showNotice(const std::string& title, const std::string& message, const std::string& button)
{
    // Under a script runAlert would turn this report into the command's error, so only then is
    // showNotice used.
    if (!ZEVOScriptRequestPresenter::scriptIsAsking()) {
        showAlert(title, message, button);
        return;
    }
    ZEVOAlert notice;
    notice.style = ZEVOAlert::Style::Informational;
    notice.title = title;
    notice.message = message;
    notice.buttons = {button.empty() ? "Okay" : button};
    presenter_.showNotice(notice);
}
