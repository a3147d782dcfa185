/*
 * Works out which values an axis shows, their texts and where the texts go, keeping no state
 * between calls. A logarithmic axis runs from logValues through logTexts to a placement function;
 * a linear one derives its texts straight from range and zoom. Slot numbers tie the stages
 * together: entry i of values, texts and sizes means the same label, so reordering one stage means
 * reordering the others.
 */
#include "ZEVOAxisLabels.h"

#include "ZEVONumberUnitFormatter.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ZEVOAxisLabels {

std::optional<LogValues> logValues(float minValue, float maxValue, float length, bool vertical)
{
    // Written as a negation so that NaN is turned away too.
    if (!(minValue > 0.0f))
        return std::nullopt;
    LogValues result;
    float d = 1000.0f;
    while (d >= minValue)
        d /= 10.0f;
    result.smallestVisibleDecade = 10.0f * d;

    // 1-2-5: times 2, times 2.5, times 2, ...
    const float factors[3] = {2.0f, 2.5f, 2.0f};
    // f carries over from this climb into the next loop, which keeps the 1-2-5 rhythm. For 20 to
    // 20000, d starts at 10, doubles to 20 and stops with f = 1, so the next values are 50, 100
    // and 200.
    int f = 0;
    while (d < minValue) {
        d *= factors[f];
        f = (f + 1) % 3;
    }
    // Stored without a look at maxValue, so the list has at least one entry and the division for
    // the spacing can't be by zero.
    result.values.push_back(d);
    for (;;) {
        d *= factors[f];
        f = (f + 1) % 3;
        // The maximum itself is left out: 20 to 20000 ends at 10000, nine values in all.
        if (!(d < maxValue))
            break;
        result.values.push_back(d);
    }

    // Those nine values on a horizontal axis 300 long stand 33.3 apart and stay. At 200 they stand
    // 22.2 apart, and only 100, 1000 and 10000 remain. The decades can come out empty, as for 20
    // to 90.
    const double spacing = static_cast<double>(length) / static_cast<double>(result.values.size());
    if (result.values.size() > static_cast<size_t>(kSlotCount) || spacing < (vertical ? 13.0 : 25.0)) {
        result.values.clear();
        for (float decade = result.smallestVisibleDecade; decade < maxValue; decade *= 10.0f)
            result.values.push_back(decade);
    }
    return result;
}

std::string fixed(double value, int decimals)
{
    // The largest double has 309 digits before the point, so sign, point and the one or two
    // decimals used here fit.
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (r.ec != std::errc())
        return "nan";
    return std::string(buffer, r.ptr);
}

std::vector<std::string> logTexts(const std::vector<float>& values, bool vertical,
                                  const ZEVONumberUnitFormatter& formatter)
{
    std::vector<std::string> texts;
    texts.reserve(values.size());
    for (float v : values) {
        // With two decimals 0.002 would read 0.00, so a vertical axis leaves values under 0.01 to
        // the formatter.
        const bool small = vertical ? (v >= 0.01f && v < 1.0f) : v < 1.0f;
        texts.push_back(small ? fixed(v, 2) : formatter.formattedStringForValue(v));
    }
    return texts;
}

std::array<std::optional<std::string>, 11> horizontalLinearTexts(const LinearAxis& axis,
                                                                 const ZEVONumberUnitFormatter& formatter)
{
    const float step = axis.unitsPerDiv * axis.zoomLevel;
    // The hidden part of the range times the offset. With minimum 0, 2 units per division, zoom
    // 0.5 and offset 1, step is 1 and shift 10, so the labels run from 10 to 20, the right half;
    // offset 0 gives 0 to 10.
    const float shift = (10.0f - 10.0f * axis.zoomLevel) * axis.unitsPerDiv * axis.zoomOffset;
    auto valueAt = [&](int k) { return axis.minValue + static_cast<float>(k) * step + shift; };
    float scale = 1.0f;
    const std::string unit = formatter.getUnitLabelAndScaleFactor(&scale, valueAt(10));
    std::array<std::optional<std::string>, 11> texts;
    for (int k = 0; k <= 10; k += 2)
        texts[k] = fixed(static_cast<double>(valueAt(k) * scale), 1) + unit;
    return texts;
}

std::array<float, 11> verticalLinearValues(const LinearAxis& axis)
{
    const float spread = axis.maxValue - axis.minValue;
    const float step = axis.unitsPerDiv * axis.zoomLevel;
    // The offset counts down from the top here. For -1 to 1 with 0.2 per division, type 0 and zoom
    // 0.5, offset 0 gives shift 0.5 and values 1 to 0; offset 1 gives shift -0.5 and values 0 to
    // -1.
    const float shift =
        (10.0f - 10.0f * axis.zoomLevel) * (axis.maxValue / spread - axis.zoomOffset) * axis.unitsPerDiv;
    const float type = static_cast<float>(axis.axisValuesType);
    // The top slot in divisions: 5 for type 0, minValue / unitsPerDiv + 10 for type 1.
    const float top = type * axis.minValue / axis.unitsPerDiv + 5.0f * (type + 1.0f);
    std::array<float, 11> values {};
    for (int i = 0; i <= 10; ++i)
        values[i] = (top - static_cast<float>(i)) * step + shift;
    return values;
}

std::array<std::string, 11> verticalLinearTexts(const LinearAxis& axis, const ZEVONumberUnitFormatter& formatter)
{
    const std::array<float, 11> values = verticalLinearValues(axis);
    std::array<std::string, 11> texts;
    if (std::fabs(axis.maxValue) == std::fabs(axis.minValue)) {
        float scale = 1.0f;
        const std::string unit = formatter.getUnitLabelAndScaleFactor(&scale, values[0]);
        for (int i = 0; i <= 10; ++i)
            texts[i] = fixed(static_cast<double>(values[i] * scale), 1) + unit;
    } else {
        for (int i = 0; i <= 10; ++i)
            texts[i] = formatter.formattedStringForValue(values[i]);
    }
    return texts;
}

namespace {

// Position along a logarithmic axis `extent` points long of a value, for
// the visible fraction `zoom` starting at `offset`.
double logPosition(float v, float minValue, float maxValue, double extent, float zoom, float offset)
{
    // For 10 to 1000 over 200 points, 100 lies at 100. At zoom 0.5 and offset 1 the first term
    // doubles to 200 and the second takes 200 away, so 100 moves to the start and 1000 to the end.
    // Values outside the visible part come out below 0 or beyond the extent; the callers drop
    // them.
    const double lo = std::log10(static_cast<double>(minValue));
    const double hi = std::log10(static_cast<double>(maxValue));
    return (std::log10(static_cast<double>(v)) - lo) * extent / ((hi - lo) * zoom)
        - (1.0 - zoom) * offset * extent / zoom;
}

// logPosition takes the logarithm of both ends and divides by their distance, so both must be
// positive and differ.
bool usableLogRange(float minValue, float maxValue) { return minValue > 0.0f && maxValue > minValue; }

void octavePlacements(const HorizontalLayout& layout, const std::array<TextSize, kSlotCount>& sizes, double y,
                      std::vector<Placement>& out)
{
    const double w = layout.width - 24.0;
    if (layout.octaveScale == 3) {
        static const double c[14] = {11, 12, 12, 11, 11, 12, 12, 12, 12, 10, 10, 10, 10, 10};
        const double pitch = 3.0 * w / 45.0;
        const double origin = 1.4 * w / 45.0;
        out.push_back({0, std::max(10.0, std::floor(origin - sizes[0].width / 2 + 12)), y});
        // Narrow axes keep every second slot, here the even ones.
        const bool all = w > 450.0;
        for (int slot = all ? 1 : 2; slot <= 14; slot += all ? 1 : 2)
            out.push_back({slot, std::floor(origin + slot * pitch - sizes[slot].width / 2 + c[slot - 1]), y});
        return;
    }
    static const double c[9] = {11, 10, 10, 10, 9, 9, 9, 9, 8};
    const bool third = layout.octaveScale == 2;
    const double pitch = third ? 3.0 * w / 31.0 : w / 10.0;
    const double origin = third ? 2.5 * w / 31.0 : w / 20.0;
    // Scales 1 and 2 start at slot 5, so slots 0 to 4 get no placement. The first label is held at
    // 10 or more, as centring a wide text could push it off the left edge.
    out.push_back({5, std::max(10.0, std::floor(origin - sizes[5].width / 2 + 11)), y});
    const bool all = w > 300.0;
    for (int slot = all ? 6 : 7; slot <= 14; slot += all ? 1 : 2) {
        const int k = slot - 5;
        // c starts at slot 6. With scale 1, w = 400 and a text 20 wide, slot 7 goes to 20 + 80 -
        // 10 + 10 = 100.
        out.push_back({slot, std::floor(origin + k * pitch - sizes[slot].width / 2 + c[slot - 6]), y});
    }
}

} // namespace

std::vector<Placement> horizontalPlacements(const HorizontalLayout& layout,
                                            const std::array<TextSize, kSlotCount>& sizes, TextSize zeroSize)
{
    std::vector<Placement> out;
    const double w = layout.width - 24.0;
    const bool octave = !layout.logScale && (layout.octaveScale == 1 || layout.octaveScale == 2);
    // The height must come from a slot in use: an empty one has height 0 and would put y on the
    // top edge.
    const double h = sizes[octave ? 5 : 0].height;
    const double y = std::floor(layout.height - 1.5 * h);

    if (layout.logScale) {
        if (!usableLogRange(layout.minValue, layout.maxValue))
            return out;
        const size_t n = std::min(layout.logValues.size(), static_cast<size_t>(kSlotCount));
        for (size_t i = 0; i < n; ++i) {
            const float v = layout.logValues[i];
            const double tw = sizes[i].width;
            const double c = (v >= 1.0f && v < 10.0f) ? 7.0 : 4.0;
            const double x = logPosition(v, layout.minValue, layout.maxValue, w, layout.zoomLevel, layout.zoomOffset)
                - std::floor(tw / 4 - c);
            // Only labels that fit whole are kept, which also removes values zoomed out of view.
            if (x > 10.0 && x + tw < layout.width - 6.0)
                out.push_back({static_cast<int>(i), x, y});
        }
        return out;
    }
    if (layout.octaveScale >= 1 && layout.octaveScale <= 3) {
        octavePlacements(layout, sizes, y, out);
        return out;
    }
    out.push_back({0, 10.0, y});
    // Wider axes show their inner labels even with showEndValuesOnly set.
    if (layout.showEndValuesOnly && w <= 300.0) {
        out.push_back({-1, std::floor(w / 2 - zeroSize.width / 2 + 8), y});
    } else {
        for (int k = 2; k <= 8; k += 2)
            out.push_back({k, std::floor(k * w / 10 - sizes[k].width / 2 + 8), y});
    }
    out.push_back({10, std::floor(w - sizes[10].width / 2 - 2), y});
    return out;
}

std::vector<Placement> verticalPlacements(const VerticalLayout& layout, const std::array<TextSize, kSlotCount>& sizes)
{
    std::vector<Placement> out;
    auto xFor = [&](int slot) { return std::floor(layout.width - sizes[slot].width - 8); };
    if (!layout.logScale) {
        // Slot 0 is at the top of the y-up frame: for height 324 it lies at 298, slot 5 at 148 and
        // slot 10 at -2.
        for (int i = 0; i <= 10; ++i)
            out.push_back({i, xFor(i), layout.height - 26 - std::floor(i * (layout.height - 24) / 10)});
        return out;
    }
    if (!usableLogRange(layout.minValue, layout.maxValue))
        return out;
    const double extent = layout.height - 27;
    // sizes has kSlotCount entries, so further values are ignored.
    const size_t n = std::min(layout.logValues.size(), static_cast<size_t>(kSlotCount));
    for (size_t i = 0; i < n; ++i) {
        const double th = sizes[i].height;
        const double y = logPosition(layout.logValues[i], layout.minValue, layout.maxValue, extent, layout.zoomLevel,
                                     layout.zoomOffset)
            - std::floor(th / 4 - 3);
        if (y > 10.0 && y + th < layout.height - 6.0)
            out.push_back({static_cast<int>(i), xFor(static_cast<int>(i)), y});
    }
    return out;
}

} // namespace ZEVOAxisLabels
