/*
 * Shows alerts as message boxes, either blocking or as a sheet on a window, and answers with the
 * index of the chosen button. Both ways first offer the alert to the script command being carried
 * out and show no box if it takes it. shared() gives the installed presenter, or the message boxes
 * when none is installed.
 */
#include "ZEVOWindowAlertPresenter.h"

#include "ScriptErrors.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <atomic>

namespace {

// Not owned: an installed presenter must outlive its use here.
std::atomic<ZEVOWindowAlertPresenter*> gInstalled {nullptr};

QMessageBox::Icon iconFor(ZEVOWindowAlert::Style style)
{
    switch (style) {
    case ZEVOWindowAlert::Style::Informational: return QMessageBox::Information;
    case ZEVOWindowAlert::Style::Warning: return QMessageBox::Warning;
    case ZEVOWindowAlert::Style::Critical: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// Nobody is there to answer while a script command is carried out: the
// alert becomes the command's error and is answered as dismissed.
bool answeredForScript(const ZEVOWindowAlert& alert)
{
    return tsl::reportToCurrentCommand(alert.message.empty() ? alert.title : alert.title + " " + alert.message);
}

int dismissed(const ZEVOWindowAlert& alert)
{
    // The last button stands for dismissal, so three buttons give 2; an alert without buttons
    // gives 0.
    return alert.buttons.empty() ? 0 : static_cast<int>(alert.buttons.size()) - 1;
}

// The box with its buttons in order; the first is the default, the last
// answers Escape.
QMessageBox* makeBox(const ZEVOWindowAlert& alert, std::vector<QAbstractButton*>& buttons)
{
    auto* box = new QMessageBox(iconFor(alert.style), QString::fromStdString(alert.title),
                                QString::fromStdString(alert.message), QMessageBox::NoButton, alert.window);
    box->setText(QString::fromStdString(alert.title));
    box->setInformativeText(QString::fromStdString(alert.message));
    // The buttons all have the same role, so answerOf tells them apart by pointer and their order
    // here decides the answer.
    for (const std::string& title : alert.buttons)
        buttons.push_back(box->addButton(QString::fromStdString(title), QMessageBox::AcceptRole));
    if (!buttons.empty()) {
        box->setDefaultButton(static_cast<QPushButton*>(buttons.front()));
        box->setEscapeButton(buttons.back());
    }
    return box;
}

int answerOf(const QMessageBox& box, const std::vector<QAbstractButton*>& buttons)
{
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return static_cast<int>(i);
    // A box closed without one of these buttons counts as dismissed.
    return buttons.empty() ? 0 : static_cast<int>(buttons.size()) - 1;
}

} // namespace

ZEVOWindowAlertPresenter& ZEVOWindowAlertPresenter::shared()
{
    static ZEVOMessageBoxAlertPresenter messageBoxes;
    ZEVOWindowAlertPresenter* installed = gInstalled.load();
    return installed ? *installed : messageBoxes;
}

ZEVOWindowAlertPresenter* ZEVOWindowAlertPresenter::setShared(ZEVOWindowAlertPresenter* presenter)
{
    // Returns the presenter installed before, so a caller can put it back; nullptr brings back the
    // message boxes.
    return gInstalled.exchange(presenter);
}

int ZEVOMessageBoxAlertPresenter::runAlert(const ZEVOWindowAlert& alert)
{
    if (answeredForScript(alert))
        return dismissed(alert);
    std::vector<QAbstractButton*> buttons;
    QMessageBox* box = makeBox(alert, buttons);
    box->exec();
    // The clicked button is known only by the box, so the answer is read before the box is
    // deleted.
    const int answer = answerOf(*box, buttons);
    delete box;
    return answer;
}

void ZEVOMessageBoxAlertPresenter::beginSheet(const ZEVOWindowAlert& sheet, std::function<void(int)> done)
{
    if (answeredForScript(sheet)) {
        // Here done runs before beginSheet returns, so callers must be ready for an immediate
        // answer.
        if (done)
            done(dismissed(sheet));
        return;
    }
    std::vector<QAbstractButton*> buttons;
    QMessageBox* box = makeBox(sheet, buttons);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The pointer clears itself when the window is destroyed. Together with hadWindow it tells a
    // window that has gone, where done is dropped, from a sheet that never had one, where done
    // still runs.
    QPointer<QWidget> window = sheet.window;
    const bool hadWindow = sheet.window != nullptr;
    QObject::connect(box, &QMessageBox::finished, box, [box, buttons, window, hadWindow, done = std::move(done)] {
        if (hadWindow && !window)
            return;
        if (done)
            done(answerOf(*box, buttons));
    });
    // Returns at once; the answer arrives later through finished.
    box->open();
}
