// Construction, the window's controls, loading (new or restored), start and
// stop, device changes, menus, the toolbar and closing.

#include "ZEVOOctaveViewWinController.h"

#include "FieldDefaults.h"
#include "ScriptCommand.h"
#include "ScriptErrors.h"
#include "UIStrings.h"
#include "UserDefaults.h"
#include "ZEVOBoxView.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVOLevelControlWidgets.h"
#include "ZEVOLevelWindowFields.h"
#include "ZEVOOctaveDataChannel.h"
#include "ZEVOOctaveRTAPrefsPane.h"
#include "ZEVOOctaveViewWinControllerKeys.h"
#include "ZEVOQuartzAxisView.h"
#include "ZEVOScriptWindowNamer.h"
#include "ZEVOWeightingTables.h"
#include "ZEVOWindowAlertPresenter.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QDockWidget>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// One namer serves all the script-made windows of the process, so each default-constructed window
// takes the next name. Windows made with a given name or from an archive do not draw on it.
ZEVOScriptWindowNamer gScriptWindowNames {"Octave Analyzer"};

// The horizontal axis names the bands: octave centres below 31.3 Hz with
// their decimals, the others as whole hertz.
void labelBands(ZEVOQuartzAxisView& axis)
{
    // The slot number runs on through all three loops, so the order of the arrays is the order
    // along the axis: 0.98 to 3.91 take slots 0 to 2, 7.8 to 31.3 take 3 to 5, and 63 to 16000
    // take 6 to 14. A band added in the middle shifts every label after it.
    ZEVONumberUnitFormatter formatter;
    formatter.setPrecision(0);
    const double low[] = {0.98, 1.95, 3.91};
    const double middle[] = {7.8, 15.6, 31.3};
    const double high[] = {63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
    int slot = 0;
    char text[32];
    for (const double v : low) {
        std::snprintf(text, sizeof text, "%1.2f", v);
        axis.setAxisValueString(slot++, text);
    }
    for (const double v : middle) {
        std::snprintf(text, sizeof text, "%1.1f", v);
        axis.setAxisValueString(slot++, text);
    }
    for (const double v : high)
        axis.setAxisValueString(slot++, formatter.formattedStringForValue(float(v)));
}

} // namespace

ZEVOOctaveViewWinController::ZEVOOctaveViewWinController() : ZEVOLevelWinController(gScriptWindowNames.next())
{
    initializeOctave();
    // The defaults go in after initializeOctave, so they are written into a window whose plug-in
    // name, channel class and scripting are already set up.
    tsl::applyUserDefaults(settingsTable(), *this);
}

ZEVOOctaveViewWinController::ZEVOOctaveViewWinController(const std::string& windowName)
    : ZEVOLevelWinController(windowName)
{
    initializeOctave();
    tsl::applyUserDefaults(settingsTable(), *this);
}

// Unlike the other two constructors this one applies no user defaults: the settings of a decoded
// window are to come from its archive.
ZEVOOctaveViewWinController::ZEVOOctaveViewWinController(tsl::DecodeTag tag) : ZEVOLevelWinController(tag)
{
    initializeOctave();
}

ZEVOOctaveViewWinController::~ZEVOOctaveViewWinController() = default;

// Shared by all three constructors. No widget exists yet at this point: the control pointers stay
// null until awakeFromNib builds the window, so code that can run earlier has to test them, as
// updateDataChannels does.
void ZEVOOctaveViewWinController::initializeOctave()
{
    setPlugInPreferredName(kPlugInName);
    setDataChannelClass<ZEVOOctaveDataChannel>();
    buildScripting();
}

// Null when there is no live channel and also when the live channel is of another class, so
// callers need only one test.
ZEVOOctaveDataChannel* ZEVOOctaveViewWinController::liveOctaveChannel() const
{
    return dynamic_cast<ZEVOOctaveDataChannel*>(liveLevelChannel());
}

// The shown channel need not be the live one: with a captured measurement on display the two
// differ. Null as for liveOctaveChannel.
ZEVOOctaveDataChannel* ZEVOOctaveViewWinController::shownOctaveChannel() const
{
    return dynamic_cast<ZEVOOctaveDataChannel*>(shownChannel());
}

// ---- the window's controls ------------------------------------------------

void ZEVOOctaveViewWinController::awakeFromNib()
{
    setPlugInPreferredName(kPlugInName);
    buildWindow();
    setupStandardWindow(kToolbarIdentifier);
    // The width may grow without limit from the smallest that fits the controls, while the height
    // stays at the size hint. This must follow buildWindow, which sets controlsPanel_ through
    // buildControls.
    controlsPanel_->setMinimumWidth(controlsPanel_->minimumSizeHint().width());
    controlsPanel_->setMaximumWidth(QWIDGETSIZE_MAX);
    controlsPanel_->setFixedHeight(controlsPanel_->sizeHint().height());
    // Only a new window gets the default size and drawer width; for a restored one they would
    // replace whatever layout it came back with.
    if (!restoredFromArchive()) {
        resize(kDefaultSize);
        // Wide enough for the read-out's longest line.
        resizeDocks({infoDrawer()}, {kInfoDrawerWidth}, Qt::Horizontal);
    }
    setWindowTitle(QString::fromStdString(moduleName()));
}

void ZEVOOctaveViewWinController::buildWindow()
{
    buildLevelControls();
    auto* border = new ZEVOBoxView;
    border->setObjectName(QStringLiteral("viewBorder"));
    auto* grid = new QGridLayout(border);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    horizontalAxis_ = new ZEVOQuartzAxisView(border);
    verticalAxis_ = new ZEVOQuartzAxisView(border);
    auto* corner = new ZEVOQuartzAxisView(border);
    // The axis type tells the three views apart: 0 is the horizontal axis, 1 the vertical and 2
    // the corner between them.
    horizontalAxis_->setAxisType(0);
    horizontalAxis_->setZoomLevel(1.0f, 0.0f);
    horizontalAxis_->setLogScale(false);
    horizontalAxis_->setOctaveScale(1);
    horizontalAxis_->setShouldDrawAxisValues(true);
    // The axis is to show the fixed band names that labelBands sets next, not values it works out
    // from its own range.
    horizontalAxis_->setShouldUpdateAxisValues(false);
    labelBands(*horizontalAxis_);
    verticalAxis_->setAxisType(1);
    verticalAxis_->setZoomLevel(1.0f, 0.0f);
    verticalAxis_->setLogScale(false);
    verticalAxis_->setAxisValuesType(1);
    corner->setAxisType(2);
    ZEVOQuartzAxisView::fixThickness(*verticalAxis_, *horizontalAxis_, *corner, 84, 44);
    barMeterView()->setMinimumSize(420, 240);
    grid->addWidget(verticalAxis_, 0, 0);
    // Adding the meter to the grid makes border its parent, as Qt does for any widget put in an
    // installed layout. The border thus owns the meter as well as the three axis views.
    grid->addWidget(barMeterView(), 0, 1);
    grid->addWidget(corner, 1, 0);
    grid->addWidget(horizontalAxis_, 1, 1);
    // Only the meter's cell stretches, so extra window space goes to the bars and the axes stay
    // lined up along their edges.
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(1, 1);
    setViewBorder(border);
    setDataView(barMeterView());
    setAxisViews(horizontalAxis_, verticalAxis_, corner);
    setControlsView(buildControls());
}

QWidget* ZEVOOctaveViewWinController::buildControls()
{
    using namespace ZEVOLevelControlWidgets;
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("OctaveControls"));
    auto* columns = new QGridLayout(panel);

    // Input: the device's channel, live or captured, reset.
    auto* input = new QGridLayout;
    input->addWidget(new QLabel(tr("Channel")), 0, 0);
    input->addWidget(liveInputChannelPopup(), 0, 1);
    auto* segments = new QHBoxLayout;
    segments->addWidget(liveSegment());
    segments->addWidget(capturedSegment());
    segments->addStretch();
    input->addLayout(segments, 1, 0, 1, 2);
    input->addWidget(resetButton(), 2, 0, 1, 2);
    columns->addWidget(groupBox(tr("Input"), input), 0, 0);

    // Measurement: bands, weightings, level type, percentile.
    auto* measure = new QGridLayout;
    auto* bands = new QHBoxLayout;
    // The button ids follow the order of the titles: 0 is octave and 1 is third octave, the same
    // numbers that setBandwidthButton is given when a window loads.
    bandwidthRadioButtons_ = radioRow(panel, bands, {"Octave", "1/3 Octave"});
    bandwidthRadioButtons_->button(1)->setObjectName(QStringLiteral("thirdOctaveButton"));
    frequencyWeightingPopup_ = ZEVOLevelControlWidgets::frequencyWeightingPopup("frequencyWeightingPopup");
    timeWeightingPopup_ = ZEVOLevelControlWidgets::timeWeightingPopup("timeWeightingPopup");
    auto* types = new QHBoxLayout;
    // Keep these titles in the order of the enum Lp 0, Leq 1, Lx 2, since the button ids count in
    // the same order.
    soundLevelTypeRadioButtons_ = radioRow(panel, types, {"Lp", "Leq", "Lx"});
    // The text matches the initial value of percentileValue_; pushAll replaces it with the setting
    // when the window loads.
    percentileTextField_ = new QLineEdit(QStringLiteral("90"));
    percentileTextField_->setObjectName(QStringLiteral("percentileTextField"));
    percentileTextFieldLabel_ = new QLabel(tr("Percentile"));
    measure->addLayout(bands, 0, 0, 1, 2);
    measure->addWidget(new QLabel(tr("Weighting")), 1, 0);
    measure->addWidget(frequencyWeightingPopup_, 1, 1);
    measure->addWidget(new QLabel(tr("Response")), 2, 0);
    measure->addWidget(timeWeightingPopup_, 2, 1);
    measure->addLayout(types, 3, 0, 1, 2);
    measure->addWidget(percentileTextFieldLabel_, 4, 0);
    measure->addWidget(percentileTextField_, 4, 1);
    columns->addWidget(groupBox(tr("Measurement"), measure), 0, 1);

    // Display: the range, grid, bands and hold marks.
    QGridLayout* display = newRangeLayout();
    showExtendedLFButton_ = checkBox(tr("Extended low bands"), "showExtendedLFButton");
    drawSecondaryLevelMaxButton_ = checkBox(tr("Max hold"), "drawSecondaryLevelMaxButton");
    drawSecondaryLevelPeakButton_ = checkBox(tr("Peak hold"), "drawSecondaryLevelPeakButton");
    // The window's own boxes start at row 3, below the rows left to the range controls of
    // newRangeLayout.
    display->addWidget(showExtendedLFButton_, 3, 0, 1, 3);
    display->addWidget(drawSecondaryLevelMaxButton_, 4, 0);
    display->addWidget(drawSecondaryLevelPeakButton_, 4, 1);
    columns->addWidget(groupBox(tr("Display"), display), 0, 2);

    // Cursors: shown, level bar, peak tracking, steps.
    auto* cursors = new QGridLayout;
    enableCursor1Checkbox_ = checkBox(tr("Cursor 1"), "enableCursor1Checkbox");
    enableCursor2Checkbox_ = checkBox(tr("Cursor 2"), "enableCursor2Checkbox");
    horizontalBarCheckbox1_ = checkBox(tr("Level bar"), "horizontalBarCheckbox1");
    horizontalBarCheckbox2_ = checkBox(tr("Level bar"), "horizontalBarCheckbox2");
    peakTrackCheckbox1_ = checkBox(tr("Peak track"), "peakTrackCheckbox1");
    peakTrackCheckbox2_ = checkBox(tr("Peak track"), "peakTrackCheckbox2");
    // Makes one arrow button that calls the given member function on this window. The action is
    // captured by value because the click comes long after this function has returned, and the
    // window as context object ends the connection with it.
    const auto step = [this](const QString& text, void (ZEVOOctaveViewWinController::*action)()) {
        auto* button = new QToolButton;
        button->setText(text);
        connect(button, &QToolButton::clicked, this, [this, action] { (this->*action)(); });
        return button;
    };
    int row = 0;
    // Each cursor takes two rows, the second use of row in each pair moving it on: cursor 0 fills
    // rows 0 and 1, cursor 1 rows 2 and 3. The checkbox accessors return the members set above, so
    // those must be created before this loop.
    for (int c = 0; c < 2; ++c) {
        cursors->addWidget(enableCursorCheckbox(c), row, 0);
        auto* steps = new QHBoxLayout;
        steps->addWidget(
            step(QStringLiteral("\u25C0"),
                 c == 0 ? &ZEVOOctaveViewWinController::cursorLeft : &ZEVOOctaveViewWinController::cursor2Left));
        steps->addWidget(
            step(QStringLiteral("\u25B6"),
                 c == 0 ? &ZEVOOctaveViewWinController::cursorRight : &ZEVOOctaveViewWinController::cursor2Right));
        cursors->addLayout(steps, row++, 1);
        cursors->addWidget(horizontalBarCheckbox(c), row, 0);
        cursors->addWidget(peakTrackCheckbox(c), row++, 1);
    }
    columns->addWidget(groupBox(tr("Cursors"), cursors), 0, 3);
    // The empty fifth column takes up the spare width, so the four group boxes keep their natural
    // size when the panel widens.
    columns->setColumnStretch(4, 1);

    // idClicked comes only from a person's click, not from a button checked in code. That is why
    // newWindow and restoreWindow call the action themselves after setting the button.
    connect(bandwidthRadioButtons_, &QButtonGroup::idClicked, this, [this] {
        bandwidthRadioButtonsAction();
        markProjectChanged();
    });
    connect(soundLevelTypeRadioButtons_, &QButtonGroup::idClicked, this,
            [this] { soundLevelTypeRadioButtonsAction(); });
    // The activated signal likewise reports only a person's choice, not setCurrentIndex. A choice
    // made here passes no sender, while the calls from the loading code and updateDataChannels
    // pass the window.
    connect(frequencyWeightingPopup_, &QComboBox::activated, this, [this] { frequencyWeightingPopupAction(nullptr); });
    connect(timeWeightingPopup_, &QComboBox::activated, this, [this] { timeWeightingPopupAction(); });
    using namespace octavekeys;
    // Ties each settings key to the widget that shows it, so that one pushAll writes them all. The
    // widgets must exist by now, and a new checkbox backed by a setting needs its line here to be
    // filled on loading.
    fields_.numberField(levelkeys::kSoundLevelPercentile, percentileTextField_);
    fields_.checkBox(kShowExtendedLF, showExtendedLFButton_);
    fields_.checkBox(kDrawMaxValues, drawSecondaryLevelMaxButton_);
    fields_.checkBox(kDrawPeakValues, drawSecondaryLevelPeakButton_);
    fields_.checkBox(kCursorEnable[0], enableCursor1Checkbox_);
    fields_.checkBox(kCursorEnable[1], enableCursor2Checkbox_);
    fields_.checkBox(kShowCursorHorzBar[0], horizontalBarCheckbox1_);
    fields_.checkBox(kShowCursorHorzBar[1], horizontalBarCheckbox2_);
    fields_.checkBox(kCursorPeakTrackSelection[0], peakTrackCheckbox1_);
    fields_.checkBox(kCursorPeakTrackSelection[1], peakTrackCheckbox2_);
    // Kept for awakeFromNib, which sizes the panel once the window is set up.
    controlsPanel_ = panel;
    return panel;
}

// ---- loading ------------------------------------------------------------------

void ZEVOOctaveViewWinController::windowDidLoad()
{
    const bool restored = restoredFromArchive();
    // What the window was made or decoded with: the steps below run actions
    // that write the value before the controls show it.
    const ZEVOLevelSettings loaded = settings_;
    loadRange();

    ZEVODataViewWinController::windowDidLoad();
    rebuildLiveInputChannelMenu();

    loadBarAppearance();

    // A project's running tool was started by the base: it runs again once
    // its controls and channel are in place.
    const bool wasRunning = toolIsRunning();
    // The base version is named on purpose: this class's stopTool would also refresh the display,
    // before the controls have been given their loaded values.
    if (wasRunning)
        ZEVOLevelWinController::stopTool();
    if (restored)
        restoreWindow(loaded);
    else
        newWindow(loaded);
    updateVerticalAxisView();
    // The vertical axis was built without turning its values on; they appear only now that
    // updateVerticalAxisView has run with the loaded range.
    verticalAxis_->setShouldDrawAxisValues(true);
    // The tool was stopped above, so the toggle starts it.
    if (wasRunning)
        toggleAnalyzer(this);
}

void ZEVOOctaveViewWinController::newWindow(const ZEVOLevelSettings& s)
{
    if (ZEVOSLMDataChannel* live = liveLevelChannel()) {
        // findText gives -1 for a label the menu does not hold, and the first entry is taken
        // instead.
        const int at = liveInputChannelPopup()->findText(
            QString::fromStdString(live->sourceChannel() ? live->sourceChannel()->label() : std::string()));
        liveInputChannelPopup()->setCurrentIndex(at >= 0 ? at : 0);
    }
    // The order counts: the loaded settings are put back first, then pushed into the controls, and
    // only then do the actions run, which work from what the controls show.
    settings_ = s;
    fields_.pushAll();
    drawSecondaryLevelMaxButtonAction();
    drawSecondaryLevelPeakButtonAction();
    enableCursorCheckboxAction(enableCursor1Checkbox_);
    enableCursorCheckboxAction(enableCursor2Checkbox_);
    horizontalBarCheckboxAction(horizontalBarCheckbox1_);
    horizontalBarCheckboxAction(horizontalBarCheckbox2_);
    peakTrackCheckboxAction();
    autoscaleButton()->setChecked(s.autoscale);
    autoscaleButtonAction();
    // A title the popup does not have leaves its current entry in place. Setting the index does
    // not run the popup's action, so the actions are called below.
    const auto select = [](QComboBox* popup, const std::string& title) {
        const int index = popup->findText(QString::fromStdString(title), Qt::MatchExactly);
        if (index >= 0)
            popup->setCurrentIndex(index);
    };
    // The weightings and the bandwidth are the live channel's: it takes
    // them from the controls.
    select(frequencyWeightingPopup_, defaults().stringForKey(ZEVOOctaveRTAPrefsPane::kFrequencyWeightingKey));
    select(timeWeightingPopup_, defaults().stringForKey(ZEVOOctaveRTAPrefsPane::kTimeWeightingKey));
    setSoundLevelTypeButton(s.soundLevelType);
    const std::string width = defaults().stringForKey(ZEVOOctaveRTAPrefsPane::kFilterBandwidthKey);
    // No stored width counts as octave. Any text other than "Octave" selects button 1, third
    // octave.
    setBandwidthButton(width.empty() || width == "Octave" ? 0 : 1);
    bandwidthRadioButtonsAction();
    frequencyWeightingPopupAction(this);
    if (ZEVOSLMDataChannel* live = liveLevelChannel()) {
        // Has to come after the popups and the bandwidth are set, because updateDataChannels
        // copies them from the window into the live channel.
        updateDataChannels();
        updateUIForChannel(live);
    }
    soundLevelTypeRadioButtonsAction();
}

void ZEVOOctaveViewWinController::restoreWindow(const ZEVOLevelSettings& s)
{
    // Stays set while the restored channel is installed and the bandwidth action runs, and is
    // cleared before the frequency weighting action. A return added in between would leave the
    // window in its restoring state.
    restoring_ = true;
    settings_ = s;
    fields_.pushAll();
    drawSecondaryLevelMaxButtonAction();
    drawSecondaryLevelPeakButtonAction();
    for (int c = 0; c < 2; ++c) {
        enableCursorCheckboxAction(enableCursorCheckbox(c));
        horizontalBarCheckboxAction(horizontalBarCheckbox(c));
    }
    peakTrackCheckboxAction();
    showGridButton()->setChecked(s.showGrid);
    barMeterView()->setDrawsGridFST(s.showGrid);
    autoscaleButton()->setChecked(s.autoscale);
    setVerticalScaleSelection(s.verticalScaleSelection);

    // Null when no channel was restored or it is of another class; the weightings and the
    // bandwidth then fall back to entry 0.
    const auto* restoredChannel = dynamic_cast<const ZEVOOctaveDataChannel*>(restoredInputChannel());
    // Archived numbers above 2 are cut to 2, so a stored 5 selects entry 2. The cut is made while
    // the number is still unsigned, so a huge value cannot turn into a negative index.
    frequencyWeightingPopup_->setCurrentIndex(
        restoredChannel ? int(std::min<std::uint32_t>(restoredChannel->frequencyWeightingSelection(), 2)) : 0);
    timeWeightingPopup_->setCurrentIndex(
        restoredChannel ? int(std::min<std::uint32_t>(restoredChannel->getTimeWeighting(), 2)) : 0);
    setBandwidthButton(restoredChannel ? restoredChannel->bandwidth() : 0);
    setSoundLevelTypeButton(s.soundLevelType);
    // The popups and buttons already show the archived channel's values when it is installed.
    // Since updateDataChannels copies the controls into the live channel, setting them later could
    // overwrite what the archive held.
    installRestoredInputChannel();
    if (ZEVOSLMDataChannel* live = liveLevelChannel())
        if (const ZEVODeviceChannel* source = live->sourceChannel()) {
            const int at = liveInputChannelPopup()->findText(QString::fromStdString(source->label()));
            liveInputChannelPopup()->setCurrentIndex(at >= 0 ? at : 0);
        }
    bandwidthRadioButtonsAction();
    restoring_ = false;
    frequencyWeightingPopupAction(this);
    if (ZEVOSLMDataChannel* shown = shownChannel())
        updateUIForChannel(shown);
    maxValueTextFieldAction(this);
    autoscaleButtonAction();
    // Here s is the copy windowDidLoad took at the start, so this and the percentile below are
    // still the loaded values even if an action above has written to settings_.
    setDisplayDataTypeSelection(s.displayDataType);
    displayDataTypeSegControlAction();
    setPercentileValue(s.percentile);
    soundLevelTypeRadioButtonsAction();
}

void ZEVOOctaveViewWinController::configureNewLiveChannel(ZEVOSLMDataChannel* channel)
{
    channel->setLabel(kLiveChannelLabel);
    // Gives a fresh channel the window's percentile at once, without waiting for the next
    // updateDataChannels.
    channel->setPercentileValue(percentileValue_.load());
}

void ZEVOOctaveViewWinController::updateDataChannels()
{
    ZEVOOctaveDataChannel* live = liveOctaveChannel();
    // Does nothing while channels are being switched, without a live octave channel, or before
    // buildControls has made the popup that is read below.
    if (switchingChannels() || !live || !timeWeightingPopup_)
        return;
    live->setPercentileValue(percentileValue_.load());
    // The label is saved and put back because synchronizing with the source channel may replace
    // it, and the live channel is to keep its own name.
    const std::string label = live->label();
    live->synchronizeWithSourceChannel();
    live->setLabel(label);
    // A popup with nothing selected has index -1, which would become 4294967295 as an unsigned
    // number; it is taken as 0.
    live->setTimeWeighting(std::uint32_t(std::max(0, timeWeightingPopup_->currentIndex())));
    live->setBandwidth(bandwidth_.load());
    // The live channel always measures the extended bands; the window only
    // hides them.
    live->setComputeExtendedLowFrequencies(true);
    frequencyWeightingPopupAction(this);
    // The filters are configured only after the bandwidth and the extended bands are set. The
    // reset then drops levels measured under the former settings, so every call of this method
    // starts the measurement afresh.
    live->configureBandPassFilters();
    live->reset();
    setVerticalScaleSelection(verticalScaleSelection());
    maxValueTextFieldAction(this);
    markProjectChanged();
}

// ---- run state ------------------------------------------------------------------

void ZEVOOctaveViewWinController::showSampleRateSheet()
{
    // A script is answered at once; no sheet waits for a person.
    if (tsl::ScriptCommand* command = tsl::ScriptCommand::current()) {
        // An error the command already carries is kept, so the script sees the first cause. No
        // sheet is opened in either case.
        if (command->errorNumber() == 0)
            command->setScriptError(tsl::kScriptErrorFailed,
                                    tsl::uiString("SampleRateNotSupported") + ": "
                                        + tsl::uiString("OctaveSampleRateSupport"));
        return;
    }
    ZEVOWindowAlert sheet;
    sheet.style = ZEVOWindowAlert::Style::Informational;
    sheet.title = tsl::uiString("SampleRateNotSupported");
    sheet.message = tsl::uiString("OctaveSampleRateSupport");
    sheet.buttons = {tsl::uiString("Okay")};
    sheet.window = this;
    // The sheet has a single button, so there is no answer to act on and the handler is empty.
    ZEVOWindowAlertPresenter::shared().beginSheet(sheet, [](int) {});
}

void ZEVOOctaveViewWinController::startTool()
{
    ZEVOSLMDataChannel* live = liveLevelChannel();
    if (!live || toolIsRunning())
        return;
    // A selection of 0 means that no filters exist for the device's rate. The test stands before
    // the reset, so a refused start leaves the last measurement as it was.
    if (ZEVOWeightingTables::sampleRateSelectionForRate(selectedDeviceRate()) == 0) {
        showSampleRateSheet();
        return;
    }
    // Cleared before the base starts the tool, so no level from an earlier run enters the new one
    // and the reset does not race with incoming reports.
    live->reset();
    ZEVODataViewWinController::startTool();
}

void ZEVOOctaveViewWinController::stopTool()
{
    ZEVOLevelWinController::stopTool();
    // The tool can also be stopped before the window has loaded, when there is no display to
    // refresh.
    if (isWindowLoaded())
        refreshDisplay();
}

void ZEVOOctaveViewWinController::deviceParametersChanged()
{
    // Before loading there are no controls to bring up to date; windowDidLoad does that work
    // later.
    if (!isWindowLoaded())
        return;
    // The device's new parameters are taken first, since updateDataChannels then synchronizes the
    // live channel with its source. That call also resets the channel, so a device change ends the
    // running averages and holds.
    updateDeviceParameters(true);
    updateDataChannels();
    projectOutlineChanged();
    updateVerticalAxisView();
    barMeterView()->update();
}

void ZEVOOctaveViewWinController::inputDevicePopupAction()
{
    if (!toolIsRunning()) {
        // During the half second of waiting the tool is already stopped, so another choice arrives
        // here. It is left to the pending timer, and no second change is started.
        if (!deviceChangePending_)
            ZEVOLevelWinController::inputDevicePopupAction();
        return;
    }
    stopTool();
    deviceChangePending_ = true;
    // With the window as context object, the timer's call is dropped if the window is destroyed
    // first. A window that is closed but still exists is covered by deviceChangePending_.
    QTimer::singleShot(500, this, [this] { continueDeviceChange(); });
}

void ZEVOOctaveViewWinController::continueDeviceChange()
{
    // A window closed in the meantime goes on with nothing.
    if (!deviceChangePending_)
        return;
    // Cleared before the change is carried out, so that a later choice of device is no longer held
    // back. startTool then checks the new device's rate and may refuse it, which leaves the tool
    // stopped.
    deviceChangePending_ = false;
    ZEVOLevelWinController::inputDevicePopupAction();
    startTool();
}

bool ZEVOOctaveViewWinController::validateMenuItem(QAction* item)
{
    if (!item)
        return false;
    const QString title = item->text();
    const auto begins = [&](const char* text) { return title.startsWith(QLatin1String(text), Qt::CaseInsensitive); };
    // Titles are matched by how they begin, in any case. "Zoom In" would be disabled here, while
    // one beginning "Zoom Dis" goes on to the loop below, where it is also unchecked.
    if (begins("Zoom") && !begins("Zoom Dis"))
        return false;
    // One item serves for both starting and stopping. Either text it is given begins with "Start"
    // or "Stop", so it is found again at the next validation. "Start All" and "Stop All" are left
    // out and stay enabled under their own titles.
    if ((begins("Start") && !begins("Start All")) || (begins("Stop") && !begins("Stop All"))) {
        item->setText(toolIsRunning() ? QStringLiteral("Stop Analyzer") : QStringLiteral("Start Analyzer"));
        return true;
    }
    for (const char* off : {"Select", "Pan", "Zoom Dis", "3D Track"})
        if (begins(off)) {
            item->setChecked(false);
            return false;
        }
    return true;
}

std::vector<std::string> ZEVOOctaveViewWinController::toolbarDefaultItemIdentifiers() const
{
    // The order is that of the toolbar: the two flexible spaces set the drawers at one end, the
    // run, capture and export items in the middle and the info drawer at the other end.
    return {kDataDrawerItem,  kControlsDrawerItem, kFlexibleSpaceItem, kStartAnalyzerItem,
            kCaptureDataItem, kExportDataItem,     kFlexibleSpaceItem, kInfoDrawerItem};
}

std::vector<std::string> ZEVOOctaveViewWinController::toolbarAllowedItemIdentifiers() const
{
    // Holds every default item besides the optional ones; an item added to the defaults belongs
    // here too.
    return {kInfoDrawerItem,    kDataDrawerItem,    kControlsDrawerItem, kPrintItem,
            kStartAnalyzerItem, kCaptureDataItem,   kExportDataItem,     kCustomizeItem,
            kDisplayPrefsItem,  kFlexibleSpaceItem, kSpaceItem,          kSeparatorItem};
}

void ZEVOOctaveViewWinController::windowWillClose()
{
    // The timer of a pending device change cannot be called back, so it is the cleared flag that
    // keeps it from starting the tool in a closed window.
    deviceChangePending_ = false;
    // The base version stops the tool without the display refresh that this class's stopTool adds,
    // which a closing window has no use for.
    ZEVOLevelWinController::stopTool();
    ZEVOLevelWinController::windowWillClose();
}
