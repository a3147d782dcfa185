#pragma once
// The device set-up window over ZEVODeviceSetupWindowController: the device
// table, and for the shown device its information box (clock, buffer,
// data-source and format controls, units, calibration, start button) above
// its channel outline. Loaded at launch, shown and hidden by the Device IO
// command.
//
// Main thread.

#include "ZEVODeviceChannelOutlineOwner.h"
#include "ZEVODeviceSetupView.h"
#include "ZEVODeviceWindow.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSplitter;
class QTableView;
class QTimer;
class QTreeView;
class ZEVOButtonCell;
class ZEVODeviceChannel;
class ZEVODeviceChannelDataSource;
class ZEVOChannelCalibrationWinController;
class ZEVOCustomChannelConfigurationController;
class ZEVODeviceCalibrationWindowController;
class ZEVODeviceChannelSetup;
class ZEVODeviceSetupWindowController;
class ZEVODeviceTableModel;

class ZEVODeviceSetupWindow : public QWidget,
                              public ZEVODeviceSetupView,
                              public ZEVODeviceChannelOutlineOwner,
                              public ZEVODeviceSetupChannelEditor,
                              public ZEVODeviceWindow {
    Q_OBJECT
public:
    // The divider of the split between the device table and the device's
    // box stays at least 78 from the top and leaves the box 262; the top
    // limit wins in a split too low for both.
    static int constrainSplitPosition(int proposed, int splitHeight);

    explicit ZEVODeviceSetupWindow(ZEVODeviceSetupWindowController& controller);
    ~ZEVODeviceSetupWindow() override;

    // ZEVODeviceWindow
    QWidget* widget() override { return this; }
    void calibrateDeviceSensitivity(QObject* sender) override;

    // ZEVODeviceSetupView
    void reloadDeviceTable() override;
    void updateDeviceInfo() override;
    void reloadAllChannelData() override;
    void reloadChannelData(bool input) override;
    void updateIOBufferSizeControl() override;
    void startUpdatingActualSampleRate() override;
    void stopUpdatingActualSampleRate() override;
    void updatePhysicalFormatList(std::uint32_t direction) override;
    void updateDeviceIOButtonState() override;
    void setStartButtonTitle(const std::string& title) override;

    // ZEVODeviceChannelOutlineOwner
    ZEVODeviceChannel* mMasterInputChannel() const override;
    ZEVODeviceChannel* mMasterOutputChannel() const override;
    long isDataSourceInUse(const OVRAElement*) const override { return 0; }
    void updateDataSourceSelectionWithItem(OVRAElement*) override {}
    std::uint32_t numAudioDevices() const override;
    ZEVODeviceChannel* getMasterChannelForDeviceAtIndex(std::uint32_t index) const override;

    // ZEVODeviceSetupChannelEditor
    void notifyModulesOfDeviceParametersChange() override;
    void CalibrateChannelSensitivity(ZEVODeviceChannel* channel) override;
    void editInputChannel(ZEVODeviceChannel* channel) override;
    void removeInputChannel(ZEVODeviceChannel* channel) override;
    void setVolumeChangedInternally(bool changed) override;
    bool channelCalibrationWindowIsVisible() const override;

    ZEVODeviceCalibrationWindowController& deviceCalibrationWindow();
    ZEVOChannelCalibrationWinController& channelCalibrationWindow();

    // The device of the table's selected row; selects row 0 when none is.
    ZEVODeviceChannelSetup* selectedDevice();

    // Actions of the controls, public for scripts and tests.
    void selectDeviceRow(int row);
    void chooseRateRange(int index);
    void enterNominalRate(const QString& text);
    void enterBufferSize(const QString& text);
    void chooseDataSource(bool input, int position);
    void chooseStreamFormat(int index);
    void chooseDeviceUnits(int item);
    void startButtonToggled(bool on);
    void addCustomChannel();
    void restoreFactoryCalibration();
    void saveDeviceDefaults();
    void setGainOfSelectedChannel(int sliderValue);
    // The outline's selected channel (its current one when no row is
    // selected); nullptr for none.
    ZEVODeviceChannel* selectedOutlineChannel() const;

    // Refreshes of the clock and format controls, in window-refresh order.
    void updateSampleRateRangesPopUp();
    void updateNominalSampleRateComboBox();
    void updateActualSampleRateItems();
    void updateCurrentStreamFormatUI();
    void updateCurrentSourcePopUp(bool input);
    void updateDeviceUnitsUI();
    // Hides the combined-channel window when its channel is gone.
    void forgetGoneCombinedChannel();

    // The window that edits a combined channel, made on first use; one for
    // all channels, showing the last one asked for.
    ZEVOCustomChannelConfigurationController* channelConfigurationWindow() const { return channelConfiguration_.get(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void connectControls();
    void selectionHandler();
    void refreshDeviceInfo();
    void expandMasterItems();
    // The slider shows the selected channel's volume, disabled for a channel
    // without a settable one.
    void showSelectedChannelVolume(bool selectionChanged);
    void markProjectChanged();
    // A shown device calibration window follows the selected device.
    void followWithCalibrationWindow();
    std::uint32_t currentDirection() const;

    ZEVODeviceSetupWindowController& controller_;
    std::unique_ptr<ZEVODeviceTableModel> tableModel_;
    std::unique_ptr<ZEVODeviceChannelDataSource> channelDataSource_;

    QSplitter* splitter_ = nullptr;
    QTableView* deviceTable_ = nullptr;
    QLabel* infoTitle_ = nullptr;
    QComboBox* rateRangesPopUp_ = nullptr;
    QComboBox* nominalRateComboBox_ = nullptr;
    QLineEdit* actualRateField_ = nullptr;
    QComboBox* bufferSizeComboBox_ = nullptr;
    QLabel* bufferSizeRangeField_ = nullptr;
    QComboBox* inputSourcePopUp_ = nullptr;
    QComboBox* outputSourcePopUp_ = nullptr;
    QComboBox* streamFormatPopUp_ = nullptr;
    QComboBox* unitsPopUp_ = nullptr;
    QPushButton* calibrateButton_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QPushButton* addChannelButton_ = nullptr;
    QPushButton* restoreCalButton_ = nullptr;
    QPushButton* saveDefaultsButton_ = nullptr;
    QSlider* gainSlider_ = nullptr;
    QTreeView* channelOutline_ = nullptr;
    // The outline's Calibrate, Edit and Delete columns.
    std::vector<ZEVOButtonCell*> outlineButtons_;
    QTimer* actualRateTimer_ = nullptr;
    QTimer* ioStateTimer_ = nullptr;
    std::unique_ptr<ZEVODeviceCalibrationWindowController> deviceCalibration_;
    std::unique_ptr<ZEVOChannelCalibrationWinController> channelCalibration_;
    std::unique_ptr<ZEVOCustomChannelConfigurationController> channelConfiguration_;

    int currentRateRangeIndex_ = 0;
    std::uint32_t currentIOSection_;
    bool refreshing_ = false;
    bool refreshAgain_ = false;
};
