/*
 * Fills and edits the plotter's control tables, in which row 0 is the X axis and row 1 the Y axis.
 * Reads go from a row to the channel the window has chosen as that axis's source, so the Display
 * table shows the source's scale and offset, not settings of the row itself. Edits go through
 * setValue(), which changes the source or the window's choice, then redraws and marks the project
 * changed. Columns and tables not handled here are left to the base class.
 */
#include "ZEVOXYPlotterTables.h"

#include "ZEVOXYPlotterWinController.h"

#include "ZEVOControlTablesHost.h"
#include "ZEVODataChannel.h"
#include "ZEVODeviceChannel.h"
#include "ZEVOInputTriggerList.h"
#include "ZEVOVerticalScaleSteps.h"

#include <cstdio>

ZEVOXYPlotterTables::ZEVOXYPlotterTables(ZEVOControlTablesHost& host, ZEVOXYPlotterWinController& window)
    : ZEVOControlTablesController(host),
      host_(host),
      window_(window)
{
}

ZEVODataChannel* ZEVOXYPlotterTables::rowSource(std::size_t row) const
{
    // Only rows 0 and 1 have an axis; any other row gives null, which callers must test for.
    return row < 2 ? window_.sourceOfRow(static_cast<std::uint32_t>(row)) : nullptr;
}

std::size_t ZEVOXYPlotterTables::rowCount(Table table) const
{
    // Always two Display rows, one for each axis, even when both axes use the same source.
    return table == Table::Display ? 2 : ZEVOControlTablesController::rowCount(table);
}

std::vector<std::string> ZEVOXYPlotterTables::menuItems(const std::string& column) const
{
    // There is no row to take a unit from here, so the titles carry none; rowMenuItems() adds the
    // source's unit.
    if (column == "Scale")
        return verticalsteps::titles("");
    if (column == "Input") {
        // Item k is source index k: the device's channels, then the shown
        // captures.
        std::vector<std::string> items;
        for (const ZEVODeviceChannel* channel : host_.tableDeviceChannels())
            items.push_back(channel->label());
        const std::uint32_t sources = host_.tableSourceCount();
        // Captures follow the live channels in the host's numbering. With 2 live channels and 3
        // sources, the loop visits only index 2.
        for (std::uint32_t i = host_.tableLiveCount(); i < sources; ++i)
            if (const ZEVODataChannel* captured = host_.tableRowChannel(i))
                items.push_back(captured->label());
        return items;
    }
    return ZEVOControlTablesController::menuItems(column);
}

std::vector<std::string> ZEVOXYPlotterTables::rowMenuItems(Table table, const std::string& column,
                                                           std::size_t row) const
{
    if (table == Table::Display && column == "Scale")
        if (const ZEVODataChannel* source = rowSource(row))
            return verticalsteps::titles(source->channelUnitLabel());
    return ZEVOControlTablesController::rowMenuItems(table, column, row);
}

tsl::Value ZEVOXYPlotterTables::value(Table table, const std::string& column, std::size_t row) const
{
    if (column == "XY Label")
        return tsl::Value(std::string(row == 0 ? "X" : "Y"));
    // The cell holds a source index, which is also the item's place in the "Input" menu.
    if (table == Table::Channels && column == "Input" && row < host_.tableLiveCount())
        return tsl::Value(static_cast<long long>(row == 0 ? window_.xSourceIndex() : window_.ySourceIndex()));
    if (table == Table::Display) {
        const ZEVODataChannel* source = row < host_.tableLiveCount() ? rowSource(row) : nullptr;
        if (column == "Channel")
            return source ? tsl::Value(source->label()) : tsl::Value();
        if (!source)
            return {};
        if (column == "Scale")
            return tsl::Value(static_cast<long long>(source->verticalScaleSelection()));
        if (column == "Scale Label")
            return tsl::Value(source->channelUnitLabel() + "/Div");
        if (column == "AutoScale")
            return tsl::Value(static_cast<long long>(source->autoScale()));
        if (column == "Offset Text") {
            char text[64];
            // Three significant digits, a space, then the unit: 0.25 with the unit V reads "0.25
            // V".
            std::snprintf(text, sizeof text, "%1.3g ", source->verticalOffsetForText());
            return tsl::Value(text + source->channelUnitLabel());
        }
        return {};
    }
    return ZEVOControlTablesController::value(table, column, row);
}

bool ZEVOXYPlotterTables::isEditable(Table table, const std::string& column, std::size_t row) const
{
    if (table == Table::Channels)
        return column == "TraceColor" ? false : column == "Input" || column == "Channel Trigger";
    if (table == Table::Display) {
        const ZEVODataChannel* source = rowSource(row);
        // The scale can be set by hand only while automatic scaling is off (mode 0).
        if (column == "Scale")
            return source && source->autoScale() == 0;
        return source && (column == "AutoScale" || column == "Offset Text");
    }
    return ZEVOControlTablesController::isEditable(table, column, row);
}

// Redraws the axis that belongs to the row, X for row 0 and Y otherwise. The tables are reloaded
// too, since one edit can alter other cells: AutoScale, for one, decides whether Scale can be
// edited.
void ZEVOXYPlotterTables::followAxes(std::size_t row)
{
    host_.tableReload();
    if (row == 0)
        window_.redrawAxes(true);
    else
        window_.redrawAxes(false);
}

bool ZEVOXYPlotterTables::setDisplayValue(const std::string& column, std::size_t row, const tsl::Value& value)
{
    // Editability is tested here as well, so a Scale value is refused under automatic scaling
    // whichever way it arrives.
    ZEVODataChannel* source = row < host_.tableLiveCount() ? rowSource(row) : nullptr;
    if (!source || !isEditable(Table::Display, column, row))
        return false;
    if (column == "Scale") {
        // A value that names no step is refused before the source is touched.
        const auto step = itemIndex(value, verticalsteps::kCount);
        if (!step)
            return false;
        source->setVerticalScaleSelection(*step);
    } else if (column == "AutoScale") {
        const auto mode = itemIndex(value, autoScaleTitles().size());
        if (!mode)
            return false;
        source->setAutoScale(static_cast<std::uint32_t>(*mode));
        // Any mode but 0 has the source update its display buffer at once, before the redraw
        // below; switching to 0 leaves it as it is.
        if (*mode != 0)
            source->updateDisplayYBuffer();
    } else if (column == "Offset Text") {
        const auto offset = readNumber(value);
        if (!offset)
            return false;
        source->setVerticalOffsetFromText(*offset);
    } else {
        return false;
    }
    // Reached only after a change was made; refused values have returned above.
    window_.redrawPicture();
    followAxes(row);
    return true;
}

bool ZEVOXYPlotterTables::setValue(Table table, const std::string& column, std::size_t row, const tsl::Value& value)
{
    bool taken = false;
    if (table == Table::Display) {
        taken = setDisplayValue(column, row, value);
    } else if (table == Table::Channels && row < host_.tableLiveCount() && column == "Input") {
        // The limit is the length of the current menu, so it follows the captures now shown. The
        // window can still refuse the choice, and then the axes are not redrawn.
        const auto index = itemIndex(value, menuItems("Input").size());
        taken = index && window_.chooseSource(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(*index));
        if (taken)
            followAxes(row);
    } else if (table == Table::Channels && row < host_.tableLiveCount() && column == "Channel Trigger") {
        const auto index = itemIndex(value, window_.triggers().size());
        if (index)
            window_.joinChannelToTrigger(window_.liveChannel(row), static_cast<std::int64_t>(*index));
        // Reloaded even when the index is refused, so the cell shows the trigger actually in use.
        host_.tableReload();
        taken = index.has_value();
    } else if (table == Table::Channels) {
        taken = false;
    } else {
        // Returns at once, so the marking below is for the Display and Channels tables only.
        return ZEVOControlTablesController::setValue(table, column, row, value);
    }
    // Every edit marks the project changed, taken or not.
    host_.tableMarkProjectChanged();
    return taken;
}
