// The three control tables of the controls drawer (channels, triggers,
// display) with their sync boxes, and the time scale a display row takes.

#include "ZEVOOscilloscopeWinController.h"

#include "ZEVOOscilloscopeScales.h"
#include "ZEVOOscilloscopeTables.h"

#include "ZEVOControlTableModel.h"
#include "ZEVOControlTableView.h"
#include "ZEVODataChannel.h"
#include "ZEVOInputTriggerList.h"
#include "ZEVOOpenGLDataView.h"

#include <QCheckBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using Table = ZEVOControlTablesController::Table;

} // namespace

// Builds the view of one table and offers it two dials, whatever the table.
// ZEVOControlTableView::addDial returns early when the model lacks the dial's column, so of the
// three tables built here the display table alone carries them. colorCell_ goes in by reference:
// the first call with a TraceColor column creates the cell, later calls reuse it.
QTableView* ZEVOOscilloscopeWinController::makeTableView(ZEVOControlTableModel* model, const char* name)
{
    QTableView* view =
        ZEVOControlTableView::make(model, name, colorCell_, this,
                                   {[this](int row) {
                                        // The row is looked up again on each call instead of
                                        // capturing a channel, so the dial follows whatever
                                        // channel the row has now. A row without a channel puts
                                        // the dial at 0.
                                        const ZEVODataChannel* channel = tableRowChannel(static_cast<std::size_t>(row));
                                        return channel ? channel->verticalOffset() : 0.0;
                                    },
                                    [this](QTableView&, const QModelIndex& index, double value) {
                                        tables_->vertOffsetSliderAction(static_cast<std::size_t>(index.row()), value);
                                    }});
    // One turn of the delay dial runs through the whole sweep buffer, its
    // top (either end) at the middle.
    ZEVOControlTableView::addDial(view, model,
                                  {[this](int row) {
                                       const ZEVODataChannel* channel = tableRowChannel(static_cast<std::size_t>(row));
                                       return channel ? channel->horizontalOffset() : 0.0;
                                   },
                                   [this](QTableView&, const QModelIndex& index, double value) {
                                       tables_->horzOffsetSliderAction(static_cast<std::size_t>(index.row()), value);
                                   },
                                   "Horz Offset Text", -1.0, 1.0});
    return view;
}

void ZEVOOscilloscopeWinController::buildTables(QTabWidget* tabs)
{
    // Must come before the models, which take *tables_ by reference, and before the views and
    // check boxes, whose callbacks go through tables_.
    tables_ = std::make_unique<ZEVOOscilloscopeTables>(*this, *this);
    channelTableModel_ =
        new ZEVOControlTableModel(*tables_, Table::Channels, ZEVOControlTableModel::channelColumns(), this);
    triggerTableModel_ =
        new ZEVOControlTableModel(*tables_, Table::Triggers, ZEVOControlTableModel::triggerColumns(), this);
    // This list is spelled out here because displayColumns() has no time columns. "Horz Offset
    // Text" must stay in it, since makeTableView finds the delay dial's column by that identifier.
    displayTableModel_ = new ZEVOControlTableModel(*tables_, Table::Display,
                                                   {{"TraceColor", QString()},
                                                    {"Channel", tr("Name")},
                                                    {"Visible", tr("Show")},
                                                    {"Freeze", tr("Freeze")},
                                                    {"Vert Scale", tr("Scale/div")},
                                                    {"AutoScale", tr("Auto")},
                                                    {"Vert Offset Text", tr("Offset")},
                                                    {"Horz Scale", tr("Time/div")},
                                                    {"Horz Offset Text", tr("Delay")}},
                                                   this);
    auto* syncTriggers = new QCheckBox(tr("Sync all triggers"));
    auto* syncDisplay = new QCheckBox(tr("Sync all traces"));
    syncTriggers->setObjectName(QStringLiteral("syncTriggerTableColumnChangesButton"));
    syncDisplay->setObjectName(QStringLiteral("syncDisplayTableColumnChangesButton"));
    // toggled also fires when code changes the box, so tables_ follows either way. Both boxes
    // start unchecked and nothing is sent for that state.
    connect(syncTriggers, &QCheckBox::toggled, this, [this](bool on) { tables_->setSyncTriggers(on); });
    connect(syncDisplay, &QCheckBox::toggled, this, [this](bool on) { tables_->setSyncDisplay(on); });

    // Table and sync box are created without a parent. The layout hands them to the page widget
    // and addTab hands the page to the tab widget, which then owns them all. A null sync leaves
    // the table alone on its page.
    const auto page = [tabs](QWidget* table, QWidget* sync, const QString& title) {
        auto* widget = new QWidget;
        auto* layout = new QVBoxLayout(widget);
        layout->addWidget(table);
        if (sync)
            layout->addWidget(sync);
        tabs->addTab(widget, title);
    };
    page(makeTableView(channelTableModel_, "oscopeChannelsTableView"), nullptr, tr("Channels"));
    page(makeTableView(triggerTableModel_, "triggeringTableView"), syncTriggers, tr("Triggers"));
    page(makeTableView(displayTableModel_, "displayControlsTableView"), syncDisplay, tr("Display"));
}

void ZEVOOscilloscopeWinController::reloadTables()
{
    // A null model is skipped, so a table that is not built does no harm here.
    for (ZEVOControlTableModel* model : {channelTableModel_, triggerTableModel_, displayTableModel_})
        if (model)
            model->reload();
}

std::vector<std::string> ZEVOOscilloscopeWinController::tableVerticalScaleTitles() const
{
    return oscope::verticalScaleTitles("");
}

// Changes the channel first and then brings its trace into line with it. The data path lock ends
// with its block before the drawing lock is taken, so this method never holds both at once. The
// display buffer length is read after the selection, so that the trace gets the length that
// belongs to the new scale.
void ZEVOOscilloscopeWinController::setTimeScale(std::uint32_t row, ZEVODataChannel& channel, std::uint32_t index)
{
    {
        // Between two blocks of a running channel.
        const auto lock = lockDataPath();
        channel.setHorizontalScaleSelection(index);
    }
    // A row with no trace yet still gets its new scale; only the trace update is skipped.
    if (traceView_ && traceView_->numberOfTraces() > row) {
        // Clamped before the cast: a length of -1 would otherwise become 4294967295 as an unsigned
        // value.
        const auto length = static_cast<std::uint32_t>(std::max(0, channel.displayBufferLength()));
        {
            // Length and x data change under one lock, so a draw that takes it cannot meet the new
            // length with the old x data.
            const auto lock = lockDrawing();
            traceView_->setTraceBufferLength(length, row);
            traceView_->addXData(channel.displayXData(), row, length, 1);
        }
        traceView_->resetCursorIndex(length, row);
    }
    pacer_.resetDrawRate();
    updateHorizontalAxisView();
    markProjectChanged();
}

// Restarts the sweeps only if all live channels share one time scale: selections 4, 4, 4 restart,
// while 4, 4, 5 leave everything as it is. With no live channels all_of is true without calling
// the lambda, so front() is not touched and the resets still run.
void ZEVOOscilloscopeWinController::restartSweepsWhenInStep()
{
    const std::vector<ZEVODataChannel*> live = liveChannels();
    const bool inStep = std::all_of(live.begin(), live.end(), [&live](const ZEVODataChannel* c) {
        return c->horizontalScaleSelection() == live.front()->horizontalScaleSelection();
    });
    if (!inStep)
        return;
    triggerList().resetInputBufferIndexes();
    resetLiveChannelBuffers();
}
