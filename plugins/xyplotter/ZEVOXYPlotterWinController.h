#pragma once
// The X-Y plotter window: one trace of a Y source against an X source,
// point i taking its horizontal position from value i of the X source's
// display data and its vertical one from value i of the Y source's. Each
// source is a live channel (X live channel 0, "X Signal"; Y live channel 1,
// "Y Signal") or a captured channel, named by a source index; each live
// channel has a trigger of its own. Both axes span ±5 divisions of their
// source's scale; redraws are paced to about 20 a second.
//
// Threads: setData() and the channels' notices arrive on the device's
// worker thread. The trigger search and the channels' feed run under the
// base's data path lock, which every change of the triggers' joins also
// takes; the trace goes to the view under the drawing lock, and widget
// updates are queued to the main thread without waiting.

#include "ZEVOControlTablesAnswers.h"
#include "ZEVODataViewWinController.h"
#include "ZEVOFFTDisplayPacer.h"
#include "ZEVOTraceViewWindow.h"
#include "ZEVOTriggeredWindow.h"
#include "ZEVOXYSources.h"

#include <QSize>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QTabWidget;
class QTableView;
class ZEVOColorCell;
class ZEVOControlTableModel;
class ZEVOXYPlotterTables;
class ZEVODataChannel;
class ZEVOInputTrigger;
class ZEVOInputTriggerList;
class ZEVOOpenGLDataView;
class ZEVOQuartzAxisView;
namespace tsl {
template <class Owner> class FieldTable;
}
template <class Owner> class ZEVOFieldControls;

struct ZEVOXYPlotterSettings {
    bool triggerAllChannels = false;
    // Below 2^31: what an index of the device's channels and the shown
    // captures can be.
    std::int64_t xSourceIndex = 0;
    std::int64_t ySourceIndex = 1;
};

class ZEVOXYPlotterWinController : public ZEVOControlTablesAnswers<ZEVOTriggeredWindow<ZEVODataViewWinController>>,
                                   public ZEVOTraceViewCursorReports {
    Q_OBJECT
public:
    static constexpr const char* kPlugInName = "XY Plotter";
    static constexpr const char* kArchiveClassName = "ZEVOXYPlotterWinController";

    // A script's window: "XY Plotter ASc<n>", n counting from 1.
    ZEVOXYPlotterWinController();
    explicit ZEVOXYPlotterWinController(const std::string& windowName);
    explicit ZEVOXYPlotterWinController(tsl::DecodeTag);
    ~ZEVOXYPlotterWinController() override;

    // ---- sources -----------------------------------------------------------
    std::uint32_t xSourceIndex() const { return static_cast<std::uint32_t>(settings_.xSourceIndex); }
    std::uint32_t ySourceIndex() const { return static_cast<std::uint32_t>(settings_.ySourceIndex); }
    // Row 0 (X) or 1 (Y) takes source index k: below the device's channels
    // its live channel moves to that channel, in its own place; a captured
    // channel leaves the live channel where it is.
    bool chooseSource(std::uint32_t row, std::uint32_t index);
    // The source a row's index names; nullptr for none.
    ZEVODataChannel* sourceOfRow(std::uint32_t row) const;
    // What the picture draws: X, and Y or X itself when Y names nothing.
    ZEVODataChannel* xSource() const { return sourceOfRow(0); }
    ZEVODataChannel* ySource() const;
    ZEVODataChannel* liveChannel(std::size_t index) const;
    xysources::Counts sourceCounts() const;

    // ---- triggers ------------------------------------------------------------
    void EnableTriggeringCheckboxAction(QObject* sender);
    bool triggerAllChannels() const { return settings_.triggerAllChannels; }

    // ---- data path and display -----------------------------------------------
    void dataIsReadyForDisplay(ZEVODataChannel* channel) override;
    void updateInstrumentChannel(ZEVODataChannel* channel) override;
    void startTool() override;
    void devicePropertiesChanged() override;
    void deviceParametersChanged() override;
    std::vector<std::string> toolbarAllowedItemIdentifiers() const override;
    // Draws the picture now, without pacing (main thread).
    void redrawPicture();
    std::uint64_t drawnPictures() const { return drawnPictures_.load(std::memory_order_relaxed); }
    // The points of the last picture.
    std::uint32_t lastPointCount() const { return lastPointCount_.load(std::memory_order_relaxed); }
    const ZEVOFFTDisplayPacer& pacer() const { return pacer_; }

    // ---- read-out ------------------------------------------------------------
    // Report thread: the statistics of the X source, then of the Y source,
    // as the read-out options show them; no cursor lines. A report that
    // finds the text being built is dropped; with no trace nothing changes.
    void updateCursorValuesAtIndex(const std::int32_t* cursorIndexes, std::uint32_t numberOfTraces) override;
    void infoOptionsChanged() override { updateCursorValuesAtIndex(nullptr, 1); }
    std::string readoutText() const;

    // ---- control tables (ZEVOXYPlotterWinControllerTables.cpp) ----------
    ZEVOXYPlotterTables& controlTables() const { return *tables_; }
    ZEVOControlTableModel* displayTableModel() const { return displayTableModel_; }
    // After an edit of row X (the horizontal axis too) or Y.
    void redrawAxes(bool xRow);
    ZEVOOpenGLDataView* tablesTraceView() const override { return traceView_; }
    ZEVOInputTriggerList& tableTriggers() const override { return triggerList(); }
    // The plotter keeps its two live channels.
    void tableRemoveChannel(std::size_t) override {}
    void tableRemoveTrigger(ZEVOInputTrigger* trigger) override { removeInputTrigger(trigger); }
    void tableTriggerNamesChanged() override { reloadTables(); }
    int tableVerticalScaleType() const override { return 0; }
    std::vector<std::string> tableVerticalScaleTitles() const override;
    void tableReload() override { reloadTables(); }

    ZEVOOpenGLDataView* traceView() const { return traceView_; }
    ZEVOQuartzAxisView* verticalAxis() const { return verticalAxis_; }
    ZEVOQuartzAxisView* horizontalAxis() const { return horizontalAxis_; }
    QCheckBox* enableTriggeringCheckbox() const { return enableTriggeringCheckbox_; }

    // ---- archive and scripting -----------------------------------------------
    using ZEVODataViewWinController::setContainer;
    void setContainer(tsl::ScriptableObject* container) override;
    static const tsl::FieldTable<ZEVOXYPlotterWinController>& settingsTable();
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
    void selectedDeviceChanged() override;
    bool triggeringEnabled() const override { return settings_.triggerAllChannels; }

private:
    static constexpr QSize kDefaultSize {760, 640};
    static constexpr int kInfoPanelWidth = 260;
    static constexpr QSize kPlotMinimumSize {320, 280};
    static constexpr int kVerticalAxisWidth = 72;
    static constexpr int kHorizontalAxisHeight = 44;

    void initialize();
    void buildPlotArea();
    void buildControls();
    void buildTables(QTabWidget* pages);
    void reloadTables();
    void addLiveChannel();
    void applyNewChannelDefaults(ZEVODataChannel* channel);
    // A new window: X on the device's first channel, Y on its second.
    void setUpNewWindow();
    // Under the drawing lock: the picture to the view; false when a source
    // was missing or not ready.
    bool drawPicture();
    void updateAxis(ZEVOQuartzAxisView* axis, const ZEVODataChannel* source);

    ZEVOFFTDisplayPacer pacer_ {20.0};
    // Reports since the last picture; every report after a complete count
    // reaches the pacing.
    std::atomic<std::uint32_t> channelsReady_ {0};
    std::atomic<std::uint64_t> drawnPictures_ {0};
    std::atomic<std::uint32_t> lastPointCount_ {0};
    ZEVOXYPlotterSettings settings_;
    // The indexes a project saved, applied once the window has its sources.
    std::int64_t restoredXSourceIndex_ = 0;
    std::int64_t restoredYSourceIndex_ = 1;
    std::unique_ptr<ZEVOFieldControls<ZEVOXYPlotterWinController>> fields_;

    std::unique_ptr<ZEVOXYPlotterTables> tables_;
    ZEVOControlTableModel* channelTableModel_ = nullptr;
    ZEVOControlTableModel* triggerTableModel_ = nullptr;
    ZEVOControlTableModel* displayTableModel_ = nullptr;
    ZEVOColorCell* colorCell_ = nullptr;

    ZEVOOpenGLDataView* traceView_ = nullptr;
    ZEVOQuartzAxisView* horizontalAxis_ = nullptr;
    ZEVOQuartzAxisView* verticalAxis_ = nullptr;
    QCheckBox* enableTriggeringCheckbox_ = nullptr;
};
