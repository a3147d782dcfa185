#pragma once
// The FFT analyzer window: the averaged amplitude spectra of any number of
// device channels (one ZEVOFFTDataChannel each) and of captured spectra,
// one trace each; input triggers that align the live channels' blocks; the
// shared FFT option controls; redraws paced to about 30 a second on the
// worker thread, and the automatic stop once every plotting channel has
// completed its averages.
//
// Threads: setData() and the channels' notices (dataIsReadyForDisplay,
// updateInstrumentChannel, incAveragingComplete) arrive on the device's
// worker thread. The trigger search runs under the base's data path lock,
// which every change of the triggers' joins takes too (ZEVOTriggerJoins).
// They hand traces to the view under the drawing lock and queue every widget
// update to the main thread without waiting for it.

#include "ZEVOControlTablesAnswers.h"
#include "ZEVODataViewWinController.h"
#include "ZEVOFFTDisplayPacer.h"
#include "ZEVOFFTScriptingHost.h"
#include "ZEVOFFTSettings.h"
#include "ZEVOFFTToolControlsAnswers.h"
#include "ZEVOFieldControls.h"
#include "ZEVOInfoPanel.h"
#include "ZEVOMeasurementReadout.h"
#include "ZEVOTraceViewWindow.h"
#include "ZEVOTriggerJoins.h"

#include "Value.h"

#include <QSize>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QPushButton;
class QTabWidget;
class QTableView;
class ZEVOColorCell;
class ZEVOControlTableModel;
class ZEVOControlTablesController;
class ZEVOFFTDataChannel;
class ZEVOFFTToolControls;
class ZEVOOpenGLDataView;
class ZEVOQuartzAxisView;
class ZEVOInputTrigger;
class ZEVOInputTriggerList;

class ZEVOFFTWinController
    : public ZEVOControlTablesAnswers<ZEVOFFTToolControlsAnswers<ZEVOTriggerJoins<ZEVODataViewWinController>>>,
      public ZEVOTraceViewCursorReports,
      public ZEVOTraceViewCursorEnabling,
      public ZEVOFFTScriptingHost {
    Q_OBJECT
    using WindowBase =
        ZEVOControlTablesAnswers<ZEVOFFTToolControlsAnswers<ZEVOTriggerJoins<ZEVODataViewWinController>>>;

public:
    static constexpr const char* kPlugInName = "FFT Analyzer";
    static constexpr const char* kArchiveClassName = "ZEVOFFTWinController";

    // A script's window: "FFT Analyzer ASc<n>", n counting from 1.
    ZEVOFFTWinController();
    explicit ZEVOFFTWinController(const std::string& windowName);
    explicit ZEVOFFTWinController(tsl::DecodeTag);
    ~ZEVOFFTWinController() override;

    // ---- triggers -------------------------------------------------------
    ZEVOInputTrigger* addInputTriggerAction();
    void removeInputTrigger(ZEVOInputTrigger* trigger);
    void EnableTriggeringCheckboxAction(QObject* sender);
    QCheckBox* enableTriggeringCheckbox() const { return enableTriggeringCheckbox_; }

    // ---- data path and display -----------------------------------------
    void setData(const float* data, ZEVODeviceChannel* channel, int length, int stride) override;
    void dataIsReadyForDisplay(ZEVODataChannel* channel) override;
    void updateInstrumentChannel(ZEVODataChannel* channel) override;
    void incAveragingComplete() override;
    void startTool() override;
    void stopTool() override;
    void devicePropertiesChanged() override;
    // Labels, units and sensitivities of the inputs changed.
    void deviceParametersChanged() override;
    // Cycles drawn since the window was made.
    std::uint64_t drawnCycles() const { return drawnCycles_.load(std::memory_order_relaxed); }
    const ZEVOFFTDisplayPacer& pacer() const { return pacer_; }

    // ---- cursors and read-out (ZEVOFFTWinControllerCursors.cpp,
    // ZEVOFFTWinControllerReadout.cpp) ----------------------------------
    // Report thread: rebuilds the information text from the cursor table
    // (16 indexes of cursor 1, then 16 of cursor 2) for the first
    // numberOfTraces traces. A report that finds the text being built is
    // dropped.
    void updateCursorValuesAtIndex(const std::int32_t* cursorIndexes, std::uint32_t numberOfTraces) override;
    // The checkboxes' action; the view sends it with itself when a click or
    // a move showed a cursor.
    void EnableCursorCheckboxAction(QObject* sender) override;
    void turnOffCursors();
    // A tick of the read-out options: the text is rebuilt at once.
    void infoOptionsChanged() override;
    void peakTrackPopupAction(QObject* sender);
    void harmonicCursorPopupAction(QObject* sender);
    void cursor2Left(QObject* sender);
    void cursor2Right(QObject* sender);
    QCheckBox* enableCursorCheckbox(int cursor) const
    {
        return cursor == 0 ? enableCursor1Checkbox_ : enableCursor2Checkbox_;
    }
    QComboBox* harmonicCursorPopup(int cursor) const
    {
        return cursor == 0 ? harmonicCursorPopup_ : harmonicCursor2Popup_;
    }
    std::int32_t harmonicCursorSelection(int cursor) const
    {
        return cursor == 0 ? harmonicCursorPopupSelection_ : harmonicCursor2PopupSelection_;
    }
    // The spectral line of a cursor on trace: the view's index, one more on
    // the logarithmic frequency axis. Main thread.
    std::uint32_t cursorLineIndex(int cursor, std::uint32_t trace = 0) const;
    // After a new FFT length, span or rate, each cursor goes to the line
    // nearest the frequency it stood on: its line, its read-out and its
    // script frequency stay one point. Between such changes the indexes
    // are left alone, so that peak tracking keeps its lines.
    void keepCursorFrequencies();
    // The measurements at cursor 1's or 2's line with its harmonic count,
    // one per live channel in window order. Main thread.
    std::vector<ZEVOCursorReading> cursorReadings(int cursor) const;
    // The text the information panel shows last.
    std::string readoutText() const;

    // ---- axes and level dial (ZEVOFFTWinControllerAxes.cpp) -------------
    // The display table's rows: live channels, then captured ones.
    std::vector<ZEVOFFTDataChannel*> selectedFFTSources() const;
    // The level dial of row's "Vert Offset Text" cell at position (one turn
    // is 0 to 1): the row's channel takes it, and with syncDisplay every
    // row the channel's offset. Answers the cell's new text (the offset at
    // precision 3 and the unit); the caller reloads its table.
    std::string MaxdBSliderAction(std::uint32_t row, double position, bool syncDisplay);

    ZEVOFFTToolControls* controls() const { return controls_; }
    ZEVOOpenGLDataView* traceView() const { return traceView_; }
    ZEVOQuartzAxisView* verticalAxis() const { return verticalAxis_; }
    ZEVOQuartzAxisView* horizontalAxis() const { return horizontalAxis_; }
    // ---- control tables -------------------------------------------------
    ZEVOControlTablesController& controlTables() const { return *tables_; }
    ZEVOControlTableModel* channelTableModel() const { return channelTableModel_; }
    ZEVOControlTableModel* triggerTableModel() const { return triggerTableModel_; }
    ZEVOControlTableModel* displayTableModel() const { return displayTableModel_; }
    QCheckBox* syncTriggerTableColumnChangesButton() const { return syncTriggerTableColumnChangesButton_; }
    QCheckBox* syncDisplayTableColumnChangesButton() const { return syncDisplayTableColumnChangesButton_; }
    ZEVOFFTDataChannel* liveChannel(std::size_t index) const;

    QComboBox* peakTrackPopup(int cursor) const override { return cursor == 0 ? peakTrackPopup1_ : peakTrackPopup2_; }
    // The base's horizontal-bar choices of cursor 0 or 1.
    QComboBox* horizontalCursorBarPopup(int cursor) const override;
    void horizontalCursorBarPopupAction(QObject* sender) override;

    // ---- ZEVOFFTToolControlsHost (the rest from ZEVOFFTToolControlsAnswers)
    void optionsDisplayChanged() override;
    void optionsMarkProjectChanged() override;

    // ---- ZEVOFFTScriptingHost ----------------------------------------
    ZEVOFFTToolControls* scriptOptionControls() const override { return controls_; }
    ZEVOOpenGLDataView* scriptTraceView() const override { return traceView_; }
    bool scriptToolIsRunning() const override { return toolIsRunning(); }
    std::vector<ZEVOFFTDataChannel*> scriptLiveChannels() const override { return liveFFTChannels(); }
    ZEVOFFTDataChannel* scriptDataChannel(std::size_t index) const override;

    // ---- ZEVOControlTablesHost (the rest from ZEVOControlTablesAnswers) --
    ZEVOOpenGLDataView* tablesTraceView() const override { return traceView_; }
    ZEVOInputTriggerList& tableTriggers() const override;
    void tableRemoveTrigger(ZEVOInputTrigger* trigger) override { removeInputTrigger(trigger); }
    void tableTriggerNamesChanged() override;
    int tableVerticalScaleType() const override;
    std::vector<std::string> tableVerticalScaleTitles() const override;
    // A spectrum channel answers the selection of its scale type.
    std::uint64_t tableVerticalScaleSelection(const ZEVODataChannel* channel) const override;
    void tableSetVerticalScaleSelection(ZEVODataChannel* channel, std::uint64_t selection) override;
    // The peak-track items name the rows too.
    void tableReload() override
    {
        reloadTables();
        updatePeakTrackPopups();
    }

    // ---- archive and scripting -----------------------------------------
    // Scripts find the window in the application's "FFTAnalyzers".
    using ZEVODataViewWinController::setContainer;
    void setContainer(tsl::ScriptableObject* container) override;
    // The window's settings, held whether or not its controls exist, and
    // the table that archives, copies, scripts and defaults them.
    const ZEVOFFTSettings& settings() const { return settings_; }
    static const tsl::FieldTable<ZEVOFFTWinController>& settingsTable();
    std::string archiveClassName() const override { return kArchiveClassName; }
    void encode(tsl::KeyedArchiver& archiver) const override;
    void decode(tsl::KeyedUnarchiver& unarchiver) override;

protected:
    void awakeFromNib() override;
    void windowDidLoad() override;
    void windowWillClose() override;
    void updateDataChannels() override;
    // The axes follow the sources' scales, visibility and offsets.
    void updateVerticalAxisView() override;
    void updateHorizontalAxisView() override;
    // Live channel i goes to channel i of the new device; the triggers keep
    // their source positions where the device has them.
    void selectedDeviceChanged() override;

private:
    // Default sizes, in pixels.
    static constexpr QSize kDefaultSize {1120, 800};
    static constexpr QSize kPlotMinimumSize {320, 200};
    static constexpr int kVerticalAxisWidth = 84;
    static constexpr int kHorizontalAxisHeight = 44;
    static constexpr int kInfoPanelWidth = 330;

    void initializeFFT();
    void buildPlotArea();
    void buildControls();
    void fitPanelsToContents();
    // The controls show the settings value; a restored window's line count
    // is taken again from its device's list.
    void showSettings();
    void showRestoredSpectralLines();
    // Once the window has loaded, what the controls and their actions hold
    // is noted in the settings value, and the project marked changed.
    void noteSettings();
    void settingsChanged();
    void bindSettings();
    // The restored options' actions, as a user's change of each runs them.
    void applyRestoredOptions();
    void replaceRestoredChannels();
    void applyNewChannelDefaults(ZEVOFFTDataChannel* channel);
    void updatePeakTrackPopups();
    void buildCursorControls(QFormLayout* column);
    void buildTables(QTabWidget* pages);
    QTableView* makeTableView(ZEVOControlTableModel* model, const char* name);
    void reloadTables();
    // A device change: the lists follow its rate, the triggers its channels.
    void followSelectedDevice();
    // Under the drawing lock: traces and tracked cursors to the view.
    void drawCycle();
    void refreshTables();
    // With the project's own device: the base's channels, one per input of
    // the selection, become one per archived channel on its own input.
    void placeRestoredChannelsOnTheirInputs();

    ZEVOFFTDisplayPacer pacer_;
    std::atomic<std::uint64_t> drawnCycles_ {0};
    // Set by the worker when averaging completed, until the next start.
    std::atomic<bool> autoStopping_ {false};
    // Live channels (by identifier, since a new channel may take a freed
    // one's address) that have taken the options of a new channel.
    std::set<std::string> configuredChannels_;
    // The trigger each trace's channel named, so that a channel the base
    // makes anew in its place (a device change) takes it again.
    std::vector<std::int64_t> triggerIndexOfTrace_;
    // The rate the line and span lists were made for.
    double listedRate_ = -1.0;
    // The line width in hertz the cursors' indexes were last set at.
    double cursorResolution_ = 0.0;

    QWidget* controlsPanel_ = nullptr;
    QTabWidget* drawerPages_ = nullptr;
    ZEVOFFTToolControls* controls_ = nullptr;
    ZEVOOpenGLDataView* traceView_ = nullptr;
    ZEVOQuartzAxisView* horizontalAxis_ = nullptr;
    ZEVOQuartzAxisView* verticalAxis_ = nullptr;
    QCheckBox* enableTriggeringCheckbox_ = nullptr;
    QPushButton* addInputTriggerButton_ = nullptr;
    QPushButton* addChannelButton_ = nullptr;
    // The worker's copies of the peak-track choices and of the frequency
    // axis, so that drawing never reads a widget.
    std::atomic<int> peakTrack_[2] = {0, 0};
    std::atomic<bool> logFrequencyAxis_ {false};
    void publishDrawingChoices();

    // What the read-out needs of the controls, noted on the main thread
    // under the info-view lock for the report thread.
    struct ReadoutChoices {
        bool hasSelectedSource = false;
        double sampleRate = 0.0;
        double span = 0.0;
        int verticalScaleType = 0;
        int levelType = 0;
        bool logFrequencyAxis = false;
        std::array<bool, 2> cursorOn {false, false};
        std::array<std::int32_t, 2> harmonics {0, 0};
    } readoutChoices_;
    void noteReadoutChoices();
    // Under the info-view lock: the text for the cursor table.
    std::string buildReadout(const std::int32_t* cursorIndexes, std::uint32_t numberOfTraces);
    // Main thread: the choices noted, then the text rebuilt at once.
    void refreshInfoPanel();
    // In the display column, below the peak-track pop-ups.
    // The restored cursor choices into the view, without marking the
    // project changed.
    void applyCursorChoices();
    QCheckBox* enableCursor1Checkbox_ = nullptr;
    QCheckBox* enableCursor2Checkbox_ = nullptr;
    QComboBox* harmonicCursorPopup_ = nullptr;
    QComboBox* harmonicCursor2Popup_ = nullptr;
    std::int32_t harmonicCursorPopupSelection_ = 0;
    std::int32_t harmonicCursor2PopupSelection_ = 0;
    QPushButton* cursor1LeftButton_ = nullptr;
    QPushButton* cursor1RightButton_ = nullptr;
    QPushButton* cursor2LeftButton_ = nullptr;
    QPushButton* cursor2RightButton_ = nullptr;
    std::unique_ptr<ZEVOControlTablesController> tables_;
    ZEVOControlTableModel* channelTableModel_ = nullptr;
    ZEVOControlTableModel* triggerTableModel_ = nullptr;
    ZEVOControlTableModel* displayTableModel_ = nullptr;
    ZEVOColorCell* colorCell_ = nullptr;
    QTableView* FFTChannelsTableView_ = nullptr;
    QTableView* triggeringTableView_ = nullptr;
    QTableView* displayControlsTableView_ = nullptr;
    QCheckBox* syncTriggerTableColumnChangesButton_ = nullptr;
    QCheckBox* syncDisplayTableColumnChangesButton_ = nullptr;
    QComboBox* peakTrackPopup1_ = nullptr;
    QComboBox* peakTrackPopup2_ = nullptr;

    ZEVOFFTSettings settings_;
    std::unique_ptr<ZEVOFieldControls<ZEVOFFTWinController>> fields_;
    // Set once the load has shown the settings: until then the controls'
    // actions note nothing back into the value.
    bool settingsShown_ = false;
    // Decoded live channels and their inputs' places, waiting for the
    // window's load.
    std::vector<std::unique_ptr<ZEVODataChannel>> archivedLiveChannels_;
    tsl::Value archivedSourcePositions_ {tsl::Array {}};
};
