/*
 * Paints a horizontal level bar and prints the level in dBFS over it. setLevel stores a cleaned
 * linear value and asks for a repaint; paintEvent takes width, colour and text from that one
 * value.
 */
#include "ZEVOCalibrationLevelBar.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

ZEVOCalibrationLevelBar::ZEVOCalibrationLevelBar(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ZEVOCalibrationLevelBar::setLevel(float peak)
{
    // NaN and infinity become 0 and negatives are raised to 0, so a stored level above 0 has a
    // finite logarithm.
    level_ = std::isfinite(peak) ? std::max(0.0f, peak) : 0.0f;
    update();
}

QSize ZEVOCalibrationLevelBar::sizeHint() const { return {240, fontMetrics().height() + 8}; }

QSize ZEVOCalibrationLevelBar::minimumSizeHint() const
{
    return {fontMetrics().horizontalAdvance(QStringLiteral("-120.0 dBFS")) * 2, fontMetrics().height() + 8};
}

void ZEVOCalibrationLevelBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    painter.fillRect(frame, palette().base());
    // The width stops at full scale while level_ may go beyond: a level of 2 fills the bar, turns
    // it red and reads "6.0 dBFS".
    const int filled = int(std::lround(std::min(level_, 1.0f) * float(frame.width())));
    painter.fillRect(QRect(frame.left(), frame.top(), filled, frame.height()),
                     level_ >= 1.0f ? QColor(200, 40, 40) : QColor(40, 160, 60));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(frame);
    const QString text = level_ > 0.0f ? QString::number(20.0 * std::log10(double(level_)), 'f', 1) + " dBFS"
                                       : QStringLiteral("-inf dBFS");
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(frame.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignRight, text);
}
