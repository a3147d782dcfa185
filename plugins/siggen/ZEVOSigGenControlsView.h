#pragma once
// The generator controls of the signal generator window, in tabs: the two
// periodic tones, the swept sine, the three noise sources and the LV2
// generator unit. Only the widgets: ZEVOSigGenWinController binds them to
// the generators and runs their actions.

#include <QWidget>

#include <array>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDial;
class QDoubleSpinBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QTabWidget;

struct ZEVOSigGenToneControls {
    QCheckBox* onOff = nullptr;
    QSlider* level = nullptr;
    QSlider* pan = nullptr;
    QSlider* coarse = nullptr; // 0 … 9.9 in steps of 0.01
    QSlider* fine = nullptr; // 0 … 1 in steps of 0.002
    QDoubleSpinBox* frequency = nullptr; // Hz
    QButtonGroup* waveform = nullptr; // ids 0 sine, 1 rectangle, 2 triangle, 3 sawtooth
};

struct ZEVOSigGenNoiseControls {
    QCheckBox* onOff = nullptr;
    QSlider* level = nullptr;
    QSlider* pan = nullptr;
    QButtonGroup* filter = nullptr; // 0 white, 1 pink
    QComboBox* length = nullptr; // MLS orders or pseudo-random lengths; none for random noise
};

class ZEVOSigGenControlsView : public QWidget {
    Q_OBJECT
public:
    // Positions per unit of the sliders.
    static constexpr double kLevelSteps = 1000; // 0 … 1
    static constexpr double kPanSteps = 500; // −1 … 1
    static constexpr double kCoarseSteps = 100;
    static constexpr double kFineSteps = 500;
    static constexpr double kPhaseSteps = 1000; // −0.5 … 0.5
    // The pseudo-random popup's lengths, in samples.
    static constexpr std::array<int, 12> kPseudorandomLengths {256,  512,  1000, 1024, 2000,  2048,
                                                               4000, 4096, 8000, 8192, 16000, 16384};

    explicit ZEVOSigGenControlsView(QWidget* parent = nullptr);

    std::array<ZEVOSigGenToneControls, 2> tones;
    QDial* relativePhaseSlider = nullptr;
    QDoubleSpinBox* relativePhaseText = nullptr; // degrees

    QCheckBox* sweepOnOff = nullptr;
    QSlider* sweepLevel = nullptr;
    QSlider* sweepPan = nullptr;
    QDoubleSpinBox* lowerSweepFrequency = nullptr;
    QDoubleSpinBox* upperSweepFrequency = nullptr;
    QDoubleSpinBox* sweepDurationText = nullptr;
    QComboBox* sweepDurationType = nullptr; // 0 seconds, 1 samples
    QButtonGroup* sweepType = nullptr; // 0 linear, 1 logarithmic
    QButtonGroup* sweepSynthesisDomain = nullptr; // 0 "Time", 1 "Frequency"
    QLabel* sweepDirectionLabel = nullptr;
    QWidget* sweepDirectionBox = nullptr;
    QButtonGroup* sweepDirection = nullptr; // 0 up, 1 down, 2 up-down, 3 down-up
    QCheckBox* sweepRepeat = nullptr;
    QCheckBox* sweepCosineOnOff = nullptr;
    QSlider* sweepCosineAmplitude = nullptr;
    QSlider* sweepCosinePan = nullptr;
    // The cosine controls the frequency-domain synthesis hides.
    std::array<QWidget*, 10> cosineWidgets {};

    ZEVOSigGenNoiseControls randomNoise;
    ZEVOSigGenNoiseControls mls;
    ZEVOSigGenNoiseControls pseudorandom;

    QComboBox* auPopUp = nullptr;
    QPushButton* showHideAUButton = nullptr;
    QPlainTextEdit* auInfoText = nullptr;
    QPushButton* playStopButton = nullptr;

    QTabWidget* tabs = nullptr;

    // The duration field shows whole samples (1) or seconds to 1 ms (0).
    void setSweepDurationFormat(int unit);

private:
    QWidget* makeToneTab(int tone);
    QWidget* makeSweepTab();
    QWidget* makeNoiseTab();
    QWidget* makeGeneratorTab();
};
