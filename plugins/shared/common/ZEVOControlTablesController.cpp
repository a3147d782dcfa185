/*
 * Turns table cells, named by column identifier and row, into reads and edits of the channels and
 * triggers reached through the host. setValue checks the row against its table, hands the edit to
 * that table's setter, and marks the project changed only when the setter takes it. The setters
 * refuse an unusable value before they change anything, then apply the edit to one row or, with
 * the table's sync flag on, to several, and end with whatever redraw or reload the edit needs. The
 * host's default trigger join and autoscale answer are defined here too.
 */
#include "ZEVOControlTablesController.h"

#include "ZEVOControlTablesHost.h"
#include "ZEVODataChannel.h"
#include "ZEVODeviceChannel.h"
#include "ZEVOFormattedNumber.h"
#include "ZEVOInputTrigger.h"
#include "ZEVOInputTriggerList.h"
#include "ZEVONumberUnitFormatter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

namespace {

using Table = ZEVOControlTablesController::Table;

// Trigger mode 1 holds a trace until the next trigger point.
constexpr std::uint64_t kHoldingTriggerMode = ZEVOInputTrigger::Normal;

ZEVONumberUnitFormatter formatter(std::int64_t precision)
{
    ZEVONumberUnitFormatter f;
    f.setPrecision(precision);
    return f;
}

// The caller's text already ends in "dB", so "Pa" gives "dB SPL", while another label is appended
// directly: "V" gives "dBV".
std::string decibelUnit(const ZEVODataChannel& channel)
{
    return channel.channelUnitLabel() == "Pa" ? std::string(" SPL") : channel.channelUnitLabel();
}

// A trigger may have no device channel; its threshold then shows as a bare number.
std::string unitOf(const ZEVODeviceChannel* channel) { return channel ? channel->shownUnitLabel() : std::string(); }

} // namespace

ZEVOControlTablesController::ZEVOControlTablesController(ZEVOControlTablesHost& host) : host_(host) {}

// NaN and infinity are refused, so no setter that reads its value here can store them in a
// threshold or an offset.
std::optional<double> ZEVOControlTablesController::readNumber(const tsl::Value& value)
{
    if (value.isNumber())
        return std::isfinite(value.toDouble()) ? std::optional<double>(value.toDouble()) : std::nullopt;
    const std::string* text = value.string();
    return text ? readFormattedNumber(*text) : std::nullopt;
}

// With three items, 0 to 2 pass and 3 is refused; an empty menu refuses every index. Callers can
// index their list with the result without another check.
std::optional<std::size_t> ZEVOControlTablesController::itemIndex(const tsl::Value& value, std::size_t count)
{
    if (!value.isNumber())
        return std::nullopt;
    const std::int64_t index = value.toInt(-1);
    if (index < 0 || static_cast<std::uint64_t>(index) >= count)
        return std::nullopt;
    return static_cast<std::size_t>(index);
}

// Compares addresses, not labels, so two channels with the same label stay apart.
std::int64_t ZEVOControlTablesController::positionIn(const std::vector<ZEVODeviceChannel*>& all,
                                                     const ZEVODeviceChannel* channel)
{
    const auto at = std::find(all.begin(), all.end(), channel);
    return at == all.end() ? -1 : static_cast<std::int64_t>(at - all.begin());
}

// The position is the value stored in the trigger, so the order must not change: "Normal" at 1 has
// to agree with kHoldingTriggerMode.
const std::vector<std::string>& ZEVOControlTablesController::triggerModeTitles()
{
    static const std::vector<std::string> titles = {"Free Run", "Normal", "Single"};
    return titles;
}

// The position goes unchanged into setTriggerSlope and is read back as the cell's value, so
// reordering would swap the meaning of the slopes.
const std::vector<std::string>& ZEVOControlTablesController::triggerSlopeTitles()
{
    static const std::vector<std::string> titles = {"Rising", "Falling"};
    return titles;
}

// Position 0 has to stay "Off": isEditable unlocks the scale and offset cells for mode 0 only, and
// setDisplayValue skips the buffer update for it.
const std::vector<std::string>& ZEVOControlTablesController::autoScaleTitles()
{
    static const std::vector<std::string> titles = {"Off", "Follow", "Increase", "Decrease"};
    return titles;
}

std::size_t ZEVOControlTablesController::rowCount(Table table) const
{
    switch (table) {
    case Table::Triggers: return host_.tableTriggers().size();
    case Table::Channels: return host_.tableLiveCount();
    // Leaves the switch for the source count below, which covers live and captured rows together.
    case Table::Display: break;
    }
    return host_.tableSourceCount();
}

bool ZEVOControlTablesController::isLiveRow(std::size_t row) const { return row < host_.tableLiveCount(); }

// Gives nullptr for a captured row, which is how setLabel and the synced freeze leave captures
// alone.
ZEVODataChannel* ZEVOControlTablesController::liveChannel(std::size_t row) const
{
    return isLiveRow(row) ? host_.tableRowChannel(row) : nullptr;
}

// Some names here, such as "DUTOut", get no items from menuItems below; a derived controller can
// supply them by overriding it.
bool ZEVOControlTablesController::isPopupColumn(const std::string& column)
{
    for (const char* popup : {"Input", "Channel Trigger", "Trigger Mode", "Source", "Slope", "Vert Scale", "Horz Scale",
                              "Scale", "AutoScale", "DUTOut", "Reference", "Correction"})
        if (column == popup)
            return true;
    return false;
}

bool ZEVOControlTablesController::isCheckColumn(const std::string& column)
{
    return column == "Trigger" || column == "Visible" || column == "Freeze";
}

// Each list is built in the order that value() and the setters index. "Input", for example, walks
// the same device channel list that positionIn searches and setChannelValue picks from, so sorting
// or filtering the items here alone would route a row to the wrong channel.
std::vector<std::string> ZEVOControlTablesController::menuItems(const std::string& column) const
{
    std::vector<std::string> items;
    if (column == "Input" || column == "Source") {
        for (const ZEVODeviceChannel* channel : host_.tableDeviceChannels())
            items.push_back(channel->label());
    } else if (column == "Channel Trigger") {
        for (const auto& trigger : host_.tableTriggers().triggers())
            items.push_back(trigger->name());
    } else if (column == "Trigger Mode") {
        items = triggerModeTitles();
    } else if (column == "Slope") {
        items = triggerSlopeTitles();
    } else if (column == "AutoScale") {
        items = autoScaleTitles();
    } else if (column == "Vert Scale") {
        items = host_.tableVerticalScaleTitles();
    }
    return items;
}

std::vector<std::string> ZEVOControlTablesController::rowMenuItems(Table, const std::string& column, std::size_t) const
{
    return menuItems(column);
}

// Leaving every trigger first, without asking which one the channel is in, keeps it from being a
// destination of two triggers at once. The join has to come last, or the loop would undo it.
void ZEVOControlTablesHost::tableJoinChannelToTrigger(ZEVODataChannel* channel, std::int64_t index)
{
    ZEVOInputTriggerList& triggers = tableTriggers();
    for (const auto& trigger : triggers.triggers())
        trigger->removeTriggerDestination(channel);
    triggers.join(channel, index);
}

// Both the "AutoScale" cell and the manual-scale test in isEditable use this answer, so an
// override changes what the row shows and also whether its scale and offset can be edited.
std::uint32_t ZEVOControlTablesHost::tableAutoScale(const ZEVODataChannel* channel) const
{
    return channel->autoScale();
}

tsl::Value ZEVOControlTablesController::value(Table table, const std::string& column, std::size_t row) const
{
    // The trigger branch below uses the row without a further check, so this test must stay ahead
    // of it.
    if (row >= rowCount(table))
        return {};
    if (table == Table::Triggers) {
        const ZEVOInputTrigger* trigger = host_.tableTriggers().at(row);
        if (column == "Trigger")
            return tsl::Value(trigger->triggerTheData());
        if (column == "Trigger Name")
            return tsl::Value(trigger->name());
        if (column == "Trigger Mode")
            return tsl::Value(static_cast<long long>(trigger->triggerModeIdx()));
        if (column == "Source")
            return tsl::Value(static_cast<long long>(trigger->triggerSourceIdx()));
        if (column == "Slope")
            return tsl::Value(static_cast<long long>(trigger->triggerSlope()));
        if (column == "Threshold")
            return tsl::Value(formatter(3).formattedStringForValue(static_cast<float>(trigger->triggerThreshold()))
                              + unitOf(trigger->deviceChannel()));
        return {};
    }

    // One lookup serves both remaining tables, because the live channels are the first display
    // rows.
    ZEVODataChannel* channel = host_.tableRowChannel(row);
    if (!channel)
        return {};
    if (column == "Channel")
        return tsl::Value(channel->label());
    if (table == Table::Channels) {
        if (column == "Input")
            return tsl::Value(
                static_cast<long long>(positionIn(host_.tableDeviceChannels(), channel->sourceChannel())));
        // A channel without a trigger answers -1, which is no item; 0 would name the first
        // trigger.
        if (column == "Channel Trigger")
            return tsl::Value(
                static_cast<long long>(channel->trigger() ? host_.tableTriggers().indexOf(channel->trigger()) : -1));
        return {};
    }
    if (column == "Visible") {
        // The channel's flag wins and the plot follows. The comparison keeps a plain read of the
        // cell from asking for a repaint each time.
        if (host_.tableTraceDrawn(row) != channel->drawChannel()) {
            host_.tableSetTraceDrawn(row, channel->drawChannel());
            host_.tableRedrawPlot();
        }
        return tsl::Value(channel->drawChannel());
    }
    if (column == "Freeze")
        return tsl::Value(channel->freezeDisplay());
    if (column == "Vert Scale")
        return tsl::Value(static_cast<long long>(host_.tableVerticalScaleSelection(channel)));
    if (column == "AutoScale")
        return tsl::Value(static_cast<long long>(host_.tableAutoScale(channel)));
    if (column == "Vert Offset Text") {
        // The text follows the scale type. In dB an offset of -12.34 on a channel in "V" reads
        // "-12.3 dBV", as the format keeps three significant digits; a logarithmic scale shows the
        // number with the channel's unit, and a linear one leaves the cell empty.
        switch (host_.tableVerticalScaleType()) {
        case 2: {
            char text[64];
            std::snprintf(text, sizeof text, "%1.3g dB", channel->verticalOffsetForText());
            return tsl::Value(text + decibelUnit(*channel));
        }
        case 1:
            return tsl::Value(formatter(3).formattedStringForValue(static_cast<float>(channel->verticalOffsetForText()))
                              + channel->channelUnitLabel());
        default: return tsl::Value(std::string());
        }
    }
    return {};
}

std::vector<float> ZEVOControlTablesController::traceColor(std::size_t row) const { return host_.tableTraceColor(row); }

// The row matters only for the display table's scale and offset cells. Setters ask this too, so an
// override in a derived controller also decides which scale and offset edits are taken.
bool ZEVOControlTablesController::isEditable(Table table, const std::string& column, std::size_t row) const
{
    if (column == "Vert Scale Type" || column == "Horz Scale Type")
        return true;
    if (table == Table::Triggers)
        return column == "Trigger" || column == "Trigger Name" || column == "Source" || column == "Threshold"
            || column == "Slope";
    if (column == "Channel")
        return true;
    if (table != Table::Display)
        return false;
    const ZEVODataChannel* channel = host_.tableRowChannel(row);
    // A row without a channel counts as not manual, which locks its scale and offset cells.
    const bool manualScale = channel && host_.tableAutoScale(channel) == 0;
    if (column == "Vert Scale")
        return manualScale;
    if (column == "Vert Offset Text")
        return manualScale && host_.tableVerticalScaleType() != 0;
    return column == "AutoScale";
}

// Each row test stands before its setter call, and the short circuit matters: setTriggerValue
// reads the trigger at the row without testing it again. The project is marked once per edit,
// however many rows a sync flag reaches.
bool ZEVOControlTablesController::setValue(Table table, const std::string& column, std::size_t row,
                                           const tsl::Value& value)
{
    bool taken = false;
    switch (table) {
    case Table::Triggers: taken = row < host_.tableTriggers().size() && setTriggerValue(column, row, value); break;
    case Table::Channels: taken = row < host_.tableLiveCount() && setChannelValue(column, row, value); break;
    case Table::Display: taken = row < host_.tableSourceCount() && setDisplayValue(column, row, value); break;
    }
    if (taken)
        host_.tableMarkProjectChanged();
    return taken;
}

// Live rows only: a captured channel keeps the name it was captured with.
bool ZEVOControlTablesController::setLabel(std::size_t row, const tsl::Value& value)
{
    const std::string* text = value.string();
    if (!text)
        return false;
    if (ZEVODataChannel* channel = liveChannel(row)) {
        channel->setLabel(*text);
        // The name stands in both the channel and the display table, so a single cell update would
        // leave the other one stale.
        host_.tableReload();
    }
    return true;
}

// ---- channel table --------------------------------------------------------

bool ZEVOControlTablesController::setChannelValue(const std::string& column, std::size_t row, const tsl::Value& value)
{
    ZEVODataChannel* channel = host_.tableRowChannel(row);
    if (!channel)
        return false;
    if (column == "Channel")
        return setLabel(row, value);
    if (column == "Input") {
        // The count check and the pick use this one copy of the list, so the accepted index fits
        // it.
        const std::vector<ZEVODeviceChannel*> all = host_.tableDeviceChannels();
        const auto v = itemIndex(value, all.size());
        if (!v)
            return false;
        host_.tableMoveChannelToSource(static_cast<std::uint32_t>(row), all[*v]);
        host_.tableReload();
        return true;
    }
    if (column == "Channel Trigger") {
        const auto v = itemIndex(value, host_.tableTriggers().size());
        if (!v)
            return false;
        host_.tableJoinChannelToTrigger(channel, static_cast<std::int64_t>(*v));
        return true;
    }
    // The column name alone is the command and the value is ignored. The channel pointer must not
    // be used after the removal.
    if (column == "DeleteChannel") {
        host_.tableRemoveChannel(row);
        host_.tableReload();
        return true;
    }
    return false;
}

// ---- trigger table --------------------------------------------------------

std::vector<std::size_t> ZEVOControlTablesController::triggerRows(std::size_t row) const
{
    // Without sync only the edited row is reached; with sync and three triggers the result is 0,
    // 1, 2.
    if (!syncTriggers_)
        return {row};
    std::vector<std::size_t> rows(host_.tableTriggers().size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = i;
    return rows;
}

// Name and delete act on the given row even with sync on. "Source" has its own loop because it
// also moves data routing; the other columns prepare one action and share the loop at the end.
bool ZEVOControlTablesController::setTriggerValue(const std::string& column, std::size_t row, const tsl::Value& value)
{
    ZEVOInputTriggerList& triggers = host_.tableTriggers();
    if (column == "Trigger Name") {
        const std::string* text = value.string();
        if (!text)
            return false;
        triggers.at(row)->setName(*text);
        host_.tableTriggerNamesChanged();
        return true;
    }
    if (column == "DeleteTrigger") {
        host_.tableRemoveTrigger(triggers.at(row));
        host_.tableReload();
        return true;
    }

    // Filled only once the value has been accepted, so a refused value leaves every trigger
    // untouched, with sync on too.
    std::function<void(ZEVOInputTrigger&)> apply;
    if (column == "Trigger") {
        if (!value.isNumber())
            return false;
        const bool on = value.toBool();
        apply = [on](ZEVOInputTrigger& t) { t.setTriggerTheData(on); };
    } else if (column == "Trigger Mode" || column == "Slope") {
        const auto v = itemIndex(value, column == "Slope" ? triggerSlopeTitles().size() : triggerModeTitles().size());
        if (!v)
            return false;
        if (column == "Slope")
            apply = [v](ZEVOInputTrigger& t) { t.setTriggerSlope(*v); };
        else
            apply = [v](ZEVOInputTrigger& t) { t.setTriggerModeIdx(*v); };
    } else if (column == "Threshold") {
        const auto threshold = readNumber(value);
        if (!threshold)
            return false;
        apply = [threshold](ZEVOInputTrigger& t) { t.setTriggerThreshold(*threshold); };
    } else if (column == "Source") {
        const std::vector<ZEVODeviceChannel*> all = host_.tableDeviceChannels();
        const auto v = itemIndex(value, all.size());
        if (!v)
            return false;
        ZEVODeviceChannel* next = all[*v];
        // The new channel is joined once, before any old one is left, so the window is already
        // listening there when the first trigger moves.
        host_.tableAddDataDestination(next);
        for (std::size_t i : triggerRows(row)) {
            // Read before setSource replaces it. The use count is asked after the move, so this
            // trigger no longer counts: if two synced triggers are the only users of A and move to
            // B, the first move leaves one use and A stays connected, and the second leaves none
            // and A is dropped.
            ZEVODeviceChannel* old = triggers.at(i)->deviceChannel();
            triggers.setSource(i, next, *v);
            // The window leaves the old channel only when nothing else of it
            // listens there, so no block of a shared input is missed.
            if (old && old != next && host_.tableDeviceChannelUseCount(old) == 0)
                host_.tableRemoveDataDestination(old);
        }
        if (syncTriggers_)
            host_.tableReload();
        return true;
    } else {
        return false;
    }
    for (std::size_t i : triggerRows(row))
        apply(*triggers.at(i));
    if (syncTriggers_)
        host_.tableReload();
    return true;
}

// ---- display table --------------------------------------------------------

std::vector<std::size_t> ZEVOControlTablesController::displayRows(std::size_t row) const
{
    // With sync on this covers captured rows as well as live ones; a synced freeze does not use it
    // and reaches live rows only.
    if (!syncDisplay_)
        return {row};
    std::vector<std::size_t> rows(host_.tableSourceCount());
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = i;
    return rows;
}

// Keeps the host's plotting count equal to the live channels that are not frozen, so the channel
// flag and the count have to change together.
void ZEVOControlTablesController::setFreeze(std::size_t row, bool freeze)
{
    if (syncDisplay_) {
        // Every live channel ends in the same state, so the count is built anew instead of
        // adjusted: with four live channels, unfreezing gives 4 and freezing gives 0.
        std::uint32_t plotting = 0;
        for (std::size_t i = 0; i < host_.tableLiveCount(); ++i)
            if (ZEVODataChannel* channel = liveChannel(i)) {
                channel->setFreezeDisplay(freeze);
                plotting += freeze ? 0 : 1;
            }
        host_.tableSetChannelsPlotting(plotting);
        host_.tableReload();
        return;
    }
    ZEVODataChannel* channel = host_.tableRowChannel(row);
    // The old state is taken before the write, so that setting the same state twice does not move
    // the count twice. A captured row takes the flag but never counts.
    const bool was = channel->freezeDisplay();
    channel->setFreezeDisplay(freeze);
    if (!isLiveRow(row) || was == freeze)
        return;
    const std::uint32_t count = host_.tableChannelsPlotting();
    // Held between zero and the live count. With three live channels, freezing one takes 3 to 2
    // and unfreezing it returns to 3, never 4; the test for zero keeps the unsigned count from
    // wrapping.
    host_.tableSetChannelsPlotting(freeze ? (count > 0 ? count - 1 : 0) : std::min(count + 1, host_.tableLiveCount()));
}

bool ZEVOControlTablesController::setDisplayValue(const std::string& column, std::size_t row, const tsl::Value& value)
{
    ZEVODataChannel* channel = host_.tableRowChannel(row);
    if (!channel)
        return false;
    if (column == "Channel")
        return setLabel(row, value);
    if (column == "Freeze") {
        if (!value.isNumber())
            return false;
        setFreeze(row, value.toBool());
        return true;
    }
    if (column == "Visible") {
        if (!value.isNumber())
            return false;
        // The channel and the plot get the same flag, so the next read of the cell finds no
        // mismatch to repair. Axis and plot are refreshed once, after all rows are set.
        for (std::size_t i : displayRows(row))
            if (ZEVODataChannel* c = host_.tableRowChannel(i)) {
                c->setDrawChannel(value.toBool());
                host_.tableSetTraceDrawn(i, value.toBool());
            }
        if (syncDisplay_)
            host_.tableReload();
        host_.tableUpdateVerticalAxis();
        host_.tableRedrawPlot();
        return true;
    }
    if (column == "Vert Scale") {
        const auto v = itemIndex(value, host_.tableVerticalScaleTitles().size());
        // Refused while the edited row scales automatically, even when the index is within the
        // menu.
        if (!v || !isEditable(Table::Display, column, row))
            return false;
        for (std::size_t i : displayRows(row))
            if (ZEVODataChannel* c = host_.tableRowChannel(i)) {
                host_.tableSetVerticalScaleSelection(c, *v);
                host_.tableRedrawChannel(c);
            }
        host_.tableReload();
        host_.tableUpdateVerticalAxis();
        return true;
    }
    if (column == "AutoScale") {
        const auto v = itemIndex(value, autoScaleTitles().size());
        if (!v)
            return false;
        for (std::size_t i : displayRows(row))
            if (ZEVODataChannel* c = host_.tableRowChannel(i)) {
                c->setAutoScale(static_cast<std::uint32_t>(*v));
                // The buffer is updated before the redraw, so the redraw follows the newly chosen
                // mode; "Off" leaves the buffer as it is.
                if (*v != 0)
                    c->updateDisplayYBuffer();
                host_.tableRedrawChannel(c);
            }
        if (syncDisplay_)
            host_.tableReload();
        return true;
    }
    if (column == "Vert Offset Text") {
        const auto offset = readNumber(value);
        if (!offset || !isEditable(Table::Display, column, row))
            return false;
        for (std::size_t i : displayRows(row)) {
            ZEVODataChannel* c = host_.tableRowChannel(i);
            if (!c)
                continue;
            c->setVerticalOffsetFromText(*offset);
            // A running channel shows the new offset with its next block,
            // unless its trigger holds the trace.
            const bool holds = c->trigger() && c->trigger()->triggerModeIdx() == kHoldingTriggerMode;
            // Redraws where no new block is expected to do it soon: captured, frozen or held rows
            // and a stopped tool, and every row of a synced edit. An unfrozen live row in "Free
            // Run" on a running tool is skipped.
            if (syncDisplay_ || !isLiveRow(i) || !host_.tableToolIsRunning() || c->freezeDisplay() || holds)
                host_.tableRedrawChannel(c);
        }
        host_.tableReload();
        host_.tableUpdateVerticalAxis();
        return true;
    }
    // An unknown column ends here, and setValue then leaves the project unmarked.
    return false;
}
