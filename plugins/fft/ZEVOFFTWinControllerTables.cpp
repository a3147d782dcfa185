// The three control tables of the controls drawer (channels, triggers,
// display) with their sync buttons: the window is the host of their shared
// edit rules.

#include "ZEVOFFTWinController.h"

#include "ZEVOControlTableModel.h"
#include "ZEVOControlTableView.h"
#include "ZEVOControlTablesController.h"
#include "ZEVODeviceChannel.h"
#include "ZEVOFFTDataChannel.h"
#include "ZEVOFFTOptionRules.h"
#include "ZEVOFFTToolControls.h"
#include "ZEVOInputTriggerList.h"
#include "ZEVOOpenGLDataView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using Table = ZEVOControlTablesController::Table;

} // namespace

// Builds one table's view around its model and hands it two callbacks into this window, one
// reading a row's vertical offset and one applying a changed value. Both capture the window
// itself, so the view must not call them after the window is gone.
QTableView* ZEVOFFTWinController::makeTableView(ZEVOControlTableModel* model, const char* name)
{
    return ZEVOControlTableView::make(
        model, name, colorCell_, this,
        {[this](int row) {
             // The row number serves directly as the channel index. A row without a channel
             // reports an offset of 0.0 instead of failing.
             const ZEVODataChannel* channel = tableRowChannel(static_cast<std::size_t>(row));
             return channel ? channel->verticalOffset() : 0.0;
         },
         [this](QTableView&, const QModelIndex& index, double value) {
             // The sync state is read at the moment of the edit, not when the view is made, so
             // ticking the box affects the next change at once. The reload comes after the action,
             // so that the tables read the values it left behind.
             MaxdBSliderAction(static_cast<std::uint32_t>(index.row()), value, tables_->syncDisplay());
             reloadTables();
         }});
}

// The order matters here: the models take a reference to the tables controller, the views take the
// models, and the pages take the views and sync boxes.
void ZEVOFFTWinController::buildTables(QTabWidget* tabs)
{
    // Must exist before the three models below, which are each given a reference to it, and before
    // either sync box can be toggled.
    tables_ = std::make_unique<ZEVOControlTablesController>(*this);
    channelTableModel_ =
        new ZEVOControlTableModel(*tables_, Table::Channels, ZEVOControlTableModel::channelColumns(), this);
    triggerTableModel_ =
        new ZEVOControlTableModel(*tables_, Table::Triggers, ZEVOControlTableModel::triggerColumns(), this);
    displayTableModel_ =
        new ZEVOControlTableModel(*tables_, Table::Display, ZEVOControlTableModel::displayColumns(), this);

    FFTChannelsTableView_ = makeTableView(channelTableModel_, "FFTChannelsTableView");
    triggeringTableView_ = makeTableView(triggerTableModel_, "triggeringTableView");
    displayControlsTableView_ = makeTableView(displayTableModel_, "displayControlsTableView");
    syncTriggerTableColumnChangesButton_ = new QCheckBox(tr("Sync all triggers"));
    syncDisplayTableColumnChangesButton_ = new QCheckBox(tr("Sync all traces"));
    // A new check box is unchecked and toggled fires only on a change, so until the first click
    // the controller keeps its own initial sync flags.
    connect(syncTriggerTableColumnChangesButton_, &QCheckBox::toggled, this,
            [this](bool on) { tables_->setSyncTriggers(on); });
    connect(syncDisplayTableColumnChangesButton_, &QCheckBox::toggled, this,
            [this](bool on) { tables_->setSyncDisplay(on); });

    // Wraps a table, and its sync box if there is one, in a page of its own. The widgets were made
    // without a parent: the layout makes them children of the page, and addTab passes the page to
    // the tab widget.
    const auto page = [tabs](QWidget* table, QWidget* sync, const QString& title) {
        auto* widget = new QWidget;
        auto* layout = new QVBoxLayout(widget);
        layout->addWidget(table);
        if (sync)
            layout->addWidget(sync);
        tabs->addTab(widget, title);
    };
    page(FFTChannelsTableView_, nullptr, tr("Channels"));
    page(triggeringTableView_, syncTriggerTableColumnChangesButton_, tr("Triggers"));
    page(displayControlsTableView_, syncDisplayTableColumnChangesButton_, tr("Display"));
}

void ZEVOFFTWinController::reloadTables()
{
    // A null model is skipped, so a reload asked for when a table has no model does nothing for
    // that table.
    for (ZEVOControlTableModel* model : {channelTableModel_, triggerTableModel_, displayTableModel_})
        if (model)
            model->reload();
}

// ---- ZEVOControlTablesHost -------------------------------------------------

ZEVOInputTriggerList& ZEVOFFTWinController::tableTriggers() const { return triggerList(); }

// Trigger names changing refreshes the channel table alone; the trigger and display tables are
// left as they are.
void ZEVOFFTWinController::tableTriggerNamesChanged()
{
    if (channelTableModel_)
        channelTableModel_->reload();
}

// Without the option controls the answer is the decibel scale. With them it is the popup's index,
// which Qt gives as -1 when nothing is selected.
int ZEVOFFTWinController::tableVerticalScaleType() const
{
    return controls_ ? controls_->verticalScaleTypePopup()->currentIndex()
                     : static_cast<int>(ZEVOFFTDataChannel::ScaleDecibel);
}

std::vector<std::string> ZEVOFFTWinController::tableVerticalScaleTitles() const
{
    // The index is raised to 0 before the cast, since -1 as an unsigned 32-bit value would become
    // 4294967295.
    return ZEVOFFTOptionRules::verticalScaleMenuTitles(
        static_cast<std::uint32_t>(std::max(0, tableVerticalScaleType())));
}

// An FFT channel answers with its current selection, another kind of channel with the general one.
// The channel must not be null, because a failed cast falls through to a call on it.
std::uint64_t ZEVOFFTWinController::tableVerticalScaleSelection(const ZEVODataChannel* channel) const
{
    const auto* fft = dynamic_cast<const ZEVOFFTDataChannel*>(channel);
    return fft ? fft->currentVerticalScaleSelection() : channel->verticalScaleSelection();
}

// Makes the same choice by channel type as the getter above. The two must stay paired, or a table
// would write one selection and read back another.
void ZEVOFFTWinController::tableSetVerticalScaleSelection(ZEVODataChannel* channel, std::uint64_t selection)
{
    if (auto* fft = dynamic_cast<ZEVOFFTDataChannel*>(channel))
        fft->setCurrentVerticalScaleSelection(selection);
    else
        channel->setVerticalScaleSelection(selection);
}
