/*
 * Prepares the launch options, runs the event loop and takes everything down in reverse order. The
 * options carry the project files named on the command line and the factories for the device
 * window and the remote control. The inner block bounds the delegate and the scripting objects, so
 * they are gone before the calibration handler is withdrawn and the QApplication ends.
 */
#include "ScriptingBusServer.h"
#include "ZEVOApplicationDelegate.h"
#include "ZEVODeviceSetupWindow.h"
#include "ZEVOFactoryCalibrationHandler.h"
#include "ZEVOScriptingModel.h"
#include "ZVORemoteAppLink.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaline"));
    QApplication::setOrganizationName(QStringLiteral("Tessaline"));

    ZEVOLaunchOptions options;
    const QStringList arguments = QApplication::arguments();
    // Argument 0 is the program itself. The suffix is compared with its case, and arguments that
    // do not match are passed over.
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (QFileInfo(arguments[i]).suffix() == QLatin1String(ZEVOProjectFileExtension))
            options.openFiles.push_back(arguments[i].toStdString());
    options.deviceWindowFactory = [](ZEVODeviceSetupWindowController& controller) {
        return std::make_unique<ZEVODeviceSetupWindow>(controller);
    };
    options.startRemoteControl = [](ZEVOApplicationDelegate&) -> std::unique_ptr<ZEVORemoteControl> {
        auto remote = std::make_unique<ZVORemoteAppLink>();
        remote->setEnableRemoteApps(true);
        return remote;
    };

    int status = 0;
    ZEVOFactoryCalibrationHandler calibration;
    // Set before the delegate exists and cleared after it is gone, so the delegate finds the
    // handler during its whole life.
    ZEVODeviceFactoryCalibration::setShared(&calibration);
    {
        ZEVOApplicationDelegate delegate(std::move(options));
        delegate.applicationWillFinishLaunching();
        // Declared after the delegate it refers to, and therefore destroyed before it.
        ZEVOScriptingModel scripting(delegate);
        // Without a session bus the application runs on unscripted.
        tsl::ScriptingBusServer scriptingServer;
        status = QApplication::exec();
    }
    ZEVODeviceFactoryCalibration::setShared(nullptr);
    return status;
}
