// Recording the input to an audio file and the reports to a measurement
// history while a level tool runs, for the length the field gives.

#include "ZEVORecordingLevelWinController.h"

#include "UIStrings.h"
#include "ZEVOAudioFile.h"
#include "ZEVOAudioFilePanels.h"
#include "ZEVOChannelExportWriter.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVORecordingFormatControls.h"
#include "ZEVOSLMDataChannel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QProgressBar>

#include <algorithm>
#include <cmath>

namespace {

// The fallback stands in when the string table yields an empty text, so no alert is shown without
// words.
std::string uiText(const char* key, const char* fallback)
{
    const std::string text = tsl::uiString(key);
    return text.empty() ? fallback : text;
}

} // namespace

namespace {

// One channel, because a level tool has a single live channel and afterBlock() passes on the
// samples of that one alone.
std::unique_ptr<ZEVOAudioFile> newRecorder()
{
    auto recorder = std::make_unique<ZEVOAudioFile>("aif");
    recorder->setNumberOfChannels(1);
    return recorder;
}

} // namespace

// Both constructors make the recorder at once, so the methods below use audioFile_ without a null
// test, even before the controls are built.
ZEVORecordingLevelWinController::ZEVORecordingLevelWinController(const std::string& windowName)
    : ZEVOLevelWinController(windowName),
      audioFile_(newRecorder())
{
}

ZEVORecordingLevelWinController::ZEVORecordingLevelWinController(tsl::DecodeTag tag)
    : ZEVOLevelWinController(tag),
      audioFile_(newRecorder())
{
}

ZEVORecordingLevelWinController::~ZEVORecordingLevelWinController() = default;

// ---- controls -----------------------------------------------------------------

QGroupBox* ZEVORecordingLevelWinController::buildRecordingGroup()
{
    auto* record = new QGridLayout;
    // The controls keep a reference to this recorder, so audioFile_ must not be replaced by
    // another object while they exist.
    formatControls_ = new ZEVORecordingFormatControls(
        *audioFile_, [] { markProjectChanged(); }, this);
    // The popups are the recorder's: whatever selects an item, the value
    // follows.
    connect(formatControls_->formatPopup(), &QComboBox::currentIndexChanged, this,
            [this](int index) { settings_.recordingFormat = std::max(0, index); });
    // Qt reports index -1 when a popup has no selection; the setting then takes 0 and stays a
    // valid index.
    connect(formatControls_->resolutionPopup(), &QComboBox::currentIndexChanged, this,
            [this](int index) { settings_.recordingResolution = std::max(0, index); });
    captureInputSignalCheckbox_ = new QCheckBox(tr("Record input"));
    captureInputSignalCheckbox_->setObjectName(QStringLiteral("captureInputSignalCheckbox"));
    captureMeasurementsCheckbox_ = new QCheckBox(tr("Record history"));
    captureMeasurementsCheckbox_->setObjectName(QStringLiteral("captureMeasurementsCheckbox"));
    audioFileLengthText_ = new QLineEdit(QString::number(settings_.recordingLength, 'g', 10));
    audioFileLengthText_->setObjectName(QStringLiteral("audioFileLengthText"));
    // A range of 0 to 0 makes a Qt progress bar a busy indicator: it shows that something is being
    // recorded, not how much. The loop goes over the addresses of the members so that it can fill
    // them in.
    for (QProgressBar** bar : {&audioFileProgress_, &historyFileProgress_}) {
        *bar = new QProgressBar;
        (*bar)->setRange(0, 0);
        (*bar)->setTextVisible(false);
        (*bar)->setMaximumHeight(10);
        (*bar)->hide();
    }
    record->addWidget(captureInputSignalCheckbox_, 0, 0);
    record->addWidget(audioFileProgress_, 0, 1);
    record->addWidget(captureMeasurementsCheckbox_, 1, 0);
    record->addWidget(historyFileProgress_, 1, 1);
    record->addWidget(new QLabel(tr("Format")), 2, 0);
    record->addWidget(formatControls_->formatPopup(), 2, 1);
    record->addWidget(new QLabel(tr("Resolution")), 3, 0);
    record->addWidget(formatControls_->resolutionPopup(), 3, 1);
    record->addWidget(new QLabel(tr("Length (s)")), 4, 0);
    record->addWidget(audioFileLengthText_, 4, 1);
    // clicked() rather than toggled(): the methods below turn these boxes off with setChecked(),
    // which must not run the actions again and end a recording a second time.
    connect(captureInputSignalCheckbox_, &QCheckBox::clicked, this, [this] { captureInputSignalCheckboxAction(); });
    connect(captureMeasurementsCheckbox_, &QCheckBox::clicked, this, [this] { captureMeasurementsCheckboxAction(); });
    auto* group = new QGroupBox(tr("Recording"));
    group->setLayout(record);
    return group;
}

// Null until buildRecordingGroup() has made the controls; the same holds for the resolution popup.
QComboBox* ZEVORecordingLevelWinController::audioFileFormatPopup() const
{
    return formatControls_ ? formatControls_->formatPopup() : nullptr;
}

QComboBox* ZEVORecordingLevelWinController::audioFileResolutionPopup() const
{
    return formatControls_ ? formatControls_->resolutionPopup() : nullptr;
}

// Needs the controls from buildRecordingGroup(). Indexes off the list are clamped, so a stored
// format of 5 selects entry 1, "WAVE". Setting the widgets from code does not run their user
// actions, so the three actions are called here to bring the recorder and the sample count in line
// with what is shown.
void ZEVORecordingLevelWinController::loadRecordingSettings(const ZEVOLevelSettings& s)
{
    audioFileFormatPopup()->setCurrentIndex(std::clamp(s.recordingFormat, 0, 1));
    audioFileResolutionPopup()->setCurrentIndex(std::clamp(s.recordingResolution, 0, 1));
    audioFileLengthText_->setText(QString::number(s.recordingLength, 'g', 10));
    formatControls_->audioFileFormatPopupAction();
    formatControls_->audioFileResolutionPopupAction();
    audioFileLengthTextAction();
}

void ZEVORecordingLevelWinController::setProgress(QProgressBar* bar, bool shown)
{
    if (bar)
        bar->setVisible(shown);
}

// ---- start and stop --------------------------------------------------------------

void ZEVORecordingLevelWinController::beginCheckedRecordings()
{
    if (captureInputSignalCheckbox_->isChecked())
        startAudioRecording();
    if (captureMeasurementsCheckbox_->isChecked())
        beginMeasurementHistory();
}

void ZEVORecordingLevelWinController::endRecordings()
{
    stopRecording();
    if (captureMeasurementsCheckbox_ && captureMeasurementsCheckbox_->isChecked())
        endMeasurementHistory();
}

void ZEVORecordingLevelWinController::windowWillClose()
{
    // What was recorded stays: the file is finished and the history saved,
    // without a panel (a script may be closing the window); only a failure
    // is told.
    stopRecording();
    // stop() tells whether this call ended a running history; the flag tells of one that ended at
    // its length and still waits for its queued write. Both are read before they are combined: a
    // short-circuit would leave the flag set, and the queued call would write again.
    const bool stopped = history_.stop();
    const bool endPending = historyEndReached_.exchange(false);
    const bool collected = stopped || endPending;
    if (collected)
        writeMeasurementHistory(false);
    // The base class closes last, when the file and the history are already finished.
    ZEVOLevelWinController::windowWillClose();
}

// ---- the audio recording ----------------------------------------------------------

void ZEVORecordingLevelWinController::startAudioRecording()
{
    // The device's rate may have changed since the recorder was bound.
    audioFile_->refreshDataFormat();
    // Set anew for each file, because the live channel may have been given another source since
    // the last one.
    audioFile_->setWaveChunk(ZEVOTransducerWaveChunkID, transducerRecord());
    if (audioFile_->create()) {
        // The count is reset before the flag goes up: a worker that sees the flag in afterBlock()
        // then counts from the start of this file.
        length_.restartAudio();
        isRecordingToAudioFile_ = true;
        setProgress(audioFileProgress_, true);
    } else {
        // The file could not be created, so the box goes off and does not claim a recording that
        // is not running.
        captureInputSignalCheckbox_->setChecked(false);
    }
}

std::string ZEVORecordingLevelWinController::transducerRecord() const
{
    const ZEVOSLMDataChannel* live = liveLevelChannel();
    const ZEVODeviceChannel* source = live ? live->sourceChannel() : nullptr;
    // An output, or a gap anywhere between the live channel and its device, gives an empty record;
    // startAudioRecording() hands that on as it is.
    if (!source || !source->isInputChannel() || !source->parent())
        return {};
    return source->parent()->getTMS333D01WaveChunkData();
}

void ZEVORecordingLevelWinController::captureInputSignalCheckboxAction()
{
    // While the tool is stopped the box is only a wish; beginCheckedRecordings() reads it later.
    if (!toolIsRunning())
        return;
    if (captureInputSignalCheckbox_->isChecked()) {
        startAudioRecording();
        return;
    }
    stopRecording();
}

void ZEVORecordingLevelWinController::captureMeasurementsCheckboxAction()
{
    if (!toolIsRunning())
        return;
    if (captureMeasurementsCheckbox_->isChecked())
        beginMeasurementHistory();
    else
        endMeasurementHistory();
}

void ZEVORecordingLevelWinController::updateSamplesToRecord()
{
    bool ok = false;
    const double seconds = audioFileLengthText_ ? audioFileLengthText_->text().toDouble(&ok) : 0.0;
    // A text that is no number gives a count of 0. The count depends on the device's rate as well
    // as on the text, so it has to be worked out again when either changes.
    length_.setSamplesToRecord(ok ? ZEVOSLMRecordingLength::samplesFor(seconds, selectedDeviceRate()) : 0);
}

void ZEVORecordingLevelWinController::audioFileLengthTextAction()
{
    markProjectChanged();
    bool ok = false;
    const double seconds = audioFileLengthText_->text().toDouble(&ok);
    // Text that is no number, is negative or exceeds the longest recording leaves the stored
    // length at its last valid value.
    if (ok && seconds >= 0.0 && seconds <= kLongestRecording)
        settings_.recordingLength = seconds;
    // Seconds become samples only through a device's rate, so without a selected source the count
    // stays as it was.
    if (selectedDataSources().empty())
        return;
    updateSamplesToRecord();
    // A running recording may already be past a newly shortened length. It is ended here at once
    // instead of at the next block or row.
    if (isRecordingToAudioFile() && length_.audioReached())
        stopRecording();
    if (history_.isRecording() && length_.historyReached())
        endMeasurementHistory();
}

// Worker thread, after the channel took the block.
void ZEVORecordingLevelWinController::afterBlock(const float* data, int length, int stride)
{
    if (length <= 0)
        return;
    bool ended = false;
    if (isRecordingToAudioFile_.load(std::memory_order_acquire)) {
        bool reached = false;
        // The recorder gets `take` samples, which may be fewer than the block holds when the
        // length ends inside it; `reached` reports that end.
        const std::uint64_t take = length_.takeForAudio(std::uint64_t(length), reached);
        if (take > 0 && audioFile_->addAudioData(data, int(take), stride))
            audioFile_->writeAudioDataAsync();
        // The main thread may clear the flag in stopRecording() at the same moment. The exchange
        // lets just one side see it set, so the worker does not announce an end that was already
        // handled.
        if (reached && isRecordingToAudioFile_.exchange(false)) {
            // The writer thread completes the file; the main thread then
            // turns the box off and hides the progress.
            audioFile_->closeAsync();
            audioEndReached_ = true;
            ended = true;
        }
    }
    // The history counts whole blocks and is not ended here; recordHistoryRow() tests the length
    // when it has appended a row.
    if (history_.isRecording())
        length_.countForHistory(std::uint64_t(length));
    // The boxes and progress bars belong to the main thread, so the rest is queued there. With
    // this controller as the context, Qt drops the call if the controller is destroyed first.
    if (ended)
        QMetaObject::invokeMethod(
            this, [this] { completeEndsReachedOnWorker(); }, Qt::QueuedConnection);
}

void ZEVORecordingLevelWinController::completeEndsReachedOnWorker()
{
    // Each flag is taken and cleared in one step. If audio and history end in the same block, two
    // calls are queued: the first may handle both, and the second then finds nothing to do.
    if (audioEndReached_.exchange(false))
        stopRecording();
    if (historyEndReached_.exchange(false)) {
        if (captureMeasurementsCheckbox_)
            captureMeasurementsCheckbox_->setChecked(false);
        setProgress(historyFileProgress_, false);
        writeMeasurementHistory(true);
    }
}

void ZEVORecordingLevelWinController::stopRecording()
{
    // The box may not exist yet, since a change of source can come before the controls are built;
    // setProgress() accepts a null bar for the same reason.
    if (captureInputSignalCheckbox_ && captureInputSignalCheckbox_->isChecked())
        captureInputSignalCheckbox_->setChecked(false);
    // Lowered before the file is closed, so that a block arriving from now on adds nothing to it.
    isRecordingToAudioFile_ = false;
    // After closeAsync() from the worker the file is complete already; close()
    // then only waits for the writer.
    audioFile_->close();
    setProgress(audioFileProgress_, false);
    length_.restartAudio();
}

void ZEVORecordingLevelWinController::liveChannelRebound()
{
    // A new source is another measurement: what was recorded of the old one
    // ends with it.
    stopRecording();
    // Asked first because endMeasurementHistory() also turns the box off. A box ticked ahead of
    // the start, with no history running, keeps its tick.
    if (history_.isRecording())
        endMeasurementHistory();
    // The recorder is bound to the new device only after the old file is closed. Without a source
    // it keeps its former binding.
    if (ZEVOSLMDataChannel* live = liveLevelChannel())
        if (ZEVODeviceChannel* source = live->sourceChannel())
            audioFile_->setAudioDeviceID(source->deviceID(), source->isInputChannel());
}

// ---- the measurement history --------------------------------------------------------

bool ZEVORecordingLevelWinController::beginMeasurementHistory()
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
    // No path means that the user gave no file: the box goes off and no history begins.
    if (!path) {
        captureMeasurementsCheckbox_->setChecked(false);
        return false;
    }
    ZEVOSLMHistory::Channel c;
    // These values are read once, when the history begins; the header made from them describes the
    // channel as it was at that moment.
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
    // A report each tenth of a second, with room to spare.
    const double rate = selectedDeviceRate();
    // For example, 480000 samples at 48000 Hz are 10 s, which gives 10 * 11 + 16 = 126 rows.
    // Without a device the rate is 0, and the test avoids dividing by it.
    const std::uint64_t expectedRows =
        rate > 0.0 ? std::uint64_t(double(length_.samplesToRecord()) / rate * 11.0) + 16 : 0;
    // Count and end flag are cleared before begin(), so the first row is not measured against what
    // an earlier history left behind.
    length_.restartHistory();
    historyEndReached_ = false;
    history_.begin(*path, historyHeader(ZEVOExportContext::current().headerLine, c), expectedRows);
    setProgress(historyFileProgress_, true);
    return true;
}

void ZEVORecordingLevelWinController::recordHistoryRow(std::initializer_list<std::string_view> texts,
                                                       std::initializer_list<double> values)
{
    if (!history_.appendRow(texts, values))
        return;
    // Tested after the row is in, so the row that reaches the length still belongs to the history.
    // If the main thread stopped it first, stop() yields false here and that side does the
    // writing.
    if (length_.historyReached() && history_.stop()) {
        historyEndReached_ = true;
        // Even on the main thread: the report runs inside the channel-update
        // lock, and writing and telling the user wait for none of it.
        QMetaObject::invokeMethod(
            this, [this] { completeEndsReachedOnWorker(); }, Qt::QueuedConnection);
    }
}

void ZEVORecordingLevelWinController::endMeasurementHistory()
{
    // A history that ended on the worker and waits for its queued write is
    // written here (once).
    const bool stopped = history_.stop();
    // Taking the flag here leaves the queued completeEndsReachedOnWorker() without a history to
    // write.
    const bool endPending = historyEndReached_.exchange(false);
    const bool collected = stopped || endPending;
    if (captureMeasurementsCheckbox_)
        captureMeasurementsCheckbox_->setChecked(false);
    setProgress(historyFileProgress_, false);
    // When nothing was running or waiting, as after a box switched off with no history begun, no
    // file is written and no message shown.
    if (collected)
        writeMeasurementHistory(true);
}

void ZEVORecordingLevelWinController::writeMeasurementHistory(bool tellSaved)
{
    const std::optional<std::string> error = history_.write();
    ZEVOAudioFilePanels* panels = ZEVOAudioFilePanels::installed();
    // Without panels the history has still been written; only the message is left out.
    if (!panels)
        return;
    // A failure is reported whatever tellSaved says. The flag silences only the message of
    // success, which windowWillClose() does not want.
    if (error)
        panels->showAlert(*error, uiText("HistoryNotSavedMsg", "The measurement history could not be saved."),
                          uiText("Okay", "Okay"));
    else if (tellSaved)
        panels->showAlert(uiText("HistorySavedTitle", "History Saved"),
                          uiText("HistorySavedMsg", "The measurement history has been saved."), uiText("Okay", "Okay"));
}
