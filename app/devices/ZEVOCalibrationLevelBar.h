#pragma once
// The input peak bar of the calibration windows: one horizontal bar from 0
// to full scale, with the level in dBFS beside it.

#include <QWidget>

class ZEVOCalibrationLevelBar : public QWidget {
    Q_OBJECT
public:
    explicit ZEVOCalibrationLevelBar(QWidget* parent = nullptr);

    // Linear full scale; values above 1 fill the bar.
    void setLevel(float peak);
    float level() const { return level_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    float level_ = 0.0f;
};
