#pragma once
// The X-Y plotter's page of the preferences window: the automatic scaling
// (by its item's title) and the vertical scale (by its index) a new live
// channel starts with, kept in the user defaults `xydefaults` names
// (ZEVOXYPlotterKeys.h). The pop-ups' built-in choices are the
// factory settings; each change is stored at once. Fixed size.

#include "ZVOPrefPaneDefaults.h"
#include "ZVOPreferencesPane.h"

#include <QSize>

class QComboBox;

class ZEVOXYPlotterPrefsPane : public ZVOPreferencesPane {
public:
    static constexpr QSize kSize {310, 100};
    // No automatic scaling, 0.2 a division (±1 full scale on each axis).
    static constexpr int kFactoryAutoScale = 0;
    static constexpr int kFactoryVerticalScale = 16;

    ZEVOXYPlotterPrefsPane();
    void setUserDefaults() override;
    QSize minSize() const override { return kSize; }
    QSize maxSize() const override { return kSize; }

    QComboBox* autoscaleTypePopUp() const { return autoscaleTypePopUp_; }
    QComboBox* verticalScalePopUp() const { return verticalScalePopUp_; }

private:
    ZVOPrefPaneDefaults defaults_;
    QComboBox* autoscaleTypePopUp_ = nullptr;
    QComboBox* verticalScalePopUp_ = nullptr;
};
