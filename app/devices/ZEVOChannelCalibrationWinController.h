#pragma once
// The channel calibration window: calibrates one device channel's
// transducer sensitivity in its unit against a known reference, in dB SPL
// for a channel in pascal. An input channel is measured (smoothed RMS and
// block peak); an output channel plays the reference tone, whose level the
// user measures and types in.
//
// Main thread; the measuring runs in ZEVOCalibrationTap.

#include "ZEVONumberUnitFormatter.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <string>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class ZEVOCalibrationTap;
class ZEVODeviceChannel;
class ZEVODeviceChannelOwner;
class ZEVODeviceSetupWindowController;
class ZEVOOpenGLBarMeterView;

class ZEVOChannelCalibrationWinController : public QWidget {
    Q_OBJECT
public:
    explicit ZEVOChannelCalibrationWinController(ZEVODeviceSetupWindowController& controller,
                                                 QWidget* parent = nullptr);
    ~ZEVOChannelCalibrationWinController() override;

    // nullptr: nothing happens.
    void showWindowWithChannel(ZEVODeviceChannel* channel);
    // The channel shown; nullptr once its device left.
    ZEVODeviceChannel* channel() const;
    ZEVOCalibrationTap& tap() { return *tap_; }

    // The controls' actions, public for tests.
    void chooseChannel(int index);
    void enterReference(const QString& text);
    void enterSensitivity(const QString& text);
    void setToneOn(bool on);
    void calibrate();
    void updateLevelDisplay();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void attach(ZEVODeviceChannel* channel);
    void detach();
    void updateCalibrationControls();
    void updateSensitivityField();
    void updateReferenceField(std::optional<double> value);
    // The typed reference in the channel's unit (pascal for dB SPL).
    std::optional<double> typedReference() const;
    std::string unitText() const;
    void refuse(const QString& what);

    ZEVODeviceSetupWindowController& controller_;
    std::unique_ptr<ZEVOCalibrationTap> tap_;
    ZEVONumberUnitFormatter formatter_;
    ZEVODeviceChannel* channel_ = nullptr;
    ZEVODeviceChannelOwner* device_ = nullptr;
    std::string deviceUID_;
    bool input_ = true;

    QGroupBox* box_ = nullptr;
    QLabel* referenceLabel_ = nullptr;
    QLabel* sensitivityLabel_ = nullptr;
    QLabel* levelLabel_ = nullptr;
    QLabel* peakLabel_ = nullptr;
    QComboBox* channelPopUp_ = nullptr;
    QLineEdit* referenceField_ = nullptr;
    QLineEdit* sensitivityField_ = nullptr;
    QLineEdit* levelField_ = nullptr;
    QPushButton* calibrateButton_ = nullptr;
    QWidget* toneControls_ = nullptr;
    QLineEdit* peakSineField_ = nullptr;
    QLineEdit* frequencyField_ = nullptr;
    QPushButton* startOutputButton_ = nullptr;
    ZEVOOpenGLBarMeterView* peakBar_ = nullptr;
    QTimer* displayTimer_ = nullptr;
};
