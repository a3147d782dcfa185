#pragma once
// The oscilloscope window: the time waveforms of any number of device
// channels and captured channels, one time-domain channel and one trace
// each, ten divisions across and ±5 high. Input triggers align the live
// channels' sweeps; redraws are gated by the triggers and paced to about 30
// a second.
//
// Threads: setData() and the channels' notices arrive on the device's
// worker thread. The trigger search and the channels' feed run under the
// base's data path lock, which every change of the triggers' joins also
// takes on the main thread; traces go to the view under the drawing lock,
// and widget updates are queued to the main thread without waiting.

#include "ZEVOControlTablesAnswers.h"
#include "ZEVODataViewWinController.h"
#include "ZEVOFFTDisplayPacer.h"
#include "ZEVOTraceViewWindow.h"
#include "ZEVOTriggeredWindow.h"

#include <QSize>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QCheckBox;
class QPushButton;
class QTabWidget;
class QTableView;
class ZEVOColorCell;
class ZEVOControlTableModel;
class ZEVOOscilloscopeTables;
class ZEVODataChannel;
class ZEVOInputTrigger;
class ZEVOInputTriggerList;
class ZEVOOpenGLDataView;
class ZEVOQuartzAxisView;
namespace tsl {
template <class Owner> class FieldTable;
}
template <class Owner> class ZEVOFieldControls;

// What the window archives and scripts reach besides its channels and
// triggers.
struct ZEVOOscilloscopeSettings {
    bool cursor1Enabled = false;
    bool cursor2Enabled = false;
    bool triggerAllChannels = false;
};

class ZEVOOscilloscopeWinController : public ZEVOControlTablesAnswers<ZEVOTriggeredWindow<ZEVODataViewWinController>>,
                                      public ZEVOTraceViewCursorReports,
                                      public ZEVOTraceViewCursorEnabling {
    Q_OBJECT
public:
    static constexpr const char* kPlugInName = "Oscilloscope";
    static constexpr const char* kArchiveClassName = "ZEVOOscilloscopeWinController";

    // A script's window: "Oscilloscope ASc<n>", n counting from 1.
    ZEVOOscilloscopeWinController();
    explicit ZEVOOscilloscopeWinController(const std::string& windowName);
    explicit ZEVOOscilloscopeWinController(tsl::DecodeTag);
    ~ZEVOOscilloscopeWinController() override;

    // ---- channels and triggers -------------------------------------------
    // One live channel on the device's first channel with the user's
    // defaults for a new channel; nullptr without a device channel.
    ZEVODataChannel* addOscilloscopeChannel();
    // Unjoined from its trigger, then removed as the base removes one.
    void removeOscilloscopeChannel(ZEVODataChannel* channel);
    void EnableTriggeringCheckboxAction(QObject* sender);
    bool triggerAllChannels() const { return settings_.triggerAllChannels; }
    void setTriggerAllChannels(bool on);
    ZEVODataChannel* liveChannel(std::size_t index) const;
    std::vector<ZEVODataChannel*> liveChannels() const;
    // The channel of trace i: live channel i below the live count, else the
    // captured channel at place i of the selected sources.
    ZEVODataChannel* traceChannel(std::size_t index) const;

    // ---- data path and display -------------------------------------------
    void dataIsReadyForDisplay(ZEVODataChannel* channel) override;
    void updateInstrumentChannel(ZEVODataChannel* channel) override;
    void startTool() override;
    void devicePropertiesChanged() override;
    void deviceParametersChanged() override;
    // Sweeps handed to the view since the window was made.
    std::uint64_t drawnSweeps() const { return drawnSweeps_.load(std::memory_order_relaxed); }
    const ZEVOFFTDisplayPacer& pacer() const { return pacer_; }

    // ---- cursors ---------------------------------------------------------
    // A check box shows or hides its cursor; the view sends itself when a
    // click showed one, and the boxes follow it.
    void EnableCursorCheckboxAction(QObject* sender) override;
    bool cursorEnabled(int cursor) const { return cursor == 0 ? settings_.cursor1Enabled : settings_.cursor2Enabled; }
    QCheckBox* enableCursorCheckbox(int cursor) const
    {
        return cursor == 0 ? enableCursor1Checkbox_ : enableCursor2Checkbox_;
    }
    QCheckBox* enableTriggeringCheckbox() const { return enableTriggeringCheckbox_; }
    // Cursor 2 one sample to the left or right (its two buttons).
    void cursor2Left() { moveCursor2(-1); }
    void cursor2Right() { moveCursor2(1); }

    // ---- read-out (ZEVOOscilloscopeWinControllerReadout.cpp) -------------
    // Report thread: rebuilds the information text from the cursor table
    // (16 indexes of cursor 1, then 16 of cursor 2) for the first
    // numberOfTraces traces. A report that finds the text being built is
    // dropped.
    void updateCursorValuesAtIndex(const std::int32_t* cursorIndexes, std::uint32_t numberOfTraces) override;
    void infoOptionsChanged() override { refreshInfoPanel(); }
    // Main thread: the text rebuilt at once from the view's cursors.
    void refreshInfoPanel();
    // The text the information panel shows last.
    std::string readoutText() const;

    // ---- control tables (ZEVOOscilloscopeWinControllerTables.cpp) -------
    ZEVOOscilloscopeTables& controlTables() const { return *tables_; }
    ZEVOControlTableModel* channelTableModel() const { return channelTableModel_; }
    ZEVOControlTableModel* triggerTableModel() const { return triggerTableModel_; }
    ZEVOControlTableModel* displayTableModel() const { return displayTableModel_; }
    // Trace row of a live channel takes time scale index: its sweep, the
    // view's buffer and cursors, and the axis follow.
    void setTimeScale(std::uint32_t row, ZEVODataChannel& channel, std::uint32_t index);
    // When every live channel has one time scale, the triggers and sweeps
    // start again together.
    void restartSweepsWhenInStep();
    ZEVOOpenGLDataView* tablesTraceView() const override { return traceView_; }
    ZEVOInputTriggerList& tableTriggers() const override { return triggerList(); }
    void tableRemoveChannel(std::size_t row) override { removeOscilloscopeChannel(liveChannel(row)); }
    void tableRemoveTrigger(ZEVOInputTrigger* trigger) override { removeInputTrigger(trigger); }
    void tableTriggerNamesChanged() override { reloadTables(); }
    // A shown or hidden trace may change either axis's reference trace.
    void tableUpdateVerticalAxis() override
    {
        updateVerticalAxisView();
        updateHorizontalAxisView();
    }
    int tableVerticalScaleType() const override { return 0; }
    std::vector<std::string> tableVerticalScaleTitles() const override;
    void tableReload() override { reloadTables(); }

    ZEVOOpenGLDataView* traceView() const { return traceView_; }
    ZEVOQuartzAxisView* verticalAxis() const { return verticalAxis_; }
    ZEVOQuartzAxisView* horizontalAxis() const { return horizontalAxis_; }

    // ---- archive and scripting -------------------------------------------
    // Scripts find the window in the application's "oscilloscopes".
    using ZEVODataViewWinController::setContainer;
    void setContainer(tsl::ScriptableObject* container) override;
    static const tsl::FieldTable<ZEVOOscilloscopeWinController>& settingsTable();
    std::string archiveClassName() const override { return kArchiveClassName; }
    void encode(tsl::KeyedArchiver& archiver) const override;
    void decode(tsl::KeyedUnarchiver& unarchiver) override;

protected:
    void awakeFromNib() override;
    void windowDidLoad() override;
    void windowWillClose() override;
    void updateDataChannels() override;
    void updateVerticalAxisView() override;
    void updateHorizontalAxisView() override;
    // Triggers and live channels keep their positions on the new device.
    void selectedDeviceChanged() override;
    bool triggeringEnabled() const override { return settings_.triggerAllChannels; }

private:
    static constexpr QSize kDefaultSize {960, 720};
    static constexpr QSize kPlotMinimumSize {320, 240};
    static constexpr int kVerticalAxisWidth = 72;
    static constexpr int kHorizontalAxisHeight = 44;
    static constexpr int kInfoPanelWidth = 280;

    void initialize();
    void buildPlotArea();
    void buildControls();
    void buildTables(QTabWidget* pages);
    QTableView* makeTableView(ZEVOControlTableModel* model, const char* name);
    void reloadTables();
    void applyNewChannelDefaults(ZEVODataChannel* channel);
    // Under the drawing lock: the live sweeps and the captured traces.
    void drawSweeps();
    void drawTrace(std::uint32_t index, const ZEVODataChannel& channel, std::int32_t length);
    void refreshAfterChannelUpdate();
    void applyCursorVisibility();
    void moveCursor2(std::int32_t samples);
    void applyTriggerAllChannels();

    std::string buildReadout(const std::int32_t* cursorIndexes, std::uint32_t numberOfTraces);
    // The report thread's copy of the cursor check boxes.
    std::atomic<bool> readoutCursorOn_[2] = {false, false};

    ZEVOFFTDisplayPacer pacer_ {30.0};
    std::atomic<std::uint64_t> drawnSweeps_ {0};
    ZEVOOscilloscopeSettings settings_;
    std::unique_ptr<ZEVOFieldControls<ZEVOOscilloscopeWinController>> fields_;

    std::unique_ptr<ZEVOOscilloscopeTables> tables_;
    ZEVOControlTableModel* channelTableModel_ = nullptr;
    ZEVOControlTableModel* triggerTableModel_ = nullptr;
    ZEVOControlTableModel* displayTableModel_ = nullptr;
    ZEVOColorCell* colorCell_ = nullptr;
    QTabWidget* drawerPages_ = nullptr;

    ZEVOOpenGLDataView* traceView_ = nullptr;
    ZEVOQuartzAxisView* horizontalAxis_ = nullptr;
    ZEVOQuartzAxisView* verticalAxis_ = nullptr;
    QWidget* controlsPanel_ = nullptr;
    QCheckBox* enableCursor1Checkbox_ = nullptr;
    QCheckBox* enableCursor2Checkbox_ = nullptr;
    QCheckBox* enableTriggeringCheckbox_ = nullptr;
    QPushButton* addChannelButton_ = nullptr;
    QPushButton* addInputTriggerButton_ = nullptr;
    QPushButton* cursor2LeftButton_ = nullptr;
    QPushButton* cursor2RightButton_ = nullptr;
};
