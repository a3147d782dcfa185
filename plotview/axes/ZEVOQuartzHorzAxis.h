#pragma once
// The axis below the plot: linear values at every second division, 1-2-5
// values (or decades, where they would crowd) on a logarithmic scale, or
// the octave and third-octave band labels its owner writes into the slots.

#include "ZEVOQuartzAxis.h"

#include <vector>

class ZEVOQuartzHorzAxis : public ZEVOQuartzAxis {
    Q_OBJECT
public:
    enum OctaveScale : unsigned { NoBands = 0, OctaveBands = 1, ThirdOctaveBands = 2 };
    // The fewest points a logarithmic label may have before the axis falls
    // back to decades.
    static constexpr double kPointsPerLogLabel = 25.0;

    explicit ZEVOQuartzHorzAxis(QWidget* parent = nullptr);

    void setLogScale(bool on) override;
    unsigned octaveScale() const { return octaveScale_; }
    void setOctaveScale(unsigned scale) { octaveScale_ = scale; }

    void updateAxisValuesStrings(float width) override;
    // The values a logarithmic axis labels at a drawn width: 1-2-5 values
    // from the range's bottom to its top, or decades when they are 16 or
    // more or closer than kPointsPerLogLabel; never more than the slots.
    // A bottom that is not above 0 leaves them as they were.
    void setLogFrequencyValues(float width);
    const std::vector<float>& logFrequencyValues() const { return logFrequencyValues_; }
    float smallestVisibleDecade() const { return smallestVisibleDecade_; }

    // Where each drawn label's left edge stands (bottom-left origin) in an
    // axis w wide: slot and x, for the labels the layout draws, given each
    // label's width.
    struct LabelPlace {
        std::size_t slot;
        double x;
    };
    std::vector<LabelPlace> labelPlaces(double w, const std::vector<double>& labelWidths) const;

protected:
    void drawAxis(QPainter& painter, double w, double h, bool onScreen) override;
    void drawTitle(QPainter& painter, double w, double h) override;
    void drawAxisValues(QPainter& painter, double w, double h) override;

private:
    unsigned octaveScale_ = NoBands;
    std::vector<float> logFrequencyValues_;
    float smallestVisibleDecade_ = 0.0f;
};
