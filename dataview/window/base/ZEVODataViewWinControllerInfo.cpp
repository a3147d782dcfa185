// The read-out of the tool window: the info drawer with its options button,
// the options window it opens, the archived options a restored window takes
// when it loads, and the hand-off of a finished text to the panel.

#include "ZEVODataViewWinController.h"

#include "MainThread.h"
#include "ZEVOInfoPanel.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

QWidget* ZEVODataViewWinController::buildInfoDrawerContent()
{
    infoSetupWindowController_ = std::make_unique<InfoOptionsWindowController>();
    infoSetupWindowController_->setLock(&infoViewLock_);
    infoSetupWindowController_->setProjectChangedHook([] { markProjectChanged(); });

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(infoTextView_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(6, 0, 6, 6);
    auto* button = new QPushButton(tr("Read-out Options…"), content);
    button->setObjectName(QStringLiteral("openInfoSetupButton"));
    button->setCheckable(true);
    button->setToolTip(tr("Choose the lines of the read-out and which of them are in dB"));
    connect(button, &QPushButton::toggled, this, [this, button] { showInfoSetupWindow(button); });
    openInfoSetupButton_ = button;
    buttons->addWidget(button);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    return content;
}

void ZEVODataViewWinController::showInfoSetupWindow(QObject* sender)
{
    if (!openInfoSetupButton_ || sender != openInfoSetupButton_)
        return;
    if (openInfoSetupButton_->isChecked()) {
        infoSetupWindowController_->showWindow(moduleName_);
        infoSetupWindowController_->setParent(this);
    } else {
        infoSetupWindowController_->close();
    }
}

void ZEVODataViewWinController::infoWindowClosed()
{
    if (!openInfoSetupButton_)
        return;
    const QSignalBlocker quiet(openInfoSetupButton_);
    openInfoSetupButton_->setChecked(false);
}

void ZEVODataViewWinController::infoOptionsChanged()
{
    if (auto* client = dynamic_cast<ZEVODisplayClient*>(this))
        client->updateDisplay(this);
}

void ZEVODataViewWinController::applyRestoredInfoOptions()
{
    if (!restoredInfoSetupWinCtrl_)
        return;
    const std::unique_ptr<InfoOptionsWindowController> restored = std::move(restoredInfoSetupWinCtrl_);
    InfoOptionsWindowController& options = *infoSetupWindowController_;
    // The layout's texts first, then the user's ticks over its defaults;
    // a report may be reading them.
    options.setAnalyzerType(restored->analyzerType());
    const auto lock = lockInfoView();
    options.setNumSignalMeasurements(restored->numSignalMeasurements());
    options.setShowMeasurement(restored->showMeasurement());
    options.setShowdBValue(restored->showdBValue());
}

void ZEVODataViewWinController::postInfoText(std::string text)
{
    QPointer<ZEVODataViewWinController> self(this);
    tsl::toMainThread([self, text = std::move(text)]() mutable {
        if (!self || !self->infoTextView_)
            return;
        // The devices' counts are read here, on the main thread.
        const std::string lost = self->inputLosses().summary();
        if (!lost.empty())
            text += "Lost input:\t" + lost + "\n";
        self->infoTextView_->setText(text);
    });
}
