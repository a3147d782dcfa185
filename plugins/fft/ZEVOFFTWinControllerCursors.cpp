// The cursor controls of the controls panel: the two cursor checkboxes,
// the harmonic cursor pop-ups, the peak-track pop-ups and each cursor's step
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

#include <algorithm>
#include <cmath>

// Lays out the cursor rows of the panel and carries each choice between the controls, the trace
// view and the stored settings. An action changes the view first, then passes the choices on
// through noteReadoutChoices or publishDrawingChoices for the read-out and the drawing. Cursors
// are numbered 0 and 1 in the code, 1 and 2 on screen. On a logarithmic axis the view's index is
// one below the spectrum line, which peak tracking and keepCursorFrequencies allow for. The
// peak-track pop-ups must exist before the rows are built, since they are placed here but not
// created here.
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
        // "None" takes index 0, so an entry's index equals its number of harmonics;
        // harmonicCursorPopupAction passes the index on as the count.
        popup->addItem(tr("None"));
        for (int n = 1; n <= ZEVOSpectrumSettings::kMaxHarmonics; ++n)
            popup->addItem(QString::number(n));
    }
    cursor1LeftButton_ = new QPushButton(QStringLiteral("◀"));
    cursor1LeftButton_->setToolTip(tr("Move cursor 1 one line down"));
    cursor1RightButton_ = new QPushButton(QStringLiteral("▶"));
    cursor1RightButton_->setToolTip(tr("Move cursor 1 one line up"));
    cursor2LeftButton_ = new QPushButton(QStringLiteral("◀"));
    cursor2LeftButton_->setToolTip(tr("Move cursor 2 one line down"));
    cursor2RightButton_ = new QPushButton(QStringLiteral("▶"));
    cursor2RightButton_->setToolTip(tr("Move cursor 2 one line up"));
    for (QComboBox* popup : {harmonicCursorPopup_, harmonicCursor2Popup_})
        popup->setToolTip(tr("Harmonic cursors above the fundamental"));

    // Each cursor's checkbox beside its harmonics, then its peak tracking
    // with its step buttons.
    const auto trackRow = [](QComboBox* popup, QPushButton* left, QPushButton* right) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        // The stretch of 1 gives spare width to the pop-up, while the step buttons keep their
        // size.
        row->addWidget(popup, 1);
        row->addWidget(left);
        row->addWidget(right);
        return row;
    };
    cursors->addRow(enableCursor1Checkbox_, harmonicCursorPopup_);
    cursors->addRow(tr("Cursor 1 peak"), trackRow(peakTrackPopup1_, cursor1LeftButton_, cursor1RightButton_));
    cursors->addRow(enableCursor2Checkbox_, harmonicCursor2Popup_);
    cursors->addRow(tr("Cursor 2 peak"), trackRow(peakTrackPopup2_, cursor2LeftButton_, cursor2RightButton_));

    // The check boxes and pop-ups are bound to their settings (bindSettings):
    // a change writes the value, then runs its action here.
    // Cursor 1 steps as the View menu's Cursor Left and Right do.
    connect(cursor1LeftButton_, &QPushButton::clicked, this, [this] { cursorLeft(); });
    connect(cursor1RightButton_, &QPushButton::clicked, this, [this] { cursorRight(); });
    connect(cursor2LeftButton_, &QPushButton::clicked, this, [this] { cursor2Left(cursor2LeftButton_); });
    connect(cursor2RightButton_, &QPushButton::clicked, this, [this] { cursor2Right(cursor2RightButton_); });
    cursor1LeftButton_->setObjectName(QStringLiteral("cursor1LeftButton"));
    cursor1RightButton_->setObjectName(QStringLiteral("cursor1RightButton"));
    cursor2LeftButton_->setObjectName(QStringLiteral("cursor2LeftButton"));
    cursor2RightButton_->setObjectName(QStringLiteral("cursor2RightButton"));
    auto* bar1 = new QComboBox;
    auto* bar2 = new QComboBox;
    cursors->addRow(tr("Cursor 1 bar"), bar1);
    cursors->addRow(tr("Cursor 2 bar"), bar2);
    setHorizontalCursorBarPopups(bar1, bar2);
}

// Hides both cursors and puts them back at index 0. The view is changed before the checkbox, so
// whatever reacts to the box finds the cursor already off, and the settings are noted once both
// are done.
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
    noteSettings();
    noteReadoutChoices();
}

// Works in both directions: a checkbox as sender sets the view, and the view as sender sets the
// checkboxes. Another sender changes neither, but the steps after the loop still run.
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
    // While the tool is stopped, this puts a cursor with a chosen source back on that source's
    // peak.
    peakTrackPopupAction(peakTrackPopup1_);
    peakTrackPopupAction(peakTrackPopup2_);
    if (!toolIsRunning())
        refreshInfoPanel();
    settingsChanged();
}

// Rebuilds both lists after the sources change. Entry 0 is "Off" and entry k stands for source row
// k - 1, so a choice is kept by its position and not by the source it named.
void ZEVOFFTWinController::updatePeakTrackPopups()
{
    const auto& channels = dataChannels();
    const auto& sources = selectedDataSources();
    // Limited to the channels that exist, because live rows index the channel list directly.
    const std::uint32_t live = std::min<std::uint32_t>(numSelectedLiveSources(), channels.size());
    for (QComboBox* popup : {peakTrackPopup1_, peakTrackPopup2_}) {
        if (!popup)
            continue;
        const int selected = popup->currentIndex();
        // Clearing and refilling would otherwise report index changes as if the user had made
        // them. The current index is read before this, since clear() loses it.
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
        // An empty pop-up's index of -1 becomes a huge unsigned number and so falls back to "Off".
        // With three sources, choice 3 is kept and choice 4 is reset to 0.
        const auto kept = static_cast<std::uint32_t>(selected);
        popup->setCurrentIndex(kept <= numSelectedDataSources() ? selected : 0);
    }
    // The pop-ups' signals were blocked, so the new choices have to be passed on explicitly.
    publishDrawingChoices();
    // A tracked source that went takes its popup's choice with it.
    noteSettings();
}

// Moves the sender's cursor to the peak of its chosen source while the tool is stopped. While
// running it only passes the choice on, and drawCycle moves the cursor.
void ZEVOFFTWinController::peakTrackPopupAction(QObject* sender)
{
    // While running, the drawing moves tracked cursors to each new peak.
    if (!toolIsRunning() && traceView_) {
        for (std::uint32_t cursor = 0; cursor < 2; ++cursor) {
            QComboBox* popup = peakTrackPopup(static_cast<int>(cursor));
            if (!popup || sender != popup || popup->currentIndex() < 1)
                continue;
            // Removes the "Off" entry from the count: with two live sources, entry 2 is live row 1
            // and entry 3 is row 2, the first captured one.
            const auto j = static_cast<std::uint32_t>(popup->currentIndex() - 1);
            const ZEVOFFTDataChannel* source = nullptr;
            if (j < numSelectedLiveSources())
                source = liveChannel(j);
            else if (j < numSelectedDataSources() && j < selectedDataSources().size())
                source = dynamic_cast<const ZEVOFFTDataChannel*>(selectedDataSources()[j]);
            // A captured source that is not an FFT channel fails the cast and leaves the cursor
            // where it is.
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
    // Reached for "Off" too, so that the drawing learns that tracking has ended.
    publishDrawingChoices();
    settingsChanged();
}

// A pop-up as sender applies its own cursor; another sender applies both without reporting a
// settings change, which applyCursorChoices uses.
void ZEVOFFTWinController::harmonicCursorPopupAction(QObject* sender)
{
    const auto apply = [this](int cursor) {
        QComboBox* popup = harmonicCursorPopup(cursor);
        const std::int32_t index = popup ? popup->currentIndex() : 0;
        std::int32_t& selection = cursor == 0 ? harmonicCursorPopupSelection_ : harmonicCursor2PopupSelection_;
        // Compared before the stored selection is overwritten. The view gets its count even when
        // nothing changed, but choosing the same entry again does not reach settingsChanged.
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
    settingsChanged();
}

// Steps the second cursor, index 1 in the view, down by one; the sender is not used.
void ZEVOFFTWinController::cursor2Left(QObject*)
{
    if (traceView_)
        traceView_->moveCursor(1, -1);
    settingsChanged();
}

void ZEVOFFTWinController::cursor2Right(QObject*)
{
    if (traceView_)
        traceView_->moveCursor(1, 1);
    settingsChanged();
}

// Brings the view in line with the controls' present state. The checkboxes must have been built
// when there is a view.
void ZEVOFFTWinController::applyCursorChoices()
{
    if (traceView_)
        for (std::uint32_t cursor = 0; cursor < 2; ++cursor)
            traceView_->setDrawCursor(enableCursorCheckbox(static_cast<int>(cursor))->isChecked(), cursor);
    // Passing the window itself as sender matches neither pop-up, so both harmonic counts are
    // applied.
    harmonicCursorPopupAction(this);
    publishDrawingChoices();
}

// Keeps each cursor at its frequency when the line spacing changes, by converting its old line to
// hertz and back with the new spacing. The first live channel's spacing is used for both cursors.
void ZEVOFFTWinController::keepCursorFrequencies()
{
    const std::vector<ZEVOFFTDataChannel*> live = liveFFTChannels();
    const double resolution = live.empty() ? 0.0 : live.front()->frequencyResolution();
    // Also catches a NaN. The stored resolution stays, so a later valid one is still compared with
    // the last that was known.
    if (!(resolution > 0.0))
        return;
    // The first valid resolution is only recorded, as there is no earlier spacing to convert from.
    if (cursorResolution_ > 0.0 && resolution != cursorResolution_) {
        const std::int64_t offset = controls_->horizontalScaleTypePopup()->currentIndex() >= 1 ? 1 : 0;
        const auto lastIndex = static_cast<std::int64_t>(controls_->FFTLength() / 2);
        for (std::uint32_t cursor = 0; cursor < 2; ++cursor) {
            const double hertz = static_cast<double>(cursorLineIndex(static_cast<int>(cursor))) * cursorResolution_;
            const std::int64_t index = std::llround(hertz / resolution) - offset;
            traceView_->setCursorIndex(static_cast<std::uint32_t>(std::clamp<std::int64_t>(index, 0, lastIndex)),
                                       cursor);
        }
    }
    // Stored only after both cursors are converted, since each conversion needs the old spacing.
    cursorResolution_ = resolution;
}
