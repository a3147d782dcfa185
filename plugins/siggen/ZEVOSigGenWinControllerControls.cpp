// The signal generator window's generator controls: their bindings to the
// generators, and the actions that keep sliders and fields in step, restart
// tones, rebuild sequences and drive the LV2 generator unit.

#include "ZEVOSigGenWinController.h"

#include "ZEVOAUGenerator.h"
#include "ZEVOGeneratorBinding.h"
#include "ZEVOMasterOutput.h"
#include "ZEVONoiseSignal.h"
#include "ZEVOPeriodicSignal.h"
#include "ZEVOSigGenControlRules.h"
#include "ZEVOSigGenControlsView.h"
#include "ZEVOSigGenValueTransformers.h"
#include "ZEVOSweptSine.h"
#include "ZVOAUViewController.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace Rules = ZEVOSigGenControlRules;
using Binding = ZEVOGeneratorBinding;
using View = ZEVOSigGenControlsView;

namespace {
// The text of item 0 in the unit popup. The code tells "no unit" by that index, and what it stores
// is ZEVOSigGenSettings::kNoUnit.
constexpr const char* kNoUnit = "None";
constexpr const char* kNoUnitInfo = "Select an LV2 generator plug-in from the pop-up menu, above.";
// How long a replaced generator unit rests before it plays again.
constexpr int kUnitRestartDelayMs = 200;

// The lambda keeps a reference, so the generator must outlive the binding. G may be named as a
// base class, as in reader<G>(p, &G::panValue), to reach a getter that the base declares.
template <class G, class T> Binding::Reader reader(G& g, T (G::*get)() const)
{
    return [&g, get] { return tsl::Value((g.*get)()); };
}
template <class G, class T> Binding::Writer writer(G& g, void (G::*set)(T))
{
    return [&g, set](const tsl::Value& v) {
        // bool is tested first because it also counts as an integral type and would otherwise be
        // read with toInt(). Integer setters get a cast to their own width, and the remaining ones
        // receive a double.
        if constexpr (std::is_same_v<std::decay_t<T>, bool>)
            (g.*set)(v.toBool());
        else if constexpr (std::is_integral_v<std::decay_t<T>>)
            (g.*set)(static_cast<std::decay_t<T>>(v.toInt()));
        else
            (g.*set)(v.toDouble());
    };
}
} // namespace

double ZEVOSigGenWinController::sampleRate() const
{
    const double rate = output_->sampleRate();
    // A rate of zero or less is replaced by 48000, so callers can divide by the result. A sweep of
    // 96000 samples then shows as 2 seconds even before the output reports a rate.
    return rate > 0 ? rate : 48000.0;
}

// Meant to run once for a set of controls, with controlsView_ and output_ in place. Bindings are
// appended and connections add up, so a second call would run each action twice per click.
void ZEVOSigGenWinController::bindGeneratorControls()
{
    View& v = *controlsView_;
    ZEVOPeriodicSignal& p = output_->periodicSignal();
    ZEVONoiseSignal& n = output_->noiseSignal();
    ZEVOSweptSine& s = output_->sweptSine();
    auto add = [this](std::unique_ptr<Binding> b) { bindings_.push_back(std::move(b)); };
    using P = ZEVOPeriodicSignal;
    using N = ZEVONoiseSignal;
    using S = ZEVOSweptSine;
    using G = ZEVOGenerator;

    const ZEVOSigGenToneControls& a = v.tones[0];
    const ZEVOSigGenToneControls& b = v.tones[1];
    add(Binding::check(a.onOff, p, "runningState", reader<G>(p, &G::runningState), writer<P>(p, &P::setRunningState)));
    add(Binding::slider(a.level, View::kLevelSteps, p, "signalAmplitude", reader<G>(p, &G::signalAmplitude),
                        writer<G>(p, &G::setSignalAmplitude)));
    add(Binding::slider(a.pan, View::kPanSteps, p, "panValue", reader<G>(p, &G::panValue),
                        writer<G>(p, &G::setPanValue)));
    // The empty writer makes this binding one-way. An edited frequency reaches the generator
    // through setPeriodicFrequency(), which limits it first; the second tone's field works the
    // same way.
    add(Binding::field(a.frequency, p, "fundamentalFrequency", reader<P>(p, &P::fundamentalFrequency), {}));
    add(Binding::choice(a.waveform, p, "signalType", reader<P>(p, &P::signalType), writer<P>(p, &P::setSignalType)));
    add(Binding::check(b.onOff, p, "runningState2", reader<P>(p, &P::runningState2),
                       writer<P>(p, &P::setRunningState2)));
    add(Binding::slider(b.level, View::kLevelSteps, p, "signalAmplitude2", reader<P>(p, &P::signalAmplitude2),
                        writer<P>(p, &P::setSignalAmplitude2)));
    add(Binding::slider(b.pan, View::kPanSteps, p, "panValue2", reader<P>(p, &P::panValue2),
                        writer<P>(p, &P::setPanValue2)));
    add(Binding::field(b.frequency, p, "fundamentalFrequency2", reader<P>(p, &P::fundamentalFrequency2), {}));
    add(Binding::choice(b.waveform, p, "signalType2", reader<P>(p, &P::signalType2), writer<P>(p, &P::setSignalType2)));
    // The dial and the field below share initialPhaseB, each through its own transformer, so the
    // generator keeps one phase while the two controls use different scales.
    add(Binding::slider(v.relativePhaseSlider, View::kPhaseSteps, p, "initialPhaseB", reader<P>(p, &P::initialPhaseB),
                        writer<P>(p, &P::setInitialPhaseB), ZEVOValueTransformers::kCircularSliderInvert));
    add(Binding::field(v.relativePhaseText, p, "initialPhaseB", reader<P>(p, &P::initialPhaseB),
                       writer<P>(p, &P::setInitialPhaseB), ZEVOValueTransformers::kThreeHundredSixtyToOne));

    add(Binding::check(v.sweepOnOff, s, "runningState", reader<G>(s, &G::runningState),
                       writer<G>(s, &G::setRunningState)));
    add(Binding::check(v.sweepRepeat, s, "sweepRepeat", reader<S>(s, &S::sweepRepeat),
                       writer<S>(s, &S::setSweepRepeat)));
    add(Binding::slider(v.sweepLevel, View::kLevelSteps, s, "signalAmplitude", reader<G>(s, &G::signalAmplitude),
                        writer<G>(s, &G::setSignalAmplitude)));
    add(Binding::slider(v.sweepPan, View::kPanSteps, s, "panValue", reader<G>(s, &G::panValue),
                        writer<G>(s, &G::setPanValue)));
    // These two bounds are also display only. setFrequencyBounds() passes an edited value through
    // Rules::sweepBound() before storing it.
    add(Binding::field(v.lowerSweepFrequency, s, "bottomFrequency", reader<S>(s, &S::bottomFrequency), {}));
    add(Binding::field(v.upperSweepFrequency, s, "topFrequency", reader<S>(s, &S::topFrequency), {}));
    add(Binding::choice(v.sweepType, s, "sweepType", reader<S>(s, &S::sweepType), writer<S>(s, &S::setSweepType)));
    add(Binding::choice(v.sweepSynthesisDomain, s, "sweepSynthesisDomain", reader<S>(s, &S::sweepSynthesisDomain),
                        writer<S>(s, &S::setSweepSynthesisDomain)));
    add(Binding::choice(v.sweepDirection, s, "sweepDirection", reader<S>(s, &S::sweepDirection),
                        writer<S>(s, &S::setSweepDirection)));
    add(Binding::check(v.sweepCosineOnOff, s, "runningStateCosine", reader<S>(s, &S::runningStateCosine),
                       writer<S>(s, &S::setRunningStateCosine)));
    add(Binding::slider(v.sweepCosineAmplitude, View::kLevelSteps, s, "signalAmplitudeCosine",
                        reader<S>(s, &S::signalAmplitudeCosine), writer<S>(s, &S::setSignalAmplitudeCosine)));
    add(Binding::slider(v.sweepCosinePan, View::kPanSteps, s, "panValueCosine", reader<S>(s, &S::panValueCosine),
                        writer<S>(s, &S::setPanValueCosine)));

    add(Binding::check(v.randomNoise.onOff, n, "runningState", reader<G>(n, &G::runningState),
                       writer<G>(n, &G::setRunningState)));
    add(Binding::slider(v.randomNoise.level, View::kLevelSteps, n, "signalAmplitude", reader<G>(n, &G::signalAmplitude),
                        writer<G>(n, &G::setSignalAmplitude)));
    add(Binding::slider(v.randomNoise.pan, View::kPanSteps, n, "panValue", reader<G>(n, &G::panValue),
                        writer<G>(n, &G::setPanValue)));
    add(Binding::choice(v.randomNoise.filter, n, "noiseType", reader<N>(n, &N::noiseType),
                        writer<N>(n, &N::setNoiseType)));
    add(Binding::check(v.mls.onOff, n, "runningStateMLS", reader<N>(n, &N::runningStateMLS),
                       writer<N>(n, &N::setRunningStateMLS)));
    add(Binding::slider(v.mls.level, View::kLevelSteps, n, "signalAmplitudeMLS", reader<N>(n, &N::signalAmplitudeMLS),
                        writer<N>(n, &N::setSignalAmplitudeMLS)));
    add(Binding::slider(v.mls.pan, View::kPanSteps, n, "panValueMLS", reader<N>(n, &N::panValueMLS),
                        writer<N>(n, &N::setPanValueMLS)));
    add(Binding::choice(v.mls.filter, n, "filterTypeMLS", reader<N>(n, &N::filterTypeMLS),
                        writer<N>(n, &N::setFilterTypeMLS)));
    add(Binding::check(v.pseudorandom.onOff, n, "runningStatePsRand", reader<N>(n, &N::runningStatePsRand),
                       writer<N>(n, &N::setRunningStatePsRand)));
    add(Binding::slider(v.pseudorandom.level, View::kLevelSteps, n, "signalAmplitudePsRand",
                        reader<N>(n, &N::signalAmplitudePsRand), writer<N>(n, &N::setSignalAmplitudePsRand)));
    add(Binding::slider(v.pseudorandom.pan, View::kPanSteps, n, "panValuePsRand", reader<N>(n, &N::panValuePsRand),
                        writer<N>(n, &N::setPanValuePsRand)));
    add(Binding::choice(v.pseudorandom.filter, n, "filterTypePsRand", reader<N>(n, &N::filterTypePsRand),
                        writer<N>(n, &N::setFilterTypePsRand)));
    showNoiseLengths();
    // The MLS length is stored as the popup's index. It has to be stored here, before the call,
    // because setNoiseParameters() writes only the pseudo-random length and would otherwise
    // rebuild the sequence with the old MLS one.
    connect(v.mls.length, &QComboBox::activated, this, [this, &n](int index) {
        n.setSequenceLengthMLS(index);
        setNoiseParameters(controlsView_->mls.length);
    });

    ZEVOAUGenerator& u = output_->auGenerator();
    auto title = Binding::title(v.playStopButton, u, "runningState", reader<G>(u, &G::runningState),
                                ZEVOValueTransformers::kBooleanToStartStop);
    // The plain pointer is taken before ownership moves into bindings_. It stays usable as long as
    // that binding is kept there, and iaPlayStopButtonPressed() refreshes the title through it.
    playTitle_ = title.get();
    add(std::move(title));

    // Actions, after the bindings so that a control's value is stored first.
    for (int tone = 0; tone < 2; ++tone) {
        const ZEVOSigGenToneControls& t = v.tones[static_cast<std::size_t>(tone)];
        // valueChanged also fires when code moves a slider, unlike the signals of the other tone
        // controls below. That is why placeToneSliders() blocks it.
        connect(t.coarse, &QSlider::valueChanged, this, [this, c = t.coarse] { setPeriodicFrequency(c); });
        connect(t.fine, &QSlider::valueChanged, this, [this, f = t.fine] { setPeriodicFrequency(f); });
        connect(t.frequency, &QDoubleSpinBox::editingFinished, this,
                [this, f = t.frequency] { setPeriodicFrequency(f); });
        // clicked comes only from the user. A binding or a restore that calls setChecked()
        // therefore does not restart the tone.
        connect(t.onOff, &QCheckBox::clicked, this, [this, o = t.onOff] { setSineTimePhase(o); });
        connect(t.waveform, &QButtonGroup::idClicked, this, [this, w = t.waveform] { setSineTimePhase(w); });
    }
    // The second tone is restarted once, when the dial is let go, and not for every position
    // passed while dragging.
    connect(v.relativePhaseSlider, &QDial::sliderReleased, this,
            [this] { setSineTimePhase(controlsView_->relativePhaseSlider); });
    connect(v.relativePhaseText, &QDoubleSpinBox::editingFinished, this,
            [this] { setSineTimePhase(controlsView_->relativePhaseText); });
    connect(v.lowerSweepFrequency, &QDoubleSpinBox::editingFinished, this,
            [this] { setFrequencyBounds(controlsView_->lowerSweepFrequency); });
    connect(v.upperSweepFrequency, &QDoubleSpinBox::editingFinished, this,
            [this] { setFrequencyBounds(controlsView_->upperSweepFrequency); });
    connect(v.sweepSynthesisDomain, &QButtonGroup::idClicked, this, [this] { setSweepSynthesisDomain(); });
    connect(v.sweepDurationText, &QDoubleSpinBox::editingFinished, this,
            [this] { setSweepDuration(controlsView_->sweepDurationText); });
    // activated is emitted for a user's choice, not for setCurrentIndex(), so showSweepDuration()
    // can set this popup without starting a conversion. The other popups here rely on the same
    // rule.
    connect(v.sweepDurationType, &QComboBox::activated, this,
            [this] { setSweepDuration(controlsView_->sweepDurationType); });
    connect(v.mls.onOff, &QCheckBox::clicked, this, [this] { setNoiseParameters(controlsView_->mls.onOff); });
    connect(v.pseudorandom.onOff, &QCheckBox::clicked, this,
            [this] { setNoiseParameters(controlsView_->pseudorandom.onOff); });
    connect(v.pseudorandom.length, &QComboBox::activated, this,
            [this] { setNoiseParameters(controlsView_->pseudorandom.length); });
    connect(v.auPopUp, &QComboBox::activated, this, [this] { iaAUPopUpButtonPressed(); });
    connect(v.showHideAUButton, &QPushButton::clicked, this, [this] { iaShowHideAUButtonPressed(); });
    connect(v.playStopButton, &QPushButton::clicked, this,
            [this] { iaPlayStopButtonPressed(controlsView_->playStopButton); });
    setSliderAltIncValues();
}

void ZEVOSigGenWinController::setSliderAltIncValues()
{
    // The alternate increments are the sliders' single steps: one position.
    View& v = *controlsView_;
    for (const ZEVOSigGenToneControls& t : v.tones) {
        t.level->setSingleStep(1);
        t.pan->setSingleStep(1);
        t.coarse->setSingleStep(1);
        t.fine->setSingleStep(1);
    }
    v.relativePhaseSlider->setSingleStep(1);
}

void ZEVOSigGenWinController::placeToneSliders(int tone, double frequency)
{
    const ZEVOSigGenToneControls& t = controlsView_->tones[static_cast<std::size_t>(tone)];
    // Without the blockers, moving the sliders would call setPeriodicFrequency(), which would
    // replace the exact frequency by the one computed from the rounded slider positions. Signals
    // resume when the method returns.
    const QSignalBlocker coarse(t.coarse);
    const QSignalBlocker fine(t.fine);
    // The coarse slider takes the nearest whole position and the fine one returns to zero. What
    // the rounding loses is not shown on the sliders; the generator keeps the exact frequency.
    t.coarse->setValue(
        static_cast<int>(std::lround(Rules::coarseForFrequency(frequency, sampleRate()) * View::kCoarseSteps)));
    t.fine->setValue(0);
}

// The sender selects both the tone and the path. A slider sets the frequency from the two slider
// positions, and the field sets it from the typed value and then moves the sliders. Either way the
// tone is restarted after its new frequency is stored.
void ZEVOSigGenWinController::setPeriodicFrequency(QObject* sender)
{
    ZEVOPeriodicSignal& p = output_->periodicSignal();
    const double fs = sampleRate();
    for (int tone = 0; tone < 2; ++tone) {
        const ZEVOSigGenToneControls& t = controlsView_->tones[static_cast<std::size_t>(tone)];
        if (sender == t.coarse || sender == t.fine) {
            // Both sliders are read whichever of them moved, since the frequency depends on the
            // pair.
            p.setFundamentalFrequency(
                Rules::sliderFrequency(t.coarse->value() / View::kCoarseSteps, t.fine->value() / View::kFineSteps, fs),
                tone);
            p.startGeneratorForSignal(tone);
            return;
        }
        if (sender == t.frequency) {
            const double value = Rules::limitedFieldFrequency(t.frequency->value(), fs);
            // The field is rewritten only when the limit changed the value. setValue() does not
            // emit editingFinished, so this does not call the method again.
            if (value != t.frequency->value())
                t.frequency->setValue(value);
            p.setFundamentalFrequency(value, tone);
            placeToneSliders(tone, value);
            p.startGeneratorForSignal(tone);
            return;
        }
    }
    // Reached when the sender is none of the tone controls: both tones get their sliders placed
    // from the generator's frequencies and are restarted.
    placeToneSliders(0, p.fundamentalFrequency());
    p.startGeneratorForSignal(0);
    placeToneSliders(1, p.fundamentalFrequency2());
    p.startGeneratorForSignal(1);
}

void ZEVOSigGenWinController::setSineTimePhase(QObject* sender)
{
    ZEVOPeriodicSignal& p = output_->periodicSignal();
    View& v = *controlsView_;
    if (sender == v.tones[0].onOff) {
        // Clicking a tone's switch restarts that tone. The relative phase belongs to the second
        // tone (initialPhaseB), so the dial and the phase field restart signal 1 and leave signal
        // 0 alone.
        p.startGeneratorForSignal(0);
    } else if (sender == v.tones[1].onOff || sender == v.relativePhaseSlider || sender == v.relativePhaseText) {
        p.startGeneratorForSignal(1);
    } else {
        for (int tone = 0; tone < 2; ++tone) {
            if (sender != v.tones[static_cast<std::size_t>(tone)].waveform)
                continue;
            // The generator already holds the new type here, because the waveform's binding was
            // made before this action was connected. If that order were reversed, the switch would
            // act on the previous waveform.
            switch (tone == 0 ? p.signalType() : p.signalType2()) {
            case ZEVOPeriodicSignal::Sine: p.switchSignalToSine(tone); break;
            case ZEVOPeriodicSignal::Rectangle: p.switchSignalToRect(tone); break;
            case ZEVOPeriodicSignal::Triangle: p.switchSignalToTriangle(tone); break;
            // A type other than the three named ones is handled as a sawtooth.
            default: p.switchSignalToSawtooth(tone); break;
            }
        }
    }
}

void ZEVOSigGenWinController::setFrequencyBounds(QObject* sender)
{
    ZEVOSweptSine& s = output_->sweptSine();
    View& v = *controlsView_;
    if (sender == v.lowerSweepFrequency)
        s.setBottomFrequency(Rules::sweepBound(v.lowerSweepFrequency->value(), sampleRate()));
    else if (sender == v.upperSweepFrequency)
        s.setTopFrequency(Rules::sweepBound(v.upperSweepFrequency->value(), sampleRate()));
    // In the time domain only the new bound is stored. In another domain the sequence is
    // constructed anew, after the bound is set, so that it uses the new value.
    if (s.sweepSynthesisDomain() != ZEVOSweptSine::TimeDomain)
        s.constructSequence();
}

void ZEVOSigGenWinController::setSweepSynthesisDomain()
{
    View& v = *controlsView_;
    const QAbstractButton* checked = v.sweepSynthesisDomain->checkedButton();
    // The choice is recognised by the button's visible text, so renaming or translating that
    // button would stop the widgets from being hidden. With no button checked they are all shown.
    const bool hide = checked && checked->text() == QStringLiteral("Frequency");
    v.sweepDirectionLabel->setHidden(hide);
    v.sweepDirectionBox->setHidden(hide);
    for (QWidget* w : v.cosineWidgets)
        w->setHidden(hide);
}

void ZEVOSigGenWinController::showSweepDuration()
{
    View& v = *controlsView_;
    const ZEVOSweptSine& s = output_->sweptSine();
    // Any type other than 0 is shown as unit 1, the plain sample count.
    const int unit = s.sweepDurationType() == 0 ? 0 : 1;
    v.sweepDurationType->setCurrentIndex(unit);
    // The format is set before the value, because a spin box rounds and clamps a value to the
    // decimals and range in force at that moment.
    v.setSweepDurationFormat(unit);
    // The generator keeps the duration in samples, and unit 0 shows it in seconds: 96000 samples
    // at a rate of 48000 appear as 2.
    v.sweepDurationText->setValue(unit == 0 ? s.sweepDuration() / sampleRate() : s.sweepDuration());
}

void ZEVOSigGenWinController::setSweepDuration(QObject* sender)
{
    View& v = *controlsView_;
    ZEVOSweptSine& s = output_->sweptSine();
    if (sender == v.sweepDurationText) {
        const auto samples =
            Rules::sweepSamples(v.sweepDurationText->value(), v.sweepDurationType->currentIndex(), sampleRate());
        // When the entry yields no sample count, the field goes back to the generator's duration
        // and the generator is left as it was.
        if (!samples) {
            showSweepDuration();
            return;
        }
        s.setSweepDuration(*samples);
        s.setCurrentSequence();
    } else if (sender == v.sweepDurationType) {
        const int unit = v.sweepDurationType->currentIndex();
        // The popup already shows the new unit while the generator still has the old one. If they
        // are equal, the same item was chosen again and there is nothing to convert.
        if (unit == s.sweepDurationType())
            return;
        // The field is read while it still holds the number in the old unit, so this must precede
        // the new format. Only the displayed number and the type change; the generator's sample
        // count is not set again from the converted value.
        const double shown = Rules::convertedDuration(v.sweepDurationText->value(), unit, sampleRate());
        v.setSweepDurationFormat(unit);
        v.sweepDurationText->setValue(shown);
        s.setSweepDurationType(unit);
        s.setCurrentSequence();
    }
}

void ZEVOSigGenWinController::showNoiseLengths()
{
    const ZEVONoiseSignal& n = output_->noiseSignal();
    ZEVOSigGenControlsView& v = *controlsView_;
    // The pseudo-random length is matched by its text: 8192 looks for an item reading "8192". If
    // there is none, the popup keeps its selection and the generator its length.
    const int length = v.pseudorandom.length->findText(QString::number(n.sequenceLengthPsRand()));
    if (length >= 0)
        v.pseudorandom.length->setCurrentIndex(length);
    // The MLS length is itself an index, limited to the popup's items. The popup must have at
    // least one, since std::clamp needs a lower bound that does not exceed the upper.
    v.mls.length->setCurrentIndex(std::clamp(n.sequenceLengthMLS(), 0, v.mls.length->count() - 1));
}

void ZEVOSigGenWinController::setNoiseParameters(QObject* sender)
{
    View& v = *controlsView_;
    ZEVONoiseSignal& n = output_->noiseSignal();
    if (sender == v.pseudorandom.length)
        n.setSequenceLengthPsRand(v.pseudorandom.length->currentText().toInt());
    // Only the sequence that the sender belongs to is rebuilt. A switch rebuilds it from the
    // length already stored, while the pseudo-random popup has just had its new length written
    // above.
    if (sender == v.mls.length || sender == v.mls.onOff)
        n.setCurrentSequenceMLS();
    else if (sender == v.pseudorandom.length || sender == v.pseudorandom.onOff)
        n.setCurrentSequencePsRand();
}

void ZEVOSigGenWinController::synchronizeForNewAUType()
{
    QComboBox* popup = controlsView_->auPopUp;
    ZEVOAUGenerator& u = output_->auGenerator();
    // The title is remembered across the rebuild because clear() drops the selection, and a unit's
    // index may differ in the new list.
    const QString selected = popup->currentText();
    popup->clear();
    popup->addItem(QString::fromLatin1(kNoUnit));
    const int count = u.getAUCompCount();
    // Item 0 is "None", so the component at index i becomes popup item i + 1. Other methods choose
    // units by title for this reason and use the index only to tell whether there is one.
    for (int i = 0; i < count; ++i)
        popup->addItem(QString::fromStdString(u.getAUCompNameAtIndex(i)));
    const int index = popup->findText(selected);
    // A unit that has gone falls back to "None". No activated signal follows, so this changes just
    // the popup, not the loaded unit or settings_.unitTitle.
    popup->setCurrentIndex(index >= 0 ? index : 0);
    controlsView_->playStopButton->setEnabled(true);
}

bool ZEVOSigGenWinController::selectGeneratorUnit(const std::string& title)
{
    // The text must match exactly. An unknown title returns false before anything is changed, and
    // "None" is found as item 0 and turns the unit off.
    const int index = controlsView_->auPopUp->findText(QString::fromStdString(title));
    if (index < 0)
        return false;
    controlsView_->auPopUp->setCurrentIndex(index);
    iaAUPopUpButtonPressed();
    return true;
}

void ZEVOSigGenWinController::iaAUPopUpButtonPressed()
{
    View& v = *controlsView_;
    ZEVOAUGenerator& u = output_->auGenerator();
    const std::string title = v.auPopUp->currentText().toStdString();
    // Stored by index, not by text, so that the settings hold their own "no unit" value whatever
    // item 0 reads.
    settings_.unitTitle = v.auPopUp->currentIndex() > 0 ? title : std::string(ZEVOSigGenSettings::kNoUnit);
    if (v.auPopUp->currentIndex() > 0) {
        const bool wasPlaying = v.playStopButton->isChecked();
        // The old unit is stopped through the button's own action before it is replaced. The popup
        // already shows the new unit here, but the generator still has the old one until
        // setAUWithCompName() below.
        if (wasPlaying) {
            v.playStopButton->setChecked(false);
            iaPlayStopButtonPressed(v.playStopButton);
        }
        u.setAUWithCompName(title);
        v.auInfoText->setPlainText(QString::fromStdString(u.getInfoString()));
        // If no instance results, the editor and the show button are left as they were; the
        // information text above is updated either way.
        if (tsl::LV2Instance* instance = u.currentAU()) {
            generatorEditor_->showCocoaViewForAU({instance});
            generatorEditor_->setWindowTitle(QStringLiteral("LV2 Generator: %1").arg(QString::fromStdString(title)));
            generatorEditor_->setName(generatorEditor_->windowTitle().toStdString());
            v.showHideAUButton->setEnabled(true);
            v.showHideAUButton->setChecked(true);
            // While this window is hidden, as it can be during loading, the editor is prepared but
            // not opened.
            if (isVisible())
                generatorEditor_->show();
        }
        if (wasPlaying) {
            // The timer's context already drops the call when the window is destroyed. The check
            // inside also covers a window that still exists but has no controls when the delay
            // ends.
            QPointer<ZEVOSigGenWinController> self(this);
            QTimer::singleShot(kUnitRestartDelayMs, this, [self] {
                if (!self || !self->controlsView_)
                    return;
                self->controlsView_->playStopButton->setChecked(true);
                self->iaPlayStopButtonPressed(self->controlsView_->playStopButton);
            });
        }
    } else {
        // The generator is switched off directly, because iaPlayStopButtonPressed() leaves it
        // alone while the popup is at item 0.
        if (u.runningState())
            u.setRunningState(false);
        generatorEditor_->close();
        v.showHideAUButton->setChecked(false);
        v.showHideAUButton->setEnabled(false);
        v.auInfoText->setPlainText(QString::fromLatin1(kNoUnitInfo));
    }
    markProjectChanged();
}

void ZEVOSigGenWinController::iaShowHideAUButtonPressed()
{
    if (controlsView_->showHideAUButton->isChecked())
        generatorEditor_->show();
    else
        generatorEditor_->close();
}

void ZEVOSigGenWinController::auWindowClosed()
{
    // setChecked() emits no clicked signal, so iaShowHideAUButtonPressed() does not run again for
    // an editor that is already closing. Without controls there is no button to update.
    if (controlsView_)
        controlsView_->showHideAUButton->setChecked(false);
}

void ZEVOSigGenWinController::iaPlayStopButtonPressed(QObject* sender)
{
    QPushButton* button = controlsView_->playStopButton;
    // A click has already flipped the checkable button by the time this runs. When the window
    // names itself as sender there was no click, so the button is flipped here; other callers set
    // it beforehand.
    if (sender == this)
        button->setChecked(!button->isChecked());
    // With "None" chosen, the button's state is not passed to the generator.
    if (controlsView_->auPopUp->currentIndex() != 0)
        output_->auGenerator().setRunningState(button->isChecked());
    // The generator reports no change of its switch: the title follows here.
    playTitle_->refresh();
    markProjectChanged();
}

void ZEVOSigGenWinController::setPanTypes(int panType)
{
    output_->setPanTypes(panType);
    markProjectChanged();
}

void ZEVOSigGenWinController::synchWithPreferences()
{
    // Going through setPanTypes() marks the project as changed each time, even if the preference
    // equals the pan type in use.
    setPanTypes(static_cast<int>(defaults().integerForKey(kPanTypeKey)));
}
