#pragma once
// What the control tables (channels, triggers, display) need of the tool
// window they sit in: its rows, its triggers, its device's channels and
// the operations an edit ends in. Main thread only.
//
// Display row r stands for live channel r while r is below the live count,
// otherwise for the captured channel at place r of the selected sources.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ZEVODataChannel;
class ZEVODeviceChannel;
class ZEVOInputTrigger;
class ZEVOInputTriggerList;

class ZEVOControlTablesHost {
public:
    virtual ~ZEVOControlTablesHost() = default;

    // ---- rows -----------------------------------------------------------
    virtual std::uint32_t tableLiveCount() const = 0;
    virtual std::uint32_t tableSourceCount() const = 0;
    // The channel of a display row; nullptr beyond the sources.
    virtual ZEVODataChannel* tableRowChannel(std::size_t row) const = 0;
    virtual ZEVOInputTriggerList& tableTriggers() const = 0;
    // The selected device's channels, as the "Input" and "Source" menus list
    // them.
    virtual std::vector<ZEVODeviceChannel*> tableDeviceChannels() const = 0;

    // ---- routing --------------------------------------------------------
    // Live row takes the device channel as its source, in its place.
    virtual void tableMoveChannelToSource(std::uint32_t row, ZEVODeviceChannel* channel) = 0;
    // Uses of a device channel by the window (channels and triggers).
    virtual std::uint32_t tableDeviceChannelUseCount(const ZEVODeviceChannel* channel) const = 0;
    // The window starts or stops taking a device channel's blocks.
    virtual void tableAddDataDestination(ZEVODeviceChannel* channel) = 0;
    virtual void tableRemoveDataDestination(ZEVODeviceChannel* channel) = 0;
    // A channel row's trigger choice: the channel leaves every trigger and
    // joins the one at index. A window whose worker reads the joins makes
    // the change under its data path lock.
    virtual void tableJoinChannelToTrigger(ZEVODataChannel* channel, std::int64_t index);
    virtual void tableRemoveChannel(std::size_t row) = 0;
    virtual void tableRemoveTrigger(ZEVOInputTrigger* trigger) = 0;
    // Trigger names changed: the channel-trigger menu follows.
    virtual void tableTriggerNamesChanged() = 0;

    // ---- display --------------------------------------------------------
    virtual bool tableToolIsRunning() const = 0;
    // 0 linear, 1 logarithmic, 2 dB.
    virtual int tableVerticalScaleType() const = 0;
    // The steps per division of the current scale type, as menu titles.
    virtual std::vector<std::string> tableVerticalScaleTitles() const = 0;
    virtual std::uint64_t tableVerticalScaleSelection(const ZEVODataChannel* channel) const = 0;
    virtual void tableSetVerticalScaleSelection(ZEVODataChannel* channel, std::uint64_t selection) = 0;
    // The autoscale mode a row shows (a channel with a mode per function
    // answers the shown function's).
    virtual std::uint32_t tableAutoScale(const ZEVODataChannel* channel) const;
    // The plot's draw flag of trace row.
    virtual bool tableTraceDrawn(std::size_t row) const = 0;
    virtual void tableSetTraceDrawn(std::size_t row, bool drawn) = 0;
    // Red, green, blue of trace row, 0 … 1.
    virtual std::vector<float> tableTraceColor(std::size_t row) const = 0;
    virtual void tableRedrawChannel(ZEVODataChannel* channel) = 0;
    virtual void tableRedrawPlot() = 0;
    virtual void tableUpdateVerticalAxis() = 0;
    // The live channels that are not frozen, which display pacing counts.
    virtual std::uint32_t tableChannelsPlotting() const = 0;
    virtual void tableSetChannelsPlotting(std::uint32_t count) = 0;
    virtual void tableMarkProjectChanged() = 0;
    // Every table shows its rows anew (after an edit of several rows, a
    // re-route or a removal).
    virtual void tableReload() = 0;
};
