#pragma once
// The dual-channel FFT analyzer's page of the preferences window: the
// settings new dual-FFT windows and new measurements start with, kept in
// the 21 user defaults "DualFFTDefault…Key". The controls are built with
// the analyzer's factory values, which become the registered defaults; a
// value the user stored wins, and each change is stored at once. A value
// the analyzer would not take (a resolution that is not a positive finite
// number, no average, an overlap of 100 %, negative pre-sends, a
// logarithmic top that is not above 0) is refused and the stored value
// shown again. Open windows keep their settings. Fixed size; main thread.

#include "ZVOPrefPaneDefaults.h"
#include "ZVOPreferencesPane.h"

#include <QSize>

class QCheckBox;
class QComboBox;
class QLineEdit;

class ZEVODualFFTAnalyzerPrefsPane : public ZVOPreferencesPane {
public:
    static constexpr QSize kSize {655, 477};
    // The output-channel choices the page offers besides "None"; a new
    // window takes the stored one only when its device has that output.
    static constexpr int kOutputChannelChoices = 16;

    ZEVODualFFTAnalyzerPrefsPane();

    void setUserDefaults() override;
    QSize minSize() const override { return kSize; }
    QSize maxSize() const override { return kSize; }

    QComboBox* frequencySpanPopUp() const { return frequencySpanPopUp_; }
    QLineEdit* frequencyResolutionTextField() const { return frequencyResolutionTextField_; }
    QComboBox* windowTypePopUp() const { return windowTypePopUp_; }
    QComboBox* averageTypePopUp() const { return averageTypePopUp_; }
    QLineEdit* averagesTextField() const { return averagesTextField_; }
    QLineEdit* overlapTextField() const { return overlapTextField_; }
    QCheckBox* guardbandingButton() const { return guardbandingButton_; }
    QCheckBox* antialiasingButton() const { return antialiasingButton_; }
    QComboBox* horizontalScaleTypePopUp() const { return horizontalScaleTypePopUp_; }
    QComboBox* autoscaleTypePopUp() const { return autoscaleTypePopUp_; }
    QComboBox* verticalScaleLinPopUp() const { return verticalScaleLinPopUp_; }
    QComboBox* verticalScaleLogPopUp() const { return verticalScaleLogPopUp_; }
    QLineEdit* maxValueLogTextField() const { return maxValueLogTextField_; }
    QComboBox* verticalScaledBPopUp() const { return verticalScaledBPopUp_; }
    QLineEdit* maxValuedBTextField() const { return maxValuedBTextField_; }
    QComboBox* excitationOutputChannelPopUp() const { return excitationOutputChannelPopUp_; }
    QComboBox* excitationTypePopUp() const { return excitationTypePopUp_; }
    QComboBox* excitationFrequencyWeightingPopUp() const { return excitationFrequencyWeightingPopUp_; }
    QComboBox* excitationSweepTypePopUp() const { return excitationSweepTypePopUp_; }
    QLineEdit* excitationPresendsTextField() const { return excitationPresendsTextField_; }
    QLineEdit* excitationLevelTextField() const { return excitationLevelTextField_; }

private:
    void buildControls();
    void layOutPage();
    void bindControls();

    ZVOPrefPaneDefaults defaults_;
    QComboBox* frequencySpanPopUp_ = nullptr;
    QLineEdit* frequencyResolutionTextField_ = nullptr;
    QComboBox* windowTypePopUp_ = nullptr;
    QComboBox* averageTypePopUp_ = nullptr;
    QLineEdit* averagesTextField_ = nullptr;
    QLineEdit* overlapTextField_ = nullptr;
    QCheckBox* guardbandingButton_ = nullptr;
    QCheckBox* antialiasingButton_ = nullptr;
    QComboBox* horizontalScaleTypePopUp_ = nullptr;
    QComboBox* autoscaleTypePopUp_ = nullptr;
    QComboBox* verticalScaleLinPopUp_ = nullptr;
    QComboBox* verticalScaleLogPopUp_ = nullptr;
    QLineEdit* maxValueLogTextField_ = nullptr;
    QComboBox* verticalScaledBPopUp_ = nullptr;
    QLineEdit* maxValuedBTextField_ = nullptr;
    QComboBox* excitationOutputChannelPopUp_ = nullptr;
    QComboBox* excitationTypePopUp_ = nullptr;
    QComboBox* excitationFrequencyWeightingPopUp_ = nullptr;
    QComboBox* excitationSweepTypePopUp_ = nullptr;
    QLineEdit* excitationPresendsTextField_ = nullptr;
    QLineEdit* excitationLevelTextField_ = nullptr;
};
