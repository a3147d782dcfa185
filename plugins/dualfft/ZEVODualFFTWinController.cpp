// Construction, loading and closing, the controls, and what the shared FFT
// controls need of the window.

#include "ZEVODualFFTWinController.h"

#include "FieldDefaults.h"
#include "UserDefaults.h"
#include "ZEVOBoxView.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODualFFTCursorScripting.h"
#include "ZEVODualFFTDataChannel.h"
#include "ZEVODualFFTDefaultKeys.h"
#include "ZEVODualFFTIRWindowControls.h"
#include "ZEVODualFFTMeasurementHold.h"
#include "ZEVODualFFTTables.h"
#include "ZEVOFFTOptionRules.h"
#include "ZEVOFFTToolControls.h"
#include "ZEVOInputTriggerList.h"
#include "ZEVONoiseSignal.h"
#include "ZEVOOpenGLDataView.h"
#include "ZEVOQuartzAxisView.h"
#include "ZEVOScriptWindowNamer.h"
#include "ZEVOSweptSine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One namer serves all windows of this kind in the process, so windows made without a name take
// successive ones from it.
ZEVOScriptWindowNamer gScriptWindowNames {"Dual FFT Analyzer"};

// Chooses the item with exactly this title, upper and lower case included. A title the list does
// not have leaves the present choice alone.
void selectTitle(QComboBox* box, const std::string& title)
{
    const int index = box->findText(QString::fromStdString(title));
    if (index >= 0)
        box->setCurrentIndex(index);
}

} // namespace

ZEVODualFFTWinController::ZEVODualFFTWinController() : WindowBase(gScriptWindowNames.next())
{
    // This has to come first: it registers the factory defaults that applyUserDefaults reads in
    // the next step.
    initializeDualFFT();
    tsl::applyUserDefaults(settingsTable(), *this, defaults());
}

ZEVODualFFTWinController::ZEVODualFFTWinController(const std::string& windowName) : WindowBase(windowName)
{
    // The order is the same as for an unnamed window, and the namer is not advanced, since the
    // name is given.
    initializeDualFFT();
    tsl::applyUserDefaults(settingsTable(), *this, defaults());
}

// What a restored window holds for a key its archive lacks: 0, but the
// number of averages, which keeps the user's default.
ZEVODualFFTWinController::ZEVODualFFTWinController(tsl::DecodeTag tag) : WindowBase(tag)
{
    // The user defaults are not applied as a whole here. The two zeros below replace the starting
    // values of the settings, such as the 1 that pre-sends begin with, so that they do not stand
    // in for a key the archive lacks.
    initializeDualFFT();
    settings_.antialiasing = 0;
    settings_.excitationPresends = 0;
    if (const auto averages = tsl::fieldDefault(*settingsTable().field("ZEVONumberOfAveragesKey"), defaults()))
        settings_.numberOfAverages = static_cast<std::int32_t>(averages->toInt());
}

ZEVODualFFTWinController::~ZEVODualFFTWinController()
{
    // Drawing ends before the links to channels and triggers are cut. windowWillClose takes the
    // same four steps, so each of them must bear being run a second time.
    stopDrawing();
    leaveExcitationDestination();
    leaveReferenceChannels();
    triggers_->detachAll();
}

// The part the three constructors share. It runs before a view or control exists, so nothing in it
// may touch the widgets.
void ZEVODualFFTWinController::initializeDualFFT()
{
    setPlugInPreferredName(kPlugInName);
    // The base makes the window's data channels from this class. Later casts to
    // ZEVODualFFTDataChannel, such as the one in shownMeasurements, rely on it.
    setDataChannelClass<ZEVODualFFTDataChannel>();
    triggers_ = std::make_unique<ZEVOInputTriggerList>(this);
    noiseSignal_ = std::make_unique<ZEVONoiseSignal>();
    noiseSignal_->initData();
    // Initialised when a new window loads; a restored one takes the archived.
    sweptSine_ = std::make_unique<ZEVOSweptSine>();
    sweptSine_->setSweepSynthesisDomain(ZEVOSweptSine::FrequencyDomain);
    ZEVODualFFTOptionRules::registerFactoryDefaults();
    // The dual-channel read-out rows.
    infoSetupWindowController().setAnalyzerType(3);
    buildScripting();
}

// ---- loading ------------------------------------------------------------

void ZEVODualFFTWinController::awakeFromNib()
{
    pacer_.resetCounts();
    setPlugInPreferredName(kPlugInName);
    removeDataSourceOutlineView();
    // The plot comes before the controls, because the cursor and display actions work on the trace
    // view, and the controls before showSettings, which writes into them.
    buildPlotArea();
    buildControls();
    setControlsDrawerContentSizes(kControlsDrawerSize, kControlsDrawerSize, kControlsDrawerMaximumSize);
    setupStandardWindow(kToolbarIdentifier);
    fitPanelsToContents();
    // A restored window shows its settings once its device is chosen.
    if (!restoredFromArchive())
        showSettings();
    controls_->updateSpectralLinesComboBox();
    // A restored window keeps the excitation state its archive gave it; only a new one is set to
    // its starting state here.
    if (!restoredFromArchive()) {
        noiseSignal_->initData();
        noiseSignal_->setRunningState(false);
        noiseSignal_->setRunningStatePsRand(true);
        sweptSine_->initData();
        sweptSine_->setSweepSynthesisDomain(ZEVOSweptSine::FrequencyDomain);
        sweptSine_->setSweepRepeat(true);
        sweptSine_->setRunningState(true);
    }
    setWindowTitle(QString::fromStdString(moduleName()));
}

// Lays the plot out as a two by two grid: the vertical axis beside the traces, the horizontal axis
// below them and a corner piece where the axes meet.
void ZEVODualFFTWinController::buildPlotArea()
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
    horizontalAxis_ = new ZEVOQuartzAxisView(border);
    verticalAxis_ = new ZEVOQuartzAxisView(border);
    auto* corner = new ZEVOQuartzAxisView(border);
    horizontalAxis_->setAxisType(0);
    horizontalAxis_->setZoomLevel(1.0f, 0.0f);
    verticalAxis_->setAxisType(1);
    verticalAxis_->setZoomLevel(1.0f, 0.0f);
    verticalAxis_->setAxisValuesType(1);
    corner->setAxisType(2);
    // The axes keep a fixed thickness and only the trace cell stretches, so the scales stay in
    // line with the plot when the window is resized.
    ZEVOQuartzAxisView::fixThickness(*verticalAxis_, *horizontalAxis_, *corner, kVerticalAxisWidth,
                                     kHorizontalAxisHeight);
    grid->addWidget(verticalAxis_, 0, 0);
    grid->addWidget(traceView_, 0, 1);
    grid->addWidget(corner, 1, 0);
    grid->addWidget(horizontalAxis_, 1, 1);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // The base draws and updates through these views, so they are handed over once the grid is
    // complete.
    setViewBorder(border);
    setDataView(traceView_);
    setAxisViews(horizontalAxis_, verticalAxis_, corner);
}

void ZEVODualFFTWinController::buildControls()
{
    controlsPanel_ = new QWidget;
    controlsPanel_->setObjectName(QStringLiteral("DualFFTControls"));
    // The option columns on the first tab, the measurement tables on the
    // others, as in the single-channel analyzer's drawer.
    auto* tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("controlsDrawerPages"));
    tabs->setDocumentMode(true);
    auto* panel = new QVBoxLayout(controlsPanel_);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(tabs);
    auto* options = new QWidget;
    auto* columns = new QHBoxLayout(options);
    columns->setContentsMargins(6, 0, 6, 0);
    tabs->addTab(options, tr("Options"));

    functionPopup_ = new QComboBox;
    functionPopup_->setObjectName(QStringLiteral("functionPopup"));
    // Each slot gets an item, a blank one too, so that the pop-up's index is the slot number.
    // Leaving a slot out would shift the later functions and the scale types stored for them.
    for (std::uint32_t slot = 0; slot < ZEVODualFFTOptionRules::kNumberOfSlots; ++slot) {
        const auto display = ZEVODualFFTOptionRules::slotDisplay(slot);
        functionPopup_->addItem(display ? QString::fromUtf8(display->title) : QString());
    }
    // Slot 9 names no function: a blank row that cannot be chosen.
    if (auto* model = qobject_cast<QStandardItemModel*>(functionPopup_->model()))
        model->item(static_cast<int>(ZEVODualFFTOptionRules::kNoFunctionSlot))->setEnabled(false);
    IRWindowingPopup_ = new QComboBox;
    IRWindowingPopup_->setObjectName(QStringLiteral("IRWindowingPopup"));
    // The chosen index is what the settings keep, so the order of these titles must not change.
    for (const char* title : {"None", "Bartlett", "Blackman", "Flat Top", "Hamming", "Hann", "Rife-Vincent 2"})
        IRWindowingPopup_->addItem(QString::fromUtf8(title));
    unwrappedPhaseButton_ = new QCheckBox(tr("Unwrap phase"));
    addMeasurementButton_ = new QPushButton(tr("Add Measurement"));
    noticeLabel_ = new QLabel;
    noticeLabel_->setWordWrap(true);
    // The excitation sits below the function choice, to keep the panel
    // within a 1280-point screen.
    auto* functionStack = new QVBoxLayout;
    columns->addLayout(functionStack);
    QFormLayout* function = ZEVOFFTToolControls::addColumn(functionStack, tr("Function"));
    function->addRow(tr("Show"), functionPopup_);
    function->addRow(tr("IR window"), IRWindowingPopup_);
    function->addRow(unwrappedPhaseButton_);
    function->addRow(addMeasurementButton_);
    function->addRow(noticeLabel_);
    ZEVOFFTToolControls::addColumn(functionStack, tr("Excitation"))->addRow(buildExcitationControls());

    controls_ = new ZEVOFFTToolControls(this, controlsPanel_);
    // Level type and frequency weighting belong to the single-channel
    // analyzer: a transfer function has neither.
    for (QWidget* unused : {static_cast<QWidget*>(controls_->levelTypePopup()),
                            static_cast<QWidget*>(controls_->frequencyWeightingPopup())})
        if (auto* form = qobject_cast<QFormLayout*>(unused->parentWidget()->layout()))
            form->setRowVisible(unused, false);
    columns->addWidget(controls_);

    enableCursor1_ = new QCheckBox(tr("Cursor 1"));
    enableCursor2_ = new QCheckBox(tr("Cursor 2"));
    peakTrackPopup1_ = new QComboBox;
    peakTrackPopup2_ = new QComboBox;
    // The lists are filled with measurement names later; a minimum of twelve characters keeps the
    // pop-ups from being laid out too narrow while they are nearly empty.
    for (QComboBox* popup : {peakTrackPopup1_, peakTrackPopup2_})
        popup->setMinimumContentsLength(12);
    harmonicPopup1_ = new QComboBox;
    harmonicPopup2_ = new QComboBox;
    // The index of an item equals its number of harmonics, with 0 for none, which lets
    // harmonicCursorPopupAction use the index as the count.
    for (QComboBox* harmonics : {harmonicPopup1_, harmonicPopup2_})
        for (int count = 0; count <= ZEVOSpectrumSettings::kMaxHarmonics; ++count)
            harmonics->addItem(count == 0 ? tr("None") : QString::number(count));
    QFormLayout* cursors = ZEVOFFTToolControls::addColumn(columns, tr("Cursors"));
    cursors->addRow(enableCursor1_, peakTrackPopup1_);
    cursors->addRow(enableCursor2_, peakTrackPopup2_);
    cursors->addRow(tr("Harmonics 1"), harmonicPopup1_);
    cursors->addRow(tr("Harmonics 2"), harmonicPopup2_);
    auto* bar1 = new QComboBox;
    auto* bar2 = new QComboBox;
    cursors->addRow(tr("Cursor 1 bar"), bar1);
    cursors->addRow(tr("Cursor 2 bar"), bar2);
    setHorizontalCursorBarPopups(bar1, bar2);
    cursors->addRow(buildIRWindowControls());
    columns->addStretch();
    // The tables come after the shared controls because their host methods read the scale type
    // from them.
    tables_ = new ZEVODualFFTTables(*this);
    tables_->buildViews(tabs);
    setControlsView(controlsPanel_);
    updatePeakTrackPopups();

    // clicked comes from the user and not from setChecked, so showing a state in the box does not
    // run the action.
    connect(unwrappedPhaseButton_, &QCheckBox::clicked, this, [this] { unwrappedPhaseButtonAction(); });
    connect(addMeasurementButton_, &QPushButton::clicked, this, [this] { addMeasurementAction(); });
    // Peak tracking follows its popup however it changes: the list is
    // rebuilt as measurements come and go.
    for (int cursor = 0; cursor < 2; ++cursor)
        connect(peakTrackPopup(cursor), &QComboBox::currentIndexChanged, this,
                [this, cursor] { peakTrackPopupAction(cursor); });
    // The shared controls' own signals run the shared actions; the ones
    // with rules of this window's come here instead, and those of a setting
    // write the settings value first.
    for (QWidget* shared :
         {static_cast<QWidget*>(controls_->spectralLinesComboBox()),
          static_cast<QWidget*>(controls_->frequencySpanPopup()), static_cast<QWidget*>(controls_->windowingPopup()),
          static_cast<QWidget*>(controls_->averagingPopup()), static_cast<QWidget*>(controls_->averagesTextField()),
          static_cast<QWidget*>(controls_->overlapTextField()),
          static_cast<QWidget*>(controls_->guardbandingCheckbox()),
          static_cast<QWidget*>(controls_->antialiasingCheckbox()),
          static_cast<QWidget*>(controls_->verticalScaleTypePopup()),
          static_cast<QWidget*>(controls_->horizontalScaleTypePopup())})
        shared->disconnect(controls_);
    // The loop above has cut only the connections that end in the shared controls object. Binding
    // the fields after it leaves each of these controls with one handler for its setting, found by
    // its key in the settings table.
    fields_ = std::make_unique<ZEVOFieldControls<ZEVODualFFTWinController>>(settingsTable(), *this);
    fields_->popupIndex("ZEVOFunctionSelectionKey", functionPopup_);
    fields_->popupIndex("ZEVOIRWindowingSelectionKey", IRWindowingPopup_);
    fields_->checkBox("ZEVOCursor1EnableKey", enableCursor1_);
    fields_->checkBox("ZEVOCursor2EnableKey", enableCursor2_);
    fields_->popupIndex("ZEVOHarmonicCursorSelectionKey", harmonicPopup1_);
    fields_->popupIndex("ZEVOHarmonicCursor2SelectionKey", harmonicPopup2_);
    fields_->popupIndex("ZEVOFrequencySpanSelectionKey", controls_->frequencySpanPopup());
    fields_->popupIndex("ZEVOWindowingSelectionKey", controls_->windowingPopup());
    fields_->popupIndex("ZEVOAveragingSelectionKey", controls_->averagingPopup());
    fields_->numberField("ZEVONumberOfAveragesKey", controls_->averagesTextField());
    // The overlap is shown with two decimals, so 66.667 reads 66.67.
    fields_->numberField("ZEVOFFTOverlapKey", controls_->overlapTextField(),
                         {[](const tsl::Value& v) { return QString::number(v.toDouble(), 'f', 2); }, {}});
    fields_->checkBox("ZEVOGuardbandingKey", controls_->guardbandingCheckbox());
    fields_->checkBox("ZEVODigitalAntialiasingKey", controls_->antialiasingCheckbox());
    // activated is sent for a user's choice and not when code sets the index. Filling these
    // controls therefore does not run their actions, and showSettings calls the ones it needs
    // itself.
    connect(controls_->spectralLinesComboBox(), &QComboBox::activated, this, [this] { spectralLinesComboBoxAction(); });
    connect(controls_->verticalScaleTypePopup(), &QComboBox::activated, this,
            [this] { verticalScaleTypePopupAction(); });
    connect(controls_->horizontalScaleTypePopup(), &QComboBox::activated, this,
            [this] { horizontalScaleTypePopupAction(); });
}

void ZEVODualFFTWinController::fitPanelsToContents()
{
    // Wide enough that the options scroll only up and down.
    if (!restoredFromArchive())
        resize(kDefaultSize.expandedTo(QSize(controlsDrawerFullWidth(), 0)));
    // The panel's width is set for new and restored windows alike, while the window's size above
    // is left alone in a restored one.
    if (QDockWidget* info = infoDrawer())
        resizeDocks({info}, {kInfoPanelWidth}, Qt::Horizontal);
}

// Turns the user's default frequency resolution into a line count for a new window: the
// resolution, rate and span give an FFT length, and the length, with or without guard banding,
// gives the lines.
void ZEVODualFFTWinController::chooseLinesFromResolution()
{
    const bool guard = controls_->guardbanding();
    const double rate = deviceSampleRate();
    std::uint64_t lines = 0;
    // The span pop-up answers -1 without a choice, which is read as the first span before the
    // unsigned cast.
    if (const auto length = ZEVODualFFTOptionRules::linesForResolution(
            rate, defaults().doubleForKey(dualfftdefaults::kFrequencyResolution),
            static_cast<std::uint32_t>(std::max(0, controls_->frequencySpanPopup()->currentIndex()))))
        lines = ZEVOFFTDataChannel::SpectralLinesForFFTLength(*length, guard);
    // A resolution that is no positive number gives the list's default.
    if (lines == 0)
        lines = ZEVOFFTOptionRules::spectralLinesList(rate, guard)[2];
    // The text is set first, and the list of line counts and then the span list are brought up to
    // date with it.
    controls_->setSpectralLinesText(std::to_string(lines));
    controls_->updateSpectralLinesComboBox();
    controls_->updateFrequencySpanPopup();
}

// Finishes loading once the base has set up the device. A restored window shows its archived
// settings and rebuilds its measurements; a new one derives its lines from the defaults. Both then
// set up the excitation and run the function and window actions, so that display and settings
// agree.
void ZEVODualFFTWinController::windowDidLoad()
{
    const bool restored = restoredFromArchive();
    ZEVODataViewWinController::windowDidLoad();
    verticalAxis_->setAxisTitleString("Magnitude");
    horizontalAxis_->setAxisTitleString("Frequency (Hz)");
    listedRate_ = deviceSampleRate();
    if (restored) {
        showSettings();
        replaceRestoredMeasurements();
    } else {
        chooseLinesFromResolution();
        functionPopup_->setCurrentIndex(0);
        // The base made the first measurement before the lines were chosen:
        // it takes them as from the lines control, with its display.
        if (numSelectedLiveSources() == 0)
            addMeasurementAction();
        else
            spectralLinesComboBoxAction();
        const std::int64_t output = defaults().integerForKey(dualfftdefaults::kExcitationOutputChannel);
        // Without a device there are no outputs, so only 0 passes the test below. On a device with
        // two outputs a default of 3 falls back to 0, none.
        const std::int64_t outputs = selectedDevice() ? selectedDevice()->outputChannels().size() : 0;
        // Item 0 is "None", item n the device's output n.
        settings_.excitationOutputChannel = output >= 0 && output <= outputs ? static_cast<std::int32_t>(output) : 0;
    }
    // The excitation lengths must match the line count just chosen, so they are worked out before
    // the excitation is set up.
    recomputeExcitationLengths();
    setUpExcitation(restored);
    functionPopupAction();
    IRWindowingPopupAction();
    showIRWindowEdges();
    traceView_->setDecimateVertices(true);
    // Until this flag is set noteSettings returns at once, so the actions run while loading cannot
    // overwrite the settings with half-filled controls. The call after it then takes the first
    // full copy.
    settingsShown_ = true;
    noteSettings();
}

// Carries the settings into the controls, the reverse of noteSettings. A new window calls it from
// awakeFromNib and a restored one from windowDidLoad, in both cases before settingsShown_ is set,
// so the settings it reads are not rewritten by noteSettings on the way.
void ZEVODualFFTWinController::showSettings()
{
    const ZEVODualFFTSettings& s = settings_;
    const bool restored = restoredFromArchive();
    // Guard banding goes first because the lists of line counts and spans depend on it.
    controls_->setGuardbanding(s.guardbanding == 1);
    controls_->updateSpectralLinesComboBox();
    controls_->updateFrequencySpanPopup();
    if (restored) {
        // The line count as stored, else as older archives placed it in the
        // list; one the rules refuse keeps the list's.
        std::string lines;
        // The count may be stored as text or as a number, and noteSettings writes a number. The
        // position from an older archive is looked at only when neither is there.
        if (const std::string* text = s.spectralLines.string())
            lines = *text;
        else if (s.spectralLines.isNumber())
            lines = std::to_string(s.spectralLines.toInt());
        else if (const auto legacy =
                     ZEVOFFTOptionRules::legacySpectralLines(s.legacySpectralLinesSelection, controls_->guardbanding()))
            lines = std::to_string(*legacy);
        if (!ZEVOFFTOptionRules::isValidSpectralLines(ZEVOFFTOptionRules::integerValue(lines)))
            lines = controls_->spectralLinesText();
        controls_->setSpectralLinesText(lines);
        controls_->updateSpectralLinesComboBox();
    }
    // The span is chosen after the line count has been placed, and its list is brought up to date
    // once more with the choice made.
    ZEVOFFTToolControls::selectIndex(controls_->frequencySpanPopup(), s.frequencySpan);
    controls_->updateFrequencySpanPopup();
    ZEVOFFTToolControls::selectIndex(controls_->windowingPopup(), s.windowing);
    ZEVOFFTToolControls::selectIndex(controls_->averagingPopup(), s.averaging);
    controls_->setNumberOfAverages(s.numberOfAverages);
    controls_->setOverlap(s.overlap);
    controls_->setAntialiasing(s.antialiasing == 1);
    fields_->pushAll();
    cursorStates_[0] = s.cursor1Enable;
    cursorStates_[1] = s.cursor2Enable;
    // A new window takes just its horizontal scale title from the defaults. The rest of its setup
    // follows in windowDidLoad, so the actions at the end are left to restored windows.
    if (!restored) {
        selectTitle(controls_->horizontalScaleTypePopup(),
                    defaults().stringForKey(dualfftdefaults::kHorizontalScaleType));
        return;
    }
    // The slot indexes the remembered scale types, so it must be a valid slot number. The vertical
    // type is kept per slot, while the horizontal one has two entries: 0 for frequency slots and 1
    // for time slots.
    const auto slot = static_cast<std::uint32_t>(s.functionSelection);
    controls_->verticalScaleTypePopup()->setCurrentIndex(s.verticalScaleTypes[slot]);
    controls_->horizontalScaleTypePopup()->setCurrentIndex(
        s.horizontalScaleTypes[ZEVODualFFTOptionRules::isTimeSlot(slot) ? 1 : 0]);
    // Setting the controls from code has not run their actions, so they are called here to bring
    // the restored values into effect. Averaging goes through this window's own action, the others
    // through the shared controls.
    controls_->averagesTextFieldAction();
    controls_->overlapTextFieldAction();
    controls_->windowingPopupAction();
    averagingPopupAction();
    controls_->antialiasingButtonAction();
    controls_->guardbandingButtonAction();
}

// Copies what the controls show into the settings. The scale types and the excitation choices are
// not read here, so whoever changes those has to write them to the settings directly.
void ZEVODualFFTWinController::noteSettings()
{
    if (!settingsShown_ || !controls_)
        return;
    ZEVODualFFTSettings& s = settings_;
    // A pop-up with no choice answers -1 and is stored as 0, its first item.
    const auto indexOf = [](const QComboBox* popup) { return std::max(0, popup->currentIndex()); };
    s.functionSelection = static_cast<std::int32_t>(functionSelection());
    s.IRWindowingSelection = indexOf(IRWindowingPopup_);
    s.cursor1Enable = enableCursor1_->isChecked() ? 1 : 0;
    s.cursor2Enable = enableCursor2_->isChecked() ? 1 : 0;
    s.peakTrack1 = indexOf(peakTrackPopup1_);
    s.peakTrack2 = indexOf(peakTrackPopup2_);
    s.harmonicCursor1 = indexOf(harmonicPopup1_);
    s.harmonicCursor2 = indexOf(harmonicPopup2_);
    s.frequencySpan = indexOf(controls_->frequencySpanPopup());
    // The line count is stored as a number, with a negative one raised to 0; showSettings turns it
    // back into text.
    s.spectralLines = tsl::Value(static_cast<long long>(std::max<std::int64_t>(0, controls_->spectralLines())));
    s.windowing = indexOf(controls_->windowingPopup());
    s.averaging = indexOf(controls_->averagingPopup());
    s.numberOfAverages = controls_->numberOfAverages();
    s.overlap = controls_->overlap();
    s.guardbanding = controls_->guardbanding() ? 1 : 0;
    s.antialiasing = controls_->antialiasing() ? 1 : 0;
}

// The closing step of a settings edit. It reads the widgets, so it must be called after they hold
// their new state.
void ZEVODualFFTWinController::settingsChanged()
{
    noteSettings();
    markProjectChanged();
}

void ZEVODualFFTWinController::stopDrawing()
{
    // Taking the lock waits for a draw in progress to end, and the flag is raised while the lock
    // is held. A draw that checks the flag under the same lock cannot then start after this
    // returns.
    const auto lock = lockDrawing();
    closing_.store(true, std::memory_order_release);
}

void ZEVODualFFTWinController::windowWillClose()
{
    stopDrawing();
    for (const auto& channel : dataChannels())
        if (auto* m = dynamic_cast<ZEVODualFFTDataChannel*>(channel.get())) {
            // The hold covers this one measurement and ends with the loop body, so the data path
            // is locked just while the trigger is taken away. The measurements let go of their
            // triggers before the list detaches them.
            const ZEVODualFFTMeasurementHold hold(lockDataPath(), *m);
            m->setTrigger(nullptr);
        }
    triggers_->detachAll();
    leaveExcitationDestination();
    if (excitationOptions_) {
        // The options window loses its link to this one before it is closed, so that closing it
        // finds no parent to turn to.
        excitationOptions_->setParentController(nullptr);
        excitationOptions_->close();
    }
    // The base detaches from the measurement channels only.
    leaveReferenceChannels();
    ZEVODataViewWinController::windowWillClose();
}

// ---- what the shared controls need ----------------------------------------

std::vector<ZEVODualFFTDataChannel*> ZEVODualFFTWinController::shownMeasurements() const
{
    // The order, live measurements first and then the shown captures, is a contract: the position
    // is the trace number in redrawShown and, plus one, the item in the peak-track pop-ups.
    std::vector<ZEVODualFFTDataChannel*> shown = liveMeasurements();
    for (ZEVOFFTDataChannel* captured : shownCapturedFFTChannels())
        shown.push_back(static_cast<ZEVODualFFTDataChannel*>(captured));
    return shown;
}

void ZEVODualFFTWinController::optionsDisplayChanged()
{
    // Options may change before the plot area is built, and there is nothing to redraw then.
    if (!traceView_)
        return;
    redrawShown();
    updateHorizontalAxisView();
    updateVerticalAxisView();
    traceView_->update();
    refreshInfoPanel();
}

void ZEVODualFFTWinController::redrawShown()
{
    const auto shown = shownMeasurements();
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // The trace gets its length before the channel is drawn into it, so the data meets a
        // buffer of the right size. A negative length counts as 0.
        traceView_->setTraceBufferLength(static_cast<std::uint32_t>(std::max(0, shown[i]->displayBufferLength())),
                                         static_cast<std::uint32_t>(i));
        redrawChannel(shown[i]);
    }
}

void ZEVODualFFTWinController::updatePeakTrackPopups()
{
    const auto shown = shownMeasurements();
    for (QComboBox* popup : {peakTrackPopup1_, peakTrackPopup2_}) {
        if (!popup)
            continue;
        // The choice is kept by position, not by name. If item 3 was chosen and one of three
        // measurements goes, the list has three items, 0 to 2, and the choice falls back to "No
        // tracking".
        const int kept = popup->currentIndex();
        // Clearing and refilling would send index changes and run peakTrackPopupAction on a
        // half-built list. Since that action stays silent, the tracked items are stored by hand
        // after the loop.
        const QSignalBlocker quiet(popup);
        popup->clear();
        popup->addItem(tr("No tracking"));
        for (ZEVODualFFTDataChannel* measurement : shown)
            popup->addItem(QString::fromStdString(measurement->name()));
        popup->setCurrentIndex(kept >= 0 && kept < popup->count() ? kept : 0);
    }
    peakTrack_[0].store(peakTrackPopup1_ ? peakTrackPopup1_->currentIndex() : 0);
    peakTrack_[1].store(peakTrackPopup2_ ? peakTrackPopup2_->currentIndex() : 0);
}

// ---- cursors --------------------------------------------------------------

void ZEVODualFFTWinController::EnableCursorCheckboxAction(QObject* sender)
{
    if (!traceView_)
        return;
    // The sender decides the direction. A change made in the trace view is copied to both boxes; a
    // change of one box is copied to the view for that cursor; a null sender copies both boxes to
    // the view.
    for (std::uint32_t cursor = 0; cursor < 2; ++cursor) {
        QCheckBox* box = enableCursorCheckbox(static_cast<int>(cursor));
        if (sender == traceView_)
            box->setChecked(traceView_->shouldDrawCursor(cursor));
        else if (sender == box || sender == nullptr)
            traceView_->setDrawCursor(box->isChecked(), cursor);
    }
    // A cursor that has just been shown must go to the peak it tracks, so the tracking actions run
    // again after the change.
    for (int cursor = 0; cursor < 2; ++cursor)
        peakTrackPopupAction(cursor);
    // The impulse-response edges follow a cursor only while it shows.
    if (IRControls_) {
        IRControls_->leftEdgeCursor1Button()->setEnabled(enableCursor1_->isChecked());
        IRControls_->rightEdgeCursor2Button()->setEnabled(enableCursor2_->isChecked());
    }
    traceView_->update();
    refreshInfoPanel();
    settingsChanged();
}

void ZEVODualFFTWinController::peakTrackPopupAction(int cursor)
{
    QComboBox* popup = peakTrackPopup(cursor);
    const int n = popup ? popup->currentIndex() : 0;
    peakTrack_[cursor].store(n);
    // While running the display tracks the peak on every drawn cycle.
    if (!toolIsRunning() && traceView_ && n > 0) {
        const auto shown = shownMeasurements();
        // Item 0 is "No tracking", so item n stands for measurement n - 1. An item past the shown
        // measurements moves no cursor.
        if (static_cast<std::size_t>(n) <= shown.size()) {
            const bool log = controls_ && controls_->horizontalScaleTypePopup()->currentIndex() >= 1;
            // A logarithmic horizontal axis leaves out the first line, so cursor positions lie one
            // below the spectrum index: a peak at 40 puts the cursor at 39. A peak at 0 would give
            // -1 and is held at 0 in the next step.
            const std::int32_t peak = shown[static_cast<std::size_t>(n - 1)]->spectrumMaxValueIndex() - (log ? 1 : 0);
            traceView_->setCursorIndex(static_cast<std::uint32_t>(std::max(peak, 0)),
                                       static_cast<std::uint32_t>(cursor));
            traceView_->update();
        }
        refreshInfoPanel();
    }
    settingsChanged();
}

void ZEVODualFFTWinController::showPeakTrack(int cursor, std::int32_t item)
{
    QComboBox* popup = peakTrackPopup(cursor);
    {
        // The change is made silently and the action called once afterwards. It so runs exactly
        // once, also when the item was already chosen and the pop-up would have sent nothing.
        const QSignalBlocker quiet(popup);
        ZEVOFFTToolControls::selectIndex(popup, item);
    }
    peakTrackPopupAction(cursor);
}

void ZEVODualFFTWinController::harmonicCursorPopupAction(int cursor)
{
    const std::int32_t count = std::max(0, harmonicCursorPopup(cursor)->currentIndex());
    // An unchanged count stops here, so choosing the same item again neither redraws nor marks the
    // project as changed.
    if (count == harmonicCounts_[cursor])
        return;
    harmonicCounts_[cursor] = count;
    if (traceView_)
        traceView_->setHarmonicCursorCount(count, static_cast<std::uint32_t>(cursor));
    if (!toolIsRunning())
        refreshInfoPanel();
    settingsChanged();
}

void ZEVODualFFTWinController::turnOffCursors()
{
    for (std::uint32_t cursor = 0; cursor < 2; ++cursor) {
        QCheckBox* box = enableCursorCheckbox(static_cast<int>(cursor));
        box->setChecked(false);
        // The view is told directly to hide the cursor and put it back at index 0, so this does
        // not depend on a signal from the check box. Before the plot exists only the boxes are
        // cleared.
        if (traceView_) {
            traceView_->setDrawCursor(false, cursor);
            traceView_->setCursorIndex(0, cursor);
        }
    }
}
