// Running, arming and capture.

#include "ZEVODataViewWinController.h"

#include "ScriptErrors.h"

#include "UIStrings.h"
#include "UserDefaults.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODeviceSetupWindowController.h"
#include "ZEVOPlugInHost.h"
#include "ZEVOToolbarIcons.h"
#include "ZEVOWindowAlertPresenter.h"

#include <QAction>
#include <QComboBox>
#include <QPointer>

// Starts and stops the tool, starts its device when the user's settings ask for it, and captures
// the live data. The atomic isAnalyzerRunning_ is the shared state: setData on the worker thread
// turns samples away while it is false. toggleAnalyzer is the way in for the user and for
// setToolIsRunning, and it may put a question first, while startTool and stopTool switch at once.
// The application is told by the callers, not by these two, which is why a brief pause can use
// them unnoticed.
void ZEVODataViewWinController::startTool()
{
    // The buffers are reset before the flag opens setData, so a start from rest lets no new
    // samples in ahead of the reset.
    selection_.resetLiveBuffers();
    isAnalyzerRunning_.store(true, std::memory_order_release);
    retitleStartItem();
}

void ZEVODataViewWinController::stopTool()
{
    // Turns away new deliveries only; one that has already passed the test in setData may still be
    // finishing.
    isAnalyzerRunning_.store(false, std::memory_order_release);
    retitleStartItem();
}

void ZEVODataViewWinController::retitleStartItem()
{
    if (!runAnalyzerToolbarItem_)
        return;
    const bool running = toolIsRunning();
    runAnalyzerToolbarItem_->setText(running ? QStringLiteral("Stop") : QStringLiteral("Start"));
    runAnalyzerToolbarItem_->setIconText(running ? QStringLiteral("Stop Analyzer") : QStringLiteral("Start Analyzer"));
    runAnalyzerToolbarItem_->setToolTip(running ? QStringLiteral("Stop the Analyzer")
                                                : QStringLiteral("Start the Analyzer"));
    runAnalyzerToolbarItem_->setIcon(
        ZEVOToolbarIcons::named(running ? QStringLiteral("TeSlStopIcon") : QStringLiteral("TeSlStartIcon")));
}

void ZEVODataViewWinController::setToolIsRunning(bool running)
{
    // Passing the window as sender, which is no QAction, makes this a start without a question and
    // without starting the device.
    if (running != toolIsRunning())
        toggleAnalyzer(this);
}

void ZEVODataViewWinController::notifyApplicationOfStart()
{
    if (ZEVOPlugInHost* application = ZEVOPlugInHost::shared())
        application->notifyOfModuleStart(this);
}

void ZEVODataViewWinController::startDeviceOfInputPopup()
{
    if (deviceSetupController_ && inputDevicePopup_)
        deviceSetupController_->StartDeviceIO(inputDevicePopup_->currentIndex());
}

void ZEVODataViewWinController::toggleAnalyzer(QObject* sender)
{
    if (toolIsRunning()) {
        stopTool();
        notifyApplicationOfStart();
        return;
    }
    // Toolbar items and menu items are actions; only the user's own start
    // may start the device.
    const bool byUser = qobject_cast<QAction*>(sender) != nullptr;
    ZEVODeviceChannelSetup* device = selectedDevice();
    // A running device needs no decision, and a start from code must not open a sheet.
    if ((device && device->deviceIsRunning()) || !byUser) {
        startTool();
        notifyApplicationOfStart();
        return;
    }
    // Setting 0 starts the device with the tool, 2 asks first, and any other value starts the tool
    // alone.
    switch (tsl::UserDefaults::standard().integerForKey(kModuleStartDeviceKey)) {
    case 0:
        startDeviceOfInputPopup();
        startTool();
        break;
    case 2: {
        ZEVOWindowAlert sheet;
        sheet.style = ZEVOWindowAlert::Style::Warning;
        sheet.title = tsl::uiString("DeviceNotActive");
        sheet.message = tsl::uiString("ActivateDeviceNow");
        sheet.buttons = {tsl::uiString("YES"), tsl::uiString("NO"), tsl::uiString("Cancel")};
        sheet.window = this;
        QPointer<ZEVODataViewWinController> self(this);
        // The answer is the button's place: 0 starts device and tool, 1 the tool only, and 2,
        // Cancel, leaves things stopped. The window may be gone by the time it comes, hence the
        // QPointer.
        ZEVOWindowAlertPresenter::shared().beginSheet(sheet, [self](int answer) {
            if (!self || answer > 1)
                return;
            if (answer == 0)
                self->startDeviceOfInputPopup();
            self->startTool();
            self->notifyApplicationOfStart();
        });
        // Nothing has started yet, so the application is told from the answer's handler instead.
        return;
    }
    default: startTool(); break;
    }
    notifyApplicationOfStart();
}

void ZEVODataViewWinController::captureCurrentData(QObject*)
{
    // The tool is paused so that new samples are turned away during the capture. The restart has
    // to come last, because startTool resets the live buffers.
    const bool wasRunning = toolIsRunning();
    if (wasRunning)
        stopTool();
    if (selection_.captureLive() > 0)
        tsl::reportToCurrentCommand("A channel has no complete data to capture yet; it was left out.");
    if (ZEVOPlugInHost* application = ZEVOPlugInHost::shared())
        application->refreshProjectOutlineView();
    if (wasRunning)
        startTool();
}

void ZEVODataViewWinController::exportData(QObject*)
{
    if (ZEVOPlugInHost* application = ZEVOPlugInHost::shared())
        application->exportDataFromModule(this);
}
