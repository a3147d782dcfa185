// Construction, the window's controls, loading (new or restored), start and
// stop, menus and closing.

#include "ZEVOSLMWinController.h"

#include "FieldDefaults.h"
#include "ScriptFieldProperties.h"
#include "UserDefaults.h"
#include "ZEVOAudioFile.h"
#include "ZEVOBoxView.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVOLevelControlWidgets.h"
#include "ZEVOLevelWindowFields.h"
#include "ZEVOQuartzSLMView.h"
#include "ZEVORecordingFormatControls.h"
#include "ZEVOSLMDataChannel.h"
#include "ZEVOSLMPrefsPane.h"
#include "ZEVOSLMWinControllerKeys.h"
#include "ZEVOScriptWindowNamer.h"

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
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Builds the meter window, fills it from user defaults or a project, and starts and stops the
// measurement. Construction sets only the window's name, channel class and scripting; awakeFromNib
// then makes the controls, and windowDidLoad brings settings_ into them through newWindow or
// restoreWindow. Setting a control from code does not run its action, so the loading methods call
// the actions themselves, and those actions write settings_ in turn. The weightings are held by
// the channel, not by settings_, so a start copies the popups into the live channel before the
// display reads it back.
ZEVOScriptWindowNamer gScriptWindowNames {"Sound Level Meter"};

} // namespace

ZEVOSLMWinController::ZEVOSLMWinController() : ZEVORecordingLevelWinController(gScriptWindowNames.next())
{
    initializeSLM();
    tsl::applyUserDefaults(settingsTable(), *this);
}

ZEVOSLMWinController::ZEVOSLMWinController(const std::string& windowName) : ZEVORecordingLevelWinController(windowName)
{
    initializeSLM();
    tsl::applyUserDefaults(settingsTable(), *this);
}

// A window made for decoding takes no user defaults, since decode() fills settings_ from the
// archive afterwards.
ZEVOSLMWinController::ZEVOSLMWinController(tsl::DecodeTag tag) : ZEVORecordingLevelWinController(tag)
{
    initializeSLM();
}

ZEVOSLMWinController::~ZEVOSLMWinController() = default;

// Shared by the three constructors. The window's own control pointers are still null at this
// stage, because buildWindow runs later from awakeFromNib; this is why many actions test a control
// before they use it.
void ZEVOSLMWinController::initializeSLM()
{
    setPlugInPreferredName(kPlugInName);
    setDataChannelClass<ZEVOSLMDataChannel>();
    buildScripting();
}

// ---- the window's controls ------------------------------------------------

void ZEVOSLMWinController::awakeFromNib()
{
    setPlugInPreferredName(kPlugInName);
    // Must come first: buildControls, called from there, sets controlsPanel_, which the sizing
    // below uses.
    buildWindow();
    setupStandardWindow(kToolbarIdentifier);
    // The base's controls drawer is too small for these groups: it takes the
    // size they need.
    controlsPanel_->setMinimumWidth(controlsPanel_->minimumSizeHint().width());
    // QWIDGETSIZE_MAX is Qt's value for no limit, so the panel may grow wider than its minimum,
    // while its height is fixed to what the groups ask for now.
    controlsPanel_->setMaximumWidth(QWIDGETSIZE_MAX);
    controlsPanel_->setFixedHeight(controlsPanel_->sizeHint().height());
    if (QDockWidget* info = infoDrawer())
        info->hide();
    // A window from a project is left at the size it already has; the default would overwrite it.
    if (!restoredFromArchive())
        resize(kDefaultSize);
    setWindowTitle(QString::fromStdString(moduleName()));
    timeWeightingPopupAction();
}

void ZEVOSLMWinController::buildWindow()
{
    buildLevelControls();
    auto* border = new ZEVOBoxView;
    border->setObjectName(QStringLiteral("viewBorder"));
    auto* row = new QHBoxLayout(border);
    row->setContentsMargins(8, 8, 8, 8);

    auto* meter = new QVBoxLayout;
    // The upper end of the range stands above the bar and the lower end below it. Both labels stay
    // empty until rangeChanged writes them.
    barMeterMaxValueText_ = new QLabel;
    barMeterMinValueText_ = new QLabel;
    barMeterMaxValueText_->setObjectName(QStringLiteral("barMeterMaxValueText"));
    barMeterMinValueText_->setObjectName(QStringLiteral("barMeterMinValueText"));
    barMeterView()->setMinimumSize(64, 180);
    barMeterView()->setMaximumWidth(160);
    meter->addWidget(barMeterMaxValueText_, 0, Qt::AlignHCenter);
    meter->addWidget(barMeterView(), 1);
    meter->addWidget(barMeterMinValueText_, 0, Qt::AlignHCenter);
    row->addLayout(meter, 1);

    // The read-out's texts stand at fixed points: it keeps the size they
    // were laid out for, and the meter takes the rest.
    slmTextView_ = new ZEVOQuartzSLMView;
    slmTextView_->setObjectName(QStringLiteral("SLMTextView"));
    slmTextView_->setFixedSize(368, 200);
    row->addWidget(slmTextView_, 0, Qt::AlignTop);

    setViewBorder(border);
    setDataView(barMeterView());
    setControlsView(buildControls());
}

// Lays out four groups in a grid of two by two and connects their signals once the controls exist.
// The range, channel and recording controls come from the base class; the ones made here are kept
// in members, because the actions read them later.
QWidget* ZEVOSLMWinController::buildControls()
{
    using namespace ZEVOLevelControlWidgets;
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("SLMControls"));
    auto* columns = new QGridLayout(panel);

    // Input: the device's channel, its sensitivity and calibration.
    auto* input = new QGridLayout;
    channelInputSensitivityTextField_ = new QLineEdit;
    channelInputSensitivityTextField_->setObjectName(QStringLiteral("channelInputSensitivityTextField"));
    // The known level, in dB, that calibrateButtonAction takes as its target unless the user types
    // another.
    calibratedInputLevelTextField_ = new QLineEdit(QStringLiteral("94.0"));
    calibratedInputLevelTextField_->setObjectName(QStringLiteral("calibratedInputLevelTextField"));
    channelInputCalibrationButton_ = new QPushButton(tr("Calibrate"));
    channelInputCalibrationButton_->setObjectName(QStringLiteral("channelInputCalibrationButton"));
    input->addWidget(new QLabel(tr("Channel")), 0, 0);
    input->addWidget(liveInputChannelPopup(), 0, 1, 1, 2);
    input->addWidget(new QLabel(tr("Sensitivity")), 1, 0);
    input->addWidget(channelInputSensitivityTextField_, 1, 1, 1, 2);
    input->addWidget(new QLabel(tr("Level (dB)")), 2, 0);
    input->addWidget(calibratedInputLevelTextField_, 2, 1);
    input->addWidget(channelInputCalibrationButton_, 2, 2);
    auto* segments = new QHBoxLayout;
    segments->addWidget(liveSegment());
    segments->addWidget(capturedSegment());
    segments->addStretch();
    input->addLayout(segments, 3, 0, 1, 3);
    columns->addWidget(groupBox(tr("Input"), input), 0, 0);

    // Measurement: weightings, level type, percentile.
    auto* measure = new QGridLayout;
    frequencyWeightingPopup_ = ZEVOLevelControlWidgets::frequencyWeightingPopup("frequencyWeightingPopup");
    timeWeightingPopup_ = ZEVOLevelControlWidgets::timeWeightingPopup("timeWeightingPopup");
    auto* types = new QHBoxLayout;
    // These texts are more than captions: soundLevelTypeRadioButtonsAction compares the checked
    // button's text with them, so a changed or translated text would match no level type. The
    // buttons are also looked up by id against Lp, Leq and Lx (0, 1, 2), so the order matters too.
    soundLevelTypeButtons_ = radioRow(panel, types, {"Lp", "Leq", "Lx"});
    // The same starting value as percentileValue_, so the field and the worker's copy agree from
    // the beginning.
    percentileTextField_ = new QLineEdit(QStringLiteral("90"));
    percentileTextField_->setObjectName(QStringLiteral("percentileTextField"));
    measure->addWidget(new QLabel(tr("Weighting")), 0, 0);
    measure->addWidget(frequencyWeightingPopup_, 0, 1);
    measure->addWidget(new QLabel(tr("Response")), 1, 0);
    measure->addWidget(timeWeightingPopup_, 1, 1);
    measure->addLayout(types, 2, 0, 1, 2);
    measure->addWidget(new QLabel(tr("Percentile")), 3, 0);
    measure->addWidget(percentileTextField_, 3, 1);
    columns->addWidget(groupBox(tr("Measurement"), measure), 0, 1);

    // Display: the meter's range.
    QGridLayout* display = newRangeLayout();
    display->addWidget(resetButton(), 3, 0, 1, 2);
    columns->addWidget(groupBox(tr("Display"), display), 1, 0);

    // Recording: the input to an audio file, the readings to a history.
    columns->addWidget(buildRecordingGroup(), 1, 1);
    // Column 2 holds nothing and takes the surplus width, which keeps the groups together on the
    // left.
    columns->setColumnStretch(2, 1);

    // Qt emits activated and idClicked for the user's choices only. Loading can therefore set
    // popups and buttons without running these actions halfway through, but it has to call them
    // where their effect is wanted.
    connect(frequencyWeightingPopup_, &QComboBox::activated, this, [this] { frequencyWeightingPopupAction(nullptr); });
    connect(timeWeightingPopup_, &QComboBox::activated, this, [this] { timeWeightingPopupAction(); });
    connect(soundLevelTypeButtons_, &QButtonGroup::idClicked, this, [this] { soundLevelTypeRadioButtonsAction(); });
    // Sent when Return is pressed or the field loses the focus. The field passes itself along
    // because the action refuses any other sender; the calibration button below does the same.
    connect(channelInputSensitivityTextField_, &QLineEdit::editingFinished, this,
            [this] { channelSensitivityTextFieldAction(channelInputSensitivityTextField_); });
    connect(channelInputCalibrationButton_, &QPushButton::clicked, this,
            [this] { calibrateButtonAction(channelInputCalibrationButton_); });
    fields_.numberField(levelkeys::kSoundLevelPercentile, percentileTextField_);
    // The length is shown with up to 10 significant digits and no trailing zeros, so 2.50 reads as
    // 2.5 and 10.0 as 10.
    fields_.numberField(slmkeys::kAudioFileLength, audioFileLengthText(),
                        {[](const tsl::Value& v) { return QString::number(v.toDouble(), 'g', 10); }, {}});
    controlsPanel_ = panel;
    return panel;
}

// ---- loading ------------------------------------------------------------------

void ZEVOSLMWinController::windowDidLoad()
{
    const bool restored = restoredFromArchive();
    // What the window was made or decoded with: the steps below run actions
    // that write the value before the controls show it.
    const ZEVOLevelSettings loaded = settings_;
    loadRange();

    // The base chooses the device and, for a new window, the live channel on
    // its first input; the restored selection for a project's window.
    ZEVODataViewWinController::windowDidLoad();
    // Follows the base's loading because the menu depends on the device chosen there.
    rebuildLiveInputChannelMenu();
    if (ZEVOSLMDataChannel* live = liveLevelChannel())
        if (const ZEVODeviceChannel* source = live->sourceChannel()) {
            // findText gives -1 for a label that is not in the menu; the first entry is selected
            // then.
            const int at = liveInputChannelPopup()->findText(QString::fromStdString(source->label()));
            liveInputChannelPopup()->setCurrentIndex(at >= 0 ? at : 0);
        }

    loadBarAppearance();

    // A project's running tool was started by the base: it runs again once
    // its controls and channel are in place.
    const bool wasRunning = toolIsRunning();
    // startTool returns at once while the tool runs, so without this stop the restart at the end
    // would not reset the channel or begin the recordings.
    if (wasRunning)
        stopTool();
    if (restored)
        restoreWindow(loaded);
    else
        newWindow(loaded);
    // Needs the checked button and the channel to be settled: it takes the level type from the one
    // and the unit from the other.
    soundLevelTypeRadioButtonsAction();
    updateChannelSensitivityText();
    // The tool was stopped above, so the toggle starts it.
    if (wasRunning)
        toggleAnalyzer(this);
}

// Fills the controls of a window that comes from no project. `s` is a copy taken before the
// loading steps, so whatever their actions wrote into settings_ is replaced here first.
void ZEVOSLMWinController::newWindow(const ZEVOLevelSettings& s)
{
    settings_ = s;
    fields_.pushAll();
    const auto select = [](QComboBox* popup, const std::string& title) {
        // A stored title that matches no entry exactly leaves the popup as it is.
        const int index = popup->findText(QString::fromStdString(title), Qt::MatchExactly);
        if (index >= 0)
            popup->setCurrentIndex(index);
    };
    // The weightings are the live channel's: it takes them from the popups.
    select(timeWeightingPopup_, defaults().stringForKey(ZEVOSLMPrefsPane::kTimeWeightingKey));
    select(frequencyWeightingPopup_, defaults().stringForKey(ZEVOSLMPrefsPane::kFrequencyWeightingKey));
    autoscaleButton()->setChecked(s.autoscale);
    autoscaleButtonAction();
    setSoundLevelTypeButton(s.soundLevelType);
    if (ZEVOSLMDataChannel* live = liveLevelChannel()) {
        // The tool is stopped here, and frequencyWeightingPopupAction writes the weighting to the
        // channel only while it runs. Without this line updateUIForChannel would set the popup
        // back to the channel's former weighting.
        live->setFrequencyWeightingSelection(std::uint32_t(frequencyWeightingPopup_->currentIndex()));
        updateDataChannels();
        updateUIForChannel(live);
    }
    audioFileLengthTextAction();
}

// Fills the controls of a project's window. As in newWindow, `s` is a copy, because the actions
// called on the way write into settings_. The weightings come from the restored channel and the
// rest from `s`.
void ZEVOSLMWinController::restoreWindow(const ZEVOLevelSettings& s)
{
    settings_ = s;
    fields_.pushAll();
    showGridButton()->setChecked(s.showGrid);
    barMeterView()->setDrawsGridFST(s.showGrid);
    autoscaleButton()->setChecked(s.autoscale);
    setVerticalScaleSelection(s.verticalScaleSelection);

    const ZEVOSLMDataChannel* restoredChannel = restoredInputChannel();
    // A selection above the last entry is held at 2, so a stored 5 shows as C. Without a restored
    // channel both popups go to entry 0, Flat and Fast.
    frequencyWeightingPopup_->setCurrentIndex(
        restoredChannel ? int(std::min<std::uint32_t>(restoredChannel->frequencyWeightingSelection(), 2)) : 0);
    timeWeightingPopup_->setCurrentIndex(
        restoredChannel ? int(std::min<std::uint32_t>(restoredChannel->getTimeWeighting(), 2)) : 0);
    setSoundLevelTypeButton(s.soundLevelType);
    installRestoredInputChannel();
    // Passing the window as sender lets the action enable the popup again when the device's rate
    // has a weighting.
    frequencyWeightingPopupAction(this);
    if (ZEVOSLMDataChannel* shown = shownChannel())
        updateUIForChannel(shown);

    maxValueTextFieldAction(this);
    autoscaleButtonAction();
    setDisplayDataTypeSelection(s.displayDataType);
    displayDataTypeSegControlAction();

    loadRecordingSettings(s);
    // Goes through the text field, so the field, settings_ and the worker's copy all end up with
    // the same value between 0 and 100.
    setPercentileValue(s.percentile);
}

// ---- run state ------------------------------------------------------------------

void ZEVOSLMWinController::startTool()
{
    ZEVOSLMDataChannel* live = liveLevelChannel();
    // A second start while running must not reset a measurement in progress.
    if (!live || toolIsRunning())
        return;
    live->reset();
    // The popups go to the channel before the channel is read back into the window. A weighting
    // chosen while the tool was stopped is so far only in its popup, and the opposite order would
    // replace it with the channel's old one.
    updateChannelFromUI();
    updateUIForChannel(live);
    beginCheckedRecordings();
    // The base marks running last, so no block arrives before the recorder
    // and the history are ready.
    ZEVODataViewWinController::startTool();
}

// The reverse of startTool: the base stops the meter first and the recordings end after it, so
// they stay open for as long as the meter runs.
void ZEVOSLMWinController::stopTool()
{
    ZEVOLevelWinController::stopTool();
    endRecordings();
}

void ZEVOSLMWinController::deviceParametersChanged()
{
    // Before loading there are no controls to update, and slmTextView_ may still be null.
    if (!isWindowLoaded())
        return;
    updateDeviceParameters(true);
    updateDataChannels();
    // A new unit changes the read-out's reference too.
    if (ZEVOSLMDataChannel* shown = shownChannel())
        updateUIForChannel(shown);
    updateChannelSensitivityText();
    slmTextView_->update();
}

bool ZEVOSLMWinController::validateMenuItem(QAction* item)
{
    return validateMeterMenuItem(item, QStringLiteral("Start Meter"), QStringLiteral("Stop Meter"));
}

std::vector<std::string> ZEVOSLMWinController::toolbarDefaultItemIdentifiers() const
{
    return meterToolbarDefaultItems();
}

std::vector<std::string> ZEVOSLMWinController::toolbarAllowedItemIdentifiers() const
{
    return meterToolbarAllowedItems();
}

// Number 2 gives "Sound Level Meter 2".
std::string ZEVOSLMWinController::addedAnalyzerChannelLabel(std::uint32_t number) const
{
    return std::string(kPlugInName) + " " + std::to_string(number);
}
