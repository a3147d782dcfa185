/*
 * Turns a failed write into a log line or a one-button sheet: show() and the exporter's
 * showExportFailure() both end in present(), which looks for a running script command before it
 * opens anything.
 */
#include "ZEVOWriteFailureAlert.h"

#include "ScriptCommand.h"
#include "UIStrings.h"
#include "ZEVOWindowAlertPresenter.h"

#include <cstdio>

namespace {

void present(QWidget* window, const std::string& title, const std::string& message, const std::string& button)
{
    if (tsl::ScriptCommand::current()) {
        std::fprintf(stderr, "%s %s\n", title.c_str(), message.c_str());
        return;
    }
    ZEVOWindowAlert alert;
    alert.style = ZEVOWindowAlert::Style::Informational;
    alert.title = title;
    alert.message = message;
    // The button list must hold at least one entry, so an empty title becomes OK.
    alert.buttons = {button.empty() ? std::string("OK") : button};
    alert.window = window;
    ZEVOWindowAlertPresenter::shared().beginSheet(alert, nullptr);
}

} // namespace

void ZEVOWriteFailureAlert::show(QWidget* window, const std::string& title, const std::string& message)
{
    present(window, title, message, tsl::uiString("Okay"));
}

void ZEVOWriteFailureAlert::install()
{
    // Built on the first call and kept until the program ends, since the exporter holds only a
    // plain pointer to it.
    static ZEVOWriteFailureAlert instance;
    ZEVOChannelExport::setFailurePresenter(&instance);
}

void ZEVOWriteFailureAlert::uninstall() { ZEVOChannelExport::setFailurePresenter(nullptr); }

void ZEVOWriteFailureAlert::showExportFailure(const std::string& title, const std::string& message,
                                              const std::string& buttonTitle)
{
    present(nullptr, title, message, buttonTitle);
}
