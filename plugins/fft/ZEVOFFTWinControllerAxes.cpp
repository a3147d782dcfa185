// The magnitude and frequency axes beside the plot, set from the selected
// sources (ZEVOFFTAxes), and the level dial of the display table's
// "Vert Offset Text" cells. Main thread.

#include "ZEVOFFTWinController.h"

#include "ZEVOFFTAxes.h"
#include "ZEVOFFTDataChannel.h"
#include "ZEVOFFTToolControls.h"
#include "ZEVOInputTrigger.h"
#include "ZEVONumberUnitFormatter.h"
#include "ZEVOOpenGLDataView.h"
#include "ZEVOQuartzAxisView.h"

#include <QComboBox>

#include <cstdlib>

namespace {

// Copies what the axis calculations need from one channel into a plain value, so
// ZEVOFFTVerticalAxis and ZEVOFFTHorizontalAxis work without touching the channel.
ZEVOAxisSource axisSource(const ZEVOFFTDataChannel& channel)
{
    ZEVOAxisSource source;
    source.drawn = channel.drawChannel();
    source.scaleSelection = channel.currentVerticalScaleSelection();
    source.offset = channel.verticalOffsetForText();
    source.unit = channel.channelUnitLabel();
    source.sampleRate = channel.channelSampleRate();
    source.displayLength = channel.displayBufferLength();
    // displayLength has to be set first, since the last line's index is derived from it: 801
    // displayed lines put the last one at index 800.
    source.lastLineFrequency = channel.xDataValueAtIndex(source.displayLength - 1);
    source.frequencyResolution = channel.frequencyResolution();
    return source;
}

// Puts a calculated update on one axis view; a null axis is skipped. Without setRange the view
// keeps its previous range and title, and only the drawing of values changes.
void apply(ZEVOQuartzAxisView* axis, const ZEVOAxisUpdate& update)
{
    if (!axis)
        return;
    axis->setShouldDrawAxisValues(update.drawValues);
    if (update.setRange) {
        axis->setMaxAxisValue(update.top, update.bottom);
        axis->setAxisTitleString(update.title);
    }
    axis->update();
}

} // namespace

// Live channels come first, then the shown captured ones. Callers use the position as the row
// number, so a row below the live count is a live channel; changing the order would send
// MaxdBSliderAction to the wrong channel.
std::vector<ZEVOFFTDataChannel*> ZEVOFFTWinController::selectedFFTSources() const
{
    std::vector<ZEVOFFTDataChannel*> rows = liveFFTChannels();
    for (ZEVOFFTDataChannel* captured : shownCapturedFFTChannels())
        rows.push_back(captured);
    return rows;
}

void ZEVOFFTWinController::updateVerticalAxisView()
{
    if (!controls_)
        return;
    std::vector<ZEVOAxisSource> sources;
    for (const ZEVOFFTDataChannel* channel : selectedFFTSources())
        sources.push_back(axisSource(*channel));
    const int type = controls_->verticalScaleTypePopup()->currentIndex();
    const ZEVOAxisUpdate update = ZEVOFFTVerticalAxis(type, sources);
    apply(verticalAxis_, update);
    // The plot has its own flag here, so the axis can change without the trace view being
    // rescaled, and the reverse.
    if (update.setPlotRange && traceView_)
        traceView_->setMaxYValue(update.top, update.bottom);
}

void ZEVOFFTWinController::updateHorizontalAxisView()
{
    if (!controls_)
        return;
    const std::vector<ZEVOFFTDataChannel*> rows = selectedFFTSources();
    std::vector<ZEVOAxisSource> sources;
    for (const ZEVOFFTDataChannel* channel : rows)
        sources.push_back(axisSource(*channel));
    const bool log = controls_->horizontalScaleTypePopup()->currentIndex() != 0;
    // The span pop-up's titles begin with the span in hertz.
    const double span = std::strtod(controls_->frequencySpanPopup()->currentText().toUtf8().constData(), nullptr);
    // strtod stops at the first character that is not part of the number, so "20000 Hz" gives
    // 20000, and a title without a leading number gives 0. The live count is passed separately
    // because the sources list holds live and captured rows together.
    const ZEVOAxisUpdate update = ZEVOFFTHorizontalAxis(log, span, sources, liveFFTChannels().size());
    if (horizontalAxis_)
        horizontalAxis_->setLogScale(log);
    apply(horizontalAxis_, update);
    // Unlike the vertical case, setRange alone decides for both the axis and the plot, which keeps
    // their frequency ranges equal.
    if (update.setRange && traceView_)
        traceView_->setMaxXValue(update.top, update.bottom);
}

// Sets the level of the source in the given row and returns the text for its cell, or an empty
// string when the row no longer exists. With syncDisplay the level goes to every live and shown
// captured source.
std::string ZEVOFFTWinController::MaxdBSliderAction(std::uint32_t row, double position, bool syncDisplay)
{
    const std::vector<ZEVOFFTDataChannel*> rows = selectedFFTSources();
    if (row >= rows.size())
        return {};
    ZEVOFFTDataChannel* channel = rows[row];
    channel->setVerticalOffset(position);
    // A running channel shows its new level with its next spectrum, unless
    // its trigger waits (normal mode).
    const auto redrawLive = [this](ZEVOFFTDataChannel* live) {
        const ZEVOInputTrigger* trigger = live->trigger();
        if (!toolIsRunning() || (trigger && trigger->triggerModeIdx() == ZEVOInputTrigger::Normal))
            redrawChannel(live);
    };
    const std::vector<ZEVOFFTDataChannel*> live = liveFFTChannels();
    if (syncDisplay) {
        for (ZEVOFFTDataChannel* other : live) {
            // The level is read back from the channel rather than taken from position, so the
            // others receive the value its text shows.
            other->setVerticalOffsetFromText(channel->verticalOffsetForText());
            redrawLive(other);
        }
        for (ZEVOFFTDataChannel* captured : shownCapturedFFTChannels()) {
            captured->setVerticalOffsetFromText(channel->verticalOffsetForText());
            redrawChannel(captured);
        }
    } else if (row < live.size()) {
        // With two live channels and one captured, rows 0 and 1 come here, and row 2 is redrawn
        // directly because no new spectrum will bring its level up to date.
        redrawLive(channel);
    } else {
        redrawChannel(channel);
    }
    // The offsets must all be in place by now, as the axis is calculated from them.
    updateVerticalAxisView();
    markProjectChanged();
    ZEVONumberUnitFormatter formatter;
    formatter.setStringBeforeSuffix(" ");
    formatter.setPrecision(3);
    return formatter.formattedStringForValue(static_cast<float>(channel->verticalOffsetForText()))
        + channel->channelUnitLabel();
}
