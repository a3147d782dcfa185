#pragma once
// The label sets of an axis view and where its labels go, without any
// drawing: the values of a logarithmic axis, the texts of a linear one, and
// the positions of labels of given sizes. Positions follow a y-up frame
// with the origin at the view's lower left; the view turns them into Qt's.

#include <array>
#include <optional>
#include <string>
#include <vector>

class ZEVONumberUnitFormatter;

namespace ZEVOAxisLabels {

constexpr int kSlotCount = 15;

struct LogValues {
    std::vector<float> values;
    float smallestVisibleDecade = 0.0f;
};

// Values of a logarithmic axis over [minValue, maxValue] drawn `length`
// points long: the 1-2-5 sequence from the first value not below the
// minimum, or only the decades when more than 15 values would be shown or
// they would stand closer than 13 points (vertical axis) or 25 points
// (horizontal). None for a minimum of 0 or less: the old list stays.
std::optional<LogValues> logValues(float minValue, float maxValue, float length, bool vertical);

// "%1.Nf" in the C locale, whatever the process's locale.
std::string fixed(double value, int decimals);

// Texts of a logarithmic axis's values: below 1 (and, on a vertical axis,
// from 0.01) with two decimals, otherwise through the formatter.
std::vector<std::string> logTexts(const std::vector<float>& values, bool vertical,
                                  const ZEVONumberUnitFormatter& formatter);

struct LinearAxis {
    float minValue = 0.0f;
    float maxValue = 0.0f;
    float unitsPerDiv = 0.2f;
    float zoomLevel = 1.0f;
    float zoomOffset = 0.0f;
    int axisValuesType = 0; // vertical: 0 centred on zero, 1 from the minimum
};

// Slots 0, 2, ... 10 of a horizontal linear axis (the odd slots are left
// alone: empty optionals), all with the prefix of the right-hand value.
std::array<std::optional<std::string>, 11> horizontalLinearTexts(const LinearAxis& axis,
                                                                 const ZEVONumberUnitFormatter& formatter);
// The values of slots 0 (top) to 10 (bottom) of a vertical linear axis.
std::array<float, 11> verticalLinearValues(const LinearAxis& axis);
// Their texts: one common prefix when the range is symmetric about zero,
// otherwise each value with its own.
std::array<std::string, 11> verticalLinearTexts(const LinearAxis& axis, const ZEVONumberUnitFormatter& formatter);

// A label to draw: its slot (-1 for the fixed "0.0" of an end-values-only
// axis) and the lower-left corner of its text.
struct Placement {
    int slot;
    double x;
    double y;
};

struct TextSize {
    double width = 0.0;
    double height = 0.0;
};

struct HorizontalLayout {
    double width = 0.0; // W of the view
    double height = 0.0; // H of the view
    bool logScale = false;
    int octaveScale = 0;
    bool showEndValuesOnly = false;
    float minValue = 0.0f;
    float maxValue = 0.0f;
    float zoomLevel = 1.0f;
    float zoomOffset = 0.0f;
    std::vector<float> logValues; // slot i holds value i
};

// Where the labels of a horizontal axis go; `sizes` are the slots' text
// sizes (an empty slot has size 0), `zeroSize` that of the fixed "0.0".
std::vector<Placement> horizontalPlacements(const HorizontalLayout& layout,
                                            const std::array<TextSize, kSlotCount>& sizes, TextSize zeroSize);

struct VerticalLayout {
    double width = 0.0;
    double height = 0.0;
    bool logScale = false;
    float minValue = 0.0f;
    float maxValue = 0.0f;
    float zoomLevel = 1.0f;
    float zoomOffset = 0.0f;
    std::vector<float> logValues;
};

std::vector<Placement> verticalPlacements(const VerticalLayout& layout, const std::array<TextSize, kSlotCount>& sizes);

} // namespace ZEVOAxisLabels
