#pragma once
// The signal generator tool's window: it analyses nothing and plays the
// output of ZEVOSigGenOutput (five generators, master ramp, the LV2 effect
// chain) into two output channels of the chosen output device, chosen in
// two channel lists. Start and stop go through the base's toggleAnalyzer;
// a stop fades the output out on the I/O thread, and a timer here applies
// what the I/O thread flagged (the fade-out's end, render errors).
//
// The generator controls, scripting, preferences and archive of the
// generators are not part of this window yet: it gives what the output and
// the chain need.

#include "ZEVODataViewWinController.h"
#include "ZEVODeviceChannelOutlineOwner.h"
#include "ZEVOSigGenOutput.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QTimer;
class ZEVORecordingFormatControls;
class ZEVOSigGenRecorder;
class QTreeView;
class ZEVODeviceChannelDataSource;
class ZVOAUProcessingViewController;
class ZVOAUViewController;

class ZEVOSigGenWinController : public ZEVODataViewWinController, public ZEVOOutputChannelSelectionOwner {
    Q_OBJECT
public:
    static constexpr const char* kPlugInName = "Signal Generator";
    static constexpr const char* kArchiveClassName = "ZEVOSigGenWinController";
    // 1 level, 0 linear; registered as 1.
    static constexpr const char* kPanTypeKey = "ZEVOSigGenPanType";
    static constexpr const char* kToolbarIdentifier = "SigGen Toolbar";

    ZEVOSigGenWinController();
    explicit ZEVOSigGenWinController(const std::string& windowName);
    explicit ZEVOSigGenWinController(tsl::DecodeTag tag);
    ~ZEVOSigGenWinController() override;

    std::string archiveClassName() const override { return kArchiveClassName; }
    bool supportsDataExport() const override { return false; }
    bool supportsDataCapture() const override { return false; }

    // Nothing to capture, export or point at: the start item and the panels.
    std::vector<std::string> toolbarDefaultItemIdentifiers() const override;
    std::vector<std::string> toolbarAllowedItemIdentifiers() const override;

    ZEVOSigGenOutput& output() { return *output_; }
    ZVOAUProcessingViewController* auProcessingController() const { return processing_; }
    ZVOAUViewController* auViewController() const { return generatorEditor_.get(); }

    // The output device: the output popup's choice (device 0 when none is chosen).
    ZEVODeviceChannelSetup* selectedDevice() override;
    ZEVODeviceChannel* getMasterChannelForDeviceAtIndex(std::uint32_t index) const override;
    void startTool() override;
    void stopTool() override;
    void devicePropertiesChanged() override;
    void deviceParametersChanged() override;

    // Output channel 1 (index 0) or 2 (index 1).
    void updateDataSourceSelectionWithItemForIndex(ZEVODeviceChannel* channel, int index);
    QTreeView* channelList(int index) const { return lists_[index == 0 ? 0 : 1]; }
    void setPanTypes(int panType);

    // Recording: the checkbox arms it while stopped and starts or ends it
    // while running; the length is in the field's unit (seconds or samples).
    ZEVOSigGenRecorder& recorder() { return *recorder_; }
    QCheckBox* recordToFileCheckbox() const { return recordCheckbox_; }
    QLineEdit* audioFileLengthText() const { return lengthText_; }
    QComboBox* audioFileLengthTypePopup() const { return lengthTypePopup_; }
    QProgressBar* audioFileProgress() const { return progress_; }
    ZEVORecordingFormatControls* formatControls() const { return formatControls_; }
    void recordToFileCheckboxAction();
    void audioFileLengthTextAction();
    void stopRecording();

    // The base's input selection has no meaning here.
    long isDataSourceInUse(const OVRAElement* item) const override;
    void updateDataSourceSelectionWithItem(OVRAElement* item) override;
    // ZEVOOutputChannelSelectionOwner: the two lists' "Select" column.
    long isDataSourceInUse(const OVRAElement* item, const ZEVODeviceChannelDataSource* outline) const override;
    void updateDataSourceSelectionWithItem(OVRAElement* item, const ZEVODeviceChannelDataSource* outline) override;

protected:
    void awakeFromNib() override;
    void windowDidLoad() override;
    void windowWillClose() override;

private:
    void construct();
    void outputDeviceChosen();
    void chooseDefaultChannels();
    void propagateSampleRate();
    void reloadLists();
    void serviceIO();
    QWidget* makeRecordingControls(QWidget* parent);
    void beginRecording();

    std::unique_ptr<ZEVOSigGenOutput> output_;
    std::unique_ptr<ZVOAUViewController> generatorEditor_;
    std::unique_ptr<ZEVOSigGenRecorder> recorder_;
    QCheckBox* recordCheckbox_ = nullptr;
    QLineEdit* lengthText_ = nullptr;
    QComboBox* lengthTypePopup_ = nullptr;
    QProgressBar* progress_ = nullptr;
    ZEVORecordingFormatControls* formatControls_ = nullptr;
    ZVOAUProcessingViewController* processing_ = nullptr;
    QComboBox* outputPopup_ = nullptr;
    std::unique_ptr<ZEVODeviceChannelDataSource> outlines_[2];
    QTreeView* lists_[2] = {nullptr, nullptr};
    QTimer* ioTimer_ = nullptr;
    ZEVODeviceChannelSetup* listedDevice_ = nullptr;
};
