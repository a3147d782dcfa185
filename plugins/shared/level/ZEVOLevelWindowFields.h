#pragma once
// The settings every level window archives after its channels, in their
// key order: the live/captured switch, the level subtype and type, the
// percentile, the scale (with its value in dB as a derived field), the
// top, autoscale and grid; each a member of the
// window's settings value (ZEVOLevelSettings), with the user default a new
// window takes. A script's change runs the window's action once the window
// is loaded; before, the value is all there is and loading shows it.
// A window befriends addLevelWindowFields.

#include "FieldTable.h"
#include "ZEVOLevelDisplayRules.h"
#include "ZEVOLevelSettings.h"

#include <QCheckBox>
#include <QLineEdit>

#include <algorithm>
#include <optional>
#include <string>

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

// The user-defaults keys of one level tool's shared settings.
struct ZEVOLevelDefaultKeys {
    const char* levelType;
    const char* verticalScale;
    const char* top;
    const char* autoscale;
    const char* grid;
};

namespace leveldefaults {

// A level type's title: "Lp", "Leq", any other text Lx; no text, Lp.
inline std::optional<tsl::Value> levelTypeFromTitle(const tsl::Value& stored)
{
    const std::string* title = stored.string();
    if (!title)
        return std::nullopt;
    return tsl::Value(static_cast<long long>(title->empty() || *title == "Lp" ? 0 : *title == "Leq" ? 1 : 2));
}

// A scale's title ("10.0"): its place in the scale popup; none off the list.
inline std::optional<tsl::Value> scaleFromTitle(const tsl::Value& stored)
{
    const std::string* title = stored.string();
    if (!title)
        return std::nullopt;
    for (std::size_t i = 0; i < ZEVOLevelDisplayRules::kScaleTable.size(); ++i)
        if (ZEVOLevelDisplayRules::scaleTitle(i) == *title)
            return tsl::Value(static_cast<long long>(i));
    return std::nullopt;
}

} // namespace leveldefaults

template <class Window> void addLevelWindowFields(tsl::FieldTable<Window>& t, const ZEVOLevelDefaultKeys& defaults)
{
    using tsl::FieldScriptKind;
    using tsl::FieldType;
    using namespace levelkeys;
    using S = ZEVOLevelSettings;
    constexpr S Window::*value = &Window::settings_;
    t.member(kDisplayDataTypeSelection, FieldType::Int32, value, &S::displayDataType).within(0, 1);
    t.member(kSoundLevelSubtype, FieldType::Int32, value, &S::soundLevelSubtype).within(0, 2);
    t.member(kSoundLevelType, FieldType::Int32, value, &S::soundLevelType)
        .within(0, 2)
        .codes({Window::kLevelTypeLp, Window::kLevelTypeLeq, Window::kLevelTypeLx}, {},
               "Invalid value for sound level type.")
        .scripted(FieldScriptKind::Code, "soundLevelType")
        .userDefault(defaults.levelType, leveldefaults::levelTypeFromTitle)
        .onChange([](Window& w) {
            if (!w.isWindowLoaded())
                return;
            w.setSoundLevelTypeButton(w.settings_.soundLevelType);
            w.soundLevelTypeRadioButtonsAction();
        });
    // Clamped, as the field clamps what is typed; the reports read the
    // published copy.
    t.add(
         kSoundLevelPercentile, FieldType::Int64,
         [](const Window& w) { return tsl::Value(static_cast<long long>(w.settings_.percentile)); },
         [](Window& w, const tsl::Value& v) {
             w.settings_.percentile = std::clamp<std::int64_t>(v.toInt(), 0, 100);
             w.percentileValue_ = w.settings_.percentile;
         })
        .scripted(FieldScriptKind::Integer, "percentileValue")
        .onChange([](Window& w) {
            if (w.isWindowLoaded())
                w.percentileTextFieldAction();
        });
    t.member(kVerticalScaleSelection, FieldType::Int32, value, &S::verticalScaleSelection)
        .within(0, double(ZEVOLevelDisplayRules::kScaleTable.size() - 1))
        .userDefault(defaults.verticalScale, leveldefaults::scaleFromTitle);
    // The same scale as scripts give it, in dB per division: one of the
    // table's values (within 0.1 %).
    t.derived(
         "verticalScale", FieldType::Double,
         [](const Window& w) {
             const auto& table = ZEVOLevelDisplayRules::kScaleTable;
             return tsl::Value(
                 double(table[std::min<std::size_t>(w.settings_.verticalScaleSelection, table.size() - 1)]));
         },
         [](Window& w, const tsl::Value& v) {
             w.setVerticalScaleSelection(*ZEVOLevelDisplayRules::scaleSelectionForValue(v.toDouble()));
         })
        .accepting(
            [](const tsl::Value& v) { return ZEVOLevelDisplayRules::scaleSelectionForValue(v.toDouble()).has_value(); })
        .scriptedAs(FieldScriptKind::Real)
        .invalidMessage("Invalid value for vertical scale.")
        .onChange([](Window& w) {
            if (w.isWindowLoaded())
                w.verticalScalePopupAction();
        });
    t.member(kVerticalOffset, FieldType::Double, value, &S::maxValue)
        .within(-1000.0, 1000.0)
        .userDefault(defaults.top)
        .scripted(FieldScriptKind::Real, "maxDisplayValue")
        .onChange([](Window& w) {
            if (!w.isWindowLoaded())
                return;
            w.maxValueTextField()->setText(
                QString::fromStdString(w.formatter().formattedStringForValue(w.settings_.maxValue)));
            w.maxValueTextFieldAction(w.maxValueTextField());
        });
    t.member(kAutoscale, FieldType::Int32, value, &S::autoscale)
        .within(0, 1)
        .userDefault(defaults.autoscale)
        .scripted(FieldScriptKind::Boolean, "autoscale")
        .onChange([](Window& w) {
            if (!w.isWindowLoaded())
                return;
            w.autoscaleButton()->setChecked(w.settings_.autoscale);
            w.autoscaleButtonAction();
        });
    t.member(kShowGrid, FieldType::Int32, value, &S::showGrid)
        .within(0, 1)
        .userDefault(defaults.grid)
        .scripted(FieldScriptKind::Boolean, "drawGrid")
        .onChange([](Window& w) {
            if (!w.isWindowLoaded())
                return;
            w.showGridButton()->setChecked(w.settings_.showGrid);
            w.showGridButtonAction();
        });
}
