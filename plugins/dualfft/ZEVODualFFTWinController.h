#pragma once
// The dual-channel FFT analyzer window: measurements, each one
// ZEVODualFFTDataChannel fed by a measurement (response) channel and a
// reference channel of the window's device, one of fifteen function slots
// shown for all of them, the shared FFT option controls, and redraws paced
// to about 30 a second.
//
// The base binds each live measurement's measurement channel as its source;
// the window adds itself as a data destination of each reference channel
// and counts those uses (otherDeviceChannelUses), so that a channel stays
// bound while any measurement reads it either way.
//
// Threads: setData() and the channels' notices arrive on the device's
// worker thread; setData() walks the measurements under the data path lock,
// as every change of the measurement list and of a reference takes it.
// Traces go to the view under the drawing lock; widget work is queued to
// the main thread.

#include "ZEVOAnalysisPool.h"
#include "ZEVODataViewWinController.h"
#include "ZEVODualFFTExcitation.h"
#include "ZEVODualFFTOptionRules.h"
#include "ZEVODualFFTSettings.h"
#include "ZEVOExcitationOptionsWinController.h"
#include "ZEVOFFTDisplayPacer.h"
#include "ZEVOFFTToolControlsAnswers.h"
#include "ZEVOFieldControls.h"
#include "ZEVONumberUnitFormatter.h"

#include "FieldTable.h"
#include "Value.h"

#include <QSize>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tsl {
template <class Owner> struct FieldObjectForm;
}

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class ZEVODualFFTCursorScripting;
class ZEVODualFFTDataChannel;
class ZEVODualFFTExcitationControls;
class ZEVODualFFTIRWindowControls;
class ZEVODualFFTTables;
class QLineEdit;
class ZEVOFFTToolControls;
class ZEVOInputTrigger;
class ZEVOInputTriggerList;
class ZEVOOpenGLDataView;
class ZEVOQuartzAxisView;
class ZEVONoiseSignal;
class ZEVOSweptSine;

class ZEVODualFFTWinController : public ZEVOFFTToolControlsAnswers<ZEVODataViewWinController>,
                                 public ZEVOTraceViewCursorReports,
                                 public ZEVOTraceViewCursorEnabling,
                                 public ZEVOTraceViewSelectionReports,
                                 public ZEVOExcitationOptionsWinControllerDelegate {
    Q_OBJECT
    using WindowBase = ZEVOFFTToolControlsAnswers<ZEVODataViewWinController>;

public:
    static constexpr const char* kPlugInName = "Dual FFT Analyzer";
    static constexpr const char* kArchiveClassName = "ZEVODualFFTWinController";
    static constexpr const char* kToolbarIdentifier = "Dual FFT Toolbar Identifier";
    // The plot holds at most this many traces: live and shown measurements.
    static constexpr std::uint32_t kMaxShownMeasurements = 16;
    static constexpr const char* kTooManyMeasurementsMessage =
        "No more measurements can be added: the display shows at most 16.";

    // A script's window: "Dual FFT Analyzer ASc<n>", n counting from 1.
    ZEVODualFFTWinController();
    explicit ZEVODualFFTWinController(const std::string& windowName);
    explicit ZEVODualFFTWinController(tsl::DecodeTag);
    ~ZEVODualFFTWinController() override;

    // ---- measurements (ZEVODualFFTWinControllerMeasurements.cpp) ---------
    // A new measurement on the device's first input against its first
    // output (its first input without outputs). Refused, with the message
    // kept in lastNotice(), when 16 traces are shown already. Answers the
    // new measurement, nullptr when none was made.
    ZEVODualFFTDataChannel* addMeasurementAction();
    // Removes a live measurement; its channels stay bound while another
    // measurement reads them.
    void removeMeasurement(ZEVODualFFTDataChannel* measurement);
    // The measurement or reference channel of a live measurement, by its
    // place in the device's channel list.
    void setMeasurementSourceChannel(std::size_t index, std::uint32_t selection);
    // A script's route of an input adds a measurement on it (the default
    // reference, as the add button gives); its unroute removes the
    // measurements on it. An output is refused: the excitation's output is
    // the window's excitation channel.
    bool routeSourceByScript(ZEVODeviceChannel* channel, bool attach) override;
    void setMeasurementReferenceChannel(std::size_t index, std::uint32_t selection);
    ZEVODualFFTDataChannel* measurement(std::size_t index) const;
    std::vector<ZEVODualFFTDataChannel*> liveMeasurements() const;
    // Data channels reading channel as measurement or reference channel.
    std::uint32_t deviceChannelUseCount(const ZEVODeviceChannel* channel) const;
    const std::string& lastNotice() const { return lastNotice_; }

    // ---- data path and display ------------------------------------------
    void setData(const float* data, ZEVODeviceChannel* channel, int length, int stride) override;
    // Each measurement hears which of its inputs lost frames.
    void dataDropped(ZEVODeviceChannel* channel, std::uint64_t frames) override;
    void dataIsReadyForDisplay(ZEVODataChannel* channel) override;
    void updateInstrumentChannel(ZEVODataChannel* channel) override;
    void incAveragingComplete() override;
    void startTool() override;
    void stopTool() override;
    void captureCurrentData(QObject* sender) override;
    void devicePropertiesChanged() override;
    void deviceParametersChanged() override;
    std::uint64_t drawnCycles() const { return drawnCycles_.load(std::memory_order_relaxed); }
    const ZEVOFFTDisplayPacer& pacer() const { return pacer_; }
    // Whether input blocks are taken: at once without an excitation output.
    bool readyForInput() const { return excitation_.readyForInput(); }

    // ---- analysis options (ZEVODualFFTWinControllerOptions.cpp) ----------
    void functionPopupAction();
    void IRWindowingPopupAction();
    void verticalScaleTypePopupAction();
    void horizontalScaleTypePopupAction();
    void unwrappedPhaseButtonAction();
    void spectralLinesComboBoxAction();
    // The shared span action; optionsSpanChanged() is this window's part of it.
    void frequencySpanPopupAction();
    void averagingPopupAction();
    // fromUser: a running tool under linear averaging stops.
    void averagesTextFieldAction(bool fromUser);
    std::uint32_t functionSelection() const;
    QComboBox* functionPopup() const { return functionPopup_; }
    QComboBox* IRWindowingPopup() const { return IRWindowingPopup_; }
    QCheckBox* unwrappedPhaseButton() const { return unwrappedPhaseButton_; }
    QCheckBox* enableCursorCheckbox(int cursor) const { return cursor == 0 ? enableCursor1_ : enableCursor2_; }
    QComboBox* peakTrackPopup(int cursor) const { return cursor == 0 ? peakTrackPopup1_ : peakTrackPopup2_; }
    QComboBox* harmonicCursorPopup(int cursor) const { return cursor == 0 ? harmonicPopup1_ : harmonicPopup2_; }
    ZEVOFFTToolControls* controls() const { return controls_; }
    ZEVOOpenGLDataView* traceView() const { return traceView_; }
    const std::array<std::int32_t, ZEVODualFFTOptionRules::kNumberOfSlots>& verticalScaleTypeSelection() const
    {
        return settings_.verticalScaleTypes;
    }
    const std::array<std::int32_t, 2>& horizontalScaleTypeSelection() const { return settings_.horizontalScaleTypes; }
    std::int64_t FFTLength() const;
    const ZEVODualFFTOptionRules::ExcitationLengths& excitationLengths() const { return excitationLengths_; }
    std::int32_t excitationPresends() const { return settings_.excitationPresends; }
    std::int32_t excitationOutputChannelSelection() const { return settings_.excitationOutputChannel; }

    // ---- excitation (ZEVODualFFTWinControllerExcitation.cpp) -------------
    // The output channel's data source; the sender of the type, weighting
    // and sweep actions is the control, or the window for its own calls.
    const ZEVODualFFTExcitation& excitationOutput() const { return excitation_; }
    ZEVODualFFTExcitationControls* excitationControls() const { return excitationControls_; }
    ZEVODeviceChannel* excitationSignalDestination() const override;
    void updateOutputChannelPopup();
    void excitationOutputChannelPopupAction();
    void excitationTypeRadioButtonsAction(QObject* sender);
    void excitationFreqWeightPopupAction(QObject* sender);
    void excitationSweepTypePopupAction(QObject* sender);
    void updateExcitation();
    std::uint32_t excitation() const { return excitationCode_; }
    std::int32_t excitationTypeSelection() const { return settings_.excitationType; }
    void excitationPresendsTextFieldAction();
    void setExcitationPresends(std::int32_t presends);
    void excitationLevelSliderAction();
    void excitationLevelTextFieldAction();
    // The level field set to dB and its action run.
    void setExcitationLevel(double dB);
    void setExcitationLevelLin(double lin) override;
    void enableExcitationLevelControls(bool enable) override;
    double excitationLeveldB() const { return excitationLeveldB_; }

    // ---- impulse-response window (ZEVODualFFTWinControllerIRWindow.cpp) --
    ZEVODualFFTIRWindowControls* IRWindowControls() const { return IRControls_; }
    double IRWindowLeftEdgeTime() const;
    double IRWindowRightEdgeTime() const;
    // Every shown measurement takes the edge (it limits it itself); the
    // field and the plot's selection show what the first one uses.
    void setIRWindowLeftEdgeTime(double seconds);
    void setIRWindowRightEdgeTime(double seconds);
    void setIRWindowLeftEdgeTextFieldAction();
    void setIRWindowRightEdgeTextFieldAction();
    void setIRWindowLeftEdgeCursor1ButtonAction();
    void setIRWindowRightEdgeCursor2ButtonAction();
    void selectAllIRWindowButtonAction();
    void removeIRWindowButtonAction();
    // Report thread: the edges follow on the main thread.
    void updateViewSelection(ZEVOOpenGLDataView* view) override;
    void applyViewSelection();

    // ---- tables (ZEVODualFFTTables.cpp) ----------------------------------
    ZEVODualFFTTables* tables() const { return tables_; }

    // ---- pre-emphasis (ZEVODualFFTWinControllerCorrection.cpp) ----------
    double getFreqRes() const override;
    double binFreqFromArbFreq(double f) const override;
    double getAutoLevelLimitFreq(bool isMax) const override;
    void setAutoLevelLimitFreq(double f, bool isMax) override;
    // index: among the window's data channels; -1 removes the equalisation.
    // A measurement that does not fit the excitation is refused with an alert.
    void autoLevelWithMeasurementAtIndex(std::int32_t index) override;
    void excitationOptionsWindowClosed() override;
    std::vector<Item> sourceCorrectionMenu() const override;
    bool measurementCanBeUsedForCorrection(const ZEVODualFFTDataChannel& channel) const;
    void updateSourceCorrectionDataChannels();
    void refreshSourceCorrectionSelections();
    const std::vector<ZEVODualFFTDataChannel*>& sourceCorrectionDataChannels() const
    {
        return sourceCorrectionDataChannels_;
    }
    // sender: the options button.
    void showExcitationOptions(QObject* sender);
    ZEVOExcitationOptionsWinController* excitationOptionsController() const { return excitationOptions_; }

    // ---- cursors -----------------------------------------------------------
    // The view follows the checkbox changed (sender); with the view as
    // sender (a cursor shown by a click) the checkboxes follow the view.
    void EnableCursorCheckboxAction(QObject* sender) override;
    void turnOffCursors();
    // Stopped: the cursor goes to the peak of the measurement chosen.
    void peakTrackPopupAction(int cursor);
    void harmonicCursorPopupAction(int cursor);

    // ---- read-out (ZEVODualFFTWinControllerReadout.cpp) -------------------
    void updateCursorValuesAtIndex(const std::int32_t* cursorIndexes, std::uint32_t numberOfTraces) override;
    void infoOptionsChanged() override;
    // Rebuilt at once from the widgets and the channels (main thread).
    void refreshInfoPanel();
    std::string readoutText() const;

    // ---- ZEVOFFTToolControlsHost ----------------------------------------
    void optionsDisplayChanged() override;
    void optionsSpanChanged(ZEVOFFTToolControls& controls) override;
    void optionsMarkProjectChanged() override { settingsChanged(); }

    // ---- archive (ZEVODualFFTWinControllerArchive.cpp) --------------------
    std::string archiveClassName() const override { return kArchiveClassName; }
    void encode(tsl::KeyedArchiver& archiver) const override;
    void decode(tsl::KeyedUnarchiver& unarchiver) override;
    const ZEVOInputTriggerList& triggers() const { return *triggers_; }
    // The window's settings, held whether or not its controls exist, and
    // the table that archives and scripts them.
    const ZEVODualFFTSettings& settings() const { return settings_; }
    static const tsl::FieldTable<ZEVODualFFTWinController>& settingsTable();
    // The excitation generators (driven by a later excitation stage).
    const ZEVONoiseSignal& noiseSignal() const { return *noiseSignal_; }
    const ZEVOSweptSine& sweptSine() const { return *sweptSine_; }

protected:
    void awakeFromNib() override;
    void windowDidLoad() override;
    void windowWillClose() override;
    void updateDataChannels() override;
    void updateVerticalAxisView() override;
    void updateHorizontalAxisView() override;
    // Measurement i takes channel i of the new device, every reference the
    // new device's first output.
    void selectedDeviceChanged() override;
    std::uint32_t otherDeviceChannelUses(const ZEVODeviceChannel* channel) const override;

private:
    // The tables act on the window's measurements, triggers and views.
    friend class ZEVODualFFTTables;
    static constexpr QSize kDefaultSize {1180, 740};
    static constexpr QSize kPlotMinimumSize {320, 200};
    static constexpr int kVerticalAxisWidth = 84;
    static constexpr int kHorizontalAxisHeight = 44;
    static constexpr int kInfoPanelWidth = 280;
    // The controls drawer's content: opened 200 high, sized by the user
    // up to 1000; the options scroll where it is smaller than they are.
    static constexpr QSize kControlsDrawerSize {320, 200};
    static constexpr QSize kControlsDrawerMaximumSize {320, 1000};

    void initializeDualFFT();
    void buildPlotArea();
    void buildControls();
    void fitPanelsToContents();
    void chooseLinesFromResolution();
    // The controls show the settings value, in the table's order (the line
    // list after the guard band and device it depends on): once, as the
    // controls are made for a new window, or loaded with a restored one's.
    void showSettings();
    // Once shown, each change of a control is noted into the value; the
    // project is marked changed.
    void noteSettings();
    void settingsChanged();
    void excitationPresendsChanged();
    void decodeMeasurements(tsl::KeyedUnarchiver& unarchiver);
    const ZEVOExcitationOptionsState* excitationOptionsToArchive() const;
    void replaceRestoredMeasurements();
    void configureNewMeasurement(ZEVODualFFTDataChannel* measurement, std::uint32_t number);
    // The device's channel for a new reference: its first output, else its
    // first input.
    ZEVODeviceChannel* defaultReferenceChannel() const;
    std::uint32_t selectionOf(const ZEVODeviceChannel* channel) const;
    // The window is a destination of exactly the reference channels in use
    // (and of the sources, which the base keeps).
    void syncReferenceDestinations();
    void leaveReferenceChannels();
    // After a device change: each measurement channel's place is noted
    // again, and every reference (all) or those the device lost take its
    // first output; the lists follow the device's rate.
    void rebindReferences(bool all);
    void updatePeakTrackPopups();
    void recomputeExcitationLengths();
    QWidget* buildExcitationControls();
    void setUpExcitation(bool restored);
    void leaveExcitationDestination();
    void setExcitationLevelText();
    void applyExcitationAmplitude(double lin);
    // Generator periods and the output's lengths from the analysis block.
    void applyExcitationLengths();
    void startExcitation();
    void stopExcitation();
    // The "dualFFTAnalyzers" properties (Scripting file).
    void buildScripting();
    QWidget* buildIRWindowControls();
    double timeOfField(const QLineEdit* field) const;
    void showTime(QLineEdit* field, double seconds);
    void setIRWindowEdgeTime(double seconds, bool right);
    void moveIRWindowEdge(std::int32_t index, bool right);
    // The fields from the first measurement's edges.
    void showIRWindowEdges();
    void setUpExcitationOptions();
    void openExcitationOptions();
    void excitationBlockChanged();
    // Why a measurement cannot equalise the present excitation, if so.
    std::optional<std::string> correctionMismatch(const ZEVODualFFTDataChannel& measurement) const;
    bool preEmphasise(const ZEVODualFFTDataChannel& measurement, std::int32_t typeRow);
    void buildExcitationScripting(tsl::ScriptProperties& properties);
    // What scripts see of the shown function's scales and of the
    // excitation: derived fields of the settings table.
    static void addViewFields(tsl::FieldTable<ZEVODualFFTWinController>& t);
    static tsl::FieldObjectForm<ZEVODualFFTWinController> excitationChannelForm();
    void buildCorrectionScripting(tsl::ScriptProperties& properties);
    void applyDBReference(ZEVODualFFTDataChannel* measurement) const;
    // Under the drawing lock; false once the window closes, or off the
    // main thread while the measurement list is being changed.
    bool drawCycle();
    // Main thread, after the measurements change: the pacing values.
    void notePacing();
    void redrawShown();
    std::vector<ZEVODualFFTDataChannel*> shownMeasurements() const;

    // The widget state the read-out needs, noted on the main thread under
    // the info-view lock for the view's read-out thread.
    struct ReadoutChoices {
        double sampleRate = 0.0;
        double span = 0.0;
        std::uint32_t functionSlot = 0;
        bool dBScale = false;
        bool logFrequencyAxis = false;
        std::array<bool, 2> cursorOn {false, false};
        std::array<std::int32_t, 2> harmonics {0, 0};
    } readoutChoices_;
    void noteReadoutChoices();
    // Under the info-view lock; nullopt keeps the old text.
    std::optional<std::string> buildReadout(const std::int32_t* cursorIndexes, std::uint32_t numberOfTraces);

    std::unique_ptr<ZEVOInputTriggerList> triggers_;
    std::unique_ptr<ZEVONoiseSignal> noiseSignal_;
    std::unique_ptr<ZEVOSweptSine> sweptSine_;
    ZEVOFFTDisplayPacer pacer_;
    std::atomic<std::uint64_t> drawnCycles_ {0};
    // What the pacing needs of the measurements, noted on the main thread
    // when they are set up, so that an analysis on the pool reads no settings of
    // another channel: the display update time (0: no measurement).
    std::atomic<double> paceUpdateTime_ {0.0};
    std::atomic<bool> paceHasMeasurement_ {false};
    std::atomic<bool> autoStopping_ {false};
    // setData's decision for the device's delivery pass gatePass_ (worker
    // thread only): whether blocks are taken, and the samples left out of
    // each channel's block.
    std::uint64_t gatePass_ = 0;
    bool gateOpen_ = false;
    std::int64_t gateSkip_ = 0;
    // The measurements' analysis pool, held so that a delivery can batch
    // the pool's wakes.
    std::shared_ptr<ZEVOAnalysisPool> analysisPool_ = ZEVOAnalysisPool::shared();
    // Set under the drawing lock when the window closes: the measurements
    // analyse on the analysis pool's threads, which may still report a
    // spectrum while the window's views go.
    std::atomic<bool> closing_ {false};
    void stopDrawing();
    std::string lastNotice_;
    std::uint32_t measurementCounter_ = 0;
    // Reference channels the window registered with.
    std::set<ZEVODeviceChannel*> referenceDestinations_;
    std::set<std::string> configuredMeasurements_;
    double listedRate_ = -1.0;

    ZEVODualFFTOptionRules::ExcitationLengths excitationLengths_;
    std::uint32_t excitationCode_ = 0;
    double excitationLeveldB_ = -10.0;
    ZEVODualFFTExcitation excitation_;
    ZEVODeviceChannel* excitationDestination_ = nullptr;
    ZEVODualFFTExcitationControls* excitationControls_ = nullptr;
    ZEVONumberUnitFormatter excitationFormatter_;
    ZEVOExcitationOptionsWinController* excitationOptions_ = nullptr;
    ZEVODualFFTIRWindowControls* IRControls_ = nullptr;
    ZEVODualFFTTables* tables_ = nullptr;
    std::unique_ptr<ZEVODualFFTCursorScripting> cursorScripting_;
    ZEVONumberUnitFormatter IRTimeFormatter_;
    std::vector<ZEVODualFFTDataChannel*> sourceCorrectionDataChannels_;
    // The options window's state as decoded, until the window sets it up.
    std::optional<ZEVOExcitationOptionsState> restoredExcitationOptions_;
    // The options window's state as encode last wrote it.
    mutable ZEVOExcitationOptionsState archivedOptions_;
    std::int32_t cursorStates_[2] = {0, 0};
    std::int32_t harmonicCounts_[2] = {0, 0};

    QWidget* controlsPanel_ = nullptr;
    ZEVOFFTToolControls* controls_ = nullptr;
    ZEVOOpenGLDataView* traceView_ = nullptr;
    ZEVOQuartzAxisView* horizontalAxis_ = nullptr;
    ZEVOQuartzAxisView* verticalAxis_ = nullptr;
    QComboBox* functionPopup_ = nullptr;
    QComboBox* IRWindowingPopup_ = nullptr;
    QCheckBox* unwrappedPhaseButton_ = nullptr;
    QCheckBox* enableCursor1_ = nullptr;
    QCheckBox* enableCursor2_ = nullptr;
    QComboBox* peakTrackPopup1_ = nullptr;
    QComboBox* peakTrackPopup2_ = nullptr;
    QComboBox* harmonicPopup1_ = nullptr;
    QComboBox* harmonicPopup2_ = nullptr;
    QPushButton* addMeasurementButton_ = nullptr;
    QLabel* noticeLabel_ = nullptr;
    std::atomic<int> peakTrack_[2] = {0, 0};

    ZEVODualFFTSettings settings_;
    // Set once the controls show the value.
    bool settingsShown_ = false;
    std::unique_ptr<ZEVOFieldControls<ZEVODualFFTWinController>> fields_;
    std::vector<std::unique_ptr<ZEVODataChannel>> archivedLiveChannels_;
};
