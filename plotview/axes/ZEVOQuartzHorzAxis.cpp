/*
 * Chooses the labels under the plot and works out where each one stands. A draw first rebuilds the
 * strings if needed, then measures them, and labelPlaces turns the widths into left edges for the
 * scale in use. On a logarithmic scale the chosen values are kept in logFrequencyValues_, whose
 * index is also the slot number, so strings and places must come from the same list. Band labels
 * are left untouched by the rebuild.
 */
#include "ZEVOQuartzHorzAxis.h"

#include <QPainter>

#include <array>
#include <cmath>
#include <string>

namespace {

// Relative, so it allows the same share of error at 20 as at 20000.
constexpr double kValueTolerance = 1e-5;

QString fixed(double value, std::size_t decimals)
{
    return QString::asprintf("%1.*f", static_cast<int>(decimals), value);
}

} // namespace

ZEVOQuartzHorzAxis::ZEVOQuartzHorzAxis(QWidget* parent) : ZEVOQuartzAxis(parent) { setAxisType(Horizontal); }

void ZEVOQuartzHorzAxis::setLogScale(bool on)
{
    ZEVOQuartzAxis::setLogScale(on);
    // Logarithmic values from 1 upwards are whole numbers, so they need no decimals; going back to
    // linear restores the chosen precision.
    valueFormatter_.setPrecision(on ? 0 : std::int64_t(axisValuesPrecision()));
}

void ZEVOQuartzHorzAxis::setLogFrequencyValues(float width)
{
    const float min = minAxisValue();
    const float max = maxAxisValue();
    // Not provided for below or at 0: the powers of ten would never pass it.
    if (!(min > 0.0f) || !std::isfinite(min) || !std::isfinite(max))
        return;
    // Finds the power of ten just below the range's bottom by dividing down from 1000. For a
    // bottom of 20 it passes 100 and stops at 10, which makes the first decade label 100.
    float d = 1000.0f;
    while (!(d < min))
        d = static_cast<float>(d / 10.0);
    smallestVisibleDecade_ = 10.0f * d;

    // 1, 2, 5, 10, 20, 50, …: ×2, ×2.5, ×2.
    constexpr std::array<double, 3> steps = {2.0, 2.5, 2.0};
    std::size_t step = 0;
    double v = d;
    // The powers of ten come out of single-precision divisions, a hair off
    // their values: the range's own ends count as inside it.
    const double low = double(min) * (1.0 - kValueTolerance);
    const double high = double(max) * (1.0 + kValueTolerance);
    // Steps up to the first value in the range. The step index carries on into the next loop, so
    // the 1-2-5 sequence is not broken: from 10 with a bottom of 20 it stops at 20, and the next
    // factor is 2.5.
    while (v < low) {
        v *= steps[step];
        step = (step + 1) % steps.size();
    }
    std::vector<float> values;
    // Collects up to 16 values, one more than there are slots, so that a count of 16 tells the
    // test below that they do not fit.
    while (!(high < v) && values.size() <= kSlotCount) {
        values.push_back(static_cast<float>(v));
        v *= steps[step];
        step = (step + 1) % steps.size();
    }
    const std::size_t n = values.size();
    // A range of 20 to 20000 has ten values. At a width of 250 each has 25 points and they stay;
    // at 240 each has 24, and only 100, 1000 and 10000 are left. A decade equal to the range's top
    // is not included.
    if (n >= 16 || (n > 0 && width / static_cast<float>(n) < kPointsPerLogLabel)) {
        values.clear();
        for (double decade = smallestVisibleDecade_;
             double(max) * (1.0 - kValueTolerance) > decade && values.size() < kSlotCount; decade *= 10.0)
            values.push_back(static_cast<float>(decade));
    }
    logFrequencyValues_ = std::move(values);
}

void ZEVOQuartzHorzAxis::updateAxisValuesStrings(float width)
{
    if (logScale()) {
        setLogFrequencyValues(width);
        for (std::size_t i = 0; i < logFrequencyValues_.size() && i < kSlotCount; ++i) {
            const float v = logFrequencyValues_[i];
            // The limits lie a little under 1 and 0.1 so that a value slightly off from rounding
            // still gets the right number of decimals. 0.5 is written with one, 0.05 with two.
            if (v > 0.9f)
                axisValueStrings_[i] = QString::fromStdString(valueFormatter_.formattedStringForValue(v));
            else if (v > 0.09f)
                axisValueStrings_[i] = QString::asprintf("%1.1f", double(v));
            else
                axisValueStrings_[i] = QString::asprintf("%1.2f", double(v));
        }
        return;
    }
    if (octaveScale_ != NoBands)
        return;
    const float u = unitsPerDiv();
    const float z = zoomLevel();
    const float step = u * z;
    // Moves the labels to the visible window. For 0 to 1000 with 100 a division, zoom 0.5 and
    // offset 0.5, the step is 50 and the shift 250, so the labels run from 250 to 750.
    const auto shift = static_cast<float>((10.0 - 10.0 * double(z)) * u * zoomOffset());
    const float min = minAxisValue();
    float scale = 1.0f;
    // The rightmost value picks the unit and scale for the whole axis, so the labels stay
    // comparable with one another.
    const std::string label = valueFormatter_.getUnitLabelAndScaleFactor(&scale, min + 10.0f * step + shift);
    // Only even slots are filled, as the linear layout draws no others.
    for (std::size_t i = 0; i <= 10; i += 2) {
        const float value = (static_cast<float>(i) * step + min + shift) * scale;
        axisValueStrings_[i] = fixed(value, axisValuesPrecision()) + QString::fromStdString(label);
    }
}

std::vector<ZEVOQuartzHorzAxis::LabelPlace> ZEVOQuartzHorzAxis::labelPlaces(double w,
                                                                            const std::vector<double>& widths) const
{
    const auto width = [&](std::size_t slot) { return slot < widths.size() ? widths[slot] : 0.0; };
    const double L = w - 24.0;
    const bool wide = L > 300.0;
    std::vector<LabelPlace> places;
    if (logScale()) {
        const double min = minAxisValue(), max = maxAxisValue();
        const double z = zoomLevel(), o = zoomOffset();
        // The logarithms need a positive, rising range, and the position is divided by the zoom.
        // Zoom starts at 0, so no logarithmic label is placed until setZoomLevel has been called.
        if (!(min > 0.0) || !(max > min) || !(z > 0.0))
            return places;
        const double span = std::log10(max) - std::log10(min);
        for (std::size_t i = 0; i < logFrequencyValues_.size() && i < kSlotCount; ++i) {
            const double f = logFrequencyValues_[i];
            const double lw = width(i);
            const double p = (std::log10(f) - std::log10(min)) * ((L - 4.0) / span) / z - (1.0 - z) * (o * L / z);
            const double x = f >= 0.9 && f < 10.0 ? p - std::floor(lw / 4.0 - 11.0) : p - std::floor(lw / 4.0 - 9.0);
            // Labels that would start too near the left edge or run past the right one are
            // dropped, including those zoomed out of view.
            if (x > 10.0 && x + lw < w)
                places.push_back({i, x});
        }
        return places;
    }
    if (octaveScale_ == OctaveBands) {
        // Ten bands, each a tenth of the length, with labels centred on the band's middle plus a
        // small correction per slot. With a length of 400 and a label 20 wide, slot 3 stands at
        // 120 + 20 - 10 + 15 = 145.
        const double a = 0.1 * L, b = 0.05 * L;
        places.push_back({0, std::max(10.0, std::floor(b - width(0) / 2.0 + 17.0))});
        if (wide) {
            constexpr std::array<double, 8> c = {16, 15, 15, 15, 13, 13, 13, 13};
            for (std::size_t i = 1; i <= 8; ++i)
                places.push_back({i, std::floor(double(i) * a + b - width(i) / 2.0 + c[i - 1])});
            places.push_back({9, std::floor(9.0 * a + b - width(9) / 2.0 + 10.0)});
        } else {
            // Narrow: every other band, the first not among them.
            places.clear();
            constexpr std::array<std::size_t, 5> drawn = {1, 3, 5, 7, 9};
            constexpr std::array<double, 5> c = {16, 15, 12, 13, 10};
            for (std::size_t k = 0; k < drawn.size(); ++k) {
                const std::size_t i = drawn[k];
                places.push_back({i, std::floor(double(i) * a + b - width(i) / 2.0 + c[k])});
            }
        }
        return places;
    }
    if (octaveScale_ == ThirdOctaveBands) {
        // There are 31 bands and every third one is labelled, starting at the middle of the third
        // band. With a length of 620 the labels are 60 apart and the first is centred near 50.
        // Here the narrow form keeps slot 0.
        const double c3 = 3.0 * L / 31.0, d = 2.5 * L / 31.0;
        places.push_back({0, std::max(10.0, std::floor(d - width(0) / 2.0 + 16.0))});
        if (wide) {
            constexpr std::array<double, 9> c = {16, 15, 16, 15, 13, 13, 12, 12, 11};
            for (std::size_t i = 1; i <= 9; ++i)
                places.push_back({i, std::floor(double(i) * c3 + d - width(i) / 2.0 + c[i - 1])});
        } else {
            constexpr std::array<std::size_t, 4> drawn = {2, 4, 6, 8};
            constexpr std::array<double, 4> c = {15, 14, 13, 12};
            for (std::size_t k = 0; k < drawn.size(); ++k) {
                const std::size_t i = drawn[k];
                places.push_back({i, std::floor(double(i) * c3 + d - width(i) / 2.0 + c[k])});
            }
        }
        return places;
    }
    // Slot 0 is centred 18 points from the left edge and slot 10 as far from the right one. The
    // end-values setting matters only when the axis is narrow.
    places.push_back({0, std::max(0.0, std::floor(18.0 - width(0) / 2.0))});
    if (!(showEndValuesOnly() && !wide)) {
        for (std::size_t i = 2; i <= 8; i += 2)
            places.push_back({i, std::floor(double(i) * (L - 4.0) * 0.1 - width(i) / 2.0 + (i == 2 ? 16.0 : 14.0))});
    }
    places.push_back({10, std::floor(L + 6.0 - width(10) / 2.0)});
    return places;
}

void ZEVOQuartzHorzAxis::drawAxis(QPainter& painter, double w, double h, bool onScreen)
{
    ZEVOQuartzAxis::drawAxis(painter, w, h, onScreen);
    painter.setPen(drawnTextColor());
    if (shouldDrawAxisValues()) {
        // Logarithmic labels are rebuilt on every draw because their choice depends on the width,
        // and a resize raises no flag.
        if (shouldUpdateAxisValues() || logScale()) {
            setShouldUpdateAxisValues(false);
            updateAxisValuesStrings(static_cast<float>(w));
        }
        drawAxisValues(painter, w, h);
    }
    drawTitle(painter, w, h);
}

void ZEVOQuartzHorzAxis::drawAxisValues(QPainter& painter, double w, double h)
{
    std::vector<double> widths(kSlotCount);
    for (std::size_t i = 0; i < kSlotCount; ++i)
        widths[i] = textSize(painter, axisValueStrings_[i]).width();
    strSize_ = textSize(painter, axisValueStrings_[0]);
    // Puts the top of the labels one to two points below the axis's upper edge.
    const double y = std::floor(h - strSize_.height()) - 1.0;
    for (const LabelPlace& place : labelPlaces(w, widths))
        drawTextAt(painter, h, place.x, y, axisValueStrings_[place.slot]);
    const double L = w - 24.0;
    if (!logScale() && octaveScale() == NoBands && showEndValuesOnly() && L <= 300.0) {
        // A narrow axis showing its ends only marks its centre.
        const QString centre = QStringLiteral("0.0");
        const double cw = textSize(painter, centre).width();
        drawTextAt(painter, h, std::floor(5.0 * (L - 4.0) * 0.1 - cw / 2.0 + 14.0), y, centre);
    }
}

void ZEVOQuartzHorzAxis::drawTitle(QPainter& painter, double w, double h)
{
    // Runs after the labels, so strSize() reports the title's size once a draw is done.
    strSize_ = textSize(painter, axisTitleString());
    drawTextAt(painter, h, std::floor((w - strSize_.width()) / 2.0) - 2.0, 2.0, axisTitleString());
}
