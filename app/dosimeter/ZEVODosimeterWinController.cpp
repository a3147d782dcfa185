// Construction, the window's controls, loading (new or restored), start and
// stop, menus and the toolbar.

#include "ZEVODosimeterWinController.h"

#include "ScriptCommand.h"
#include "ScriptErrors.h"
#include "ZEVOBoxView.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODosimeterDataChannel.h"
#include "ZEVOLevelControlWidgets.h"
#include "ZEVOQuartzDosimeterView.h"
#include "ZEVOScriptWindowNamer.h"

#include <QAction>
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
#include <QToolButton>

namespace {

// Shared by all dosimeter windows made without a name, so that they draw from one sequence.
ZEVOScriptWindowNamer gScriptWindowNames {"Noise Dosimeter"};

// The selected title must be one of the titles: on a popup that is not editable, setCurrentText
// ignores unknown text and the first entry would stay chosen. The popup has no parent until a
// layout takes it.
QComboBox* titledPopup(const char* name, std::initializer_list<const char*> titles, const char* selected)
{
    auto* popup = new QComboBox;
    popup->setObjectName(QLatin1String(name));
    for (const char* title : titles)
        popup->addItem(QLatin1String(title));
    popup->setCurrentText(QLatin1String(selected));
    return popup;
}

} // namespace

ZEVODosimeterWinController::ZEVODosimeterWinController() : ZEVORecordingLevelWinController(gScriptWindowNames.next())
{
    initializeDosimeter();
}

ZEVODosimeterWinController::ZEVODosimeterWinController(const std::string& windowName)
    : ZEVORecordingLevelWinController(windowName)
{
    initializeDosimeter();
}

ZEVODosimeterWinController::ZEVODosimeterWinController(tsl::DecodeTag tag) : ZEVORecordingLevelWinController(tag)
{
    initializeDosimeter();
}

ZEVODosimeterWinController::~ZEVODosimeterWinController() = default;

// Shared by the three constructors. The data channel class is set here, before the window is
// loaded, so that the channels are dosimeter channels, which liveDoseChannel relies on.
void ZEVODosimeterWinController::initializeDosimeter()
{
    setPlugInPreferredName(kPlugInName);
    setDataChannelClass<ZEVODosimeterDataChannel>();
    buildScripting();
}

ZEVODosimeterDataChannel* ZEVODosimeterWinController::liveDoseChannel() const
{
    // Null when there is no live channel, or when it is of another class.
    return dynamic_cast<ZEVODosimeterDataChannel*>(liveLevelChannel());
}

bool ZEVODosimeterWinController::isOwnDataChannelClass(const ZEVOSLMDataChannel& channel) const
{
    return dynamic_cast<const ZEVODosimeterDataChannel*>(&channel) != nullptr;
}

// ---- the window's controls ------------------------------------------------

void ZEVODosimeterWinController::awakeFromNib()
{
    setPlugInPreferredName(kPlugInName);
    // Comes first because buildControls, called from it, creates controlsPanel_, which the sizing
    // below uses.
    buildWindow();
    setupStandardWindow(kToolbarIdentifier);
    // The panel may grow in width without limit but not shrink below its contents; its height is
    // pinned to the size hint, so extra window height goes to the views.
    controlsPanel_->setMinimumWidth(controlsPanel_->minimumSizeHint().width());
    controlsPanel_->setMaximumWidth(QWIDGETSIZE_MAX);
    controlsPanel_->setFixedHeight(controlsPanel_->sizeHint().height());
    if (QDockWidget* info = infoDrawer())
        info->hide();
    // A restored window keeps the size from its project.
    if (!restoredFromArchive())
        resize(kDefaultSize);
    setWindowTitle(QString::fromStdString(moduleName()));
}

void ZEVODosimeterWinController::buildWindow()
{
    // Runs before anything below asks the base class for the bar view, the popups or the buttons.
    buildLevelControls();
    auto* border = new ZEVOBoxView;
    border->setObjectName(QStringLiteral("viewBorder"));
    auto* row = new QHBoxLayout(border);
    row->setContentsMargins(8, 8, 8, 8);

    // The bar's range is the dose's: empty at 0 %, full at 100 %.
    auto* meter = new QVBoxLayout;
    auto* full = new QLabel(QStringLiteral("100 %"));
    auto* empty = new QLabel(QStringLiteral("0 %"));
    barMeterView()->setMinimumSize(64, 180);
    barMeterView()->setMaximumWidth(120);
    barMeterView()->setDrawsGridFST(true);
    meter->addWidget(full, 0, Qt::AlignHCenter);
    meter->addWidget(barMeterView(), 1);
    meter->addWidget(empty, 0, Qt::AlignHCenter);
    row->addLayout(meter, 1);

    // The text view takes three parts of the spare width to the bar's one, and is not allowed
    // below its size hint.
    dosimeterTextView_ = new ZEVOQuartzDosimeterView;
    dosimeterTextView_->setObjectName(QStringLiteral("DosimeterTextView"));
    dosimeterTextView_->setMinimumSize(dosimeterTextView_->sizeHint());
    row->addWidget(dosimeterTextView_, 3);

    setViewBorder(border);
    setDataView(barMeterView());
    setControlsView(buildControls());
}

QWidget* ZEVODosimeterWinController::buildControls()
{
    using namespace ZEVOLevelControlWidgets;
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("DosimeterControls"));
    auto* columns = new QGridLayout(panel);

    auto* input = new QGridLayout;
    input->addWidget(new QLabel(tr("Channel")), 0, 0);
    input->addWidget(liveInputChannelPopup(), 0, 1);
    auto* segments = new QHBoxLayout;
    segments->addWidget(liveSegment());
    segments->addWidget(capturedSegment());
    segments->addStretch();
    input->addLayout(segments, 1, 0, 1, 2);
    input->addWidget(showGridButton(), 2, 0, 1, 2);
    columns->addWidget(groupBox(tr("Input"), input), 0, 0);

    // The rules of the common standards: criterion 90 dB with exchange rate
    // 5 dB and threshold 80 dB, or 85 dB, 3 dB and no threshold to speak of.
    criterionLevelPopup_ = titledPopup("criterionLevelPopup", {"80", "85", "90"}, "90");
    // A new window starts with criterion 90, threshold 60 and exchange rate 3. For a restored one,
    // restoreWindow replaces these with the channel's own values.
    thresholdLevelPopup_ = titledPopup("thresholdLevelPopup", {"0", "60", "70", "75", "80", "85", "90"}, "60");
    exchangeRatePopup_ = titledPopup("exchangeRatePopup", {"3", "4", "5"}, "3");
    auto* dose = new QGridLayout;
    dose->addWidget(new QLabel(tr("Criterion (dB)")), 0, 0);
    dose->addWidget(criterionLevelPopup_, 0, 1);
    dose->addWidget(new QLabel(tr("Threshold (dB)")), 1, 0);
    dose->addWidget(thresholdLevelPopup_, 1, 1);
    dose->addWidget(new QLabel(tr("Exchange rate (dB)")), 2, 0);
    dose->addWidget(exchangeRatePopup_, 2, 1);
    dose->addWidget(resetButton(), 3, 0, 1, 2);
    columns->addWidget(groupBox(tr("Dose"), dose), 0, 1);
    columns->addWidget(buildRecordingGroup(), 0, 2);
    columns->setColumnStretch(3, 1);
    connect(audioFileLengthText(), &QLineEdit::editingFinished, this, [this] { audioFileLengthTextAction(); });

    // The bar's range is fixed: the level range controls stay out of sight.
    for (QWidget* unused : {static_cast<QWidget*>(verticalScalePopup()), static_cast<QWidget*>(maxValueTextField()),
                            static_cast<QWidget*>(maxValueSlider()), static_cast<QWidget*>(autoscaleButton())}) {
        // The panel becomes their owner although no layout holds them. The explicit hide keeps
        // them out of sight when the panel itself is shown.
        unused->setParent(panel);
        unused->hide();
    }

    // activated is sent for a user's choice and not when code changes the selection, so filling in
    // the popups while restoring does not run these actions.
    connect(criterionLevelPopup_, &QComboBox::activated, this, [this] { criterionLevelPopupAction(); });
    connect(thresholdLevelPopup_, &QComboBox::activated, this, [this] { thresholdLevelPopupAction(); });
    connect(exchangeRatePopup_, &QComboBox::activated, this, [this] { exchangeRatePopupAction(); });
    controlsPanel_ = panel;
    return panel;
}

// ---- loading ------------------------------------------------------------------

void ZEVODosimeterWinController::windowDidLoad()
{
    const bool restored = restoredFromArchive();
    // Copied before the base class loads, since that may change settings_; newWindow and
    // restoreWindow put the copy back first.
    const ZEVOLevelSettings loaded = settings_;
    // The base would restart a project's running tool before its rate is
    // checked: the restart waits for the end of loading.
    loading_ = true;
    // While loading_ is set, startTool returns at once, so a start requested by the base class has
    // no effect.
    ZEVODataViewWinController::windowDidLoad();
    loading_ = false;
    rebuildLiveInputChannelMenu();
    if (ZEVOSLMDataChannel* live = liveLevelChannel())
        if (const ZEVODeviceChannel* source = live->sourceChannel()) {
            // Needs the menu rebuilt just above. A label that is no longer in it gives -1, and the
            // first entry is shown instead.
            const int at = liveInputChannelPopup()->findText(QString::fromStdString(source->label()));
            liveInputChannelPopup()->setCurrentIndex(at >= 0 ? at : 0);
        }
    loadBarAppearance();
    dosimeterTextView_->setFreqWeightString("A");
    dosimeterTextView_->setTimeWeightString("Slow");

    if (restored)
        restoreWindow(loaded);
    else
        newWindow(loaded);
    // Last, when the channels, the rule and the recording settings are in place. The check on
    // toolIsRunning keeps the toggle from stopping a tool that already runs.
    if (restored && restoredRunning() && !toolIsRunning())
        toggleAnalyzer(this);
}

void ZEVODosimeterWinController::newWindow(const ZEVOLevelSettings& s)
{
    settings_ = s;
    if (ZEVOSLMDataChannel* live = liveLevelChannel()) {
        // The channels are updated before the controls are filled from the live one, so that the
        // controls show its final state. Without a live channel just the settings and the display
        // are set up.
        updateDataChannels();
        updateUIForChannel(live);
    }
    loadRecordingSettings(s);
    refreshDisplay();
}

void ZEVODosimeterWinController::restoreWindow(const ZEVOLevelSettings& s)
{
    settings_ = s;
    showGridButton()->setChecked(s.showGrid);
    barMeterView()->setDrawsGridFST(s.showGrid);
    // The popups show the restored live channel's rule, so that the rate
    // check gives it back to it.
    if (const auto* restoredChannel = dynamic_cast<const ZEVODosimeterDataChannel*>(restoredInputChannel())) {
        // Skipped when the restored channel is missing or of another class; the popups then keep
        // their initial values. This must come before updateDataChannels.
        selectPopupValue(criterionLevelPopup_, restoredChannel->criterionLevel());
        selectPopupValue(thresholdLevelPopup_, restoredChannel->threshholdLevel());
        selectPopupValue(exchangeRatePopup_, restoredChannel->exchangeRate());
    }
    installRestoredInputChannel();
    updateDataChannels();
    // Choosing the segment in code does not trigger its action, so the action is called by hand.
    // It comes before shownChannel, whose answer then fits the restored choice of live or captured
    // data.
    setDisplayDataTypeSelection(s.displayDataType);
    displayDataTypeSegControlAction();
    if (ZEVOSLMDataChannel* shown = shownChannel())
        updateUIForChannel(shown);
    loadRecordingSettings(s);
    refreshDisplay();
}

// ---- run state ------------------------------------------------------------------

void ZEVODosimeterWinController::startTool()
{
    // Ignored without a live channel, and when already running, so a second start does not begin
    // the recordings again.
    if (loading_ || !liveLevelChannel() || toolIsRunning())
        return;
    if (!sampleRateSupported_) {
        // A script gets the failure as its command's error, because a dialog would hold it up
        // until someone answered. Either way the return comes before any recording is begun.
        if (tsl::ScriptCommand* command = tsl::ScriptCommand::current())
            command->setScriptError(tsl::kScriptErrorFailed,
                                    "The device's sample rate is none the A-weighting supports (44.1, 48, 88.2, "
                                    "96, 176.4 or 192 kHz): the dosimeter cannot start.");
        else
            showSampleRateNotSupported();
        return;
    }
    // The base marks running last, so no block arrives before the recorder
    // and the history are ready.
    beginCheckedRecordings();
    ZEVODataViewWinController::startTool();
}

void ZEVODosimeterWinController::stopTool()
{
    // Read before the base class stops the tool, since the flag is cleared by then.
    const bool wasRunning = toolIsRunning();
    ZEVOLevelWinController::stopTool();
    // The reverse of startTool's order: the tool stops first, then the recordings end. This is
    // called even if the tool was not running.
    endRecordings();
    if (wasRunning && isWindowLoaded())
        refreshDisplay();
}

void ZEVODosimeterWinController::deviceParametersChanged()
{
    // dosimeterTextView_ is created with the window, so an earlier change has nothing to update.
    if (!isWindowLoaded())
        return;
    updateDeviceParameters(true);
    updateDataChannels();
    dosimeterTextView_->update();
}

bool ZEVODosimeterWinController::validateMenuItem(QAction* item)
{
    // The shared meter code does the validation; the two titles are for the stopped and the
    // running state of this tool.
    return validateMeterMenuItem(item, QStringLiteral("Start Dosimeter"), QStringLiteral("Stop Dosimeter"));
}

std::vector<std::string> ZEVODosimeterWinController::toolbarDefaultItemIdentifiers() const
{
    return meterToolbarDefaultItems();
}

std::vector<std::string> ZEVODosimeterWinController::toolbarAllowedItemIdentifiers() const
{
    return meterToolbarAllowedItems();
}

#include "moc_ZEVODosimeterWinController.cpp"
