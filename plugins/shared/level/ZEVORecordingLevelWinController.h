#pragma once
// A level tool window that records while it runs (the sound level meter,
// the dosimeter): its raw input to an audio file and its reports to a
// measurement history, both switched by check boxes, for the one length
// the field gives, each counting towards it on its own
// (ZEVOSLMRecordingLength), so that one ending never ends the other.
//
// A recording ends at its length, by its box, when the tool stops, when the
// live source changes and when the window closes; a history at its own
// length, by its box, at a stop, at a change of live source and at closing.
// Closing finishes the file and saves the history text.
//
// Threads: blocks reach afterBlock() on the device's worker thread, which
// hands the samples to the recorder's own writer and counts them; the
// tool's reports append history rows there. An end reached on the worker is
// flagged there and completed on the main thread by a queued call (the box
// off, the file closed, the history written and the user told); the worker
// never waits for it.

#include "ZEVOLevelWinController.h"
#include "ZEVOSLMHistory.h"
#include "ZEVOSLMRecordingLength.h"

#include <atomic>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class ZEVOAudioFile;
class ZEVORecordingFormatControls;

class ZEVORecordingLevelWinController : public ZEVOLevelWinController {
public:
    explicit ZEVORecordingLevelWinController(const std::string& windowName);
    explicit ZEVORecordingLevelWinController(tsl::DecodeTag tag);
    ~ZEVORecordingLevelWinController() override;

    // ---- recording and history -------------------------------------------
    void captureInputSignalCheckboxAction();
    void captureMeasurementsCheckboxAction();
    void audioFileLengthTextAction();
    // Ends an audio recording (main thread).
    void stopRecording();
    bool beginMeasurementHistory();
    void endMeasurementHistory();
    bool isRecordingToAudioFile() const { return isRecordingToAudioFile_.load(); }
    bool isRecordingToMeasurementFile() const { return history_.isRecording(); }
    const ZEVOSLMRecordingLength& recordingLength() const { return length_; }
    const ZEVOSLMHistory& history() const { return history_; }
    ZEVOAudioFile& recorder() const { return *audioFile_; }

    QCheckBox* captureInputSignalCheckbox() const { return captureInputSignalCheckbox_; }
    QCheckBox* captureMeasurementsCheckbox() const { return captureMeasurementsCheckbox_; }
    QComboBox* audioFileFormatPopup() const;
    QComboBox* audioFileResolutionPopup() const;
    QLineEdit* audioFileLengthText() const { return audioFileLengthText_; }

    // The longest recording the length field takes, in seconds.
    static constexpr double kLongestRecording = 1e7;

protected:
    // The "Recording" group: the two boxes with their progress, format,
    // resolution and length. The popups write the settings; the tool binds
    // the length field, whose action writes them.
    QGroupBox* buildRecordingGroup();
    // The settings' format, resolution and length into the controls, and
    // their actions run once.
    void loadRecordingSettings(const ZEVOLevelSettings& s);
    // A start: the boxes that are on begin their recording and history
    // (panels included) before the base marks the tool running.
    void beginCheckedRecordings();
    // A stop: the recording closed, a history ended and saved.
    void endRecordings();
    // Worker thread, from the live channel's report: one history row while
    // collecting, and the end at the history's own length.
    void recordHistoryRow(std::initializer_list<std::string_view> texts, std::initializer_list<double> values);
    // The length field's seconds at the selected device's rate become the
    // length in samples (0 for a text that is no number).
    void updateSamplesToRecord();
    // The tool's header after the export header line; the tool names
    // itself in it.
    virtual std::string historyHeader(const std::string& createdLine, const ZEVOSLMHistory::Channel& channel) const = 0;

    void afterBlock(const float* data, int length, int stride) override;
    void liveChannelRebound() override;
    void windowWillClose() override;
    // Forgets a decoded recording state.
    void clearRecordingState() { isRecordingToAudioFile_ = false; }

private:
    void startAudioRecording();
    // The identification record the recording's WAVE file carries; empty
    // unless the live input's transducer has one.
    std::string transducerRecord() const;
    // The end of a recording or history reached on the worker thread,
    // completed here.
    void completeEndsReachedOnWorker();
    // The history's text to its file; the user told of the outcome, or of a
    // failure only.
    void writeMeasurementHistory(bool tellSaved);
    void setProgress(QProgressBar* bar, bool shown);

    std::unique_ptr<ZEVOAudioFile> audioFile_;
    ZEVORecordingFormatControls* formatControls_ = nullptr;
    ZEVOSLMRecordingLength length_;
    ZEVOSLMHistory history_;
    std::atomic<bool> isRecordingToAudioFile_ {false};
    // Set on the worker when the length is reached; read on the main thread.
    std::atomic<bool> audioEndReached_ {false};
    std::atomic<bool> historyEndReached_ {false};

    QCheckBox* captureInputSignalCheckbox_ = nullptr;
    QCheckBox* captureMeasurementsCheckbox_ = nullptr;
    QLineEdit* audioFileLengthText_ = nullptr;
    QProgressBar* audioFileProgress_ = nullptr;
    QProgressBar* historyFileProgress_ = nullptr;
};
