// The live/captured channel model, the sample entry and the meter's range
// controls of every level tool window.

#include "ZEVOLevelWinController.h"

#include "ColorDefaults.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "UIStrings.h"
#include "UserDefaults.h"
#include "ZEVOCapturedChannelOutline.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVOLevelWindowFields.h"
#include "ZEVOPlugInHost.h"
#include "ZEVOSLMDataChannel.h"
#include "ZEVOWindowAlertPresenter.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

using namespace ZEVOLevelDisplayRules;

namespace {

constexpr int kSliderSteps = 1000;

} // namespace

ZEVOLevelWinController::~ZEVOLevelWinController() = default;

// ---- the shown channel ----------------------------------------------------

ZEVOSLMDataChannel* ZEVOLevelWinController::liveLevelChannel() const
{
    return dynamic_cast<ZEVOSLMDataChannel*>(liveDataChannel(0));
}

ZEVOSLMDataChannel* ZEVOLevelWinController::shownChannel() const
{
    return inputChannelIsCurrent_.load() ? liveLevelChannel() : capturedChannel_.load();
}

long ZEVOLevelWinController::isDataSourceInUse(const OVRAElement* item) const
{
    const auto& sources = selectedDataSources();
    if (sources.empty() || !item)
        return 0;
    // A selected captured channel counts as in use whether or not it is
    // shown just now: a tool that frees it must tell this window, which
    // still holds it.
    if (item == capturedChannel_.load())
        return 1;
    return inputChannelIsCurrent_.load() && sources[0] == item ? 1 : 0;
}

void ZEVOLevelWinController::showCaptured(ZEVOSLMDataChannel* captured)
{
    if (captured != capturedChannel_.load()) {
        switching_ = true;
        if (ZEVOSLMDataChannel* previous = capturedChannel_.load())
            removeDataChannelForSourceChannel(previous);
        addNewDataChannel(captured);
        switching_ = false;
        capturedChannel_ = captured;
    }
    inputChannelIsCurrent_ = false;
    updateUIForChannel(captured);
}

void ZEVOLevelWinController::forgetCaptured()
{
    if (!capturedChannel_.load())
        return;
    capturedChannel_ = nullptr;
    if (!inputChannelIsCurrent_) {
        inputChannelIsCurrent_ = true;
        if (ZEVOSLMDataChannel* live = liveLevelChannel())
            updateUIForChannel(live);
        if (!toolIsRunning())
            refreshDisplay();
    }
}

bool ZEVOLevelWinController::readsSourceChannel(const ZEVODeviceChannel* channel) const
{
    const ZEVOSLMDataChannel* live = liveLevelChannel();
    return channel && live && live->sourceChannel() == channel;
}

void ZEVOLevelWinController::updateDataSourceSelectionWithItem(OVRAElement* item)
{
    if (!item)
        return;
    const bool wasRunning = toolIsRunning();
    bool restart = wasRunning;
    if (isCapturedSource(item)) {
        if (wasRunning)
            stopTool();
        restart = false;
        showCaptured(static_cast<ZEVOSLMDataChannel*>(item));
    } else if (auto* device = dynamic_cast<ZEVODeviceChannel*>(item)) {
        ZEVOSLMDataChannel* live = liveLevelChannel();
        if (live && live->sourceChannel() == device) {
            restart = false;
            if (!inputChannelIsCurrent_) {
                inputChannelIsCurrent_ = true;
                updateUIForChannel(live);
            }
        } else {
            if (wasRunning)
                stopTool();
            switching_ = true;
            if (live) {
                rebindLiveChannel(device);
            } else {
                addNewDataChannel(device);
                if (ZEVOSLMDataChannel* made = liveLevelChannel())
                    configureNewLiveChannel(made);
            }
            switching_ = false;
            liveChannelRebound();
            updateDataChannels();
            inputChannelIsCurrent_ = true;
            if (ZEVOSLMDataChannel* now = liveLevelChannel())
                updateUIForChannel(now);
        }
    }
    if (ZEVOCapturedChannelOutline* outline = capturedChannelOutline())
        outline->reloadData();
    if (restart && !toolIsRunning())
        startTool();
    if (!toolIsRunning())
        refreshDisplay();
    sourceRefreshed();
    if (ZEVOPlugInHost* application = host())
        application->refreshProjectOutlineView();
}

void ZEVOLevelWinController::capturedDataWasRemoved(OVRAElement* capturedData)
{
    if (capturedData && capturedData == capturedChannel_.load())
        forgetCaptured();
    ZEVODataViewWinController::capturedDataWasRemoved(capturedData);
}

void ZEVOLevelWinController::removeCapturedDataChannel(ZEVOSLMDataChannel* channel)
{
    if (channel && channel == capturedChannel_.load())
        forgetCaptured();
    ZEVODataViewWinController::removeCapturedDataChannel(channel);
}

// ---- sample entry -----------------------------------------------------------

void ZEVOLevelWinController::setData(const float* data, ZEVODeviceChannel* channel, int length, int stride)
{
    if (!toolIsRunning())
        return;
    {
        const auto lock = lockChannelUpdate();
        ZEVODataViewWinController::setData(data, channel, length, stride);
    }
    afterBlock(data, length, stride);
}

void ZEVOLevelWinController::refreshDisplay()
{
    if (toolIsRunning()) {
        const auto lock = lockChannelUpdate();
        displayShownChannel();
    } else {
        displayShownChannel();
    }
}

// ---- device and channel popups ----------------------------------------------

void ZEVOLevelWinController::rebuildLiveInputChannelMenu()
{
    if (!liveInputChannelPopup_)
        return;
    const QSignalBlocker blocker(liveInputChannelPopup_);
    liveInputChannelPopup_->clear();
    for (const ZEVODeviceChannel* channel : selectedDeviceChannels())
        liveInputChannelPopup_->addItem(QString::fromStdString(channel->label()));
}

void ZEVOLevelWinController::updateLiveInputChannelMenu()
{
    if (!liveInputChannelPopup_)
        return;
    const int i = liveInputChannelPopup_->currentIndex();
    const std::vector<ZEVODeviceChannel*> all = selectedDeviceChannels();
    const ZEVOSLMDataChannel* live = liveLevelChannel();
    const bool changed = i < 0 || std::size_t(i) >= all.size() || !live || live->sourceChannel() != all[std::size_t(i)];
    rebuildLiveInputChannelMenu();
    if (liveInputChannelPopup_->count() <= i || i < 0) {
        liveInputChannelPopup_->setCurrentIndex(0);
        liveInputChannelPopupAction();
    } else {
        liveInputChannelPopup_->setCurrentIndex(i);
        if (changed)
            liveInputChannelPopupAction();
    }
}

void ZEVOLevelWinController::selectedDeviceChanged()
{
    const int i = liveInputChannelPopup_ ? liveInputChannelPopup_->currentIndex() : 0;
    rebuildLiveInputChannelMenu();
    if (liveInputChannelPopup_)
        liveInputChannelPopup_->setCurrentIndex(i >= 0 && i < liveInputChannelPopup_->count() ? i : 0);
    liveInputChannelPopupAction();
}

void ZEVOLevelWinController::liveInputChannelPopupAction()
{
    const std::vector<ZEVODeviceChannel*> all = selectedDeviceChannels();
    const int i = liveInputChannelPopup_ ? liveInputChannelPopup_->currentIndex() : -1;
    ZEVODeviceChannel* source = i >= 0 && std::size_t(i) < all.size() ? all[std::size_t(i)] : nullptr;
    ZEVOSLMDataChannel* live = liveLevelChannel();
    switching_ = true;
    if (!source) {
        if (live) {
            const auto lock = lockChannelUpdate();
            removeSelectedDataSourceForAnalyzer(live);
        }
    } else if (!live) {
        addNewDataChannel(source);
        if (ZEVOSLMDataChannel* made = liveLevelChannel())
            configureNewLiveChannel(made);
    } else if (live->sourceChannel() != source) {
        rebindLiveChannel(source);
    }
    switching_ = false;
    liveChannelRebound();
    if (!restoredFromArchive())
        updateDataChannels();
    sourceRefreshed();
}

void ZEVOLevelWinController::rebindLiveChannel(ZEVODeviceChannel* source)
{
    ZEVOSLMDataChannel* live = liveLevelChannel();
    if (!live)
        return;
    const std::string label = live->label();
    {
        const auto lock = lockChannelUpdate();
        moveAnalyzerChannelToSource(0, source);
    }
    live->setLabel(label);
}

void ZEVOLevelWinController::devicePropertiesChanged()
{
    ZEVODataViewWinController::devicePropertiesChanged();
    if (!isWindowLoaded())
        return;
    updateLiveInputChannelMenu();
    sourceRefreshed();
}

void ZEVOLevelWinController::projectOutlineChanged()
{
    if (ZEVOCapturedChannelOutline* outline = capturedChannelOutline())
        outline->reloadData();
}

// ---- the live/captured switch, reset ------------------------------------------

int ZEVOLevelWinController::displayDataTypeSelection() const
{
    return capturedSegment_ && capturedSegment_->isChecked() ? 1 : 0;
}

void ZEVOLevelWinController::setDisplayDataTypeSelection(int segment)
{
    if (!liveSegment_)
        return;
    settings_.displayDataType = segment == 1 ? 1 : 0;
    if (displayDataTypeSelection() != settings_.displayDataType)
        (segment == 1 ? capturedSegment_ : liveSegment_)->setChecked(true);
}

void ZEVOLevelWinController::displayDataTypeSegControlAction()
{
    settings_.displayDataType = displayDataTypeSelection();
    if (ZEVOSLMDataChannel* captured = capturedChannel_.load(); displayDataTypeSelection() == 1 && captured) {
        updateDataSourceSelectionWithItem(captured);
        refreshDisplay();
        return;
    }
    inputChannelIsCurrent_ = true;
    if (ZEVOSLMDataChannel* live = liveLevelChannel())
        updateUIForChannel(live);
    refreshDisplay();
}

void ZEVOLevelWinController::resetButtonAction()
{
    if (ZEVOSLMDataChannel* live = liveLevelChannel())
        live->reset();
    if (!toolIsRunning())
        refreshDisplay();
}

void ZEVOLevelWinController::stopTool()
{
    stopDisplayUpdateTimer();
    ZEVODataViewWinController::stopTool();
}

// ---- range ----------------------------------------------------------------------

ZEVOLevelDisplayRules::Range ZEVOLevelWinController::range() const
{
    std::lock_guard lock(rangeLock_);
    return range_;
}

float ZEVOLevelWinController::scaleValue() const { return kScaleTable[verticalScaleSelection_.load()]; }

void ZEVOLevelWinController::setVerticalScaleSelection(std::uint32_t selection)
{
    settings_.verticalScaleSelection = clampedScaleSelection(selection);
    verticalScaleSelection_ = settings_.verticalScaleSelection;
    if (verticalScalePopup_) {
        const QSignalBlocker blocker(verticalScalePopup_);
        verticalScalePopup_->setCurrentIndex(int(verticalScaleSelection_.load()));
    }
}

void ZEVOLevelWinController::rebuildVerticalScaleMenu()
{
    if (!verticalScalePopup_)
        return;
    const QSignalBlocker blocker(verticalScalePopup_);
    verticalScalePopup_->clear();
    for (std::size_t i = 0; i < kScaleTable.size(); ++i)
        verticalScalePopup_->addItem(QString::fromStdString(scaleTitle(i)));
    setVerticalScaleSelection(settings_.verticalScaleSelection);
}

void ZEVOLevelWinController::setMaxValue(float top)
{
    const Range r = rangeFor(top, scaleValue());
    {
        std::lock_guard lock(rangeLock_);
        range_ = r;
    }
    settings_.maxValue = r.maxValue;
    if (maxValueTextField_)
        maxValueTextField_->setText(QString::fromStdString(formatter_.formattedStringForValue(r.maxValue)));
    rangeChanged();
}

void ZEVOLevelWinController::verticalScalePopupAction()
{
    if (verticalScalePopup_)
        setVerticalScaleSelection(std::uint32_t(std::max(0, verticalScalePopup_->currentIndex())));
    maxValueTextFieldAction(this);
    if (!toolIsRunning())
        refreshDisplay();
    markProjectChanged();
}

void ZEVOLevelWinController::maxValueTextFieldAction(QObject* sender)
{
    float top = range().maxValue;
    if (maxValueTextField_) {
        const std::string text = maxValueTextField_->text().toStdString();
        const float typed = formatter_.valueForFormattedString(text);
        // A top that is no number keeps the one before (the formatter reads
        // such a text as 0).
        if (std::isfinite(typed) && text.find_first_of("0123456789") != std::string::npos)
            top = typed;
    }
    setMaxValue(top);
    if (!toolIsRunning() && sender == maxValueTextField_)
        refreshDisplay();
    updateVerticalAxisView();
    markProjectChanged();
}

void ZEVOLevelWinController::maxValueSliderAction()
{
    if (!maxValueSlider_)
        return;
    const float v = float(maxValueSlider_->value()) / float(kSliderSteps);
    const float step = sliderStep(prevRoundSliderValue_, v);
    prevRoundSliderValue_ = v;
    if (maxValueTextField_)
        maxValueTextField_->setText(
            QString::fromStdString(formatter_.formattedStringForValue(range().maxValue + step * scaleValue())));
    maxValueTextFieldAction(this);
    refreshDisplay();
    markProjectChanged();
}

void ZEVOLevelWinController::autoscaleButtonAction()
{
    const bool on = autoscaleButton_ && autoscaleButton_->isChecked();
    settings_.autoscale = on;
    autoscaleOn_ = on;
    for (QWidget* control : {static_cast<QWidget*>(verticalScalePopup_), static_cast<QWidget*>(maxValueTextField_),
                             static_cast<QWidget*>(maxValueSlider_)})
        if (control)
            control->setEnabled(!on);
    if (!toolIsRunning())
        refreshDisplay();
    markProjectChanged();
}

void ZEVOLevelWinController::showGridButtonAction()
{
    settings_.showGrid = showGridButton_ && showGridButton_->isChecked();
    if (barMeterView_)
        barMeterView_->setDrawsGridFST(settings_.showGrid);
    if (!toolIsRunning())
        refreshDisplay();
    markProjectChanged();
}

// ---- colours ------------------------------------------------------------------

void ZEVOLevelWinController::setBarColorType(const std::string& scheme)
{
    barColorType_ = scheme;
    hasBarColorType_ = true;
    if (!customBarColor_ || !barMeterView_)
        return;
    if (scheme == "Custom") {
        barMeterView_->setColorMap({*customBarColor_});
        barMeterView_->setSolidTopColor(false);
    } else {
        barMeterView_->setColorScheme(-1);
    }
}

void ZEVOLevelWinController::setCustomBarColor(const tsl::Color& color)
{
    customBarColor_ = color;
    if (hasBarColorType_)
        setBarColorType(barColorType_);
}

// ---- display timer --------------------------------------------------------------

void ZEVOLevelWinController::startDisplayUpdateTimer()
{
    if (displayUpdateTimer_)
        return;
    displayUpdateTimer_ = new QTimer(this);
    displayUpdateTimer_->setInterval(100);
    connect(displayUpdateTimer_, &QTimer::timeout, this, [this] { refreshDisplay(); });
    displayUpdateTimer_->start();
}

void ZEVOLevelWinController::stopDisplayUpdateTimer()
{
    if (!displayUpdateTimer_)
        return;
    displayUpdateTimer_->stop();
    displayUpdateTimer_->deleteLater();
    displayUpdateTimer_ = nullptr;
}

// ---- the channels in an archive ----------------------------------------------------

void ZEVOLevelWinController::encodeLevelChannels(tsl::KeyedArchiver& archiver) const
{
    std::vector<const tsl::Archivable*> all;
    for (unsigned i = 0; i < dataChannelCount(); ++i)
        if (const auto* channel = dataChannel<ZEVOSLMDataChannel>(i))
            all.push_back(channel);
    if (restoredInputChannel_)
        all.insert(all.begin(), restoredInputChannel_.get());
    archiver.encodeObjectList(levelkeys::kAnalyzerChannels, all);
    const ZEVOSLMDataChannel* live = restoredInputChannel_ ? restoredInputChannel_.get() : liveLevelChannel();
    if (live)
        archiver.encodeObject(levelkeys::kLiveAnalyzerChannels, live);
}

void ZEVOLevelWinController::decodeLevelChannels(tsl::KeyedUnarchiver& unarchiver)
{
    if (!unarchiver.containsKey(levelkeys::kAnalyzerChannels))
        return;
    ZEVOSLMDataChannel* live = unarchiver.containsKey(levelkeys::kLiveAnalyzerChannels)
        ? unarchiver.decodeObject<ZEVOSLMDataChannel>(levelkeys::kLiveAnalyzerChannels)
        : nullptr;
    for (auto& channel : unarchiver.decodeOwnedObjectArray<ZEVOSLMDataChannel>(levelkeys::kAnalyzerChannels)) {
        // Only channels of the window's own class belong to it.
        if (!channel || !isOwnDataChannelClass(*channel))
            continue;
        if (channel.get() == live)
            restoredInputChannel_ = std::move(channel);
        else
            adoptCapturedChannel(std::move(channel));
    }
}

void ZEVOLevelWinController::installRestoredInputChannel()
{
    if (restoredInputChannel_ && liveLevelChannel()) {
        restoredInputChannel_->setSourceChannel(liveLevelChannel()->sourceChannel());
        std::unique_ptr<ZVODataChannelCore> old;
        {
            const auto lock = lockChannelUpdate();
            old = replaceLiveChannel(0, std::move(restoredInputChannel_));
        }
        if (old)
            old->destroy();
    }
    restoredInputChannel_.reset();
}

// ---- building and closing ---------------------------------------------------------

double ZEVOLevelWinController::selectedDeviceRate()
{
    ZEVODeviceChannelSetup* device = selectedDevice();
    return device ? device->nominalSampleRate() : 0.0;
}

void ZEVOLevelWinController::showSampleRateNotSupported()
{
    ZEVOWindowAlert sheet;
    sheet.style = ZEVOWindowAlert::Style::Informational;
    sheet.title = tsl::uiString("SampleRateNotSupported");
    sheet.message = tsl::uiString("FreqWeightSampleRateSupport");
    sheet.buttons = {tsl::uiString("Okay").empty() ? "Okay" : tsl::uiString("Okay")};
    sheet.window = this;
    ZEVOWindowAlertPresenter::shared().beginSheet(sheet, [](int) {});
}

bool ZEVOLevelWinController::validateMeterMenuItem(QAction* item, const QString& startTitle,
                                                   const QString& stopTitle) const
{
    if (!item)
        return false;
    const QString title = item->text();
    for (const char* disabled : {"Zoom", "Cursor", "Toggle Info"})
        if (title.startsWith(QLatin1String(disabled)) && !title.startsWith(QLatin1String("Zoom Dis")))
            return false;
    if ((title.startsWith(QLatin1String("Start")) && !title.startsWith(QLatin1String("Start All")))
        || (title.startsWith(QLatin1String("Stop")) && !title.startsWith(QLatin1String("Stop All")))) {
        item->setText(toolIsRunning() ? stopTitle : startTitle);
        return true;
    }
    for (const char* off : {"Select", "Pan", "Zoom Dis", "3D Track"})
        if (title.startsWith(QLatin1String(off))) {
            item->setChecked(false);
            return false;
        }
    return true;
}

std::vector<std::string> ZEVOLevelWinController::meterToolbarDefaultItems()
{
    return {kDataDrawerItem,    kControlsDrawerItem, kSeparatorItem,  kPrintItem,        kDisplayPrefsItem,
            kStartAnalyzerItem, kCaptureDataItem,    kExportDataItem, kFlexibleSpaceItem};
}

std::vector<std::string> ZEVOLevelWinController::meterToolbarAllowedItems()
{
    return {kDataDrawerItem,    kControlsDrawerItem, kPrintItem,     kStartAnalyzerItem,
            kCaptureDataItem,   kExportDataItem,     kCustomizeItem, kDisplayPrefsItem,
            kFlexibleSpaceItem, kSpaceItem,          kSeparatorItem};
}

QGridLayout* ZEVOLevelWinController::newRangeLayout()
{
    auto* display = new QGridLayout;
    display->addWidget(new QLabel(tr("dB/div")), 0, 0);
    display->addWidget(verticalScalePopup_, 0, 1);
    display->addWidget(new QLabel(tr("Top (dB)")), 1, 0);
    display->addWidget(maxValueTextField_, 1, 1);
    display->addWidget(maxValueSlider_, 0, 2, 2, 1);
    display->addWidget(autoscaleButton_, 2, 0);
    display->addWidget(showGridButton_, 2, 1);
    return display;
}

std::int64_t ZEVOLevelWinController::applyPercentileText(QLineEdit* field, std::int64_t last)
{
    bool ok = false;
    const qlonglong typed = field->text().toLongLong(&ok);
    const std::int64_t percentile = std::clamp<std::int64_t>(ok ? typed : last, 0, 100);
    field->setText(QString::number(percentile));
    for (const auto& channel : dataChannels())
        if (auto* level = dynamic_cast<ZEVOSLMDataChannel*>(channel.get()))
            level->setPercentileValue(percentile);
    return percentile;
}

void ZEVOLevelWinController::buildLevelControls()
{
    formatter_.setPrecision(2);
    barMeterView_ = new ZEVOOpenGLBarMeterView;
    barMeterView_->setObjectName(QStringLiteral("barMeterView"));
    barMeterView_->setDataWindowController(this);
    barMeterView_->setDrawVerticalBars(true);
    const float none = 0.0f;
    barMeterView_->addBarData(&none, 1, 1);

    liveInputChannelPopup_ = new QComboBox;
    liveInputChannelPopup_->setObjectName(QStringLiteral("liveInputChannelPopup"));
    connect(liveInputChannelPopup_, &QComboBox::activated, this, [this] { liveInputChannelPopupAction(); });

    verticalScalePopup_ = new QComboBox;
    verticalScalePopup_->setObjectName(QStringLiteral("verticalScalePopup"));
    rebuildVerticalScaleMenu();
    connect(verticalScalePopup_, &QComboBox::activated, this, [this] { verticalScalePopupAction(); });

    maxValueTextField_ = new QLineEdit;
    maxValueTextField_->setObjectName(QStringLiteral("maxValueTextField"));
    connect(maxValueTextField_, &QLineEdit::editingFinished, this,
            [this] { maxValueTextFieldAction(maxValueTextField_); });

    maxValueSlider_ = new QDial;
    maxValueSlider_->setObjectName(QStringLiteral("maxValueSlider"));
    maxValueSlider_->setRange(0, kSliderSteps);
    maxValueSlider_->setWrapping(true);
    maxValueSlider_->setFixedSize(48, 48);
    connect(maxValueSlider_, &QDial::valueChanged, this, [this] { maxValueSliderAction(); });

    autoscaleButton_ = new QCheckBox(tr("Autoscale"));
    autoscaleButton_->setObjectName(QStringLiteral("autoscaleButton"));
    connect(autoscaleButton_, &QCheckBox::clicked, this, [this] { autoscaleButtonAction(); });
    showGridButton_ = new QCheckBox(tr("Grid"));
    showGridButton_->setObjectName(QStringLiteral("showGridButton"));
    connect(showGridButton_, &QCheckBox::clicked, this, [this] { showGridButtonAction(); });
    resetButton_ = new QPushButton(tr("Reset"));
    resetButton_->setObjectName(QStringLiteral("resetButton"));
    connect(resetButton_, &QPushButton::clicked, this, [this] { resetButtonAction(); });

    liveSegment_ = new QToolButton;
    liveSegment_->setText(tr("Live"));
    capturedSegment_ = new QToolButton;
    capturedSegment_->setText(tr("Captured"));
    segments_ = new QButtonGroup(this);
    for (QToolButton* segment : {liveSegment_, capturedSegment_}) {
        segment->setCheckable(true);
        segment->setAutoRaise(false);
        segments_->addButton(segment);
    }
    liveSegment_->setChecked(true);
    connect(segments_, &QButtonGroup::buttonClicked, this, [this] { displayDataTypeSegControlAction(); });
}

void ZEVOLevelWinController::windowWillClose()
{
    stopDisplayUpdateTimer();
    capturedChannel_ = nullptr;
    ZEVODataViewWinController::windowWillClose();
}

// The meta-object, made here: some tools compile the shared sources without
// listing their headers.
void ZEVOLevelWinController::loadRange()
{
    setVerticalScaleSelection(settings_.verticalScaleSelection);
    setMaxValue(settings_.maxValue);
}

void ZEVOLevelWinController::loadBarAppearance()
{
    const tsl::UserDefaults& defaults = tsl::UserDefaults::standard();
    setBarColorType(defaults.stringForKey("BarColorTypeKey"));
    if (const std::optional<tsl::Color> custom = tsl::colorForKey(defaults, "CustomBarColorKey"))
        setCustomBarColor(*custom);
    barMeterView()->setDrawVerticalBars(true);
    showGridButton()->setChecked(settings_.showGrid);
    barMeterView()->setDrawsGridFST(settings_.showGrid);
}

#include "moc_ZEVOLevelWinController.cpp"
