/*
 * Paints an axis strip from cached label texts and a title. Setters store values and raise flags;
 * the next drawRect rebuilds the flagged texts, has them placed by ZEVOAxisLabels and draws them.
 * Labels come before the title, because drawAxisValues leaves in leftmostLabel_ the space that
 * drawVertTitle may use. A new title waits as pending text until a paint takes it over under
 * axisLock_, which does not cover the label slots in the setters.
 */
#include "ZEVOQuartzAxisView.h"

#include "ZEVOAxisLabels.h"

#include "TryLock.h"
#include "UserDefaults.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Between a vertical axis's title and its widest label.
constexpr double kTitleGap = 3.0;
// Of the 8 points right of a vertical axis's labels, what wide labels may
// take.
constexpr double kLabelMarginGiven = 6.0;

QColor qColor(const tsl::Color& color)
{
    const std::array<double, 4> c = color.rgba();
    return QColor::fromRgbF(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]),
                            static_cast<float>(c[3]));
}

tsl::Color preferenceColor(const tsl::UserDefaults& defaults, const std::string& key)
{
    // Black stands in when the preferences yield no colour for the key.
    return tsl::colorForKey(defaults, key).value_or(tsl::Color::deviceRGB(0.0, 0.0, 0.0));
}

ZEVOAxisLabels::TextSize sizeOf(const QFontMetricsF& metrics, const QString& text)
{
    // The height is the font's full line height, not that of the glyphs, so labels of one font
    // share a row height.
    return {metrics.horizontalAdvance(text), metrics.height()};
}

// Draws `text` with its lower-left corner at (x, y) of a y-up frame over
// `rect`, as the label positions are given.
void drawAt(ZEVODrawnTextLog& log, QPainter& painter, const QRectF& rect, const QFontMetricsF& metrics,
            const QString& text, double x, double y)
{
    // Turns the y-up position into Qt's y-down one, then adds the ascent because drawText takes
    // the baseline. In a rect 40 high, y = 0 with line height 14 and ascent 11 gives top 26 and
    // baseline 37.
    const double top = rect.height() - y - metrics.height();
    log.drawText(painter, QPointF(rect.left() + x, rect.top() + top + metrics.ascent()), text);
}

} // namespace

ZEVOQuartzAxisView::ZEVOQuartzAxisView(QWidget* parent) : QWidget(parent)
{
    // Qt no longer clears the background before a paint, so drawRect has to fill the whole area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    valueFormatter_.setPrecision(1);
    const tsl::UserDefaults& defaults = tsl::UserDefaults::standard();
    textBackgroundColor_ = preferenceColor(defaults, "TextBackgroundColorKey");
    textColor_ = preferenceColor(defaults, "TextColorKey");
    QFont font = this->font();
    // An empty name or a size of 0 or less leaves that part of the widget's default font in place.
    const std::string name = defaults.stringForKey("FontName");
    if (!name.empty())
        font.setFamily(QString::fromStdString(name));
    const float size = defaults.floatForKey("FontSize");
    if (size > 0.0f)
        font.setPointSizeF(size);
    setFont(font);
}

void ZEVOQuartzAxisView::setAxisType(int type)
{
    if (type >= 3 || type < 0)
        return;
    axisType_ = type;
    // setLogScale applies the same precision rule to a horizontal axis, so the two setters may
    // come in either order.
    if (type == 1)
        valueFormatter_.setPrecision(1);
    else if (type == 0)
        valueFormatter_.setPrecision(logScale_ ? 0 : 1);
    if (type == 0 || type == 1) {
        std::lock_guard<std::mutex> lock(axisLock_);
        if (!axisTitleString_)
            axisTitleString_ = QStringLiteral("Title");
        // Only empty slots are filled, so changing the type again keeps existing texts. Slots 11
        // to 14 stay empty until a text is set for them.
        for (int i = 0; i <= 10; ++i)
            if (!slots_[static_cast<size_t>(i)])
                slots_[static_cast<size_t>(i)] = QStringLiteral("0");
    }
}

void ZEVOQuartzAxisView::setLogScale(bool on)
{
    logScale_ = on;
    if (axisType_ == 0)
        valueFormatter_.setPrecision(on ? 0 : 1);
}

void ZEVOQuartzAxisView::setTextColor(const tsl::Color& color) { textColor_ = color; }

void ZEVOQuartzAxisView::setTextBackgroundColor(const tsl::Color& color) { textBackgroundColor_ = color; }

void ZEVOQuartzAxisView::setZoomLevel(float zoomLevel, float zoomOffset)
{
    zoomLevel_ = zoomLevel;
    zoomOffset_ = zoomOffset;
    // The texts are rebuilt by the next drawRect that draws labels. Unlike the range setters, this
    // one also requests the repaint.
    shouldUpdateAxisValues_ = true;
    update();
}

void ZEVOQuartzAxisView::setMaxAxisValue(float maxValue, float minValue)
{
    maxAxisValue_ = maxValue;
    minAxisValue_ = minValue;
    axisValuesSpread_ = maxValue - minValue;
    // Replaces any units set before, so a caller wanting its own division must call setUnitsPerDiv
    // afterwards. A range of -10 to 10 gives a spread of 20 and 2 units per division.
    setUnitsPerDiv(axisValuesSpread_ / 10.0f);
}

void ZEVOQuartzAxisView::setUnitsPerDiv(float units)
{
    unitsPerDiv_ = units;
    shouldUpdateAxisValues_ = true;
}

void ZEVOQuartzAxisView::setShouldDrawAxisValues(bool draw)
{
    shouldDrawAxisValues_ = draw;
    shouldUpdateAxisValues_ = true;
}

std::string ZEVOQuartzAxisView::axisTitleString() const
{
    // Waits for the lock, which is not recursive: a caller already holding axisLock() would
    // deadlock here. Before a title exists the result is an empty string.
    std::lock_guard<std::mutex> lock(axisLock_);
    return axisTitleString_ ? axisTitleString_->toStdString() : std::string();
}

void ZEVOQuartzAxisView::setAxisTitleString(const std::string& title)
{
    // Trying the lock keeps the caller from waiting for a paint, which holds it while drawing the
    // title.
    tsl::TryLockGuard<std::mutex> lock(axisLock_);
    if (!lock)
        return;
    // Only the pending text changes here; the drawn title follows when drawRect sees the flag, and
    // no repaint is requested.
    axisTitleTempString_ = title;
    shouldUpdateAxisTitleString_ = true;
}

void ZEVOQuartzAxisView::updateAxisTitleString()
{
    tsl::TryLockGuard<std::mutex> lock(axisLock_);
    // Needs the title that setAxisType creates for types 0 and 1. The pending text is copied and
    // kept, so a second call gives the same title.
    if (!lock || !axisTitleString_ || !axisTitleTempString_)
        return;
    axisTitleString_ = QString::fromStdString(*axisTitleTempString_);
}

void ZEVOQuartzAxisView::setAxisValueString(int slot, const std::string& text)
{
    if (slot < 0 || slot >= kSlotCount)
        return;
    slots_[static_cast<size_t>(slot)] = QString::fromStdString(text);
}

std::optional<std::string> ZEVOQuartzAxisView::axisValueString(int slot) const
{
    if (slot < 0 || slot >= kSlotCount || !slots_[static_cast<size_t>(slot)])
        return std::nullopt;
    return slots_[static_cast<size_t>(slot)]->toStdString();
}

void ZEVOQuartzAxisView::setLogFrequencyValues(float length)
{
    // The values and their smallest decade are replaced together or not at all, so they stay
    // matched when no new list can be built.
    if (auto values = ZEVOAxisLabels::logValues(minAxisValue_, maxAxisValue_, length, axisType_ == 1)) {
        logFrequencyValues_ = std::move(values->values);
        smallestVisibleDecade_ = values->smallestVisibleDecade;
    }
}

void ZEVOQuartzAxisView::updateAxisValuesStrings(float length)
{
    if (axisType_ != 0 && axisType_ != 1)
        return;
    const bool vertical = axisType_ == 1;
    if (logScale_) {
        setLogFrequencyValues(length);
        const std::vector<std::string> texts = ZEVOAxisLabels::logTexts(logFrequencyValues_, vertical, valueFormatter_);
        // Limited by both the texts and the slots; slots past the last text keep what they held.
        for (size_t i = 0; i < texts.size() && i < static_cast<size_t>(kSlotCount); ++i)
            setAxisValueString(static_cast<int>(i), texts[i]);
        return;
    }
    if (!vertical && octaveScale_ != 0)
        return; // the owner's band names stay
    ZEVOAxisLabels::LinearAxis axis;
    axis.minValue = minAxisValue_;
    axis.maxValue = maxAxisValue_;
    axis.unitsPerDiv = unitsPerDiv_;
    axis.zoomLevel = zoomLevel_;
    axis.zoomOffset = zoomOffset_;
    axis.axisValuesType = axisValuesType_;
    if (vertical) {
        const auto texts = ZEVOAxisLabels::verticalLinearTexts(axis, valueFormatter_);
        // Ten divisions have eleven marks, hence slots 0 to 10.
        for (int i = 0; i <= 10; ++i)
            setAxisValueString(i, texts[static_cast<size_t>(i)]);
    } else {
        const auto texts = ZEVOAxisLabels::horizontalLinearTexts(axis, valueFormatter_);
        // A horizontal position without a text leaves its slot unchanged.
        for (int i = 0; i <= 10; ++i)
            if (texts[static_cast<size_t>(i)])
                setAxisValueString(i, *texts[static_cast<size_t>(i)]);
    }
}

int ZEVOQuartzAxisView::titledAxisHeight() const
{
    // Rounded up before the 3 extra points are added: a line height of 15.3 gives 38.25, then 39,
    // then 42. The result follows the current font, so a font change calls for sizing the axes
    // again.
    return static_cast<int>(std::ceil(2.5 * QFontMetricsF(font()).height())) + 3;
}

void ZEVOQuartzAxisView::fixThickness(ZEVOQuartzAxisView& vertical, ZEVOQuartzAxisView& horizontal,
                                      ZEVOQuartzAxisView& corner, int width, int height)
{
    // The corner gets the same height as the horizontal axis, so both end on one line. With a
    // requested height of 30 and a titled height of 42, both become 42.
    const int h = std::max(height, horizontal.titledAxisHeight());
    vertical.setFixedWidth(width);
    horizontal.setFixedHeight(h);
    corner.setFixedSize(width, h);
}

void ZEVOQuartzAxisView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The log is opened and closed around screen paints only; drawPageForm calls drawRect
    // directly.
    drawnText_.start();
    drawRect(painter, QRectF(rect()));
    drawnText_.finish();
}

ZEVODrawnTextReport ZEVOQuartzAxisView::drawnText() const { return {drawnText_.items(), QRectF(rect()), false}; }

void ZEVOQuartzAxisView::drawRect(QPainter& painter, const QRectF& rect)
{
    // Comes before the type test, because a corner view consists of this fill alone.
    painter.fillRect(rect, qColor(textBackgroundColor_));
    const bool numeric = axisType_ == 0 || axisType_ == 1;
    if (!numeric)
        return;
    // The painter may belong to a page or image that is drawn on further, so its font and pen are
    // put back at the end.
    painter.save();
    painter.setFont(font());
    painter.setPen(qColor(textColor_));
    // With no labels drawn, the whole width counts as free when the vertical title is placed.
    leftmostLabel_ = rect.width();
    if (shouldDrawAxisValues_) {
        // Logarithmic values depend on the axis length, and a resize raises no flag, so they are
        // rebuilt at each paint that shows labels. Linear texts do not use the length and wait for
        // the flag.
        if (shouldUpdateAxisValues_ || logScale_) {
            shouldUpdateAxisValues_ = false;
            updateAxisValuesStrings(static_cast<float>(axisType_ == 1 && logScale_ ? rect.height() : rect.width()));
        }
        drawAxisValues(painter, rect);
    }
    if (shouldUpdateAxisTitleString_) {
        shouldUpdateAxisTitleString_ = false;
        updateAxisTitleString();
    }
    if (axisType_ == 0)
        drawHorzTitle(painter, rect);
    else
        drawVertTitle(painter, rect);
    painter.restore();
}

void ZEVOQuartzAxisView::drawAxisValues(QPainter& painter, const QRectF& rect)
{
    const QFontMetricsF metrics(painter.font());
    std::array<ZEVOAxisLabels::TextSize, kSlotCount> sizes {};
    // Sizes are stored by slot number, so an empty slot keeps a default entry instead of moving
    // the later ones.
    for (int i = 0; i < kSlotCount; ++i)
        if (slots_[static_cast<size_t>(i)])
            sizes[static_cast<size_t>(i)] = sizeOf(metrics, *slots_[static_cast<size_t>(i)]);

    std::vector<ZEVOAxisLabels::Placement> placements;
    const QString zero = QStringLiteral("0.0");
    if (axisType_ == 0) {
        ZEVOAxisLabels::HorizontalLayout layout;
        layout.width = rect.width();
        layout.height = rect.height();
        layout.logScale = logScale_;
        layout.octaveScale = octaveScale_;
        layout.showEndValuesOnly = showEndValuesOnly_;
        layout.minValue = minAxisValue_;
        layout.maxValue = maxAxisValue_;
        layout.zoomLevel = zoomLevel_;
        layout.zoomOffset = zoomOffset_;
        layout.logValues = logFrequencyValues_;
        placements = ZEVOAxisLabels::horizontalPlacements(layout, sizes, sizeOf(metrics, zero));
    } else {
        ZEVOAxisLabels::VerticalLayout layout;
        layout.width = rect.width();
        layout.height = rect.height();
        layout.logScale = logScale_;
        layout.minValue = minAxisValue_;
        layout.maxValue = maxAxisValue_;
        layout.zoomLevel = zoomLevel_;
        layout.zoomOffset = zoomOffset_;
        layout.logValues = logFrequencyValues_;
        placements = ZEVOAxisLabels::verticalPlacements(layout, sizes);
    }
    leftmostLabel_ = rect.width();
    for (const ZEVOAxisLabels::Placement& p : placements)
        leftmostLabel_ = std::min(leftmostLabel_, p.x);
    // Labels wide enough to reach a vertical title at the view's edge move
    // right, into their margin.
    double shift = 0.0;
    // The labels should start at least one title line plus the gap from the left. With line height
    // 14 and the leftmost label at 13, the shift is 14 + 3 - 13 = 4; at 5 it would be 12 and is
    // cut to 6; at 20 it is 0.
    if (axisType_ == 1)
        shift = std::clamp(metrics.height() + kTitleGap - leftmostLabel_, 0.0, kLabelMarginGiven);
    // Includes the shift, so drawVertTitle measures against where the labels really stand.
    leftmostLabel_ += shift;
    for (const ZEVOAxisLabels::Placement& p : placements) {
        // A negative slot marks the extra "0.0" label, whose text is held in no slot.
        if (p.slot < 0) {
            drawAt(drawnText_, painter, rect, metrics, zero, p.x + shift, p.y);
            continue;
        }
        if (const auto& text = slots_[static_cast<size_t>(p.slot)])
            drawAt(drawnText_, painter, rect, metrics, *text, p.x + shift, p.y);
    }
}

void ZEVOQuartzAxisView::drawHorzTitle(QPainter& painter, const QRectF& rect)
{
    // Held until the text is drawn, so the title cannot change between measuring and drawing.
    std::lock_guard<std::mutex> lock(axisLock_);
    if (!axisTitleString_)
        return;
    const QFontMetricsF metrics(painter.font());
    const double width = metrics.horizontalAdvance(*axisTitleString_);
    // Its box on the view's bottom edge, under the labels' row.
    drawAt(drawnText_, painter, rect, metrics, *axisTitleString_, std::floor((rect.width() - width) / 2) - 2, 0);
}

void ZEVOQuartzAxisView::drawVertTitle(QPainter& painter, const QRectF& rect)
{
    std::lock_guard<std::mutex> lock(axisLock_);
    if (!axisTitleString_)
        return;
    const QFontMetricsF metrics(painter.font());
    const double width = metrics.horizontalAdvance(*axisTitleString_);
    // Turned a quarter to the left, reading upward, centred along the
    // axis: the title's top edge lies 8 points from the view's left, or
    // nearer it where the widest label would reach the title.
    const double edge = std::clamp(leftmostLabel_ - kTitleGap - metrics.height(), 0.0, 8.0);
    painter.save();
    // After the turn the text runs upward from this origin, so it starts half its width below the
    // middle, plus 4 points. In a rect 300 high, a title 40 wide runs from 174 up to 134.
    painter.translate(rect.left() + edge, rect.top() + (rect.height() + width) / 2 + 4.0);
    painter.rotate(-90.0);
    // In the turned frame y points right, so the ascent moves the baseline right and leaves the
    // title's top on the edge.
    drawnText_.drawText(painter, QPointF(0.0, metrics.ascent()), *axisTitleString_);
    painter.restore();
}
