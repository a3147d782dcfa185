/*
 * Drives the options window that pre-emphasises the excitation from a chosen measurement, within
 * two frequency limits and at a level in decibels. User actions and setters mostly end in
 * applySelectedMeasurement, which hands the choice to parent_ and then refreshes the status and
 * level texts. The limits live in parent_, and the fields show what it gives back. The level is
 * held here both linear and in decibels, and the selection decides which unit the decibels are in,
 * so a selection must be settled before a level is converted. Without parent_ the window still
 * works but passes nothing on.
 */
#include "ZEVOExcitationOptionsWinController.h"

#include "ArchiveClassRegistry.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODualFFTExcitationRules.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdlib>

namespace rules = ZEVODualFFTExcitationRules;

namespace {

// Constructed during static initialisation, so the state class is registered under its archive
// name without any call from this code.
const tsl::ArchiveClassRegistration<ZEVOExcitationOptionsState>
    registration(ZEVOExcitationOptionsState::kArchiveClassName);

// The leading number of a field ("440.000 Hz" is 440); 0 without one.
double numericValue(const QLineEdit* field)
{
    const std::string text = field->text().toStdString();
    return std::strtod(text.c_str(), nullptr);
}

} // namespace

// The keys must stay identical to those in decode, or saved settings no longer load. The
// measurement is stored as its popup row, with 0 for "None".
void ZEVOExcitationOptionsState::encode(tsl::KeyedArchiver& archiver) const
{
    archiver.encodeInt32("ExcitationOptionsMeasurementSelectionKey", measurementSelectionIndex);
    archiver.encodeDouble("ExcitationOptionsEQFreqLimitMinKey", freqLimitMin);
    archiver.encodeDouble("ExcitationOptionsEQFreqLimitMaxKey", freqLimitMax);
    archiver.encodeInt32("ExcitationOptionsSetLevelKey", setLevelCheckBoxState);
}

void ZEVOExcitationOptionsState::decode(tsl::KeyedUnarchiver& unarchiver)
{
    measurementSelectionIndex = unarchiver.decodeInt32("ExcitationOptionsMeasurementSelectionKey");
    freqLimitMin = unarchiver.decodeDouble("ExcitationOptionsEQFreqLimitMinKey");
    freqLimitMax = unarchiver.decodeDouble("ExcitationOptionsEQFreqLimitMaxKey");
    setLevelCheckBoxState = unarchiver.decodeInt32("ExcitationOptionsSetLevelKey");
}

// The widgets are created without a parent; adding them to the form layout gives them to this
// window, which then deletes them. The QWidget parent passed in is not stored in parent_.
ZEVOExcitationOptionsWinController::ZEVOExcitationOptionsWinController(QWidget* parent)
    : QWidget(parent, Qt::Window),
      measurementSelectionPopUp_(new QComboBox),
      statusTextField_(new QLabel),
      minFrequencyTextField_(new QLineEdit),
      maxFrequencyTextField_(new QLineEdit),
      excitationLevelTextField_(new QLineEdit),
      excitationLevelCheckBox_(new QCheckBox(tr("Set the level here")))
{
    setObjectName(QStringLiteral("ZEVOExcitationOptionsWindow"));
    valueFormatter_.setPrecision(1);
    // This row keeps the popup from being empty, so row 0 can serve as the fallback everywhere.
    // Its data, -1, is also what parent_ receives for no measurement.
    measurementSelectionPopUp_->addItem(tr("None"), -1);
    measurementSelectionPopUp_->setMinimumContentsLength(16);
    statusTextField_->setText(QString::fromUtf8(kNoPreEmphasis));
    auto* reset = new QPushButton(tr("Full Range"));
    auto* form = new QFormLayout(this);
    form->addRow(tr("Pre-emphasis from"), measurementSelectionPopUp_);
    form->addRow(tr("Applied"), statusTextField_);
    form->addRow(tr("Lowest frequency"), minFrequencyTextField_);
    form->addRow(tr("Highest frequency"), maxFrequencyTextField_);
    form->addRow(QString(), reset);
    form->addRow(tr("Level"), excitationLevelTextField_);
    form->addRow(QString(), excitationLevelCheckBox_);

    // QComboBox::activated and the clicked signals below fire on user input only. Code that
    // changes these widgets must therefore call the matching action itself, as the setters do.
    connect(measurementSelectionPopUp_, &QComboBox::activated, this, [this] { applySelectedMeasurement(); });
    connect(minFrequencyTextField_, &QLineEdit::editingFinished, this,
            [this] { frequencyLimitAction(minFrequencyTextField_); });
    connect(maxFrequencyTextField_, &QLineEdit::editingFinished, this,
            [this] { frequencyLimitAction(maxFrequencyTextField_); });
    connect(reset, &QPushButton::clicked, this, [this] { resetFrequencyLimits(); });
    connect(excitationLevelTextField_, &QLineEdit::editingFinished, this, [this] { excitationLevelTextFieldAction(); });
    connect(excitationLevelCheckBox_, &QCheckBox::clicked, this, [this] { excitationLevelCheckBoxAction(); });
}

// ---- measurement ------------------------------------------------------------

std::int32_t ZEVOExcitationOptionsWinController::measurementSelection() const
{
    // Counts measurements from zero: "None" at row 0 gives -1 and row 1 gives 0.
    // setMeasurementSelection takes the popup row instead, so the two numberings differ by one.
    return measurementSelectionPopUp_->currentIndex() - 1;
}

void ZEVOExcitationOptionsWinController::setMeasurementSelection(std::int32_t item)
{
    // With three rows, items 0 to 2 are accepted, while -1 or 3 falls back to "None".
    measurementSelectionPopUp_->setCurrentIndex(item >= 0 && item < measurementSelectionPopUp_->count() ? item : 0);
    applySelectedMeasurement();
}

void ZEVOExcitationOptionsWinController::updateMeasurementMenu()
{
    if (!parent_)
        return;
    // The choice is remembered by name, because rows can shift when the list is rebuilt. A name
    // that has gone selects "None"; if a name occurs twice, findText takes the first.
    const QString remembered = measurementSelectionPopUp_->currentText();
    const bool wasChosen = measurementSelectionPopUp_->currentIndex() > 0;
    measurementSelectionPopUp_->clear();
    measurementSelectionPopUp_->addItem(tr("None"), -1);
    const auto items = parent_->sourceCorrectionMenu();
    // Starts at 1 because row 0 has already been added above; entry 0 of the parent's menu is
    // skipped.
    for (std::size_t i = 1; i < items.size(); ++i)
        measurementSelectionPopUp_->addItem(QString::fromStdString(items[i].first), static_cast<int>(items[i].second));
    const int found = wasChosen ? measurementSelectionPopUp_->findText(remembered, Qt::MatchExactly) : -1;
    measurementSelectionPopUp_->setCurrentIndex(std::max(0, found));
    applySelectedMeasurement();
}

void ZEVOExcitationOptionsWinController::applySelectedMeasurement()
{
    const int item = measurementSelectionPopUp_->currentIndex();
    // Passes the number stored with the row, not the row itself, since the parent's menu supplies
    // its own numbers.
    if (parent_)
        parent_->autoLevelWithMeasurementAtIndex(item > 0 ? measurementSelectionPopUp_->currentData().toInt() : -1);
    // The pre-emphasis check may have reset the selection meanwhile.
    const int shown = measurementSelectionPopUp_->currentIndex();
    setStatusText(parent_ && shown > 0 ? measurementSelectionPopUp_->currentText().toStdString() : kNoPreEmphasis);
}

void ZEVOExcitationOptionsWinController::resetSelectedMeasurement()
{
    measurementSelectionPopUp_->setCurrentIndex(0);
    // Also applies the selection, so parent_ is told -1 now that "None" is chosen.
    resetFrequencyLimits();
}

void ZEVOExcitationOptionsWinController::setStatusText(const std::string& text)
{
    statusTextField_->setText(QString::fromStdString(text));
    // The unit after the level depends on the selection, so the level text is rewritten along with
    // the status.
    setExcitationLevelText();
}

std::string ZEVOExcitationOptionsWinController::statusText() const { return statusTextField_->text().toStdString(); }

// ---- limits -------------------------------------------------------------------

void ZEVOExcitationOptionsWinController::showLimit(QLineEdit* field, bool isMax)
{
    // Shows the limit parent_ holds rather than the typed text, so any adjustment made there
    // becomes visible.
    field->setText(parent_ ? QString::fromStdString(rules::limitText(parent_->getAutoLevelLimitFreq(isMax)))
                           : QString());
}

void ZEVOExcitationOptionsWinController::updateFrequencyLimits()
{
    showLimit(minFrequencyTextField_, false);
    showLimit(maxFrequencyTextField_, true);
}

void ZEVOExcitationOptionsWinController::frequencyLimitAction(QObject* sender)
{
    const bool isMax = sender == maxFrequencyTextField_;
    if (!isMax && sender != minFrequencyTextField_)
        return;
    const double low = numericValue(minFrequencyTextField_);
    const double high = numericValue(maxFrequencyTextField_);
    // Only the edited limit is written, and it cannot cross the other: typing 500 as the lowest
    // with 200 as the highest sets the lowest to 200.
    if (parent_)
        parent_->setAutoLevelLimitFreq(isMax ? std::max(low, high) : std::min(low, high), isMax);
    showLimit(isMax ? maxFrequencyTextField_ : minFrequencyTextField_, isMax);
    applySelectedMeasurement();
}

void ZEVOExcitationOptionsWinController::resetFrequencyLimits()
{
    if (parent_) {
        parent_->setAutoLevelLimitFreq(parent_->binFreqFromArbFreq(parent_->getFreqRes()), false);
        // 1e30 lies far above any real frequency, so the upper limit becomes whatever
        // binFreqFromArbFreq answers for such a request.
        parent_->setAutoLevelLimitFreq(parent_->binFreqFromArbFreq(1e30), true);
    }
    updateFrequencyLimits();
    applySelectedMeasurement();
}

// ---- level --------------------------------------------------------------------

const ZEVODeviceChannel* ZEVOExcitationOptionsWinController::levelChannel() const
{
    // Null means the level is relative to full scale. That is the case for "None" and without
    // parent_, and also when the excitation has no destination.
    return parent_ && measurementSelection() >= 0 ? parent_->excitationSignalDestination() : nullptr;
}

// Inverse of shownFromLin. Both must see the same levelChannel, or a level changes when converted
// there and back.
double ZEVOExcitationOptionsWinController::linFromShown(double dB) const
{
    const ZEVODeviceChannel* channel = levelChannel();
    return channel ? rules::linFromUnitdB(dB, channel->sensitivityRelative2FS(), channel->channelUnitLabel())
                   : rules::linFromdB(dB);
}

double ZEVOExcitationOptionsWinController::shownFromLin(double lin) const
{
    const ZEVODeviceChannel* channel = levelChannel();
    return channel ? rules::unitdBFromLin(lin, channel->sensitivityRelative2FS(), channel->channelUnitLabel())
                   : rules::dBFromLin(lin);
}

// Formats the stored decibel value as it stands and converts nothing. A channel in "Pa" reads " dB
// SPL", another channel " dB " with its unit label, and no channel " dBFS".
void ZEVOExcitationOptionsWinController::setExcitationLevelText()
{
    const std::string number = valueFormatter_.formattedStringForValue(static_cast<float>(excitationLeveldB_));
    const ZEVODeviceChannel* channel = levelChannel();
    std::string unit = " dBFS";
    if (channel)
        unit = channel->channelUnitLabel() == "Pa" ? " dB SPL" : " dB " + channel->shownUnitLabel();
    excitationLevelTextField_->setText(QString::fromStdString(number + unit));
}

void ZEVOExcitationOptionsWinController::excitationLevelTextFieldAction()
{
    // The text is parsed and written back at once, so a number typed without a unit gains one
    // before the linear level is derived.
    excitationLeveldB_ = valueFormatter_.valueForFormattedString(excitationLevelTextField_->text().toStdString());
    setExcitationLevelText();
    excitationLevelLin_ = linFromShown(excitationLeveldB_);
    if (parent_) {
        parent_->setExcitationLevelLin(excitationLevelLin_);
        // With the box checked, the level takes part in the levelling, so the measurement is
        // applied again after parent_ has the new value.
        if (excitationLevelCheckBox_->isChecked())
            applySelectedMeasurement();
        parent_->optionsMarkProjectChanged();
    }
}

// Updates this window only and does not notify parent_, unlike setExcitationLeveldB.
void ZEVOExcitationOptionsWinController::setExcitationLevelLin(double lin)
{
    excitationLevelLin_ = lin;
    excitationLeveldB_ = shownFromLin(lin);
    setExcitationLevelText();
}

void ZEVOExcitationOptionsWinController::setExcitationLeveldB(double dB)
{
    excitationLeveldB_ = dB;
    excitationLevelLin_ = linFromShown(dB);
    setExcitationLevelText();
    // Runs the same path as typing, so the level finally kept is the one read back from the
    // formatted text, at its precision.
    excitationLevelTextFieldAction();
}

void ZEVOExcitationOptionsWinController::excitationLevelCheckBoxAction()
{
    if (!parent_)
        return;
    if (excitationLevelCheckBox_->isChecked()) {
        // While the level is set here, the analyzer window's own level controls are disabled;
        // unchecking hands them back.
        parent_->enableExcitationLevelControls(false);
        applySelectedMeasurement();
    } else {
        parent_->enableExcitationLevelControls(true);
    }
}

int ZEVOExcitationOptionsWinController::levelCheckBoxState() const
{
    return excitationLevelCheckBox_->isChecked() ? 1 : 0;
}

void ZEVOExcitationOptionsWinController::setLevelCheckBoxState(int state)
{
    excitationLevelCheckBox_->setChecked(state == 1);
    excitationLevelCheckBoxAction();
}

// Sets the box without its action, so restore can choose when the measurement is applied and the
// controls are disabled.
void ZEVOExcitationOptionsWinController::restoreLevelCheckBoxState(int state)
{
    excitationLevelCheckBox_->setChecked(state == 1);
}

// ---- archive --------------------------------------------------------------------

ZEVOExcitationOptionsState ZEVOExcitationOptionsWinController::state() const
{
    ZEVOExcitationOptionsState s;
    s.measurementSelectionIndex = std::max(0, measurementSelectionPopUp_->currentIndex());
    s.freqLimitMin = numericValue(minFrequencyTextField_);
    s.freqLimitMax = numericValue(maxFrequencyTextField_);
    s.setLevelCheckBoxState = levelCheckBoxState();
    return s;
}

// The order matters. Limits come first because applying a measurement follows them, the menu is
// rebuilt before its row is checked against the count, and the level comes after the selection,
// which determines its unit.
void ZEVOExcitationOptionsWinController::restore(const ZEVOExcitationOptionsState& s, double sweepAmplitude)
{
    if (parent_) {
        parent_->setAutoLevelLimitFreq(s.freqLimitMin, false);
        parent_->setAutoLevelLimitFreq(s.freqLimitMax, true);
    }
    updateFrequencyLimits();
    updateMeasurementMenu();
    restoreLevelCheckBoxState(s.setLevelCheckBoxState);
    setMeasurementSelection(s.measurementSelectionIndex);
    setExcitationLevelLin(sweepAmplitude);
    if (parent_ && s.setLevelCheckBoxState == 1)
        parent_->enableExcitationLevelControls(false);
}

void ZEVOExcitationOptionsWinController::closeEvent(QCloseEvent* event)
{
    // parent_ is told before the base class handles the event.
    if (parent_)
        parent_->excitationOptionsWindowClosed();
    QWidget::closeEvent(event);
}
