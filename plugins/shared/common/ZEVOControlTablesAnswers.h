#pragma once
// The answers a tool window gives the shared control tables, read from the
// window base's tool API alike in every window whose rows are its live
// channels and then its selected captures. A window derives from
// ZEVOControlTablesAnswers<...ZEVODataViewWinController...> and gives its
// trace view, its triggers, its vertical scale menus and what a reload
// refreshes; a window with its own rules for a row overrides that answer.
// Main thread only.

#include "ZEVOControlTablesHost.h"
#include "ZEVODataChannel.h"
#include "ZEVODeviceChannel.h"
#include "ZEVOOpenGLDataView.h"

#include <cstddef>
#include <cstdint>
#include <vector>

template <class Window> class ZEVOControlTablesAnswers : public Window, public ZEVOControlTablesHost {
public:
    using Window::Window;

    // The view whose traces the display table shows and toggles.
    virtual ZEVOOpenGLDataView* tablesTraceView() const = 0;

    std::uint32_t tableLiveCount() const override { return this->numSelectedLiveSources(); }
    std::uint32_t tableSourceCount() const override { return this->numSelectedDataSources(); }

    ZEVODataChannel* tableRowChannel(std::size_t row) const override
    {
        if (row < this->numSelectedLiveSources())
            return dynamic_cast<ZEVODataChannel*>(this->liveDataChannel(row));
        const auto& sources = this->selectedDataSources();
        return row < sources.size() ? dynamic_cast<ZEVODataChannel*>(sources[row]) : nullptr;
    }

    std::vector<ZEVODeviceChannel*> tableDeviceChannels() const override { return this->selectedDeviceChannels(); }

    void tableMoveChannelToSource(std::uint32_t row, ZEVODeviceChannel* channel) override
    {
        this->moveAnalyzerChannelToSource(row, channel);
        this->updateDataChannels();
    }

    std::uint32_t tableDeviceChannelUseCount(const ZEVODeviceChannel* channel) const override
    {
        return this->deviceChannelUseCount(channel);
    }
    void tableAddDataDestination(ZEVODeviceChannel* channel) override { channel->addDataDestination(this); }
    void tableRemoveDataDestination(ZEVODeviceChannel* channel) override { channel->removeDataDestination(this); }
    // The worker's trigger search reads the joins under the data path lock.
    void tableJoinChannelToTrigger(ZEVODataChannel* channel, std::int64_t index) override
    {
        const auto lock = this->lockDataPath();
        ZEVOControlTablesHost::tableJoinChannelToTrigger(channel, index);
    }
    void tableRemoveChannel(std::size_t row) override { this->removeAnalyzerChannel(this->liveDataChannel(row)); }
    bool tableToolIsRunning() const override { return this->toolIsRunning(); }

    std::uint64_t tableVerticalScaleSelection(const ZEVODataChannel* channel) const override
    {
        return channel->verticalScaleSelection();
    }
    void tableSetVerticalScaleSelection(ZEVODataChannel* channel, std::uint64_t selection) override
    {
        channel->setVerticalScaleSelection(selection);
    }

    bool tableTraceDrawn(std::size_t row) const override
    {
        return tablesTraceView()->shouldDrawTrace(static_cast<std::uint32_t>(row));
    }
    void tableSetTraceDrawn(std::size_t row, bool drawn) override
    {
        tablesTraceView()->setDrawTrace(drawn, static_cast<std::uint32_t>(row));
    }
    std::vector<float> tableTraceColor(std::size_t row) const override
    {
        const auto& rgba = tablesTraceView()->getColorForTrace(static_cast<std::uint32_t>(row));
        return {rgba[0], rgba[1], rgba[2]};
    }
    void tableRedrawChannel(ZEVODataChannel* channel) override { this->redrawChannel(channel); }
    void tableRedrawPlot() override { tablesTraceView()->update(); }
    void tableUpdateVerticalAxis() override { this->updateVerticalAxisView(); }
    std::uint32_t tableChannelsPlotting() const override { return this->channelsPlotting(); }
    void tableSetChannelsPlotting(std::uint32_t count) override { this->setChannelsPlotting(count); }
    void tableMarkProjectChanged() override { Window::markProjectChanged(); }
};
