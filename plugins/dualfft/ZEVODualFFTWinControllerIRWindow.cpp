// The dual-channel analyzer window's impulse-response window: its edges as
// times in two fields and as the plot's selection, set from typed times,
// from the cursors, from a dragged selection, or to the whole record.

#include "ZEVODualFFTWinController.h"

#include "ZEVODualFFTDataChannel.h"
#include "ZEVODualFFTIRWindowControls.h"
#include "ZEVOOpenGLDataView.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

// Transfer functions (H1, H2, magnitude and phase) use the windowed
// impulse response.
constexpr std::uint32_t kFirstUnwindowedSlot = 4;
// Longer than a record can be, so it selects the last sample: at 48 kHz the step count is 4.8e10,
// which setIRWindowEdgeTime limits to the largest 32-bit index and then shows as the record's end.
constexpr double kWholeRecordSeconds = 1000000.0;

} // namespace

QWidget* ZEVODualFFTWinController::buildIRWindowControls()
{
    IRControls_ = new ZEVODualFFTIRWindowControls;
    IRTimeFormatter_.setPrecision(3);
    IRTimeFormatter_.setStringBeforeSuffix(" ");
    ZEVODualFFTIRWindowControls* c = IRControls_;
    // editingFinished comes from the user's input and not from setText, so showTime can write the
    // fields without running these actions again.
    connect(c->leftEdgeTextField(), &QLineEdit::editingFinished, this,
            [this] { setIRWindowLeftEdgeTextFieldAction(); });
    connect(c->rightEdgeTextField(), &QLineEdit::editingFinished, this,
            [this] { setIRWindowRightEdgeTextFieldAction(); });
    connect(c->leftEdgeCursor1Button(), &QPushButton::clicked, this,
            [this] { setIRWindowLeftEdgeCursor1ButtonAction(); });
    connect(c->rightEdgeCursor2Button(), &QPushButton::clicked, this,
            [this] { setIRWindowRightEdgeCursor2ButtonAction(); });
    connect(c->selectAllButton(), &QPushButton::clicked, this, [this] { selectAllIRWindowButtonAction(); });
    connect(c->removeButton(), &QPushButton::clicked, this, [this] { removeIRWindowButtonAction(); });
    return c;
}

// The edge times are not stored as numbers in the window; the field's text is what is read, at the
// precision it was printed with.
double ZEVODualFFTWinController::timeOfField(const QLineEdit* field) const
{
    return IRTimeFormatter_.valueForFormattedString(field->text().toStdString());
}

void ZEVODualFFTWinController::showTime(QLineEdit* field, double seconds)
{
    field->setText(QString::fromStdString(IRTimeFormatter_.formattedStringForValue(static_cast<float>(seconds)) + "s"));
}

// Shows the edges held by the first measurement, changing neither the measurements nor the plot's
// selection.
void ZEVODualFFTWinController::showIRWindowEdges()
{
    const ZEVODualFFTDataChannel* first = measurement(0);
    if (!first || !IRControls_)
        return;
    showTime(IRControls_->leftEdgeTextField(), first->windowLeftEdgeIndex() * first->channelPeriod());
    showTime(IRControls_->rightEdgeTextField(), first->windowRightEdgeIndex() * first->channelPeriod());
}

double ZEVODualFFTWinController::IRWindowLeftEdgeTime() const { return timeOfField(IRControls_->leftEdgeTextField()); }

double ZEVODualFFTWinController::IRWindowRightEdgeTime() const
{
    return timeOfField(IRControls_->rightEdgeTextField());
}

// Both edges end up here from every source. The time is rounded to a sample of the first
// measurement, that index goes to all shown measurements, the plot and the field follow, and the
// functions that use the window are computed again.
void ZEVODualFFTWinController::setIRWindowEdgeTime(double seconds, bool right)
{
    QLineEdit* field = right ? IRControls_->rightEdgeTextField() : IRControls_->leftEdgeTextField();
    const ZEVODualFFTDataChannel* first = measurement(0);
    // Without a sample period there is no index to derive, so the time is only shown.
    if (!first || first->channelPeriod() <= 0.0) {
        showTime(field, seconds);
        return;
    }
    const double period = first->channelPeriod();
    // With a period of 1/48000 s, 0.01001 s is 480.48 steps and becomes index 480.
    const double steps = std::round(seconds / period);
    // Converting a double beyond the 32-bit range to an integer is undefined, so it is limited
    // first.
    const auto index = static_cast<std::int32_t>(std::clamp(steps, -2147483648.0, 2147483647.0));
    for (ZEVODualFFTDataChannel* m : shownMeasurements()) {
        if (right)
            m->setWindowRightEdgeIndex(index);
        else
            m->setWindowLeftEdgeIndex(index);
    }
    const auto N = static_cast<std::int32_t>(first->dataBufferLength());
    // An index past the end is shown as the last sample: with N = 4096, 5000 becomes 4095. The
    // measurements have received the index before this adjustment.
    std::int32_t shown = index >= 0 && index < N ? index : N - 1;
    if (right) {
        // A right edge of 0 is the removed window: the field shows the record's last time while
        // the plot's selection ends at 0.
        if (index == 0)
            shown = N - 1;
        traceView_->setSelectionEndIndex(index == 0 ? 0 : shown);
    } else {
        traceView_->setSelectionStartIndex(shown);
    }
    // The field gets the time of the sample actually used, which may differ from the typed one.
    showTime(field, shown * period);
    // The other functions do not use the window, so their results stay valid.
    if (functionSelection() < kFirstUnwindowedSlot) {
        const std::vector<ZEVODualFFTDataChannel*> live = liveMeasurements();
        for (ZEVODualFFTDataChannel* m : shownMeasurements()) {
            const bool isLive = std::find(live.begin(), live.end(), m) != live.end();
            // While the tool runs, a live measurement is left to its own analyses, which keep
            // coming.
            if (isLive && toolIsRunning())
                continue;
            m->updateFunctionResultBuffer();
            if (!isLive)
                redrawChannel(m);
        }
        updateVerticalAxisView();
        updateHorizontalAxisView();
    }
    settingsChanged();
}

void ZEVODualFFTWinController::setIRWindowLeftEdgeTime(double seconds) { setIRWindowEdgeTime(seconds, false); }

void ZEVODualFFTWinController::setIRWindowRightEdgeTime(double seconds) { setIRWindowEdgeTime(seconds, true); }

void ZEVODualFFTWinController::setIRWindowLeftEdgeTextFieldAction() { setIRWindowLeftEdgeTime(IRWindowLeftEdgeTime()); }

void ZEVODualFFTWinController::setIRWindowRightEdgeTextFieldAction()
{
    setIRWindowRightEdgeTime(IRWindowRightEdgeTime());
}

// The field takes the first measurement's time at index and runs its action.
void ZEVODualFFTWinController::moveIRWindowEdge(std::int32_t index, bool right)
{
    const ZEVODualFFTDataChannel* first = measurement(0);
    // An edge already at this index is left alone, which spares the recalculation when a drag
    // moves just the other edge.
    if (!first || index == (right ? first->windowRightEdgeIndex() : first->windowLeftEdgeIndex()))
        return;
    showTime(right ? IRControls_->rightEdgeTextField() : IRControls_->leftEdgeTextField(),
             first->xDataValueAtIndex(index));
    if (right)
        setIRWindowRightEdgeTextFieldAction();
    else
        setIRWindowLeftEdgeTextFieldAction();
}

void ZEVODualFFTWinController::setIRWindowLeftEdgeCursor1ButtonAction()
{
    if (!IRControls_->leftEdgeCursor1Button()->isChecked() || !measurement(0))
        return;
    // The left edge cannot pass the selection's end: with cursor 1 at 900 and the end at 600, it
    // goes to 600.
    moveIRWindowEdge(std::min(traceView_->cursorIndex(0, 0), traceView_->selectionEndIndex()), false);
}

void ZEVODualFFTWinController::setIRWindowRightEdgeCursor2ButtonAction()
{
    if (!IRControls_->rightEdgeCursor2Button()->isChecked() || !measurement(0))
        return;
    // Likewise the right edge stops at the selection's start: cursor 2 at 200 with a start of 300
    // gives 300.
    moveIRWindowEdge(std::max(traceView_->cursorIndex(1, 0), traceView_->selectionStartIndex()), true);
}

void ZEVODualFFTWinController::selectAllIRWindowButtonAction()
{
    setIRWindowLeftEdgeTime(0.0);
    setIRWindowRightEdgeTime(kWholeRecordSeconds);
}

void ZEVODualFFTWinController::removeIRWindowButtonAction()
{
    // The left edge goes to 0 first, so the right edge does not fall below it on its way to 0.
    setIRWindowLeftEdgeTime(0.0);
    setIRWindowRightEdgeTime(0.0);
}

void ZEVODualFFTWinController::updateViewSelection(ZEVOOpenGLDataView* view)
{
    if (view != traceView_)
        return;
    // Reported during the drag, off the main thread.
    QPointer<ZEVODualFFTWinController> self(this);
    // The selection is read when the queued call runs, not when it was reported, so later calls of
    // a fast drag find the edges already in place.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->applyViewSelection();
        },
        Qt::QueuedConnection);
}

void ZEVODualFFTWinController::applyViewSelection()
{
    const ZEVODualFFTDataChannel* first = measurement(0);
    if (!first || !traceView_)
        return;
    // Both ends are read before either edge moves, because moving an edge writes the plot's
    // selection.
    const std::int32_t start = traceView_->selectionStartIndex();
    const std::int32_t end = traceView_->selectionEndIndex();
    // The measurements keep left <= right: a selection wholly before the
    // window moves its left edge first.
    if (end < first->windowLeftEdgeIndex()) {
        // With a window of 500 to 800 and a selection of 100 to 300, moving the right edge first
        // would put it at 300, left of 500.
        moveIRWindowEdge(start, false);
        moveIRWindowEdge(end, true);
    } else {
        // Here the right edge leads: from a window of 100 to 300 to a selection of 500 to 800, the
        // left edge at 500 would otherwise pass 300.
        moveIRWindowEdge(end, true);
        moveIRWindowEdge(start, false);
    }
}
