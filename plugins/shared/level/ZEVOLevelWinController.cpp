// The level channel's side of the live/captured channel model, and the
// meter's range controls of every level tool window.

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

// Dial positions in one turn; the position divided by this is the 0 to 1 value sliderStep expects,
// so 250 reads as 0.25.
constexpr int kSliderSteps = 1000;

} // namespace

ZEVOLevelWinController::~ZEVOLevelWinController() = default;

// ---- the shown channel ----------------------------------------------------

ZEVOSLMDataChannel* ZEVOLevelWinController::liveLevelChannel() const
{
    // Null when there is no live channel or it is of another class, so callers test the result.
    // The three getters below follow the same rule.
    return dynamic_cast<ZEVOSLMDataChannel*>(liveChannel());
}

ZEVOSLMDataChannel* ZEVOLevelWinController::capturedChannel() const
{
    return dynamic_cast<ZEVOSLMDataChannel*>(shownCaptureChannel());
}

ZEVOSLMDataChannel* ZEVOLevelWinController::shownChannel() const
{
    return dynamic_cast<ZEVOSLMDataChannel*>(shownDataChannel());
}

ZEVOSLMDataChannel* ZEVOLevelWinController::restoredInputChannel() const
{
    return dynamic_cast<ZEVOSLMDataChannel*>(restoredLiveChannel());
}

void ZEVOLevelWinController::showChannelInControls(ZVODataChannelCore* channel)
{
    // Channels of another class are passed over without touching the controls.
    if (auto* level = dynamic_cast<ZEVOSLMDataChannel*>(channel))
        updateUIForChannel(level);
}

void ZEVOLevelWinController::configureMadeLiveChannel(ZVODataChannelCore* channel)
{
    if (auto* level = dynamic_cast<ZEVOSLMDataChannel*>(channel))
        configureNewLiveChannel(level);
}

bool ZEVOLevelWinController::acceptsDecodedChannel(const ZVODataChannelCore& channel) const
{
    const auto* level = dynamic_cast<const ZEVOSLMDataChannel*>(&channel);
    // Being a level channel is not enough: the window's own class check must agree too.
    return level && isOwnDataChannelClass(*level);
}

void ZEVOLevelWinController::removeCapturedDataChannel(ZEVOSLMDataChannel* channel)
{
    // The release comes first, while the channel is still among the window's captures; the base's
    // removal follows.
    releaseCapturedChannel(channel);
    ZEVODataViewWinController::removeCapturedDataChannel(channel);
}

// ---- display ---------------------------------------------------------------------

void ZEVOLevelWinController::refreshDisplay()
{
    if (toolIsRunning()) {
        // While the tool runs, the channel update lock is held until the drawing returns, so
        // updates taking the same lock cannot change the channel halfway through.
        const auto lock = lockChannelUpdate();
        displayShownChannel();
    } else {
        displayShownChannel();
    }
}

// ---- the live/captured switch, reset ------------------------------------------

int ZEVOLevelWinController::displayDataTypeSelection() const
{
    // Without the segment buttons the window counts as live.
    return capturedSegment_ && capturedSegment_->isChecked() ? 1 : 0;
}

// Puts a choice into the settings and the buttons without switching the shown channel: checking a
// button from code does not emit buttonClicked, so displayDataTypeSegControlAction does not run.
// Before the buttons exist the call changes nothing, the setting included. A segment other than 1
// means live.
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
    // Captured takes effect only if there is a level capture; otherwise control falls through to
    // the live channel below.
    if (ZEVOSLMDataChannel* captured = capturedChannel(); displayDataTypeSelection() == 1 && captured) {
        updateDataSourceSelectionWithItem(captured);
        refreshDisplay();
        return;
    }
    setInputChannelIsCurrent(true);
    if (ZEVOSLMDataChannel* live = liveLevelChannel())
        updateUIForChannel(live);
    refreshDisplay();
}

void ZEVOLevelWinController::resetButtonAction()
{
    if (ZEVOSLMDataChannel* live = liveLevelChannel())
        live->reset();
    // A running tool is not redrawn here; the display timer, once started, does so every 100 ms.
    if (!toolIsRunning())
        refreshDisplay();
}

void ZEVOLevelWinController::stopTool()
{
    // The timer goes first, so no timed refresh follows once the base has stopped the tool.
    stopDisplayUpdateTimer();
    ZEVODataViewWinController::stopTool();
}

// ---- range ----------------------------------------------------------------------

ZEVOLevelDisplayRules::Range ZEVOLevelWinController::range() const
{
    // Copying the whole struct under the lock keeps top, bottom and span from one and the same
    // setMaxValue call.
    std::lock_guard lock(rangeLock_);
    return range_;
}

// The index is not checked here; setVerticalScaleSelection keeps it within the table by clamping
// what it stores.
float ZEVOLevelWinController::scaleValue() const { return kScaleTable[verticalScaleSelection_.load()]; }

// Stores the clamped selection, so 20 becomes 13, in the settings and in the atomic that
// scaleValue reads, then shows it in the popup. The range is not recomputed: follow it with
// setMaxValue, as loadRange does, or the bottom still belongs to the old scale.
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
    // Clearing and refilling moves the popup's current index, which must not reach listeners as a
    // change. The last call puts the index back from the settings.
    const QSignalBlocker blocker(verticalScalePopup_);
    verticalScalePopup_->clear();
    for (std::size_t i = 0; i < kScaleTable.size(); ++i)
        verticalScalePopup_->addItem(QString::fromStdString(scaleTitle(i)));
    setVerticalScaleSelection(settings_.verticalScaleSelection);
}

// Every change of the top ends here: it derives the range from the current scale, publishes it
// under the lock, and writes setting and text field. Setting the text from code does not emit
// editingFinished, so this does not call itself again.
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
    // Called after the lock is released, so that code reached from here can call range(), which
    // takes the same lock.
    rangeChanged();
}

void ZEVOLevelWinController::verticalScalePopupAction()
{
    // An index of -1, when nothing is selected, is taken as the first scale.
    if (verticalScalePopup_)
        setVerticalScaleSelection(std::uint32_t(std::max(0, verticalScalePopup_->currentIndex())));
    // Applying the top again rebuilds the range with the new scale. Passing the window as sender
    // skips the redraw in there, as it follows here.
    maxValueTextFieldAction(this);
    if (!toolIsRunning())
        refreshDisplay();
    markProjectChanged();
}

void ZEVOLevelWinController::maxValueTextFieldAction(QObject* sender)
{
    // The current top is the fallback when the field is missing or its text is refused.
    float top = range().maxValue;
    if (maxValueTextField_) {
        const std::string text = maxValueTextField_->text().toStdString();
        const float typed = formatter_.valueForFormattedString(text);
        // A top that is no number keeps the one before (the formatter reads
        // such a text as 0).
        if (std::isfinite(typed) && text.find_first_of("0123456789") != std::string::npos)
            top = typed;
    }
    // This also rewrites the field, so a refused text is replaced by the top in force.
    setMaxValue(top);
    // Only an edit of the field itself redraws here; the popup and dial actions do their own
    // refresh.
    if (!toolIsRunning() && sender == maxValueTextField_)
        refreshDisplay();
    updateVerticalAxisView();
    markProjectChanged();
}

// The dial is relative: what counts is how far it moved since the last call, not where it stands.
// From 0.95 to 0.05 is a step of 0.10, which at 10 dB per division raises the top by 1 dB.
// Positions 1000 and 0 are the same point of the circle, and going from one to the other gives 0 +
// 1 − 1 = 0.
void ZEVOLevelWinController::maxValueSliderAction()
{
    if (!maxValueSlider_)
        return;
    const float v = float(maxValueSlider_->value()) / float(kSliderSteps);
    const float step = sliderStep(prevRoundSliderValue_, v);
    prevRoundSliderValue_ = v;
    // The new top travels through the text field, so the range takes the value as the formatter
    // prints it, not the unrounded sum.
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
    // With autoscale on, the manual scale, top and dial are locked. The casts give the three
    // different widget types one common type for the list.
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
    // The scheme is remembered even when it cannot be applied yet, so that setCustomBarColor can
    // apply it later; the two setters thus work in either order.
    barColorType_ = scheme;
    hasBarColorType_ = true;
    // Without a custom colour, or before the meter exists, the meter's colours stay as they are,
    // whatever the scheme.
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
    // Until a scheme has been set there is nothing to apply again.
    if (hasBarColorType_)
        setBarColorType(barColorType_);
}

// ---- display timer --------------------------------------------------------------

void ZEVOLevelWinController::startDisplayUpdateTimer()
{
    // A second start keeps the running timer, so refreshes do not double up.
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
    // Deletion is deferred because a stop may come from within the timer's own timeout. Clearing
    // the pointer lets the next start make a new timer.
    displayUpdateTimer_->deleteLater();
    displayUpdateTimer_ = nullptr;
}

// ---- building and closing ---------------------------------------------------------

double ZEVOLevelWinController::selectedDeviceRate()
{
    ZEVODeviceChannelSetup* device = selectedDevice();
    // 0 stands for no selected device, so check it before dividing by the rate.
    return device ? device->nominalSampleRate() : 0.0;
}

void ZEVOLevelWinController::showSampleRateNotSupported()
{
    ZEVOWindowAlert sheet;
    sheet.style = ZEVOWindowAlert::Style::Informational;
    sheet.title = tsl::uiString("SampleRateNotSupported");
    sheet.message = tsl::uiString("FreqWeightSampleRateSupport");
    // The button needs a title even when the string table has none for it.
    sheet.buttons = {tsl::uiString("Okay").empty() ? "Okay" : tsl::uiString("Okay")};
    sheet.window = this;
    ZEVOWindowAlertPresenter::shared().beginSheet(sheet, [](int) {});
}

// Decides by the start of the item's title whether it is enabled, and the order of the tests
// matters. "Zoom Dis…" is let past the first loop so that the last one can uncheck it as well as
// disable it. "Start All" and "Stop All" skip the renaming and stay enabled.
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
        // The new title should itself begin with "Start" or "Stop", or the next validation will
        // not recognise the item and its title stops following the tool.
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

// Holds each default item, plus the customize and space items; an item added to the defaults
// belongs here too.
std::vector<std::string> ZEVOLevelWinController::meterToolbarAllowedItems()
{
    return {kDataDrawerItem,    kControlsDrawerItem, kPrintItem,     kStartAnalyzerItem,
            kCaptureDataItem,   kExportDataItem,     kCustomizeItem, kDisplayPrefsItem,
            kFlexibleSpaceItem, kSpaceItem,          kSeparatorItem};
}

// Places controls that buildLevelControls must already have made. The dial spans the rows of the
// scale and the top, the two settings it works with.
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
    // Text that is no integer, or one too large for 64 bits, falls back to the last value before
    // clamping: "150" gives 100, and "abc" with a last value of 90 gives 90.
    const std::int64_t percentile = std::clamp<std::int64_t>(ok ? typed : last, 0, 100);
    field->setText(QString::number(percentile));
    // Live and captured level channels in the list all get the value; storing it in the settings
    // is left to the caller.
    for (const auto& channel : dataChannels())
        if (auto* level = dynamic_cast<ZEVOSLMDataChannel*>(channel.get()))
            level->setPercentileValue(percentile);
    return percentile;
}

// Makes the meter and the range, reset and live/captured controls and connects them to their
// actions. The other methods reach these widgets through the members set here, so the loaders and
// newRangeLayout come after it.
void ZEVOLevelWinController::buildLevelControls()
{
    formatter_.setPrecision(2);
    barMeterView_ = new ZEVOOpenGLBarMeterView;
    barMeterView_->setObjectName(QStringLiteral("barMeterView"));
    barMeterView_->setDataWindowController(this);
    barMeterView_->setDrawVerticalBars(true);
    const float none = 0.0f;
    barMeterView_->addBarData(&none, 1, 1);

    makeLiveInputChannelPopup();

    verticalScalePopup_ = new QComboBox;
    verticalScalePopup_->setObjectName(QStringLiteral("verticalScalePopup"));
    // The popup member must be set before this call, which returns at once without it.
    rebuildVerticalScaleMenu();
    // activated reports the user's choices only, so an index set from code does not mark the
    // project changed.
    connect(verticalScalePopup_, &QComboBox::activated, this, [this] { verticalScalePopupAction(); });

    maxValueTextField_ = new QLineEdit;
    maxValueTextField_->setObjectName(QStringLiteral("maxValueTextField"));
    connect(maxValueTextField_, &QLineEdit::editingFinished, this,
            [this] { maxValueTextFieldAction(maxValueTextField_); });

    maxValueSlider_ = new QDial;
    maxValueSlider_->setObjectName(QStringLiteral("maxValueSlider"));
    maxValueSlider_->setRange(0, kSliderSteps);
    // Wrapping lets the dial turn past its end without stopping, which sliderStep reads as a
    // continued movement.
    maxValueSlider_->setWrapping(true);
    maxValueSlider_->setFixedSize(48, 48);
    connect(maxValueSlider_, &QDial::valueChanged, this, [this] { maxValueSliderAction(); });

    autoscaleButton_ = new QCheckBox(tr("Autoscale"));
    autoscaleButton_->setObjectName(QStringLiteral("autoscaleButton"));
    // clicked, unlike toggled, stays silent on setChecked, so showing a loaded setting does not
    // run the action.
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
    // A button group is exclusive by default, so checking one segment unchecks the other.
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
    // No timed refresh may reach the window once the base begins to close it.
    stopDisplayUpdateTimer();
    ZEVOSingleLiveChannelWinController::windowWillClose();
}

// The meta-object, made here: some tools compile the shared sources without
// listing their headers.
void ZEVOLevelWinController::loadRange()
{
    // The scale comes before the top because setMaxValue computes the bottom from it: selection 13
    // and a top of 100 give −100 to 100.
    setVerticalScaleSelection(settings_.verticalScaleSelection);
    setMaxValue(settings_.maxValue);
}

void ZEVOLevelWinController::loadBarAppearance()
{
    const tsl::UserDefaults& defaults = tsl::UserDefaults::standard();
    // On a first load the scheme is only remembered here; it reaches the meter when the custom
    // colour follows. Without a stored colour the meter keeps the colours it has.
    setBarColorType(defaults.stringForKey("BarColorTypeKey"));
    if (const std::optional<tsl::Color> custom = tsl::colorForKey(defaults, "CustomBarColorKey"))
        setCustomBarColor(*custom);
    barMeterView()->setDrawVerticalBars(true);
    showGridButton()->setChecked(settings_.showGrid);
    barMeterView()->setDrawsGridFST(settings_.showGrid);
}

#include "moc_ZEVOLevelWinController.cpp"
