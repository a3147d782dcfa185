/*
 * Embeds a dial in the composite text cell and turns mouse positions into values. value_, min_ and
 * max_ are the real state in doubles; the QDial only mirrors them as an integer position, and each
 * setter calls syncDial() to refresh it. While the mouse is tracked, trackEmbedded() computes a
 * value from the pointer's angle and stores it through setDoubleValue(), and its answer decides
 * whether the base class runs the action.
 */
#include "ZEVOSliderTextCell.h"

#include <QApplication>
#include <QDial>
#include <QPainter>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The dial's integer positions over the cell's range.
constexpr int kDialSteps = 10000;

} // namespace

ZEVOSliderTextCell::ZEVOSliderTextCell(QObject* parent) : ZEVOCompositeTextCell(parent) {}

// Defined here because the header only declares QDial, and unique_ptr needs the complete type to
// delete it.
ZEVOSliderTextCell::~ZEVOSliderTextCell() = default;

QDial* ZEVOSliderTextCell::sliderCell()
{
    if (!slider_) {
        slider_ = std::make_unique<QDial>();
        slider_->setRange(0, kDialSteps);
        slider_->setWrapping(true);
        slider_->setNotchesVisible(false);
        slider_->setTracking(true);
        slider_->setEnabled(true);
        // Values set before the dial existed did not reach it, so they are applied now.
        syncDial();
    }
    return slider_.get();
}

void ZEVOSliderTextCell::setMinValue(double value)
{
    min_ = value;
    syncDial();
}

void ZEVOSliderTextCell::setMaxValue(double value)
{
    max_ = value;
    syncDial();
}

void ZEVOSliderTextCell::setDoubleValue(double value)
{
    value_ = value;
    syncDial();
}

void ZEVOSliderTextCell::syncDial()
{
    if (!slider_)
        return;
    const double span = max_ - min_;
    // In the range -1 to 1 the value 0.25 gives 0.625 and so position 6250. Only the dial's
    // position is clamped, not value_. An empty or reversed range, as can occur between setting
    // the minimum and the maximum, shows position 0.
    const double fraction = span > 0.0 ? std::clamp((value_ - min_) / span, 0.0, 1.0) : 0.0;
    slider_->setValue(static_cast<int>(std::lround(fraction * kDialSteps)));
}

std::unique_ptr<ZEVOSliderTextCell> ZEVOSliderTextCell::copy() const
{
    auto cell = std::make_unique<ZEVOSliderTextCell>(parent());
    cell->min_ = min_;
    cell->max_ = max_;
    cell->value_ = value_;
    if (slider_) {
        // The range and value are copied first, because sliderCell() positions the new dial from
        // them. The hook and the action are not copied.
        QDial* dial = cell->sliderCell();
        dial->setEnabled(slider_->isEnabled());
        dial->setTracking(slider_->hasTracking());
    }
    return cell;
}

void ZEVOSliderTextCell::paintEmbedded(QPainter* painter, const QRectF& frame, const QStyleOptionViewItem& option,
                                       const QModelIndex&) const
{
    QStyleOptionSlider dial;
    // slider_ exists here, as the base class paints only an existing embedded cell. The dial
    // supplies the defaults; rect, palette and state are then replaced with the row's.
    dial.initFrom(slider_.get());
    dial.rect = frame.toAlignedRect();
    dial.palette = option.palette;
    dial.state = option.state & (QStyle::State_Enabled | QStyle::State_Selected | QStyle::State_Active);
    // An enabled dial is drawn enabled even in a row that is not.
    if (slider_->isEnabled())
        dial.state |= QStyle::State_Enabled;
    dial.minimum = slider_->minimum();
    dial.maximum = slider_->maximum();
    dial.sliderPosition = slider_->value();
    dial.sliderValue = slider_->value();
    dial.dialWrapping = true;
    dial.notchTarget = 3.7;
    dial.upsideDown = true;
    dial.subControls = QStyle::SC_All;
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawComplexControl(QStyle::CC_Dial, &dial, painter, option.widget);
}

bool ZEVOSliderTextCell::trackEmbedded(const QPointF& point, const QRectF& frame)
{
    if (!slider_ || !slider_->isEnabled())
        return false;
    const QPointF centre = frame.center();
    const double dx = point.x() - centre.x();
    // Screen y grows downwards, so it is flipped for atan2. Only the angle matters, which lets the
    // drag go on outside the frame; at the exact centre there is no angle and the value stays.
    const double dy = centre.y() - point.y();
    if (dx == 0.0 && dy == 0.0)
        return false;
    // Angle clockwise from the bottom, as a fraction of a turn.
    double turn = (1.5 * std::numbers::pi - std::atan2(dy, dx)) / (2.0 * std::numbers::pi);
    // The quotient runs from 0.25 to 1.25 and is wrapped to below 1. In the range -1 to 1,
    // straight down gives 1, wrapped to 0, so -1; left gives 0.25, so -0.5; up gives 0.5, so 0;
    // right gives 0.75, so 0.5.
    turn -= std::floor(turn);
    const double value = min_ + turn * (max_ - min_);
    if (value == value_)
        return false;
    setDoubleValue(value);
    return true;
}
