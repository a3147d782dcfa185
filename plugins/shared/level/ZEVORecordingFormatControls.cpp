/*
 * Turns the choice in two popups into settings of the recorder that is passed in by reference.
 * Each action writes its value to the recorder first and then runs the owner's callback, if there
 * is one.
 */
#include "ZEVORecordingFormatControls.h"

#include "ZEVOAudioFile.h"

#include <QComboBox>

ZEVORecordingFormatControls::ZEVORecordingFormatControls(ZEVOAudioFile& recorder, std::function<void()> changed,
                                                         QObject* parent)
    : QObject(parent),
      recorder_(recorder),
      changed_(std::move(changed)),
      formatPopup_(new QComboBox),
      resolutionPopup_(new QComboBox)
{
    formatPopup_->setObjectName(QStringLiteral("audioFileFormatPopup"));
    formatPopup_->addItems({QStringLiteral("AIFF"), QStringLiteral("WAVE")});
    resolutionPopup_->setObjectName(QStringLiteral("audioFileResolutionPopup"));
    resolutionPopup_->addItems({QStringLiteral("16 bit"), QStringLiteral("24 bit")});
    // Selected before the signals are connected, so the recorder is not told of it here.
    // activated() answers a user's choice and not setCurrentIndex(), so code that sets an index
    // calls the matching action itself.
    resolutionPopup_->setCurrentIndex(1);
    connect(formatPopup_, &QComboBox::activated, this, [this] { audioFileFormatPopupAction(); });
    connect(resolutionPopup_, &QComboBox::activated, this, [this] { audioFileResolutionPopupAction(); });
}

void ZEVORecordingFormatControls::audioFileFormatPopupAction()
{
    const QString title = formatPopup_->currentText();
    if (title == QLatin1String("AIFF"))
        recorder_.setFileType("aif");
    else if (title == QLatin1String("WAVE"))
        recorder_.setFileType("wav");
    if (changed_)
        changed_();
}

void ZEVORecordingFormatControls::audioFileResolutionPopupAction()
{
    recorder_.setBitsPerSample(resolutionPopup_->currentIndex() == 0 ? 16 : 24);
    if (changed_)
        changed_();
}
