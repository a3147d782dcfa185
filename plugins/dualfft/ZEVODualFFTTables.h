#pragma once
// The dual-channel analyzer's three tables in its controls drawer: the
// function table (one row per live measurement: name, measurement
// channel, reference channel, source correction, reference delay), the
// display table (live measurements, then captures: visibility, freeze,
// scale step, automatic scaling, vertical offset) and the trigger table
// (the display table's rows, showing the window's triggers). The display
// and trigger edits follow the rules the FFT family shares; this class
// adds the function columns, the dual offset texts and edit rules, and
// serves as the shared rules' host on behalf of the window. With a sync
// toggle on, an edit of the function or display table reaches every row.
// Main thread only.

#include "ZEVOControlTablesController.h"
#include "ZEVOControlTablesHost.h"

#include <QObject>

#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QTabWidget;
class QTableView;
class ZEVOColorCell;
class ZEVOControlTableModel;
class ZEVODualFFTDataChannel;
class ZEVODualFFTWinController;

class ZEVODualFFTTables : public QObject, private ZEVOControlTablesHost, public ZEVOControlTablesController {
    Q_OBJECT
public:
    // The function table is the shared rules' channel table.
    static constexpr Table kFunctionTable = Table::Channels;

    explicit ZEVODualFFTTables(ZEVODualFFTWinController& window);
    ~ZEVODualFFTTables() override;

    // The tables' views with their sync toggles, as pages of tabs.
    void buildViews(QTabWidget* tabs);
    void reload();
    bool syncFunction() const { return syncFunction_; }
    void setSyncFunction(bool on) { syncFunction_ = on; }
    QCheckBox* syncFunctionTableColumnChangesButton() const { return syncFunctionButton_; }
    QCheckBox* syncDisplayTableColumnChangesButton() const { return syncDisplayButton_; }
    QTableView* functionTableView() const { return functionView_; }
    QTableView* displayControlsTableView() const { return displayView_; }
    QTableView* triggeringTableView() const { return triggeringView_; }
    ZEVOControlTableModel* model(Table table) const;

    std::size_t rowCount(Table table) const override;
    tsl::Value value(Table table, const std::string& column, std::size_t row) const override;
    std::vector<std::string> menuItems(const std::string& column) const override;
    bool isEditable(Table table, const std::string& column, std::size_t row) const override;
    bool setValue(Table table, const std::string& column, std::size_t row, const tsl::Value& value) override;

    // The vertical-offset dial of display row (none: no row selected)
    // moved to value. Answers the dial's text, nullopt when nothing moved.
    std::optional<std::string> MaxdBSliderAction(std::optional<std::size_t> row, double value);

private:
    // Renames the row's measurement; the pop-ups and the outline follow.
    bool rename(std::size_t row, const tsl::Value& value);
    bool setFunctionValue(const std::string& column, std::size_t row, const tsl::Value& value);
    bool setCorrection(ZEVODualFFTDataChannel* measurement, std::int64_t item);
    std::vector<std::size_t> functionRows(std::size_t row) const;
    std::string formatted(double value) const;
    QTableView* makeView(ZEVOControlTableModel* model, const char* name);

    // ---- ZEVOControlTablesHost ------------------------------------------
    std::uint32_t tableLiveCount() const override;
    std::uint32_t tableSourceCount() const override;
    ZEVODataChannel* tableRowChannel(std::size_t row) const override;
    ZEVOInputTriggerList& tableTriggers() const override;
    std::vector<ZEVODeviceChannel*> tableDeviceChannels() const override;
    void tableMoveChannelToSource(std::uint32_t row, ZEVODeviceChannel* channel) override;
    std::uint32_t tableDeviceChannelUseCount(const ZEVODeviceChannel* channel) const override;
    void tableAddDataDestination(ZEVODeviceChannel* channel) override;
    void tableRemoveDataDestination(ZEVODeviceChannel* channel) override;
    void tableRemoveChannel(std::size_t row) override;
    void tableRemoveTrigger(ZEVOInputTrigger* trigger) override;
    void tableTriggerNamesChanged() override { reload(); }
    bool tableToolIsRunning() const override;
    int tableVerticalScaleType() const override;
    std::vector<std::string> tableVerticalScaleTitles() const override;
    std::uint64_t tableVerticalScaleSelection(const ZEVODataChannel* channel) const override;
    void tableSetVerticalScaleSelection(ZEVODataChannel* channel, std::uint64_t selection) override;
    std::uint32_t tableAutoScale(const ZEVODataChannel* channel) const override;
    bool tableTraceDrawn(std::size_t row) const override;
    void tableSetTraceDrawn(std::size_t row, bool drawn) override;
    std::vector<float> tableTraceColor(std::size_t row) const override;
    void tableRedrawChannel(ZEVODataChannel* channel) override;
    void tableRedrawPlot() override;
    void tableUpdateVerticalAxis() override;
    std::uint32_t tableChannelsPlotting() const override;
    void tableSetChannelsPlotting(std::uint32_t count) override;
    void tableMarkProjectChanged() override;
    void tableReload() override;

    ZEVODualFFTWinController& w_;
    bool syncFunction_ = false;
    ZEVOControlTableModel* functionModel_ = nullptr;
    ZEVOControlTableModel* displayModel_ = nullptr;
    ZEVOControlTableModel* triggeringModel_ = nullptr;
    QTableView* functionView_ = nullptr;
    QTableView* displayView_ = nullptr;
    QTableView* triggeringView_ = nullptr;
    QCheckBox* syncFunctionButton_ = nullptr;
    QCheckBox* syncDisplayButton_ = nullptr;
    ZEVOColorCell* colorCell_ = nullptr;
};
