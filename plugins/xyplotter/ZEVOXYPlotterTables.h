#pragma once
// The X-Y plotter's refinement of the shared control-table rules: the
// channel table's rows are X and Y, whose "Input" chooses a source index
// (a device channel or a shown capture) and whose trigger choice goes
// through the window's data path lock; the display table has two rows, X
// and Y, showing and editing the scale, automatic scaling and offset of
// the source each row's index names (nothing for a row that names none).
// No sync boxes: an edit touches one row. Main thread only.

#include "ZEVOControlTablesController.h"

#include <string>
#include <vector>

class ZEVODataChannel;
class ZEVOXYPlotterWinController;

class ZEVOXYPlotterTables : public ZEVOControlTablesController {
public:
    ZEVOXYPlotterTables(ZEVOControlTablesHost& host, ZEVOXYPlotterWinController& window);

    std::size_t rowCount(Table table) const override;
    tsl::Value value(Table table, const std::string& column, std::size_t row) const override;
    std::vector<std::string> menuItems(const std::string& column) const override;
    // A display row's vertical steps in its source's unit ("200 mV/Div").
    std::vector<std::string> rowMenuItems(Table table, const std::string& column, std::size_t row) const override;
    bool isEditable(Table table, const std::string& column, std::size_t row) const override;
    bool setValue(Table table, const std::string& column, std::size_t row, const tsl::Value& value) override;

private:
    ZEVODataChannel* rowSource(std::size_t row) const;
    bool setDisplayValue(const std::string& column, std::size_t row, const tsl::Value& value);
    // X's row moves the horizontal axis, Y's the vertical one.
    void followAxes(std::size_t row);

    ZEVOControlTablesHost& host_;
    ZEVOXYPlotterWinController& window_;
};
