#pragma once
// The dual-channel analyzer's advanced excitation options, a window of its
// own: the captured measurement whose H1 magnitude pre-emphasises the
// excitation, the equalisation limits (also the live measurements' source
// correction range), and the level in the unit of the excitation output
// (dB SPL on a channel calibrated in pascal) with a check box that takes
// the level over from the analyzer window. Main thread.
//
// ZEVOExcitationOptionsState is what the parent archives of it: the four
// choices, applied once when the parent sets up.

#include "Archivable.h"
#include "ZEVODualFFTSourceCorrectionMenu.h"
#include "ZEVONumberUnitFormatter.h"

#include <QWidget>

#include <cstdint>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class ZEVODeviceChannel;

// What the options window asks of its analyzer window.
class ZEVOExcitationOptionsWinControllerDelegate : public ZEVODualFFTSourceCorrectionMenu {
public:
    virtual double getFreqRes() const = 0;
    virtual double binFreqFromArbFreq(double f) const = 0;
    virtual double getAutoLevelLimitFreq(bool isMax) const = 0;
    virtual void setAutoLevelLimitFreq(double f, bool isMax) = 0;
    virtual void excitationOptionsWindowClosed() = 0;
    // -1 removes the pre-emphasis.
    virtual void autoLevelWithMeasurementAtIndex(std::int32_t index) = 0;
    virtual ZEVODeviceChannel* excitationSignalDestination() const = 0;
    virtual void setExcitationLevelLin(double lin) = 0;
    virtual void enableExcitationLevelControls(bool enable) = 0;
    virtual void optionsMarkProjectChanged() = 0;
};

class ZEVOExcitationOptionsState final : public tsl::Archivable {
public:
    static constexpr const char* kArchiveClassName = "ZEVOExcitationOptionsWinController";
    std::int32_t measurementSelectionIndex = 0;
    double freqLimitMin = 0.0;
    double freqLimitMax = 0.0;
    std::int32_t setLevelCheckBoxState = 0;

    std::string archiveClassName() const override { return kArchiveClassName; }
    void encode(tsl::KeyedArchiver& archiver) const override;
    void decode(tsl::KeyedUnarchiver& unarchiver) override;
};

class ZEVOExcitationOptionsWinController : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kNoPreEmphasis = "No pre-emphasis applied.";

    explicit ZEVOExcitationOptionsWinController(QWidget* parent = nullptr);

    void setParentController(ZEVOExcitationOptionsWinControllerDelegate* parent) { parent_ = parent; }
    ZEVOExcitationOptionsWinControllerDelegate* parentController() const { return parent_; }

    // Selected item − 1: -1 for "None".
    std::int32_t measurementSelection() const;
    void setMeasurementSelection(std::int32_t item);
    void updateMeasurementMenu();
    void applySelectedMeasurement();
    void resetSelectedMeasurement();
    void setStatusText(const std::string& text);
    std::string statusText() const;

    void updateFrequencyLimits();
    // sender: the minimum or maximum field.
    void frequencyLimitAction(QObject* sender);
    void resetFrequencyLimits();

    void setExcitationLevelText();
    void excitationLevelTextFieldAction();
    void excitationLevelCheckBoxAction();
    double excitationLevelLin() const { return excitationLevelLin_; }
    void setExcitationLevelLin(double lin);
    double excitationLeveldB() const { return excitationLeveldB_; }
    void setExcitationLeveldB(double dB);
    int levelCheckBoxState() const;
    void setLevelCheckBoxState(int state);
    void restoreLevelCheckBoxState(int state);

    // What the parent archives, and the set-up from an archived state.
    ZEVOExcitationOptionsState state() const;
    void restore(const ZEVOExcitationOptionsState& state, double sweepAmplitude);

    QComboBox* measurementSelectionPopUp() const { return measurementSelectionPopUp_; }
    QLineEdit* minFrequencyTextField() const { return minFrequencyTextField_; }
    QLineEdit* maxFrequencyTextField() const { return maxFrequencyTextField_; }
    QLineEdit* excitationLevelTextField() const { return excitationLevelTextField_; }
    QCheckBox* excitationLevelCheckBox() const { return excitationLevelCheckBox_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The level's unit: the output channel's while a measurement is chosen.
    const ZEVODeviceChannel* levelChannel() const;
    double linFromShown(double dB) const;
    double shownFromLin(double lin) const;
    void showLimit(QLineEdit* field, bool isMax);

    ZEVOExcitationOptionsWinControllerDelegate* parent_ = nullptr;
    ZEVONumberUnitFormatter valueFormatter_;
    QComboBox* measurementSelectionPopUp_;
    QLabel* statusTextField_;
    QLineEdit* minFrequencyTextField_;
    QLineEdit* maxFrequencyTextField_;
    QLineEdit* excitationLevelTextField_;
    QCheckBox* excitationLevelCheckBox_;
    double excitationLeveldB_ = 0.0;
    double excitationLevelLin_ = 1.0;
};
