#pragma once
// The numeric read-out of the noise dosimeter: the dose in percent in large
// figures hanging from the top-right corner (a quarter of the view's width
// high), and below them the time-weighted average, the elapsed time and,
// once the input lost anything, what it lost. It keeps the sound level
// read-out's colours, fonts and placement fields and draws its own picture.
//
// Main thread: the window hands it its readings there.

#include "ZEVOQuartzSLMView.h"

class ZEVOQuartzDosimeterView : public ZEVOQuartzSLMView {
    Q_OBJECT
public:
    explicit ZEVOQuartzDosimeterView(QWidget* parent = nullptr);

    float noiseDose() const { return noiseDose_; }
    // "%3.2f %%".
    void setNoiseDose(float dose);
    const std::string& noiseDoseString() const { return noiseDoseString_; }
    float timeWeightedAverage() const { return timeWeightedAverage_; }
    // "%3.1f dB"; minus infinity (no exposure yet) reads "-inf dB".
    void setTimeWeightedAverage(float level);
    const std::string& timeWeightedAverageString() const { return timeWeightedAverageString_; }
    // Empty while nothing was lost: the line is not drawn.
    void setLossesString(const std::string& text);
    const std::string& lossesString() const { return lossesString_; }

    enum class Line { TWALabel, TWA, TimerLabel, Timer, Losses };
    // From the view's bottom-left corner, as the text's baseline.
    static QPointF pointOf(Line line);
    double dosePointSize() const { return 0.25 * width(); }

    QSize sizeHint() const override { return {368, 200}; }
    QSize minimumSizeHint() const override { return {300, 140}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    float noiseDose_ = 0.0f;
    float timeWeightedAverage_ = 0.0f;
    std::string noiseDoseString_;
    std::string timeWeightedAverageString_;
    std::string lossesString_;
};
