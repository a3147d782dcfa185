/*
 * Each override first asks whether a script command is current on this thread; if none is, the
 * call and its answer pass straight through the wrapped presenter. During a command the wrapped
 * presenter is not reached: the text goes to the command or the log, and the caller gets its
 * answer at once.
 */
#include "ZEVOScriptRequestPresenter.h"

#include "ScriptCommand.h"
#include "ScriptErrors.h"

#include <QDebug>
#include <QString>

namespace {

void report(const std::string& text) { tsl::reportToCurrentCommand(text); }

void reportPanel(const std::string& title)
{
    report("\"" + title + "\" would need a person to choose a file; a script names it in the command.");
}

} // namespace

// Takes ownership of the presenter, which must not be null: it is used without a check.
ZEVOScriptRequestPresenter::ZEVOScriptRequestPresenter(std::unique_ptr<ZEVOAlertPresenter> presenter)
    : presenter_(std::move(presenter))
{
}

bool ZEVOScriptRequestPresenter::scriptIsAsking() { return tsl::ScriptCommand::current() != nullptr; }

int ZEVOScriptRequestPresenter::runAlert(const ZEVOAlert& alert)
{
    if (!scriptIsAsking())
        return presenter_->runAlert(alert);
    report(alert.message.empty() ? alert.title : alert.title + " " + alert.message);
    // The last button counts as the dismissing one: three buttons answer 2, one answers 0, and an
    // empty list also answers 0 instead of -1.
    return alert.buttons.empty() ? 0 : int(alert.buttons.size()) - 1;
}

void ZEVOScriptRequestPresenter::showNotice(const ZEVOAlert& alert)
{
    if (!scriptIsAsking()) {
        presenter_->showNotice(alert);
        return;
    }
    qWarning().noquote() << QString::fromStdString(alert.title) << QString::fromStdString(alert.message);
}

std::optional<std::string> ZEVOScriptRequestPresenter::runSavePanel(const ZEVOFilePanel& panel)
{
    if (!scriptIsAsking())
        return presenter_->runSavePanel(panel);
    reportPanel(panel.title);
    return std::nullopt;
}

std::optional<std::string> ZEVOScriptRequestPresenter::runOpenPanel(const ZEVOFilePanel& panel)
{
    if (!scriptIsAsking())
        return presenter_->runOpenPanel(panel);
    reportPanel(panel.title);
    return std::nullopt;
}

std::optional<ZEVOExportChoice> ZEVOScriptRequestPresenter::runExportPanel(const ZEVOExportPanel& panel)
{
    if (!scriptIsAsking())
        return presenter_->runExportPanel(panel);
    reportPanel(panel.title);
    return std::nullopt;
}
