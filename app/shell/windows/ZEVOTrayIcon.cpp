/*
 * Wraps an optional system tray icon: without a tray, tray_ stays null and state changes do
 * nothing.
 */
#include "ZEVOTrayIcon.h"

#include "ZEVOShellIcons.h"

#include <QMenu>
#include <QSystemTrayIcon>

ZEVOTrayIcon::ZEVOTrayIcon(QMenu* dockMenu, bool trayAvailable)
{
    if (!trayAvailable)
        return;
    tray_ = std::make_unique<QSystemTrayIcon>();
    tray_->setContextMenu(dockMenu);
    tray_->setToolTip(QStringLiteral("Tessaline"));
    connect(tray_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if ((reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) && activated)
            activated();
    });
    // The image is set before show(), since Qt warns about a visible tray icon without one.
    showRunningState(false);
    tray_->show();
}

// Defined here because unique_ptr needs the complete QSystemTrayIcon type to delete it.
ZEVOTrayIcon::~ZEVOTrayIcon() = default;

bool ZEVOTrayIcon::systemTrayAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

void ZEVOTrayIcon::showRunningState(bool running)
{
    if (tray_)
        tray_->setIcon(ZEVOShellIcons::runningStateIcon(running));
}
