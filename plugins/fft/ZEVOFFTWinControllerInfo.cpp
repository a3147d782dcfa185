// The information panel: the analysis settings, then each drawn trace's
// levels. Rebuilt on the worker thread a few times a second while the tool
// runs, and on the main thread after every change while it is stopped.

#include "ZEVOFFTWinController.h"

#include "ZEVODeviceChannel.h"
#include "ZEVOFFTDataChannel.h"
#include "ZEVOFFTToolControls.h"
#include "ZEVOInfoPanel.h"
#include "ZEVONumberUnitFormatter.h"
#include "ZEVOOpenGLDataView.h"

#include <QComboBox>
#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The live panel changes no faster than a user can read.
constexpr std::chrono::milliseconds kInfoInterval {250};

std::string formatted(ZEVONumberUnitFormatter& formatter, int precision, double value, const std::string& suffix)
{
    formatter.setPrecision(precision);
    return formatter.formattedStringForValue(static_cast<float>(value)) + suffix;
}

} // namespace

void ZEVOFFTWinController::noteInfoSettings()
{
    InfoSettings settings;
    settings.device = selectedDeviceName();
    settings.sampleRate = deviceSampleRate();
    if (controls_) {
        // The span pop-up's titles begin with the span in hertz.
        settings.span = std::strtod(controls_->frequencySpanPopup()->currentText().toUtf8().constData(), nullptr);
        settings.lines = controls_->spectralLinesText();
    }
    const auto lock = lockInfoView();
    infoSettings_ = std::move(settings);
}

std::vector<ZEVOInfoRow> ZEVOFFTWinController::infoRows()
{
    ZEVONumberUnitFormatter formatter;
    formatter.setStringBeforeSuffix(" ");
    std::vector<ZEVOInfoRow> rows;
    const InfoSettings& settings = infoSettings_;
    rows.push_back({"Device:", settings.device.empty() ? "none" : settings.device});
    if (numSelectedDataSources() > 0 && settings.sampleRate > 0.0)
        rows.push_back({"Fs:", formatted(formatter, 2, settings.sampleRate, "Hz")});
    rows.push_back({"Span:", formatted(formatter, 2, settings.span, "Hz")});
    rows.push_back({"Lines:", settings.lines.empty() ? "none" : settings.lines});
    const auto& channels = dataChannels();
    const auto& sources = selectedDataSources();
    const auto* first = channels.empty() ? nullptr : dynamic_cast<const ZEVOFFTDataChannel*>(channels[0].get());
    if (first) {
        rows.push_back({"dF:", formatted(formatter, 3, first->frequencyResolution(), "Hz")});
        rows.push_back({"FFT Size:", std::to_string(first->dataBufferLength())});
        rows.push_back({"Block:", formatted(formatter, 3, first->FFTBlockLength(), "s")});
        rows.push_back({"dt:", formatted(formatter, 3, first->displayUpdateTime(), "s")});
        rows.push_back({"Avg:", formatted(formatter, 3, first->FFTAveragingTime(), "s")});
        rows.push_back({"Avgs:", std::to_string(first->currentAverageCount())});
    }

    const std::uint32_t live = std::min<std::uint32_t>(numSelectedLiveSources(), channels.size());
    // The view's shown traces change on the main thread under this lock.
    const auto drawing = lockDrawing();
    for (std::uint32_t i = 0; i < numSelectedDataSources() && i < sources.size(); ++i) {
        if (traceView_ && !traceView_->shouldDrawTrace(i))
            continue;
        const auto* channel = i < live ? dynamic_cast<const ZEVOFFTDataChannel*>(channels[i].get())
                                       : dynamic_cast<const ZEVOFFTDataChannel*>(sources[i]);
        // A captured source of another kind ends the list here.
        if (!channel)
            break;
        const std::string unit = channel->channelUnitLabel();
        rows.push_back({channel->label(), ""});
        const double peak = std::max(std::fabs(channel->positivePeakLevel()), std::fabs(channel->negativePeakLevel()));
        rows.push_back({"Peak (abs):", formatted(formatter, 3, peak, unit)});
        rows.push_back({"RMS:", formatted(formatter, 3, channel->rmsLevel(), unit)});
    }
    return rows;
}

void ZEVOFFTWinController::refreshInfoPanel()
{
    if (!infoPanel())
        return;
    noteInfoSettings();
    // While running, the worker rebuilds the rows from the channels it feeds.
    if (toolIsRunning())
        return;
    std::vector<ZEVOInfoRow> rows;
    {
        const auto lock = lockInfoView();
        rows = infoRows();
    }
    appendInputLossesRow(rows);
    infoPanel()->setRows(rows);
}

void ZEVOFFTWinController::postInfoRows()
{
    const auto now = std::chrono::steady_clock::now();
    if (now - lastInfoRows_ < kInfoInterval)
        return;
    std::unique_lock lock = tryLockInfoView();
    // A rebuild that meets another is dropped: the next cycle brings one.
    if (!lock.owns_lock())
        return;
    lastInfoRows_ = now;
    std::vector<ZEVOInfoRow> rows = infoRows();
    lock.unlock();
    QPointer<ZEVOFFTWinController> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, rows = std::move(rows)]() mutable {
            if (!self || !self->infoPanel())
                return;
            // The devices' counts are read here, on the main thread.
            self->appendInputLossesRow(rows);
            self->infoPanel()->setRows(rows);
        },
        Qt::QueuedConnection);
}
