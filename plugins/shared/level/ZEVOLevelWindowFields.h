#pragma once
// The settings every level window archives after its channels, in their
// key order: the live/captured switch, the level subtype and type, the
// percentile, the scale, the top, autoscale and grid. Until the window is
// loaded they live in its decoded fields; afterwards its controls answer.
// A window holds the members used here and befriends addLevelWindowFields.

#include "FieldTable.h"
#include "ZEVOLevelDisplayRules.h"

#include <QCheckBox>
#include <QLineEdit>

#include <algorithm>

namespace levelkeys {

inline constexpr const char* kAnalyzerChannels = "ZEVOAnalyzerChannelsKey";
inline constexpr const char* kLiveAnalyzerChannels = "ZEVOLiveAnalyzerChannelsKey";
inline constexpr const char* kDisplayDataTypeSelection = "ZEVODisplayDataTypeSelectionKey";
inline constexpr const char* kSoundLevelSubtype = "ZEVOSoundLevelSubtypeKey";
inline constexpr const char* kSoundLevelType = "ZEVOSoundLevelTypeKey";
inline constexpr const char* kSoundLevelPercentile = "ZEVOSoundLevelPercentileKey";
inline constexpr const char* kVerticalScaleSelection = "ZEVOVerticalScaleSelectionKey";
inline constexpr const char* kVerticalOffset = "ZEVOVerticalOffsetKey";
inline constexpr const char* kAutoscale = "ZEVOAutoscaleKey";
inline constexpr const char* kShowGrid = "ZEVOShowGridKey";

} // namespace levelkeys

template <class Window> void addLevelWindowFields(tsl::FieldTable<Window>& t)
{
    using tsl::FieldScriptKind;
    using tsl::FieldType;
    using namespace levelkeys;
    t.add(
         kDisplayDataTypeSelection, FieldType::Int32,
         [](const Window& w) {
             return tsl::Value(static_cast<long long>(w.isWindowLoaded() ? w.displayDataTypeSelection()
                                                                         : w.rDisplayDataTypeSelection_));
         },
         [](Window& w, const tsl::Value& v) { w.rDisplayDataTypeSelection_ = v.toInt(); })
        .within(0, 1);
    t.add(
         kSoundLevelSubtype, FieldType::Int32,
         [](const Window& w) { return tsl::Value(static_cast<long long>(w.displayValueType_)); },
         [](Window& w, const tsl::Value& v) { w.displayValueType_ = std::uint32_t(v.toInt()); })
        .within(0, 2);
    t.add(
         kSoundLevelType, FieldType::Int32,
         [](const Window& w) {
             return tsl::Value(
                 static_cast<long long>(w.isWindowLoaded() ? w.soundLevelType_.load() : w.soundLevelTypeRestored_));
         },
         [](Window& w, const tsl::Value& v) {
             w.soundLevelTypeRestored_ = std::uint32_t(v.toInt());
             if (w.isWindowLoaded() && w.checkedSoundLevelType() != w.soundLevelTypeRestored_) {
                 w.setSoundLevelTypeButton(w.soundLevelTypeRestored_);
                 w.soundLevelTypeRadioButtonsAction();
             }
         })
        .within(0, 2)
        .codes({Window::kLevelTypeLp, Window::kLevelTypeLeq, Window::kLevelTypeLx}, {},
               "Invalid value for sound level type.")
        .scripted(FieldScriptKind::Code, "soundLevelType");
    t.add(
         kSoundLevelPercentile, FieldType::Int64,
         [](const Window& w) { return tsl::Value(static_cast<long long>(w.percentileValue_.load())); },
         [](Window& w, const tsl::Value& v) {
             const std::int64_t p = std::clamp<std::int64_t>(v.toInt(), 0, 100);
             if (w.isWindowLoaded())
                 w.setPercentileValue(p);
             else
                 w.percentileValue_ = p;
         })
        .scripted(FieldScriptKind::Integer, "percentileValue");
    t.add(
         kVerticalScaleSelection, FieldType::Int32,
         [](const Window& w) {
             return tsl::Value(
                 static_cast<long long>(w.isWindowLoaded() ? w.verticalScaleSelection() : w.decodedScaleSelection_));
         },
         [](Window& w, const tsl::Value& v) { w.decodedScaleSelection_ = std::uint32_t(v.toInt()); })
        .within(0, 13);
    t.add(
         kVerticalOffset, FieldType::Double,
         [](const Window& w) {
             return tsl::Value(double(w.isWindowLoaded() ? w.range().maxValue : w.decodedMaxValue_));
         },
         [](Window& w, const tsl::Value& v) {
             w.decodedMaxValue_ = float(v.toDouble());
             if (w.isWindowLoaded()) {
                 w.maxValueTextField()->setText(
                     QString::fromStdString(w.formatter().formattedStringForValue(w.decodedMaxValue_)));
                 w.maxValueTextFieldAction(w.maxValueTextField());
             }
         })
        .within(-1000.0, 1000.0)
        .scripted(FieldScriptKind::Real, "maxDisplayValue");
    t.add(
         kAutoscale, FieldType::Int32,
         [](const Window& w) {
             return tsl::Value(
                 static_cast<long long>(w.isWindowLoaded() ? int(w.autoscaleButton()->isChecked()) : w.autoscale_));
         },
         [](Window& w, const tsl::Value& v) {
             w.autoscale_ = v.toInt() ? 1 : 0;
             if (w.isWindowLoaded()) {
                 w.autoscaleButton()->setChecked(w.autoscale_ == 1);
                 w.autoscaleButtonAction();
             }
         })
        .within(0, 1)
        .scripted(FieldScriptKind::Boolean, "autoscale");
    t.add(
         kShowGrid, FieldType::Int32,
         [](const Window& w) {
             return tsl::Value(
                 static_cast<long long>(w.isWindowLoaded() ? int(w.showGridButton()->isChecked()) : w.showGrid_));
         },
         [](Window& w, const tsl::Value& v) {
             w.showGrid_ = v.toInt() ? 1 : 0;
             if (w.isWindowLoaded()) {
                 w.showGridButton()->setChecked(w.showGrid_ == 1);
                 w.showGridButtonAction();
             }
         })
        .within(0, 1)
        .scripted(FieldScriptKind::Boolean, "drawGrid");
}
