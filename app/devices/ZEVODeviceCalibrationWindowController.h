#pragma once
// The device calibration window: calibrates a device's own sensitivity in
// volts per full scale, for one input and one output channel at a time. It
// measures its input channel's smoothed RMS level and block peak, and plays
// a reference sine on its output channel; the calibrate buttons divide the
// typed reference level by the measured one.
//
// Main thread; the measuring runs in ZEVOCalibrationTap.

#include "ZEVONumberUnitFormatter.h"

#include <QWidget>

#include <memory>
#include <string>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTimer;
class ZEVOCalibrationTap;
class ZEVODeviceChannel;
class ZEVODeviceChannelSetup;
class ZEVODeviceSetupWindowController;
class ZEVOOpenGLBarMeterView;

class ZEVODeviceCalibrationWindowController : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDisplayIntervalMs = 200;

    explicit ZEVODeviceCalibrationWindowController(ZEVODeviceSetupWindowController& controller,
                                                   QWidget* parent = nullptr);
    ~ZEVODeviceCalibrationWindowController() override;

    // Attaches to the device's first selected channels and comes on screen.
    void showWindowWithDeviceSetup(ZEVODeviceChannelSetup* device);
    // The input peak in full scale, as the peak bar shows it.
    float shownPeak() const;
    // The device shown; nullptr once it left the system.
    ZEVODeviceChannelSetup* device() const;
    ZEVOCalibrationTap& tap() { return *tap_; }

    // The controls' actions, public for tests.
    void chooseChannels();
    void enterReferenceLevel(bool input, const QString& text);
    void enterSensitivity(bool input, const QString& text);
    void enterPeakSineOutput(const QString& text);
    void enterSineFrequency(const QString& text);
    void setToneOn(bool on);
    void calibrate(bool input);
    // The display timer's refresh.
    void updateLevelDisplays();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Direction;

    void buildControls();
    Direction& side(bool input) const;
    void detach();
    void attach();
    void updateChannelPopup(bool input);
    void updateSignalLevelUI(bool input);
    void updateDeviceSensitivity(bool input);
    void showPeak();
    void setPeakBar(float peak);
    // A refused value: tells the user, changes nothing.
    void refuse(const QString& what);
    void changed(bool input);

    ZEVODeviceSetupWindowController& controller_;
    std::unique_ptr<ZEVOCalibrationTap> tap_;
    ZEVONumberUnitFormatter formatter_;
    std::string deviceUID_;
    ZEVODeviceChannelSetup* device_ = nullptr;
    std::unique_ptr<Direction> input_, output_;
    QLineEdit* peakSineField_ = nullptr;
    QLineEdit* frequencyField_ = nullptr;
    QPushButton* startOutputButton_ = nullptr;
    ZEVOOpenGLBarMeterView* peakBar_ = nullptr;
    QTimer* displayTimer_ = nullptr;
};
