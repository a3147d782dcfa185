// The window's making, its layout and its life.

#include "ZEVORoomAnalyzerWinController.h"

#include "ArchiveClassRegistry.h"
#include "ScriptFieldProperties.h"
#include "ZEVOCapturedDataOutlineViewDataSource.h"
#include "ZEVOExtAudioFile.h"
#include "ZEVOLinePlot.h"
#include "ZEVOPlotView.h"
#include "ZEVOPlugInHost.h"
#include "ZEVORoomAnalyzer.h"
#include "ZEVORoomDisplayRules.h"
#include "ZEVORoomParameterKeys.h"
#include "ZEVORoomParameterTableModel.h"
#include "ZEVOSegmentedControl.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDial>
#include <QDockWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// All the work is in the constructor, which enters the class under this name. Nothing else refers
// to the object, so removing it as unused would take the entry away.
const tsl::ArchiveClassRegistration<ZEVORoomAnalyzerWinController> registration("ZEVORoomAnalyzerWinController");

QCheckBox* checkBox(const char* title, QWidget* parent) { return new QCheckBox(QObject::tr(title), parent); }

} // namespace

// The base has just named the window "Plug In Base"; the empty name replaces that. initialize()
// must come before buildWindow(), which builds the table model from the engine and shows the
// settings.
ZEVORoomAnalyzerWinController::ZEVORoomAnalyzerWinController() : ZEVOPlugInBase()
{
    setModuleName("");
    initialize();
    buildWindow();
}

ZEVORoomAnalyzerWinController::ZEVORoomAnalyzerWinController(const std::string& windowName) : ZEVOPlugInBase(windowName)
{
    initialize();
    buildWindow();
}

// Makes the engine and the default settings but no widgets, so that decoded values can replace the
// defaults before any control shows them. The widgets come with buildWindow(), at the latest from
// showWindow().
ZEVORoomAnalyzerWinController::ZEVORoomAnalyzerWinController(tsl::DecodeTag) : ZEVOPlugInBase(tsl::decodeTag)
{
    initialize();
}

// The models are members and are destroyed before the child views, which Qt deletes later in the
// base destructor. The views, the plot's delegate and the bound check boxes are therefore let go
// here first. The tests cover a decoded window that was never built.
ZEVORoomAnalyzerWinController::~ZEVORoomAnalyzerWinController()
{
    fields_.clear();
    if (dfftOutline_)
        dfftOutline_->setModel(nullptr);
    if (oscopeOutline_)
        oscopeOutline_->setModel(nullptr);
    if (roomParameterTableView_)
        roomParameterTableView_->setModel(nullptr);
    if (plot_)
        plot_->setDelegate(nullptr);
}

// Runs in every constructor, so each window starts with an engine and a full set of defaults,
// whether or not it is decoded afterwards.
void ZEVORoomAnalyzerWinController::initialize()
{
    setPlugInPreferredName(kKindName);
    roomAnalyzer_ = std::make_unique<ZEVORoomAnalyzer>();
    valueFormatter_.setStringBeforeSuffix(" ");
    valueFormatter_.setPrecision(3);
    // All three display keys get an entry at 0 for both cursors, so each display keeps its own
    // positions.
    for (const char* key : {"IR", "Squared IR", "Parameter"}) {
        settings_.cursorPositions[key] = tsl::Value(0);
        settings_.cursor2Positions[key] = tsl::Value(0);
    }
    // Every unit key gets a scale choice, but only those with a default top get an entry in
    // maxValues. Code that reads a top must expect the key to be absent.
    for (const tsl::room::UnitKeyDefault& d : tsl::room::unitKeyDefaults()) {
        settings_.vertScaleSelections[d.key] = tsl::Value(d.scaleIndex);
        if (d.hasTop)
            settings_.maxValues[d.key] = tsl::Value(d.top);
    }
}

// Does nothing while loading_ is set. Otherwise filling the controls from the settings would mark
// a project as changed merely because its window was opened.
void ZEVORoomAnalyzerWinController::markProjectChanged() const
{
    if (loading_)
        return;
    if (ZEVOPlugInHost* host = ZEVOPlugInHost::shared())
        host->setProjectNeedsSave(true);
}

// Builds the widgets once; later calls return at the first test. loading_ stays set from here to
// the end, so the handlers that run while controls are made and filled do not count as the user's
// changes.
void ZEVORoomAnalyzerWinController::buildWindow()
{
    if (built_)
        return;
    built_ = true;
    loading_ = true;
    setObjectName(QStringLiteral("RoomAnalyzer"));
    auto* central = new QSplitter(Qt::Vertical, this);
    plot_ = new ZEVOPlotView(central);
    plot_->setMinimumSize(420, 260);
    // A response seconds long is drawn from its envelope, the least and the
    // greatest sample of each pixel column, whatever the user's defaults
    // chose for the live tools; their threshold stays where it has one.
    ZEVOLinePlot* line = plot_->linePlot();
    line->setTraceDecimationType(1);
    // Written as a negated comparison so that zero, negative and NaN thresholds all get 1.0, while
    // any positive one is kept.
    if (!(line->traceDecimationThreshold() > 0.0))
        line->setTraceDecimationThreshold(1.0f);
    plot_->setDelegate(this);
    // Must come before applySettings(), which reaches the plot through linePlotView() and so
    // through the pointer stored here.
    setPlotView(plot_);
    // A Qt view does not own its model, so the window keeps it in a unique_ptr and takes it off
    // the view before it goes.
    tableModel_ = std::make_unique<ZEVORoomParameterTableModel>(*roomAnalyzer_);
    roomParameterTableView_ = new QTableView(central);
    roomParameterTableView_->setModel(tableModel_.get());
    roomParameterTableView_->verticalHeader()->hide();
    roomParameterTableView_->setMinimumHeight(120);
    central->addWidget(plot_);
    central->addWidget(roomParameterTableView_);
    central->setStretchFactor(0, 3);
    central->setStretchFactor(1, 1);
    setCentralWidget(central);

    infoTextView_ = new QPlainTextEdit;
    infoTextView_->setReadOnly(true);
    infoTextView_->setLineWrapMode(QPlainTextEdit::NoWrap);
    infoTextView_->setTabStopDistance(56);
    infoTextView_->setMinimumSize(150, 100);
    infoDrawer_ = new QDockWidget(tr("Info"), this);
    // Qt identifies docks by object name when it saves or restores a layout. This one is fixed,
    // whereas the title is translated.
    infoDrawer_->setObjectName(QStringLiteral("InfoDrawer"));
    infoDrawer_->setWidget(infoTextView_);
    infoDrawer_->setMaximumWidth(800);
    addDockWidget(Qt::RightDockWidgetArea, infoDrawer_);

    dataDrawer_ = new QDockWidget(tr("Data"), this);
    dataDrawer_->setObjectName(QStringLiteral("DataDrawer"));
    // Leaving out the closable and floatable features removes those buttons from the title bar;
    // showing and hiding goes through setDrawerVisible().
    for (QDockWidget* dock : {infoDrawer_, dataDrawer_})
        dock->setFeatures(QDockWidget::DockWidgetMovable);
    dataDrawer_->setWidget(buildDataPanel());
    dataDrawer_->setMinimumWidth(250);
    dataDrawer_->setMaximumWidth(400);
    addDockWidget(Qt::LeftDockWidgetArea, dataDrawer_);

    controlsDrawer_ = new QDockWidget(tr("Controls"), this);
    controlsDrawer_->setObjectName(QStringLiteral("ControlsDrawer"));
    controlsDrawer_->setFeatures(QDockWidget::DockWidgetMovable);
    controlsDrawer_->setWidget(buildControls());
    addDockWidget(Qt::BottomDockWidgetArea, controlsDrawer_);

    // The order matters from here on. bindControls() connects widgets that both panels have made,
    // and applySettings() comes last because it fills the bound check boxes and sets the toolbar's
    // visibility.
    buildAccessoryView();
    buildToolbar();
    buildMenus();
    bindControls();
    buildScripting();
    resize(1180, 860);
    applySettings();
    loading_ = false;
}

// One number ties three things together: the segment, the page of sourceTabs_ and
// settings_.sourceSelection. The pages are added in the order of the segments, 0 dual FFT, 1
// scope, 2 audio file, and a new source has to keep them in step.
QWidget* ZEVORoomAnalyzerWinController::buildDataPanel()
{
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    sourceControl_ = new ZEVOSegmentedControl(panel);
    sourceControl_->setSegmentCount(3);
    sourceControl_->setLabel(tr("Dual FFT"), 0);
    sourceControl_->setLabel(tr("Scope"), 1);
    sourceControl_->setLabel(tr("Audio File"), 2);
    layout->addWidget(sourceControl_);
    sourceTabs_ = new QStackedWidget(panel);
    ZEVOPlugInHost* host = ZEVOPlugInHost::shared();
    // Makes one outline page. The source is written into the member passed by reference, which
    // keeps the model alive after the lambda returns; the view gets its parent from addWidget().
    // Without a host the source is given a null list of modules.
    const auto outline = [&](std::unique_ptr<ZEVOCapturedDataOutlineViewDataSource>& source, const char* kind) {
        auto* view = new QTreeView;
        source =
            std::make_unique<ZEVOCapturedDataOutlineViewDataSource>(host ? host->modulesOfKind(kind) : nullptr, this);
        view->setModel(source.get());
        view->expandToDepth(0);
        sourceTabs_->addWidget(view);
        return view;
    };
    dfftOutline_ = outline(dfftDataSource_, "Dual FFT Analyzer");
    oscopeOutline_ = outline(oscopeDataSource_, "Oscilloscope");
    auto* filePage = new QWidget;
    auto* fileLayout = new QGridLayout(filePage);
    audioFileLabel_ = new QLabel(tr("No file selected."), filePage);
    audioFileLabel_->setWordWrap(true);
    audioFileChannelPopUp_ = new QComboBox(filePage);
    audioFileChannelPopUp_->setEnabled(false);
    audioFileSelectButton_ = new QPushButton(tr("Choose File…"), filePage);
    fileLayout->addWidget(audioFileLabel_, 0, 0, 1, 2);
    fileLayout->addWidget(new QLabel(tr("Channel:"), filePage), 1, 0);
    fileLayout->addWidget(audioFileChannelPopUp_, 1, 1);
    fileLayout->addWidget(audioFileSelectButton_, 2, 0, 1, 2);
    fileLayout->setRowStretch(3, 1);
    sourceTabs_->addWidget(filePage);
    layout->addWidget(sourceTabs_, 1);
    impulseResponseNameTextField_ = new QLineEdit(panel);
    impulseResponseNameTextField_->setReadOnly(true);
    layout->addWidget(new QLabel(tr("Impulse response:"), panel));
    layout->addWidget(impulseResponseNameTextField_);

    // The change is marked here, at the user's click; applySettings() calls selectSource()
    // directly when it shows a stored choice.
    connect(sourceControl_, &ZEVOSegmentedControl::segmentSelected, this, [this](int s) {
        selectSource(s);
        markProjectChanged();
    });
    connect(audioFileSelectButton_, &QPushButton::clicked, this, [this] { openAudioFilePanel({}); });
    // activated is sent only for the user's choice, so filling this list or setting its index in
    // code does not load the file again. The channel is stored even without a file, but samples
    // are taken only from a loaded file that reports no error.
    connect(audioFileChannelPopUp_, &QComboBox::activated, this, [this](int index) {
        settings_.audioFileChannel = index;
        if (loadedAudioFile_ && loadedAudioFile_->fileErr() == 0)
            takeAudioFile();
    });
    return panel;
}

// Lays the controls out in a grid of four columns. The last widget of each row advances the
// counter with row++, so a widget added after it lands in the next row.
QWidget* ZEVORoomAnalyzerWinController::buildControls()
{
    auto* panel = new QWidget;
    panel->setMinimumSize(460, 314);
    auto* grid = new QGridLayout(panel);
    int row = 0;
    filterBandwidthSegControl_ = new ZEVOSegmentedControl(panel);
    filterBandwidthSegControl_->setSegmentCount(2);
    filterBandwidthSegControl_->setLabel(tr("Octave"), 0);
    filterBandwidthSegControl_->setLabel(tr("1/3 Octave"), 1);
    grid->addWidget(new QLabel(tr("Bandwidth:"), panel), row, 0);
    grid->addWidget(filterBandwidthSegControl_, row, 1);
    earlyTimeCutoffTextField_ = new QLineEdit(panel);
    grid->addWidget(new QLabel(tr("Early time:"), panel), row, 2);
    grid->addWidget(earlyTimeCutoffTextField_, row++, 3);

    functionPopUp_ = new QComboBox(panel);
    // The titles go in untranslated, unlike the labels. They are also the stored values:
    // applySettings() looks them up with findText(), and setDisplayFunction() receives the item's
    // text.
    for (const std::string& f : tsl::room::displayFunctions())
        functionPopUp_->addItem(QString::fromStdString(f));
    grid->addWidget(new QLabel(tr("Display:"), panel), row, 0);
    grid->addWidget(functionPopUp_, row, 1);
    // Left empty here, because the bands are filled in by updateFrequencyBandPopUp(), which
    // applySettings() calls.
    frequencyBandPopUp_ = new QComboBox(panel);
    frequencyBandLabel_ = new QLabel(tr("Band:"), panel);
    grid->addWidget(frequencyBandLabel_, row, 2);
    grid->addWidget(frequencyBandPopUp_, row++, 3);

    parametersPopUp_ = new QComboBox(panel);
    // The key is a string_view in UTF-8, so its length is passed in bytes: "T20 ξ" has five
    // characters but six bytes.
    for (const tsl::room::ParameterInfo& p : tsl::room::kParameters)
        parametersPopUp_->addItem(QString::fromUtf8(p.key.data(), static_cast<int>(p.key.size())));
    parametersLabel_ = new QLabel(tr("Parameter:"), panel);
    grid->addWidget(parametersLabel_, row, 0);
    grid->addWidget(parametersPopUp_, row, 1);
    regressionLinePopUp_ = new QComboBox(panel);
    for (const std::string& r : tsl::room::regressionLines())
        regressionLinePopUp_->addItem(QString::fromStdString(r));
    grid->addWidget(new QLabel(tr("Regression:"), panel), row, 2);
    grid->addWidget(regressionLinePopUp_, row++, 3);

    normalizeButton_ = checkBox("Normalize", panel);
    autoscaleButton_ = checkBox("Autoscale", panel);
    grid->addWidget(normalizeButton_, row, 0, 1, 2);
    grid->addWidget(autoscaleButton_, row++, 2, 1, 2);

    verticalScaleLabel_ = new QLabel(tr("Scale:"), panel);
    verticalScalePopup_ = new QComboBox(panel);
    verticalScaleUnitLabel_ = new QLabel(QStringLiteral("dB/Div"), panel);
    verticalScaleUnitLabel_->setMinimumWidth(60);
    auto* scaleRow = new QHBoxLayout;
    scaleRow->addWidget(verticalScalePopup_);
    scaleRow->addWidget(verticalScaleUnitLabel_);
    grid->addWidget(verticalScaleLabel_, row, 0);
    grid->addLayout(scaleRow, row, 1);
    maxValueLabel_ = new QLabel(tr("Top:"), panel);
    maxValueTextField_ = new QLineEdit(panel);
    maxValueSlider_ = new QDial(panel);
    // The dial turns past its end back to its start. Its 0 to 1000 become 0.0 to 1.0 in
    // bindControls(), so 250 arrives at turnRangeTopSlider() as 0.25.
    maxValueSlider_->setWrapping(true);
    maxValueSlider_->setRange(0, 1000);
    maxValueSlider_->setFixedSize(44, 44);
    auto* topRow = new QHBoxLayout;
    topRow->addWidget(maxValueTextField_);
    topRow->addWidget(maxValueSlider_);
    grid->addWidget(maxValueLabel_, row, 2);
    grid->addLayout(topRow, row++, 3);

    drawCursor1Button_ = checkBox("Cursor 1", panel);
    drawCursorBar1Button_ = checkBox("Bar 1", panel);
    peakTrackCursor1Button_ = checkBox("Peak 1", panel);
    drawCursor2Button_ = checkBox("Cursor 2", panel);
    drawCursorBar2Button_ = checkBox("Bar 2", panel);
    peakTrackCursor2Button_ = checkBox("Peak 2", panel);
    auto* cursors = new QGridLayout;
    cursors->addWidget(drawCursor1Button_, 0, 0);
    cursors->addWidget(drawCursorBar1Button_, 0, 1);
    cursors->addWidget(peakTrackCursor1Button_, 0, 2);
    cursors->addWidget(drawCursor2Button_, 1, 0);
    cursors->addWidget(drawCursorBar2Button_, 1, 1);
    cursors->addWidget(peakTrackCursor2Button_, 1, 2);
    grid->addLayout(cursors, row++, 0, 1, 4);

    leftEdgeLabel_ = new QLabel(tr("Left edge:"), panel);
    dataSelectionLeftEdgeTextField_ = new QLineEdit(panel);
    leftEdgeCursor1Button_ = checkBox("Cursor 1 sets it", panel);
    rightEdgeLabel_ = new QLabel(tr("Right edge:"), panel);
    dataSelectionRightEdgeTextField_ = new QLineEdit(panel);
    rightEdgeCursor2Button_ = checkBox("Cursor 2 sets it", panel);
    grid->addWidget(leftEdgeLabel_, row, 0);
    grid->addWidget(dataSelectionLeftEdgeTextField_, row, 1);
    grid->addWidget(leftEdgeCursor1Button_, row++, 2, 1, 2);
    grid->addWidget(rightEdgeLabel_, row, 0);
    grid->addWidget(dataSelectionRightEdgeTextField_, row, 1);
    grid->addWidget(rightEdgeCursor2Button_, row++, 2, 1, 2);
    decayLimitsButton_ = checkBox("Selection sets decay limits", panel);
    selectAllButton_ = new QPushButton(tr("Select All"), panel);
    selectNoneButton_ = new QPushButton(tr("Select None"), panel);
    grid->addWidget(decayLimitsButton_, row, 0, 1, 2);
    grid->addWidget(selectAllButton_, row, 2);
    grid->addWidget(selectNoneButton_, row++, 3);
    // Nine rows, 0 to 8, are filled by now, so row is 9. Stretching this empty row gives it the
    // spare height and keeps the controls together at the top.
    grid->setRowStretch(row, 1);
    return panel;
}

// Connects the controls to the window's setters. It runs once, from buildWindow(); a second run
// would connect every signal twice and call each setter twice.
void ZEVORoomAnalyzerWinController::bindControls()
{
    // Check boxes are bound by key through fields_, and pushAll() in applySettings() shows their
    // values. A new box needs an entry here or it will not follow its setting; the other controls
    // are connected one by one below.
    for (auto [key, box] :
         {std::pair {"ZVORANormalizeIRKey", normalizeButton_}, std::pair {"ZVORAAutoscaleEnableKey", autoscaleButton_},
          std::pair {"ZVORACursorDrawKey", drawCursor1Button_},
          std::pair {"ZVORACursorPeakTrackKey", peakTrackCursor1Button_},
          std::pair {"ZVORACursorHorzBarEnabledKey", drawCursorBar1Button_},
          std::pair {"ZVORACursor2DrawKey", drawCursor2Button_},
          std::pair {"ZVORACursor2PeakTrackKey", peakTrackCursor2Button_},
          std::pair {"ZVORACursor2HorzBarEnabledKey", drawCursorBar2Button_},
          std::pair {"ZVORACursorSelectionEdgeKey", leftEdgeCursor1Button_},
          std::pair {"ZVORACursor2SelectionEdgeKey", rightEdgeCursor2Button_},
          std::pair {"ZVORACursorSetDecayLimitsKey", decayLimitsButton_}})
        fields_.checkBox(key, box);

    connect(filterBandwidthSegControl_, &ZEVOSegmentedControl::segmentSelected, this,
            [this](int s) { setFilterBandwidth(s); });
    // The pop-ups use activated and not currentIndexChanged, so applySettings() can choose items
    // without running the setters.
    connect(frequencyBandPopUp_, &QComboBox::activated, this, [this](int i) { setFrequencyBandIndex(i); });
    connect(functionPopUp_, &QComboBox::activated, this,
            [this](int i) { setDisplayFunction(functionPopUp_->itemText(i).toStdString()); });
    connect(parametersPopUp_, &QComboBox::activated, this,
            [this](int i) { setParameterTitle(parametersPopUp_->itemText(i).toStdString()); });
    connect(regressionLinePopUp_, &QComboBox::activated, this, [this](int i) { setRegressionLineIndex(i); });
    connect(verticalScalePopup_, &QComboBox::activated, this, [this](int i) { setVerticalScaleIndex(i); });
    // editingFinished comes on Return and also when the field loses focus, so the setter can be
    // called with a value that has not changed. Setting the text in code does not send it.
    connect(earlyTimeCutoffTextField_, &QLineEdit::editingFinished, this, [this] {
        setEarlyTime(valueFormatter_.valueForFormattedString(earlyTimeCutoffTextField_->text().toStdString()));
    });
    connect(maxValueTextField_, &QLineEdit::editingFinished, this, [this] {
        setMaxDisplayValue(valueFormatter_.valueForFormattedString(maxValueTextField_->text().toStdString()));
    });
    // Unlike activated, valueChanged is also sent when code moves the dial. The loading_ test
    // keeps the initial filling from being taken as a turn of the range top.
    connect(maxValueSlider_, &QDial::valueChanged, this, [this](int v) {
        if (!loading_)
            turnRangeTopSlider(v / 1000.0);
    });
    connect(dataSelectionLeftEdgeTextField_, &QLineEdit::editingFinished, this, [this] {
        setDataSelectionLeftEdgeTime(
            valueFormatter_.valueForFormattedString(dataSelectionLeftEdgeTextField_->text().toStdString()));
    });
    connect(dataSelectionRightEdgeTextField_, &QLineEdit::editingFinished, this, [this] {
        setDataSelectionRightEdgeTime(
            valueFormatter_.valueForFormattedString(dataSelectionRightEdgeTextField_->text().toStdString()));
    });
    connect(selectAllButton_, &QPushButton::clicked, this, [this] { selectAll(); });
    connect(selectNoneButton_, &QPushButton::clicked, this, [this] { selectNone(); });
}

// Brings the controls, the engine's band and the display into line with settings_. The previous
// loading_ is put back at the end instead of false, so that a call from within buildWindow() does
// not end the loading state early.
void ZEVORoomAnalyzerWinController::applySettings()
{
    const bool wasLoading = loading_;
    loading_ = true;
    fields_.pushAll();
    filterBandwidthSegControl_->setSelectedSegment(static_cast<int>(roomAnalyzer_->filterBandwidth()));
    // Refilling the band list chooses its first band: the stored one is chosen again below.
    const std::string band = settings_.frequencyBand;
    updateFrequencyBandPopUp();
    // A title that is not in the list leaves the current item as it is, since findText() then
    // returns -1.
    const auto select = [](QComboBox* popup, const std::string& title) {
        const int i = popup->findText(QString::fromStdString(title));
        if (i >= 0)
            popup->setCurrentIndex(i);
    };
    select(functionPopUp_, settings_.displayFunction);
    select(parametersPopUp_, settings_.parameter);
    select(frequencyBandPopUp_, band);
    select(regressionLinePopUp_, settings_.regressionLine);
    // The settings take back what the pop-ups really show, so a stored name that is not offered
    // does not linger. In a newly built window a parameter "T40" is not found, the pop-up stays on
    // its first item, and settings_.parameter becomes "T20".
    settings_.displayFunction = functionPopUp_->currentText().toStdString();
    settings_.parameter = parametersPopUp_->currentText().toStdString();
    settings_.frequencyBand = frequencyBandPopUp_->currentText().toStdString();
    // The engine gets the band only after it has been checked against the list, so both name the
    // same one.
    roomAnalyzer_->setCurrentFilterBandKey(settings_.frequencyBand);
    earlyTimeCutoffTextField_->setText(
        QString::fromStdString(valueFormatter_.formattedStringForValue(roomAnalyzer_->teCutoff()) + "s"));
    linePlotView()->linePlot()->selectionBand().setShouldDraw(true);
    cursorFlagsChanged();
    functionChanged();
    // The source page is chosen first and the stored source is then looked up, before the cursors
    // and the selection, which refer to the curve, are put back.
    selectSource(static_cast<int>(settings_.sourceSelection));
    restoreSourceByIdentity();
    if (settings_.displayFunction == tsl::room::kSquaredIRDisplay) {
        needsCursorRelocation_ = true;
        updateDisplay(this);
    }
    // Only a decoded window has stored edges to bring back. A new one keeps the selection that the
    // steps above left it, instead of having both edges set to the default 0.0.
    if (loadedFromFile()) {
        setDataSelectionLeftEdgeTime(settings_.selectionLeftEdge);
        setDataSelectionRightEdgeTime(settings_.selectionRightEdge);
    }
    setDrawerVisible(dataDrawer_, settings_.dataDrawer);
    setDrawerVisible(infoDrawer_, settings_.infoDrawer);
    setDrawerVisible(controlsDrawer_, settings_.controlsDrawer);
    toolbar_->setVisible(settings_.toolbar);
    loading_ = wasLoading;
}

// A decoded window may have no widgets yet, so they are made before the base shows it. For a
// window already built the first call returns at once.
void ZEVORoomAnalyzerWinController::showWindow(QObject* sender)
{
    buildWindow();
    ZEVOPlugInBase::showWindow(sender);
}

// Lets go of the items, models and delegate while they still exist, before the base tells the host
// that the window is leaving. The destructor repeats the detaching for a window destroyed without
// being closed; setting null twice does no harm.
void ZEVORoomAnalyzerWinController::closeEvent(QCloseEvent* event)
{
    if (roomParameterTableView_)
        roomParameterTableView_->setModel(nullptr);
    oscopeItem_ = nullptr;
    dfftItem_ = nullptr;
    for (QTreeView* view : {dfftOutline_, oscopeOutline_})
        if (view)
            view->setModel(nullptr);
    if (plot_)
        plot_->setDelegate(nullptr);
    ZEVOPlugInBase::closeEvent(event);
}

void ZEVORoomAnalyzerWinController::setContainer(tsl::ScriptableObject* container)
{
    ZEVOPlugInBase::setContainer(container, kScriptKey);
}

// The given key is ignored: this window is filed under kScriptKey whatever the caller passes. The
// call names the base explicitly, because an unqualified one would come back to this override
// without end.
void ZEVORoomAnalyzerWinController::setContainer(tsl::ScriptableObject* container, const std::string&)
{
    ZEVOPlugInBase::setContainer(container, kScriptKey);
}

// The lists are reloaded before the trees are expanded, so that the top level opens on the new
// content. Then the chosen source is looked up again by identity, as the item held before may no
// longer be in the list.
void ZEVORoomAnalyzerWinController::projectOutlineChanged()
{
    for (auto* source : {dfftDataSource_.get(), oscopeDataSource_.get()})
        if (source)
            source->reloadData();
    for (QTreeView* view : {dfftOutline_, oscopeOutline_})
        if (view)
            view->expandToDepth(0);
    restoreSourceByIdentity();
}

// The window comes back built but not shown, and belongs to the caller.
std::unique_ptr<ZEVOPlugIn> ZEVORoomAnalyzerClass::initWithWindowName(const std::string& name)
{
    return std::make_unique<ZEVORoomAnalyzerWinController>(name);
}
