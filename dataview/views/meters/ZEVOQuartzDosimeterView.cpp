/*
 * Turns dose readings into text and paints them. The setters for the dose and the average format
 * the value once, keep the string and ask for a repaint, so paintEvent only places stored strings.
 * The dose is right-aligned at a size that follows the view's width, while the small lines stand
 * at fixed points from the bottom-left corner. Colours, offsets and the small font are the base's
 * fields; its own paintEvent is not called.
 */
#include "ZEVOQuartzDosimeterView.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

QFont doseFont(double points)
{
    QFont font(QStringLiteral("Arial Narrow"));
    font.setStretch(QFont::SemiCondensed);
    // Qt accepts only pixel sizes above 0, so a view of no width still gets 1. A width of 368
    // gives 0.25 * 368 = 92.
    font.setPixelSize(std::max(1, int(std::lround(points))));
    return font;
}

} // namespace

ZEVOQuartzDosimeterView::ZEVOQuartzDosimeterView(QWidget* parent) : ZEVOQuartzSLMView(parent)
{
    // The base constructor has already set Flat and Fast; these two calls replace them.
    setFreqWeightString("A");
    setTimeWeightString("Slow");
    setNoiseDose(0.0f);
    setTimeWeightedAverage(0.0f);
    setTimerString(" 0h  0m 0.00s");
}

void ZEVOQuartzDosimeterView::setNoiseDose(float dose)
{
    noiseDose_ = dose;
    char text[64];
    std::snprintf(text, sizeof text, "%3.2f %%", double(dose));
    noiseDoseString_ = text;
    update();
}

void ZEVOQuartzDosimeterView::setTimeWeightedAverage(float level)
{
    timeWeightedAverage_ = level;
    char text[64];
    std::snprintf(text, sizeof text, "%3.1f dB", double(level));
    timeWeightedAverageString_ = text;
    update();
}

void ZEVOQuartzDosimeterView::setLossesString(const std::string& text)
{
    if (lossesString_ == text)
        return;
    lossesString_ = text;
    update();
}

QPointF ZEVOQuartzDosimeterView::pointOf(Line line)
{
    switch (line) {
    case Line::TWALabel: return {10, 64};
    case Line::TWA: return {120, 64};
    case Line::TimerLabel: return {10, 36};
    case Line::Timer: return {120, 36};
    case Line::Losses: return {10, 10};
    }
    return {};
}

void ZEVOQuartzDosimeterView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const double w = width();
    const double h = height();
    painter.fillRect(QRectF(0, 0, w, h), backgroundColor_);

    const QString dose = QString::fromStdString(noiseDoseString_);
    const QFont font = doseFont(dosePointSize());
    const QFontMetricsF doseMetrics(font, this);
    strSize_ = QSizeF(doseMetrics.horizontalAdvance(dose), doseMetrics.height());
    painter.setPen(textColor_);
    painter.setFont(font);
    // The figures hang from the top-right corner; y is the baseline, from
    // the top in Qt's coordinates.
    const double x = w - strSize_.width() - levelStringOffsetFromRight_;
    // With the initial scale of 0.7 and a text 100 high, the box starts at 10 - 0.3 * 100 = -20,
    // above the view's edge, which takes up blank space over the digits.
    const double top = levelStringOffsetFromTop_ - (1.0 - levelStringHeightScale_) * strSize_.height();
    painter.drawText(QPointF(x, top + doseMetrics.ascent()), dose);

    painter.setFont(textFont_);
    const QFontMetricsF metrics(textFont_, this);
    const auto draw = [&](Line line, const std::string& text) {
        const QPointF p = pointOf(line);
        // The bottom of the descenders lands on the point: in a view 200 high, y 36 and a descent
        // of 4 put the baseline at 160.
        painter.drawText(QPointF(p.x(), h - p.y() - metrics.descent()), QString::fromStdString(text));
    };
    draw(Line::TWALabel, "TWA:");
    draw(Line::TWA, timeWeightedAverageString_);
    draw(Line::TimerLabel, "Elapsed Time:");
    draw(Line::Timer, timerString());
    if (!lossesString_.empty())
        draw(Line::Losses, "Lost: " + lossesString_);
}
