#pragma once
// The oscilloscope's refinement of the shared control-table rules: the
// display table's time scale ("Horz Scale"), the offsets in the channel's
// units and in seconds ("Vert Offset Text", "Horz Offset Text") and the
// vertical steps in the channel's unit; the channel table's trigger choice
// and deletions go through the window, which changes the triggers' joins
// under its data path lock. Main thread only.

#include "ZEVOControlTablesController.h"

#include <optional>
#include <string>
#include <vector>

class ZEVOOscilloscopeWinController;

class ZEVOOscilloscopeTables : public ZEVOControlTablesController {
public:
    ZEVOOscilloscopeTables(ZEVOControlTablesHost& host, ZEVOOscilloscopeWinController& window);

    tsl::Value value(Table table, const std::string& column, std::size_t row) const override;
    std::vector<std::string> menuItems(const std::string& column) const override;
    // A display row's vertical steps in its channel's unit ("200 mV/Div").
    std::vector<std::string> rowMenuItems(Table table, const std::string& column, std::size_t row) const override;
    bool isEditable(Table table, const std::string& column, std::size_t row) const override;
    bool setValue(Table table, const std::string& column, std::size_t row, const tsl::Value& value) override;

    // The offset dial of display row moved to position: the row's channel
    // takes it, and with the sync box every row the same offset in units.
    // Answers the cell's new text; none without such a row.
    std::optional<std::string> vertOffsetSliderAction(std::size_t row, double position);
    // The same for the time offset dial; the text is in seconds.
    std::optional<std::string> horzOffsetSliderAction(std::size_t row, double position);

private:
    bool setTimeScale(std::size_t row, const tsl::Value& value);
    bool setHorizontalOffset(std::size_t row, const tsl::Value& value);
    bool setVerticalOffset(std::size_t row, const tsl::Value& value);
    // A live channel that is running shows a change with its next sweep,
    // unless it is frozen or its trigger holds it.
    bool redrawsAtOnce(std::size_t row) const;
    std::vector<std::size_t> displayRowsOf(std::size_t row) const;
    std::optional<std::string> offsetSliderAction(std::size_t row, double position, bool horizontal);

    ZEVOControlTablesHost& host_;
    ZEVOOscilloscopeWinController& window_;
};
