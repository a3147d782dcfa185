#pragma once
// The application's icon in the desktop's system tray, where there is one:
// the project window's dock menu as its menu, the application's running or
// stopped image, and a click that brings the application's window forward.
// Without a tray nothing is shown and the menu stays reachable from the
// project window. Main thread.

#include <QObject>

#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;

class ZEVOTrayIcon : public QObject {
    Q_OBJECT
public:
    // trayAvailable: whether the desktop has a tray (the system's answer by
    // default).
    explicit ZEVOTrayIcon(QMenu* dockMenu, bool trayAvailable = systemTrayAvailable());
    ~ZEVOTrayIcon() override;

    static bool systemTrayAvailable();

    void showRunningState(bool running);
    // Runs on a click on the icon.
    std::function<void()> activated;

    // nullptr without a tray.
    QSystemTrayIcon* trayIcon() const { return tray_.get(); }

private:
    std::unique_ptr<QSystemTrayIcon> tray_;
};
