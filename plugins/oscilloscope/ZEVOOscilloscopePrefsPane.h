#pragma once
// The oscilloscope's page of the preferences window: the time scale, the
// automatic scaling and the vertical scale a new live channel starts with,
// kept in the user defaults "OscopeDefault…Key" (the first two as the
// chosen item's title, the last as its index). The values the pop-ups are
// built with are the factory settings, registered once when the tool is
// registered; each change is stored at once. Fixed size; main thread only.

#include "ZVOPrefPaneDefaults.h"
#include "ZVOPreferencesPane.h"

#include <QSize>

class QComboBox;

class ZEVOOscilloscopePrefsPane : public ZVOPreferencesPane {
public:
    static constexpr QSize kSize {310, 140};
    // Factory settings: the channel's own 5 ms a division, no automatic
    // scaling, 0.2 a division (±1 full scale on screen).
    static constexpr int kFactoryTimeScale = 5;
    static constexpr int kFactoryAutoScale = 0;
    static constexpr int kFactoryVerticalScale = 16;

    ZEVOOscilloscopePrefsPane();

    void setUserDefaults() override;
    QSize minSize() const override { return kSize; }
    QSize maxSize() const override { return kSize; }

    QComboBox* timeScalePopUp() const { return timeScalePopUp_; }
    QComboBox* autoscaleTypePopUp() const { return autoscaleTypePopUp_; }
    QComboBox* verticalScalePopUp() const { return verticalScalePopUp_; }

private:
    ZVOPrefPaneDefaults defaults_;
    QComboBox* timeScalePopUp_ = nullptr;
    QComboBox* autoscaleTypePopUp_ = nullptr;
    QComboBox* verticalScalePopUp_ = nullptr;
};
