#pragma once
// The sound level meter's page of the preferences window: the eight user
// defaults a new meter starts from (weightings, level type, scale, top of
// the meter, autoscale and grid). Each change is stored at once; open
// meters keep their settings.

#include "ZVOPrefPaneDefaults.h"
#include "ZVOPreferencesPane.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class ZEVOSLMPrefsPane : public ZVOPreferencesPane {
public:
    static constexpr const char* kFrequencyWeightingKey = "SLMDefaultFrequencyWeightingKey";
    static constexpr const char* kLevelTypeKey = "SLMDefaultLevelTypeKey";
    static constexpr const char* kLpLevelKey = "SLMDefaultLpLevelKey";
    static constexpr const char* kTimeWeightingKey = "SLMDefaultTimeWeightingKey";
    static constexpr const char* kVerticalScaleKey = "SLMDefaultVerticalScaleKey";
    static constexpr const char* kMaxVertPlotKey = "SLMDefaultMaxVertPlotKey";
    static constexpr const char* kAutoscaleKey = "SLMDefaultAutoscaleKey";
    static constexpr const char* kDrawGridKey = "SLMDefaultDrawGridKey";

    ZEVOSLMPrefsPane();

    void setUserDefaults() override;
    QSize minSize() const override { return {595, 336}; }
    QSize maxSize() const override { return {595, 336}; }

    QComboBox* frequencyWeightingPopUp() const { return frequencyWeightingPopUp_; }
    QComboBox* levelTypePopUp() const { return levelTypePopUp_; }
    QComboBox* lpLevelPopUp() const { return lpLevelPopUp_; }
    QComboBox* timeWeightingPopUp() const { return timeWeightingPopUp_; }
    QComboBox* verticalScalePopUp() const { return verticalScalePopUp_; }
    QLineEdit* maxValueTextField() const { return maxValueTextField_; }
    QCheckBox* autoscaleButton() const { return autoscaleButton_; }
    QCheckBox* drawGridButton() const { return drawGridButton_; }

private:
    ZVOPrefPaneDefaults defaults_;
    QComboBox* frequencyWeightingPopUp_;
    QComboBox* levelTypePopUp_;
    QComboBox* lpLevelPopUp_;
    QComboBox* timeWeightingPopUp_;
    QComboBox* verticalScalePopUp_;
    QLineEdit* maxValueTextField_;
    QCheckBox* autoscaleButton_;
    QCheckBox* drawGridButton_;
};
