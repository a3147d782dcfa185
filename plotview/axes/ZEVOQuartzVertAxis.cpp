/*
 * Builds eleven labels from the top of the range downwards and draws them right-aligned beside a
 * title turned on its side. Slot 0 is the highest visible value and slot 10 the lowest. Labels and
 * title are laid out over the frame's height plus labelAreaBelow_, so both use the same extended
 * area.
 */
#include "ZEVOQuartzVertAxis.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>
#include <string>

ZEVOQuartzVertAxis::ZEVOQuartzVertAxis(QWidget* parent) : ZEVOQuartzAxis(parent)
{
    setAxisType(Vertical);
    setAxisValuesType(1);
}

void ZEVOQuartzVertAxis::setMaxAxisValue(float maxValue, float minValue)
{
    ZEVOQuartzAxis::setMaxAxisValue(maxValue, minValue);
    // Replaces the linear units with decades a division: 1 to 1000 gives 0.3. The scale has to be
    // logarithmic before the range is set, since switching it later does not recompute this.
    if (logScale())
        setUnitsPerDiv(static_cast<float>(std::log10(double(maxValue) / double(minValue)) * 0.1));
}

void ZEVOQuartzVertAxis::updateAxisValuesStrings(float)
{
    const float u = unitsPerDiv();
    const float z = zoomLevel();
    const float o = zoomOffset();
    const float step = u * z;
    const float max = maxAxisValue();
    const float min = minAxisValue();
    if (logScale()) {
        // Each label is the one above times r. With a top of 1000, 0.3 decades a division and zoom
        // 1, they run 1000, 501, 251 and so on down to 1. The zoom must be above 0, as it divides
        // the exponent.
        const auto r = static_cast<float>(std::pow(10.0, -double(step)));
        float value = static_cast<float>(max * std::pow(double(r), (1.0 - z) * 10.0 * o / z));
        for (std::size_t k = 0; k <= 10; ++k) {
            axisValueStrings_[k] = QString::fromStdString(valueFormatter_.formattedStringForValue(value));
            value *= r;
        }
        return;
    }
    const auto type = static_cast<float>(axisValuesType());
    // The offset counts from the top of the range. For 20 to -80 at zoom 0.5, offset 0 shows 20 to
    // -30 and offset 0.5 shows -5 to -55.
    const auto shift = static_cast<float>((10.0 - 10.0 * double(z)) * (max / axisValuesSpread() - o) * u);
    // Type 1 counts up from the range's bottom; type 0 gives 5, which centres the unzoomed labels
    // on zero.
    const float t = (type + 1.0f) * 5.0f + type * min / u;
    const auto value = [&](std::size_t k) { return (t - static_cast<float>(k)) * step + shift; };
    // A range symmetric about zero shares one unit, picked from the top label.
    if (std::fabs(max) == std::fabs(min)) {
        float scale = 1.0f;
        const std::string label = valueFormatter_.getUnitLabelAndScaleFactor(&scale, value(0));
        for (std::size_t k = 0; k <= 10; ++k)
            axisValueStrings_[k] = QString::asprintf("%1.1f", double(value(k) * scale)) + QString::fromStdString(label);
        return;
    }
    for (std::size_t k = 0; k <= 10; ++k)
        axisValueStrings_[k] = QString::fromStdString(valueFormatter_.stringForValue(value(k), 4)).trimmed();
}

std::vector<ZEVOQuartzVertAxis::LabelPlace> ZEVOQuartzVertAxis::labelPlaces(double h, double slot0Height)
{
    // Centres slot 0 eleven points below the top. With a height of 127 and text 14 high, the boxes
    // start at 109 for slot 0, 59 for slot 5 and 11 for slot 10.
    const auto a = static_cast<float>(slot0Height / 2.0 + 11.0);
    std::vector<LabelPlace> places {{0, h - a}};
    if (h > 120.0)
        for (std::size_t k = 1; k <= 9; ++k)
            places.push_back({k, h - std::floor(double(k) * (h - 27.0) * 0.1) - a});
    places.push_back({10, h - std::floor(h - 27.0) - a + 2.0});
    return places;
}

void ZEVOQuartzVertAxis::drawAxis(QPainter& painter, double w, double h, bool)
{
    // The base class's drawAxis is not called, so no background is filled here.
    painter.setPen(drawnTextColor());
    if (shouldDrawAxisValues()) {
        if (shouldUpdateAxisValues()) {
            setShouldUpdateAxisValues(false);
            updateAxisValuesStrings(static_cast<float>(w));
        }
        drawAxisValues(painter, w, h);
    }
    drawTitle(painter, w, h);
}

void ZEVOQuartzVertAxis::drawAxisValues(QPainter& painter, double w, double h)
{
    strSize_ = textSize(painter, axisValueStrings_[0]);
    // Places are computed in the extended area and then lowered by the same amount into the
    // frame's own coordinates.
    for (const LabelPlace& place : labelPlaces(h + labelAreaBelow_, strSize_.height())) {
        const QString& text = axisValueStrings_[place.slot];
        const double x = std::floor(w - 4.0 - textSize(painter, text).width()) + 2.0;
        drawTextAt(painter, h, x, place.y - labelAreaBelow_, text);
    }
}

void ZEVOQuartzVertAxis::drawTitle(QPainter& painter, double, double frameHeight)
{
    const double h = frameHeight + labelAreaBelow_;
    strSize_ = textSize(painter, axisTitleString());
    painter.save();
    // Reads from bottom to top, centred on the axis's height, against its
    // left edge: the quarter turn is upwards in the widget's y-down frame.
    painter.translate(strSize_.height(), h / 2.0);
    painter.rotate(-90.0);
    const QFontMetricsF metrics(painter.font(), painter.device());
    // After the turn, a y of minus the text height falls on the widget's left edge.
    painter.drawText(QPointF(-strSize_.width() / 2.0, -strSize_.height() + metrics.ascent()), axisTitleString());
    painter.restore();
}
