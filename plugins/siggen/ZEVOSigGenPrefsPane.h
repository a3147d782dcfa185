#pragma once
// The signal generator's page of the preferences window: the pan law of
// every generator window, level (1) or linear (0), under
// "ZEVOSigGenPanType". A change is stored at once and every open generator
// window takes it (synchWithPreferences).

#include "ZVOPreferencesPane.h"

#include <functional>
#include <string>

class QRadioButton;

class ZEVOSigGenPrefsPane : public ZVOPreferencesPane {
public:
    // Tells the open windows of the kind; by default through the application.
    explicit ZEVOSigGenPrefsPane(std::function<void(const std::string& kind)> synchronize = {});

    void setUserDefaults() override;
    // The action of both buttons: the other one takes the opposite state.
    void setPanTypes(QRadioButton* sender);
    QSize minSize() const override { return {209, 75}; }
    QSize maxSize() const override { return {209, 75}; }

    QRadioButton* panTypeLevel() const { return panTypeLevel_; }
    QRadioButton* panTypeLinear() const { return panTypeLinear_; }

private:
    std::function<void(const std::string&)> synchronize_;
    QRadioButton* panTypeLevel_;
    QRadioButton* panTypeLinear_;
};
