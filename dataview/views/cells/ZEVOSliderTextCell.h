#pragma once
// A text cell with a circular slider (a dial) at its left, as the display
// tables use for a channel's level: the table sets the dial's range, value
// and action for each row (setWillDisplay, setAction), and the action reads
// doubleValue() while the user turns the dial. The dial wraps: its minimum
// and maximum meet at the bottom and values grow clockwise.

#include "ZEVOCompositeTextCell.h"

#include <memory>

class QDial;

class ZEVOSliderTextCell : public ZEVOCompositeTextCell {
    Q_OBJECT
public:
    explicit ZEVOSliderTextCell(QObject* parent = nullptr);
    ~ZEVOSliderTextCell() override;

    // Made on first use: circular, from -1 to 1 at 0, no tick marks,
    // enabled and continuous.
    QDial* sliderCell();
    bool hasSliderCell() const { return slider_ != nullptr; }
    QRectF sliderFrameForInteriorFrame(const QRectF& frame) const { return embeddedFrameForInteriorFrame(frame); }

    double minValue() const { return min_; }
    double maxValue() const { return max_; }
    void setMinValue(double value);
    void setMaxValue(double value);
    double doubleValue() const { return value_; }
    void setDoubleValue(double value);
    // A copy with a dial of its own in the same state.
    std::unique_ptr<ZEVOSliderTextCell> copy() const;
    // The slider keeps the mouse until it goes up.
    static constexpr bool prefersTrackingUntilMouseUp() { return true; }

protected:
    bool hasEmbeddedCell() const override { return slider_ != nullptr; }
    void paintEmbedded(QPainter* painter, const QRectF& frame, const QStyleOptionViewItem& option,
                       const QModelIndex& index) const override;
    bool trackEmbedded(const QPointF& point, const QRectF& frame) override;

private:
    void syncDial();

    std::unique_ptr<QDial> slider_;
    double min_ = -1.0;
    double max_ = 1.0;
    double value_ = 0.0;
};
