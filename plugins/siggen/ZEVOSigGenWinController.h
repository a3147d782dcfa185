#pragma once
// The signal generator tool's window: it analyses nothing and plays the
// output of ZEVOSigGenOutput (five generators, master ramp, the LV2 effect
// chain) into two output channels of the chosen output device, chosen in
// two channel lists. Start and stop go through the base's toggleAnalyzer;
// a stop fades the output out on the I/O thread, and a timer here applies
// what the I/O thread flagged (the fade-out's end, render errors).
// The generator controls (ZEVOSigGenControlsView) sit in the controls
// panel, bound to the generators; the window's own settings are one value
// (ZEVOSigGenSettings) whose table drives the archive, the recording
// controls and their script properties (ZEVOSigGenWinControllerArchive.cpp),
// with the generators' script properties as derived fields of it
// (ZEVOSigGenGeneratorFields); scripts see them under "signalGenerators",
// beside the lists and devices of ZEVOSigGenScriptProperties.

#include "ZEVODataViewWinController.h"
#include "ZEVODeviceChannelOutlineOwner.h"
#include "ZEVOSigGenOutput.h"
#include "ZEVOSigGenSettings.h"

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QTimer;
class ZEVOGeneratorBinding;
class ZEVORecordingFormatControls;
class ZEVOSigGenControlsView;
class ZEVOSigGenProcessorsElement;
class ZEVOSigGenProcessorsState;
class ZEVOSigGenUnitEditorElement;
class ZEVOSigGenUnitState;
class ZEVOSigGenRecorder;
class QTreeView;
class ZEVODeviceChannelDataSource;
class ZVOAUProcessingViewController;
class ZVOAUViewController;
template <class Owner> class ZEVOFieldControls;
namespace tsl {
template <class Owner> class FieldTable;
template <class Owner> struct FieldObjects;
class ScriptProperties;
}

class ZEVOSigGenWinController : public ZEVODataViewWinController, public ZEVOOutputChannelSelectionOwner {
    Q_OBJECT
public:
    static constexpr const char* kPlugInName = "Signal Generator";
    static constexpr const char* kArchiveClassName = "ZEVOSigGenWinController";
    // 1 level, 0 linear; registered as 1.
    static constexpr const char* kPanTypeKey = "ZEVOSigGenPanType";
    static constexpr const char* kToolbarIdentifier = "Signal Generator Toolbar Identifier";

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
    // 1 level, 0 linear, to every generator but the master output.
    void setPanTypes(int panType);
    // Reads "ZEVOSigGenPanType" again.
    void synchWithPreferences() override;
    // Always under "signalGenerators", whatever key the caller names.
    void setContainer(tsl::ScriptableObject* container) override;
    void setContainer(tsl::ScriptableObject* container, const std::string& property) override;
    // Hiding remembers, for every generator window, whether the unit's
    // editor was open; showing opens it again.
    void setModuleHidden(bool hidden) override;

    // ---- generator controls ------------------------------------------------
    ZEVOSigGenControlsView* controlsView() const { return controlsView_; }
    // The device rate; 48 kHz before there is one.
    double sampleRate() const;
    // The controls' actions; a sender the action does not know does the
    // action's general form (see each).
    void setPeriodicFrequency(QObject* sender);
    void setSineTimePhase(QObject* sender);
    void setFrequencyBounds(QObject* sender);
    void setSweepSynthesisDomain();
    void setSweepDuration(QObject* sender);
    void setNoiseParameters(QObject* sender);
    // The noise popups on the noise generator's MLS order and pseudo-random
    // length (a length the popup does not list leaves it as it is).
    void showNoiseLengths();
    // The duration field and its unit as the swept sine holds them.
    void showSweepDuration();
    // The generator unit popup: "None" and the installed generators.
    void synchronizeForNewAUType();
    // Selects the title in the unit popup and hosts it; false, changing
    // nothing, for a title the popup does not list.
    bool selectGeneratorUnit(const std::string& title);
    void iaAUPopUpButtonPressed();
    void iaShowHideAUButtonPressed();
    // The window as sender inverts the play button first.
    void iaPlayStopButtonPressed(QObject* sender);
    void auWindowClosed();

    // The window's own menu rules (ZEVOSigGenMenuRules), then the base's.
    bool validateMenuItem(QAction* item) override;

    // ---- archive ---------------------------------------------------------
    // The window's own settings: written in this order after the base's
    // window keys, read back with range refusal, shown by the controls once
    // they exist.
    static const tsl::FieldTable<ZEVOSigGenWinController>& settingsFields();
    const ZEVOSigGenSettings& settings() const { return settings_; }
    void encode(tsl::KeyedArchiver& archiver) const override;
    void decode(tsl::KeyedUnarchiver& unarchiver) override;
    // Process-wide: the next window number (for tests).
    static long windowCounter();

    // Recording: the checkbox arms it while stopped and starts or ends it
    // while running; the length is in the field's unit (seconds or samples).
    ZEVOSigGenRecorder& recorder() { return *recorder_; }
    QCheckBox* recordToFileCheckbox() const { return recordCheckbox_; }
    QLineEdit* audioFileLengthText() const { return lengthText_; }
    QComboBox* audioFileLengthTypePopup() const { return lengthTypePopup_; }
    QProgressBar* audioFileProgress() const { return progress_; }
    ZEVORecordingFormatControls* formatControls() const { return formatControls_; }
    void recordToFileCheckboxAction();
    // The length as the value holds it to the recorder.
    void audioFileLengthTextAction();
    void stopRecording();

    // The base's input selection has no meaning here.
    long isDataSourceInUse(const OVRAElement* item) const override;
    void updateDataSourceSelectionWithItem(OVRAElement* item) override;
    // The generator reads no channel: a script's route into it is refused.
    bool routeSourceByScript(ZEVODeviceChannel* channel, bool attach) override;
    // ZEVOOutputChannelSelectionOwner: the two lists' "Select" column.
    long isDataSourceInUse(const OVRAElement* item, const ZEVODeviceChannelDataSource* outline) const override;
    void updateDataSourceSelectionWithItem(OVRAElement* item, const ZEVODeviceChannelDataSource* outline) override;

protected:
    void awakeFromNib() override;
    void windowDidLoad() override;
    void windowWillClose() override;

private:
    void construct();
    void declareScriptProperties();
    void declareOutputProperties(tsl::ScriptProperties& p);
    static tsl::FieldObjects<ZEVOSigGenWinController> outputDeviceObjects();
    static tsl::FieldObjects<ZEVOSigGenWinController> outputChannelObjects();
    // The generators' script properties, derived fields of the settings
    // table in the place of each generator's key (ZEVOSigGenGeneratorFields).
    static void addMasterFields(tsl::FieldTable<ZEVOSigGenWinController>& t);
    static void addToneFields(tsl::FieldTable<ZEVOSigGenWinController>& t);
    static void addNoiseFields(tsl::FieldTable<ZEVOSigGenWinController>& t);
    static void addSweepFields(tsl::FieldTable<ZEVOSigGenWinController>& t);
    static void addUnitFields(tsl::FieldTable<ZEVOSigGenWinController>& t);
    // The sweep's duration in samples, shown in the unit (0 seconds, 1 samples).
    void setSweepLength(std::int32_t samples, int unit);
    void bindGeneratorControls();
    void setSliderAltIncValues();
    void placeToneSliders(int tone, double frequency);
    void restoreFromArchive();
    void restoreOutputs();
    void keepOutputChoice();
    void restoreUnits();
    void encodeEffectChain(tsl::KeyedArchiver& archiver) const;
    void encodeGeneratorEditor(tsl::KeyedArchiver& archiver) const;
    void bindSettingControls();
    // The number shown keeps its value, read in the newly chosen unit.
    void audioFileLengthTypeChosen();
    void restoreUnitEditor(ZVOAUViewController& live, const ZVOAUViewController* saved);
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
    ZEVOSigGenControlsView* controlsView_ = nullptr;
    // After output_: they leave the generators' observers before those go.
    std::vector<std::unique_ptr<ZEVOGeneratorBinding>> bindings_;
    ZEVOGeneratorBinding* playTitle_ = nullptr;
    // What scripts list under "processors" and "audioUnits", made when first listed.
    std::unique_ptr<ZEVOSigGenProcessorsElement> processorsElement_;
    std::unique_ptr<ZEVOSigGenUnitEditorElement> unitEditorElement_;

    ZEVOSigGenSettings settings_;
    std::unique_ptr<ZEVOFieldControls<ZEVOSigGenWinController>> fields_;
    // Once the controls show the value (they exist and it was pushed).
    bool settingsShown_ = false;
    // What a project gave beyond the settings and generators, applied as
    // the window loads (and written back by a window that never loaded).
    bool decoded_ = false;
    bool wasRunning_ = false;
    bool hadAUGenerator_ = false;
    std::unique_ptr<ZEVOSigGenProcessorsState> decodedProcessors_;
    std::unique_ptr<ZEVOSigGenUnitState> decodedGeneratorEditor_;
    // What the last encode() wrote, kept: the archiver knows objects by address.
    mutable std::unique_ptr<ZEVOSigGenProcessorsState> archivedProcessors_;
    mutable std::unique_ptr<ZEVOSigGenUnitState> archivedGeneratorEditor_;
};
