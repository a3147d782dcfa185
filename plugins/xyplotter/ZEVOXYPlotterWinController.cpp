// Construction, loading and closing, the two live channels with their
// triggers, and the choice of the X and Y sources.

#include "ZEVOXYPlotterWinController.h"

#include "ZEVOXYPlotterKeys.h"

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
#include "ZEVOVerticalScaleSteps.h"
#include "ZEVOXYPlotterTables.h"

#include <QCheckBox>
#include <QDockWidget>
#include <QGridLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Shared by the windows that the default constructor makes, so the count runs on from one script
// window to the next. Windows given a name or built from an archive take no number from it.
ZEVOScriptWindowNamer gScriptWindowNames {"XY Plotter"};

} // namespace

ZEVOXYPlotterWinController::ZEVOXYPlotterWinController() : ZEVOControlTablesAnswers(gScriptWindowNames.next())
{
    initialize();
}

ZEVOXYPlotterWinController::ZEVOXYPlotterWinController(const std::string& windowName)
    : ZEVOControlTablesAnswers(windowName)
{
    initialize();
}

ZEVOXYPlotterWinController::ZEVOXYPlotterWinController(tsl::DecodeTag tag) : ZEVOControlTablesAnswers(tag)
{
    initialize();
}

// The field controls were built with a reference to this window, so they go first, while settings_
// and the other members still exist.
ZEVOXYPlotterWinController::~ZEVOXYPlotterWinController() { fields_.reset(); }

// Common tail of the three constructors. It runs before any widget exists, so it may set up only
// names, classes and field bindings; the plot, the check box and the tables come later, in
// awakeFromNib().
void ZEVOXYPlotterWinController::initialize()
{
    setPlugInPreferredName(kPlugInName);
    setDataChannelClass<ZEVODataChannel>();
    // The nine statistics rows of a time-domain read-out.
    infoSetupWindowController().setAnalyzerType(0);
    fields_ = std::make_unique<ZEVOFieldControls<ZEVOXYPlotterWinController>>(settingsTable(), *this);
    // Needs fields_ from the line before: the script properties are given its pusher, so that a
    // change made by a script can reach the bound control.
    tsl::addFieldProperties(scriptPropertiesToExtend(), settingsTable(), *this, fields_->pusher());
}

void ZEVOXYPlotterWinController::setContainer(tsl::ScriptableObject* container)
{
    ZEVODataViewWinController::setContainer(container, "XYPlotters");
}

// ---- loading ------------------------------------------------------------

void ZEVOXYPlotterWinController::awakeFromNib()
{
    // Pacing and report count start from zero here and again in startTool(), so nothing counted
    // earlier can let a picture through too soon.
    pacer_.resetCounts();
    channelsReady_.store(0);
    setPlugInPreferredName(kPlugInName);
    removeDataSourceOutlineView();
    buildPlotArea();
    // No cursors to move: the mouse pans or zooms.
    usePanZoomModeControl();
    buildControls();
    setupStandardWindow("XYPlotter Toolbar Identifier");
    // Only a window that was not restored takes the default size; a restored one keeps the size it
    // already has.
    if (!restoredFromArchive())
        resize(kDefaultSize);
    if (QDockWidget* info = infoDrawer())
        resizeDocks({info}, {kInfoPanelWidth}, Qt::Horizontal);
    setWindowTitle(QString::fromStdString(moduleName()));
}

void ZEVOXYPlotterWinController::buildPlotArea()
{
    auto* border = new ZEVOBoxView;
    border->setObjectName(QStringLiteral("viewBorder"));
    auto* grid = new QGridLayout(border);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    traceView_ = new ZEVOOpenGLDataView(border);
    // Both directions are bipolar because both sources swing about zero: the axes run from -5 to
    // +5 divisions, which puts zero in the middle of the plot.
    traceView_->setIsBipolarInX(true);
    traceView_->setIsBipolarInY(true);
    traceView_->setMinimumSize(kPlotMinimumSize);
    horizontalAxis_ = new ZEVOQuartzAxisView(border);
    verticalAxis_ = new ZEVOQuartzAxisView(border);
    auto* corner = new ZEVOQuartzAxisView(border);
    horizontalAxis_->setAxisType(0);
    horizontalAxis_->setZoomLevel(1.0f, 0.0f);
    horizontalAxis_->setShowEndValuesOnly(true);
    verticalAxis_->setAxisType(1);
    verticalAxis_->setZoomLevel(1.0f, 0.0f);
    corner->setAxisType(2);
    ZEVOQuartzAxisView::fixThickness(*verticalAxis_, *horizontalAxis_, *corner, kVerticalAxisWidth,
                                     kHorizontalAxisHeight);
    grid->addWidget(verticalAxis_, 0, 0);
    grid->addWidget(traceView_, 0, 1);
    grid->addWidget(corner, 1, 0);
    grid->addWidget(horizontalAxis_, 1, 1);
    // Only the cell at row 0, column 1 stretches, so a larger window enlarges the trace while the
    // axes keep their fixed thickness.
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(1, 1);
    setViewBorder(border);
    setDataView(traceView_);
    setAxisViews(horizontalAxis_, verticalAxis_, corner);
}

void ZEVOXYPlotterWinController::buildControls()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("XYPlotterControls"));
    auto* column = new QVBoxLayout(panel);
    enableTriggeringCheckbox_ = new QCheckBox(tr("Trigger all channels"));
    enableTriggeringCheckbox_->setObjectName(QStringLiteral("enableTriggeringCheckbox"));
    column->addWidget(enableTriggeringCheckbox_);
    column->addStretch();
    // The options, then the three tables, one page each.
    auto* pages = new QTabWidget;
    pages->setObjectName(QStringLiteral("controlsDrawerPages"));
    pages->addTab(panel, tr("Options"));
    buildTables(pages);
    setControlsView(pages);
    setControlsDrawerContentSizes(QSize(320, 140), QSize(200, 140), QSize(QWIDGETSIZE_MAX, 600));
    // The box is bound to its settings key before pushAll(), which can then bring it into line
    // with the stored value; the order matters for a setting read from a project.
    fields_->checkBox(xykeys::kTriggerAllChannels, enableTriggeringCheckbox_);
    fields_->pushAll();
}

// Settles channels, then indexes, then the display. Saved indexes wait in restoredXSourceIndex_
// and restoredYSourceIndex_ until this point because they can be checked only against the device
// channels and captures the window really has. The closing updateDataChannels() serves both
// branches: it synchronizes the channels and counts those plotting before the first picture is
// tried.
void ZEVOXYPlotterWinController::windowDidLoad()
{
    const bool restored = restoredFromArchive();
    ZEVODataViewWinController::windowDidLoad();
    if (restored) {
        // The action reads settings_ and not the box's state; the box is passed only to satisfy
        // the sender check. This carries the restored flag to the triggers.
        EnableTriggeringCheckboxAction(enableTriggeringCheckbox_);
        rebindTriggersToSelectedDevice();
        if (numSelectedLiveSources() <= 1)
            addLiveChannel();
        replaceRestoredChannels([](std::size_t, ZEVODataChannel*) {});
        // A saved index names a device channel or a shown capture; any
        // other is 0.
        settings_.xSourceIndex = xysources::restoredIndex(restoredXSourceIndex_, sourceCounts());
        settings_.ySourceIndex = xysources::restoredIndex(restoredYSourceIndex_, sourceCounts());
    } else {
        setUpNewWindow();
    }
    dropRestoredChannels();
    updateDataChannels();
    redrawPicture();
}

// Makes the triggers before the channels so that live channel i can join trigger i. X ends on the
// device's first channel and Y on its second, with source indexes 0 and 1 to match.
void ZEVOXYPlotterWinController::setUpNewWindow()
{
    addInputTriggerAction();
    addInputTriggerAction();
    while (numSelectedLiveSources() < 2) {
        // The count before the attempt shows whether a channel was really added. From 0 the loop
        // passes through 1 to 2; if an attempt adds nothing, it returns, as another try could go
        // on forever, and the indexes keep their initial 0 and 1.
        const std::uint32_t before = numSelectedLiveSources();
        addLiveChannel();
        if (numSelectedLiveSources() == before)
            return;
    }
    for (std::uint32_t i = 0; i < 2; ++i)
        if (ZEVODataChannel* channel = liveChannel(i)) {
            // This also reaches a channel that existed before the loop; one made by
            // addLiveChannel() merely gets the same defaults again.
            applyNewChannelDefaults(channel);
            joinChannelToTrigger(channel, i);
        }
    const std::vector<ZEVODeviceChannel*> all = selectedDeviceChannels();
    // Y can move to a channel of its own only if the device has a second one. Its trigger's source
    // index changes with it, and the rebinding comes last so that it sees the new index.
    if (all.size() >= 2) {
        moveAnalyzerChannelToSource(1, all[1]);
        if (ZEVOInputTrigger* second = triggers().at(1))
            second->setTriggerSourceIdx(1);
        rebindTriggersToSelectedDevice();
    }
    if (ZEVODataChannel* x = liveChannel(0))
        x->setLabel("X Signal");
    if (ZEVODataChannel* y = liveChannel(1))
        y->setLabel("Y Signal");
    settings_.xSourceIndex = 0;
    settings_.ySourceIndex = 1;
}

void ZEVOXYPlotterWinController::windowWillClose()
{
    detachTriggers();
    ZEVODataViewWinController::windowWillClose();
}

// Without printing and the customise item: what the window offers its
// toolbar, of which the base's default set is part.
std::vector<std::string> ZEVOXYPlotterWinController::toolbarAllowedItemIdentifiers() const
{
    return {kInfoDrawerItem,    kDataDrawerItem,  kControlsDrawerItem, kDisplayPrefsItem,
            kStartAnalyzerItem, kCaptureDataItem, kExportDataItem,     kMouseCursorModeItem,
            kFlexibleSpaceItem, kSpaceItem,       kSeparatorItem};
}

// ---- channels and sources -----------------------------------------------

ZEVODataChannel* ZEVOXYPlotterWinController::liveChannel(std::size_t index) const
{
    // The range check comes first, so the base is not asked for a channel past the end. A channel
    // of another class also gives nullptr, which callers must test for.
    return index < numSelectedLiveSources() ? dynamic_cast<ZEVODataChannel*>(liveDataChannel(index)) : nullptr;
}

void ZEVOXYPlotterWinController::addLiveChannel()
{
    // The base's action returns nothing used here, so success is read from the count. The new
    // channel is taken to be the last one, and the defaults go to it alone.
    const std::uint32_t before = numSelectedLiveSources();
    addAnalyzerChannelAction();
    if (numSelectedLiveSources() > before)
        if (ZEVODataChannel* added = liveChannel(numSelectedLiveSources() - 1))
            applyNewChannelDefaults(added);
}

void ZEVOXYPlotterWinController::applyNewChannelDefaults(ZEVODataChannel* channel)
{
    tsl::UserDefaults& user = defaults();
    const std::vector<std::string>& titles = ZEVOControlTablesController::autoScaleTitles();
    // The preference holds the menu title, while the channel wants its position: the third title
    // in the list gives mode 2.
    const auto mode = std::find(titles.begin(), titles.end(), user.stringForKey(xydefaults::kAutoScaleType));
    // A title no item carries leaves the channel's own mode.
    if (mode != titles.end())
        channel->setAutoScale(static_cast<std::uint32_t>(mode - titles.begin()));
    // Fetched as a plain value so that a missing or non-numeric preference can be told from a
    // stored 0, which is a valid step. Accepted values run from 0 to kCount - 1; others leave the
    // channel's scale alone.
    const tsl::Value vertical = user.objectForKey(xydefaults::kVerticalScaleIndex);
    if (vertical.isNumber() && vertical.toInt() >= 0
        && vertical.toInt() < static_cast<long long>(verticalsteps::kCount))
        channel->setVerticalScaleSelection(static_cast<std::uint64_t>(vertical.toInt()));
}

// Counted afresh on each call, so an index is judged against the present device and captures. The
// same number may name another source once either changes.
xysources::Counts ZEVOXYPlotterWinController::sourceCounts() const
{
    return {static_cast<std::uint32_t>(selectedDeviceChannels().size()), numSelectedLiveSources(),
            numSelectedDataSources()};
}

// The position found is read in one of two lists: the live channels for a live source, all
// selected data sources for the rest. Either lookup can still fail, so nullptr is a normal answer.
ZEVODataChannel* ZEVOXYPlotterWinController::sourceOfRow(std::uint32_t row) const
{
    const std::uint32_t index = row == 0 ? xSourceIndex() : ySourceIndex();
    const auto source = xysources::sourceOf(index, row, sourceCounts());
    if (!source)
        return nullptr;
    if (source->kind == xysources::Source::Kind::Live)
        return liveChannel(source->position);
    const auto& sources = selectedDataSources();
    return source->position < sources.size() ? dynamic_cast<ZEVODataChannel*>(sources[source->position]) : nullptr;
}

ZEVODataChannel* ZEVOXYPlotterWinController::ySource() const
{
    ZEVODataChannel* y = numSelectedDataSources() >= 2 ? sourceOfRow(1) : nullptr;
    // With no usable Y, X is plotted against itself: a value v becomes the point (v, v), and the
    // trace is a diagonal line.
    return y ? y : xSource();
}

// Everything is checked before anything changes, so a refused choice leaves the window as it was.
// For example, index 2 for row 1 on a four-channel device sets ySourceIndex to 2 and moves live
// channel 1 to the device channel at position 2.
bool ZEVOXYPlotterWinController::chooseSource(std::uint32_t row, std::uint32_t index)
{
    const xysources::Counts counts = sourceCounts();
    if (row >= counts.live || !xysources::sourceOf(index, row, counts))
        return false;
    (row == 0 ? settings_.xSourceIndex : settings_.ySourceIndex) = index;
    // The channel chosen for row r takes place r, where the row reads it.
    if (index < counts.deviceChannels) {
        moveAnalyzerChannelToSource(row, selectedDeviceChannels()[index]);
        if (ZEVODataChannel* channel = liveChannel(row))
            channel->synchronizeWithSourceChannel();
    }
    if (row == 0)
        updateHorizontalAxisView();
    updateVerticalAxisView();
    // While the tool runs, the next paced picture shows the new source; when it is stopped no
    // report would come, so the picture is drawn here.
    if (!toolIsRunning())
        redrawPicture();
    markProjectChanged();
    return true;
}

// ---- triggers -----------------------------------------------------------

// The flag reaches the triggers through the live channels; switching it
// off starts their blocks afresh.
void ZEVOXYPlotterWinController::EnableTriggeringCheckboxAction(QObject* sender)
{
    // Two callers are accepted: the check box, and the window itself, which the settings table
    // passes when the field changes.
    if (sender != enableTriggeringCheckbox_ && sender != this)
        return;
    for (std::uint32_t i = 0; i < numSelectedLiveSources(); ++i)
        if (ZEVODataChannel* channel = liveChannel(i); channel && channel->trigger())
            channel->trigger()->setTriggerAllChannels(settings_.triggerAllChannels);
    if (!settings_.triggerAllChannels)
        resetLiveChannelBuffers();
    markProjectChanged();
}

// X and Y go back to the device's first two channels.
void ZEVOXYPlotterWinController::selectedDeviceChanged()
{
    // Rebinding comes before the count, so that the channels counted are those of the new device.
    // With a single channel both indexes become 0.
    rebindToSelectedDevice();
    const std::uint32_t channels = static_cast<std::uint32_t>(selectedDeviceChannels().size());
    settings_.xSourceIndex = 0;
    settings_.ySourceIndex = channels > 1 ? 1 : 0;
    updateDataChannels();
}
