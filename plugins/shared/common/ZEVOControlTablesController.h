#pragma once
// The edit rules of the control tables that the FFT analyzer, the
// oscilloscope and the X-Y plotter share: the channel table (name, input,
// trigger, delete), the trigger table (on, name, mode, source, threshold,
// slope, delete) and the display table (colour, visibility, freeze,
// vertical scale, automatic scaling, vertical offset). A cell is named by
// its column identifier alone; every value is read from the channels and
// triggers when asked, the tables keep nothing. With a sync flag on, an
// edit of a trigger or display column applies to every row.
//
// Plain C++ without widgets, so the rules are tested on their own; the
// table models show it. Main thread only.

#include "Value.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ZEVOControlTablesHost;
class ZEVODataChannel;
class ZEVODeviceChannel;

class ZEVOControlTablesController {
public:
    enum class Table { Channels, Triggers, Display };

    explicit ZEVOControlTablesController(ZEVOControlTablesHost& host);
    // A tool with tables of its own columns refines the rules below.
    virtual ~ZEVOControlTablesController() = default;

    bool syncTriggers() const { return syncTriggers_; }
    void setSyncTriggers(bool on) { syncTriggers_ = on; }
    bool syncDisplay() const { return syncDisplay_; }
    void setSyncDisplay(bool on) { syncDisplay_ = on; }

    virtual std::size_t rowCount(Table table) const;
    // A number (item index, flag) or a text; none for a column without a
    // value or a row outside its list. Reading "Visible" also puts the
    // plot's draw flag in step with the channel's.
    virtual tsl::Value value(Table table, const std::string& column, std::size_t row) const;
    // The items of a pop-up column, in index order; empty for the others.
    virtual std::vector<std::string> menuItems(const std::string& column) const;
    // The items a row's pop-up offers: its column's, unless the tool titles
    // them by the row (a scale step in the unit of the row's channel). The
    // item indexes are the column's.
    virtual std::vector<std::string> rowMenuItems(Table table, const std::string& column, std::size_t row) const;
    static bool isPopupColumn(const std::string& column);
    static bool isCheckColumn(const std::string& column);
    virtual bool isEditable(Table table, const std::string& column, std::size_t row) const;
    static bool isSelectable(const std::string& column) { return column != "TraceColor"; }
    // "TraceColor": red, green, blue of the row's trace, 0 … 1.
    std::vector<float> traceColor(std::size_t row) const;
    // Applies an edit and marks the project changed; false, with nothing
    // changed, for a value the cell refuses (an item beyond its menu, a
    // threshold or offset that reads as no number, a cell that cannot be
    // edited now).
    virtual bool setValue(Table table, const std::string& column, std::size_t row, const tsl::Value& value);

    // The trigger modes, slopes and automatic-scaling choices, in index
    // order: the menus of their cells.
    static const std::vector<std::string>& triggerModeTitles();
    static const std::vector<std::string>& triggerSlopeTitles();
    static const std::vector<std::string>& autoScaleTitles();

protected:
    // A number, or a text that reads as one.
    static std::optional<double> readNumber(const tsl::Value& value);
    // A menu item within count items; nullopt for anything else.
    static std::optional<std::size_t> itemIndex(const tsl::Value& value, std::size_t count);
    // The channel's place in the list; -1 when it is not there.
    static std::int64_t positionIn(const std::vector<ZEVODeviceChannel*>& all, const ZEVODeviceChannel* channel);

private:
    bool setTriggerValue(const std::string& column, std::size_t row, const tsl::Value& value);
    bool setDisplayValue(const std::string& column, std::size_t row, const tsl::Value& value);
    bool setChannelValue(const std::string& column, std::size_t row, const tsl::Value& value);
    bool setLabel(std::size_t row, const tsl::Value& value);
    void setFreeze(std::size_t row, bool freeze);
    // Rows an edit of a display column reaches.
    std::vector<std::size_t> displayRows(std::size_t row) const;
    std::vector<std::size_t> triggerRows(std::size_t row) const;
    bool isLiveRow(std::size_t row) const;
    ZEVODataChannel* liveChannel(std::size_t row) const;

    ZEVOControlTablesHost& host_;
    bool syncTriggers_ = false;
    bool syncDisplay_ = false;
};
