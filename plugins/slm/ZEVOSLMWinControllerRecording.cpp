// Recording the input to an audio file and the readings to a measurement
// history while the meter runs, for the length the field gives.

#include "ZEVOSLMWinController.h"
#include "ZEVOSLMWinControllerKeys.h"

#include "UIStrings.h"
#include "ZEVOAudioFile.h"
#include "ZEVOAudioFilePanels.h"
#include "ZEVOChannelExportWriter.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVOSLMDataChannel.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMetaObject>
#include <QProgressBar>

namespace {

// Falls back to the built-in English text when the lookup for the key yields an empty string, so
// an alert never opens with a blank line.
std::string uiText(const char* key, const char* fallback)
{
    const std::string text = tsl::uiString(key);
    return text.empty() ? fallback : text;
}

void showProgress(QProgressBar* bar, bool shown)
{
    if (bar)
        bar->setVisible(shown);
}

} // namespace

// Format and wave chunk go to the recorder before create(). The length count restarts before the
// flag is raised, because afterBlock() on the worker begins writing as soon as it sees the flag.
void ZEVOSLMWinController::startAudioRecording()
{
    // The device's rate may have changed since the recorder was bound.
    audioFile_->refreshDataFormat();
    audioFile_->setWaveChunk(ZEVOTransducerWaveChunkID, transducerRecord());
    if (audioFile_->create()) {
        length_.restartAudio();
        isRecordingToAudioFile_ = true;
        showProgress(audioFileProgress_, true);
    } else {
        // Without a file the box goes off again, so it does not claim a recording that never
        // began.
        captureInputSignalCheckbox_->setChecked(false);
    }
}

// Asks the parent of the live channel's source for the chunk data. The result is empty when there
// is no live channel, no source, an output channel as source, or a source without a parent.
std::string ZEVOSLMWinController::transducerRecord() const
{
    const ZEVOSLMDataChannel* live = liveLevelChannel();
    const ZEVODeviceChannel* source = live ? live->sourceChannel() : nullptr;
    if (!source || !source->isInputChannel() || !source->parent())
        return {};
    return source->parent()->getTMS333D01WaveChunkData();
}

// While the tool is stopped a click changes only the box itself; no file is created or closed from
// here.
void ZEVOSLMWinController::captureInputSignalCheckboxAction()
{
    if (!toolIsRunning())
        return;
    if (captureInputSignalCheckbox_->isChecked()) {
        startAudioRecording();
        return;
    }
    stopRecording();
}

void ZEVOSLMWinController::captureMeasurementsCheckboxAction()
{
    if (!toolIsRunning())
        return;
    if (captureMeasurementsCheckbox_->isChecked())
        beginMeasurementHistory();
    else
        endMeasurementHistory();
}

// Also works during a recording: the new length replaces the old one at once, and an audio file or
// history that already holds that much is ended here instead of waiting for the next block.
void ZEVOSLMWinController::audioFileLengthTextAction()
{
    markProjectChanged();
    bool ok = false;
    const double seconds = audioFileLengthText_->text().toDouble(&ok);
    // Only a number from 0 to kLongestRecording enters the settings; for other text they keep
    // their previous length.
    if (ok && seconds >= 0.0 && seconds <= slmkeys::kLongestRecording)
        settings_.recordingLength = seconds;
    if (selectedDataSources().empty())
        return;
    length_.setSamplesToRecord(ok ? ZEVOSLMRecordingLength::samplesFor(seconds, selectedDeviceRate()) : 0);
    if (isRecordingToAudioFile() && length_.audioReached())
        stopRecording();
    if (history_.isRecording() && length_.historyReached())
        endMeasurementHistory();
}

// Worker thread, after the channel took the block.
void ZEVOSLMWinController::afterBlock(const float* data, int length, int stride)
{
    if (length <= 0)
        return;
    bool ended = false;
    if (isRecordingToAudioFile_.load(std::memory_order_acquire)) {
        bool reached = false;
        // Only the first part of the block, as long as the remaining length allows, goes to the
        // file; reached reports that the length is now complete.
        const std::uint64_t take = length_.takeForAudio(std::uint64_t(length), reached);
        if (take > 0 && audioFile_->addAudioData(data, int(take), stride))
            audioFile_->writeAudioDataAsync();
        // The exchange makes one thread the finisher: if stopRecording() has already lowered the
        // flag on the main thread, the worker neither closes the file nor announces an end.
        if (reached && isRecordingToAudioFile_.exchange(false)) {
            // The writer thread completes the file; the main thread then
            // turns the box off and hides the progress.
            audioFile_->closeAsync();
            audioEndReached_ = true;
            ended = true;
        }
    }
    if (history_.isRecording())
        length_.countForHistory(std::uint64_t(length));
    // Widgets may be touched on the main thread only, so the rest is queued there. With this as
    // the context object, Qt drops the call if the controller is destroyed first.
    if (ended)
        QMetaObject::invokeMethod(
            this, [this] { completeEndsReachedOnWorker(); }, Qt::QueuedConnection);
}

// Each exchange consumes its flag, so a second queued call finds nothing left to finish.
void ZEVOSLMWinController::completeEndsReachedOnWorker()
{
    if (audioEndReached_.exchange(false))
        stopRecording();
    if (historyEndReached_.exchange(false))
        writeMeasurementHistory();
}

// May be called with no recording running, as liveChannelRebound() does. The flag falls before
// close(), so that blocks arriving later are no longer offered to the file.
void ZEVOSLMWinController::stopRecording()
{
    if (captureInputSignalCheckbox_ && captureInputSignalCheckbox_->isChecked())
        captureInputSignalCheckbox_->setChecked(false);
    isRecordingToAudioFile_ = false;
    // After closeAsync() from the worker the file is complete already; close()
    // then only waits for the writer.
    audioFile_->close();
    if (audioFileProgress_)
        showProgress(audioFileProgress_, false);
    length_.restartAudio();
}

// Any recording ends before the recorder is bound to the new source, so one file never continues
// with another device's signal.
void ZEVOSLMWinController::liveChannelRebound()
{
    stopRecording();
    if (ZEVOSLMDataChannel* live = liveLevelChannel())
        if (ZEVODeviceChannel* source = live->sourceChannel())
            audioFile_->setAudioDeviceID(source->deviceID(), source->isInputChannel());
}

// Returns true only once a history has begun, which takes installed panels, a live channel and a
// path chosen by the user. The channel's description is gathered for the header at this moment;
// later changes of its settings do not reach that header.
bool ZEVOSLMWinController::beginMeasurementHistory()
{
    ZEVOAudioFilePanels* panels = ZEVOAudioFilePanels::installed();
    ZEVOSLMDataChannel* live = liveLevelChannel();
    if (!panels || !live) {
        // Nothing to record into: the box does not stay on for a history
        // that never began.
        captureMeasurementsCheckbox_->setChecked(false);
        return false;
    }
    ZEVOAudioFilePanels::SaveRequest request;
    request.allowedFileType = "txt";
    const std::optional<std::string> path = panels->runSavePanel(request);
    if (!path) {
        captureMeasurementsCheckbox_->setChecked(false);
        return false;
    }
    ZEVOSLMHistory::Channel c;
    c.moduleName = moduleName();
    c.deviceName = live->deviceName();
    c.deviceUID = live->deviceUID();
    c.label = live->label();
    c.sampleRate = live->channelSampleRate();
    c.samplePeriod = live->channelPeriod();
    c.unitLabel = live->channelUnitLabel();
    c.deviceUnits = live->deviceUnits();
    c.transducerSensitivity = live->transducerSensitivity();
    c.deviceUnitLabel = live->deviceUnitLabel();
    c.frequencyWeighting = live->frequencyWeightingSelection();
    c.timeWeighting = live->getTimeWeighting();
    // Restarted before begin(): once the history reports that it is recording, afterBlock() adds
    // its blocks to this count.
    length_.restartHistory();
    history_.begin(*path, ZEVOSLMHistory::header(ZEVOExportContext::current().headerLine, c));
    showProgress(historyFileProgress_, true);
    return true;
}

// Writes only if stop() reports true; the box and the progress bar are reset in either case.
void ZEVOSLMWinController::endMeasurementHistory()
{
    if (history_.stop())
        writeMeasurementHistory();
    if (captureMeasurementsCheckbox_)
        captureMeasurementsCheckbox_->setChecked(false);
    showProgress(historyFileProgress_, false);
}

// The controls are reset before the write, so they are off whether it succeeds or fails. A failure
// shows the returned error where the success alert has its title; without installed panels the
// outcome is not shown.
void ZEVOSLMWinController::writeMeasurementHistory()
{
    if (captureMeasurementsCheckbox_)
        captureMeasurementsCheckbox_->setChecked(false);
    showProgress(historyFileProgress_, false);
    const std::optional<std::string> error = history_.write();
    if (ZEVOAudioFilePanels* panels = ZEVOAudioFilePanels::installed()) {
        if (error)
            panels->showAlert(*error, uiText("HistoryNotSavedMsg", "The measurement history could not be saved."),
                              uiText("Okay", "Okay"));
        else
            panels->showAlert(uiText("HistorySavedTitle", "History Saved"),
                              uiText("HistorySavedMsg", "The measurement history has been saved."),
                              uiText("Okay", "Okay"));
    }
}
