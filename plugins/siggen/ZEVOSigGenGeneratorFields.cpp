// What scripts read and set of the generators, as derived fields of the
// window's settings table: levels, pans and duty cycles in percent, tone
// B's phase in degrees, the MLS length as its order, enumerations as
// four-character codes. Each field finds its generator when it is called,
// as an opened project replaces the generators. A value out of range
// (not-a-number included) or an unknown code changes nothing and answers
// -1708 with the field's text. The generators report their changes to the
// controls bound to them; what no binding shows is shown here.

#include "ZEVOSigGenWinController.h"

#include "FieldTable.h"
#include "ZEVOAUGenerator.h"
#include "ZEVOFourCharCode.h"
#include "ZEVOMLSTables.h"
#include "ZEVOMasterOutput.h"
#include "ZEVONoiseSignal.h"
#include "ZEVOPeriodicSignal.h"
#include "ZEVOSigGenControlRules.h"
#include "ZEVOSigGenControlsView.h"
#include "ZEVOSweptSine.h"

#include <QComboBox>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <string>

namespace {

using W = ZEVOSigGenWinController;
using tsl::FieldScriptKind;
using tsl::FieldType;
using tsl::Value;
using Table = tsl::FieldTable<W>;

// In these tables the place of a code is the number it stands for, so the order must follow the
// generators' values: filter 0 is white and 1 is pink.
const std::vector<std::uint32_t> kFilters {ZEVOFourCharCode("Whit"), ZEVOFourCharCode("Pink")};
const std::vector<std::uint32_t> kWaveforms {ZEVOFourCharCode("pSin"), ZEVOFourCharCode("pRct"),
                                             ZEVOFourCharCode("pTri"), ZEVOFourCharCode("pSaw")};
const std::vector<std::uint32_t> kSweepTypes {ZEVOFourCharCode("LinS"), ZEVOFourCharCode("LogS")};
// Four codes for the four values from Up to DownThenUp; the range given to sweptSineDirection and
// this list have to change together.
const std::vector<std::uint32_t> kDirections {ZEVOFourCharCode("SwUp"), ZEVOFourCharCode("SwDn"),
                                              ZEVOFourCharCode("SwUD"), ZEVOFourCharCode("SwDU")};

std::string invalid(const std::string& what) { return "Invalid value for " + what + "."; }

// A 0 … 1 amplitude shown in percent.
tsl::Field<W>& level(tsl::Field<W>& f, const std::string& what)
{
    // The limits apply to the stored number and the scale to what is shown: a stored 0.25 reads as
    // 25. The what text is completed here, so "mls" gives "Invalid value for mls level."
    return f.within(0, 1).scaled(100).scriptedAs(FieldScriptKind::Real).invalidMessage(invalid(what + " level"));
}

// A −1 … 1 pan shown in percent.
tsl::Field<W>& pan(tsl::Field<W>& f, const std::string& what)
{
    // As for a level, the limits are in stored units: −0.5, halfway to the left, reads as −50.
    return f.within(-1, 1).scaled(100).scriptedAs(FieldScriptKind::Real).invalidMessage(invalid(what + " pan"));
}

// A filter read as white or pink, whatever else is stored.
template <class Target>
tsl::Field<W>& filter(typename Table::template Reached<Target>& on, const char* name, int (Target::*get)() const,
                      void (Target::*set)(int), const std::string& what)
{
    // The getter folds any number but 0 into 1, so the value read has a code in kFilters. The
    // setter passes on the number it gets, which within() holds to 0 or 1.
    return on
        .add(
            name, FieldType::Int32, [get](const Target& g) { return Value((g.*get)() == 0 ? 0LL : 1LL); },
            [set](Target& g, const Value& v) { (g.*set)(static_cast<int>(v.toInt())); })
        .within(0, 1)
        .codes(kFilters, {}, invalid(what + " filter"))
        .scriptedAs(FieldScriptKind::Code);
}

// A noise sequence's switch: the sequence is chosen before it plays.
tsl::Field<W>& sequenceSwitch(Table::Reached<ZEVONoiseSignal>& noise, const char* name,
                              bool (ZEVONoiseSignal::*get)() const, void (ZEVONoiseSignal::*set)(bool),
                              void (ZEVONoiseSignal::*choose)())
{
    // The setter chooses the sequence for off as well as on, as it does not look at the value
    // first. Both members are called on the same noise object, choose before set.
    return noise
        .add(
            name, FieldType::Bool, [get](const ZEVONoiseSignal& n) { return Value((n.*get)()); },
            [set, choose](ZEVONoiseSignal& n, const Value& v) {
                (n.*choose)();
                (n.*set)(v.toBool());
            })
        .scriptedAs(FieldScriptKind::Boolean);
}

// Takes the window because the limit follows its current sample rate, which fixed bounds could not
// do. Half the rate itself passes, so 24000 is accepted at 48000. Not-a-number fails both
// comparisons and is refused.
bool belowNyquist(const W& w, const Value& frequency)
{
    return frequency.toDouble() >= 0 && frequency.toDouble() <= w.sampleRate() / 2;
}

} // namespace

void ZEVOSigGenWinController::addMasterFields(Table& t)
{
    auto master =
        t.reaching<ZEVOMasterOutput>([](const W& w) -> ZEVOMasterOutput& { return w.output_->masterOutput(); });
    // Does not go through level(), which would add the word "level" to the message. Otherwise the
    // rules are the same: 0 … 1 stored, 0 … 100 shown.
    master
        .accessor("masterVolume", FieldType::Double, &ZEVOGenerator::signalAmplitude,
                  &ZEVOGenerator::setSignalAmplitude)
        .within(0, 1)
        .scaled(100)
        .scriptedAs(FieldScriptKind::Real)
        .invalidMessage(invalid("master volume"));
    // Read from the noise generator; set on every generator but the master.
    // The user's law is every new window's (and the preferences page's).
    t.derived(
         "panType", FieldType::Int32, [](const W& w) { return Value(w.output_->noiseSignal().panType()); },
         [](W& w, const Value& v) { w.setPanTypes(static_cast<int>(v.toInt())); })
        .within(ZEVOGenerator::kPanTypeSplit, ZEVOGenerator::kPanTypeBalance)
        .codes({ZEVOGenerator::kPanTypeSplitCode, ZEVOGenerator::kPanTypeBalanceCode}, {}, invalid("pan type"))
        .scriptedAs(FieldScriptKind::Code)
        .userDefault(kPanTypeKey);
}

// Tones A (0) and B (1).
void ZEVOSigGenWinController::addToneFields(Table& t)
{
    using P = ZEVOPeriodicSignal;
    auto tone = t.reaching<P>([](const W& w) -> P& { return w.output_->periodicSignal(); });
    // One pass for each tone: a picks between the two sets of members, and s is the index that the
    // calls shared by both tones take. Both must name the same tone, or a field would read one and
    // start the other.
    for (int s = 0; s < 2; ++s) {
        const bool a = s == 0;
        const std::string prefix = a ? "pA" : "pB";
        const std::string what = std::string("periodic signal ") + (a ? "A" : "B");
        // Captures s by value, since the field table keeps the handler after the loop variable is
        // gone.
        const auto start = [s](W& w) { w.output_->periodicSignal().startGeneratorForSignal(s); };
        // The accessor just stores the running state; the start handler is what passes the change
        // on to the signal. It is attached for both directions, as it does not look at the state.
        tone.accessor(prefix + "SignalOutput", FieldType::Bool, a ? &P::runningState : &P::runningState2,
                      a ? &P::setRunningState : &P::setRunningState2)
            .scriptedAs(FieldScriptKind::Boolean)
            .onChange(start);
        level(tone.accessor(prefix + "SignalLevel", FieldType::Double, a ? &P::signalAmplitude : &P::signalAmplitude2,
                            a ? &P::setSignalAmplitude : &P::setSignalAmplitude2),
              what);
        pan(tone.accessor(prefix + "SignalPan", FieldType::Double, a ? &P::panValue : &P::panValue2,
                          a ? &P::setPanValue : &P::setPanValue2),
            what);
        // Setting a waveform takes two steps, storing the type number and then switching the
        // signal with that tone's index. Doing just the first would change what the field reads
        // without calling the switch.
        tone.add(
                prefix + "SignalType", FieldType::Int32,
                [a](const P& p) { return Value(a ? p.signalType() : p.signalType2()); },
                [a, s](P& p, const Value& v) {
                    const auto type = static_cast<int>(v.toInt());
                    a ? p.setSignalType(type) : p.setSignalType2(type);
                    switch (type) {
                    case P::Sine: p.switchSignalToSine(s); break;
                    case P::Rectangle: p.switchSignalToRect(s); break;
                    case P::Triangle: p.switchSignalToTriangle(s); break;
                    // within() lets through nothing beyond Sawtooth, so this branch stands for
                    // that one value. A further waveform would need its own case, a code in
                    // kWaveforms and a wider range.
                    default: p.switchSignalToSawtooth(s); break;
                    }
                })
            .within(P::Sine, P::Sawtooth)
            .codes(kWaveforms, {}, invalid(what + " type"))
            .scriptedAs(FieldScriptKind::Code);
        // The upper limit moves with the device rate, so belowNyquist does the test in place of
        // within(). After a change setPeriodicFrequency takes over if the window has its controls;
        // otherwise the tone is started directly.
        tone.add(
                prefix + "SignalFrequency", FieldType::Double,
                [a](const P& p) { return Value(a ? p.fundamentalFrequency() : p.fundamentalFrequency2()); },
                [s](P& p, const Value& v) { p.setFundamentalFrequency(v.toDouble(), s); })
            .acceptingFromScripts(belowNyquist)
            .scriptedAs(FieldScriptKind::Real)
            .invalidMessage(invalid(what + " frequency"))
            .onChange([start](W& w) {
                // The sliders follow when there are any.
                if (w.controlsView_)
                    w.setPeriodicFrequency(&w);
                else
                    start(w);
            });
        // Stored as a fraction of the period, so 25 from a script is kept as 0.25. It can be set
        // whatever the waveform is, and unlike the frequency it has no change handler.
        tone.accessor(prefix + "SignalDutyCycle", FieldType::Double,
                      a ? &P::rectangularDutyCycle : &P::rectangularDutyCycle2,
                      a ? &P::setRectangularDutyCycle : &P::setRectangularDutyCycle2)
            .within(0, 1)
            .scaled(100)
            .scriptedAs(FieldScriptKind::Real)
            .invalidMessage(invalid(what + " duty cycle"));
    }
    // In periods, shown as −180° … 180°.
    tone.accessor("pBSignalPhase", FieldType::Double, &P::initialPhaseB, &P::setInitialPhaseB)
        .within(-0.5, 0.5)
        .scaled(360)
        .scriptedAs(FieldScriptKind::Real)
        .invalidMessage(invalid("periodic signal B relative phase"))
        .onChange([](W& w) { w.output_->periodicSignal().startGeneratorForSignal(1); });
}

// Random noise, the maximum-length sequence and the pseudo-random sequence.
void ZEVOSigGenWinController::addNoiseFields(Table& t)
{
    using N = ZEVONoiseSignal;
    // One ZEVONoiseSignal carries all three sources: the members without a suffix belong to random
    // noise, those ending in MLS and PsRand to the two sequences.
    auto noise = t.reaching<N>([](const W& w) -> N& { return w.output_->noiseSignal(); });
    // The controls may not exist, in which case the length is still set and there is just nothing
    // to show.
    const auto showLengths = [](W& w) {
        if (w.controlsView_)
            w.showNoiseLengths();
    };
    // A plain accessor and not sequenceSwitch, as random noise has no sequence to choose before it
    // plays.
    noise.accessor("randomNoiseOutput", FieldType::Bool, &N::runningState, &N::setRunningState)
        .scriptedAs(FieldScriptKind::Boolean);
    level(noise.accessor("randomNoiseLevel", FieldType::Double, &N::signalAmplitude, &N::setSignalAmplitude),
          "random noise");
    pan(noise.accessor("randomNoisePan", FieldType::Double, &N::panValue, &N::setPanValue), "random noise");
    filter<N>(noise, "randomNoiseFilter", &N::noiseType, &N::setNoiseType, "random noise");

    sequenceSwitch(noise, "mlsOutput", &N::runningStateMLS, &N::setRunningStateMLS, &N::setCurrentSequenceMLS);
    level(noise.accessor("mlsLevel", FieldType::Double, &N::signalAmplitudeMLS, &N::setSignalAmplitudeMLS), "mls");
    pan(noise.accessor("mlsPan", FieldType::Double, &N::panValueMLS, &N::setPanValueMLS), "mls");
    filter<N>(noise, "mlsFilter", &N::filterTypeMLS, &N::setFilterTypeMLS, "mls");
    // A selection 0 … 15 shown as the order 5 … 20.
    noise
        .add(
            "mlsLength", FieldType::Int32, [](const N& n) { return Value(n.sequenceLengthMLS()); },
            [](N& n, const Value& v) {
                // The value arrives with the offset taken off again: a script's 12 is stored as
                // selection 7, and 7 + 5 reads back as 12.
                n.setSequenceLengthMLS(static_cast<int>(v.toInt()));
                // Has to follow the new length: the call takes no argument, so it can go just by
                // what the object holds, and called earlier it would choose by the old length.
                n.setCurrentSequenceMLS();
            })
        .within(0, ZEVOMLSTables::kMaximumOrder - ZEVOMLSTables::kMinimumOrder)
        .scaled(1, ZEVOMLSTables::kMinimumOrder)
        .scriptedAs(FieldScriptKind::Integer)
        .invalidMessage(invalid("mls sequence order"))
        .onChange(showLengths);

    sequenceSwitch(noise, "pseudorandomOutput", &N::runningStatePsRand, &N::setRunningStatePsRand,
                   &N::setCurrentSequencePsRand);
    level(
        noise.accessor("pseudorandomLevel", FieldType::Double, &N::signalAmplitudePsRand, &N::setSignalAmplitudePsRand),
        "pseudorandom noise");
    pan(noise.accessor("pseudorandomPan", FieldType::Double, &N::panValuePsRand, &N::setPanValuePsRand),
        "pseudorandom noise");
    filter<N>(noise, "pseudorandomFilter", &N::filterTypePsRand, &N::setFilterTypePsRand, "pseudorandom noise");
    // One of the lengths the popup lists.
    noise
        .add(
            "pseudorandomLength", FieldType::Int32, [](const N& n) { return Value(n.sequenceLengthPsRand()); },
            [](N& n, const Value& v) {
                // Unlike the MLS selection this is the length itself in samples, not an index into
                // the popup.
                n.setSequenceLengthPsRand(static_cast<int>(v.toInt()));
                n.setCurrentSequencePsRand();
            })
        .accepting([](const Value& v) {
            // Searches the same array that fills the popup, so a length added there is accepted
            // here too. 1024 passes and 1025 is refused.
            const auto& lengths = ZEVOSigGenControlsView::kPseudorandomLengths;
            return std::find(lengths.begin(), lengths.end(), v.toInt()) != lengths.end();
        })
        .scriptedAs(FieldScriptKind::Integer)
        .invalidMessage("Invalid value for pseudorandom noise sequence length.  Use the 'available pseudorandom "
                        "sequence lengths property to obtain valid values.")
        .onChange(showLengths);
}

// The swept sine and its cosine.
void ZEVOSigGenWinController::addSweepFields(Table& t)
{
    using S = ZEVOSweptSine;
    namespace Rules = ZEVOSigGenControlRules;
    auto sweep = t.reaching<S>([](const W& w) -> S& { return w.output_->sweptSine(); });
    // No sequence is chosen here, unlike for the MLS and pseudo-random switches; for the swept
    // sine setSweepLength does that when the duration changes.
    sweep.accessor("sweptSineOutput", FieldType::Bool, &S::runningState, &S::setRunningState)
        .scriptedAs(FieldScriptKind::Boolean);
    sweep.accessor("sweptSineRepeat", FieldType::Bool, &S::sweepRepeat, &S::setSweepRepeat)
        .scriptedAs(FieldScriptKind::Boolean);
    level(sweep.accessor("sweptSineLevel", FieldType::Double, &S::signalAmplitude, &S::setSignalAmplitude),
          "swept sine");
    // Out-of-range limits are refused, not pulled in: at 48000 a script's 30000 is an error here,
    // where sweepBound would make it 24000. Each limit is tested on its own, without regard to the
    // other.
    sweep.accessor("sweptSineLower", FieldType::Double, &S::bottomFrequency, &S::setBottomFrequency)
        .acceptingFromScripts(belowNyquist)
        .scriptedAs(FieldScriptKind::Real)
        .invalidMessage(invalid("swept sine lower frequency"));
    sweep.accessor("sweptSineUpper", FieldType::Double, &S::topFrequency, &S::setTopFrequency)
        .acceptingFromScripts(belowNyquist)
        .scriptedAs(FieldScriptKind::Real)
        .invalidMessage(invalid("swept sine upper frequency"));
    pan(sweep.accessor("sweptSinePan", FieldType::Double, &S::panValue, &S::setPanValue), "swept sine");
    // Linear, or logarithmic for any other type stored.
    sweep
        .add(
            "sweptSineType", FieldType::Int32, [](const S& s) { return Value(s.sweepType() == 0 ? 0LL : 1LL); },
            [](S& s, const Value& v) { s.setSweepType(static_cast<int>(v.toInt())); })
        .within(0, 1)
        .codes(kSweepTypes, {}, invalid("swept sine type"))
        .scriptedAs(FieldScriptKind::Code);
    // Read as stored, without the folding that the sweep type gets, so the stored direction itself
    // must be one of the four with a code.
    sweep.accessor("sweptSineDirection", FieldType::Int32, &S::sweepDirection, &S::setSweepDirection)
        .within(S::Up, S::DownThenUp)
        .codes(kDirections, {}, invalid("swept sine direction"))
        .scriptedAs(FieldScriptKind::Code);
    // The duration in samples or in seconds of the device's rate; either
    // becomes the unit the duration field shows.
    t.derived(
         "sweptSineLengthSamples", FieldType::Double,
         [](const W& w) { return Value(static_cast<double>(w.output_->sweptSine().sweepDuration())); },
         [](W& w, const Value& v) { w.setSweepLength(*Rules::sweepSamples(v.toDouble(), 1, 1), 1); })
        .acceptingFromScripts(
            [](const W&, const Value& v) { return Rules::sweepSamples(v.toDouble(), 1, 1).has_value(); })
        .scriptedAs(FieldScriptKind::Real)
        .invalidMessage(invalid("swept sine samples"));
    // At 48000, 0.5 s is kept as 24000 samples. Fractions of a sample are cut off, so the seconds
    // read back can be slightly less than those set. The setter uses the optional without a test
    // of its own, so the acceptance test must make the same conversion with the same rate. The
    // samples field above passes 1 as the rate because unit 1 does not use it.
    t.derived(
         "sweptSineLengthSeconds", FieldType::Double,
         [](const W& w) { return Value(w.output_->sweptSine().sweepDuration() / w.sampleRate()); },
         [](W& w, const Value& v) { w.setSweepLength(*Rules::sweepSamples(v.toDouble(), 0, w.sampleRate()), 0); })
        .acceptingFromScripts(
            [](const W& w, const Value& v) { return Rules::sweepSamples(v.toDouble(), 0, w.sampleRate()).has_value(); })
        .scriptedAs(FieldScriptKind::Real)
        .invalidMessage(invalid("swept sine seconds"));
    // The cosine is part of the same ZEVOSweptSine but has a switch, level and pan of its own.
    // These fields go straight to it and do not ask whether its controls are hidden.
    sweep.accessor("sweptCosineOutput", FieldType::Bool, &S::runningStateCosine, &S::setRunningStateCosine)
        .scriptedAs(FieldScriptKind::Boolean);
    level(
        sweep.accessor("sweptCosineLevel", FieldType::Double, &S::signalAmplitudeCosine, &S::setSignalAmplitudeCosine),
        "swept cosine");
    pan(sweep.accessor("sweptCosinePan", FieldType::Double, &S::panValueCosine, &S::setPanValueCosine), "swept cosine");
}

// The LV2 generator unit: its switch is the play button's, so it needs the
// controls and a chosen unit to start.
void ZEVOSigGenWinController::addUnitFields(Table& t)
{
    using U = ZEVOAUGenerator;
    // Reading and setting take different paths: the state comes from the generator, while a change
    // goes through the play button and its action.
    t.derived(
         "auGeneratorOutput", FieldType::Bool, [](const W& w) { return Value(w.output_->auGenerator().isOn()); },
         [](W& w, const Value& v) {
             // setChecked does not emit clicked(), so the action is called by hand. The state is
             // set first, as a mouse click on a checkable button would also have changed it by
             // then.
             w.controlsView_->playStopButton->setChecked(v.toBool());
             w.iaPlayStopButtonPressed(w.controlsView_->playStopButton);
         })
        .acceptingFromScripts([](const W& w, const Value& on) {
            // Without controls even switching off is refused, which keeps the setter from using a
            // null view. Switching on also needs a popup index above 0, so the first entry and an
            // empty popup (index −1) do not count as a unit.
            return w.controlsView_ && (!on.toBool() || w.controlsView_->auPopUp->currentIndex() > 0);
        })
        .scriptedAs(FieldScriptKind::Boolean)
        .invalidMessage(invalid("AU generator output"));
    // Level and pan go directly to the generator, so unlike the switch they need neither the
    // controls nor a chosen unit.
    auto unit = t.reaching<U>([](const W& w) -> U& { return w.output_->auGenerator(); });
    level(unit.accessor("auGeneratorLevel", FieldType::Double, &U::signalAmplitude, &U::setSignalAmplitude),
          "AU generator");
    pan(unit.accessor("auGeneratorPan", FieldType::Double, &U::panValue, &U::setPanValue), "AU generator");
}

// Shared by the samples and seconds fields. The duration is in samples whichever unit is given;
// the unit just records how to show it, 0 for seconds and 1 for samples.
void ZEVOSigGenWinController::setSweepLength(std::int32_t samples, int unit)
{
    ZEVOSweptSine& sweep = output_->sweptSine();
    sweep.setSweepDuration(samples);
    sweep.setSweepDurationType(unit);
    // Comes after both setters, since it takes no argument and has to find the new duration
    // already in place.
    sweep.setCurrentSequence();
    // The generator is complete by now, so the field can be redrawn from it; without controls
    // there is nothing to redraw.
    if (controlsView_)
        showSweepDuration();
}
