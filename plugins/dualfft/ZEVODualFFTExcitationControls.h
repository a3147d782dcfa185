#pragma once
// The excitation column of the dual-channel analyzer's controls: output
// channel, signal type, weighting, sweep law, pre-sent blocks and level.
// Widgets only; the window runs the actions (its Excitation file).

#include <QWidget>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;

class ZEVODualFFTExcitationControls : public QWidget {
    Q_OBJECT
public:
    // The slider moves in tenths of a dB.
    static constexpr int kSliderSteps = 10;

    explicit ZEVODualFFTExcitationControls(QWidget* parent = nullptr);

    QComboBox* outputChannelPopup() const { return outputChannelPopup_; }
    // Buttons with ids 0 … 2, titled as the type rows.
    QButtonGroup* typeRadioButtons() const { return typeRadioButtons_; }
    QComboBox* freqWeightPopup() const { return freqWeightPopup_; }
    QComboBox* sweepTypePopup() const { return sweepTypePopup_; }
    QSpinBox* presendsField() const { return presendsField_; }
    QSlider* levelSlider() const { return levelSlider_; }
    QLineEdit* levelTextField() const { return levelTextField_; }
    QLabel* maxLevelTextField() const { return maxLevelTextField_; }
    QLabel* minLevelTextField() const { return minLevelTextField_; }
    // A toggle: pressed in while the options window shows.
    QPushButton* optionsButton() const { return optionsButton_; }

    // The selected type button's title; empty without one.
    QString selectedTypeTitle() const;
    double sliderdB() const;
    // The slider's range and value in dB.
    void setSliderRangedB(double minimum, double maximum);
    void setSliderdB(double dB);

private:
    QComboBox* outputChannelPopup_;
    QButtonGroup* typeRadioButtons_;
    QComboBox* freqWeightPopup_;
    QComboBox* sweepTypePopup_;
    QSpinBox* presendsField_;
    QSlider* levelSlider_;
    QLineEdit* levelTextField_;
    QLabel* maxLevelTextField_;
    QLabel* minLevelTextField_;
    QPushButton* optionsButton_;
};
