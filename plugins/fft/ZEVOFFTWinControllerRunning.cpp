// The sample path, the paced drawing with peak tracking, the automatic
// stop, start and stop, and the device notices.

#include "ZEVOFFTWinController.h"

#include "ZEVODeviceChannel.h"
#include "ZEVOFFTDataChannel.h"
#include "ZEVOFFTToolControls.h"
#include "ZEVOInputTriggerList.h"
#include "ZEVOOpenGLDataView.h"

#include <QComboBox>
#include <QMetaObject>
#include <QPointer>

#include <algorithm>

void ZEVOFFTWinController::setData(const float* data, ZEVODeviceChannel* channel, int length, int stride)
{
    // After the last average no block may start another before the main
    // thread has stopped the tool.
    if (autoStopping_.load(std::memory_order_acquire))
        return;
    ZEVOTriggerJoins::setData(data, channel, length, stride);
}

void ZEVOFFTWinController::dataIsReadyForDisplay(ZEVODataChannel*)
{
    const ZEVODataChannel* first = dataChannel(0);
    // A delivery tells once however many spectra it completed, so notices
    // come at most once per I/O buffer.
    double updateTime = first ? first->displayUpdateTime() : 0.0;
    if (first && first->sourceChannel() && first->channelSampleRate() > 0.0)
        updateTime = std::max(updateTime, first->sourceChannel()->deviceIOBufferSize() / first->channelSampleRate());
    if (pacer_.dataIsReady(channelsPlotting(), first != nullptr, toolIsRunning(), updateTime)
        != ZEVOFFTDisplayPacer::Cycle::Draw)
        return;
    drawCycle();
    drawnCycles_.fetch_add(1, std::memory_order_relaxed);

    const bool refresh = channelUpdate();
    if (refresh)
        setChannelUpdate(false);
    const bool repaint = refresh && pacer_.takeAutoStop();
    QPointer<ZEVOFFTWinController> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, refresh, repaint] {
            if (!self || !self->traceView_)
                return;
            if (refresh)
                self->refreshTables();
            if (repaint && self->isVisible())
                self->traceView_->repaint();
            else
                self->traceView_->update();
        },
        Qt::QueuedConnection);
}

void ZEVOFFTWinController::drawCycle()
{
    if (!traceView_)
        return;
    const auto lock = lockDrawing();
    const auto& channels = dataChannels();
    const auto& sources = selectedDataSources();
    const std::uint32_t shown = numSelectedDataSources();
    const std::uint32_t live = std::min<std::uint32_t>(numSelectedLiveSources(), channels.size());
    for (std::uint32_t i = 0; i < live; ++i) {
        const auto* channel = dynamic_cast<const ZEVODataChannel*>(channels[i].get());
        const std::int32_t length = channel ? channel->displayBufferLength() : 0;
        if (length > 0)
            traceView_->setYData(channel->displayYData(), channel->displayXData(), i,
                                 static_cast<std::uint32_t>(length), 1);
    }
    for (std::uint32_t i = live; i < shown && i < sources.size(); ++i) {
        if (const auto* captured = dynamic_cast<const ZEVOFFTDataChannel*>(sources[i])) {
            const std::int32_t length = captured->displayBufferLength();
            if (length > 0)
                traceView_->setYData(captured->displayYData(), captured->displayXData(), i,
                                     static_cast<std::uint32_t>(length), 1);
        }
    }

    // A logarithmic axis does not show line 0, so the view's index is one
    // below the channel's.
    const std::uint32_t offset = logFrequencyAxis_.load() ? 1 : 0;
    for (std::uint32_t cursor = 0; cursor < 2; ++cursor) {
        const int k = peakTrack_[cursor].load();
        if (k <= 0 || static_cast<std::uint32_t>(k) > shown)
            continue;
        const ZEVOFFTDataChannel* tracked = nullptr;
        if (static_cast<std::uint32_t>(k) <= live)
            tracked = dynamic_cast<const ZEVOFFTDataChannel*>(channels[k - 1].get());
        else if (static_cast<std::size_t>(k - 1) < sources.size())
            tracked = dynamic_cast<const ZEVOFFTDataChannel*>(sources[k - 1]);
        if (!tracked)
            continue;
        const std::uint32_t peak = tracked->spectrumMaxValueIndex();
        traceView_->setCursorIndex(peak >= offset ? peak - offset : 0, cursor);
    }
}

void ZEVOFFTWinController::updateInstrumentChannel(ZEVODataChannel*)
{
    if (toolIsRunning()) {
        setChannelUpdate(true);
        return;
    }
    QPointer<ZEVOFFTWinController> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->refreshTables();
        },
        Qt::QueuedConnection);
}

void ZEVOFFTWinController::incAveragingComplete()
{
    if (!pacer_.averagingCompleted(channelsPlotting()))
        return;
    autoStopping_.store(true, std::memory_order_release);
    // The last spectrum is painted by the drawn cycle of this same block.
    setChannelUpdate(true);
    QPointer<ZEVOFFTWinController> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self && self->toolIsRunning())
                self->toggleAnalyzer(self);
        },
        Qt::QueuedConnection);
}

void ZEVOFFTWinController::startTool()
{
    triggerList().resetInputBufferIndexes();
    if (controls_)
        controls_->averagesTextFieldAction();
    pacer_.resetCounts();
    autoStopping_.store(false, std::memory_order_release);
    ZEVODataViewWinController::startTool();
}

void ZEVOFFTWinController::stopTool()
{
    ZEVODataViewWinController::stopTool();
    // The last values stay readable.
    refreshInfoPanel();
}

void ZEVOFFTWinController::devicePropertiesChanged()
{
    const bool wasRunning = toolIsRunning();
    if (wasRunning)
        stopTool();
    ZEVODataViewWinController::devicePropertiesChanged();
    // With the choice shown, the device's channels were rebound by position
    // already; a hidden choice keeps its device, which may have lost some.
    dropChannelsOffSelectedDevice();
    if (controls_) {
        controls_->updateSpectralLinesComboBox();
        controls_->updateFrequencySpanPopup();
        updateDataChannels();
    }
    if (wasRunning)
        startTool();
}

void ZEVOFFTWinController::deviceParametersChanged()
{
    ZEVODataViewWinController::deviceParametersChanged();
    if (controls_)
        updateDataChannels();
}
