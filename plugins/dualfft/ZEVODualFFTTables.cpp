/*
 * Answers the cell values, menus and edit rights of the function, display and trigger tables, and
 * carries their edits into the window's measurements. The models are built on this object, so what
 * a view shows or edits passes through value, menuItems, isEditable and setValue, and what is not
 * special to a dual measurement goes on to the shared base rules. Those rules reach the window
 * through the host methods at the end. Rows are numbered with the live measurements first and the
 * captures after them, and the same number names the trace in the plot. The models exist from
 * buildViews on.
 */
#include "ZEVODualFFTTables.h"

#include "ZEVOControlTableModel.h"
#include "ZEVOControlTableView.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODualFFTAxes.h"
#include "ZEVODualFFTDataChannel.h"
#include "ZEVODualFFTWinController.h"
#include "ZEVOFFTOptionRules.h"
#include "ZEVOFFTToolControls.h"
#include "ZEVOInputTrigger.h"
#include "ZEVOInputTriggerList.h"
#include "ZEVONumberUnitFormatter.h"
#include "ZEVOOpenGLDataView.h"
#include "ZEVOPlugInHost.h"

#include "NotificationCenter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// These four columns are answered from the dual measurement itself. value and setValue test the
// table as well as the name, so the same name in another table would still go to the shared rules.
bool isFunctionColumn(const std::string& column)
{
    return column == "DUTOut" || column == "Reference" || column == "Correction" || column == "Ref Delay";
}

} // namespace

// The host base is declared before the controller base, so it is already constructed when the
// controller receives it as its host. The window is the QObject parent and must outlive this
// object, since w_ is a plain reference.
ZEVODualFFTTables::ZEVODualFFTTables(ZEVODualFFTWinController& window)
    : QObject(&window),
      ZEVOControlTablesController(static_cast<ZEVOControlTablesHost&>(*this)),
      w_(window)
{
    // A measurement keeps its delay in whole samples: the table shows what
    // it kept. Delays change on the main thread; a post from elsewhere is
    // shown from the main thread.
    tsl::NotificationCenter::defaultCenter().addObserver(
        this, ZEVODualFFTDataChannel::referenceDelayChangedNotification, nullptr, [this](const tsl::Notification&) {
            // With an automatic connection the reload runs at once when the post comes from this
            // object's own thread and is queued otherwise. Naming this object as context also
            // drops a queued reload if the tables are gone by then.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // The observer is registered in the constructor, before buildViews makes the
                    // model, so a delay may change while there is nothing to reload.
                    if (functionModel_)
                        functionModel_->reload();
                },
                Qt::AutoConnection);
        });
}

// The observer's block holds a plain pointer to this object, so it must be taken out before the
// object goes.
ZEVODualFFTTables::~ZEVODualFFTTables() { tsl::NotificationCenter::defaultCenter().removeObserver(this); }

ZEVOControlTableModel* ZEVODualFFTTables::model(Table table) const
{
    // The display table leaves the switch by its break, so it shares the final return with a value
    // outside the three cases. Before buildViews the answer is null for each table.
    switch (table) {
    case Table::Channels: return functionModel_;
    case Table::Triggers: return triggeringModel_;
    case Table::Display: break;
    }
    return displayModel_;
}

void ZEVODualFFTTables::reload()
{
    for (ZEVOControlTableModel* m : {functionModel_, displayModel_, triggeringModel_})
        if (m)
            m->reload();
}

std::string ZEVODualFFTTables::formatted(double value) const
{
    // The value is narrowed to float before it is formatted, so about seven significant digits
    // reach the formatter.
    ZEVONumberUnitFormatter f;
    f.setPrecision(3);
    return f.formattedStringForValue(static_cast<float>(value));
}

// ---- rows and values ---------------------------------------------------------

std::size_t ZEVODualFFTTables::rowCount(Table table) const
{
    // The trigger table has a row for each selected source, captures included, however many
    // triggers there are. A valid row is therefore no proof that a trigger stands behind it, and
    // value checks that separately.
    if (table == Table::Triggers)
        return tableSourceCount();
    return ZEVOControlTablesController::rowCount(table);
}

tsl::Value ZEVODualFFTTables::value(Table table, const std::string& column, std::size_t row) const
{
    if (row >= rowCount(table))
        return {};
    if (table == Table::Triggers) {
        // The row is held against the trigger list here because rowCount counts sources. With
        // three sources and two triggers, row 2 passes the first test and is stopped by this one.
        if ((column != "Trigger" && column != "Trigger Mode") || row >= w_.triggers_->size())
            return {};
        return ZEVOControlTablesController::value(table, column, row);
    }
    // A measurement's name is its own, not its input's label.
    if (column == "Channel") {
        // The row may be a live measurement or a capture; tableRowChannel resolves both and gives
        // null for a row that has neither, which leaves the cell empty.
        const ZEVODataChannel* channel = tableRowChannel(row);
        return channel ? tsl::Value(channel->name()) : tsl::Value();
    }
    if (table == kFunctionTable && isFunctionColumn(column)) {
        const ZEVODualFFTDataChannel* m = w_.measurement(row);
        if (!m)
            return {};
        // The cell holds a position in the device channel list rather than a name.
        // setFunctionValue reads an edit back as a position in the same list, so both must keep
        // using the same order.
        if (column == "DUTOut")
            return tsl::Value(static_cast<long long>(positionIn(tableDeviceChannels(), m->sourceChannel())));
        if (column == "Reference")
            return tsl::Value(static_cast<long long>(positionIn(tableDeviceChannels(), m->referenceChannel())));
        // This is the menu item that setCorrection stored with the measurement, where 0 means no
        // correction.
        if (column == "Correction")
            return tsl::Value(static_cast<long long>(m->sourceCorrectionSelection()));
        return tsl::Value(formatted(m->referenceTimeDelay()) + "s");
    }
    if (table == Table::Display && column == "Vert Offset Text") {
        const auto* m = dynamic_cast<const ZEVODualFFTDataChannel*>(tableRowChannel(row));
        if (!m)
            return {};
        // The row is filled by position, so the order of these values must follow the order of the
        // fields in ZEVODualFFTAxes::Row.
        const ZEVODualFFTAxes::Row r {m->drawChannel(),           m->currentVerticalScaleSelection(),
                                      m->verticalOffsetForText(), m->channelUnitLabel(),
                                      m->refChannelUnitLabel(),   m->dBReference()};
        const auto text = ZEVODualFFTAxes::verticalOffsetText(tableVerticalScaleType(), w_.functionSelection(),
                                                              formatted(m->verticalOffsetForText()), r);
        // The axis rules may have no text for the present scale type and function; the cell is
        // then empty rather than zero.
        return text ? tsl::Value(*text) : tsl::Value();
    }
    return ZEVOControlTablesController::value(table, column, row);
}

std::vector<std::string> ZEVODualFFTTables::menuItems(const std::string& column) const
{
    // Both input columns borrow the shared rules' "Input" menu, since each of them chooses one of
    // the device's channels.
    if (column == "DUTOut" || column == "Reference")
        return ZEVOControlTablesController::menuItems("Input");
    // Only the titles are handed out; the tag in the second half of each pair stays behind.
    // setCorrection finds it again by the item's position, so the titles must keep the order of
    // the window's menu.
    if (column == "Correction") {
        std::vector<std::string> titles;
        for (const auto& item : w_.sourceCorrectionMenu())
            titles.push_back(item.first);
        return titles;
    }
    return ZEVOControlTablesController::menuItems(column);
}

bool ZEVODualFFTTables::isEditable(Table, const std::string& column, std::size_t row) const
{
    for (const char* always :
         {"Trigger", "Channel", "DUTOut", "Reference", "Vert Scale Type", "AutoScale", "Horz Scale Type"})
        if (column == always)
            return true;
    // The delay is locked while the analyzer runs. setFunctionValue tests the same condition
    // again, so an edit that does not come through a view is refused too.
    if (column == "Ref Delay")
        return !w_.toolIsRunning();
    // A scale step can be chosen by hand only while automatic scaling is off, that is, 0. A row
    // without a channel cannot be edited.
    if (column == "Vert Scale") {
        const ZEVODataChannel* channel = tableRowChannel(row);
        return channel && tableAutoScale(channel) == 0;
    }
    // Type 0 is the linear scale, for which the offset text cannot be typed.
    if (column == "Vert Offset Text")
        return tableVerticalScaleType() != 0;
    return false;
}

// ---- edits -----------------------------------------------------------------------

bool ZEVODualFFTTables::setValue(Table table, const std::string& column, std::size_t row, const tsl::Value& value)
{
    if (row >= rowCount(table))
        return false;
    bool taken = true;
    // The order of these tests matters: the trigger table is caught before the "Channel" test, so
    // a name is not changed from there, while the function and display tables both rename through
    // the same branch.
    if (table == kFunctionTable && isFunctionColumn(column))
        taken = setFunctionValue(column, row, value);
    else if (table == Table::Triggers)
        ; // the trigger cells show the triggers; the trigger controls set them
    else if (column == "Channel")
        taken = rename(row, value);
    else if (table == Table::Display || column == "DeleteChannel")
        return ZEVOControlTablesController::setValue(table, column, row, value);
    // A refused edit leaves the project unmarked. Display edits and deletions do not reach this
    // point: they have returned above with the shared rules' own answer.
    if (taken)
        tableMarkProjectChanged();
    return taken;
}

bool ZEVODualFFTTables::rename(std::size_t row, const tsl::Value& value)
{
    const std::string* text = value.string();
    ZEVODataChannel* channel = tableRowChannel(row);
    // A value that is no string, or a row without a channel, is refused before anything changes.
    if (!text || !channel)
        return false;
    channel->setName(*text);
    // The full tableReload is needed here rather than reload, because the peak-track pop-ups list
    // the measurements by name.
    tableReload();
    w_.updateHorizontalCursorBarPopups();
    // There may be no application object, and the rename still counts as done without it.
    if (ZEVOPlugInHost* application = ZEVOPlugInHost::shared())
        application->refreshProjectOutlineView();
    return true;
}

// Gives the rows an edit of the function table applies to: the edited one, or with the sync toggle
// on every live row, the edited one included. With three live measurements that is 0, 1 and 2;
// captures have no row in this table.
std::vector<std::size_t> ZEVODualFFTTables::functionRows(std::size_t row) const
{
    if (!syncFunction_)
        return {row};
    std::vector<std::size_t> rows(tableLiveCount());
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = i;
    return rows;
}

bool ZEVODualFFTTables::setCorrection(ZEVODualFFTDataChannel* m, std::int64_t item)
{
    const auto menu = w_.sourceCorrectionMenu();
    // Only the upper end is tested, so the caller has to pass 0 or more; setFunctionValue raises
    // negative items to 0 beforehand.
    if (item >= static_cast<std::int64_t>(menu.size()))
        return false;
    const ZEVODualFFTDataChannel* correction = nullptr;
    if (item >= 1) {
        const auto& channels = w_.dataChannels();
        // The tag is an index into the window's data channels, not into the menu. If item 2
        // carries tag 5, the correction is data channel 5. A tag past the end, or a channel of
        // another type, refuses the edit.
        const std::uint32_t tag = menu[static_cast<std::size_t>(item)].second;
        correction = tag < channels.size() ? dynamic_cast<ZEVODualFFTDataChannel*>(channels[tag].get()) : nullptr;
        if (!correction)
            return false;
    }
    // The item is stored beside the channel so that the table can show the choice again. Item 0
    // passes a null channel, which means no correction.
    m->setSourceCorrectionChannel(correction, correction ? static_cast<std::uint32_t>(item) : 0);
    return true;
}

bool ZEVODualFFTTables::setFunctionValue(const std::string& column, std::size_t row, const tsl::Value& value)
{
    if (!w_.measurement(row))
        return false;
    if (column == "DUTOut" || column == "Reference") {
        // itemIndex gives nothing for a value that names no entry of the device channel list, and
        // the edit is then refused before a row is touched.
        const auto item = itemIndex(value, tableDeviceChannels().size());
        if (!item)
            return false;
        for (std::size_t i : functionRows(row)) {
            if (column == "DUTOut")
                w_.setMeasurementSourceChannel(i, static_cast<std::uint32_t>(*item));
            else
                w_.setMeasurementReferenceChannel(i, static_cast<std::uint32_t>(*item));
        }
        // The steps from here on follow the whole loop, so they run once per edit and not once per
        // synced row.
        w_.averagesTextFieldAction(false);
        w_.updateVerticalAxisView();
        tableReload();
        return true;
    }
    if (column == "Correction") {
        if (!value.isNumber())
            return false;
        // A negative item counts as 0, no correction.
        const std::int64_t item = std::max<std::int64_t>(0, value.toInt(0));
        // A refusal depends on the item and the menu, not on the row, so a bad item is turned down
        // at the first row, before a measurement has changed.
        for (std::size_t i : functionRows(row))
            if (!setCorrection(w_.measurement(i), item))
                return false;
        // Under sync the other rows have changed along with the edited cell, so the whole table is
        // read again.
        if (syncFunction_)
            functionModel_->reload();
        return true;
    }
    // "Ref Delay": the measurements keep it at 0 or more, in whole samples.
    const auto delay = readNumber(value);
    if (!delay || w_.toolIsRunning())
        return false;
    // No reload follows, because the observer set up in the constructor reloads the function table
    // when a delay change is posted.
    for (std::size_t i : functionRows(row))
        w_.measurement(i)->setReferenceTimeDelay(*delay);
    return true;
}

// Moves the row's channel first and then, with the display sync on, gives its resulting text
// offset to every row. The answer is read back from the channel, so the text shows what it kept
// rather than the number passed in.
std::optional<std::string> ZEVODualFFTTables::MaxdBSliderAction(std::optional<std::size_t> row, double value)
{
    ZEVODataChannel* object = row ? tableRowChannel(*row) : nullptr;
    if (!object)
        return std::nullopt;
    object->setVerticalOffset(value);
    const bool running = w_.toolIsRunning();
    if (syncDisplay()) {
        // What is shared is the offset as shown in the text, taken after the move, and not the
        // dial's own number. Each channel turns it back into its own offset.
        const double offset = object->verticalOffsetForText();
        for (std::size_t i = 0; i < tableSourceCount(); ++i)
            if (ZEVODataChannel* c = tableRowChannel(i)) {
                c->setVerticalOffsetFromText(offset);
                // A running window shows live rows with their next data.
                if (i >= tableLiveCount() || !running)
                    w_.redrawChannel(c);
            }
    } else if (!running || *row >= tableLiveCount()) {
        // Without sync a live row of a running window is left to its next data as well. The row
        // can be dereferenced because a null object has already returned.
        w_.redrawChannel(object);
    }
    w_.updateVerticalAxisView();
    const std::string text = formatted(object->verticalOffsetForText()) + object->channelUnitLabel();
    reload();
    tableMarkProjectChanged();
    return text;
}

// ---- views -----------------------------------------------------------------------

QTableView* ZEVODualFFTTables::makeView(ZEVOControlTableModel* model, const char* name)
{
    return ZEVOControlTableView::make(
        model, name, colorCell_, this,
        {[this](int row) {
             // The dial needs a number even for a row without a channel, so it starts from 0
             // there.
             const ZEVODataChannel* channel = tableRowChannel(static_cast<std::size_t>(row));
             return channel ? channel->verticalOffset() : 0.0;
         },
         // The dial moves the display table's selected row.
         [this](QTableView& view, const QModelIndex&, double value) {
             // The view's current row is used, not the index handed in. When no row is current,
             // MaxdBSliderAction gets none and moves nothing.
             const QModelIndex selected = view.currentIndex();
             MaxdBSliderAction(selected.isValid() ? std::optional<std::size_t>(static_cast<std::size_t>(selected.row()))
                                                  : std::nullopt,
                               value);
         }});
}

void ZEVODualFFTTables::buildViews(QTabWidget* tabs)
{
    // The first text of each pair is the key that value, setValue and isEditable compare, so it
    // must stay as it is and untranslated; the second is the heading the user sees.
    functionModel_ = new ZEVOControlTableModel(*this, kFunctionTable,
                                               {{"TraceColor", QString()},
                                                {"Channel", tr("Name")},
                                                {"DUTOut", tr("Measurement")},
                                                {"Reference", tr("Reference")},
                                                {"Correction", tr("Correction")},
                                                {"Ref Delay", tr("Ref Delay")},
                                                {"DeleteChannel", QString()}},
                                               this);
    displayModel_ = new ZEVOControlTableModel(*this, Table::Display, ZEVOControlTableModel::displayColumns(), this);
    triggeringModel_ = new ZEVOControlTableModel(
        *this, Table::Triggers,
        {{"TraceColor", QString()}, {"Channel", tr("Name")}, {"Trigger", tr("Armed")}, {"Trigger Mode", tr("Mode")}},
        this);
    functionView_ = makeView(functionModel_, "functionTableView");
    displayView_ = makeView(displayModel_, "displayControlsTableView");
    triggeringView_ = makeView(triggeringModel_, "triggeringTableView");
    syncFunctionButton_ = new QCheckBox(tr("Sync all measurements"));
    syncFunctionButton_->setObjectName(QStringLiteral("syncFunctionTableColumnChangesButton"));
    syncDisplayButton_ = new QCheckBox(tr("Sync all traces"));
    syncDisplayButton_->setObjectName(QStringLiteral("syncDisplayTableColumnChangesButton"));
    // toggled also fires when code sets the check box, so the flag follows the box in both cases.
    connect(syncFunctionButton_, &QCheckBox::toggled, this, [this](bool on) { setSyncFunction(on); });
    connect(syncDisplayButton_, &QCheckBox::toggled, this, [this](bool on) { setSyncDisplay(on); });

    // Wraps a table and its optional sync box in a page. Layout and tab widget take the widgets as
    // children, so nothing here has to delete them. The trigger page passes null, as its edits
    // have no sync.
    const auto page = [tabs](QWidget* table, QWidget* sync, const QString& title) {
        auto* widget = new QWidget;
        auto* layout = new QVBoxLayout(widget);
        layout->addWidget(table);
        if (sync)
            layout->addWidget(sync);
        tabs->addTab(widget, title);
    };
    page(functionView_, syncFunctionButton_, tr("Measurements"));
    page(displayView_, syncDisplayButton_, tr("Display"));
    page(triggeringView_, nullptr, tr("Triggers"));
}

// ---- host of the shared rules ---------------------------------------------------

std::uint32_t ZEVODualFFTTables::tableLiveCount() const { return w_.numSelectedLiveSources(); }

std::uint32_t ZEVODualFFTTables::tableSourceCount() const
{
    return static_cast<std::uint32_t>(w_.selectedDataSources().size());
}

ZEVODataChannel* ZEVODualFFTTables::tableRowChannel(std::size_t row) const
{
    if (row < tableLiveCount())
        return dynamic_cast<ZEVODataChannel*>(w_.liveDataChannel(row));
    // The selected sources begin with the live ones, so the row is used as it is, without taking
    // off the live count. With two live measurements and one capture, row 2 reads entry 2, the
    // capture.
    const auto& sources = w_.selectedDataSources();
    return row < sources.size() ? dynamic_cast<ZEVODataChannel*>(sources[row]) : nullptr;
}

ZEVOInputTriggerList& ZEVODualFFTTables::tableTriggers() const { return *w_.triggers_; }

std::vector<ZEVODeviceChannel*> ZEVODualFFTTables::tableDeviceChannels() const { return w_.selectedDeviceChannels(); }

void ZEVODualFFTTables::tableMoveChannelToSource(std::uint32_t row, ZEVODeviceChannel* channel)
{
    const std::int64_t at = positionIn(tableDeviceChannels(), channel);
    // A channel that is not among the selected device channels has no position, and the
    // measurement then keeps its source.
    if (at >= 0)
        w_.setMeasurementSourceChannel(row, static_cast<std::uint32_t>(at));
}

std::uint32_t ZEVODualFFTTables::tableDeviceChannelUseCount(const ZEVODeviceChannel* channel) const
{
    return w_.deviceChannelUseCount(channel);
}

// The window is the destination, not this object. Adding and removing must name the same one, or
// the channel would keep a destination that was meant to go.
void ZEVODualFFTTables::tableAddDataDestination(ZEVODeviceChannel* channel) { channel->addDataDestination(&w_); }

void ZEVODualFFTTables::tableRemoveDataDestination(ZEVODeviceChannel* channel) { channel->removeDataDestination(&w_); }

void ZEVODualFFTTables::tableRemoveChannel(std::size_t row) { w_.removeMeasurement(w_.measurement(row)); }

void ZEVODualFFTTables::tableRemoveTrigger(ZEVOInputTrigger* trigger)
{
    // Counts the live measurements whose source is the trigger's channel; those using it as
    // reference do not count. Two measurements on the same input give 2, and a null trigger gives
    // 0.
    const ZEVODeviceChannel* channel = trigger ? trigger->deviceChannel() : nullptr;
    std::uint32_t liveUses = 0;
    for (const ZEVODualFFTDataChannel* m : w_.liveMeasurements())
        if (channel && m->sourceChannel() == channel)
            ++liveUses;
    w_.triggers_->removeInputTrigger(trigger, liveUses);
    reload();
}

bool ZEVODualFFTTables::tableToolIsRunning() const { return w_.toolIsRunning(); }

int ZEVODualFFTTables::tableVerticalScaleType() const
{
    // Before the window has its controls the scale counts as type 2, dB.
    return w_.controls_ ? w_.controls_->verticalScaleTypePopup()->currentIndex() : 2;
}

std::vector<std::string> ZEVODualFFTTables::tableVerticalScaleTitles() const
{
    // A pop-up without a choice answers -1, which would become a huge number in the unsigned cast
    // below; it is read as 0, linear.
    const int type = std::max(0, tableVerticalScaleType());
    const std::uint32_t f = w_.functionSelection();
    // A phase on the linear scale is stepped in degrees, so it has its own titles; other cases
    // take the FFT family's menu for the scale type.
    if (type == 0 && ZEVODualFFTDataChannel::isPhaseFunction(f)) {
        std::vector<std::string> titles;
        for (double step : ZEVODualFFTAxes::phaseSteps())
            titles.push_back(formatted(step) + "deg");
        return titles;
    }
    return ZEVOFFTOptionRules::verticalScaleMenuTitles(static_cast<std::uint32_t>(type));
}

// A measurement keeps a scale per function; the single-function field of
// the spectrum channel it derives from is not the one shown.
std::uint64_t ZEVODualFFTTables::tableVerticalScaleSelection(const ZEVODataChannel* channel) const
{
    if (const auto* dual = dynamic_cast<const ZEVODualFFTDataChannel*>(channel))
        return dual->currentVerticalScaleSelection();
    const auto* fft = dynamic_cast<const ZEVOFFTDataChannel*>(channel);
    return fft ? fft->currentVerticalScaleSelection() : channel->verticalScaleSelection();
}

void ZEVODualFFTTables::tableSetVerticalScaleSelection(ZEVODataChannel* channel, std::uint64_t selection)
{
    // The dual type is tested first because it is itself an FFT channel: the other way round, the
    // selection would go into the single-function field.
    if (auto* dual = dynamic_cast<ZEVODualFFTDataChannel*>(channel))
        dual->setCurrentVerticalScaleSelection(selection);
    else if (auto* fft = dynamic_cast<ZEVOFFTDataChannel*>(channel))
        fft->setCurrentVerticalScaleSelection(selection);
    else
        channel->setVerticalScaleSelection(selection);
}

std::uint32_t ZEVODualFFTTables::tableAutoScale(const ZEVODataChannel* channel) const
{
    if (const auto* dual = dynamic_cast<const ZEVODualFFTDataChannel*>(channel))
        return dual->autoScale();
    return channel->autoScale();
}

bool ZEVODualFFTTables::tableTraceDrawn(std::size_t row) const
{
    return w_.traceView_->shouldDrawTrace(static_cast<std::uint32_t>(row));
}

void ZEVODualFFTTables::tableSetTraceDrawn(std::size_t row, bool drawn)
{
    w_.traceView_->setDrawTrace(drawn, static_cast<std::uint32_t>(row));
}

std::vector<float> ZEVODualFFTTables::tableTraceColor(std::size_t row) const
{
    const auto& rgba = w_.traceView_->getColorForTrace(static_cast<std::uint32_t>(row));
    // Three components are passed on; the fourth, the alpha, is left out.
    return {rgba[0], rgba[1], rgba[2]};
}

void ZEVODualFFTTables::tableRedrawChannel(ZEVODataChannel* channel) { w_.redrawChannel(channel); }

void ZEVODualFFTTables::tableRedrawPlot() { w_.traceView_->update(); }

void ZEVODualFFTTables::tableUpdateVerticalAxis() { w_.updateVerticalAxisView(); }

std::uint32_t ZEVODualFFTTables::tableChannelsPlotting() const { return w_.channelsPlotting(); }

void ZEVODualFFTTables::tableSetChannelsPlotting(std::uint32_t count) { w_.setChannelsPlotting(count); }

void ZEVODualFFTTables::tableMarkProjectChanged() { ZEVODualFFTWinController::markProjectChanged(); }

// The peak-track items name the rows too.
void ZEVODualFFTTables::tableReload()
{
    reload();
    w_.updatePeakTrackPopups();
}
