/*
 * Describes the shared settings of a level window as table entries, each pairing a getter with a
 * setter and, for some, a range and a script name. Setters write settings_ first; those for the
 * level type, percentile, top, autoscale and grid then also drive a loaded window. Most getters
 * choose their source by isWindowLoaded(), because the controls can be asked only once the window
 * is loaded.
 */
#pragma once
// The settings every level window archives after its channels, in their
// key order: the live/captured switch, the level subtype and type, the
// percentile, the scale, the top, autoscale and grid. A decode writes them
// into the window's settings value; until the window is loaded the value
// answers, afterwards its controls do.
// A window befriends addLevelWindowFields.

#include "FieldTable.h"
#include "ZEVOLevelDisplayRules.h"

#include <QCheckBox>
#include <QLineEdit>

#include <algorithm>

namespace levelkeys {

// These strings name the entries in an archive, so changing one's text cuts the link to projects
// already saved with it. addLevelWindowFields registers the settings from the display data type
// on; the two channel keys are not among them.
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

// The order of the add calls is the order of the fields in the table, so a new field's place
// matters. Window must supply the members named in the lambdas, private ones included.
template <class Window> void addLevelWindowFields(tsl::FieldTable<Window>& t)
{
    using tsl::FieldScriptKind;
    using tsl::FieldType;
    using namespace levelkeys;
    // Brings enums, unsigned numbers and booleans to the one integer type that the table's values
    // take; a checked box becomes 1.
    const auto integer = [](auto x) { return tsl::Value(static_cast<long long>(x)); };
    t.add(
         kDisplayDataTypeSelection, FieldType::Int32,
         [integer](const Window& w) {
             return integer(w.isWindowLoaded() ? w.displayDataTypeSelection() : w.settings_.displayDataType);
         },
         [](Window& w, const tsl::Value& v) { w.settings_.displayDataType = std::int32_t(v.toInt()); })
        .within(0, 1);
    t.add(
         kSoundLevelSubtype, FieldType::Int32,
         [integer](const Window& w) { return integer(w.settings_.soundLevelSubtype); },
         [](Window& w, const tsl::Value& v) { w.settings_.soundLevelSubtype = std::uint32_t(v.toInt()); })
        .within(0, 2);
    t.add(
         kSoundLevelType, FieldType::Int32,
         [integer](const Window& w) {
             return integer(w.isWindowLoaded() ? w.soundLevelType_.load() : w.settings_.soundLevelType);
         },
         [](Window& w, const tsl::Value& v) {
             w.settings_.soundLevelType = std::uint32_t(v.toInt());
             // Skipped when the buttons already show this type, so setting the same type again
             // does not run the action a second time. The button is set before the action so that
             // the action finds the new choice in place.
             if (w.isWindowLoaded() && w.checkedSoundLevelType() != w.settings_.soundLevelType) {
                 w.setSoundLevelTypeButton(w.settings_.soundLevelType);
                 w.soundLevelTypeRadioButtonsAction();
             }
         })
        .within(0, 2)
        .codes({Window::kLevelTypeLp, Window::kLevelTypeLeq, Window::kLevelTypeLx}, {},
               "Invalid value for sound level type.")
        .scripted(FieldScriptKind::Code, "soundLevelType");
    t.add(
         kSoundLevelPercentile, FieldType::Int64,
         [integer](const Window& w) { return integer(w.percentileValue_.load()); },
         [](Window& w, const tsl::Value& v) {
             // Clamped, as a script's value is.
             w.settings_.percentile = std::clamp<std::int64_t>(v.toInt(), 0, 100);
             // A loaded window goes through its own setter; before that the number is stored
             // directly, with no controls involved.
             if (w.isWindowLoaded())
                 w.setPercentileValue(w.settings_.percentile);
             else
                 w.percentileValue_ = w.settings_.percentile;
         })
        .scripted(FieldScriptKind::Integer, "percentileValue");
    t.add(
         kVerticalScaleSelection, FieldType::Int32,
         [integer](const Window& w) {
             return integer(w.isWindowLoaded() ? w.verticalScaleSelection() : w.settings_.verticalScaleSelection);
         },
         [](Window& w, const tsl::Value& v) { w.settings_.verticalScaleSelection = std::uint32_t(v.toInt()); })
        .within(0, ZEVOLevelDisplayRules::kScaleTable.size() - 1);
    t.add(
         kVerticalOffset, FieldType::Double,
         [](const Window& w) {
             return tsl::Value(double(w.isWindowLoaded() ? w.range().maxValue : w.settings_.maxValue));
         },
         [](Window& w, const tsl::Value& v) {
             // Narrowed to float, the type of the setting, so a double with more digits reads back
             // rounded.
             w.settings_.maxValue = float(v.toDouble());
             if (w.isWindowLoaded()) {
                 // The text is written in the window's own format and then handled as if typed.
                 // Setting a line edit's text from code does not signal that editing has finished,
                 // so the action is called by hand.
                 w.maxValueTextField()->setText(
                     QString::fromStdString(w.formatter().formattedStringForValue(w.settings_.maxValue)));
                 w.maxValueTextFieldAction(w.maxValueTextField());
             }
         })
        .within(-1000.0, 1000.0)
        .scripted(FieldScriptKind::Real, "maxDisplayValue");
    t.add(
         kAutoscale, FieldType::Int32,
         [integer](const Window& w) {
             return integer(w.isWindowLoaded() ? w.autoscaleButton()->isChecked() : w.settings_.autoscale);
         },
         [](Window& w, const tsl::Value& v) {
             w.settings_.autoscale = v.toInt() != 0;
             if (w.isWindowLoaded()) {
                 // setChecked does not emit clicked, hence the explicit call after it. The box
                 // must be set first so that the action sees the new state.
                 w.autoscaleButton()->setChecked(w.settings_.autoscale);
                 w.autoscaleButtonAction();
             }
         })
        .within(0, 1)
        .scripted(FieldScriptKind::Boolean, "autoscale");
    t.add(
         kShowGrid, FieldType::Int32,
         [integer](const Window& w) {
             return integer(w.isWindowLoaded() ? w.showGridButton()->isChecked() : w.settings_.showGrid);
         },
         [](Window& w, const tsl::Value& v) {
             // Any nonzero number counts as on here, and the getter answers 0 or 1 for it.
             w.settings_.showGrid = v.toInt() != 0;
             if (w.isWindowLoaded()) {
                 w.showGridButton()->setChecked(w.settings_.showGrid);
                 w.showGridButtonAction();
             }
         })
        .within(0, 1)
        .scripted(FieldScriptKind::Boolean, "drawGrid");
}
