#pragma once
// The recording-format popups of the tools that record audio (sound level
// meter, signal generator, dosimeter): the file type ("AIFF" or "WAVE") and
// the sample resolution (16 or 24 bits) of their recorder.

#include <QObject>

#include <functional>

class QComboBox;
class ZEVOAudioFile;

// No signals of its own: it needs no meta-object, so the tools that compile
// the shared sources without their headers link it as well.
class ZEVORecordingFormatControls : public QObject {
public:
    // The popups are made here and owned by the caller's layout; `changed`
    // runs after each action (the project is marked changed).
    ZEVORecordingFormatControls(ZEVOAudioFile& recorder, std::function<void()> changed, QObject* parent = nullptr);

    QComboBox* formatPopup() const { return formatPopup_; }
    QComboBox* resolutionPopup() const { return resolutionPopup_; }

    // "AIFF" gives the type "aif", "WAVE" "wav"; any other title leaves it.
    void audioFileFormatPopupAction();
    // Index 0 gives 16 bits, any other 24.
    void audioFileResolutionPopupAction();

private:
    ZEVOAudioFile& recorder_;
    std::function<void()> changed_;
    QComboBox* formatPopup_;
    QComboBox* resolutionPopup_;
};
