#pragma once
// The axis left of the plot: linear values at every division, centred on
// zero or from the minimum, or logarithmic values, and its title turned a
// quarter turn to read upwards. It leaves its background to its owner.

#include "ZEVOQuartzAxis.h"

#include <vector>

class ZEVOQuartzVertAxis : public ZEVOQuartzAxis {
    Q_OBJECT
public:
    explicit ZEVOQuartzVertAxis(QWidget* parent = nullptr);

    // On a logarithmic axis a division is a tenth of the decades.
    void setMaxAxisValue(float maxValue, float minValue) override;
    void updateAxisValuesStrings(float width) override;
    // Points below the frame the labels and title are laid out over, where
    // a neighbour stands (the plot view's horizontal axis): the layout
    // takes the axis as that much higher, the frame stays clear of it.
    double labelAreaBelow() const { return labelAreaBelow_; }
    void setLabelAreaBelow(double points) { labelAreaBelow_ = points; }

    // The bottom of each drawn label (bottom-left origin) in an axis h
    // high, slot 0 at the top; slots 1 … 9 only above 120 points.
    struct LabelPlace {
        std::size_t slot;
        double y;
    };
    static std::vector<LabelPlace> labelPlaces(double h, double slot0Height);

protected:
    void drawAxis(QPainter& painter, double w, double h, bool onScreen) override;
    void drawTitle(QPainter& painter, double w, double h) override;
    void drawAxisValues(QPainter& painter, double w, double h) override;

private:
    double labelAreaBelow_ = 0.0;
};
