/*
 * Keeps the range, zoom and look that the axis views share, and provides the frame in which
 * subclasses draw. Setters that change the scale raise a flag; a subclass's drawAxis clears it and
 * rebuilds the label strings before placing them. Painting on screen and drawing onto a page both
 * end in the virtual drawAxis. The text helpers measure with the painter's current font, so that
 * font has to be set before drawAxis runs.
 */
#include "ZEVOQuartzAxis.h"

#include "UserDefaults.h"
#include "ZEVOBoxView.h"
#include "ZEVOPlotDefaults.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The small system size: eleven thirteenths of the application's.
QFont smallSystemFont()
{
    QFont font = QApplication::font();
    // The size is -1 when the font was set in pixels, and such a font is kept as it is. 13 points
    // give 11; 9 would give 7.6 and is held at 8.
    if (font.pointSizeF() > 0.0)
        font.setPointSizeF(std::max(8.0, font.pointSizeF() * 11.0 / 13.0));
    return font;
}

} // namespace

ZEVOQuartzAxis::ZEVOQuartzAxis(QWidget* parent) : QWidget(parent), axisFont_(smallSystemFont())
{
    valueFormatter_.setPrecision(1);
    QWidget::setFont(axisFont_);
}

void ZEVOQuartzAxis::applyUserDefaults()
{
    // Without a stored colour this becomes an invalid QColor, which turns the background fill off;
    // a missing text colour leaves the current one in place.
    textBackgroundColor_ = ZEVODefaultColor("TextBackgroundColorKey").value_or(QColor());
    if (const std::optional<QColor> text = ZEVODefaultColor("TextColorKey"))
        setTextColor(*text);
    setFont(ZEVOBoxView::fontFromDefaults(axisFont_, "FontName", "FontSize"));
}

void ZEVOQuartzAxis::setFont(const QFont& font)
{
    axisFont_ = font;
    QWidget::setFont(font);
    update();
}

void ZEVOQuartzAxis::setTextColor(const QColor& color)
{
    textColor_ = color;
    update();
}

void ZEVOQuartzAxis::setAxisType(unsigned type)
{
    if (type > NoAxis)
        return;
    axisType_ = type;
    if (type == Vertical)
        valueFormatter_.setPrecision(std::int64_t(axisValuesPrecision_));
    else if (type == Horizontal)
        valueFormatter_.setPrecision(logScale_ ? 0 : std::int64_t(axisValuesPrecision_));
    // NoAxis stops here, so a title and labels set earlier survive it.
    if (type == NoAxis)
        return;
    if (axisTitleString_.isEmpty())
        axisTitleString_ = QStringLiteral("Axis");
    // Placeholders until labels are built; calling this again overwrites whatever these slots
    // hold.
    for (std::size_t slot = 0; slot <= 10; ++slot)
        axisValueStrings_[slot] = QStringLiteral("0");
}

void ZEVOQuartzAxis::setAxisValuesPrecision(std::size_t precision)
{
    axisValuesPrecision_ = std::min<std::size_t>(precision, 6);
    valueFormatter_.setPrecision(std::int64_t(axisValuesPrecision_));
}

void ZEVOQuartzAxis::setZoomLevel(float zoom, float offset)
{
    zoomLevel_ = zoom;
    zoomOffset_ = offset;
    shouldUpdateAxisValues_ = true;
    update();
}

// A range from 20 down to -80 has a spread of 100 and 10 units a division.
void ZEVOQuartzAxis::setMaxAxisValue(float maxValue, float minValue)
{
    maxAxisValue_ = maxValue;
    minAxisValue_ = minValue;
    axisValuesSpread_ = maxValue - minValue;
    setUnitsPerDiv(axisValuesSpread_ * 0.1f);
}

void ZEVOQuartzAxis::setMaxAxisValueWithUnitsPerDiv(float maxValue, float unitsPerDivision)
{
    maxAxisValue_ = maxValue;
    // Here the spread is the ratio of top to bottom, not their difference: a top of 1000 with 0.3
    // decades a division gives a bottom of 1 and a spread of 1000.
    if (logScale_) {
        minAxisValue_ = static_cast<float>(maxValue * std::pow(10.0, -10.0 * unitsPerDivision));
        axisValuesSpread_ = static_cast<float>(std::pow(10.0, 10.0 * unitsPerDivision));
    } else {
        minAxisValue_ = maxValue - 10.0f * unitsPerDivision;
        axisValuesSpread_ = maxValue - minAxisValue_;
    }
    setUnitsPerDiv(unitsPerDivision);
}

// Only flags the labels. Unlike setZoomLevel it requests no repaint, so the change shows at the
// next one.
void ZEVOQuartzAxis::setUnitsPerDiv(float units)
{
    unitsPerDiv_ = units;
    shouldUpdateAxisValues_ = true;
}

void ZEVOQuartzAxis::setShouldDrawAxisValues(bool draw)
{
    shouldDrawAxisValues_ = draw;
    shouldUpdateAxisValues_ = true;
}

void ZEVOQuartzAxis::setAxisTitleString(const QString& title)
{
    // A null string is ignored, but an empty one is accepted and blanks the title.
    if (title.isNull())
        return;
    std::unique_lock<std::mutex> lock(axisLock_, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    axisTitleString_ = title;
    update();
}

void ZEVOQuartzAxis::setAxisValueString(std::size_t slot, const QString& text)
{
    if (slot < kSlotCount)
        axisValueStrings_[slot] = text;
}

void ZEVOQuartzAxis::updateAxisValuesStrings(float) {}

void ZEVOQuartzAxis::drawAxis(QPainter& painter, double w, double h, bool onScreen)
{
    if (onScreen && textBackgroundColor_.isValid())
        painter.fillRect(QRectF(0, 0, w, h), textBackgroundColor_);
}

void ZEVOQuartzAxis::drawTitle(QPainter&, double, double) {}

void ZEVOQuartzAxis::drawAxisValues(QPainter&, double, double) {}

void ZEVOQuartzAxis::paintEvent(QPaintEvent*)
{
    std::unique_lock<std::mutex> lock(axisLock_, std::try_to_lock);
    // Busy: this frame is skipped, the next one draws.
    if (!lock.owns_lock())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(axisFont_);
    drawAxis(painter, width(), height(), true);
}

void ZEVOQuartzAxis::drawPageForm(QPainter& painter, const QRectF& target)
{
    painter.save();
    if (ZEVOBoxView::mapWidgetOnto(painter, *this, target)) {
        // The page's painter arrives with its own font, and label positions depend on the measured
        // text.
        painter.setFont(axisFont_);
        drawAxis(painter, width(), height(), false);
    }
    painter.restore();
}

QSizeF ZEVOQuartzAxis::textSize(const QPainter& painter, const QString& text) const
{
    const QFontMetricsF metrics(painter.font(), painter.device());
    return {metrics.horizontalAdvance(text), metrics.height()};
}

void ZEVOQuartzAxis::drawTextAt(QPainter& painter, double areaHeight, double x, double y, const QString& text) const
{
    const QFontMetricsF metrics(painter.font(), painter.device());
    // The box's bottom at y above the area's bottom: its top, counted down.
    const double top = areaHeight - y - metrics.height();
    painter.drawText(QPointF(x, top + metrics.ascent()), text);
}

QColor ZEVOQuartzAxis::drawnTextColor() const
{
    return textColor_.isValid() ? textColor_ : palette().color(QPalette::WindowText);
}
