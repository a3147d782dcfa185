// Construction, the window's views and controls, and loading (new or
// restored) in the order the window sets itself up.

#include "ZEVOSpectrogramWinController.h"

#include "FieldDefaults.h"
#include "UserDefaults.h"
#include "ZEVOBoxView.h"
#include "ZEVODeviceChannel.h"
#include "ZEVOFFTOptionRules.h"
#include "ZEVOFFTToolControls.h"
#include "ZEVOOpenGLBarMeterView.h"
#include "ZEVOOpenGLDataView3D.h"
#include "ZEVOQuartzAxisView.h"
#include "ZEVOScriptWindowNamer.h"
#include "ZEVOSpectrogramDataChannel.h"
#include "ZEVOSpectrogramDefaultKeys.h"
#include "ZEVOSpectrogramMenus.h"
#include "ZEVOSpectrogramWinControllerKeys.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace spectrogramkeys;
using Menu = ZEVOSpectrogramMenus::Menu;

namespace {

// One namer for all spectrogram windows of the process; only the constructor without a name draws
// from it.
ZEVOScriptWindowNamer gScriptWindowNames {"Spectrogram"};

// Items are added in the order of the titles, so a popup's current index is the very number the
// settings store. The popup is made without a parent; the layout row it is added to gives it one.
QComboBox* menuPopup(Menu menu, const char* name)
{
    auto* popup = new QComboBox;
    popup->setObjectName(QString::fromLatin1(name));
    for (const std::string& title : ZEVOSpectrogramMenus::titles(menu))
        popup->addItem(QString::fromStdString(title));
    return popup;
}

QCheckBox* checkBox(const QString& title, const char* name)
{
    auto* box = new QCheckBox(title);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

} // namespace

// The defaults are applied after the common set-up and before any control exists; the controls are
// filled from the settings later, in windowDidLoad().
ZEVOSpectrogramWinController::ZEVOSpectrogramWinController() : WindowBase(gScriptWindowNames.next())
{
    initializeSpectrogram();
    tsl::applyUserDefaults(settingsTable(), *this, defaults());
}

ZEVOSpectrogramWinController::ZEVOSpectrogramWinController(const std::string& windowName) : WindowBase(windowName)
{
    initializeSpectrogram();
    tsl::applyUserDefaults(settingsTable(), *this, defaults());
}

// Applies no user defaults, unlike the other two constructors: a decoded window takes its settings
// from the archive.
ZEVOSpectrogramWinController::ZEVOSpectrogramWinController(tsl::DecodeTag tag) : WindowBase(tag)
{
    initializeSpectrogram();
}

ZEVOSpectrogramWinController::~ZEVOSpectrogramWinController() = default;

// The part common to all three constructors. It touches no widgets, since those are built only in
// awakeFromNib().
void ZEVOSpectrogramWinController::initializeSpectrogram()
{
    setPlugInPreferredName(kPlugInName);
    setDataChannelClass<ZEVOSpectrogramDataChannel>();
    // The worker never waits for a change of the live channel.
    setDropsBusyBlocks(true);
    // The key is first looked up as a plain value to tell "never set" from 0. Unset allows surface
    // plots in a running window, as does any stored number but 0.
    const tsl::Value allow = defaults().objectForKey(spectrogramdefaults::kAllowRealtimeSurfacePlots);
    surfPref_ = allow.isNone() || defaults().integerForKey(spectrogramdefaults::kAllowRealtimeSurfacePlots) != 0;
}

// ---- the shown channel -------------------------------------------------------

ZEVOSpectrogramDataChannel* ZEVOSpectrogramWinController::liveSpectrogram() const
{
    // Null when there is no live channel or it is of another kind, so callers test the result
    // before use.
    return dynamic_cast<ZEVOSpectrogramDataChannel*>(liveChannel());
}

ZEVOSpectrogramDataChannel* ZEVOSpectrogramWinController::shownSpectrogram() const
{
    return dynamic_cast<ZEVOSpectrogramDataChannel*>(shownDataChannel());
}

bool ZEVOSpectrogramWinController::acceptsDecodedChannel(const ZVODataChannelCore& channel) const
{
    return dynamic_cast<const ZEVOSpectrogramDataChannel*>(&channel) != nullptr;
}

void ZEVOSpectrogramWinController::configureMadeLiveChannel(ZVODataChannelCore* channel)
{
    channel->setLabel(kPlugInName);
}

// Channels of another kind are passed over. The controls follow the channel first, then its range
// and both axes are brought up to date, so the scales belong to the channel now shown.
void ZEVOSpectrogramWinController::showChannelInControls(ZVODataChannelCore* channel)
{
    if (auto* spectrogram = dynamic_cast<ZEVOSpectrogramDataChannel*>(channel)) {
        // A capture is drawn from its display copy in time order.
        if (spectrogram != liveSpectrogram())
            spectrogram->updateSpectrogramDisplayBuffer();
        updateUIForChannel(spectrogram);
        showChannelRange();
        updateVerticalAxisView();
        updateHorizontalAxisView();
    }
}

void ZEVOSpectrogramWinController::sourceRefreshed()
{
    updateVerticalAxisView();
    updateHorizontalAxisView();
}

// ---- the window's views and controls ------------------------------------------

void ZEVOSpectrogramWinController::awakeFromNib()
{
    pacer_.resetCounts();
    setPlugInPreferredName(kPlugInName);
    // Plot and controls have to exist before the next steps: the drawer takes its sizes from the
    // finished controls panel, and fitPanelsToContents() then needs the drawer's width.
    buildPlotArea();
    buildControls();
    // The panel may grow to any width but to no more than twice its preferred height.
    setControlsDrawerContentSizes(controlsPanel_->sizeHint(), controlsPanel_->minimumSizeHint(),
                                  QSize(QWIDGETSIZE_MAX, controlsPanel_->sizeHint().height() * 2));
    setupStandardWindow(kToolbarIdentifier);
    fitPanelsToContents();
    // Only a new window has its analyzer type set here; a restored one is left with what it
    // already has.
    if (!restoredFromArchive())
        infoSetupWindowController().setAnalyzerType(3);
    setWindowTitle(QString::fromStdString(moduleName()));
}

// The history takes the window's room with its axes at its left and below
// it; the colour bar and its axis stand at its right.
void ZEVOSpectrogramWinController::buildPlotArea()
{
    auto* border = new ZEVOBoxView;
    border->setObjectName(QStringLiteral("viewBorder"));
    auto* grid = new QGridLayout(border);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    surfaceView_ = new ZEVOOpenGLDataView3D(border);
    surfaceView_->setObjectName(QStringLiteral("spectrogramView"));
    surfaceView_->setMinimumSize(kPlotMinimumSize);
    surfaceView_->setDataWindowController(this);
    horizontalAxis_ = new ZEVOQuartzAxisView(border);
    verticalAxis_ = new ZEVOQuartzAxisView(border);
    auto* corner = new ZEVOQuartzAxisView(border);
    horizontalAxis_->setAxisType(0);
    horizontalAxis_->setZoomLevel(1.0f, 0.0f);
    verticalAxis_->setAxisType(1);
    verticalAxis_->setZoomLevel(1.0f, 0.0f);
    verticalAxis_->setAxisValuesType(1);
    corner->setAxisType(2);
    // The three axis views get their thickness together, so that the corner fits the gap between
    // the vertical and the horizontal one.
    ZEVOQuartzAxisView::fixThickness(*verticalAxis_, *horizontalAxis_, *corner, kVerticalAxisWidth,
                                     kHorizontalAxisHeight);
    grid->addWidget(verticalAxis_, 0, 0);
    grid->addWidget(surfaceView_, 0, 1);
    grid->addWidget(corner, 1, 0);
    grid->addWidget(horizontalAxis_, 1, 1);

    // The colour bar: one full bar painted with the view's colour map,
    // beside the axis of its values.
    colorBarColumn_ = new QWidget(border);
    colorBarColumn_->setObjectName(QStringLiteral("colorBarColumn"));
    auto* bar = new QHBoxLayout(colorBarColumn_);
    bar->setContentsMargins(8, 0, 0, 0);
    bar->setSpacing(0);
    barMeterView_ = new ZEVOOpenGLBarMeterView(colorBarColumn_);
    barMeterView_->setObjectName(QStringLiteral("colorBarView"));
    barMeterView_->setFixedWidth(kColorBarWidth);
    barMeterView_->setDrawVerticalBars(true);
    barMeterView_->setSolidTopColor(false);
    const float full = 1.0f;
    barMeterView_->setBarData(&full, 0, 1, 1);
    barMeterView_->setDrawsGridFST(true);
    colorScaleAxisView_ = new ZEVOQuartzAxisView(colorBarColumn_);
    colorScaleAxisView_->setObjectName(QStringLiteral("colorScaleAxisView"));
    colorScaleAxisView_->setAxisType(1);
    colorScaleAxisView_->setZoomLevel(1.0f, 0.0f);
    colorScaleAxisView_->setAxisValuesType(1);
    colorScaleAxisView_->setFixedWidth(kVerticalAxisWidth);
    bar->addWidget(barMeterView_);
    bar->addWidget(colorScaleAxisView_);
    grid->addWidget(colorBarColumn_, 0, 2);
    // Only the cell of the history stretches. A wider or taller window therefore enlarges the
    // plot, while the axes' thickness and the colour bar's width stay as set.
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(1, 1);

    // The border first: the base makes it the central widget.
    setViewBorder(border);
    setDataView(surfaceView_);
    setAxisViews(horizontalAxis_, verticalAxis_, corner);
}

// bindSettings() comes last because it ties fields to widgets of both halves, the shared option
// controls and the display controls made by buildDisplayControls().
void ZEVOSpectrogramWinController::buildControls()
{
    controlsPanel_ = new QWidget;
    controlsPanel_->setObjectName(QStringLiteral("SpectrogramControls"));
    // The analysis options above, the input and display choices below:
    // narrow enough for the window to keep to the screen.
    auto* rows = new QVBoxLayout(controlsPanel_);
    controls_ = new ZEVOFFTToolControls(this, controlsPanel_);
    // The magnitude scale has no logarithmic choice here: the window's own
    // popup stands for it, and the shared one follows it unseen.
    if (auto* form = qobject_cast<QFormLayout*>(controls_->verticalScaleTypePopup()->parentWidget()->layout()))
        form->setRowVisible(controls_->verticalScaleTypePopup(), false);
    rows->addWidget(controls_);
    rows->addWidget(buildDisplayControls());
    setControlsView(controlsPanel_);
    bindSettings();
}

// Builds the input, magnitude and view columns. The setting widgets get no connections here, since
// bindSettings() ties them to their fields; only the segments, the push buttons and the surface
// type radio buttons are connected directly. The caller's layout takes over the returned panel.
QWidget* ZEVOSpectrogramWinController::buildDisplayControls()
{
    auto* panel = new QWidget;
    auto* columns = new QHBoxLayout(panel);
    columns->setContentsMargins(0, 0, 0, 0);

    // Input: the live channel or the captured one, and the live input.
    QFormLayout* input = ZEVOFFTToolControls::addColumn(columns, tr("Input"));
    input->addRow(tr("Channel"), makeLiveInputChannelPopup());
    liveSegment_ = new QToolButton;
    liveSegment_->setText(tr("Live"));
    capturedSegment_ = new QToolButton;
    capturedSegment_->setText(tr("Captured"));
    segments_ = new QButtonGroup(this);
    auto* segmentRow = new QHBoxLayout;
    // A QButtonGroup is exclusive unless told otherwise, so checking one segment releases the
    // other and exactly one of the two stays down.
    for (QToolButton* segment : {liveSegment_, capturedSegment_}) {
        segment->setCheckable(true);
        segments_->addButton(segment);
        segmentRow->addWidget(segment);
    }
    liveSegment_->setChecked(true);
    segmentRow->addStretch();
    input->addRow(segmentRow);
    timeScalePopup_ = menuPopup(Menu::TimeScale, "timeScalePopup");
    input->addRow(tr("History"), timeScalePopup_);
    drawRatePopup_ = menuPopup(Menu::DrawRate, "drawRatePopup");
    input->addRow(tr("Redraws"), drawRatePopup_);

    // Magnitude: its scale and range, and the colours.
    QFormLayout* magnitude = ZEVOFFTToolControls::addColumn(columns, tr("Magnitude"));
    verticalScaleTypePopup_ = menuPopup(Menu::MagnitudeScale, "verticalScaleTypePopup");
    magnitude->addRow(tr("Scale"), verticalScaleTypePopup_);
    ceilingValueTextField_ = new QLineEdit;
    ceilingValueTextField_->setObjectName(QStringLiteral("ceilingValueTextField"));
    magnitude->addRow(tr("Ceiling"), ceilingValueTextField_);
    floorValueTextField_ = new QLineEdit;
    floorValueTextField_->setObjectName(QStringLiteral("floorValueTextField"));
    magnitude->addRow(tr("Floor"), floorValueTextField_);
    autoscaleButton_ = new QPushButton(tr("Autoscale"));
    autoscaleButton_->setObjectName(QStringLiteral("autoscaleButton"));
    magnitude->addRow(autoscaleButton_);
    colorSchemePopup_ = menuPopup(Menu::ColorScheme, "colorSchemePopup");
    magnitude->addRow(tr("Colors"), colorSchemePopup_);
    showColorScaleButton_ = checkBox(tr("Color scale"), "showColorScaleButton");
    magnitude->addRow(showColorScaleButton_);

    // The view: flat map or surface, and how the surface is drawn.
    QFormLayout* view = ZEVOFFTToolControls::addColumn(columns, tr("View"));
    flatMapButton_ = new QRadioButton(QString::fromStdString(ZEVOSpectrogramMenus::titles(Menu::SurfaceType)[0]));
    surfaceButton_ = new QRadioButton(QString::fromStdString(ZEVOSpectrogramMenus::titles(Menu::SurfaceType)[1]));
    surfaceTypeButtons_ = new QButtonGroup(this);
    // The ids are the values of the surfaceType setting, so idClicked hands over the number to
    // store without a translation.
    surfaceTypeButtons_->addButton(flatMapButton_, 0);
    surfaceTypeButtons_->addButton(surfaceButton_, 1);
    view->addRow(flatMapButton_);
    view->addRow(surfaceButton_);
    drawSurfaceButton_ = checkBox(tr("Surface"), "drawSurfaceButton");
    view->addRow(drawSurfaceButton_);
    drawMeshButton_ = checkBox(tr("Mesh"), "drawMeshButton");
    meshTypePopup_ = menuPopup(Menu::MeshType, "meshTypePopup");
    view->addRow(drawMeshButton_, meshTypePopup_);
    draw3DAxesButton_ = checkBox(tr("3-D axes"), "draw3DAxesButton");
    view->addRow(draw3DAxesButton_);
    reset3DViewButton_ = new QPushButton(tr("Reset View"));
    reset3DViewButton_->setObjectName(QStringLiteral("reset3DViewButton"));
    view->addRow(reset3DViewButton_);

    // The groups' click signals come from clicks, not from setChecked(). Code that merely shows a
    // setting therefore does not start these actions.
    connect(segments_, &QButtonGroup::buttonClicked, this, [this] { displayDataTypeSegControlAction(); });
    connect(autoscaleButton_, &QPushButton::clicked, this, [this] { autoscaleButtonAction(); });
    connect(reset3DViewButton_, &QPushButton::clicked, this, [this] { reset3DViewButtonAction(); });
    // The radio buttons have no field of their own, so this does a field's work: store the value,
    // run the action, then mark the project changed.
    connect(surfaceTypeButtons_, &QButtonGroup::idClicked, this, [this](int row) {
        settings_.surfaceType = row;
        surfaceTypeRadioButtonsAction();
        markProjectChanged();
    });
    return panel;
}

// The option controls' own signals run their actions; those of a setting
// go through its field instead, which writes the value first.
void ZEVOSpectrogramWinController::bindSettings()
{
    // Removes the connections these widgets have to the shared controls. Left in place, a user's
    // change would run the option's action there as well, possibly before the field has written
    // the new value. The spectral lines box is not in the list and keeps its own connections.
    for (QWidget* shared :
         {static_cast<QWidget*>(controls_->frequencySpanPopup()), static_cast<QWidget*>(controls_->windowingPopup()),
          static_cast<QWidget*>(controls_->averagingPopup()),
          static_cast<QWidget*>(controls_->frequencyWeightingPopup()),
          static_cast<QWidget*>(controls_->averagesTextField()), static_cast<QWidget*>(controls_->overlapTextField()),
          static_cast<QWidget*>(controls_->guardbandingCheckbox()),
          static_cast<QWidget*>(controls_->antialiasingCheckbox()), static_cast<QWidget*>(controls_->levelTypePopup()),
          static_cast<QWidget*>(controls_->horizontalScaleTypePopup())})
        shared->disconnect(controls_);
    // Each field joins an entry of the settings table to one widget; pushAll() later shows all the
    // values at once. Made after the disconnect above, so the fields' own connections are not
    // affected by it.
    fields_ = std::make_unique<ZEVOFieldControls<ZEVOSpectrogramWinController>>(settingsTable(), *this);
    fields_->popupIndex(kFrequencySpan, controls_->frequencySpanPopup());
    fields_->popupIndex(kWindowing, controls_->windowingPopup());
    fields_->popupIndex(kAveraging, controls_->averagingPopup());
    fields_->popupIndex(kFrequencyWeighting, controls_->frequencyWeightingPopup());
    fields_->numberField(kNumberOfAverages, controls_->averagesTextField());
    // Shown with two decimals: an overlap of 66.6667 reads 66.67.
    fields_->numberField(kOverlap, controls_->overlapTextField(),
                         {[](const tsl::Value& v) { return QString::number(v.toDouble(), 'f', 2); }, {}});
    fields_->checkBox(kGuardbanding, controls_->guardbandingCheckbox());
    fields_->checkBox(kAntialiasing, controls_->antialiasingCheckbox());
    fields_->popupIndex(kVerticalScale, verticalScaleTypePopup_);
    fields_->popupIndex(kLevelType, controls_->levelTypePopup());
    fields_->popupIndex(kTimeScale, timeScalePopup_);
    fields_->popupIndex(kFrequencyScaleType, controls_->horizontalScaleTypePopup());
    // Six significant digits suit both scales: a floor of -100 dB reads -100, and a small linear
    // value such as 0.00002 reads 2e-05.
    const ZEVONumberText range {[](const tsl::Value& v) { return QString::number(v.toDouble(), 'g', 6); }, {}};
    fields_->numberField(kFloorValue, floorValueTextField_, range);
    fields_->numberField(kCeilingValue, ceilingValueTextField_, range);
    fields_->popupIndex(kColorScheme, colorSchemePopup_);
    fields_->checkBox(kShowColorScale, showColorScaleButton_);
    fields_->popupIndex(kDrawRate, drawRatePopup_);
    fields_->checkBox(kDrawSurface, drawSurfaceButton_);
    fields_->checkBox(kDrawMesh, drawMeshButton_);
    fields_->popupIndex(kMeshType, meshTypePopup_);
    fields_->checkBox(kDraw3DAxes, draw3DAxesButton_);
}

// The base gives every tool a controls panel of 320 × 200, too small for
// these columns; a new window opens where the history, the colour bar and
// every control read.
void ZEVOSpectrogramWinController::fitPanelsToContents()
{
    // Only the width is raised, and only if the controls need more than the default; the 0 leaves
    // the default height alone. A restored window is not resized here.
    if (!restoredFromArchive())
        resize(kDefaultSize.expandedTo(QSize(controlsDrawerFullWidth(), 0)));
}

// ---- loading ------------------------------------------------------------------

void ZEVOSpectrogramWinController::windowDidLoad()
{
    const bool restored = restoredFromArchive();
    // What the window was made or decoded with: the base's steps run
    // actions before the controls show the value.
    const ZEVOSpectrogramSettings loaded = settings_;
    // The steps of the base may change settings_ through the actions they run, so the copy taken
    // above is put back right afterwards, before anything is shown from it.
    ZEVODataViewWinController::windowDidLoad();
    settings_ = loaded;
    rebuildLiveInputChannelMenu();
    if (ZEVOSpectrogramDataChannel* live = liveSpectrogram())
        if (const ZEVODeviceChannel* source = live->sourceChannel()) {
            // The source is found by its label, and an unknown label selects the first entry.
            // Where two channels share a label findText() gives the first one; for a restored
            // window finishRestoration() corrects that by position.
            const int at = liveInputChannelPopup()->findText(QString::fromStdString(source->label()));
            liveInputChannelPopup()->setCurrentIndex(at >= 0 ? at : 0);
        }
    verticalAxis_->setAxisTitleString("Frequency (Hz)");
    horizontalAxis_->setAxisTitleString("Time (s)");
    colorScaleAxisView_->setAxisTitleString("Color Scale");
    colorScaleAxisView_->setShouldDrawAxisValues(true);

    // A project's running tool was started by the base: it runs again once
    // its controls and channel are in place.
    const bool wasRunning = toolIsRunning();
    if (wasRunning)
        stopTool();
    // The shared magnitude popup stands for the window's before any option
    // action hands it to the channel.
    controls_->verticalScaleTypePopup()->setCurrentIndex(
        static_cast<int>(ZEVOSpectrogramMenus::channelScaleType(settings_.verticalScaleType)));
    // The two paths differ in where the channel's state comes from: a new window hands its
    // settings to the channel, a restored one installs a decoded channel that brings its own.
    if (restored)
        setUpRestoredWindow();
    else
        setUpNewWindow();
    // Until now noteSettings() returned at once, so the actions run during loading could not
    // overwrite the settings from controls not yet filled. From here on the controls are the
    // source, and the next call takes the first copy.
    settingsShown_ = true;
    noteSettings();
    // The tool is stopped at this point, so the toggle starts it, now with its channel and options
    // in place.
    if (wasRunning)
        toggleAnalyzer(this);
    // The last steps wait until the event loop has run for a while. The timer is tied to this
    // controller, so nothing is called if the window is gone by then.
    if (restored)
        QTimer::singleShot(kFinishRestorationDelayMs, this, [this] { finishRestoration(); });
}

// Works in two passes: first all controls are given their values, then each option's action
// carries its value to the live channel. An action run earlier could read a neighbouring control
// that is still empty.
void ZEVOSpectrogramWinController::setUpNewWindow()
{
    const ZEVOSpectrogramSettings& s = settings_;
    controls_->setGuardbanding(s.guardbanding == 1);
    controls_->setNumberOfAverages(s.numberOfAverages);
    controls_->setOverlap(s.overlap);
    controls_->setAntialiasing(s.antialiasing == 1);
    controls_->updateSpectralLinesComboBox();
    controls_->updateFrequencySpanPopup();
    fields_->pushAll();
    // The default is a frequency resolution, not a line count. It is turned into a choice of lines
    // only after pushAll(), when the span popup already shows its setting.
    controls_->chooseSpectralLinesFromResolution(spectrogramdefaults::kFrequencyResolution);
    controls_->updateFrequencySpanPopup();

    // The options reach the live channel in the order a user's would.
    updateDataChannels();
    controls_->frequencyWeightingPopupAction(true);
    controls_->averagingPopupAction();
    controls_->averagesTextFieldAction();
    controls_->overlapTextFieldAction();
    controls_->windowingPopupAction();
    controls_->guardbandingButtonAction();
    controls_->antialiasingButtonAction();
    controls_->frequencySpanPopupAction();
    controls_->spectralLinesComboBoxAction();
    floorValueTextFieldAction();
    ceilingValueTextFieldAction();
    timeScalePopupAction();
    verticalScaleTypePopupAction();
    applyDisplaySettings();
}

// Runs the analysis options first, then swaps in the decoded channel, then applies what belongs to
// the display. The floor, ceiling and time scale actions of a new window are absent here, because
// the decoded channel carries its own range and history.
void ZEVOSpectrogramWinController::setUpRestoredWindow()
{
    const ZEVOSpectrogramSettings& s = settings_;
    controls_->setGuardbanding(s.guardbanding == 1);
    controls_->setNumberOfAverages(s.numberOfAverages);
    controls_->setOverlap(s.overlap);
    controls_->setAntialiasing(s.antialiasing == 1);
    showRestoredSpectralLines();
    fields_->pushAll();
    controls_->averagesTextFieldAction();
    controls_->windowingPopupAction();
    controls_->averagingPopupAction();
    controls_->antialiasingButtonAction();
    controls_->guardbandingButtonAction();
    controls_->frequencySpanPopupAction();
    controls_->overlapTextFieldAction();

    // The decoded live channel, with its history and its own range, takes
    // the place and source of the one the base made.
    installRestoredLiveChannel();
    if (ZEVOSpectrogramDataChannel* live = liveSpectrogram()) {
        // Marks the decoded channel as already configured. Otherwise updateDataChannels() below
        // would take it for a new one and set its weighting, time scale, floor and ceiling from
        // the window's settings.
        configuredChannel_ = live->uniqueID();
        // The raw buffer follows the buffer size of the device as it is now, which need not be the
        // one in use when the archive was written.
        if (const ZEVODeviceChannel* source = live->sourceChannel())
            live->setRawDataBufferLength(source->deviceIOBufferSize());
        // Its display copy in time order, as a stopped view is drawn.
        live->updateSpectrogramDisplayBuffer();
    }
    updateDataChannels();
    controls_->levelTypePopupAction();
    controls_->frequencyWeightingPopupAction(true);
    applyDisplaySettings();
    showSegment(settings_.displayDataType);
    // showSegment() only moves the buttons, with the group's signals held back, so the switch to
    // the live or captured channel has to be started explicitly.
    displayDataTypeSegControlAction();
    showChannelRange();
}

// The line count as stored, else as older archives placed it in the list.
void ZEVOSpectrogramWinController::showRestoredSpectralLines()
{
    // The result is stored back, so the settings then hold the line count actually chosen,
    // whichever of the two archived forms it came from.
    settings_.spectralLines = tsl::Value(controls_->restoreSpectralLines(
        settings_.spectralLines, settings_.legacySpectralLinesSelection, settings_.guardbanding == 1));
}

// The last common part of both set-ups: each display choice is carried to the views by its own
// action. It expects the controls to show the settings already; the axes follow last, when the
// scheme and the surface type are settled.
void ZEVOSpectrogramWinController::applyDisplaySettings()
{
    drawRatePopupAction();
    colorSchemePopupAction();
    showColorScaleButtonAction();
    drawSurfaceButtonAction();
    drawMeshButtonAction(nullptr);
    surfaceTypeRadioButtonsAction();
    meshTypeRadioButtonsAction();
    draw3DAxesButtonAction();
    updateHorizontalAxisView();
    updateVerticalAxisView();
}

// Runs once, a short while after a restored window has loaded. A running tool is restarted, the
// input popup is set to the live source, and the two scale actions are repeated.
void ZEVOSpectrogramWinController::finishRestoration()
{
    if (toolIsRunning()) {
        stopTool();
        startTool();
    }
    if (ZEVOSpectrogramDataChannel* live = liveSpectrogram()) {
        const std::vector<ZEVODeviceChannel*> all = selectedDeviceChannels();
        const auto at = std::find(all.begin(), all.end(), live->sourceChannel());
        // The position in the device's channel list serves as the popup index. It is used only if
        // the popup has that many items; otherwise, or when the source is not in the list, the
        // earlier selection stays.
        if (at != all.end() && at - all.begin() < liveInputChannelPopup()->count())
            liveInputChannelPopup()->setCurrentIndex(static_cast<int>(at - all.begin()));
    }
    controls_->horizontalScaleTypePopupAction();
    verticalScaleTypePopupAction();
}

// The way back from controls to settings, for the options whose changes need not pass through a
// field. It does nothing before windowDidLoad() has filled the controls, or while there are none.
void ZEVOSpectrogramWinController::noteSettings()
{
    if (!settingsShown_ || !controls_)
        return;
    ZEVOSpectrogramSettings& s = settings_;
    // A popup without a selection reports -1; it is stored as 0, the first item, so that the
    // settings hold a valid index.
    const auto indexOf = [](const QComboBox* popup) { return std::max(0, popup->currentIndex()); };
    controls_->noteOptions(s);
    s.frequencyWeighting = indexOf(controls_->frequencyWeightingPopup());
    s.levelType = indexOf(controls_->levelTypePopup());
    s.frequencyScaleType = indexOf(controls_->horizontalScaleTypePopup());
}

// The settings are brought up to date before the project is marked, so whatever reacts to the mark
// finds the current values.
void ZEVOSpectrogramWinController::optionsMarkProjectChanged()
{
    noteSettings();
    markProjectChanged();
}

// The tool is stopped before the base goes through its closing steps, so these do not meet a
// running analysis.
void ZEVOSpectrogramWinController::windowWillClose()
{
    if (toolIsRunning())
        stopTool();
    ZEVOSingleLiveChannelWinController::windowWillClose();
}

// ---- the channels ---------------------------------------------------------------

void ZEVOSpectrogramWinController::updateDataChannels()
{
    // Can be called before buildControls() has made the controls; every value needed below comes
    // from them or is shown in them.
    if (!controls_)
        return;
    pacer_.resetDrawRate();
    std::uint32_t plotting = 0;
    if (ZEVOSpectrogramDataChannel* live = liveSpectrogram()) {
        // The worker drops the blocks that come meanwhile: none meets a
        // channel half set.
        const auto lock = lockChannelUpdate();
        // The full set of options is applied once for each channel, recognised by its unique ID.
        // On later calls for the same channel this part is skipped, so its current range,
        // weighting and time scale are not reset.
        if (configuredChannel_ != live->uniqueID()) {
            configuredChannel_ = live->uniqueID();
            controls_->applyOptionsToNewChannel(live);
            live->setFrequencyWeightingSelection(static_cast<std::uint32_t>(settings_.frequencyWeighting));
            live->setTimeScale(ZEVOSpectrogramMenus::timeScaleSeconds(settings_.timeScale));
            live->setFloorValue(settings_.floorValue);
            live->setCeilingValue(settings_.ceilingValue);
        }
        live->synchronizeWithSourceChannel();
        // A length or line count of 0 or less means the controls have no usable choice yet; the
        // channel then keeps its own.
        if (controls_->FFTLength() > 0)
            live->setDataBufferLength(controls_->FFTLength());
        if (controls_->spectralLines() > 0)
            live->setNumberOfVisibleSpectralLines(static_cast<std::uint64_t>(controls_->spectralLines()));
        live->setAutoScale(0);
        const ZEVODeviceChannel* source = live->sourceChannel();
        // Sound pressure in pascals is referred to 20 µPa, other units to 1. A level of 1 Pa thus
        // reads 20·log10(1 / 0.00002), about 94 dB, while 1 V reads 0 dB.
        live->setDBReference(source && source->channelUnitLabel() == "Pa" ? 0.00002f : 1.0f);
        if (!live->freezeDisplay())
            plotting = 1;
    }
    // The lock ended with the block above, so the worker is not held up by the drawing below. The
    // count is 1 with an unfrozen live channel, else 0.
    setChannelsPlotting(plotting);
    // A running tool draws as its blocks arrive; a stopped one would go on showing the old picture
    // without this.
    if (!toolIsRunning())
        refreshDisplay();
    updateVerticalAxisView();
    updateHorizontalAxisView();
    optionsMarkProjectChanged();
}

// Needs a channel that is not null; showChannelInControls() passes one it has just checked. The
// analysis options act on the live channel, so they are disabled while a capture is shown.
void ZEVOSpectrogramWinController::updateUIForChannel(ZEVOSpectrogramDataChannel* channel)
{
    if (!controls_)
        return;
    // Being the live channel is not enough: its input must also be current, or the options stay
    // disabled and the Captured segment is shown.
    const bool live = channel == liveSpectrogram() && inputChannelIsCurrent();
    for (QWidget* option :
         {static_cast<QWidget*>(controls_->frequencySpanPopup()), static_cast<QWidget*>(controls_->windowingPopup()),
          static_cast<QWidget*>(controls_->averagingPopup()), static_cast<QWidget*>(controls_->averagesTextField()),
          static_cast<QWidget*>(controls_->overlapTextField()),
          static_cast<QWidget*>(controls_->guardbandingCheckbox()),
          static_cast<QWidget*>(controls_->antialiasingCheckbox()),
          static_cast<QWidget*>(controls_->spectralLinesComboBox()),
          static_cast<QWidget*>(controls_->frequencyWeightingPopup()), static_cast<QWidget*>(timeScalePopup_)})
        option->setEnabled(live);
    showSegment(live ? 0 : 1);
    // Shows the weighting the channel itself carries, which for a capture may differ from the
    // window's setting.
    ZEVOFFTToolControls::selectIndex(controls_->frequencyWeightingPopup(),
                                     static_cast<int>(channel->frequencyWeightingSelection()));
}

// Segment 1 is Captured, any other value Live. Before the display controls are built there is
// nothing to show and the call returns.
void ZEVOSpectrogramWinController::showSegment(int segment)
{
    if (!liveSegment_)
        return;
    // Holds the group's signals until the method returns, so that moving the buttons from code is
    // not taken for a user's choice.
    const QSignalBlocker blocker(segments_);
    (segment == 1 ? capturedSegment_ : liveSegment_)->setChecked(true);
}

#include "moc_ZEVOSpectrogramWinController.cpp"
