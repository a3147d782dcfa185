// The sample path, the paced picture of Y against X, start, the device
// notices, the channel refresh and the two amplitude axes.

#include "ZEVOXYPlotterWinController.h"

#include "ZEVODataChannel.h"
#include "ZEVODeviceChannel.h"
#include "ZEVOInputTrigger.h"
#include "ZEVOInputTriggerList.h"
#include "ZEVOOpenGLDataView.h"
#include "ZEVOQuartzAxisView.h"
#include "ZEVOVerticalScaleSteps.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>

// Takes the channels' reports through counting and pacing to one picture of Y against X, and keeps
// the axes in step with the sources. Reports come on the worker thread: drawPicture() hands the
// points over under the drawing lock, and view and axis updates are queued to the main thread. The
// count needed for a picture is set by updateDataChannels(), which must therefore run whenever the
// channels change. While stopped, redrawPicture() draws without counting or pacing, and channel
// notices refresh the axes directly.
void ZEVOXYPlotterWinController::dataIsReadyForDisplay(ZEVODataChannel*)
{
    // Once a whole count has come, every report reaches the pacing until a
    // picture is drawn.
    const std::uint32_t ready = channelsReady_.fetch_add(1, std::memory_order_relaxed) + 1;
    // With two channels plotting, the first report gives 1 and returns, the second gives 2 and
    // goes on. If the pacer skips, the count stays, so a third report gives 3 and also goes on.
    if (ready < channelsPlotting())
        return;
    const ZEVODataChannel* first = liveChannel(0);
    // Length over rate gives seconds: 4800 samples at 48000 a second last 0.1 s. A missing channel
    // or zero rate gives 0.0 instead of a division by zero.
    const double blockTime =
        first && first->channelSampleRate() > 0.0 ? first->dataBufferLength() / first->channelSampleRate() : 0.0;
    // Every report is a cycle of its own here; the pacer only skips.
    if (pacer_.dataIsReady(0, true, toolIsRunning(), blockTime) != ZEVOFFTDisplayPacer::Cycle::Draw)
        return;
    const bool drawn = numSelectedDataSources() != 0 && drawPicture();
    // Cleared even when no picture could be drawn, so the next attempt waits for a whole count
    // again.
    channelsReady_.store(0, std::memory_order_relaxed);
    const bool refresh = channelUpdate();
    if (refresh)
        setChannelUpdate(false);
    // A pending axis refresh is posted even without a new picture, since its flag has just been
    // cleared and would otherwise be lost.
    if (!drawn && !refresh)
        return;
    // The window may be gone by the time the queued call runs; the guarded pointer is then null
    // and the call does nothing.
    QPointer<ZEVOXYPlotterWinController> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, refresh] {
            if (!self || !self->traceView_)
                return;
            if (refresh) {
                self->updateHorizontalAxisView();
                self->updateVerticalAxisView();
            }
            self->traceView_->update();
        },
        Qt::QueuedConnection);
}

bool ZEVOXYPlotterWinController::drawPicture()
{
    if (!traceView_)
        return false;
    const auto lock = lockDrawing();
    ZEVODataChannel* x = xSource();
    ZEVODataChannel* y = ySource();
    if (!x || !y || !y->isReadyForDisplay() || !x->isReadyForDisplay())
        return false;
    // A Y source of another length (a capture) is never read past its end.
    const std::uint32_t points = xysources::pointCount(x->displayBufferLength(), y->displayBufferLength());
    if (points == 0)
        return false;
    // Y's values go first and X's second. Both sources were found ready above, and the drawing
    // lock is held until the return.
    traceView_->setYData(y->displayYData(), x->displayYData(), 0, points, 1);
    lastPointCount_.store(points, std::memory_order_relaxed);
    drawnPictures_.fetch_add(1, std::memory_order_relaxed);
    return true;
}

void ZEVOXYPlotterWinController::redrawPicture()
{
    // drawPicture() returns false without a view, so traceView_ is valid wherever update() is
    // reached.
    if (numSelectedDataSources() != 0 && drawPicture())
        traceView_->update();
}

void ZEVOXYPlotterWinController::updateInstrumentChannel(ZEVODataChannel*)
{
    // While running, a flag is enough: several notices merge into one axis refresh at the next
    // drawing cycle. When stopped no such cycle comes, so the refresh is queued here.
    if (toolIsRunning()) {
        setChannelUpdate(true);
        return;
    }
    QPointer<ZEVOXYPlotterWinController> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self) {
                self->updateHorizontalAxisView();
                self->updateVerticalAxisView();
            }
        },
        Qt::QueuedConnection);
}

void ZEVOXYPlotterWinController::startTool()
{
    triggerList().resetInputBufferIndexes();
    pacer_.resetCounts();
    // A count left from the last run would let the first picture through early: with two channels
    // plotting, a leftover 1 makes the first report count as the second.
    channelsReady_.store(0);
    if (traceView_)
        traceView_->resetTraceLengthAtIndex(0);
    ZEVODataViewWinController::startTool();
}

void ZEVOXYPlotterWinController::devicePropertiesChanged()
{
    // Remembered before stopping, so that the tool restarts only if it was running. The channels
    // are dropped and recounted in between, while it is stopped.
    const bool wasRunning = toolIsRunning();
    if (wasRunning)
        stopTool();
    ZEVODataViewWinController::devicePropertiesChanged();
    dropChannelsOffSelectedDevice();
    updateDataChannels();
    if (wasRunning)
        startTool();
}

void ZEVOXYPlotterWinController::deviceParametersChanged()
{
    ZEVODataViewWinController::deviceParametersChanged();
    updateDataChannels();
}

void ZEVOXYPlotterWinController::updateDataChannels()
{
    if (!traceView_)
        return;
    std::uint32_t plotting = 0;
    // A running channel takes its input's settings between two blocks.
    auto lock = lockDataPath();
    for (std::uint32_t i = 0; i < numSelectedLiveSources(); ++i) {
        ZEVODataChannel* channel = liveChannel(i);
        if (!channel)
            continue;
        channel->synchronizeWithSourceChannel();
        if (ZEVOInputTrigger* trigger = channel->trigger())
            trigger->setTriggerAllChannels(settings_.triggerAllChannels);
        // Frozen channels are left out of the count that dataIsReadyForDisplay() waits for: with
        // one of two frozen, each report from the other is a whole count.
        if (!channel->freezeDisplay())
            ++plotting;
    }
    setChannelsPlotting(plotting);
    lock.unlock();
    updateHorizontalAxisView();
    updateVerticalAxisView();
    // X and Y together make a single trace, so any further ones in the view are removed.
    if (traceView_->numberOfTraces() >= 2)
        traceView_->reduceNumberOfTracesTo(1);
    if (!toolIsRunning())
        traceView_->update();
    markProjectChanged();
}

// ---- axes ---------------------------------------------------------------

void ZEVOXYPlotterWinController::updateAxis(ZEVOQuartzAxisView* axis, const ZEVODataChannel* source)
{
    // Five divisions lie on each side of zero: at 0.2 units per division the axis runs from -1 to
    // 1.
    const double v = verticalsteps::unitsPerDivision(source->verticalScaleSelection());
    axis->setShouldDrawAxisValues(true);
    axis->setAxisTitleString("Amplitude (" + source->channelUnitLabel() + ")");
    axis->setMaxAxisValue(static_cast<float>(5.0 * v), static_cast<float>(-5.0 * v));
    axis->update();
}

void ZEVOXYPlotterWinController::updateHorizontalAxisView()
{
    const ZEVODataChannel* x = xSource();
    if (!horizontalAxis_ || numSelectedDataSources() == 0 || !x)
        return;
    // The next picture starts from a fresh block.
    resetLiveChannelBuffers();
    updateAxis(horizontalAxis_, x);
}

void ZEVOXYPlotterWinController::updateVerticalAxisView()
{
    // Asks for Y's own source, without the fallback to X that the picture uses. When Y names
    // nothing, the axis keeps its last scale and title.
    const ZEVODataChannel* y = numSelectedDataSources() >= 2 ? sourceOfRow(1) : nullptr;
    if (!verticalAxis_ || !y)
        return;
    updateAxis(verticalAxis_, y);
}
