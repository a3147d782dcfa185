// Construction, loading and closing, the channel set, triggers, and the
// options the controls hand to the channels.

#include "ZEVOFFTWinController.h"

#include "ZEVOFFTDefaultKeys.h"

#include "FieldDefaults.h"
#include "ScriptFieldProperties.h"
#include "UserDefaults.h"
#include "ZEVOBoxView.h"
#include "ZEVOControlTablesController.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVOFFTDataChannel.h"
#include "ZEVOFFTOptionRules.h"
#include "ZEVOFFTScriptProperties.h"
#include "ZEVOFFTToolControls.h"
#include "ZEVOFFTWinControllerKeys.h"
#include "ZEVOInputTrigger.h"
#include "ZEVOInputTriggerList.h"
#include "ZEVOOpenGLDataView.h"
#include "ZEVOQuartzAxisView.h"
#include "ZEVOScriptWindowNamer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>

namespace {

// Shared by the windows of this process. The default constructor draws a name from it; a window
// that is given a name or restored from an archive does not.
ZEVOScriptWindowNamer gScriptWindowNames {"FFT Analyzer"};

} // namespace

ZEVOFFTWinController::ZEVOFFTWinController() : WindowBase(gScriptWindowNames.next())
{
    initializeFFT();
    // Applied to new windows and not in the decoding constructor, so a window setting missing from
    // an archive is not filled from the current preferences.
    tsl::applyUserDefaults(settingsTable(), *this, defaults());
}

ZEVOFFTWinController::ZEVOFFTWinController(const std::string& windowName) : WindowBase(windowName)
{
    initializeFFT();
    tsl::applyUserDefaults(settingsTable(), *this, defaults());
}

// What a restored window holds for a key its archive lacks: 0, but one
// average.
ZEVOFFTWinController::ZEVOFFTWinController(tsl::DecodeTag tag) : WindowBase(tag)
{
    initializeFFT();
    // ZEVOFFTSettings starts on the dB scale, so the type has to be put back to 0, linear, for an
    // archive without that key.
    settings_.verticalScaleType = 0;
    settings_.antialiasing = 0;
}

// Covers a window that is destroyed without having been closed; windowWillClose detaches the
// triggers on the normal path.
ZEVOFFTWinController::~ZEVOFFTWinController() { triggerList().detachAll(); }

// The part common to the three constructors. It runs before any control or view exists, so it sets
// up only what does not need them.
void ZEVOFFTWinController::initializeFFT()
{
    setPlugInPreferredName(kPlugInName);
    // The rest of the controller counts on this class: liveChannel casts to it and the FFT options
    // are set through it.
    setDataChannelClass<ZEVOFFTDataChannel>();
    // The read-out's 21 rows: statistics, analysis settings, harmonics.
    infoSetupWindowController().setAnalyzerType(1);
    // A script's change shows in the control before its action runs.
    tsl::addFieldProperties(scriptPropertiesToExtend(), settingsTable(), *this,
                            [this](const tsl::Field<ZEVOFFTWinController>& f) {
                                // A script can write a property before the window has its
                                // controls. The push to the control is then skipped, and the
                                // settings are shown later by awakeFromNib.
                                if (fields_)
                                    fields_->push(f.key);
                            });
    ZEVOFFTScriptProperties::add(scriptPropertiesToExtend(), *this);
}

// ---- loading ------------------------------------------------------------

void ZEVOFFTWinController::awakeFromNib()
{
    pacer_.resetCounts();
    setPlugInPreferredName(kPlugInName);
    removeDataSourceOutlineView();

    // The order matters: fitPanelsToContents measures drawerPages_, which buildControls makes, and
    // showSettings needs the controls to be there.
    buildPlotArea();
    buildControls();
    setupStandardWindow("FFT Toolbar Identifier");
    fitPanelsToContents();

    showSettings();
    setWindowTitle(QString::fromStdString(moduleName()));
}

// The plot takes the window's room; the axes keep theirs at its left and
// below it.
void ZEVOFFTWinController::buildPlotArea()
{
    auto* border = new ZEVOBoxView;
    border->setObjectName(QStringLiteral("viewBorder"));
    auto* grid = new QGridLayout(border);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    traceView_ = new ZEVOOpenGLDataView(border);
    traceView_->setIsBipolarInY(false);
    traceView_->setDecimateVertices(true);
    traceView_->setMinimumSize(kPlotMinimumSize);
    auto* horizontal = horizontalAxis_ = new ZEVOQuartzAxisView(border);
    auto* vertical = verticalAxis_ = new ZEVOQuartzAxisView(border);
    auto* corner = new ZEVOQuartzAxisView(border);
    // The axis types used here are 0 for the horizontal axis, 1 for the vertical one and 2 for the
    // corner piece where they meet.
    horizontal->setAxisType(0);
    horizontal->setZoomLevel(1.0f, 0.0f);
    vertical->setAxisType(1);
    vertical->setZoomLevel(1.0f, 0.0f);
    vertical->setAxisValuesType(1);
    corner->setAxisType(2);
    ZEVOQuartzAxisView::fixThickness(*vertical, *horizontal, *corner, kVerticalAxisWidth, kHorizontalAxisHeight);
    grid->addWidget(vertical, 0, 0);
    grid->addWidget(traceView_, 0, 1);
    grid->addWidget(corner, 1, 0);
    grid->addWidget(horizontal, 1, 1);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(1, 1);

    // The border first: the base makes it the central widget, and the plot
    // inside it is then not made central in its place.
    setViewBorder(border);
    setDataView(traceView_);
    setAxisViews(horizontal, vertical, corner);
}

void ZEVOFFTWinController::buildControls()
{
    controlsPanel_ = new QWidget;
    controlsPanel_->setObjectName(QStringLiteral("FFTControls"));
    auto* columns = new QHBoxLayout(controlsPanel_);
    controls_ = new ZEVOFFTToolControls(this, controlsPanel_);
    columns->addWidget(controls_);

    addChannelButton_ = new QPushButton(tr("Add Channel"));
    addInputTriggerButton_ = new QPushButton(tr("Add Trigger"));
    enableTriggeringCheckbox_ = new QCheckBox(tr("Enable triggering"));
    QFormLayout* traces = ZEVOFFTToolControls::addColumn(columns, tr("Traces"));
    traces->addRow(addChannelButton_);
    traces->addRow(addInputTriggerButton_);
    traces->addRow(enableTriggeringCheckbox_);

    peakTrackPopup1_ = new QComboBox;
    peakTrackPopup1_->setObjectName(QStringLiteral("peakTrackPopup1"));
    peakTrackPopup2_ = new QComboBox;
    peakTrackPopup2_->setObjectName(QStringLiteral("peakTrackPopup2"));
    QFormLayout* display = ZEVOFFTToolControls::addColumn(columns, tr("Cursors"));
    buildCursorControls(display);
    columns->addStretch();
    // The options, then the three tables, one page each: the drawer keeps
    // the options' height and width.
    drawerPages_ = new QTabWidget;
    drawerPages_->setObjectName(QStringLiteral("controlsDrawerPages"));
    drawerPages_->addTab(controlsPanel_, tr("Options"));
    buildTables(drawerPages_);
    setControlsView(drawerPages_);
    // Filled before the signals below are connected, so this first fill does not run their handler
    // and is not noted as a change of settings.
    updatePeakTrackPopups();

    // Peak tracking follows its popup however it changes.
    for (QComboBox* popup : {peakTrackPopup1_, peakTrackPopup2_})
        connect(popup, &QComboBox::currentIndexChanged, this, [this] {
            publishDrawingChoices();
            noteSettings();
        });
    connect(addChannelButton_, &QPushButton::clicked, this, [this] { addAnalyzerChannelAction(); });
    connect(addInputTriggerButton_, &QPushButton::clicked, this, [this] { addInputTriggerAction(); });
    bindSettings();
}

// The base gives every tool a controls panel of 320 × 200, too small for
// these columns: the panel takes the height its controls need and at least
// their width. A new window opens at a size where controls, information
// and plot all read.
void ZEVOFFTWinController::fitPanelsToContents()
{
    drawerPages_->setMinimumWidth(drawerPages_->minimumSizeHint().width());
    // QWIDGETSIZE_MAX is Qt's value for no limit; it lifts the upper bound on the width so that
    // the panel can grow with the window, while the height is fixed to its contents.
    drawerPages_->setMaximumWidth(QWIDGETSIZE_MAX);
    drawerPages_->setFixedHeight(drawerPages_->sizeHint().height());
    if (!restoredFromArchive())
        resize(kDefaultSize);
    if (QDockWidget* info = infoDrawer())
        resizeDocks({info}, {kInfoPanelWidth}, Qt::Horizontal);
}

// Finishes loading along one of two paths. A restored window gets its triggers, options and
// archived channels back, in that order; a new one gets a trigger, at least one attempt at a
// channel if it has none, and a join between the two. Both end by noting the settings and
// redrawing.
void ZEVOFFTWinController::windowDidLoad()
{
    // Read before the base class call, so the choice of path below does not depend on what that
    // call does to the flag.
    const bool restored = restoredFromArchive();
    ZEVODataViewWinController::windowDidLoad();
    verticalAxis_->setAxisTitleString("Magnitude");
    horizontalAxis_->setAxisTitleString("Frequency (Hz)");
    verticalAxis_->update();
    horizontalAxis_->update();

    if (restored) {
        // The check box is passed as its own sender because the action sets the trigger list only
        // for that sender.
        EnableTriggeringCheckboxAction(enableTriggeringCheckbox_);
        // The triggers have to be tied to the present device's channels before
        // replaceRestoredChannels joins the archived channels to them by index.
        triggerList().rebind(selectedDeviceChannels(), false, [](const ZEVODeviceChannel*) { return 0u; });
        applyRestoredOptions();
        replaceRestoredChannels();
        // The peak-track items exist once the channels do.
        for (int cursor = 0; cursor < 2; ++cursor)
            ZEVOFFTToolControls::selectIndex(peakTrackPopup(cursor),
                                             cursor == 0 ? settings_.peakTrack1 : settings_.peakTrack2);
        for (const char* key :
             {fftkeys::kCursor1Enable, fftkeys::kCursor2Enable, fftkeys::kHarmonicCursor, fftkeys::kHarmonicCursor2})
            fields_->push(key);
        applyCursorChoices();
        controls_->levelTypePopupAction();
        // replaceRestoredChannels marks its channels as configured, so updateDataChannels does not
        // see them as new and does not hand them the weighting. It is done here instead.
        controls_->frequencyWeightingPopupAction(true);
    } else {
        controls_->chooseSpectralLinesFromResolution();
        controls_->updateFrequencySpanPopup();
        addInputTriggerAction();
        // The base class may already have made a channel for a selected source; another is added
        // only when there is none.
        if (numSelectedLiveSources() == 0)
            addAnalyzerChannelAction();
        if (ZEVOFFTDataChannel* first = liveChannel(0); first && !triggerList().empty()) {
            triggerList().join(first, 0);
            // Records that trace 0 belongs to trigger 0, so that updateDataChannels can join a
            // channel made later in that place to the same trigger.
            triggerIndexOfTrace_.assign(1, 0);
        }
        controls_->horizontalScaleTypePopupAction();
    }
    settingsShown_ = true;
    noteSettings();
    optionsDisplayChanged();
}

// Puts the restored channels back on the inputs they were archived with. The checks come before
// the first change: another device, a list whose length differs from the number of archived
// channels, or one position out of range leaves the base's arrangement as it is. With positions 2
// and 5 on a device of four channels, 5 is out of range and neither channel is moved.
void ZEVOFFTWinController::placeRestoredChannelsOnTheirInputs()
{
    std::vector<std::int64_t> positions;
    if (const tsl::Array* list = archivedSourcePositions_.array())
        for (const tsl::Value& position : *list)
            positions.push_back(position.isNumber() ? position.toInt() : -1);
    ZEVODeviceChannelSetup* device = selectedDevice();
    if (!device || device->deviceUID() != restoredDeviceUID() || positions.size() != archivedLiveChannels_.size())
        return;
    const std::vector<ZEVODeviceChannel*> all = device->allChannels();
    for (std::int64_t position : positions)
        if (position < 0 || static_cast<std::size_t>(position) >= all.size())
            return;
    // One live channel is needed for each position. If an attempt adds none, the count stays the
    // same and the method returns; without that test the loop would not end.
    while (numSelectedLiveSources() < positions.size()) {
        const std::uint32_t before = numSelectedLiveSources();
        addAnalyzerChannelAction();
        if (numSelectedLiveSources() == before)
            return;
    }
    for (std::size_t i = 0; i < positions.size(); ++i)
        moveAnalyzerChannelToSource(static_cast<std::uint32_t>(i), all[static_cast<std::size_t>(positions[i])]);
}

// The base made one channel per archived selection; the archived channels,
// with their own settings and captured state, take their places.
void ZEVOFFTWinController::replaceRestoredChannels()
{
    // Has to come first, because the loop below gives each archived channel the source of the live
    // channel it replaces.
    placeRestoredChannelsOnTheirInputs();
    // The shorter list decides. With three archived channels and two live ones, the third is
    // discarded by the clear at the end.
    const std::size_t count = std::min<std::size_t>(archivedLiveChannels_.size(), numSelectedLiveSources());
    for (std::size_t i = 0; i < count; ++i) {
        std::unique_ptr<ZEVODataChannel> channel = std::move(archivedLiveChannels_[i]);
        ZEVODataChannel* made = dataChannel(static_cast<unsigned>(i));
        channel->setSourceChannel(made->sourceChannel());
        // The index is read before the trigger is cleared and then decides the join. An index
        // beyond the restored list, such as 1 with a single trigger, leaves the channel without a
        // trigger and with index -1.
        const std::int64_t index = channel->triggerIndex();
        channel->setTrigger(nullptr);
        if (index >= 0 && static_cast<std::size_t>(index) < triggerList().size())
            triggerList().join(channel.get(), index);
        else
            channel->setTriggerIndex(-1);
        // Holding the returned channel keeps it alive to the end of the pass, since made still
        // points to it in the next two lines.
        const std::unique_ptr<ZVODataChannelCore> old = replaceLiveChannel(i, std::move(channel));
        configuredChannels_.erase(made->uniqueID());
        made->destroy();
        ZEVODataChannel* placed = dataChannel(static_cast<unsigned>(i));
        // Counts the channel as configured. Without this, updateDataChannels would take it for a
        // new one and overwrite its archived settings with the user defaults.
        configuredChannels_.insert(placed->uniqueID());
        if (triggerIndexOfTrace_.size() <= i)
            triggerIndexOfTrace_.resize(i + 1, -1);
        triggerIndexOfTrace_[i] = placed->trigger() ? placed->triggerIndex() : -1;
        if (auto* fft = dynamic_cast<ZEVOFFTDataChannel*>(placed); fft && placed->sourceChannel())
            fft->setRawDataBufferLength(placed->sourceChannel()->deviceIOBufferSize());
        // The length is signed, and the view takes an unsigned one. Without the lower bound of 0,
        // a length of -1 would turn into 4294967295.
        traceView_->setTraceBufferLength(static_cast<std::uint32_t>(std::max(0, placed->displayBufferLength())),
                                         static_cast<std::uint32_t>(i));
        traceView_->setDrawTrace(placed->drawChannel(), static_cast<std::uint32_t>(i));
        redrawChannel(placed);
    }
    archivedLiveChannels_.clear();
    updateDataChannels();
}

void ZEVOFFTWinController::windowWillClose()
{
    detachTriggers();
    ZEVODataViewWinController::windowWillClose();
}

// ---- channels -----------------------------------------------------------

ZEVOFFTDataChannel* ZEVOFFTWinController::liveChannel(std::size_t index) const
{
    // The result is null when the channel is of another class, so callers have to test it.
    return dynamic_cast<ZEVOFFTDataChannel*>(liveDataChannel(index));
}

// Gives a channel its starting settings. updateDataChannels calls it once for each new unique ID,
// so later changes made by the user are not overwritten.
void ZEVOFFTWinController::applyNewChannelDefaults(ZEVOFFTDataChannel* channel)
{
    tsl::UserDefaults& defaults = ZEVODataViewWinController::defaults();
    // A negative stored position is raised to 0 before the cast; -1 would otherwise become the
    // largest 64-bit number. The same holds for the next two.
    channel->setVerticalScaleSelection(
        static_cast<std::uint64_t>(std::max<std::int64_t>(0, defaults.integerForKey(fftdefaults::kVerticalScaleLin))));
    channel->setVerticalScaleLogSelection(
        static_cast<std::uint64_t>(std::max<std::int64_t>(0, defaults.integerForKey(fftdefaults::kVerticalScaleLog))));
    channel->setVerticalScaledBSelection(
        static_cast<std::uint64_t>(std::max<std::int64_t>(0, defaults.integerForKey(fftdefaults::kVerticalScaledB))));
    // Comes before the top is set, because the choice of key below depends on the channel's
    // vertical scale type.
    controls_->applyOptionsToNewChannel(channel);
    const std::vector<std::string>& autoScale = ZEVOControlTablesController::autoScaleTitles();
    const auto scaling =
        std::find(autoScale.begin(), autoScale.end(), defaults.stringForKey(fftdefaults::kAutoScaleType));
    // A stored title that is not in the list leaves the channel's auto scale unchanged.
    if (scaling != autoScale.end())
        channel->setAutoScale(static_cast<std::uint32_t>(scaling - autoScale.begin()));
    const char* topKey = channel->verticalScaleType() == ZEVOFFTDataChannel::ScaleLogarithmic
        ? fftdefaults::kMaxValueLog
        : fftdefaults::kMaxValuedB;
    // With no value under the key, the channel keeps the top it has.
    if (!defaults.objectForKey(topKey).isNone())
        channel->setVerticalOffsetFromText(defaults.doubleForKey(topKey));
    // A channel made for a source chosen in the device outline carries the
    // blank default label; it takes its input's, as a change of the
    // device's labels would give it, so that its trace and files are named.
    if (const ZEVODeviceChannel* source = channel->sourceChannel(); source && channel->label() == " ")
        channel->setLabel(source->label());
}

// Brings the live channels into line with the window's options and refreshes the display. Channels
// seen for the first time get the defaults and their trace's trigger; the others get only the
// values that depend on the device or the analysis.
void ZEVOFFTWinController::updateDataChannels()
{
    // Can be reached before buildControls has run, when there are no options to read yet.
    if (!controls_)
        return;
    followSelectedDevice();
    const bool triggering = enableTriggeringCheckbox_->isChecked();
    std::uint32_t plotting = 0;
    pacer_.resetDrawRate();
    bool newChannel = false;
    const auto live = liveFFTChannels();
    if (triggerIndexOfTrace_.size() < live.size())
        triggerIndexOfTrace_.resize(live.size(), -1);
    for (std::size_t i = 0; i < live.size(); ++i) {
        ZEVOFFTDataChannel* channel = live[i];
        // The insertion succeeds only for an ID not yet in the set, which makes this the test for
        // a new channel.
        if (configuredChannels_.insert(channel->uniqueID()).second) {
            applyNewChannelDefaults(channel);
            // A new channel without a trigger takes the one last recorded for its place among the
            // traces; -1 means there was none.
            if (!channel->trigger() && triggerIndexOfTrace_[i] >= 0)
                joinChannelToTrigger(channel, triggerIndexOfTrace_[i]);
            newChannel = true;
        }
        triggerIndexOfTrace_[i] = channel->trigger() ? triggerList().indexOf(channel->trigger()) : -1;
        channel->synchronizeWithSourceChannel();
        if (ZEVOInputTrigger* trigger = channel->trigger())
            trigger->setTriggerAllChannels(triggering);
        // A length or line count of 0 means no usable choice, and the channel then keeps its
        // present value.
        if (controls_->FFTLength() > 0)
            channel->setDataBufferLength(controls_->FFTLength());
        if (controls_->spectralLines() > 0)
            channel->setNumberOfVisibleSpectralLines(static_cast<std::uint64_t>(controls_->spectralLines()));
        const ZEVODeviceChannel* source = channel->sourceChannel();
        // Sound pressure levels refer to 20 µPa, so 0.02 Pa reads 20·log10(1000) = 60 dB. Other
        // units, and a channel without a source, use 1 as the reference.
        channel->setDBReference(source && source->channelUnitLabel() == "Pa" ? 0.00002 : 1.0);
        if (!channel->freezeDisplay())
            ++plotting;
    }
    setChannelsPlotting(plotting);
    // Channels that are gone no longer count as configured.
    std::set<std::string> present;
    for (ZEVOFFTDataChannel* channel : liveFFTChannels())
        present.insert(channel->uniqueID());
    configuredChannels_.swap(present);
    // Done once after the loop, when every new channel has its defaults and buffer lengths.
    if (newChannel)
        controls_->frequencyWeightingPopupAction(true);
    updatePeakTrackPopups();
    optionsDisplayChanged();
    optionsMarkProjectChanged();
}

// Adapts to a change of device or sample rate. The line counts and spans are listed anew only when
// the rate differs from the one they were last listed for.
void ZEVOFFTWinController::followSelectedDevice()
{
    const double rate = deviceSampleRate();
    if (rate != listedRate_) {
        listedRate_ = rate;
        controls_->updateSpectralLinesComboBox();
        controls_->updateFrequencySpanPopup();
    }
    const std::vector<ZEVODeviceChannel*> all = selectedDeviceChannels();
    bool stale = false;
    // One trigger whose device channel is not among the selected device's channels is enough to
    // rebind; with no triggers nothing happens.
    for (const auto& trigger : triggerList().triggers())
        stale = stale || std::find(all.begin(), all.end(), trigger->deviceChannel()) == all.end();
    if (stale)
        rebindTriggersToSelectedDevice();
}

// Copies the drawing choices out of the widgets, so that they can be read without touching them.
// Before the controls exist the values are 0 and a linear axis; a popup without items gives -1.
void ZEVOFFTWinController::publishDrawingChoices()
{
    peakTrack_[0].store(peakTrackPopup1_ ? peakTrackPopup1_->currentIndex() : 0);
    peakTrack_[1].store(peakTrackPopup2_ ? peakTrackPopup2_->currentIndex() : 0);
    logFrequencyAxis_.store(
        controls_ && controls_->horizontalScaleTypePopup()->currentIndex() == ZEVOFFTDataChannel::AxisLogarithmic);
}

// Redraws everything that depends on the display options. The choices are published first, so that
// the channels redrawn below use the current ones.
void ZEVOFFTWinController::optionsDisplayChanged()
{
    if (!traceView_)
        return;
    publishDrawingChoices();
    reloadTables();
    const bool logX = controls_->horizontalScaleTypePopup()->currentIndex() == ZEVOFFTDataChannel::AxisLogarithmic;
    traceView_->setLogScaleX(logX);
    keepCursorFrequencies();
    const auto live = liveFFTChannels();
    for (std::size_t i = 0; i < live.size(); ++i)
        redrawChannel(live[i]);
    // Captured traces share the plot and its frequency axis with the live ones, so they have to be
    // redrawn as well.
    for (ZEVOFFTDataChannel* captured : shownCapturedFFTChannels())
        redrawChannel(captured);
    updateHorizontalAxisView();
    updateVerticalAxisView();
    traceView_->update();
    refreshInfoPanel();
}

void ZEVOFFTWinController::optionsMarkProjectChanged() { settingsChanged(); }

// A lighter refresh than optionsDisplayChanged: the axis, the peak-track items and the tables are
// updated, but no channel is redrawn.
void ZEVOFFTWinController::refreshTables()
{
    updateVerticalAxisView();
    updatePeakTrackPopups();
    reloadTables();
}

// ---- triggers -----------------------------------------------------------

ZEVOInputTrigger* ZEVOFFTWinController::addInputTriggerAction()
{
    ZEVOInputTrigger* trigger = triggerList().addInputTrigger(selectedDeviceChannels(), true);
    reloadTables();
    return trigger;
}

void ZEVOFFTWinController::removeInputTrigger(ZEVOInputTrigger* trigger)
{
    // Removal comes first because it shifts the triggers behind the removed one. With triggers 0,
    // 1 and 2, removing 1 turns a channel's index 2 into 1, and the loop below records that. Old
    // indices would make updateDataChannels join a new channel to the wrong trigger.
    ZEVOTriggerJoins::removeInputTrigger(trigger);
    const auto live = liveFFTChannels();
    // Also drops the entries of traces that no longer exist and gives unrecorded ones -1.
    triggerIndexOfTrace_.resize(live.size(), -1);
    for (std::size_t i = 0; i < live.size(); ++i)
        triggerIndexOfTrace_[i] = live[i]->trigger() ? triggerList().indexOf(live[i]->trigger()) : -1;
    reloadTables();
}

void ZEVOFFTWinController::EnableTriggeringCheckboxAction(QObject* sender)
{
    if (sender == enableTriggeringCheckbox_) {
        triggerList().setTriggeringEnabled(enableTriggeringCheckbox_->isChecked());
        // The buffers are reset so that data gathered in the other mode is not carried over.
        resetLiveChannelBuffers();
    }
    // Runs for any sender, so the project is marked as changed even when the trigger list was left
    // alone.
    optionsMarkProjectChanged();
}
