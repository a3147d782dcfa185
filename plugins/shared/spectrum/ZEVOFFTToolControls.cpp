/*
 * Builds the option panel and carries each choice in it to the host's FFT channels. A user's
 * signal runs an action, which reads its control, checks or converts the value, sets the channels
 * and then notifies the host; the plain setters change controls and members only. The text of the
 * lines box, together with guard-banding, gives FFTLength_, and that in turn feeds the span
 * titles, so a change has to run in that order: text, length, span list. Actions that disturb a
 * measurement stop the tool first and start it again afterwards if it was running.
 */
#include "ZEVOFFTToolControls.h"

#include "ZEVOFFTDefaultKeys.h"

#include "UIStrings.h"
#include "UserDefaults.h"
#include "ZEVOFFTDataChannel.h"
#include "ZEVOFFTOptionRules.h"
#include "ZEVOFFTToolControlsHost.h"
#include "ZEVOSpectrumSettings.h"
#include "ZEVOWindowAlertPresenter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>

#include <cmath>
#include <cstdio>

namespace {

// Items keep the order of the rules' titles, because the item index itself is what the actions
// pass to the channels as the selection.
QComboBox* popup(QWidget* parent, ZEVOFFTOptionRules::Menu menu)
{
    auto* box = new QComboBox(parent);
    for (const std::string& title : ZEVOFFTOptionRules::menuTitles(menu))
        box->addItem(QString::fromStdString(title));
    return box;
}

// Two decimals for display only: 66.6667 reads "66.67" while percentOverlap_ keeps the full value.
std::string formatOverlap(double percent)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", percent);
    return text;
}

} // namespace

// The form belongs to the group box, and the box to the widget that columns lays out, so the
// caller must not delete the returned layout.
QFormLayout* ZEVOFFTToolControls::addColumn(QBoxLayout* columns, const QString& title)
{
    auto* box = new QGroupBox(title);
    auto* form = new QFormLayout(box);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    columns->addWidget(box);
    return form;
}

// host_ is kept as a plain pointer that is not owned, so the host must outlive this widget. The
// constructor does not call it: the span and lines lists start empty and the update methods fill
// them later from the host's sample rate.
ZEVOFFTToolControls::ZEVOFFTToolControls(ZEVOFFTToolControlsHost* host, QWidget* parent) : QWidget(parent), host_(host)
{
    frequencySpanPopup_ = new QComboBox(this);
    spectralLinesComboBox_ = new QComboBox(this);
    spectralLinesComboBox_->setEditable(true);
    // A typed count must not become a list item, since listedFFTLengths() and the relisting take
    // the items to be the offered counts.
    spectralLinesComboBox_->setInsertPolicy(QComboBox::NoInsert);
    using Menu = ZEVOFFTOptionRules::Menu;
    frequencyWeightingPopup_ = popup(this, Menu::Weighting);
    windowingPopup_ = popup(this, Menu::Window);
    averagingPopup_ = popup(this, Menu::Averaging);
    verticalScaleTypePopup_ = popup(this, Menu::VerticalScaleType);
    levelTypePopup_ = popup(this, Menu::LevelType);
    horizontalScaleTypePopup_ = popup(this, Menu::HorizontalScaleType);
    verticalScaleTypePopup_->setCurrentIndex(ZEVOFFTDataChannel::ScaleDecibel);
    guardbandingCheckbox_ = new QCheckBox(tr("Guard-banding"), this);
    antialiasingCheckbox_ = new QCheckBox(tr("Digital anti-aliasing"), this);
    antialiasingCheckbox_->setChecked(true);
    // The two field texts match the initial values of numAverages_ and percentOverlap_; change
    // them together.
    averagesTextField_ = new QLineEdit(QStringLiteral("1"), this);
    overlapTextField_ = new QLineEdit(QStringLiteral("0.00"), this);
    frequencySpanPopup_->setObjectName(QStringLiteral("frequencySpanPopup"));
    spectralLinesComboBox_->setObjectName(QStringLiteral("spectralLinesComboBox"));
    frequencyWeightingPopup_->setObjectName(QStringLiteral("frequencyWeightingPopup"));
    windowingPopup_->setObjectName(QStringLiteral("windowingPopup"));

    // Three short columns side by side, so that the controls read in a low
    // panel below the plot.
    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    QFormLayout* analysis = addColumn(columns, tr("Analysis"));
    analysis->addRow(tr("Span"), frequencySpanPopup_);
    analysis->addRow(tr("Lines"), spectralLinesComboBox_);
    analysis->addRow(QString(), guardbandingCheckbox_);
    analysis->addRow(tr("Weighting"), frequencyWeightingPopup_);
    analysis->addRow(QString(), antialiasingCheckbox_);
    QFormLayout* averaging = addColumn(columns, tr("Averaging"));
    averaging->addRow(tr("Window"), windowingPopup_);
    averaging->addRow(tr("Type"), averagingPopup_);
    averaging->addRow(tr("Averages"), averagesTextField_);
    averaging->addRow(tr("Overlap (%)"), overlapTextField_);
    QFormLayout* scales = addColumn(columns, tr("Scales"));
    scales->addRow(tr("Vertical"), verticalScaleTypePopup_);
    scales->addRow(tr("Level"), levelTypePopup_);
    scales->addRow(tr("Frequency"), horizontalScaleTypePopup_);

    // These signals come from the user's input, not from setCurrentIndex(), setChecked() or
    // setText(). Code that changes a control therefore has to call the matching action itself, and
    // the setters can be used within actions without starting them again.
    connect(frequencySpanPopup_, &QComboBox::activated, this, [this] { frequencySpanPopupAction(); });
    connect(spectralLinesComboBox_, &QComboBox::activated, this, [this] { spectralLinesComboBoxAction(); });
    // Typed counts arrive here and chosen items through the connection above; both end in the same
    // check.
    connect(spectralLinesComboBox_->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { spectralLinesComboBoxAction(); });
    connect(frequencyWeightingPopup_, &QComboBox::activated, this, [this] { frequencyWeightingPopupAction(false); });
    connect(guardbandingCheckbox_, &QCheckBox::clicked, this, [this] { guardbandingButtonAction(); });
    connect(antialiasingCheckbox_, &QCheckBox::clicked, this, [this] { antialiasingButtonAction(); });
    connect(windowingPopup_, &QComboBox::activated, this, [this] { windowingPopupAction(); });
    connect(averagingPopup_, &QComboBox::activated, this, [this] { averagingPopupAction(); });
    connect(averagesTextField_, &QLineEdit::editingFinished, this, [this] { averagesTextFieldAction(); });
    connect(overlapTextField_, &QLineEdit::editingFinished, this, [this] { overlapTextFieldAction(); });
    connect(verticalScaleTypePopup_, &QComboBox::activated, this, [this] { verticalScaleTypePopupAction(); });
    connect(levelTypePopup_, &QComboBox::activated, this, [this] { levelTypePopupAction(); });
    connect(horizontalScaleTypePopup_, &QComboBox::activated, this, [this] { horizontalScaleTypePopupAction(); });
}

// An index outside the popup, such as -1 or one from a longer list, leaves the selection as it is.
void ZEVOFFTToolControls::selectIndex(QComboBox* popup, int index)
{
    if (index >= 0 && index < popup->count())
        popup->setCurrentIndex(index);
}

// The wanted line spacing is turned into an FFT length and that into a line count. An unset
// spacing, an unknown sample rate or a length that yields no lines falls back to the list.
void ZEVOFFTToolControls::chooseSpectralLinesFromResolution(const char* resolutionKey)
{
    const double resolution = tsl::UserDefaults::standard().floatForKey(resolutionKey);
    const double rate = host_->deviceSampleRate();
    std::uint64_t lines = 0;
    if (resolution > 0.0 && rate > 0.0) {
        // Each span step halves the rate analysed, so the length is divided by 2 to the power of
        // the span index: 48000 Hz at a spacing of 10 Hz gives 4800 at index 0 and 2400 at index
        // 1. The fraction is cut off.
        const auto length =
            static_cast<std::uint64_t>((rate / resolution) / std::ldexp(1.0, frequencySpanPopup_->currentIndex()));
        lines = ZEVOFFTDataChannel::SpectralLinesForFFTLength(length, guardbanding());
    }
    if (lines == 0) {
        const auto list = ZEVOFFTOptionRules::spectralLinesList(rate, guardbanding());
        // Index 2 is read directly, so the rules' list must hold at least three counts.
        lines = list[2];
    }
    setSpectralLinesText(std::to_string(lines));
    // Setting the text does not touch FFTLength_; this brings it in step and records the count as
    // accepted.
    recomputeFFTLength();
}

// The guardband argument serves only the legacy lookup. The relisting below reads the checkbox, so
// the restored guard-banding should be set there before this is called.
std::string ZEVOFFTToolControls::restoreSpectralLines(const tsl::Value& stored, std::int32_t legacySelection,
                                                      bool guardband)
{
    std::string lines;
    if (const std::string* text = stored.string())
        lines = *text;
    else if (stored.isNumber())
        lines = std::to_string(stored.toInt());
    // The legacy place counts only when nothing was stored; without a usable one the text already
    // in the box stays.
    if (stored.isNone()) {
        const auto legacy = ZEVOFFTOptionRules::legacySpectralLines(legacySelection, guardband);
        lines = legacy ? std::to_string(*legacy) : spectralLinesText();
    }
    // A refused count is replaced by the box's present text, so a damaged setting cannot clear the
    // choice.
    if (!ZEVOFFTOptionRules::isValidSpectralLines(ZEVOFFTOptionRules::integerValue(lines)))
        lines = spectralLinesText();
    // The order matters: relisting starts from the text in the box and recomputes FFTLength_, and
    // the span titles need both.
    setSpectralLinesText(lines);
    updateSpectralLinesComboBox();
    updateFrequencySpanPopup();
    return lines;
}

// ---- values -------------------------------------------------------------

std::int64_t ZEVOFFTToolControls::spectralLines() const
{
    // Read from the text and not from the item index, because a typed count has no item.
    return ZEVOFFTOptionRules::integerValue(spectralLinesText());
}

std::string ZEVOFFTToolControls::spectralLinesText() const
{
    return spectralLinesComboBox_->currentText().toStdString();
}

// Selects the item with exactly this text if there is one. Otherwise the index becomes -1 and the
// text stands alone, which is how a typed count is told from an offered one when the list is
// rebuilt.
void ZEVOFFTToolControls::setSpectralLinesText(const std::string& text)
{
    const QString value = QString::fromStdString(text);
    const int index = spectralLinesComboBox_->findText(value);
    if (index >= 0)
        spectralLinesComboBox_->setCurrentIndex(index);
    else
        spectralLinesComboBox_->setCurrentIndex(-1);
    // This must come last, since selecting index -1 empties the edit field.
    spectralLinesComboBox_->setEditText(value);
}

bool ZEVOFFTToolControls::guardbanding() const { return guardbandingCheckbox_->isChecked(); }

void ZEVOFFTToolControls::setGuardbanding(bool on) { guardbandingCheckbox_->setChecked(on); }

bool ZEVOFFTToolControls::antialiasing() const { return antialiasingCheckbox_->isChecked(); }

void ZEVOFFTToolControls::setAntialiasing(bool on) { antialiasingCheckbox_->setChecked(on); }

// A count the rules refuse, or one above INT32_MAX, leaves numAverages_ alone. The field is
// rewritten either way, so it shows the count in force. Channels are not told here.
void ZEVOFFTToolControls::setNumberOfAverages(std::int64_t averages)
{
    if (ZEVOFFTOptionRules::isValidNumberOfAverages(averages) && averages <= INT32_MAX)
        numAverages_ = static_cast<std::int32_t>(averages);
    averagesTextField_->setText(QString::number(numAverages_));
}

// Works like setNumberOfAverages(): a refused percentage keeps the old one and the field goes back
// to it.
void ZEVOFFTToolControls::setOverlap(double percent)
{
    if (ZEVOFFTOptionRules::isValidOverlap(percent))
        percentOverlap_ = percent;
    overlapTextField_->setText(QString::fromStdString(formatOverlap(percentOverlap_)));
}

// Call this after any change to the lines text or guard-banding, as FFTLength_ is not derived on
// demand.
void ZEVOFFTToolControls::recomputeFFTLength()
{
    const std::int64_t lines = spectralLines();
    // Only valid counts are remembered, so spectralLinesComboBoxAction() has a usable text to
    // return to.
    if (ZEVOFFTOptionRules::isValidSpectralLines(lines))
        acceptedLinesText_ = spectralLinesText();
    // The sign is tested before the cast, which would turn a negative count into a huge unsigned
    // one. A length of 0 means there is none, and the span action then leaves the channels'
    // buffers alone.
    FFTLength_ = lines > 0 ? static_cast<std::uint32_t>(
                     ZEVOFFTDataChannel::FFTLengthForSpectralLines(static_cast<std::uint64_t>(lines), guardbanding()))
                           : 0;
}

// Covers the list's items, not a typed count. Items that give no length are skipped, so positions
// in the result match item indexes only when none was dropped.
std::vector<std::uint32_t> ZEVOFFTToolControls::listedFFTLengths() const
{
    std::vector<std::uint32_t> lengths;
    for (int i = 0; i < spectralLinesComboBox_->count(); ++i) {
        const std::uint64_t length = ZEVOFFTDataChannel::FFTLengthForSpectralLines(
            spectralLinesComboBox_->itemText(i).toULongLong(), guardbanding());
        if (length > 0)
            lengths.push_back(static_cast<std::uint32_t>(length));
    }
    return lengths;
}

// For options that also affect captured traces: guard-banding and the scale and level types. The
// other actions set the live channels alone.
void ZEVOFFTToolControls::forEachShown(const std::function<void(ZEVOFFTDataChannel*)>& f) const
{
    for (ZEVOFFTDataChannel* channel : host_->liveFFTChannels())
        f(channel);
    for (ZEVOFFTDataChannel* channel : host_->shownCapturedFFTChannels())
        f(channel);
}

// ---- span and lines -----------------------------------------------------

void ZEVOFFTToolControls::updateFrequencySpanPopup()
{
    // Read before clear(), which drops the selection.
    const int selected = frequencySpanPopup_->currentIndex();
    frequencySpanPopup_->clear();
    for (const std::string& title : ZEVOFFTOptionRules::frequencySpanTitles(
             host_->deviceSampleRate(), guardbanding(), static_cast<double>(spectralLines()), FFTLength_))
        frequencySpanPopup_->addItem(QString::fromStdString(title));
    // The same place is selected again although its title may differ. With none before, or a list
    // now too short for it, the first item is selected: place 5 in a list of four goes to item 0.
    selectIndex(frequencySpanPopup_, selected < 0 ? 0 : selected);
    host_->optionsSpanListChanged();
}

void ZEVOFFTToolControls::frequencySpanPopupAction()
{
    const bool wasRunning = host_->optionsToolIsRunning();
    if (wasRunning)
        host_->optionsStopTool();
    // A popup without a selection answers -1, which the cast would turn into 4294967295; max()
    // makes it item 0. The other actions do the same.
    const auto span = static_cast<std::uint32_t>(std::max(0, frequencySpanPopup_->currentIndex()));
    // The buffer length is passed on only if the host wants the span to set it and there is a
    // length to pass.
    const bool setsLength = host_->optionsSpanSetsBufferLength() && FFTLength_ > 0;
    for (ZEVOFFTDataChannel* channel : host_->liveFFTChannels()) {
        channel->setFrequencySpanSelection(span);
        if (setsLength)
            channel->setDataBufferLength(FFTLength_);
    }
    // The host is told twice: here while the tool is still stopped, and through
    // optionsSpanFinished() once it has been started again.
    host_->optionsSpanChanged(*this);
    if (wasRunning)
        host_->optionsStartTool();
    host_->optionsSpanFinished(*this);
    host_->optionsMarkProjectChanged();
}

void ZEVOFFTToolControls::updateSpectralLinesComboBox()
{
    ZEVOFFTOptionRules::SpectralLinesBox box;
    // Items, selection and text are all copied first, because clear() below removes them and the
    // rules need the old state to decide what carries over.
    for (int i = 0; i < spectralLinesComboBox_->count(); ++i)
        box.items.push_back(spectralLinesComboBox_->itemText(i).toUInt());
    box.selectedIndex = spectralLinesComboBox_->currentIndex();
    box.text = spectralLinesText();
    const auto relisted = ZEVOFFTOptionRules::relistSpectralLines(
        box, ZEVOFFTOptionRules::spectralLinesList(host_->deviceSampleRate(), guardbanding()));

    spectralLinesComboBox_->clear();
    for (std::uint32_t lines : relisted.items)
        spectralLinesComboBox_->addItem(QString::number(lines));
    setSpectralLinesText(relisted.text);
    // The text or guard-banding may have changed, so the length is derived again. The span titles
    // are left to the caller.
    recomputeFFTLength();
}

void ZEVOFFTToolControls::spectralLinesComboBoxAction()
{
    // Zero, negative or unreadable counts give no FFT: the previous stays.
    if (!ZEVOFFTOptionRules::isValidSpectralLines(spectralLines())) {
        // The tool keeps running and no channel is touched; only the text goes back.
        setSpectralLinesText(acceptedLinesText_);
        return;
    }
    // The tool is stopped here, around the whole change. The span action called below then finds
    // it stopped, if the host reports it so, and leaves the restart to the end of this method.
    const bool wasRunning = host_->optionsToolIsRunning();
    if (wasRunning)
        host_->optionsStopTool();
    // Not a no-op: a typed count that equals a listed one gets that item selected, and any other
    // typed count drops the old selection.
    setSpectralLinesText(spectralLinesText());
    recomputeFFTLength();
    host_->optionsUpdateDataChannels();
    if (guardbanding())
        updateFrequencySpanPopup();
    // Runs even though the span itself is unchanged, because it is the step that gives the live
    // channels the new FFTLength_ as buffer length and informs the host.
    frequencySpanPopupAction();
    if (wasRunning)
        host_->optionsStartTool();
    host_->optionsMarkProjectChanged();
}

// ---- weighting ----------------------------------------------------------

void ZEVOFFTToolControls::frequencyWeightingPopupAction(bool fromWindow)
{
    // Without a source there is no rate to judge by, so popup, channels and project stay as they
    // are.
    const std::optional<double> rate = host_->firstSourceSampleRate();
    if (!rate)
        return;
    const auto weighting = static_cast<std::uint32_t>(std::max(0, frequencyWeightingPopup_->currentIndex()));
    const std::uint32_t rateSelection = ZEVOFFTOptionRules::weightingSampleRateSelection(*rate);
    const auto live = host_->liveFFTChannels();
    // A selection of 0 means that weighting does not support this rate.
    if (rateSelection >= 1) {
        // Undoes the disabling below once the window comes back with a supported rate.
        if (fromWindow)
            frequencyWeightingPopup_->setEnabled(true);
        for (ZEVOFFTDataChannel* channel : live) {
            channel->setFrequencyWeightingSelection(weighting);
            channel->setValidSampleRateSelection(rateSelection);
        }
        host_->optionsMarkProjectChanged();
        return;
    }
    // At an unsupported rate the channels go unweighted, whatever the popup shows.
    for (ZEVOFFTDataChannel* channel : live)
        channel->setFrequencyWeightingSelection(0);
    // The user is warned only when a real choice is lost. The lines below leave the popup disabled
    // at item 0, so running this again at the same rate shows no second alert. The test must stay
    // ahead of them.
    if (frequencyWeightingPopup_->isEnabled() && weighting != 0) {
        ZEVOWindowAlert sheet;
        sheet.style = ZEVOWindowAlert::Style::Warning;
        sheet.title = tsl::uiString("SampleRateNotSupported");
        sheet.message = tsl::uiString("FreqWeightSampleRateSupport");
        sheet.buttons = {tsl::uiString("Okay")};
        sheet.window = host_->optionsSheetWindow();
        ZEVOWindowAlertPresenter::shared().beginSheet(sheet, [](int) {});
    }
    frequencyWeightingPopup_->setCurrentIndex(0);
    frequencyWeightingPopup_->setEnabled(false);
    host_->optionsMarkProjectChanged();
}

// ---- guard-banding and the per-channel options ------------------------

void ZEVOFFTToolControls::guardbandingButtonAction()
{
    // The checkbox already has its new state here, while FFTLength_ still comes from the old one.
    // That is why the line count is converted before anything below recomputes the length.
    const bool on = guardbanding();
    // The same FFT length under the new setting.
    const auto lines = ZEVOFFTDataChannel::SpectralLinesForFFTLength(FFTLength_, on);
    const bool ran = host_->optionsToolIsRunning();
    // The host decides whether the change needs a stop. Its callbacks receive ran, not restart, so
    // they learn of a running tool even when it was not stopped.
    const bool restart = ran && host_->optionsGuardbandingStopsTool();
    if (restart)
        host_->optionsStopTool();
    forEachShown([this, on, ran](ZEVOFFTDataChannel* channel) {
        // Channels already in this state are skipped, so the host hears only of those that
        // changed.
        if (channel->guardbanding() != on) {
            channel->setGuardbanding(on);
            host_->optionsGuardbandingApplied(*channel, ran);
        }
    });
    // Relisting may settle on another count, so the converted one is written over it afterwards. A
    // count of 0, as when there was no length, leaves the relisted text.
    updateSpectralLinesComboBox();
    if (lines > 0)
        setSpectralLinesText(std::to_string(lines));
    // The relisting computed the length from its own text; this repeats it for the final text,
    // before the span titles use it.
    recomputeFFTLength();
    updateFrequencySpanPopup();
    host_->optionsGuardbandingChanged(ran);
    if (restart)
        host_->optionsStartTool();
    host_->optionsMarkProjectChanged();
}

void ZEVOFFTToolControls::antialiasingButtonAction()
{
    for (ZEVOFFTDataChannel* channel : host_->liveFFTChannels())
        channel->setAntialiasing(antialiasing());
    host_->optionsMarkProjectChanged();
}

void ZEVOFFTToolControls::windowingPopupAction()
{
    for (ZEVOFFTDataChannel* channel : host_->liveFFTChannels())
        channel->setWindowingSelection(static_cast<std::uint32_t>(std::max(0, windowingPopup_->currentIndex())));
    host_->optionsMarkProjectChanged();
}

void ZEVOFFTToolControls::averagingPopupAction()
{
    for (ZEVOFFTDataChannel* channel : host_->liveFFTChannels())
        channel->setAveragingSelection(static_cast<std::uint32_t>(std::max(0, averagingPopup_->currentIndex())));
    host_->optionsMarkProjectChanged();
}

void ZEVOFFTToolControls::averagesTextFieldAction()
{
    const std::int64_t asked = ZEVOFFTOptionRules::integerValue(averagesTextField_->text().toStdString());
    setNumberOfAverages(asked);
    // Tells whether the count was taken. With 4 in force and 3000000000 typed, the setter puts 4
    // back in the field, the two differ, and neither channels nor project are touched.
    if (asked != numAverages_)
        return;
    for (ZEVOFFTDataChannel* channel : host_->liveFFTChannels())
        channel->setNumberOfAverages(static_cast<std::uint32_t>(numAverages_));
    host_->optionsMarkProjectChanged();
}

void ZEVOFFTToolControls::overlapTextFieldAction()
{
    const auto live = host_->liveFFTChannels();
    const auto captured = host_->shownCapturedFFTChannels();
    // Snapping needs the FFT length of some channel, so without one the entry is not taken up.
    if (live.empty() && captured.empty())
        return;
    bool readable = false;
    const double asked = overlapTextField_->text().toDouble(&readable);
    if (!readable || !ZEVOFFTOptionRules::isValidOverlap(asked)) {
        // Rewrites the field with the overlap in force.
        setOverlap(percentOverlap_);
        return;
    }
    percentOverlap_ = asked;
    // Live channels get the percentage as asked. The snapped value computed below is what stays in
    // percentOverlap_ for settings and new channels.
    for (ZEVOFFTDataChannel* channel : live)
        channel->setOverlapPercentage(static_cast<float>(percentOverlap_));
    // One of the two lists is not empty after the check at the top, so front() is valid. A live
    // channel goes first.
    const ZEVOFFTDataChannel* first = live.empty() ? captured.front() : live.front();
    // The field shows what whole samples of the first channel give.
    percentOverlap_ = ZEVOFFTOptionRules::snappedOverlap(static_cast<float>(percentOverlap_), first->fftLength());
    overlapTextField_->setText(QString::fromStdString(formatOverlap(percentOverlap_)));
    host_->optionsOverlapChanged();
    host_->optionsMarkProjectChanged();
}

// ---- scales -------------------------------------------------------------

void ZEVOFFTToolControls::verticalScaleTypePopupAction()
{
    const auto type = static_cast<std::uint32_t>(std::max(0, verticalScaleTypePopup_->currentIndex()));
    forEachShown([type](ZEVOFFTDataChannel* channel) {
        channel->setVerticalScaleType(type);
        // The displayed values are rebuilt here only for channels with automatic scaling on.
        if (channel->autoScale() != 0)
            channel->updateDisplayYBuffer();
    });
    host_->optionsDisplayChanged();
    host_->optionsMarkProjectChanged();
}

void ZEVOFFTToolControls::levelTypePopupAction()
{
    const auto type = static_cast<std::uint32_t>(std::max(0, levelTypePopup_->currentIndex()));
    forEachShown([type](ZEVOFFTDataChannel* channel) {
        // An unchanged level type skips the rebuilding of the display buffer.
        if (channel->levelType() != type) {
            channel->setLevelType(type);
            channel->updateDisplayYBuffer();
        }
    });
    host_->optionsDisplayChanged();
    host_->optionsMarkProjectChanged();
}

void ZEVOFFTToolControls::horizontalScaleTypePopupAction()
{
    const auto type = static_cast<std::uint32_t>(std::max(0, horizontalScaleTypePopup_->currentIndex()));
    forEachShown([type](ZEVOFFTDataChannel* channel) { channel->setHorizontalScaleType(type); });
    host_->optionsDisplayChanged();
    host_->optionsMarkProjectChanged();
}

// Weighting, level type and the two scale types are not written here.
void ZEVOFFTToolControls::noteOptions(ZEVOSpectrumSettings& s) const
{
    const auto indexOf = [](const QComboBox* popup) { return std::max(0, popup->currentIndex()); };
    s.frequencySpan = indexOf(frequencySpanPopup_);
    const std::string lines = spectralLinesText();
    const std::int64_t count = ZEVOFFTOptionRules::integerValue(lines);
    // The lines are stored as a number only if it prints back to the same text: "800" becomes 800,
    // while "0800" stays text. restoreSpectralLines() accepts both forms.
    s.spectralLines = std::to_string(count) == lines ? tsl::Value(static_cast<long long>(count)) : tsl::Value(lines);
    s.windowing = indexOf(windowingPopup_);
    s.averaging = indexOf(averagingPopup_);
    s.numberOfAverages = numAverages_;
    s.overlap = percentOverlap_;
    s.guardbanding = guardbanding() ? 1 : 0;
    s.antialiasing = antialiasing() ? 1 : 0;
}

// Sets neither weighting nor buffer length. Those reach a channel through
// frequencyWeightingPopupAction(), which also checks the sample rate, and
// frequencySpanPopupAction(), so a new channel has to be among the live ones when they run.
void ZEVOFFTToolControls::applyOptionsToNewChannel(ZEVOFFTDataChannel* channel) const
{
    channel->setVerticalScaleType(static_cast<std::uint32_t>(std::max(0, verticalScaleTypePopup_->currentIndex())));
    channel->setLevelType(static_cast<std::uint32_t>(std::max(0, levelTypePopup_->currentIndex())));
    channel->setHorizontalScaleType(static_cast<std::uint32_t>(std::max(0, horizontalScaleTypePopup_->currentIndex())));
    channel->setFrequencySpanSelection(static_cast<std::uint32_t>(std::max(0, frequencySpanPopup_->currentIndex())));
    channel->setWindowingSelection(static_cast<std::uint32_t>(std::max(0, windowingPopup_->currentIndex())));
    channel->setOverlapPercentage(static_cast<float>(percentOverlap_));
    channel->setNumberOfAverages(static_cast<std::uint32_t>(numAverages_));
    channel->setAveragingSelection(static_cast<std::uint32_t>(std::max(0, averagingPopup_->currentIndex())));
    channel->setGuardbanding(guardbanding());
    channel->setAntialiasing(antialiasing());
}
