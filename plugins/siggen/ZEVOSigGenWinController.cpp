/*
 * Runs one signal generator window: it builds the controls, routes the output to two channels of
 * the chosen device and drives the recorder. construct() makes the output and recorder,
 * awakeFromNib() builds the widgets around them, and windowDidLoad() then applies either a
 * project's values or the defaults. Changes of device pass through outputDeviceChosen(), which
 * stops a running tool, updates channels, lists and sample rate, and starts it again. Audio is
 * rendered on the I/O thread, while a timer on the main thread collects what that thread reports.
 * Closing takes the output off its channels before the window is torn down.
 */
#include "ZEVOSigGenWinController.h"

#include "ScriptErrors.h"
#include "UserDefaults.h"
#include "ZEVOAUGenerator.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelDataSource.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODeviceSetupWindowController.h"
#include "ZEVOFieldControls.h"
#include "ZEVOGeneratorBinding.h"
#include "ZEVOPlugInHost.h"
#include "ZEVORecordingFormatControls.h"
#include "ZEVOScriptWindowNamer.h"
#include "ZEVOSigGenControlsView.h"
#include "ZEVOSigGenMenuRules.h"
#include "ZEVOSigGenRecorder.h"
#include "ZEVOSigGenScriptElements.h"
#include "ZEVOSigGenUnitState.h"
#include "ZEVOSigGenValueTransformers.h"
#include "ZVOAUProcessingViewController.h"
#include "ZVOAUViewController.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace {
// How often the main thread applies what the I/O thread flagged.
constexpr int kServiceIntervalMs = 50;

ZEVOScriptWindowNamer gScriptWindowNames {"Signal Generator"};
// Shared by every generator window: the unit's editor was open when one was hidden.
bool gUnitEditorWasShown = false;

// Null while there is no host application; selectedDevice() then reports no device.
ZEVODeviceSetupWindowController* deviceController()
{
    ZEVOPlugInHost* application = ZEVOPlugInHost::shared();
    return application ? application->getDeviceSetupWinController() : nullptr;
}
} // namespace

ZEVOSigGenWinController::ZEVOSigGenWinController() : ZEVODataViewWinController(gScriptWindowNames.next())
{
    ZEVOValueTransformers::registerGeneratorTransformers();
    construct();
}

// A named window leaves the counter as it is.
ZEVOSigGenWinController::ZEVOSigGenWinController(const std::string& windowName)
    : ZEVODataViewWinController(windowName.empty() ? gScriptWindowNames.next() : windowName)
{
    ZEVOValueTransformers::registerGeneratorTransformers();
    construct();
}

ZEVOSigGenWinController::ZEVOSigGenWinController(tsl::DecodeTag tag) : ZEVODataViewWinController(tag) { construct(); }

long ZEVOSigGenWinController::windowCounter() { return gScriptWindowNames.peek(); }

void ZEVOSigGenWinController::construct()
{
    setPlugInPreferredName(kPlugInName);
    output_ = std::make_unique<ZEVOSigGenOutput>();
    // The recorder is built on the output, so the output has to exist first.
    recorder_ = std::make_unique<ZEVOSigGenRecorder>(*output_);
    tsl::UserDefaults& userDefaults = defaults();
    // Registered before the read below, so that a preference nobody has set gives 1, level
    // panning.
    userDefaults.registerDefaults({{kPanTypeKey, tsl::Value(1)}});
    output_->setPanTypes(static_cast<int>(userDefaults.integerForKey(kPanTypeKey)));
    fields_ = std::make_unique<ZEVOFieldControls<ZEVOSigGenWinController>>(settingsFields(), *this);
    declareScriptProperties();
}

void ZEVOSigGenWinController::setContainer(tsl::ScriptableObject* container)
{
    ZEVODataViewWinController::setContainer(container, "signalGenerators");
}

void ZEVOSigGenWinController::setContainer(tsl::ScriptableObject* container, const std::string&)
{
    ZEVODataViewWinController::setContainer(container, "signalGenerators");
}

// The I/O thread leaves the output's channels before anything it reads goes.
ZEVOSigGenWinController::~ZEVOSigGenWinController()
{
    // Bindings and fields go first, while the controls and generators they connect still exist.
    bindings_.clear();
    fields_->clear();
    processorsElement_.reset();
    unitEditorElement_.reset();
    recorder_->end();
    output_->detach();
    // The chain comes from processing_, a child widget with a lifetime of its own. The output lets
    // go of it only after detach(), when it no longer plays into any channel.
    output_->setEffectChain(nullptr);
}

void ZEVOSigGenWinController::awakeFromNib()
{
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    auto* deviceRow = new QHBoxLayout;
    deviceRow->addWidget(new QLabel(QStringLiteral("Output Device:"), panel));
    outputPopup_ = new QComboBox(panel);
    outputPopup_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    deviceRow->addWidget(outputPopup_, 1);
    layout->addLayout(deviceRow);
    auto* listsRow = new QHBoxLayout;
    for (int i = 0; i < 2; ++i) {
        auto* box = new QGroupBox(QStringLiteral("Output Channel %1").arg(i + 1), panel);
        auto* boxLayout = new QVBoxLayout(box);
        lists_[i] = new QTreeView(box);
        lists_[i]->setObjectName(i == 0 ? QStringLiteral("dataSourceOutlineView")
                                        : QStringLiteral("dataSourceOutlineView2"));
        lists_[i]->setRootIsDecorated(true);
        lists_[i]->setMinimumSize(220, 110);
        boxLayout->addWidget(lists_[i]);
        listsRow->addWidget(box);
    }
    layout->addLayout(listsRow);
    layout->addWidget(makeRecordingControls(panel));
    auto* effects = new QGroupBox(QStringLiteral("Output Processing"), panel);
    auto* effectsLayout = new QVBoxLayout(effects);
    processing_ = new ZVOAUProcessingViewController(effects);
    effectsLayout->addWidget(processing_);
    layout->addWidget(effects);
    layout->addStretch(1);
    output_->setEffectChain(&processing_->chain());

    generatorEditor_ = std::make_unique<ZVOAUViewController>();
    generatorEditor_->setCloseHandler([this] { auWindowClosed(); });
    generatorEditor_->setContainer(this, "audioUnits");
    output_->auGenerator().setAUViewController(generatorEditor_.get());
    controlsView_ = new ZEVOSigGenControlsView;

    setOutputDevicePopup(outputPopup_);
    // Qt emits activated for a user's choice only. selectedDevice() may set the index itself while
    // outputDeviceChosen() runs, and with currentIndexChanged that would enter the handler a
    // second time.
    connect(outputPopup_, &QComboBox::activated, this, [this] { outputDeviceChosen(); });
    removeDataSourceOutlineView();
    setHideDeviceSelection(true);
    setViewBorder(panel);
    setControlsView(controlsView_);
    setupStandardWindow(kToolbarIdentifier);
    // The generator controls need more room than the base's fixed panel.
    controlsView_->setFixedSize(controlsView_->sizeHint().expandedTo(QSize(534, 120)));
    bindGeneratorControls();
    bindSettingControls();

    ioTimer_ = new QTimer(this);
    ioTimer_->setInterval(kServiceIntervalMs);
    connect(ioTimer_, &QTimer::timeout, this, [this] { serviceIO(); });
    ioTimer_->start();
}

QWidget* ZEVOSigGenWinController::makeRecordingControls(QWidget* parent)
{
    auto* box = new QGroupBox(QStringLiteral("Recording"), parent);
    auto* row = new QHBoxLayout(box);
    recordCheckbox_ = new QCheckBox(QStringLiteral("Record to File"), box);
    lengthText_ = new QLineEdit(box);
    lengthText_->setValidator(new QDoubleValidator(0, 1e12, 3, lengthText_));
    lengthText_->setMinimumWidth(lengthText_->fontMetrics().horizontalAdvance(QStringLiteral("0000000.000")));
    lengthTypePopup_ = new QComboBox(box);
    lengthTypePopup_->addItems({QStringLiteral("seconds"), QStringLiteral("samples")});
    progress_ = new QProgressBar(box);
    // Equal limits of 0 make Qt show a busy indicator: the bar tells that a recording runs, not
    // how far it is.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setMinimumWidth(80);
    progress_->setVisible(false);
    formatControls_ = new ZEVORecordingFormatControls(
        recorder_->audioFile(), [] { markProjectChanged(); }, this);
    row->addWidget(recordCheckbox_);
    row->addWidget(formatControls_->formatPopup());
    row->addWidget(formatControls_->resolutionPopup());
    row->addWidget(new QLabel(QStringLiteral("Length:"), box));
    row->addWidget(lengthText_);
    row->addWidget(lengthTypePopup_);
    row->addWidget(progress_, 1);
    // Qt does not emit clicked for setChecked(), so beginRecording() and stopRecording() can
    // untick the box without running this action again.
    connect(recordCheckbox_, &QCheckBox::clicked, this, [this] { recordToFileCheckboxAction(); });
    return box;
}

// The recording popups and the length field show the value; the length is
// held in seconds and shown in the chosen unit.
void ZEVOSigGenWinController::bindSettingControls()
{
    fields_->popupIndex("ZEVOAudioFileFormatKey", formatControls_->formatPopup());
    fields_->popupIndex("ZEVOAudioFileResolutionKey", formatControls_->resolutionPopup());
    ZEVONumberText length;
    // At 48 kHz a held length of 1.5 seconds is shown as "72000" in samples or "1.500" in seconds.
    // The lambda reads unit and rate at each call, so a later change of either needs only a push
    // to the field.
    length.format = [this](const tsl::Value& seconds) {
        if (settings_.fileLengthType == 1)
            return QString::number(static_cast<double>(std::llround(seconds.toDouble() * sampleRate())), 'f', 0);
        return QString::number(seconds.toDouble(), 'f', 3);
    };
    length.parse = [this](const QString& text) -> std::optional<tsl::Value> {
        bool ok = false;
        const double typed = text.trimmed().toDouble(&ok);
        // The conversion also accepts "inf" and "nan", so a successful parse is not enough. No
        // value is returned for these or for text that is no number.
        if (!ok || !std::isfinite(typed))
            return std::nullopt;
        return tsl::Value(settings_.fileLengthType == 1 ? typed / sampleRate() : typed);
    };
    fields_->numberField("ZEVOAudioFileLengthKey", lengthText_, length);
    fields_->popupIndex("ZEVOAudioFileLengthTypeKey", lengthTypePopup_);
}

void ZEVOSigGenWinController::audioFileLengthTextAction()
{
    // The held seconds may not give a whole count after the multiplication, so the product is
    // rounded: 1000 samples kept as 1000/44100 seconds reach the recorder as 1000 again.
    if (settings_.fileLengthType == 1)
        recorder_->setLength(std::round(settings_.fileLength * sampleRate()), ZEVOSigGenRecorder::Samples);
    else
        recorder_->setLength(settings_.fileLength, ZEVOSigGenRecorder::Seconds);
    markProjectChanged();
}

void ZEVOSigGenWinController::audioFileLengthTypeChosen()
{
    // The field still has the text of the previous unit, while fileLengthType already names the
    // new one. "10.000" seconds switched to samples at 48 kHz is thus held as 10/48000 seconds,
    // and the push rewrites the field as "10".
    const double shown = lengthText_->text().toDouble();
    settings_.fileLength = settings_.fileLengthType == 1 ? shown / sampleRate() : shown;
    fields_->push("ZEVOAudioFileLengthKey");
    audioFileLengthTextAction();
}

void ZEVOSigGenWinController::beginRecording()
{
    // Handed over anew for each recording, because the sample rate may have changed since the
    // length was last edited.
    audioFileLengthTextAction();
    if (recorder_->begin()) {
        progress_->setVisible(true);
    } else {
        // A recording that could not begin leaves the box unticked, so the next start does not try
        // it again.
        recordCheckbox_->setChecked(false);
    }
}

void ZEVOSigGenWinController::recordToFileCheckboxAction()
{
    // While the tool is stopped nothing is opened; startTool() looks at the box later.
    if (!toolIsRunning())
        return;
    if (recordCheckbox_->isChecked())
        beginRecording();
    else
        stopRecording();
}

// Unticking makes a tick good for one recording: after a stop, the next start plays without
// recording until the box is ticked again. The controls are tested because they stay null until
// awakeFromNib() has made them.
void ZEVOSigGenWinController::stopRecording()
{
    recorder_->end();
    if (recordCheckbox_)
        recordCheckbox_->setChecked(false);
    if (progress_)
        progress_->setVisible(false);
}

void ZEVOSigGenWinController::windowDidLoad()
{
    ZEVODataViewWinController::windowDidLoad();
    // The unit popup is filled before either branch below, since both work with its entries.
    synchronizeForNewAUType();
    if (decoded_) {
        restoreFromArchive();
        // Units and slots are restored before anything plays: an LV2 state
        // must not be applied while its instance runs.
        restoreUnits();
        setSweepSynthesisDomain();
        if (wasRunning_ && !toolIsRunning())
            toggleAnalyzer(this);
    } else {
        // The device comes first because it sets the sample rate, by which a length in samples is
        // shown when the fields are pushed. settingsShown_ is set only after that push, so this
        // first rate does not rescale the held length.
        outputDeviceChosen();
        fields_->pushAll();
        settingsShown_ = true;
        setPanTypes(static_cast<int>(defaults().integerForKey(kPanTypeKey)));
        showSweepDuration();
        setPeriodicFrequency(this);
        iaAUPopUpButtonPressed();
    }
    if (settings_.fileLengthType == 0)
        audioFileLengthTextAction();
    processing_->setObjectName(QString::fromLatin1(ZVOAUProcessingViewController::kChainName));
}

void ZEVOSigGenWinController::setModuleHidden(bool hide)
{
    if (hide) {
        // Read before the editor closes, since its close handler runs auWindowClosed(). The flag
        // is shared, so when several windows are hidden in turn the last one decides.
        gUnitEditorWasShown = controlsView_ && controlsView_->showHideAUButton->isChecked();
        if (generatorEditor_)
            generatorEditor_->close();
        ZEVODataViewWinController::setModuleHidden(true);
        return;
    }
    ZEVODataViewWinController::setModuleHidden(false);
    // Entry 0 of the popup is "None", which has no editor to open again.
    if (gUnitEditorWasShown && controlsView_ && generatorEditor_ && controlsView_->auPopUp->currentIndex() > 0) {
        generatorEditor_->show();
        controlsView_->showHideAUButton->setChecked(true);
    }
}

void ZEVOSigGenWinController::windowWillClose()
{
    // Stopped first, so that serviceIO() does not run on a window being taken apart.
    if (ioTimer_)
        ioTimer_->stop();
    if (processing_)
        processing_->closeAUViewWindows();
    if (generatorEditor_) {
        // The handler is removed before closing, so that auWindowClosed() does not act on controls
        // of a window that is going away.
        generatorEditor_->setCloseHandler({});
        generatorEditor_->close();
    }
    output_->detach();
    // The output lists show the device's channels, which a project opened
    // next replaces before this window is deleted.
    for (QTreeView* list : lists_)
        if (list)
            list->setModel(nullptr);
    ZEVODataViewWinController::windowWillClose();
}

std::vector<std::string> ZEVOSigGenWinController::toolbarDefaultItemIdentifiers() const
{
    return {kDataDrawerItem, kControlsDrawerItem, kSeparatorItem, kStartAnalyzerItem, kFlexibleSpaceItem};
}

std::vector<std::string> ZEVOSigGenWinController::toolbarAllowedItemIdentifiers() const
{
    return {kStartAnalyzerItem, kDataDrawerItem, kControlsDrawerItem, kCustomizeItem,
            kFlexibleSpaceItem, kSpaceItem,      kSeparatorItem};
}

ZEVODeviceChannelSetup* ZEVOSigGenWinController::selectedDevice()
{
    ZEVODeviceSetupWindowController* devices = deviceController();
    // An empty popup has to leave here: its index would stay −1 even after setCurrentIndex(0), and
    // the cast below would turn that into 4294967295.
    if (!devices || !outputPopup_ || outputPopup_->count() == 0)
        return nullptr;
    if (outputPopup_->currentIndex() < 0)
        outputPopup_->setCurrentIndex(0);
    return devices->getOutputDeviceAtIndex(static_cast<std::uint32_t>(outputPopup_->currentIndex()));
}

// The index is ignored: whichever device is asked for, the answer is the master channel of the
// output device last chosen.
ZEVODeviceChannel* ZEVOSigGenWinController::getMasterChannelForDeviceAtIndex(std::uint32_t) const
{
    return mMasterOutputChannel();
}

// Also called when the device is unchanged but its properties may not be; channels already chosen
// are then kept. Restarting does not resume a recording: stopTool() ends it and unticks the box,
// so startTool() finds nothing to record.
void ZEVOSigGenWinController::outputDeviceChosen()
{
    const bool wasRunning = toolIsRunning();
    if (wasRunning)
        stopTool();
    ZEVODeviceChannelSetup* device = selectedDevice();
    setMMasterOutputChannel(device ? device->masterOutputChannel() : nullptr);
    // The base's start ("ModuleStartDeviceKey" 0) starts the device of its
    // hidden device popup: keep that popup on the output device.
    if (QComboBox* devices = inputDevicePopup(); devices && device) {
        const std::int32_t index = getIndexOfDeviceWithUID(device->deviceUID());
        // A device missing from the base's popup leaves that popup as it was.
        if (index >= 0 && index < devices->count())
            devices->setCurrentIndex(index);
    }
    // Only another device resets the two channels. listedDevice_ is set first because
    // chooseDefaultChannels() reads it, and the output leaves the old device's channels before it
    // is given new ones.
    if (device != listedDevice_) {
        listedDevice_ = device;
        output_->detach();
        reloadLists();
        chooseDefaultChannels();
    }
    // A second pass after the defaults are chosen, so that the "Select" columns show them. The
    // models already have the new root by now and are only reloaded.
    reloadLists();
    propagateSampleRate();
    keepOutputChoice();
    if (wasRunning)
        startTool();
}

void ZEVOSigGenWinController::reloadLists()
{
    for (int i = 0; i < 2; ++i) {
        if (!lists_[i])
            continue;
        // A model is tied to the master channel it was made for, so another device needs a new
        // one; otherwise a reload is enough.
        if (!outlines_[i] || outlines_[i]->rootItem() != mMasterOutputChannel()) {
            auto next = ZEVODeviceChannelDataSource::withWinController(this, true, false);
            next->setColumns({"Select", "Channel"});
            // The view takes the new model before the assignment below destroys the old one. A Qt
            // view does not own its model, and in the other order it would point at a deleted one.
            lists_[i]->setModel(next.get());
            outlines_[i] = std::move(next);
        } else {
            outlines_[i]->reloadData();
        }
        lists_[i]->expandAll();
        lists_[i]->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    }
}

// Output 1 on the device's first channel, output 2 on its second (its first
// again when it has only one).
void ZEVOSigGenWinController::chooseDefaultChannels()
{
    ZEVODeviceChannelSetup* device = listedDevice_;
    if (!device)
        return;
    const std::vector<ZEVODeviceChannel*> outputs = device->outputChannels();
    if (outputs.empty())
        return;
    output_->setOutputChannel(0, outputs[0]);
    output_->setOutputChannel(1, outputs.size() > 1 ? outputs[1] : outputs[0]);
}

void ZEVOSigGenWinController::propagateSampleRate()
{
    ZEVODeviceChannelSetup* device = listedDevice_;
    if (!device)
        return;
    const double rate = device->nominalSampleRate();
    // Taken before the output learns the new rate, since the sample count below is worked out from
    // the old one.
    const double before = sampleRate();
    // A device reporting no usable rate leaves the output, the held length and the effect chain at
    // their previous rate.
    if (rate > 0) {
        output_->setSampleRate(rate);
        // A length in samples keeps its count at the new rate.
        if (settingsShown_ && settings_.fileLengthType == 1 && rate != before) {
            // 96000 samples at 48 kHz are held as 2 seconds; when the device goes to 96 kHz they
            // become 1 second, still 96000 samples.
            settings_.fileLength = std::round(settings_.fileLength * before) / rate;
            fields_->push("ZEVOAudioFileLengthKey");
        }
        if (processing_)
            processing_->setSampleRate(rate);
    }
    recorder_->setDevice(device->deviceID(), rate);
}

void ZEVOSigGenWinController::updateDataSourceSelectionWithItemForIndex(ZEVODeviceChannel* channel, int index)
{
    // Null, channel index 0 and input channels are ignored, leaving the present route in place.
    // Callers rely on this and pass a failed cast straight in.
    if (!channel || channel->chanIndex() == 0 || channel->isInputChannel())
        return;
    output_->setOutputChannel(index, channel);
    keepOutputChoice();
    if (ZEVOPlugInHost* application = ZEVOPlugInHost::shared())
        application->refreshProjectOutlineView();
    reloadLists();
}

long ZEVOSigGenWinController::isDataSourceInUse(const OVRAElement*) const { return 0; }

bool ZEVOSigGenWinController::routeSourceByScript(ZEVODeviceChannel*, bool)
{
    tsl::reportInvalidValue("Invalid value for FromChannel: the signal generator reads no channel.");
    return false;
}

// A choice that names no list goes to output 1.
void ZEVOSigGenWinController::updateDataSourceSelectionWithItem(OVRAElement* item)
{
    if (auto* channel = dynamic_cast<ZEVODeviceChannel*>(item); channel && !channel->isInputChannel())
        updateDataSourceSelectionWithItemForIndex(channel, 0);
}

long ZEVOSigGenWinController::isDataSourceInUse(const OVRAElement* item,
                                                const ZEVODeviceChannelDataSource* outline) const
{
    for (int i = 0; i < 2; ++i) {
        // The list is recognised by its model's address. The item is tested for null because an
        // output without a channel would otherwise match a null item and count as selected.
        if (outline == outlines_[i].get())
            return item && item == output_->outputChannel(i) ? 1 : 0;
    }
    return 0;
}

void ZEVOSigGenWinController::updateDataSourceSelectionWithItem(OVRAElement* item,
                                                                const ZEVODeviceChannelDataSource* outline)
{
    for (int i = 0; i < 2; ++i) {
        // An item that is not a channel casts to null, which the call ignores.
        if (outline == outlines_[i].get())
            updateDataSourceSelectionWithItemForIndex(dynamic_cast<ZEVODeviceChannel*>(item), i);
    }
}

void ZEVOSigGenWinController::startTool()
{
    // The recording is in place before the output plays, so that a block
    // the I/O thread renders while the file is being created is not lost.
    if (recordCheckbox_ && recordCheckbox_->isChecked())
        beginRecording();
    output_->start();
    ZEVODataViewWinController::startTool();
}

void ZEVOSigGenWinController::stopTool()
{
    output_->stop();
    // A stop while nothing is being recorded must not call stopRecording(), which would untick a
    // box armed for the next start.
    if (recorder_->isRecording())
        stopRecording();
    ZEVODataViewWinController::stopTool();
}

// The tool is stopped here, before the base reacts, so outputDeviceChosen() finds it stopped and
// does not restart it. The restart is therefore made at the end, unless something in between has
// already done so.
void ZEVOSigGenWinController::devicePropertiesChanged()
{
    const bool wasRunning = toolIsRunning();
    if (wasRunning)
        stopTool();
    ZEVODataViewWinController::devicePropertiesChanged();
    updateDeviceProperties(false);
    outputDeviceChosen();
    if (wasRunning && !toolIsRunning())
        startTool();
}

void ZEVOSigGenWinController::deviceParametersChanged()
{
    // Unlike a change of properties, this neither stops the tool nor chooses channels; it only
    // passes on the rate and refreshes the lists.
    ZEVODataViewWinController::deviceParametersChanged();
    propagateSampleRate();
    reloadLists();
}

void ZEVOSigGenWinController::serviceIO()
{
    output_->serviceMainThread();
    // True means that the recording is to end; the output goes on playing.
    if (recorder_->serviceMainThread())
        stopRecording();
    if (processing_)
        processing_->reportRenderErrors();
}

bool ZEVOSigGenWinController::validateMenuItem(QAction* item)
{
    if (!item)
        return false;
    // The rule is found by the item's present text, so a title set below is the text looked up at
    // the next validation. Items without a rule are left to the base.
    const auto rule = ZEVOSigGenMenuRules::validate(item->text().toStdString(), toolIsRunning());
    if (!rule)
        return ZEVODataViewWinController::validateMenuItem(item);
    if (!rule->title.empty())
        item->setText(QString::fromStdString(rule->title));
    if (rule->uncheck)
        item->setChecked(false);
    item->setEnabled(rule->enabled);
    return rule->enabled;
}
