// The paced drawing of the history, start and stop, the device notices, the
// shown channel and the display controls' actions.

#include "ZEVOSpectrogramWinController.h"

#include "ZEVODeviceChannel.h"
#include "ZEVOFFTToolControls.h"
#include "ZEVOOpenGLBarMeterView.h"
#include "ZEVOOpenGLDataView3D.h"
#include "ZEVOQuartzAxisView.h"
#include "ZEVOSpectrogramDataChannel.h"
#include "ZEVOSpectrogramGrid.h"
#include "ZEVOSpectrogramMenus.h"
#include "ZEVOSpectrogramWinControllerKeys.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>
#include <vector>

namespace {

// The visible lines the view shows of each column.
int shownRows(const ZEVOSpectrogramDataChannel* channel)
{
    // A display shorter than the stored column wins: 400 of 513 rows gives 400. The lower limit of
    // 1 keeps the view from being sized with no rows when a channel is still empty.
    return std::max(std::min(channel->displayBufferLength(), channel->numberOfRows()), 1);
}

} // namespace

// ---- the worker's side ----------------------------------------------------------

void ZEVOSpectrogramWinController::dataIsReadyForDisplay(ZEVODataChannel* channel)
{
    // Channels of another kind are ignored.
    auto* spectrogram = dynamic_cast<ZEVOSpectrogramDataChannel*>(channel);
    if (!spectrogram)
        return;
    // Either flag is enough. The channel's own is set after the base has started and cleared only
    // near the end of stopTool(), so the two can differ for a while.
    const bool running = toolIsRunning() || spectrogram->spectrogramRunning();
    // On any other cycle the columns are left unread in the channel, and the next drawing cycle
    // takes them together with its own.
    if (pacer_.dataIsReady(1, true, running, spectrogram->displayUpdateTime()) != ZEVOFFTDisplayPacer::Cycle::Draw)
        return;
    appendPendingColumns(spectrogram);
}

// Empties the channel's queue of unread columns into the view and redraws once for all of them,
// however many cycles the pacer skipped.
void ZEVOSpectrogramWinController::appendPendingColumns(ZEVOSpectrogramDataChannel* channel)
{
    // Columns of a channel that is not shown must not be appended, since the view is sized for the
    // shown one.
    if (!surfaceView_ || channel != shownSpectrogram())
        return;
    // Held from reading the row count to the redraw, so the main thread cannot resize the view or
    // move its coordinates between two columns.
    const auto drawing = lockDrawing();
    const int rows = shownRows(channel);
    while (const float* column = channel->nextSpectrumToPlot())
        surfaceView_->appendZData(column, rows);
    surfaceView_->redraw();
    // Relaxed order is enough for a plain count; no other data is published through it.
    drawnRedraws_.fetch_add(1, std::memory_order_relaxed);
}

// Posts the stop to the window's thread instead of stopping from the worker. The QPointer turns
// null if the window is destroyed before the call is delivered.
void ZEVOSpectrogramWinController::incAveragingComplete()
{
    QPointer<ZEVOSpectrogramWinController> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            // Tested on delivery, not on posting: a tool stopped in the meantime must not be
            // toggled on again.
            if (self && self->toolIsRunning())
                self->toggleAnalyzer(self);
        },
        Qt::QueuedConnection);
}

// Queued in the same way as incAveragingComplete(). The axis is redrawn only if the tool is
// stopped when the call arrives; the channel passed in is not used, as the axis reads the shown
// one.
void ZEVOSpectrogramWinController::updateInstrumentChannel(ZEVODataChannel*)
{
    QPointer<ZEVOSpectrogramWinController> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self && !self->toolIsRunning())
                self->updateVerticalAxisView();
        },
        Qt::QueuedConnection);
}

// ---- the main thread's drawing ----------------------------------------------------

// Under the drawing lock.
void ZEVOSpectrogramWinController::placeViewColumnsAndRows(const ZEVOSpectrogramDataChannel* channel)
{
    // Uses the same column and row counts as the callers' setDataBufferSize(), so the coordinates
    // fit the buffer. Rows are spaced differently on a logarithmic frequency axis, so this must
    // run again when that scale changes.
    const std::vector<float> x = ZEVOSpectrogramColumnCoordinates(channel->numberOfColumns());
    const std::vector<float> y = ZEVOSpectrogramRowCoordinates(
        shownRows(channel), channel->horizontalScaleType() == ZEVOFFTDataChannel::AxisLogarithmic);
    surfaceView_->setXData(x.data(), int(x.size()));
    surfaceView_->setYData(y.data(), int(y.size()));
}

// Prepares the view for a run without giving it any data; the worker's columns fill it afterwards.
void ZEVOSpectrogramWinController::sizeViewForChannel(const ZEVOSpectrogramDataChannel* channel)
{
    const auto drawing = lockDrawing();
    surfaceView_->setDataBufferSize(channel->numberOfColumns(), shownRows(channel));
    placeViewColumnsAndRows(channel);
}

// Rebuilds the whole picture from the history of a stopped channel. It does nothing while the tool
// runs, when the worker adds the columns, so callers that change the layout during a run must
// place it themselves.
void ZEVOSpectrogramWinController::refreshDisplay()
{
    ZEVOSpectrogramDataChannel* shown = shownSpectrogram();
    if (!surfaceView_ || !shown || toolIsRunning())
        return;
    // The channel's lock first, as the worker takes them.
    const auto display = shown->lockDisplayBuffer();
    // Taking the two locks the other way round could leave this thread and the worker each waiting
    // for the other.
    const auto drawing = lockDrawing();
    const int rows = shownRows(shown);
    surfaceView_->setDataBufferSize(shown->numberOfColumns(), rows);
    placeViewColumnsAndRows(shown);
    // The shown and the stored row counts are both passed because they can differ: with 400 of 513
    // rows shown, successive columns still lie 513 values apart. An empty history has no column 0
    // to point at, so the call is skipped.
    if (shown->numberOfSpectra() > 0)
        surfaceView_->setZData(shown->spectrumDisplayPointerForIndex(0), shown->numberOfSpectra(), rows,
                               shown->numberOfRows());
    surfaceView_->redraw();
}

// ---- start and stop -------------------------------------------------------------

void ZEVOSpectrogramWinController::startTool()
{
    ZEVOSpectrogramDataChannel* live = liveSpectrogram();
    if (!live || toolIsRunning())
        return;
    if (!surfPref_) {
        // The surface is not drawn live: the flat map, and no mesh, until
        // the tool stops (the remembered mesh state is kept).
        if (settings_.surfaceType > 0) {
            // The choice itself is overwritten, so stopTool() does not bring the surface back; the
            // mesh setting is left alone and does come back.
            settings_.surfaceType = 0;
            surfaceTypeRadioButtonsAction();
        }
        // Passing the window as the sender clears the button and the view's mesh without touching
        // `settings_.drawMesh`.
        drawMeshButtonAction(this);
        drawMeshButton_->setEnabled(false);
        surfaceButton_->setEnabled(false);
    }
    // The history is emptied and the view sized before the base starts the tool, since the worker
    // can deliver columns as soon as it runs.
    live->resetCurrentBuffer();
    controls_->averagesTextFieldAction();
    pacer_.resetDrawRate();
    // When a capture is shown, the view keeps the capture's size.
    if (inputChannelIsCurrent())
        sizeViewForChannel(live);
    ZEVODataViewWinController::startTool();
    // Asked again because the base may not have started the tool.
    if (toolIsRunning() && inputChannelIsCurrent())
        live->setSpectrogramRunning(true);
}

void ZEVOSpectrogramWinController::stopTool()
{
    if (!toolIsRunning())
        return;
    // The base stops first: refreshDisplay() below returns at once while the tool still counts as
    // running.
    ZEVODataViewWinController::stopTool();
    ZEVOSpectrogramDataChannel* live = liveSpectrogram();
    // In time order from column 0, as a stopped view is drawn.
    if (live)
        live->updateSpectrogramDisplayBuffer();
    // The buttons are null until the controls are made. Both are enabled again whether or not
    // startTool() disabled them, and the view then takes the stored surface and mesh settings.
    if (surfaceButton_) {
        surfaceButton_->setEnabled(true);
        drawMeshButton_->setEnabled(true);
        surfaceTypeRadioButtonsAction();
        drawMeshButtonAction(nullptr);
    }
    if (live)
        live->setSpectrogramRunning(false);
    refreshDisplay();
}

void ZEVOSpectrogramWinController::deviceParametersChanged()
{
    ZEVODataViewWinController::deviceParametersChanged();
    // The base is told in any case, but the channels are updated only once the window is loaded.
    if (!isWindowLoaded())
        return;
    updateDataChannels();
}

// ---- axes and the colour bar ----------------------------------------------------

void ZEVOSpectrogramWinController::updateVerticalAxisView()
{
    const ZEVOSpectrogramDataChannel* shown = shownSpectrogram();
    if (!verticalAxis_ || !shown)
        return;
    // Unlike shownRows(), this can be 0, so the last index is held at 0 or above. With 400 rows
    // the axis runs from the value of row 0 to that of row 399.
    const int rows = std::min(shown->displayBufferLength(), shown->numberOfRows());
    verticalAxis_->setMaxAxisValue(shown->yDataValueAtIndex(std::max(rows - 1, 0)), shown->yDataValueAtIndex(0));
    verticalAxis_->setShouldDrawAxisValues(true);
    verticalAxis_->updateAxisValuesStrings(static_cast<float>(rows));
    verticalAxis_->update();
    // Takes its ends from the settings, not the channel, so showChannelRange() has to bring them
    // up to date first.
    colorScaleAxisView_->setMaxAxisValue(static_cast<float>(settings_.ceilingValue),
                                         static_cast<float>(settings_.floorValue));
    colorScaleAxisView_->updateAxisValuesStrings(1.0f);
    colorScaleAxisView_->update();
}

void ZEVOSpectrogramWinController::updateHorizontalAxisView()
{
    const ZEVOSpectrogramDataChannel* shown = shownSpectrogram();
    if (!horizontalAxis_ || !shown)
        return;
    // N columns have N - 1 steps between them: 101 columns at 0.1 a step span 10. The lower limit
    // of 1 keeps a single column from giving an axis of no length.
    const double span = shown->displayUpdateTime() * std::max(shown->numberOfColumns() - 1, 1);
    horizontalAxis_->setMaxAxisValue(static_cast<float>(span), 0.0f);
    horizontalAxis_->setShouldDrawAxisValues(true);
    horizontalAxis_->updateAxisValuesStrings(static_cast<float>(shown->numberOfColumns()));
    horizontalAxis_->update();
}

void ZEVOSpectrogramWinController::updateColorBar()
{
    std::vector<tsl::Color> colors;
    // The colours come from the view's own scheme, so the bar matches the map.
    for (const ZEVOSurfaceRGB& c : surfaceView_->getColorScheme(settings_.colorScheme))
        colors.push_back(tsl::Color::deviceRGB(c[0], c[1], c[2]));
    barMeterView_->setColorMap(colors);
    barMeterView_->update();
}

// ---- the shown channel -------------------------------------------------------------

void ZEVOSpectrogramWinController::displayDataTypeSegControlAction()
{
    settings_.displayDataType = capturedSegment_ && capturedSegment_->isChecked() ? 1 : 0;
    // If captured data is chosen but there is no capture, control falls through to the live
    // channel.
    if (ZVODataChannelCore* captured = shownCaptureChannel(); settings_.displayDataType == 1 && captured) {
        updateDataSourceSelectionWithItem(dynamic_cast<OVRAElement*>(captured));
        refreshDisplay();
        return;
    }
    setInputChannelIsCurrent(true);
    if (ZEVOSpectrogramDataChannel* live = liveSpectrogram())
        showChannelInControls(live);
    refreshDisplay();
}

// ---- the magnitude range --------------------------------------------------------

void ZEVOSpectrogramWinController::showChannelRange()
{
    if (const ZEVOSpectrogramDataChannel* shown = shownSpectrogram()) {
        settings_.floorValue = shown->floorValue();
        settings_.ceilingValue = shown->ceilingValue();
    }
    // Runs even with no channel shown; the fields then show the settings as they stand.
    showRangeText();
}

void ZEVOSpectrogramWinController::showRangeText()
{
    if (!fields_)
        return;
    fields_->push(spectrogramkeys::kFloorValue);
    fields_->push(spectrogramkeys::kCeilingValue);
    updateVerticalAxisView();
}

// The channels take the ends they accept (a linear floor below 0 is 0, an
// end equal to the other keeps its value); the fields show what they hold.
void ZEVOSpectrogramWinController::applyRange(double floor, double ceiling)
{
    // This is a local copy, so adding the captured channels leaves the window's live list as it
    // was.
    std::vector<ZEVOFFTDataChannel*> shown = liveFFTChannels();
    for (ZEVOFFTDataChannel* captured : shownCapturedFFTChannels())
        shown.push_back(captured);
    for (ZEVOFFTDataChannel* channel : shown)
        if (auto* spectrogram = dynamic_cast<ZEVOSpectrogramDataChannel*>(channel)) {
            spectrogram->setFloorValue(floor);
            spectrogram->setCeilingValue(ceiling);
        }
    // Must follow both setters, as it overwrites both settings with the shown channel's values.
    showChannelRange();
    refreshDisplay();
    markProjectChanged();
}

void ZEVOSpectrogramWinController::floorValueTextFieldAction()
{
    // Both ends are sent though one was edited; the new floor is already in the settings when this
    // runs.
    applyRange(settings_.floorValue, settings_.ceilingValue);
}

void ZEVOSpectrogramWinController::ceilingValueTextFieldAction()
{
    applyRange(settings_.floorValue, settings_.ceilingValue);
}

void ZEVOSpectrogramWinController::autoscaleButtonAction()
{
    if (ZEVOSpectrogramDataChannel* shown = shownSpectrogram()) {
        // Only the shown channel works out a range; applyRange() then carries it to the other
        // shown channels.
        shown->autoSetVerticalScale();
        showChannelRange();
        applyRange(settings_.floorValue, settings_.ceilingValue);
    }
}

void ZEVOSpectrogramWinController::verticalScaleTypePopupAction()
{
    if (!controls_)
        return;
    // The shared popup carries the channel's type (0 linear, 2 dB) to every
    // shown channel, which carries its range across.
    controls_->verticalScaleTypePopup()->setCurrentIndex(
        static_cast<int>(ZEVOSpectrogramMenus::channelScaleType(settings_.verticalScaleType)));
    controls_->verticalScaleTypePopupAction();
    // A change of scale type changes the numbers of the range, so the fields are read again from
    // the channel.
    showChannelRange();
}

void ZEVOSpectrogramWinController::optionsDisplayChanged()
{
    if (!surfaceView_)
        return;
    // During a run refreshDisplay() returns at once, so the new row coordinates are placed here;
    // when stopped, refreshDisplay() places them.
    if (const ZEVOSpectrogramDataChannel* shown = shownSpectrogram(); shown && toolIsRunning()) {
        const auto drawing = lockDrawing();
        placeViewColumnsAndRows(shown);
    }
    refreshDisplay();
    updateVerticalAxisView();
    updateHorizontalAxisView();
}

// ---- the history and its drawing ----------------------------------------------

void ZEVOSpectrogramWinController::timeScalePopupAction()
{
    ZEVOSpectrogramDataChannel* live = liveSpectrogram();
    if (!live)
        return;
    live->setTimeScale(ZEVOSpectrogramMenus::timeScaleSeconds(settings_.timeScale));
    if (toolIsRunning()) {
        // The history restarts at the new length.
        live->resetCurrentBuffer();
        if (inputChannelIsCurrent())
            sizeViewForChannel(live);
    } else {
        refreshDisplay();
    }
    // The span depends on the number of columns, which follows the time scale.
    updateHorizontalAxisView();
    markProjectChanged();
}

void ZEVOSpectrogramWinController::drawRatePopupAction()
{
    pacer_.setTargetRate(ZEVOSpectrogramMenus::drawRatePerSecond(settings_.drawRate));
    // Restarts the pacing, so that timing kept for the old rate does not carry over.
    pacer_.resetDrawRate();
    markProjectChanged();
}

void ZEVOSpectrogramWinController::colorSchemePopupAction()
{
    surfaceView_->setColorScheme(settings_.colorScheme);
    updateColorBar();
    markProjectChanged();
}

void ZEVOSpectrogramWinController::showColorScaleButtonAction()
{
    colorBarColumn_->setVisible(settings_.showColorScale == 1);
    markProjectChanged();
}

void ZEVOSpectrogramWinController::surfaceTypeRadioButtonsAction()
{
    // A forced flat map changes what is shown but not the stored choice.
    const int row = flatMapForced() ? 0 : settings_.surfaceType;
    {
        // Without the blocker, setting the button from code would come back through the group as a
        // user's choice.
        const QSignalBlocker blocker(surfaceTypeButtons_);
        (row > 0 ? surfaceButton_ : flatMapButton_)->setChecked(true);
    }
    surfaceView_->setSurfaceType(row);
}

void ZEVOSpectrogramWinController::drawSurfaceButtonAction()
{
    surfaceView_->setShouldDrawSurface(settings_.drawSurface == 1);
    markProjectChanged();
}

void ZEVOSpectrogramWinController::drawMeshButtonAction(QObject* sender)
{
    // The window passes itself to switch the mesh off for a run. Any other sender, null included,
    // means the stored setting applies and the project is marked changed.
    const bool fromWindow = sender == this;
    if (fromWindow) {
        // Keeps the cleared button from being stored as the user's setting, which stopTool() needs
        // to restore the mesh.
        const QSignalBlocker blocker(drawMeshButton_);
        drawMeshButton_->setChecked(false);
    } else {
        fields_->push(spectrogramkeys::kDrawMesh);
    }
    surfaceView_->setShouldDrawMesh(!fromWindow && settings_.drawMesh == 1);
    if (!fromWindow)
        markProjectChanged();
}

void ZEVOSpectrogramWinController::meshTypeRadioButtonsAction()
{
    surfaceView_->setMeshType(settings_.meshType);
    markProjectChanged();
}

void ZEVOSpectrogramWinController::draw3DAxesButtonAction()
{
    surfaceView_->setShouldDraw3DAxes(settings_.draw3DAxes == 1);
    markProjectChanged();
}

void ZEVOSpectrogramWinController::reset3DViewButtonAction() { surfaceView_->resetCamera(); }
