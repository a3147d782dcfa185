#pragma once
// The FFT analyzer's page of the preferences window: the settings new FFT
// analyzer windows and new channels start with, kept in the 18 user
// defaults "FFTDefault…Key". The values the controls are built with are
// the factory settings, registered once when the tool is registered; each
// change is stored at once. A value the FFT controls would not take (no
// average, an overlap of 100 %, a resolution that is not above 0, a
// logarithmic top that is not above 0) is refused and the stored value
// shown again. Fixed size; main thread only.

#include "ZVOPrefPaneDefaults.h"
#include "ZVOPreferencesPane.h"

#include <QSize>

class QCheckBox;
class QComboBox;
class QLineEdit;

class ZEVOFFTAnalyzerPrefsPane : public ZVOPreferencesPane {
public:
    static constexpr QSize kSize {655, 380};

    ZEVOFFTAnalyzerPrefsPane();

    void setUserDefaults() override;
    QSize minSize() const override { return kSize; }
    QSize maxSize() const override { return kSize; }

    QComboBox* frequencySpanPopUp() const { return frequencySpanPopUp_; }
    QLineEdit* frequencyResolutionTextField() const { return frequencyResolutionTextField_; }
    QComboBox* windowTypePopUp() const { return windowTypePopUp_; }
    QComboBox* averageTypePopUp() const { return averageTypePopUp_; }
    QComboBox* frequencyWeightingPopUp() const { return frequencyWeightingPopUp_; }
    QLineEdit* averagesTextField() const { return averagesTextField_; }
    QLineEdit* overlapTextField() const { return overlapTextField_; }
    QCheckBox* guardbandingButton() const { return guardbandingButton_; }
    QCheckBox* antialiasingButton() const { return antialiasingButton_; }
    QComboBox* verticalScaleTypePopUp() const { return verticalScaleTypePopUp_; }
    QComboBox* verticalLevelPopUp() const { return verticalLevelPopUp_; }
    QComboBox* horizontalScaleTypePopUp() const { return horizontalScaleTypePopUp_; }
    QComboBox* autoscaleTypePopUp() const { return autoscaleTypePopUp_; }
    QComboBox* verticalScaleLinPopUp() const { return verticalScaleLinPopUp_; }
    QComboBox* verticalScaleLogPopUp() const { return verticalScaleLogPopUp_; }
    // The log-top field stores the number its text reads as, then shows it
    // in the formatter's form ("2m" and "2 m" store 0.002, shown "2.0m").
    QLineEdit* maxValueLogTextField() const { return maxValueLogTextField_; }
    QComboBox* verticalScaledBPopUp() const { return verticalScaledBPopUp_; }
    QLineEdit* maxValuedBTextField() const { return maxValuedBTextField_; }

private:
    void buildPage();
    void bindControls();
    ZVOPrefPaneDefaults defaults_;
    QComboBox* frequencySpanPopUp_ = nullptr;
    QLineEdit* frequencyResolutionTextField_ = nullptr;
    QComboBox* windowTypePopUp_ = nullptr;
    QComboBox* averageTypePopUp_ = nullptr;
    QComboBox* frequencyWeightingPopUp_ = nullptr;
    QLineEdit* averagesTextField_ = nullptr;
    QLineEdit* overlapTextField_ = nullptr;
    QCheckBox* guardbandingButton_ = nullptr;
    QCheckBox* antialiasingButton_ = nullptr;
    QComboBox* verticalScaleTypePopUp_ = nullptr;
    QComboBox* verticalLevelPopUp_ = nullptr;
    QComboBox* horizontalScaleTypePopUp_ = nullptr;
    QComboBox* autoscaleTypePopUp_ = nullptr;
    QComboBox* verticalScaleLinPopUp_ = nullptr;
    QComboBox* verticalScaleLogPopUp_ = nullptr;
    QLineEdit* maxValueLogTextField_ = nullptr;
    QComboBox* verticalScaledBPopUp_ = nullptr;
    QLineEdit* maxValuedBTextField_ = nullptr;
};
