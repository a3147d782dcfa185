// The dual-channel analyzer window's excitation: the output channel it
// drives (ZEVODualFFTExcitation is that channel's data source), the signal
// type, weighting, sweep law, pre-sent blocks and level, and the generator
// lengths that follow the analysis block.

#include "ZEVODualFFTWinController.h"

#include "ZEVODualFFTDefaultKeys.h"

#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODualFFTExcitationControls.h"
#include "ZEVODualFFTExcitationRules.h"
#include "ZEVOExcitationOptionsWinController.h"
#include "ZEVOFFTToolControls.h"
#include "ZEVONoiseSignal.h"
#include "ZEVOSweptSine.h"

#include "UserDefaults.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

namespace rules = ZEVODualFFTExcitationRules;

namespace {

// These are the slider limits in dBFS that enableExcitationLevelControls sets when the controls
// are enabled again. They bound the slider only; what is played is bounded in
// applyExcitationAmplitude.
constexpr double kDefaultLevelMin = -60.0;
constexpr double kDefaultLevelMax = 0.0;

} // namespace

// Creates the controls and connects them to their actions, so it must run before setUpExcitation,
// which reads and fills them. The type, weighting and sweep actions get the controls object as
// sender here and the window itself during set-up; by that difference they tell a user's choice,
// after which the options are applied again, from their own initialisation.
QWidget* ZEVODualFFTWinController::buildExcitationControls()
{
    excitationControls_ = new ZEVODualFFTExcitationControls;
    ZEVODualFFTExcitationControls* c = excitationControls_;
    excitationFormatter_.setPrecision(1);
    excitation_.setGenerators(sweptSine_.get(), noiseSignal_.get());
    connect(c->outputChannelPopup(), &QComboBox::activated, this, [this] { excitationOutputChannelPopupAction(); });
    connect(c->typeRadioButtons(), &QButtonGroup::idClicked, this,
            [this](int) { excitationTypeRadioButtonsAction(excitationControls_); });
    connect(c->freqWeightPopup(), &QComboBox::activated, this,
            [this] { excitationFreqWeightPopupAction(excitationControls_); });
    connect(c->sweepTypePopup(), &QComboBox::activated, this,
            [this] { excitationSweepTypePopupAction(excitationControls_); });
    connect(c->presendsField(), &QSpinBox::valueChanged, this, [this](int) { excitationPresendsTextFieldAction(); });
    // sliderMoved follows the handle while it is held, and actionTriggered adds key and page
    // steps. A drag may run the action more than once for one position, which is harmless because
    // it just reads the slider and applies what it finds.
    connect(c->levelSlider(), &QSlider::sliderMoved, this, [this] { excitationLevelSliderAction(); });
    connect(c->levelSlider(), &QSlider::actionTriggered, this, [this] { excitationLevelSliderAction(); });
    connect(c->levelTextField(), &QLineEdit::editingFinished, this, [this] { excitationLevelTextFieldAction(); });
    connect(c->optionsButton(), &QPushButton::clicked, this,
            [this] { showExcitationOptions(excitationControls_->optionsButton()); });
    excitationOptions_ = new ZEVOExcitationOptionsWinController(this);
    return c;
}

// A new window takes its choices from the user defaults, a restored one
// from its archive (already in the fields); both run the actions so that
// the generators follow the controls.
void ZEVODualFFTWinController::setUpExcitation(bool restored)
{
    ZEVODualFFTExcitationControls* c = excitationControls_;
    // A restored window plays the generators its archive held.
    excitation_.setGenerators(sweptSine_.get(), noiseSignal_.get());
    tsl::UserDefaults& d = defaults();
    // A filter type other than 1 counts as 0, so the value is a valid index for the two-way
    // choice; the sweep type below is treated alike.
    int weighting = noiseSignal_->filterTypePsRand() == 1 ? 1 : 0;
    int sweepType = sweptSine_->sweepType() == 1 ? 1 : 0;
    // An amplitude of zero or less has no usable decibel value, so such a generator starts from
    // -10 dB instead.
    double level = sweptSine_->signalAmplitude() > 0.0 ? rules::dBFromLin(sweptSine_->signalAmplitude()) : -10.0;
    if (!restored) {
        weighting = d.integerForKey(dualfftdefaults::kExcitationFrequencyWeighting) == 1 ? 1 : 0;
        sweepType = d.integerForKey(dualfftdefaults::kExcitationSweepType) == 1 ? 1 : 0;
        level = d.doubleForKey(dualfftdefaults::kExcitationLevel);
    }
    // A stored type outside 0 to 2 is brought to the nearest valid row: 7 becomes 2 and -1 becomes
    // 0.
    settings_.excitationType = std::clamp(settings_.excitationType, 0, 2);
    if (QAbstractButton* button = c->typeRadioButtons()->button(settings_.excitationType))
        button->setChecked(true);
    c->freqWeightPopup()->setCurrentIndex(weighting);
    c->sweepTypePopup()->setCurrentIndex(sweepType);
    {
        // Without the blocker, setValue would run the presends action here, before the level and
        // the lengths are in place. It is called explicitly further down instead.
        const QSignalBlocker quiet(c->presendsField());
        c->presendsField()->setValue(settings_.excitationPresends);
    }
    // The level has to be in the member before the popup is updated: the channel action ends in
    // excitationLevelTextFieldAction, which keeps this value while the text field is still empty.
    excitationLeveldB_ = level;
    updateOutputChannelPopup();
    // The sample rate and block length reach the generators first, because the sweep action then
    // builds its sequence from them.
    applyExcitationLengths();
    // Passing the window as sender stops these actions from applying the options' measurement,
    // which setUpExcitationOptions prepares as the last step.
    excitationFreqWeightPopupAction(this);
    excitationSweepTypePopupAction(this);
    excitationTypeRadioButtonsAction(this);
    excitationPresendsTextFieldAction();
    // The level is set again after the channel action, which may have taken another one from the
    // field's text and has put the slider on -60 to 0. Afterwards the slider spans 30 dB to each
    // side of this level.
    setExcitationLevelLin(rules::linFromdB(level));
    setUpExcitationOptions();
}

// ---- output channel -------------------------------------------------------

ZEVODeviceChannel* ZEVODualFFTWinController::excitationSignalDestination() const { return excitationDestination_; }

// Takes back one registration of the excitation, matching the single addDataSource in the channel
// action. Callers run it before attaching again, so the excitation is not registered on two
// channels, and calling it with no destination does nothing.
void ZEVODualFFTWinController::leaveExcitationDestination()
{
    if (excitationDestination_)
        excitationDestination_->removeDataSourceFirstInstance(&excitation_);
    excitationDestination_ = nullptr;
}

void ZEVODualFFTWinController::updateOutputChannelPopup()
{
    if (!excitationControls_)
        return;
    QComboBox* popup = excitationControls_->outputChannelPopup();
    // The channel is left before the list is rebuilt, since the pointer may belong to the device
    // selected before.
    leaveExcitationDestination();
    // Item 0 stands for no output and stays; the device's outputs follow it, so output i is item i
    // + 1.
    while (popup->count() > 1)
        popup->removeItem(popup->count() - 1);
    ZEVODeviceChannelSetup* device = selectedDevice();
    const std::vector<ZEVODeviceChannel*> outputs =
        device ? device->outputChannels() : std::vector<ZEVODeviceChannel*> {};
    for (std::size_t i = 0; i < outputs.size(); ++i)
        popup->insertItem(static_cast<int>(i) + 1, QString::fromStdString(outputs[i]->label()));
    const int previous = settings_.excitationOutputChannel;
    const int count = static_cast<int>(outputs.size());
    // The choice is kept by position, not by channel. With two outputs an earlier 2 stays 2 and an
    // earlier 3 becomes 1; with none it becomes 0. An earlier 0 remains 0, so a window without
    // output does not start driving one.
    popup->setCurrentIndex(previous >= 0 && previous <= count ? previous : count > 0 ? 1 : 0);
    settings_.excitationOutputChannel = 0;
    // setCurrentIndex does not emit activated, so the action has to be called to attach the
    // excitation.
    excitationOutputChannelPopupAction();
    // Another device may have another rate: the periods follow.
    recomputeExcitationLengths();
}

void ZEVODualFFTWinController::excitationOutputChannelPopupAction()
{
    QComboBox* popup = excitationControls_->outputChannelPopup();
    leaveExcitationDestination();
    // An empty popup reports -1, which is taken as no output.
    settings_.excitationOutputChannel = std::max(0, popup->currentIndex());
    ZEVODeviceChannelSetup* device = selectedDevice();
    const std::vector<ZEVODeviceChannel*> outputs =
        device ? device->outputChannels() : std::vector<ZEVODeviceChannel*> {};
    const auto s = static_cast<std::size_t>(settings_.excitationOutputChannel);
    // The selection counts from 1, so item 2 is outputs[1]. A selection beyond the device's
    // outputs is stored as 0 and leaves the destination null.
    if (s != 0 && s <= outputs.size()) {
        excitationDestination_ = outputs[s - 1];
        excitationDestination_->addDataSource(&excitation_);
    } else {
        settings_.excitationOutputChannel = 0;
    }
    excitation_.setOutputSelected(excitationDestination_ != nullptr);
    // Each choice of a channel returns the limits to -60 and 0 dB. The slider range is read back
    // from these two texts, so they must stay parseable as plain numbers.
    excitationControls_->maxLevelTextField()->setText(QStringLiteral(" 0"));
    excitationControls_->minLevelTextField()->setText(QStringLiteral("-60"));
    excitationControls_->setSliderRangedB(excitationControls_->minLevelTextField()->text().toDouble(),
                                          excitationControls_->maxLevelTextField()->text().toDouble());
    // The slider's range has just changed, so the level is placed on it anew and sent to the
    // generators.
    excitationLevelTextFieldAction();
    settingsChanged();
}

// ---- type, weighting, sweep law --------------------------------------------

void ZEVODualFFTWinController::excitationTypeRadioButtonsAction(QObject* sender)
{
    ZEVODualFFTExcitationControls* c = excitationControls_;
    const int row = c->typeRadioButtons()->checkedId();
    // The branch follows the checked button's title, while the stored type and the options button
    // follow its id. Titles and ids must therefore name the same rows; a title that matches none
    // changes no generator.
    switch (rules::typeRowForTitle(c->selectedTypeTitle().toStdString()).value_or(-1)) {
    case rules::SineSweep:
        sweptSine_->setCurrentSequence();
        c->freqWeightPopup()->setEnabled(false);
        c->sweepTypePopup()->setEnabled(true);
        break;
    case rules::PseudoRandom:
        // The other noise states are switched off before this sequence becomes current, and its
        // own state is switched on last, so the two noise kinds are not set running together. The
        // maximum-length case keeps the same order.
        noiseSignal_->setRunningStateMLS(false);
        noiseSignal_->setRunningState(false);
        noiseSignal_->setCurrentSequencePsRand();
        noiseSignal_->setRunningStatePsRand(true);
        c->freqWeightPopup()->setEnabled(true);
        c->sweepTypePopup()->setEnabled(false);
        break;
    case rules::MaximumLength:
        noiseSignal_->setRunningState(false);
        noiseSignal_->setRunningStatePsRand(false);
        noiseSignal_->setCurrentSequenceMLS();
        noiseSignal_->setRunningStateMLS(true);
        c->freqWeightPopup()->setEnabled(true);
        c->sweepTypePopup()->setEnabled(false);
        // An MLS takes no pre-emphasis.
        c->optionsButton()->setVisible(false);
        // The button is hidden in this mode, so options that are still open are closed along with
        // it.
        if (c->optionsButton()->isChecked() && excitationOptions_)
            excitationOptions_->close();
        break;
    default: break;
    }
    if (row == rules::SineSweep || row == rules::PseudoRandom) {
        c->optionsButton()->setVisible(defaults().integerForKey("ShowAdvancedExcitationOptions") == 1);
        // The pre-emphasis moves to the generator now chosen.
        if (sender != this && excitationOptions_)
            excitationOptions_->applySelectedMeasurement();
    }
    // checkedId is -1 when no button is checked; that is stored as row 0. The type must be stored
    // before updateExcitation, which reads it from the settings.
    settings_.excitationType = std::max(0, row);
    excitation_.setTypeRow(settings_.excitationType);
    updateExcitation();
    settingsChanged();
}

void ZEVODualFFTWinController::excitationFreqWeightPopupAction(QObject* sender)
{
    const int index = std::max(0, excitationControls_->freqWeightPopup()->currentIndex());
    // Both noise sequences get the same filter type, so a later change between them needs no new
    // weighting.
    noiseSignal_->setFilterTypePsRand(index);
    noiseSignal_->setFilterTypeMLS(index);
    updateExcitation();
    if (sender != this && excitationOptions_)
        excitationOptions_->applySelectedMeasurement();
    settingsChanged();
}

void ZEVODualFFTWinController::excitationSweepTypePopupAction(QObject* sender)
{
    sweptSine_->setSweepType(std::max(0, excitationControls_->sweepTypePopup()->currentIndex()));
    // A frequency-domain sweep is one period: a new law rebuilds it.
    sweptSine_->constructSequence();
    updateExcitation();
    if (sender != this && excitationOptions_)
        excitationOptions_->applySelectedMeasurement();
    settingsChanged();
}

void ZEVODualFFTWinController::updateExcitation()
{
    // The code combines the type, weighting and sweep law, so each action that changes one of them
    // has to call this after its change.
    excitationCode_ =
        rules::excitationCode(settings_.excitationType, excitationControls_->freqWeightPopup()->currentIndex(),
                              excitationControls_->sweepTypePopup()->currentIndex());
}

// ---- presends and level ------------------------------------------------------

void ZEVODualFFTWinController::excitationPresendsTextFieldAction()
{
    settings_.excitationPresends = std::max(0, excitationControls_->presendsField()->value());
    // The excitation's lengths depend on the number of pre-sent blocks and have to follow it.
    recomputeExcitationLengths();
    settingsChanged();
}

// A script set the value: the field shows it and its action runs.
void ZEVODualFFTWinController::excitationPresendsChanged() { setExcitationPresends(settings_.excitationPresends); }

void ZEVODualFFTWinController::setExcitationPresends(std::int32_t presends)
{
    // setValue runs the action through valueChanged only if the number differs. The call below
    // covers an unchanged number; when it did change, the action runs twice with the same result.
    excitationControls_->presendsField()->setValue(std::max(0, presends));
    excitationPresendsTextFieldAction();
}

// The text is also an input: excitationLevelTextFieldAction parses it back, so the formatter must
// be able to read what is written here, and a level that passes through the field is as coarse as
// the printed number.
void ZEVODualFFTWinController::setExcitationLevelText()
{
    excitationControls_->levelTextField()->setText(QString::fromStdString(
        excitationFormatter_.formattedStringForValue(static_cast<float>(excitationLeveldB_)) + " dBFS"));
}

// All three sequences share one amplitude, so changing the type keeps the level. The finite test
// comes before the clamp because NaN fails every comparison and would pass through it; NaN and
// infinities give silence.
void ZEVODualFFTWinController::applyExcitationAmplitude(double lin)
{
    // Whatever the level's source, the output stays finite and within full scale.
    lin = std::isfinite(lin) ? std::clamp(lin, 0.0, rules::linFromdB(rules::kHighestLeveldB)) : 0.0;
    noiseSignal_->setSignalAmplitudePsRand(lin);
    noiseSignal_->setSignalAmplitudeMLS(lin);
    sweptSine_->setSignalAmplitude(lin);
}

void ZEVODualFFTWinController::excitationLevelSliderAction()
{
    excitationLeveldB_ = excitationControls_->sliderdB();
    setExcitationLevelText();
    applyExcitationAmplitude(rules::linFromdB(excitationLeveldB_));
    // The options are told of a level set by the slider; the text field's action does not do this.
    if (excitationOptions_)
        excitationOptions_->setExcitationLevelLin(rules::linFromdB(excitationLeveldB_));
    settingsChanged();
}

void ZEVODualFFTWinController::excitationLevelTextFieldAction()
{
    const std::string text = excitationControls_->levelTextField()->text().toStdString();
    // An empty field (before the first level is shown) keeps the level, and
    // so does a level the excitation cannot play.
    if (!text.empty()) {
        const double typed = excitationFormatter_.valueForFormattedString(text);
        if (rules::isValidLevel(typed))
            excitationLeveldB_ = typed;
    }
    {
        // The slider is moved to match the field without its signals, so that the move does not
        // come back as a new level.
        const QSignalBlocker quiet(excitationControls_->levelSlider());
        excitationControls_->setSliderdB(excitationLeveldB_);
    }
    setExcitationLevelText();
    applyExcitationAmplitude(rules::linFromdB(excitationLeveldB_));
    settingsChanged();
}

void ZEVODualFFTWinController::setExcitationLevel(double dB)
{
    excitationLeveldB_ = dB;
    setExcitationLevelText();
    // The level goes through the field's text, so the action also brings the slider and the
    // generators to it.
    excitationLevelTextFieldAction();
}

// The generators get the linear value directly, without the rounding of the field's text. Unlike
// the slider and text actions, this does not call settingsChanged.
void ZEVODualFFTWinController::setExcitationLevelLin(double lin)
{
    excitationLeveldB_ = rules::dBFromLin(lin);
    applyExcitationAmplitude(lin);
    setExcitationLevelText();
    const QSignalBlocker quiet(excitationControls_->levelSlider());
    // The range is centred on the level before the position is set within it: -10 dB gives a
    // slider from -40 to 20.
    excitationControls_->setSliderRangedB(excitationLeveldB_ - 30.0, excitationLeveldB_ + 30.0);
    excitationControls_->setSliderdB(excitationLeveldB_);
}

void ZEVODualFFTWinController::enableExcitationLevelControls(bool enable)
{
    excitationControls_->levelSlider()->setEnabled(enable);
    excitationControls_->levelTextField()->setEnabled(enable);
    if (enable) {
        const QSignalBlocker quiet(excitationControls_->levelSlider());
        excitationControls_->setSliderRangedB(kDefaultLevelMin, kDefaultLevelMax);
    }
}

// ---- lengths and the measurement's run -----------------------------------------

void ZEVODualFFTWinController::applyExcitationLengths()
{
    if (!controls_)
        return;
    // No selection (-1) counts as the full span, and 3 is the highest shift used below.
    const int span = std::clamp(controls_->frequencySpanPopup()->currentIndex(), 0, 3);
    // Each span step doubles the block: an FFT length of 4096 at span 2 gives 16384 samples. The
    // shift is done in 64 bits, and the next line limits the result to what the generators' 32-bit
    // lengths can hold.
    const std::int64_t block = std::max<std::int64_t>(0, controls_->FFTLength()) << span;
    const auto B = static_cast<std::int32_t>(std::min<std::int64_t>(block, INT32_MAX));
    const double rate = deviceSampleRate();
    // Without a block length or a sample rate the generators keep their former sequences; the
    // pre-send and total lengths are still passed on.
    if (B > 0 && rate > 0.0) {
        sweptSine_->setSampleRate(rate);
        sweptSine_->setBottomFrequency(0.0);
        // The top frequency halves with each span step: 48000 Hz at span 2 gives 24000 / 4 = 6000
        // Hz. The period grows by the same factor as the band shrinks.
        sweptSine_->setTopFrequency(rate / 2.0 / std::ldexp(1.0, span));
        sweptSine_->setSweepDuration(B);
        noiseSignal_->setSequenceLengthPsRand(B);
        // A maximum-length sequence has 2^n - 1 samples and cannot take an arbitrary block length,
        // so a selection is derived from B.
        noiseSignal_->setSequenceLengthMLS(rules::mlsLengthSelection(B));
        // The sequence is made current only after the new lengths are set, and only for the chosen
        // type.
        switch (settings_.excitationType) {
        case rules::SineSweep: sweptSine_->setCurrentSequence(); break;
        case rules::PseudoRandom: noiseSignal_->setCurrentSequencePsRand(); break;
        default: noiseSignal_->setCurrentSequenceMLS(); break;
        }
    }
    // These values are taken as they stand in excitationLengths_; nothing here computes them.
    excitation_.setPresendLength(excitationLengths_.presend);
    excitation_.setSampleLength(excitationLengths_.total);
}

void ZEVODualFFTWinController::startExcitation()
{
    // The order matters: lengths first, then the generators are rewound, then their sequences are
    // awaited, and playing starts last.
    recomputeExcitationLengths();
    sweptSine_->resetGenerator();
    noiseSignal_->resetGenerator();
    // The measurement starts on the periods of this block length.
    sweptSine_->waitForSequence();
    noiseSignal_->waitForSequencePsRand();
    excitation_.setOutputSelected(excitationDestination_ != nullptr);
    excitation_.start();
}

void ZEVODualFFTWinController::stopExcitation()
{
    // Playing stops before the sweep is rewound. The noise generator is reset at the next start.
    excitation_.stop();
    sweptSine_->resetGenerator();
}
