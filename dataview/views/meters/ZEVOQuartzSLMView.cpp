/*
 * Shows a sound level as large figures with small text lines under them. Setters store text; those
 * for the level, timer, weightings, quantity and colours also ask for a repaint, while the max,
 * peak and clip ones do not. paintEvent then asks fittedLevelPointSize for the figures' size and
 * pointOf for each line's place, and a line without a place is left out. The fitting uses pointOf
 * too, so moving the dB line also changes how large the figures may get. Text is drawn through
 * drawnText_, from which drawnText() reports the last paint.
 */
#include "ZEVOQuartzSLMView.h"

#include "UserDefaults.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>
#include <cstdio>

namespace {

// Alpha is dropped, so each colour is opaque. The background fill relies on this to cover every
// pixel of the widget.
QColor qColorOf(const tsl::Color& color)
{
    const std::array<double, 4> c = color.rgba();
    return QColor::fromRgbF(float(c[0]), float(c[1]), float(c[2]), 1.0f);
}

// Sizes are in points of the drawing, one pixel each, whatever the
// screen's resolution: the read-out's layout is fixed in those units.
QFont narrowFont(const std::string& family, double points)
{
    QFont font(QString::fromStdString(family));
    font.setStretch(QFont::SemiCondensed);
    font.setPixelSize(std::max(1, int(std::lround(points))));
    return font;
}

constexpr const char* kNarrowFamily = "Arial Narrow";
// Between the level figures and the line below them.
constexpr double kLevelGap = 4.0;

} // namespace

ZEVOQuartzSLMView::ZEVOQuartzSLMView(QWidget* parent) : QWidget(parent)
{
    const tsl::UserDefaults& defaults = tsl::UserDefaults::standard();
    fontName_ = defaults.stringForKey("FontName");
    textColor_ = qColorOf(tsl::colorForKey(defaults, "TextColorKey").value_or(tsl::Color::deviceRGB(0.0, 0.0, 0.0)));
    backgroundColor_ =
        qColorOf(tsl::colorForKey(defaults, "TextBackgroundColorKey").value_or(tsl::Color::deviceRGB(1.0, 1.0, 1.0)));
    textFont_ = narrowFont(kNarrowFamily, 18.0);
    // Each of these three setters rebuilds the description, so it passes through ", Flat, " and
    // ends as "Lp, Flat, Fast" after the third.
    setFreqWeightString("Flat");
    setTimeWeightString("Fast");
    setQuantityString("Lp");
    setSoundLevelQV(0.0f);
    // Qt no longer clears the widget before a paint, so paintEvent must fill the whole area first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ZEVOQuartzSLMView::setSoundLevelQV(float level)
{
    soundLevel_ = level;
    char text[64];
    std::snprintf(text, sizeof text, "%3.1f", double(level));
    if (soundLevelString_ != text)
        soundLevelString_ = text;
    update();
}

void ZEVOQuartzSLMView::setFreqWeightString(const std::string& text)
{
    freqWeightString_ = text;
    updateDescriptionString();
    update();
}

void ZEVOQuartzSLMView::setTimeWeightString(const std::string& text)
{
    timeWeightString_ = text;
    updateDescriptionString();
    update();
}

void ZEVOQuartzSLMView::setQuantityString(const std::string& text)
{
    quantityString_ = text;
    updateDescriptionString();
    update();
}

void ZEVOQuartzSLMView::setTimerString(const std::string& text)
{
    timerString_ = text;
    update();
}

// rfind from position 0 matches only a prefix, so "Leq (SPL)" drops the time weighting while
// "Leq10" keeps it. Text given to setDescriptionString lasts until the next call of this method.
void ZEVOQuartzSLMView::updateDescriptionString()
{
    descriptionString_ = quantityString_ + ", " + freqWeightString_;
    // Leq, also with its unit ("Leq (SPL)"), has no time weighting.
    if (quantityString_ != "Leq" && quantityString_.rfind("Leq (", 0) != 0)
        descriptionString_ += ", " + timeWeightString_;
}

void ZEVOQuartzSLMView::setMaxQuantityString(const std::string& text) { maxQuantityString_ = text; }

void ZEVOQuartzSLMView::setPeakQuantityString(const std::string& text) { peakQuantityString_ = text; }

void ZEVOQuartzSLMView::setDrawMaxValue(bool draw) { drawMaxValue_ = draw; }

void ZEVOQuartzSLMView::setDrawPeakValue(bool draw) { drawPeakValue_ = draw; }

void ZEVOQuartzSLMView::setShowClipText(bool show) { showClipText_ = show; }

void ZEVOQuartzSLMView::setShowClipRect(bool show) { showClipRect_ = show; }

void ZEVOQuartzSLMView::setTextColor(const tsl::Color& color)
{
    textColor_ = qColorOf(color);
    // The small lines go from the constructor's 18 pixels to 20, which also reduces the room
    // fittedLevelPointSize leaves for the figures.
    textFont_ = narrowFont(kNarrowFamily, 20.0);
    update();
}

void ZEVOQuartzSLMView::setBackgroundColor(const tsl::Color& color)
{
    backgroundColor_ = qColorOf(color);
    update();
}

double ZEVOQuartzSLMView::levelPointSize() const { return 0.36 * width(); }

// Starts from the width's size and lowers it for each limit the figures would break: the dB line
// below, the top edge and the left edge. Each limit is solved directly for the size, so no trial
// fonts are needed.
double ZEVOQuartzSLMView::fittedLevelPointSize(const QString& level) const
{
    // The figures' ink grows in proportion to their size: measured at one
    // size, the largest that fits follows by division.
    constexpr double reference = 100.0;
    const QFont font = narrowFont(kNarrowFamily, reference);
    const QFontMetricsF metrics(font, this);
    const QRectF ink = metrics.tightBoundingRect(level);
    // The ink's top and bottom below the view's top, per point: the text
    // box starts a share of its height above the offset from the top.
    const double baseline = metrics.ascent() - (1.0 - levelStringHeightScale_) * metrics.height();
    // Ink positions count from the baseline, negative upwards. An ascent of 90, a height of 115
    // and an ink top of -72 give a baseline of 90 - 34.5 = 55.5 and a top of -0.165: each pixel of
    // size lifts the ink 0.165 above the offset.
    const double top = (baseline + ink.top()) / reference;
    const double bottom = (baseline + ink.bottom()) / reference;
    double size = levelPointSize();
    // Clear of the dB reference line below them, with a gap.
    if (const std::optional<QPointF> below = pointOf(Line::DBReference)) {
        const QFontMetricsF lineMetrics(textFont_, this);
        // In a view 200 high, a descent of 4 and capitals 13 high give 200 - 88 - 4 - 13 - 4 = 91.
        // With a bottom of 0.555 the size is then at most (91 - 10) / 0.555, about 146.
        const double lineTop = height() - below->y() - lineMetrics.descent() - lineMetrics.capHeight() - kLevelGap;
        if (bottom > 0.0)
            size = std::min(size, (lineTop - levelStringOffsetFromTop_) / bottom);
    }
    // Inside the view at its top and its left.
    if (top < 0.0)
        size = std::min(size, (levelStringOffsetFromTop_ - 1.0) / -top);
    // The advance ends at the right offset, and the ink reaches this far leftwards from there. At
    // width 368 and a reach of 200 the limit is (368 - 12 - 2) * 100 / 200 = 177.
    if (const double reach = metrics.horizontalAdvance(level) - ink.left(); reach > 0.0)
        size = std::min(size, (width() - levelStringOffsetFromRight_ - 2.0) * reference / reach);
    // A very small view can make the limits zero or negative; the size stays at least 1.
    return std::max(1.0, size);
}

std::optional<QPointF> ZEVOQuartzSLMView::pointOf(Line line) const
{
    // A line needs both its flag and a text. Max and peak share one row; without the max, the
    // peak's label moves from x 126 to 10.
    const bool max = drawMaxValue_ && maxQuantityString_;
    const bool peak = drawPeakValue_ && peakQuantityString_;
    switch (line) {
    case Line::MaxLabel: return max ? std::optional<QPointF>(QPointF(10, 62)) : std::nullopt;
    case Line::Max: return max ? std::optional<QPointF>(QPointF(60, 62)) : std::nullopt;
    case Line::PeakLabel:
        if (!peak)
            return std::nullopt;
        return max ? QPointF(126, 62) : QPointF(10, 62);
    case Line::Peak:
        if (!peak)
            return std::nullopt;
        return max ? QPointF(176, 62) : QPointF(60, 62);
    case Line::QuantityLabel: return QPointF(10, 36);
    case Line::Quantity: return QPointF(126, 36);
    case Line::TimerLabel: return QPointF(10, 10);
    case Line::Timer: return QPointF(126, 10);
    case Line::DBReference: return QPointF(160, 88);
    }
    return std::nullopt;
}

void ZEVOQuartzSLMView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    drawnText_.start();
    const double w = width();
    const double h = height();
    painter.fillRect(QRectF(0, 0, w, h), backgroundColor_);

    const QString level = QString::fromStdString(soundLevelString_);
    const QFont levelFont = narrowFont(kNarrowFamily, fittedLevelPointSize(level));
    const QFontMetricsF levelMetrics(levelFont, this);
    strSize_ = QSizeF(levelMetrics.horizontalAdvance(level), levelMetrics.height());
    painter.setPen(textColor_);
    painter.setFont(levelFont);
    // The figures hang from the top-right corner; y is the baseline, from
    // the top in Qt's coordinates.
    const double x = w - strSize_.width() - levelStringOffsetFromRight_;
    // The same shift as the baseline in fittedLevelPointSize; the two must change together, or the
    // fitted size no longer matches where the figures are drawn.
    const double top = levelStringOffsetFromTop_ - (1.0 - levelStringHeightScale_) * strSize_.height();
    drawnText_.drawText(painter, QPointF(x, top + levelMetrics.ascent()), level);

    painter.setFont(textFont_);
    const QFontMetricsF metrics(textFont_, this);
    // Points are from the bottom-left corner, as the text's baseline.
    const auto draw = [&](Line line, const std::string& text) {
        if (const std::optional<QPointF> p = pointOf(line))
            drawnText_.drawText(painter, QPointF(p->x(), h - p->y() - metrics.descent()), QString::fromStdString(text));
    };
    // Guards the dereference of the optional; the draw flag is tested in pointOf.
    if (maxQuantityString_) {
        draw(Line::MaxLabel, "Max:");
        draw(Line::Max, *maxQuantityString_);
    }
    if (peakQuantityString_) {
        draw(Line::PeakLabel, "Peak:");
        draw(Line::Peak, *peakQuantityString_);
    }
    draw(Line::QuantityLabel, "Quantity:");
    draw(Line::Quantity, descriptionString_);
    draw(Line::TimerLabel, "Elapsed Time:");
    draw(Line::Timer, timerString_);
    draw(Line::DBReference, dBReferenceString_);

    // Comes last because the pen turns red and stays so for the rest of the paint.
    if (showClipText_ || showClipRect_) {
        painter.setPen(QColor(Qt::red));
        if (showClipRect_)
            painter.drawRect(QRectF(1, 1, w - 2, h - 2));
        if (showClipText_) {
            QFont clip(QStringLiteral("Helvetica"));
            clip.setPixelSize(12);
            painter.setFont(clip);
            const QFontMetricsF clipMetrics(clip, this);
            const QString text = QStringLiteral("Clip");
            drawnText_.drawText(
                painter, QPointF(w - clipMetrics.horizontalAdvance(text) - 10, h - 8 - clipMetrics.descent()), text);
        }
    }
    drawnText_.finish();
}

ZEVODrawnTextReport ZEVOQuartzSLMView::drawnText() const { return {drawnText_.items(), QRectF(rect()), false}; }
