// The cursor controls of the controls panel: the two cursor checkboxes,
// the harmonic cursor pop-ups, the peak-track pop-ups and cursor 2's step
// buttons. Main thread.

#include "ZEVOFFTWinController.h"

#include "ZEVOFFTDataChannel.h"
#include "ZEVOFFTToolControls.h"
#include "ZEVOOpenGLDataView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>

namespace {

// Harmonic cursors beyond the fundamental that the pop-ups offer.
constexpr int kMaxHarmonics = 10;

} // namespace

void ZEVOFFTWinController::buildCursorControls(QFormLayout* cursors)
{
    enableCursor1Checkbox_ = new QCheckBox(tr("Cursor 1"));
    enableCursor1Checkbox_->setObjectName(QStringLiteral("enableCursor1Checkbox"));
    enableCursor2Checkbox_ = new QCheckBox(tr("Cursor 2"));
    enableCursor2Checkbox_->setObjectName(QStringLiteral("enableCursor2Checkbox"));
    harmonicCursorPopup_ = new QComboBox;
    harmonicCursorPopup_->setObjectName(QStringLiteral("harmonicCursorPopup"));
    harmonicCursor2Popup_ = new QComboBox;
    harmonicCursor2Popup_->setObjectName(QStringLiteral("harmonicCursor2Popup"));
    for (QComboBox* popup : {harmonicCursorPopup_, harmonicCursor2Popup_}) {
        popup->addItem(tr("None"));
        for (int n = 1; n <= kMaxHarmonics; ++n)
            popup->addItem(QString::number(n));
    }
    cursor2LeftButton_ = new QPushButton(QStringLiteral("◀"));
    cursor2LeftButton_->setToolTip(tr("Move cursor 2 one line down"));
    cursor2RightButton_ = new QPushButton(QStringLiteral("▶"));
    cursor2RightButton_->setToolTip(tr("Move cursor 2 one line up"));
    for (QComboBox* popup : {harmonicCursorPopup_, harmonicCursor2Popup_})
        popup->setToolTip(tr("Harmonic cursors above the fundamental"));

    // Each cursor's checkbox beside its harmonics, then its peak tracking;
    // cursor 2's step buttons beside its peak tracking.
    cursors->addRow(enableCursor1Checkbox_, harmonicCursorPopup_);
    cursors->addRow(tr("Cursor 1 peak"), peakTrackPopup1_);
    cursors->addRow(enableCursor2Checkbox_, harmonicCursor2Popup_);
    auto* track = new QHBoxLayout;
    track->setContentsMargins(0, 0, 0, 0);
    track->addWidget(peakTrackPopup2_, 1);
    track->addWidget(cursor2LeftButton_);
    track->addWidget(cursor2RightButton_);
    cursors->addRow(tr("Cursor 2 peak"), track);

    for (QCheckBox* box : {enableCursor1Checkbox_, enableCursor2Checkbox_})
        connect(box, &QCheckBox::clicked, this, [this, box] { EnableCursorCheckboxAction(box); });
    for (QComboBox* popup : {harmonicCursorPopup_, harmonicCursor2Popup_})
        connect(popup, &QComboBox::activated, this, [this, popup] { harmonicCursorPopupAction(popup); });
    for (QComboBox* popup : {peakTrackPopup1_, peakTrackPopup2_})
        connect(popup, &QComboBox::activated, this, [this, popup] { peakTrackPopupAction(popup); });
    connect(cursor2LeftButton_, &QPushButton::clicked, this, [this] { cursor2Left(cursor2LeftButton_); });
    connect(cursor2RightButton_, &QPushButton::clicked, this, [this] { cursor2Right(cursor2RightButton_); });
    auto* bar1 = new QComboBox;
    auto* bar2 = new QComboBox;
    cursors->addRow(tr("Cursor 1 bar"), bar1);
    cursors->addRow(tr("Cursor 2 bar"), bar2);
    setHorizontalCursorBarPopups(bar1, bar2);
}

void ZEVOFFTWinController::turnOffCursors()
{
    for (std::uint32_t cursor = 0; cursor < 2; ++cursor) {
        if (traceView_) {
            traceView_->setDrawCursor(false, cursor);
            traceView_->setCursorIndex(0, cursor);
        }
        if (QCheckBox* box = enableCursorCheckbox(static_cast<int>(cursor)))
            box->setChecked(false);
    }
    noteReadoutChoices();
}

void ZEVOFFTWinController::EnableCursorCheckboxAction(QObject* sender)
{
    if (traceView_) {
        for (std::uint32_t cursor = 0; cursor < 2; ++cursor) {
            QCheckBox* box = enableCursorCheckbox(static_cast<int>(cursor));
            if (!box)
                continue;
            if (sender == box)
                traceView_->setDrawCursor(box->isChecked(), cursor);
            else if (sender == traceView_)
                box->setChecked(traceView_->shouldDrawCursor(cursor));
        }
    }
    noteReadoutChoices();
    peakTrackPopupAction(peakTrackPopup1_);
    peakTrackPopupAction(peakTrackPopup2_);
    if (!toolIsRunning())
        refreshInfoPanel();
    markProjectChanged();
}

void ZEVOFFTWinController::updatePeakTrackPopups()
{
    const auto& channels = dataChannels();
    const auto& sources = selectedDataSources();
    const std::uint32_t live = std::min<std::uint32_t>(numSelectedLiveSources(), channels.size());
    for (QComboBox* popup : {peakTrackPopup1_, peakTrackPopup2_}) {
        if (!popup)
            continue;
        const int selected = popup->currentIndex();
        const QSignalBlocker quiet(popup);
        popup->clear();
        popup->addItem(tr("Off"));
        for (std::uint32_t row = 0; row < numSelectedDataSources() && row < sources.size(); ++row) {
            // A live source shows its channel's label, a captured one its own.
            std::string label;
            if (row < live)
                label = channels[row]->label();
            else if (const auto* channel = dynamic_cast<const ZVODataChannelCore*>(sources[row]))
                label = channel->label();
            else
                label = sources[row]->name();
            popup->addItem(QString::fromStdString(label));
        }
        const auto kept = static_cast<std::uint32_t>(selected);
        popup->setCurrentIndex(kept <= numSelectedDataSources() ? selected : 0);
    }
    publishDrawingChoices();
}

void ZEVOFFTWinController::peakTrackPopupAction(QObject* sender)
{
    // While running, the drawing moves tracked cursors to each new peak.
    if (!toolIsRunning() && traceView_) {
        for (std::uint32_t cursor = 0; cursor < 2; ++cursor) {
            QComboBox* popup = peakTrackPopup(static_cast<int>(cursor));
            if (!popup || sender != popup || popup->currentIndex() < 1)
                continue;
            const auto j = static_cast<std::uint32_t>(popup->currentIndex() - 1);
            const ZEVOFFTDataChannel* source = nullptr;
            if (j < numSelectedLiveSources())
                source = liveChannel(j);
            else if (j < numSelectedDataSources() && j < selectedDataSources().size())
                source = dynamic_cast<const ZEVOFFTDataChannel*>(selectedDataSources()[j]);
            if (!source)
                continue;
            const bool log = controls_ && controls_->horizontalScaleTypePopup()->currentIndex() >= 1;
            const std::uint32_t peak = source->spectrumMaxValueIndex();
            // The view leaves out line 0 on the logarithmic axis; a peak there
            // puts the cursor at the view's first point.
            traceView_->setCursorIndex(log ? (peak >= 1 ? peak - 1 : 0) : peak, cursor);
            optionsDisplayChanged();
        }
    }
    publishDrawingChoices();
    markProjectChanged();
}

void ZEVOFFTWinController::harmonicCursorPopupAction(QObject* sender)
{
    const auto apply = [this](int cursor) {
        QComboBox* popup = harmonicCursorPopup(cursor);
        const std::int32_t index = popup ? popup->currentIndex() : 0;
        std::int32_t& selection = cursor == 0 ? harmonicCursorPopupSelection_ : harmonicCursor2PopupSelection_;
        const bool changed = index != selection;
        selection = index;
        if (traceView_)
            traceView_->setHarmonicCursorCount(index, static_cast<std::uint32_t>(cursor));
        return changed;
    };
    bool changed = false;
    if (sender == harmonicCursorPopup_)
        changed = apply(0);
    else if (sender == harmonicCursor2Popup_)
        changed = apply(1);
    else {
        apply(0);
        apply(1);
        noteReadoutChoices();
        return;
    }
    noteReadoutChoices();
    if (!changed)
        return;
    if (!toolIsRunning())
        optionsDisplayChanged();
    markProjectChanged();
}

void ZEVOFFTWinController::cursor2Left(QObject*)
{
    if (traceView_)
        traceView_->moveCursor(1, -1);
    markProjectChanged();
}

void ZEVOFFTWinController::cursor2Right(QObject*)
{
    if (traceView_)
        traceView_->moveCursor(1, 1);
    markProjectChanged();
}

void ZEVOFFTWinController::applyCursorChoices()
{
    if (traceView_)
        for (std::uint32_t cursor = 0; cursor < 2; ++cursor)
            traceView_->setDrawCursor(enableCursorCheckbox(static_cast<int>(cursor))->isChecked(), cursor);
    harmonicCursorPopupAction(this);
    publishDrawingChoices();
}
