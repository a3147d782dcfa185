/*
 * Answers the table cells that are particular to the oscilloscope and passes the rest to the base
 * controller. An edit enters through setValue, which picks a setter by column; the setter checks
 * the input, works out the affected rows with displayRowsOf and changes their channels, redrawing
 * those that would not show the change by themselves. Slider moves take a similar path through
 * offsetSliderAction. Rows below the host's live count are live channels, and the rows from there
 * on are captured traces.
 */
#include "ZEVOOscilloscopeTables.h"

#include "ZEVOOscilloscopeScales.h"
#include "ZEVOOscilloscopeWinController.h"

#include "ZEVOControlTablesHost.h"
#include "ZEVODataChannel.h"
#include "ZEVOInputTrigger.h"
#include "ZEVOInputTriggerList.h"
#include "ZEVONumberUnitFormatter.h"

#include <algorithm>

namespace {

// The unit is appended directly to the formatter's text, and the value is narrowed to float on the
// way.
std::string formatted(double value, const std::string& unit)
{
    ZEVONumberUnitFormatter formatter;
    formatter.setPrecision(3);
    return formatter.formattedStringForValue(static_cast<float>(value)) + unit;
}

} // namespace

ZEVOOscilloscopeTables::ZEVOOscilloscopeTables(ZEVOControlTablesHost& host, ZEVOOscilloscopeWinController& window)
    : ZEVOControlTablesController(host),
      host_(host),
      window_(window)
{
}

// The item order is that of the time scale table, so the chosen item's index can be used as the
// channel's scale selection.
std::vector<std::string> ZEVOOscilloscopeTables::menuItems(const std::string& column) const
{
    if (column == "Horz Scale")
        return oscope::timeScaleTitles();
    return ZEVOControlTablesController::menuItems(column);
}

std::vector<std::string> ZEVOOscilloscopeTables::rowMenuItems(Table table, const std::string& column,
                                                              std::size_t row) const
{
    // The unit differs from channel to channel, so this menu is built for the row. A row without a
    // channel gets the base class's menu.
    if (table == Table::Display && column == "Vert Scale")
        if (const ZEVODataChannel* channel = host_.tableRowChannel(row))
            return oscope::verticalScaleTitles(channel->channelUnitLabel());
    return ZEVOControlTablesController::rowMenuItems(table, column, row);
}

tsl::Value ZEVOOscilloscopeTables::value(Table table, const std::string& column, std::size_t row) const
{
    if (table == Table::Display) {
        const ZEVODataChannel* channel = host_.tableRowChannel(row);
        // The cell holds the menu index and not the seconds: selection 5 shows as "5 ms/Div". In
        // these three columns a row without a channel gives an empty value.
        if (column == "Horz Scale")
            return channel ? tsl::Value(static_cast<long long>(channel->horizontalScaleSelection())) : tsl::Value();
        if (column == "Vert Offset Text")
            return channel ? tsl::Value(formatted(channel->verticalOffsetForText(), channel->channelUnitLabel()))
                           : tsl::Value();
        if (column == "Horz Offset Text")
            return channel ? tsl::Value(formatted(channel->horizontalOffsetForText(), "s")) : tsl::Value();
    }
    return ZEVOControlTablesController::value(table, column, row);
}

bool ZEVOOscilloscopeTables::isEditable(Table table, const std::string& column, std::size_t row) const
{
    if (table == Table::Display) {
        // Offsets can be edited on live and captured rows alike, as long as the row has a channel.
        if (column == "Vert Offset Text" || column == "Horz Offset Text")
            return host_.tableRowChannel(row) != nullptr;
        // Captured traces keep the time scale they were taken with.
        if (column == "Horz Scale")
            return row < host_.tableLiveCount();
    }
    return ZEVOControlTablesController::isEditable(table, column, row);
}

bool ZEVOOscilloscopeTables::setValue(Table table, const std::string& column, std::size_t row, const tsl::Value& value)
{
    // Set by the oscilloscope's own branches only. A refused value leaves it false, so the project
    // is not marked as changed; the last branch returns the base class's answer directly.
    bool taken = false;
    if (table == Table::Display && column == "Horz Scale")
        taken = setTimeScale(row, value);
    else if (table == Table::Display && column == "Horz Offset Text")
        taken = setHorizontalOffset(row, value);
    else if (table == Table::Display && column == "Vert Offset Text")
        taken = setVerticalOffset(row, value);
    else if (table == Table::Channels && column == "Channel Trigger" && row < host_.tableLiveCount()) {
        // The value has to name one of the window's present triggers. With two triggers the valid
        // indexes are 0 and 1.
        const auto index = itemIndex(value, window_.triggers().size());
        if (!index)
            return false;
        window_.joinChannelToTrigger(window_.liveChannel(row), static_cast<std::int64_t>(*index));
        host_.tableReload();
        taken = true;
    } else {
        return ZEVOControlTablesController::setValue(table, column, row, value);
    }
    if (taken)
        host_.tableMarkProjectChanged();
    return taken;
}

// Without the sync box an edit touches its own row. With it, every source row is listed, captured
// ones included, so a caller that may change live channels only has to filter the result.
std::vector<std::size_t> ZEVOOscilloscopeTables::displayRowsOf(std::size_t row) const
{
    std::vector<std::size_t> rows;
    if (!syncDisplay()) {
        rows.push_back(row);
        return rows;
    }
    for (std::size_t i = 0; i < host_.tableSourceCount(); ++i)
        rows.push_back(i);
    return rows;
}

bool ZEVOOscilloscopeTables::redrawsAtOnce(std::size_t row) const
{
    const ZEVODataChannel* channel = host_.tableRowChannel(row);
    if (!channel)
        return false;
    // Captured, frozen or stopped traces get no new sweep that would show the change, so they are
    // redrawn at once.
    if (row >= host_.tableLiveCount() || !host_.tableToolIsRunning() || channel->freezeDisplay())
        return true;
    // In normal mode the next sweep may be long in coming, as it waits for the trigger to fire.
    return channel->trigger() && channel->trigger()->triggerModeIdx() == ZEVOInputTrigger::Normal;
}

bool ZEVOOscilloscopeTables::setTimeScale(std::size_t row, const tsl::Value& value)
{
    const auto index = itemIndex(value, oscope::kTimeScaleCount);
    // Both checks come before any channel is touched, so a refused edit changes nothing.
    if (!index || row >= host_.tableLiveCount())
        return false;
    std::vector<std::size_t> rows = displayRowsOf(row);
    // With two live channels and one captured trace in sync, rows 0, 1 and 2 shrink to 0 and 1.
    rows.erase(std::remove_if(rows.begin(), rows.end(), [this](std::size_t r) { return r >= host_.tableLiveCount(); }),
               rows.end());
    for (std::size_t r : rows)
        if (ZEVODataChannel* channel = host_.tableRowChannel(r))
            window_.setTimeScale(static_cast<std::uint32_t>(r), *channel, static_cast<std::uint32_t>(*index));
    // Called once after the loop, when all the affected channels carry the new scale.
    window_.restartSweepsWhenInStep();
    host_.tableReload();
    return true;
}

bool ZEVOOscilloscopeTables::setHorizontalOffset(std::size_t row, const tsl::Value& value)
{
    const auto seconds = readNumber(value);
    // The row is tested again here, so a call for a row without a channel is refused even when the
    // number is good.
    if (!seconds || !isEditable(Table::Display, "Horz Offset Text", row))
        return false;
    // The offset is given in seconds, so channels with different time scales all get the same
    // shift in time.
    for (std::size_t r : displayRowsOf(row))
        if (ZEVODataChannel* channel = host_.tableRowChannel(r)) {
            channel->setHorizontalOffsetFromText(*seconds);
            if (redrawsAtOnce(r))
                host_.tableRedrawChannel(channel);
        }
    host_.tableReload();
    return true;
}

bool ZEVOOscilloscopeTables::setVerticalOffset(std::size_t row, const tsl::Value& value)
{
    const auto units = readNumber(value);
    if (!units || !isEditable(Table::Display, "Vert Offset Text", row))
        return false;
    for (std::size_t r : displayRowsOf(row))
        if (ZEVODataChannel* channel = host_.tableRowChannel(r)) {
            channel->setVerticalOffsetFromText(*units);
            if (redrawsAtOnce(r))
                host_.tableRedrawChannel(channel);
        }
    host_.tableReload();
    // The vertical axis is refreshed here as well, a step the time offset has no need of.
    host_.tableUpdateVerticalAxis();
    return true;
}

std::optional<std::string> ZEVOOscilloscopeTables::vertOffsetSliderAction(std::size_t row, double position)
{
    return offsetSliderAction(row, position, false);
}

std::optional<std::string> ZEVOOscilloscopeTables::horzOffsetSliderAction(std::size_t row, double position)
{
    return offsetSliderAction(row, position, true);
}

// Shared by both dials. The edited channel takes the raw dial position first; its offset is then
// read back in units or seconds, and that figure goes to the other rows. Passing on the position
// itself would give a different offset wherever the scales differ.
std::optional<std::string> ZEVOOscilloscopeTables::offsetSliderAction(std::size_t row, double position, bool horizontal)
{
    ZEVODataChannel* edited = host_.tableRowChannel(row);
    if (!edited)
        return std::nullopt;
    const auto inText = [horizontal](const ZEVODataChannel& channel) {
        return horizontal ? channel.horizontalOffsetForText() : channel.verticalOffsetForText();
    };
    if (horizontal)
        edited->setHorizontalOffset(position);
    else
        edited->setVerticalOffset(position);
    if (redrawsAtOnce(row))
        host_.tableRedrawChannel(edited);
    // The other rows take the same offset in units or seconds.
    if (syncDisplay())
        for (std::size_t r : displayRowsOf(row))
            if (ZEVODataChannel* channel = host_.tableRowChannel(r); channel && channel != edited) {
                if (horizontal)
                    channel->setHorizontalOffsetFromText(inText(*edited));
                else
                    channel->setVerticalOffsetFromText(inText(*edited));
                if (redrawsAtOnce(r))
                    host_.tableRedrawChannel(channel);
            }
    host_.tableReload();
    // Slider moves do not pass through setValue, so the project is marked as changed here.
    host_.tableMarkProjectChanged();
    return formatted(inText(*edited), horizontal ? std::string("s") : edited->channelUnitLabel());
}
