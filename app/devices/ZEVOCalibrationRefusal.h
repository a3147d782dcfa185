#pragma once
// The calibration windows' answer to a typed value they cannot use: a
// warning that says why, through the window alert presenter. Main thread.

#include "ZEVOWindowAlertPresenter.h"

#include <QString>

class QWidget;

inline void ZEVORefuseCalibrationValue(QWidget* window, const QString& why)
{
    ZEVOWindowAlert alert;
    alert.style = ZEVOWindowAlert::Style::Warning;
    alert.title = "Value Not Accepted";
    alert.message = why.toStdString();
    alert.buttons = {"OK"};
    alert.window = window;
    ZEVOWindowAlertPresenter::shared().runAlert(alert);
}
