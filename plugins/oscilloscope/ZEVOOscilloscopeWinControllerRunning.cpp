// The sample path, the gated and paced drawing of the sweeps, start, the
// device notices, the channel refresh and the axes.

#include "ZEVOOscilloscopeWinController.h"

#include "ZEVOOscilloscopeScales.h"

#include "ZEVODataChannel.h"
#include "ZEVODeviceChannel.h"
#include "ZEVOInputTrigger.h"
#include "ZEVOInputTriggerList.h"
#include "ZEVOOpenGLDataView.h"
#include "ZEVOQuartzAxisView.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>

// Any channel's notice can redraw the whole window, so the argument is not used. The gates run in
// order: the sweeps must be allowed to draw, there must be a channel, and only then is the pacer
// asked. A notice stopped by an earlier gate never reaches the pacer.
void ZEVOOscilloscopeWinController::dataIsReadyForDisplay(ZEVODataChannel*)
{
    const std::vector<ZEVODataChannel*> live = liveChannels();
    if (!oscope::sweepsMayDraw({live.begin(), live.end()}))
        return;
    const ZEVODataChannel* first = liveChannel(0);
    if (!first && dataChannelCount() == 0)
        return;
    // The channel's sweep time is never shorter than one device buffer.
    const double updateTime = first ? first->displayUpdateTime() : 0.0;
    // Returning here leaves a pending channel update set, so it waits for the next sweep that is
    // drawn.
    if (pacer_.dataIsReady(channelsPlotting(), true, toolIsRunning(), updateTime) != ZEVOFFTDisplayPacer::Cycle::Draw)
        return;
    drawSweeps();
    drawnSweeps_.fetch_add(1, std::memory_order_relaxed);

    // updateInstrumentChannel() sets this flag while the tool runs. Several requests between two
    // drawn sweeps therefore end in one axis refresh.
    const bool refresh = channelUpdate();
    if (refresh)
        setChannelUpdate(false);
    // The queued call runs later on the main thread, when the window may be gone, so the pointer
    // is checked there. The refresh flag is captured by value because the shared one is already
    // cleared.
    QPointer<ZEVOOscilloscopeWinController> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, refresh] {
            if (!self || !self->traceView_)
                return;
            if (refresh)
                self->refreshAfterChannelUpdate();
            self->traceView_->update();
        },
        Qt::QueuedConnection);
}

void ZEVOOscilloscopeWinController::drawTrace(std::uint32_t index, const ZEVODataChannel& channel, std::int32_t length)
{
    // A length of zero or less leaves the trace in the view as it was. The test also protects the
    // cast: -1 would become 4294967295 samples.
    if (length > 0)
        traceView_->setYData(channel.displayYData(), channel.displayXData(), index, static_cast<std::uint32_t>(length),
                             1);
}

// Trace indexes follow traceChannel(): with two live channels and one captured, the live ones draw
// as traces 0 and 1 and the captured one as trace 2.
void ZEVOOscilloscopeWinController::drawSweeps()
{
    if (!traceView_)
        return;
    const auto lock = lockDrawing();
    const std::uint32_t live = numSelectedLiveSources();
    for (std::uint32_t i = 0; i < live; ++i) {
        ZEVODataChannel* channel = liveChannel(i);
        // A channel skipped here hands nothing to the view and keeps its ready flag.
        if (!channel || oscope::keepsPreviousPicture(*channel))
            continue;
        // A long sweep shows how far it has come.
        drawTrace(i, *channel, channel->availableBufferLength());
        channel->setIsReadyForDisplay(false);
    }
    const auto& sources = selectedDataSources();
    // A source that is no data channel is passed over but still uses up its trace index, so later
    // traces keep their places.
    for (std::uint32_t i = live; i < numSelectedDataSources() && i < sources.size(); ++i)
        if (const auto* captured = dynamic_cast<const ZEVODataChannel*>(sources[i]))
            drawTrace(i, *captured, captured->availableBufferLength());
}

// While the tool runs, the refresh rides along with the next drawn sweep. When it is stopped no
// sweep may come, so the refresh is queued by itself.
void ZEVOOscilloscopeWinController::updateInstrumentChannel(ZEVODataChannel*)
{
    if (toolIsRunning()) {
        setChannelUpdate(true);
        return;
    }
    QPointer<ZEVOOscilloscopeWinController> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->refreshAfterChannelUpdate();
        },
        Qt::QueuedConnection);
}

void ZEVOOscilloscopeWinController::refreshAfterChannelUpdate() { updateVerticalAxisView(); }

// The trigger indexes, pacer counts and live trace lengths are reset before the base starts the
// tool, so the first blocks do not meet the last run's state. Captured traces are left alone.
void ZEVOOscilloscopeWinController::startTool()
{
    triggerList().resetInputBufferIndexes();
    pacer_.resetCounts();
    if (traceView_)
        for (std::uint32_t i = 0; i < numSelectedLiveSources(); ++i)
            traceView_->resetTraceLengthAtIndex(i);
    ZEVODataViewWinController::startTool();
}

void ZEVOOscilloscopeWinController::devicePropertiesChanged()
{
    // Remembered before stopping, because the restart must wait until the channels have been
    // dropped and updated; startTool() then resets only the live traces that remain.
    const bool wasRunning = toolIsRunning();
    if (wasRunning)
        stopTool();
    ZEVODataViewWinController::devicePropertiesChanged();
    // A trace whose input the device no longer has goes, and its trigger
    // lets go of it first.
    dropChannelsOffSelectedDevice();
    updateDataChannels();
    if (wasRunning)
        startTool();
}

// Here the tool is not stopped and no channel is dropped; updateDataChannels() takes the data path
// lock for the part that touches running channels.
void ZEVOOscilloscopeWinController::deviceParametersChanged()
{
    ZEVODataViewWinController::deviceParametersChanged();
    updateDataChannels();
}

void ZEVOOscilloscopeWinController::updateDataChannels()
{
    if (!traceView_)
        return;
    std::uint32_t plotting = 0;
    pacer_.resetDrawRate();
    const std::vector<ZEVODataChannel*> live = liveChannels();
    {
        // A running channel takes its input's settings between two blocks.
        const auto lock = lockDataPath();
        // All channels are synchronized before the loop below reads their buffer lengths, so the
        // view is given the lengths that follow from the new settings.
        for (ZEVODataChannel* channel : live) {
            channel->synchronizeWithSourceChannel();
            if (ZEVOInputTrigger* trigger = channel->trigger())
                trigger->setTriggerAllChannels(settings_.triggerAllChannels);
        }
    }
    for (std::size_t i = 0; i < live.size(); ++i) {
        ZEVODataChannel* channel = live[i];
        const auto index = static_cast<std::uint32_t>(i);
        // Clamped before the unsigned casts below, where a negative length would turn into a huge
        // one.
        const std::int32_t length = std::max(0, channel->displayBufferLength());
        if (traceView_->numberOfTraces() > index)
            traceView_->setTraceBufferLength(static_cast<std::uint32_t>(length), index);
        if (channel->isReadyForDisplay() && traceView_->numberOfTraces() > 0)
            traceView_->addXData(channel->displayXData(), index, static_cast<std::uint32_t>(length), 1);
        // A running tool redraws with its next sweep; a stopped one has to be redrawn here.
        if (!toolIsRunning())
            redrawChannel(channel);
        // Frozen channels do not count as plotting: three live channels with one frozen give the
        // pacer 2.
        if (!channel->freezeDisplay())
            ++plotting;
    }
    setChannelsPlotting(plotting);
    const auto& sources = selectedDataSources();
    for (std::size_t i = live.size(); i < sources.size(); ++i)
        if (auto* captured = dynamic_cast<ZEVODataChannel*>(sources[i]))
            redrawChannel(captured);
    updateHorizontalAxisView();
    updateVerticalAxisView();
    traceView_->update();
    markProjectChanged();
}

// ---- axes ---------------------------------------------------------------

void ZEVOOscilloscopeWinController::updateVerticalAxisView()
{
    if (!verticalAxis_)
        return;
    const std::uint32_t count = numSelectedDataSources();
    // -1 means no drawn trace has been found yet. The first drawn trace sets the scale and unit,
    // and hidden traces have no say in whether the others agree.
    std::int64_t reference = -1;
    bool scalesAgree = true;
    bool unitsAgree = true;
    std::string unit;
    for (std::uint32_t i = 0; i < count; ++i) {
        const ZEVODataChannel* channel = traceChannel(i);
        if (!channel || !channel->drawChannel())
            continue;
        if (reference < 0) {
            reference = static_cast<std::int64_t>(channel->verticalScaleSelection());
            unit = channel->channelUnitLabel();
        }
        scalesAgree = scalesAgree && channel->verticalScaleSelection() == static_cast<std::uint64_t>(reference);
        unitsAgree = unitsAgree && channel->channelUnitLabel() == unit;
    }
    if (reference < 0) {
        verticalAxis_->setShouldDrawAxisValues(false);
        verticalAxis_->update();
        return;
    }
    // With differing scales the numbers are hidden, but the title and range are still set from the
    // first drawn trace.
    verticalAxis_->setShouldDrawAxisValues(scalesAgree);
    const double u = oscope::unitsPerDivision(static_cast<std::size_t>(reference));
    // If all drawn traces share the unit V the title is "Amplitude (V)"; mixed or empty units give
    // plain "Amplitude".
    verticalAxis_->setAxisTitleString(unitsAgree && !unit.empty() ? "Amplitude (" + unit + ")" : "Amplitude");
    // Ten divisions centred on zero: 0.5 units per division gives an axis from 2.5 down to -2.5.
    verticalAxis_->setMaxAxisValue(static_cast<float>(5.0 * u), static_cast<float>(-5.0 * u));
    verticalAxis_->update();
}

void ZEVOOscilloscopeWinController::updateHorizontalAxisView()
{
    if (!horizontalAxis_)
        return;
    const std::uint32_t count = numSelectedDataSources();
    std::int64_t reference = -1;
    bool agree = true;
    for (std::uint32_t i = 0; i < count; ++i) {
        const ZEVODataChannel* channel = traceChannel(i);
        if (!channel || !channel->drawChannel())
            continue;
        if (reference < 0)
            reference = channel->horizontalScaleSelection();
        agree = agree && channel->horizontalScaleSelection() == static_cast<std::uint32_t>(reference);
    }
    // With no drawn trace only the numbers are hidden; the title and range stay as last set.
    if (reference < 0) {
        horizontalAxis_->setShouldDrawAxisValues(false);
        horizontalAxis_->update();
        return;
    }
    horizontalAxis_->setShouldDrawAxisValues(agree);
    horizontalAxis_->setAxisTitleString("Time (s)");
    const double step = oscope::secondsPerDivision(static_cast<std::size_t>(reference));
    horizontalAxis_->setUnitsPerDiv(static_cast<float>(step));
    // Time starts at zero on the left and spans ten divisions, so 0.001 s per division ends at
    // 0.01 s.
    horizontalAxis_->setMaxAxisValue(static_cast<float>(10.0 * step), 0.0f);
    horizontalAxis_->update();
}
