/*
 * Keeps one pointer per control together with a binder that links the controls to stored values.
 * The constructor creates the controls, setUserDefaults binds them, and the accessors hand out the
 * same pointers. A new option needs a control, an accessor and a binding, and these have to be
 * added together.
 */
#pragma once
// The octave-band analyzer's page of the preferences window: the eighteen
// user defaults a new analyzer starts from (bandwidth, weightings, level
// type, scale, top, autoscale, grid, extended bands, hold marks, cursors).
// Each change is stored at once; open analyzers keep their settings.

#include "ZVOPrefPaneDefaults.h"
#include "ZVOPreferencesPane.h"

// Declarations are enough because only pointers appear here; code that uses the controls must
// include the Qt headers itself.
class QCheckBox;
class QComboBox;
class QLineEdit;

// The class does not delete its controls itself. They belong to the page widget through Qt's
// parent chain, and the pointers are valid only as long as that page exists.
class ZEVOOctaveRTAPrefsPane : public ZVOPreferencesPane {
public:
    // These strings identify stored values, so a value saved under one name is not found under
    // another. setUserDefaults uses the bandwidth, frequency weighting, Lp level and time
    // weighting constants directly; the other controls ask the settings table for their key.
    static constexpr const char* kFilterBandwidthKey = "OctaveRTADefaultFilterBandwidthKey";
    static constexpr const char* kFrequencyWeightingKey = "OctaveRTADefaultFrequencyWeightingKey";
    static constexpr const char* kLevelTypeKey = "OctaveRTADefaultLevelTypeKey";
    static constexpr const char* kLpLevelKey = "OctaveRTADefaultLpLevelKey";
    static constexpr const char* kTimeWeightingKey = "OctaveRTADefaultTimeWeightingKey";
    static constexpr const char* kVerticalScaleKey = "OctaveRTADefaultVerticalScaleKey";
    static constexpr const char* kMaxVertPlotKey = "OctaveRTADefaultMaxVertPlotKey";
    static constexpr const char* kAutoscaleKey = "OctaveRTADefaultAutoscaleKey";
    static constexpr const char* kDrawGridKey = "OctaveRTADefaultDrawGridKey";
    static constexpr const char* kShowExtLFKey = "OctaveRTADefaultShowExtLFKey";
    static constexpr const char* kDrawMaxValuesKey = "OctaveRTADefaultDrawMaxValuesKey";
    static constexpr const char* kDrawPeakValuesKey = "OctaveRTADefaultDrawPeakValuesKey";
    static constexpr const char* kCursor1StateKey = "OctaveRTADefaultCursor1StateKey";
    static constexpr const char* kCursor1BarKey = "OctaveRTADefaultCursor1BarKey";
    static constexpr const char* kCursor1PeakTrackKey = "OctaveRTADefaultCursor1PeakTrackKey";
    static constexpr const char* kCursor2StateKey = "OctaveRTADefaultCursor2StateKey";
    static constexpr const char* kCursor2BarKey = "OctaveRTADefaultCursor2BarKey";
    static constexpr const char* kCursor2PeakTrackKey = "OctaveRTADefaultCursor2PeakTrackKey";

    // Creates and arranges the controls but binds none of them, so stored values are not shown
    // until setUserDefaults has run.
    ZEVOOctaveRTAPrefsPane();

    void setUserDefaults() override;
    // The smallest and largest sizes are equal, which fixes the page at 595 by 336. A layout that
    // needs more room requires both to change.
    QSize minSize() const override { return {595, 336}; }
    QSize maxSize() const override { return {595, 336}; }

    // The accessors are const but return modifiable widgets, so a caller can change a control
    // through them. Ownership stays with the page.
    QComboBox* filterBandwidthPopUp() const { return filterBandwidthPopUp_; }
    QComboBox* frequencyWeightingPopUp() const { return frequencyWeightingPopUp_; }
    QComboBox* levelTypePopUp() const { return levelTypePopUp_; }
    QComboBox* lpLevelPopUp() const { return lpLevelPopUp_; }
    QComboBox* timeWeightingPopUp() const { return timeWeightingPopUp_; }
    QComboBox* verticalScalePopUp() const { return verticalScalePopUp_; }
    QLineEdit* maxValueTextField() const { return maxValueTextField_; }
    QCheckBox* autoscaleButton() const { return autoscaleButton_; }
    QCheckBox* drawGridButton() const { return drawGridButton_; }
    QCheckBox* showExtLFButton() const { return showExtLFButton_; }
    QCheckBox* drawMaxValuesButton() const { return drawMaxValuesButton_; }
    QCheckBox* drawPeakValuesButton() const { return drawPeakValuesButton_; }
    QCheckBox* cursor1Button() const { return cursor1Button_; }
    QCheckBox* cursor1BarButton() const { return cursor1BarButton_; }
    QCheckBox* cursor1PeakTrackButton() const { return cursor1PeakTrackButton_; }
    QCheckBox* cursor2Button() const { return cursor2Button_; }
    QCheckBox* cursor2BarButton() const { return cursor2BarButton_; }
    QCheckBox* cursor2PeakTrackButton() const { return cursor2PeakTrackButton_; }

private:
    // Members are initialized in the order declared here, whatever the constructor's list says, so
    // keep the two in step when adding one.
    ZVOPrefPaneDefaults defaults_;
    QComboBox* filterBandwidthPopUp_;
    QComboBox* frequencyWeightingPopUp_;
    QComboBox* levelTypePopUp_;
    QComboBox* lpLevelPopUp_;
    QComboBox* timeWeightingPopUp_;
    QComboBox* verticalScalePopUp_;
    QLineEdit* maxValueTextField_;
    QCheckBox* autoscaleButton_;
    QCheckBox* drawGridButton_;
    QCheckBox* showExtLFButton_;
    QCheckBox* drawMaxValuesButton_;
    QCheckBox* drawPeakValuesButton_;
    QCheckBox* cursor1Button_;
    QCheckBox* cursor1BarButton_;
    QCheckBox* cursor1PeakTrackButton_;
    QCheckBox* cursor2Button_;
    QCheckBox* cursor2BarButton_;
    QCheckBox* cursor2PeakTrackButton_;
};
