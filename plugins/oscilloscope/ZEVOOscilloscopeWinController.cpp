// Construction, loading and closing, the channel set and the triggers.

#include "ZEVOOscilloscopeWinController.h"

#include "ZEVOOscilloscopeCursorScripting.h"
#include "ZEVOOscilloscopeKeys.h"
#include "ZEVOOscilloscopeScales.h"
#include "ZEVOOscilloscopeTables.h"

#include "FieldTable.h"
#include "ScriptFieldProperties.h"
#include "UserDefaults.h"
#include "ZEVOBoxView.h"
#include "ZEVOControlTablesController.h"
#include "ZEVODataChannel.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVOFieldControls.h"
#include "ZEVOInputTrigger.h"
#include "ZEVOInputTriggerList.h"
#include "ZEVOOpenGLDataView.h"
#include "ZEVOQuartzAxisView.h"
#include "ZEVOScriptWindowNamer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Shared by all windows of this kind. Only the constructor without arguments draws a name from it;
// a named or decoded window does not.
ZEVOScriptWindowNamer gScriptWindowNames {"Oscilloscope"};

} // namespace

ZEVOOscilloscopeWinController::ZEVOOscilloscopeWinController() : ZEVOControlTablesAnswers(gScriptWindowNames.next())
{
    initialize();
}

ZEVOOscilloscopeWinController::ZEVOOscilloscopeWinController(const std::string& windowName)
    : ZEVOControlTablesAnswers(windowName)
{
    initialize();
}

ZEVOOscilloscopeWinController::ZEVOOscilloscopeWinController(tsl::DecodeTag tag) : ZEVOControlTablesAnswers(tag)
{
    initialize();
}

// The field controls hold a reference to this window and its settings, so they go first, while the
// other members still exist.
ZEVOOscilloscopeWinController::~ZEVOOscilloscopeWinController() { fields_.reset(); }

// The part common to all three constructors. No widget exists yet: the controls are built in
// awakeFromNib and bound to fields_ there.
void ZEVOOscilloscopeWinController::initialize()
{
    setPlugInPreferredName(kPlugInName);
    setDataChannelClass<ZEVODataChannel>();
    // The read-out's nine time-domain statistics rows.
    infoSetupWindowController().setAnalyzerType(0);
    // Has to come before the script properties, which take their pusher from this object.
    fields_ = std::make_unique<ZEVOFieldControls<ZEVOOscilloscopeWinController>>(settingsTable(), *this);
    tsl::addFieldProperties(scriptPropertiesToExtend(), settingsTable(), *this, fields_->pusher());
    ZEVOOscilloscopeCursorScripting::add(scriptPropertiesToExtend(), *this);
}

// The caller names only the container; the key under which the window is listed is fixed here.
void ZEVOOscilloscopeWinController::setContainer(tsl::ScriptableObject* container)
{
    ZEVODataViewWinController::setContainer(container, "oscilloscopes");
}

// ---- loading ------------------------------------------------------------

void ZEVOOscilloscopeWinController::awakeFromNib()
{
    // Builds the interface in order: plot area, controls, then the standard window around them.
    // Size and title come last, when the contents are in place.
    pacer_.resetCounts();
    setPlugInPreferredName(kPlugInName);
    removeDataSourceOutlineView();
    buildPlotArea();
    buildControls();
    setupStandardWindow("Oscilloscope Toolbar Identifier");
    // A window restored from an archive is not given the default size. The info panel's width
    // below is set in both cases, provided the panel exists.
    if (!restoredFromArchive())
        resize(kDefaultSize);
    if (QDockWidget* info = infoDrawer())
        resizeDocks({info}, {kInfoPanelWidth}, Qt::Horizontal);
    setWindowTitle(QString::fromStdString(moduleName()));
}

// Lays out a grid of two by two: the vertical axis left of the traces, the horizontal axis below
// them and a corner piece where the two axes meet. The border is the Qt parent of all four views
// and deletes them with itself.
void ZEVOOscilloscopeWinController::buildPlotArea()
{
    auto* border = new ZEVOBoxView;
    border->setObjectName(QStringLiteral("viewBorder"));
    auto* grid = new QGridLayout(border);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    traceView_ = new ZEVOOpenGLDataView(border);
    traceView_->setIsBipolarInY(true);
    // A sweep may hold many thousands of samples a trace.
    traceView_->setDecimateVertices(true);
    traceView_->setMinimumSize(kPlotMinimumSize);
    horizontalAxis_ = new ZEVOQuartzAxisView(border);
    verticalAxis_ = new ZEVOQuartzAxisView(border);
    auto* corner = new ZEVOQuartzAxisView(border);
    horizontalAxis_->setAxisType(0);
    horizontalAxis_->setZoomLevel(1.0f, 0.0f);
    verticalAxis_->setAxisType(1);
    verticalAxis_->setZoomLevel(1.0f, 0.0f);
    corner->setAxisType(2);
    // The three pieces are sized together, so that the axes line up with the edges of the trace
    // view.
    ZEVOQuartzAxisView::fixThickness(*verticalAxis_, *horizontalAxis_, *corner, kVerticalAxisWidth,
                                     kHorizontalAxisHeight);
    grid->addWidget(verticalAxis_, 0, 0);
    grid->addWidget(traceView_, 0, 1);
    grid->addWidget(corner, 1, 0);
    grid->addWidget(horizontalAxis_, 1, 1);
    // Only the trace view's row and column have a stretch factor, so it takes the extra room when
    // the window grows.
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(1, 1);

    setViewBorder(border);
    setDataView(traceView_);
    setAxisViews(horizontalAxis_, verticalAxis_, corner);
}

// Makes the options page, puts it in front of the table pages and binds the check boxes to the
// settings. The widgets are created without a parent and get one when their layout or tab takes
// them in, so the raw member pointers do not own them.
void ZEVOOscilloscopeWinController::buildControls()
{
    controlsPanel_ = new QWidget;
    controlsPanel_->setObjectName(QStringLiteral("OscilloscopeControls"));
    auto* row = new QHBoxLayout(controlsPanel_);
    auto* traces = new QVBoxLayout;
    addChannelButton_ = new QPushButton(tr("Add Channel"));
    addInputTriggerButton_ = new QPushButton(tr("Add Trigger"));
    enableTriggeringCheckbox_ = new QCheckBox(tr("Trigger all channels"));
    enableTriggeringCheckbox_->setObjectName(QStringLiteral("enableTriggeringCheckbox"));
    traces->addWidget(addChannelButton_);
    traces->addWidget(addInputTriggerButton_);
    traces->addWidget(enableTriggeringCheckbox_);
    traces->addStretch();
    auto* cursors = new QGridLayout;
    enableCursor1Checkbox_ = new QCheckBox(tr("Cursor 1"));
    enableCursor2Checkbox_ = new QCheckBox(tr("Cursor 2"));
    // The traces whose level each cursor's horizontal bar follows.
    auto* bar1 = new QComboBox;
    auto* bar2 = new QComboBox;
    bar1->setObjectName(QStringLiteral("cursor1BarPopup"));
    bar2->setObjectName(QStringLiteral("cursor2BarPopup"));
    cursors->addWidget(enableCursor1Checkbox_, 0, 0);
    cursors->addWidget(bar1, 0, 1);
    cursors->addWidget(enableCursor2Checkbox_, 1, 0);
    cursors->addWidget(bar2, 1, 1);
    // Cursor 1 steps with the View menu's keys; cursor 2 with these.
    auto* cursor2Steps = new QHBoxLayout;
    cursor2LeftButton_ = new QPushButton(tr("◀"));
    cursor2RightButton_ = new QPushButton(tr("▶"));
    cursor2LeftButton_->setObjectName(QStringLiteral("cursor2LeftButton"));
    cursor2RightButton_->setObjectName(QStringLiteral("cursor2RightButton"));
    cursor2LeftButton_->setToolTip(tr("Move cursor 2 one sample to the left"));
    cursor2RightButton_->setToolTip(tr("Move cursor 2 one sample to the right"));
    for (QPushButton* step : {cursor2LeftButton_, cursor2RightButton_}) {
        // Holding a button down emits clicked again and again, and each click moves the cursor by
        // another step.
        step->setAutoRepeat(true);
        cursor2Steps->addWidget(step);
    }
    cursors->addLayout(cursor2Steps, 1, 2);
    cursors->setRowStretch(2, 1);
    // Hands the two menus to the base class in cursor order; the script properties reach them as
    // the window's first and second pop-up.
    setHorizontalCursorBarPopups(bar1, bar2);
    // Adding the nested layouts to the panel's own layout makes the panel the parent of the
    // widgets in them.
    row->addLayout(traces);
    row->addLayout(cursors);
    row->addStretch();
    // The options, then the three tables, one page each.
    drawerPages_ = new QTabWidget;
    drawerPages_->setObjectName(QStringLiteral("controlsDrawerPages"));
    drawerPages_->addTab(controlsPanel_, tr("Options"));
    buildTables(drawerPages_);
    setControlsView(drawerPages_);
    setControlsDrawerContentSizes(QSize(320, 205), QSize(320, 205), QSize(QWIDGETSIZE_MAX, 1000));

    fields_->checkBox(oscopekeys::kCursor1Enable, enableCursor1Checkbox_);
    fields_->checkBox(oscopekeys::kCursor2Enable, enableCursor2Checkbox_);
    fields_->checkBox(oscopekeys::kTriggerAllChannels, enableTriggeringCheckbox_);
    // Follows the three bindings, so that the check boxes start out with the current settings,
    // restored ones included.
    fields_->pushAll();
    // The window is the context object of these connections, so Qt drops them when it is
    // destroyed.
    connect(addChannelButton_, &QPushButton::clicked, this, [this] { addOscilloscopeChannel(); });
    connect(addInputTriggerButton_, &QPushButton::clicked, this, [this] { addInputTriggerAction(); });
    connect(cursor2LeftButton_, &QPushButton::clicked, this, [this] { cursor2Left(); });
    connect(cursor2RightButton_, &QPushButton::clicked, this, [this] { cursor2Right(); });
}

// A restored window applies its archived settings and tries to put its channels back on the
// device. A new one gets a trigger and makes sure of a first channel, which it joins to that
// trigger. Both end by updating the channel set.
void ZEVOOscilloscopeWinController::windowDidLoad()
{
    // Asked before the base class loads the window, and the answer decides which branch runs
    // afterwards.
    const bool restored = restoredFromArchive();
    ZEVODataViewWinController::windowDidLoad();
    if (restored) {
        applyCursorVisibility();
        applyTriggerAllChannels();
        // Triggers archive no channel: they watch their source positions on
        // the project's own device, or nothing when it is absent.
        ZEVODeviceChannelSetup* device = selectedDevice();
        // The selected device has to be the one the project was saved with. Otherwise nothing is
        // rebound, and the restored channels are dropped without replacements.
        if (device && device->deviceUID() == restoredDeviceUID()) {
            rebindTriggersToSelectedDevice();
            // Called with a channel's position and the channel placed there. The trace of the same
            // number gets its length and visibility before the channel is redrawn.
            replaceRestoredChannels([this](std::size_t i, ZEVODataChannel* placed) {
                const auto trace = static_cast<std::uint32_t>(i);
                // The length is signed; without the lower bound, -1 would turn into 4294967295 as
                // an unsigned value.
                traceView_->setTraceBufferLength(static_cast<std::uint32_t>(std::max(0, placed->displayBufferLength())),
                                                 trace);
                traceView_->setDrawTrace(placed->drawChannel(), trace);
                redrawChannel(placed);
            });
        }
        dropRestoredChannels();
    } else {
        // The trigger is made before the channel, because the join at the end of this branch needs
        // trigger 0 to exist.
        addInputTriggerAction();
        // The base made a channel on the device's first input; it takes the
        // defaults of a new channel, as an added one does.
        if (numSelectedLiveSources() == 0)
            addOscilloscopeChannel();
        else if (ZEVODataChannel* first = liveChannel(0))
            applyNewChannelDefaults(first);
        // Asked for anew, as the channel may have been added just above. Without a live channel or
        // a trigger there is nothing to join.
        if (ZEVODataChannel* first = liveChannel(0); first && !triggers().empty())
            joinChannelToTrigger(first, 0);
    }
    traceView_->setDecimateVertices(true);
    updateDataChannels();
}

void ZEVOOscilloscopeWinController::windowWillClose()
{
    // The triggers let go before the base class starts its own closing.
    detachTriggers();
    ZEVODataViewWinController::windowWillClose();
}

// ---- channels -----------------------------------------------------------

ZEVODataChannel* ZEVOOscilloscopeWinController::liveChannel(std::size_t index) const
{
    // Null for an index past the live channels and for a source of another class, so callers have
    // to test the result.
    return index < numSelectedLiveSources() ? dynamic_cast<ZEVODataChannel*>(liveDataChannel(index)) : nullptr;
}

// Sources of another class are left out, so a position in this list can differ from the index
// liveChannel takes.
std::vector<ZEVODataChannel*> ZEVOOscilloscopeWinController::liveChannels() const
{
    std::vector<ZEVODataChannel*> live;
    for (std::size_t i = 0; i < numSelectedLiveSources(); ++i)
        if (ZEVODataChannel* channel = liveChannel(i))
            live.push_back(channel);
    return live;
}

ZEVODataChannel* ZEVOOscilloscopeWinController::traceChannel(std::size_t index) const
{
    // Live channels come first and the other sources follow in the same numbering. With two live
    // channels and three sources, index 2 is the third source.
    if (index < numSelectedLiveSources())
        return liveChannel(index);
    const auto& sources = selectedDataSources();
    return index < sources.size() ? dynamic_cast<ZEVODataChannel*>(sources[index]) : nullptr;
}

ZEVODataChannel* ZEVOOscilloscopeWinController::addOscilloscopeChannel()
{
    // The add action's outcome is read from the count: if it has not grown, no channel was made
    // and the answer is null.
    const std::uint32_t before = numSelectedLiveSources();
    addAnalyzerChannelAction();
    if (numSelectedLiveSources() == before)
        return nullptr;
    // A new channel is taken to be the last live one.
    ZEVODataChannel* added = liveChannel(numSelectedLiveSources() - 1);
    if (added) {
        // The new channel is fed already when the tool runs.
        const auto lock = lockDataPath();
        // The lock covers only the defaults. It is released at the end of this block, before
        // updateDataChannels runs.
        applyNewChannelDefaults(added);
    }
    updateDataChannels();
    return added;
}

// Each default stands on its own: one that is missing or does not fit is passed over, and the
// others still apply.
void ZEVOOscilloscopeWinController::applyNewChannelDefaults(ZEVODataChannel* channel)
{
    tsl::UserDefaults& user = defaults();
    // A title no menu item carries leaves the channel's own default.
    if (const auto mode = oscope::titleIndex(ZEVOControlTablesController::autoScaleTitles(),
                                             user.stringForKey(oscopedefaults::kAutoScaleType)))
        channel->setAutoScale(static_cast<std::uint32_t>(*mode));
    // The setting is stored as a title and becomes an index again here: "5 ms/Div" selects 5.
    if (const auto time = oscope::titleIndex(oscope::timeScaleTitles(), user.stringForKey(oscopedefaults::kTimeScale)))
        channel->setHorizontalScaleSelection(static_cast<std::uint32_t>(*time));
    // Stored as a number, so it is checked for type and for both ends of the range before the
    // cast. A value of -1 would otherwise become a huge unsigned index.
    const tsl::Value vertical = user.objectForKey(oscopedefaults::kVerticalScaleIndex);
    if (vertical.isNumber() && vertical.toInt() >= 0
        && vertical.toInt() < static_cast<long long>(oscope::kVerticalScaleCount))
        channel->setVerticalScaleSelection(static_cast<std::uint64_t>(vertical.toInt()));
    // A channel made for its input alone carries the blank default label; it
    // takes its input's, so that its trace, read-out and files are named.
    if (const ZEVODeviceChannel* source = channel->sourceChannel(); source && channel->label() == " ")
        channel->setLabel(source->label());
}

void ZEVOOscilloscopeWinController::removeOscilloscopeChannel(ZEVODataChannel* channel)
{
    if (!channel)
        return;
    // The channel leaves its trigger before it is removed, so that no trigger keeps a join to a
    // channel that is gone.
    unjoinLiveChannels([channel](const ZEVODataChannel* c) { return c == channel; });
    removeAnalyzerChannel(channel);
    updateDataChannels();
}

// ---- triggers -----------------------------------------------------------

void ZEVOOscilloscopeWinController::EnableTriggeringCheckboxAction(QObject* sender)
{
    // The sender is either the check box or, from setTriggerAllChannels, the window itself. Any
    // other sender still marks the project as changed.
    if (sender == enableTriggeringCheckbox_ || sender == this)
        applyTriggerAllChannels();
    markProjectChanged();
}

void ZEVOOscilloscopeWinController::setTriggerAllChannels(bool on)
{
    // The setting is written first, because the action reads it from there and not from its
    // sender. The push then brings the check box in line.
    settings_.triggerAllChannels = on;
    fields_->push(oscopekeys::kTriggerAllChannels);
    EnableTriggeringCheckboxAction(this);
}

// The oscilloscope passes the state on and keeps the sweeps in progress.
void ZEVOOscilloscopeWinController::applyTriggerAllChannels()
{
    triggerList().setTriggeringEnabled(settings_.triggerAllChannels);
}

void ZEVOOscilloscopeWinController::selectedDeviceChanged()
{
    // Rebinds to the new device first and then updates the channel set.
    rebindToSelectedDevice();
    updateDataChannels();
}

// ---- cursors ------------------------------------------------------------

void ZEVOOscilloscopeWinController::EnableCursorCheckboxAction(QObject* sender)
{
    // State flows two ways. When the trace view itself changed its cursors, the settings and check
    // boxes follow it; for any other sender the settings are taken as right and applied to the
    // view.
    if (traceView_ && sender == traceView_) {
        settings_.cursor1Enabled = traceView_->shouldDrawCursor(0);
        settings_.cursor2Enabled = traceView_->shouldDrawCursor(1);
        fields_->push(oscopekeys::kCursor1Enable);
        fields_->push(oscopekeys::kCursor2Enable);
        // The read-out keeps its own flags, so both branches have to set them before the info
        // panel is refreshed.
        readoutCursorOn_[0].store(settings_.cursor1Enabled);
        readoutCursorOn_[1].store(settings_.cursor2Enabled);
    } else {
        applyCursorVisibility();
    }
    refreshInfoPanel();
    markProjectChanged();
}

void ZEVOOscilloscopeWinController::moveCursor2(std::int32_t samples)
{
    // Cursor 2 has number 1 in the view, which counts from 0. The step is a signed number of
    // samples relative to the present position.
    if (traceView_)
        traceView_->moveCursor(1u, samples);
    markProjectChanged();
}

void ZEVOOscilloscopeWinController::applyCursorVisibility()
{
    // Stored before the test for the view, so the read-out's flags match the settings even when no
    // view has been built.
    readoutCursorOn_[0].store(settings_.cursor1Enabled);
    readoutCursorOn_[1].store(settings_.cursor2Enabled);
    if (!traceView_)
        return;
    // Setting 1 goes to view cursor 0 and setting 2 to view cursor 1; one update then shows both
    // changes.
    traceView_->setDrawCursor(settings_.cursor1Enabled, 0);
    traceView_->setDrawCursor(settings_.cursor2Enabled, 1);
    traceView_->update();
}
