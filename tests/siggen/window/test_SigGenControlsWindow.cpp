// The signal generator window's generator controls on the loopback: the
// bindings both ways, the slider and field arithmetic, the sweep and noise
// actions, the script properties with their refusals, the generator unit,
// the window counter, hiding, and the pan-law page reaching open windows.

#include "SigGenWindowFixture.h"

#include "ArchiveClassRegistry.h"
#include "LV2Instance.h"
#include "ReadabilityCheck.h"
#include "ScriptCommand.h"
#include "ScriptProperties.h"
#include "ShellCommand.h"
#include "TempDir.h"
#include "UserDefaults.h"
#include "ZEVOAUGenerator.h"
#include "ZEVOMasterOutput.h"
#include "ZEVONoiseSignal.h"
#include "ZEVOPeriodicSignal.h"
#include "ZEVOSigGenControlsView.h"
#include "ZEVOSigGenPrefsPane.h"
#include "ZEVOSweptSine.h"
#include "ZVOAUProcessingViewController.h"
#include "ZVOAUViewController.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using namespace tsl::test;
using namespace sigtest;

namespace {

using View = ZEVOSigGenControlsView;

// The parameter is a reference to an array of exactly five chars, so a literal must have four
// characters plus its terminating zero. A code of another length does not compile.
std::int64_t code(const char (&c)[5]) { return ZEVOFourCharCode(c); }

// Edits a spin box as a user does: a typed value, then the end of editing.
void type(QDoubleSpinBox* field, double value)
{
    // setValue() clamps to the field's range and rounds to its decimals, as typing does, but it
    // does not emit editingFinished. That is why the signal is raised by hand afterwards, with the
    // value already in place.
    field->setValue(value);
    emit field->editingFinished();
}

// Gives the tests short names for the window's controls and its sample rate. Both are asked of the
// window at each call, so neither is cached here.
class SigGenControls : public SigGenWindowFixture {
protected:
    View& controls() { return *window->controlsView(); }
    double fs() { return window->sampleRate(); }
};

} // namespace

TEST_F(SigGenControls, SlidersAndFieldsKeepToneFrequenciesInStep)
{
    // The expected frequencies below are fractions of the rate, so a rate of zero would make the
    // comparisons meaningless and the division further down invalid.
    ASSERT_GT(fs(), 0);
    ZEVOPeriodicSignal& tone = window->output().periodicSignal();
    const ZEVOSigGenToneControls& a = controls().tones[0];
    // The two sliders add up: fine at its full travel plus coarse at 9.9 of its units gives half
    // the sample rate. The result is checked after both moves, as one slider alone does not reach
    // it.
    a.fine->setValue(static_cast<int>(View::kFineSteps));
    a.coarse->setValue(static_cast<int>(9.9 * View::kCoarseSteps));
    EXPECT_DOUBLE_EQ(tone.fundamentalFrequency(), fs() / 2);
    EXPECT_DOUBLE_EQ(a.frequency->value(), fs() / 2) << "the field follows the tone";

    // A value 6000 Hz above half the rate is pulled back to that limit in the field as well as in
    // the tone. The coarse slider then stands at 990 and the fine one at 0, so the position
    // derived from a typed limit differs from the one that reached the same frequency by hand.
    type(a.frequency, fs() / 2 + 6000);
    EXPECT_DOUBLE_EQ(a.frequency->value(), fs() / 2);
    EXPECT_DOUBLE_EQ(tone.fundamentalFrequency(), fs() / 2);
    EXPECT_EQ(a.coarse->value(), 990);
    EXPECT_EQ(a.fine->value(), 0);

    const ZEVOSigGenToneControls& b = controls().tones[1];
    // The typed frequency goes to the tone as it is, and the slider takes the nearest step. At 48
    // kHz, 20 * 997 / 48000 is about 0.415, times kCoarseSteps and rounded. If the slider's move
    // fed back into the tone, 997 would become the frequency of that step.
    type(b.frequency, 997);
    EXPECT_DOUBLE_EQ(tone.fundamentalFrequency2(), 997) << "the exact field value, not the slider's step";
    EXPECT_EQ(b.coarse->value(), static_cast<int>(std::lround(20.0 * 997 / fs() * View::kCoarseSteps)));
}

TEST_F(SigGenControls, ControlsFollowTheGeneratorsAndEditThem)
{
    ZEVOPeriodicSignal& tone = window->output().periodicSignal();
    const ZEVOSigGenToneControls& a = controls().tones[0];
    // Level sliders count in thousandths of the amplitude: 0.25 is position 250, and position 800
    // is 0.8. The first half changes the generator and reads the control, the second goes the
    // other way.
    tone.setSignalAmplitude(0.25);
    EXPECT_EQ(a.level->value(), 250);
    a.level->setValue(800);
    EXPECT_DOUBLE_EQ(tone.signalAmplitude(), 0.8);
    // Pan runs from -1 to 1 on the generator and is scaled by 500 on the slider, so full left is
    // -500.
    tone.setPanValue(-1);
    EXPECT_EQ(a.pan->value(), -500);

    // Tone B's phase: the dial is turned half a turn, the field in degrees.
    tone.setInitialPhaseB(0.25);
    EXPECT_EQ(controls().relativePhaseSlider->value(), -250);
    EXPECT_DOUBLE_EQ(controls().relativePhaseText->value(), 90);
    type(controls().relativePhaseText, 45);
    EXPECT_NEAR(tone.initialPhaseB(), 0.125, 1e-7);

    // The button group's ids are the waveform constants themselves, so a waveform can be looked up
    // by its enum value. click() goes through the same signals as a mouse click.
    controls().tones[1].waveform->button(ZEVOPeriodicSignal::Sawtooth)->click();
    EXPECT_EQ(tone.signalType2(), ZEVOPeriodicSignal::Sawtooth);
    // Switching a noise on sets that generator's running state but does not start the window's
    // playback, so the play button still reads "Start".
    controls().mls.onOff->click();
    EXPECT_TRUE(window->output().noiseSignal().runningStateMLS());
    EXPECT_EQ(controls().playStopButton->text(), "Start");
}

TEST_F(SigGenControls, SweepBoundsDomainAndDurationUnit)
{
    ASSERT_EQ(fs(), 48000) << "the cases are for the loopback's 48 kHz";
    ZEVOSweptSine& sweep = window->output().sweptSine();
    // Sweep bounds are held to the range from 0 to half the rate: -5 becomes 0 and 30000 becomes
    // 24000. A typed value outside the range is corrected here, whereas the script properties
    // refuse it.
    type(controls().lowerSweepFrequency, -5);
    EXPECT_DOUBLE_EQ(sweep.bottomFrequency(), 0);
    type(controls().upperSweepFrequency, 30000);
    EXPECT_DOUBLE_EQ(sweep.topFrequency(), 24000);

    // setCurrentIndex() does not emit activated, which Qt reserves for a user's choice. The tests
    // therefore set the index first and then emit the signal themselves.
    controls().sweepDurationType->setCurrentIndex(0);
    emit controls().sweepDurationType->activated(0);
    type(controls().sweepDurationText, 1.5);
    // The sweep stores its duration in samples whichever unit is displayed: 1.5 s * 48000 = 72000.
    EXPECT_EQ(sweep.sweepDuration(), 72000);
    // Changing the unit restates the same duration and must not alter it. The field shows 72000
    // without decimals in samples, and 1.500 when seconds are chosen again.
    controls().sweepDurationType->setCurrentIndex(1);
    emit controls().sweepDurationType->activated(1);
    EXPECT_DOUBLE_EQ(controls().sweepDurationText->value(), 72000);
    EXPECT_EQ(controls().sweepDurationText->decimals(), 0);
    EXPECT_EQ(sweep.sweepDurationType(), 1);
    controls().sweepDurationType->setCurrentIndex(0);
    emit controls().sweepDurationType->activated(0);
    EXPECT_EQ(controls().sweepDurationText->text(), "1.500");

    // The second domain has no use for the direction and cosine controls, so they are hidden.
    // isHidden() is asked rather than isVisible(), because isVisible() is also false when a parent
    // or the tab page is not showing.
    controls().sweepSynthesisDomain->button(1)->click();
    EXPECT_EQ(sweep.sweepSynthesisDomain(), 1);
    EXPECT_TRUE(controls().sweepDirectionBox->isHidden());
    for (QWidget* w : controls().cosineWidgets)
        EXPECT_TRUE(w->isHidden());
    EXPECT_EQ(sweep.currentLength(), 72000) << "the frequency-domain period is built";
    // Going back to the first domain must undo the hiding, otherwise the controls would be lost
    // until the window is rebuilt.
    controls().sweepSynthesisDomain->button(0)->click();
    EXPECT_FALSE(controls().sweepDirectionLabel->isHidden());
    EXPECT_FALSE(controls().cosineWidgets[0]->isHidden());
}

// Each level and pan slider shows where it stands, in the label beside it.
TEST_F(SigGenControls, LevelAndPanSlidersShowTheirValues)
{
    // Collects the text of the labels found under the slider's parent widget, since the value
    // label has no accessor here. It follows that a slider and its label must stay under a common
    // parent for this test to find the text.
    const auto shown = [](QSlider* slider) {
        QStringList texts;
        for (QLabel* label : slider->parentWidget()->findChildren<QLabel*>())
            texts << label->text();
        return texts;
    };
    struct Case {
        QSlider* slider;
        int position;
        QString text;
    };
    // Levels are 20 * log10(position / 1000): 500 gives -6.02, shown as -6.0, and 100 gives -20.0.
    // Zero has no logarithm and is shown as minus infinity. Pans are percentages of 500, so -250
    // is L 50 and 100 is R 20, with C for the centre.
    const Case cases[] = {
        {controls().tones[0].level, 500, QStringLiteral("-6.0 dB")},
        {controls().tones[0].level, 1000, QStringLiteral("0.0 dB")},
        {controls().tones[0].level, 0, QStringLiteral("-\u221E dB")},
        {controls().tones[0].pan, -250, QStringLiteral("L 50")},
        {controls().tones[0].pan, 0, QStringLiteral("C")},
        {controls().tones[1].pan, 500, QStringLiteral("R 100")},
        {controls().sweepLevel, 100, QStringLiteral("-20.0 dB")},
        {controls().sweepCosinePan, -500, QStringLiteral("L 100")},
        {controls().randomNoise.level, 250, QStringLiteral("-12.0 dB")},
        {controls().mls.pan, 100, QStringLiteral("R 20")},
    };
    // Rows for the same slider use differing positions, because Qt emits no valueChanged when a
    // slider is set to the value it already has. The failure text lists the labels that were
    // found.
    for (const Case& c : cases) {
        c.slider->setValue(c.position);
        EXPECT_TRUE(shown(c.slider).contains(c.text))
            << c.text.toStdString() << " in " << shown(c.slider).join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(SigGenControls, NoisePopupsRebuildTheirSequences)
{
    ZEVONoiseSignal& noise = window->output().noiseSignal();
    QComboBox* lengths = controls().pseudorandom.length;
    // The two popups are read differently: the pseudorandom one holds the length as its text,
    // while the MLS one stores its index as the generator's selection.
    EXPECT_EQ(lengths->currentText().toInt(), noise.sequenceLengthPsRand()) << "a new window shows its generator's";
    EXPECT_EQ(controls().mls.length->currentIndex(), noise.sequenceLengthMLS());
    // findText() returns -1 when the entry is missing, and setting that index would clear the
    // popup. The assertion stops the test before that.
    const int index = lengths->findText("2048");
    ASSERT_GE(index, 0);
    lengths->setCurrentIndex(index);
    emit lengths->activated(index);
    // The first value is the length asked for and the second the length of the sequence in use.
    // Both must be 2048, which shows that the choice led to a rebuild and was not merely stored.
    EXPECT_EQ(noise.sequenceLengthPsRand(), 2048);
    EXPECT_EQ(noise.currentLengthPsRand(), 2048);
    controls().mls.length->setCurrentIndex(15);
    emit controls().mls.length->activated(15);
    EXPECT_EQ(noise.sequenceLengthMLS(), 15);
}

TEST_F(SigGenControls, ScriptPropertiesScaleTakeTheirLimitsAndRefuseTheRest)
{
    // The limits and lengths in the table are worked out for 48 kHz: the highest frequency is
    // 24000 Hz, and 2 s is 96000 samples.
    ASSERT_EQ(fs(), 48000);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* property;
        tsl::Value value;
        const char* error; // nullptr: accepted
        // The value read back afterwards. For a refused row this is the value that stood before,
        // so a refusal that still changes the property fails.
        tsl::Value after;
    };
    // The rows run in order on one window and build on each other: a refused row expects what the
    // last accepted row for that property left, or the window's initial value if there was none,
    // such as 1000 Hz for tone B. Moving or removing a row can change what later ones expect. NaN
    // gets its own rows because it compares false with both limits, so a check for values outside
    // the range would let it pass.
    const Case cases[] = {
        {"masterVolume", 100.0, nullptr, 100.0},
        {"masterVolume", 100.5, "Invalid value for master volume.", 100.0},
        {"masterVolume", nan, "Invalid value for master volume.", 100.0},
        {"pASignalLevel", 50.0, nullptr, 50.0},
        {"pASignalLevel", -1.0, "Invalid value for periodic signal A level.", 50.0},
        {"pASignalPan", -100.0, nullptr, -100.0},
        {"pASignalPan", 101.0, "Invalid value for periodic signal A pan.", -100.0},
        {"pASignalType", code("pRct"), nullptr, code("pRct")},
        {"pASignalType", code("pXyz"), "Invalid value for periodic signal A type.", code("pRct")},
        {"pASignalFrequency", 24000.0, nullptr, 24000.0},
        {"pASignalFrequency", 24000.5, "Invalid value for periodic signal A frequency.", 24000.0},
        {"pASignalFrequency", inf, "Invalid value for periodic signal A frequency.", 24000.0},
        {"pASignalDutyCycle", 25.0, nullptr, 25.0},
        {"pBSignalLevel", 100.0, nullptr, 100.0},
        {"pBSignalFrequency", -1.0, "Invalid value for periodic signal B frequency.", 1000.0},
        {"pBSignalDutyCycle", 200.0, "Invalid value for periodic signal B duty cycle.", 50.0},
        {"pBSignalPhase", -180.0, nullptr, -180.0},
        {"pBSignalPhase", 180.5, "Invalid value for periodic signal B relative phase.", -180.0},
        {"pBSignalType", code("pTri"), nullptr, code("pTri")},
        {"randomNoiseFilter", code("Pink"), nullptr, code("Pink")},
        {"randomNoiseFilter", code("Blue"), "Invalid value for random noise filter.", code("Pink")},
        {"randomNoisePan", -nan, "Invalid value for random noise pan.", 0.0},
        {"mlsLength", 20, nullptr, 20},
        {"mlsLength", 4, "Invalid value for mls sequence order.", 20},
        {"mlsLength", 21, "Invalid value for mls sequence order.", 20},
        {"mlsFilter", code("Pink"), nullptr, code("Pink")},
        {"pseudorandomLength", 2048, nullptr, 2048},
        {"pseudorandomLength", 2047,
         "Invalid value for pseudorandom noise sequence length.  Use the 'available pseudorandom sequence lengths "
         "property to obtain valid values.",
         2048},
        {"sweptSineLower", 20.0, nullptr, 20.0},
        {"sweptSineUpper", 20000.0, nullptr, 20000.0},
        {"sweptSineUpper", 24001.0, "Invalid value for swept sine upper frequency.", 20000.0},
        {"sweptSineType", code("LinS"), nullptr, code("LinS")},
        {"sweptSineType", code("SwUp"), "Invalid value for swept sine type.", code("LinS")},
        {"sweptSineDirection", code("SwDU"), nullptr, code("SwDU")},
        {"sweptSineDirection", code("LogS"), "Invalid value for swept sine direction.", code("SwDU")},
        {"sweptSineLengthSamples", 4800.0, nullptr, 4800.0},
        {"sweptSineLengthSamples", -1.0, "Invalid value for swept sine samples.", 4800.0},
        {"sweptSineLengthSamples", 1094861636.0, "Invalid value for swept sine samples.", 4800.0},
        {"sweptSineLengthSamples", 1e308, "Invalid value for swept sine samples.", 4800.0},
        {"sweptSineLengthSeconds", 2.0, nullptr, 2.0},
        // 1e6 s at 48 kHz is beyond what the sweep's length holds.
        {"sweptSineLengthSeconds", 1e6, "Invalid value for swept sine seconds.", 2.0},
        {"sweptSineLengthSeconds", nan, "Invalid value for swept sine seconds.", 2.0},
        {"sweptCosineLevel", 101.0, "Invalid value for swept cosine level.", 10.0},
        {"sweptCosinePan", 100.0, nullptr, 100.0},
        {"auGeneratorLevel", 30.0, nullptr, 30.0},
        {"auGeneratorPan", -101.0, "Invalid value for AU generator pan.", 0.0},
        {"auGeneratorUnit", "No such unit", "Invalid value for AU generator unit.", "None"},
        {"panType", code("PanX"), "Invalid value for pan type.", code("PanL")},
    };
    for (const Case& c : cases) {
        const Answer answer = setProperty(*window, c.property, c.value);
        // A refusal must carry both the error number and the exact message, as scripts see both.
        // The property is read back in either case.
        if (c.error) {
            EXPECT_EQ(answer.error, -1708) << c.property;
            EXPECT_EQ(answer.message, c.error) << c.property;
        } else {
            EXPECT_EQ(answer.error, 0) << c.property << ": " << answer.message;
        }
        const tsl::Value after = getProperty(*window, c.property);
        // Numbers are compared with a small tolerance, since scaling between a script's
        // percentages and the generator's fractions can round. Other values must match exactly.
        if (c.after.isNumber())
            EXPECT_NEAR(after.toDouble(), c.after.toDouble(), 1e-9) << c.property;
        else
            EXPECT_EQ(after, c.after) << c.property;
    }
    // Scripts give the sequence order, whereas the generator and its popup hold the selection, so
    // the two numbers differ for the same sequence.
    EXPECT_EQ(window->output().noiseSignal().sequenceLengthMLS(), 15) << "order 20 stores selection 15";
    EXPECT_EQ(controls().mls.length->currentIndex(), 15);
    EXPECT_EQ(controls().pseudorandom.length->currentText(), "2048");
    // The last accepted length was 2 s, so 2 * 48000 = 96000 samples replace the 4800 set earlier,
    // and the unit popup has followed to seconds. The refused values after it left no trace.
    EXPECT_EQ(window->output().sweptSine().sweepDuration(), 96000);
    EXPECT_EQ(controls().sweepDurationType->currentIndex(), 0);
    EXPECT_EQ(controls().tones[0].coarse->value(), 990) << "a scripted frequency moves the sliders";

    const tsl::Value lengths = getProperty(*window, "availablePseudorandomLengths");
    // array() gives null when the value is not an array, so this is checked before the pointer is
    // used.
    ASSERT_NE(lengths.array(), nullptr);
    EXPECT_EQ(lengths.array()->size(), View::kPseudorandomLengths.size());
    EXPECT_NE(std::find(lengths.array()->begin(), lengths.array()->end(), tsl::Value(2048)), lengths.array()->end());
    const tsl::Value units = getProperty(*window, "availableGeneratorUnits");
    ASSERT_NE(units.array(), nullptr);
    EXPECT_EQ(units.array()->front(), tsl::Value("None"));
}

TEST_F(SigGenControls, ScriptedPanTypeReachesEveryGeneratorButTheMaster)
{
    ZEVOSigGenOutput& out = window->output();
    EXPECT_EQ(setProperty(*window, "panType", code("PanS")).error, 0);
    // The generators are reached through their common base class, which carries the pan type. One
    // script property has to set all four, or sources in the same window would pan by different
    // laws.
    for (ZEVOGenerator* g : std::initializer_list<ZEVOGenerator*> {&out.noiseSignal(), &out.periodicSignal(),
                                                                   &out.sweptSine(), &out.auGenerator()})
        EXPECT_EQ(g->panType(), ZEVOGenerator::kPanTypeSplit);
    EXPECT_EQ(getProperty(*window, "panType"), tsl::Value(code("PanS")));
    // The code PanL stands for the balance law in the generators. Setting it after PanS shows that
    // the property can be changed back and forth.
    EXPECT_EQ(setProperty(*window, "panType", code("PanL")).error, 0);
    EXPECT_EQ(out.sweptSine().panType(), ZEVOGenerator::kPanTypeBalance);
}

TEST_F(SigGenControls, OutputSideOfTheDeviceProperties)
{
    const tsl::Value none;
    const tsl::ScriptPropertyDefinition* devices = window->scriptProperties().property("availableDevices");
    ASSERT_NE(devices, nullptr);
    // The argument false picks the output side, the same flag that chooses output channels from
    // the loopback below.
    EXPECT_EQ(devices->get().evaluatedObjects().size(), window->numAudioDevices(false));
    const tsl::ScriptPropertyDefinition* channels = window->scriptProperties().property("selectedChannels");
    ASSERT_NE(channels, nullptr);
    ZEVODeviceChannel* second = loop->getChannelAtIndex(1, false);
    ZEVODeviceChannel* first = loop->getChannelAtIndex(0, false);
    // The channels are given in reverse of their device order, so the test tells an assignment
    // that keeps the script's order from one that merely selects the same two channels.
    channels->set(tsl::ScriptParameter(std::vector<tsl::ScriptParameter> {second, first}));
    EXPECT_EQ(window->output().outputChannel(0), second);
    EXPECT_EQ(window->output().outputChannel(1), first);
    // Reading the property must return the channels in the order they were assigned, with the
    // device's second channel first.
    const std::vector<tsl::ScriptableObject*> listed = channels->get().evaluatedObjects();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0], second);
}

TEST_F(SigGenControls, NewWindowsCountAndNamedOnesDoNot)
{
    // The counter is shared by the windows of the process and may already have moved, so the names
    // are checked relative to its present value.
    const long first = ZEVOSigGenWinController::windowCounter();
    std::vector<std::unique_ptr<ZEVOSigGenWinController>> made;
    for (int i = 0; i < 3; ++i)
        made.push_back(std::make_unique<ZEVOSigGenWinController>());
    // If the counter stood at 4, the three windows would be numbered 4, 5 and 6 and the counter
    // would end at 7. The windows are kept alive in the vector so their names can be read after
    // all three exist.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(made[static_cast<std::size_t>(i)]->moduleName(), "Signal Generator ASc" + std::to_string(first + i));
    ZEVOSigGenWinController named("Bench tone");
    EXPECT_EQ(named.moduleName(), "Bench tone");
    // Still first + 3: the window given a name of its own took no number.
    EXPECT_EQ(ZEVOSigGenWinController::windowCounter(), first + 3);
}

TEST_F(SigGenControls, PanLawPageReachesEveryOpenWindow)
{
    auto other = std::make_unique<ZEVOSigGenWinController>("Generator 2");
    // Registers a second window beside the fixture's own, so that the page has more than one to
    // reach.
    delegate.add(other.get());
    other->showWindow(nullptr);
    auto pane = ZVOPreferencesPane::load<ZEVOSigGenPrefsPane>();
    EXPECT_EQ(pane->minSize(), QSize(209, 75));
    // Exactly one of the two buttons must be checked, whichever law the stored default selects.
    EXPECT_TRUE(pane->panTypeLevel()->isChecked() != pane->panTypeLinear()->isChecked());
    pane->panTypeLinear()->click();
    EXPECT_FALSE(pane->panTypeLevel()->isChecked());
    // The linear law is stored as 0, the level law as 1. The stored default is checked as well as
    // the open windows, since both have to change with the click.
    EXPECT_EQ(tsl::UserDefaults::standard().integerForKey(ZEVOSigGenWinController::kPanTypeKey), 0);
    for (ZEVOSigGenWinController* w : {window.get(), other.get()}) {
        EXPECT_EQ(w->output().periodicSignal().panType(), 0);
        // The master is compared with a newly made one rather than a fixed number, so the check
        // holds whatever law a master starts with.
        EXPECT_EQ(w->output().masterOutput().panType(), ZEVOMasterOutput().panType()) << "the master keeps its law";
    }
    pane->panTypeLevel()->click();
    EXPECT_EQ(other->output().noiseSignal().panType(), 1);
    QWidget* page = pane->preferencesView();
    // The page is checked at the smallest size it claims to support, where clipped or overlapping
    // text would show first.
    page->setFixedSize(pane->minSize());
    for (const auto& problem : readabilityProblemsWhenShown(page))
        ADD_FAILURE() << "pan-law page: " << problem;
    // Closes the second window through the delegate that knows it, while the object still exists.
    // The unique_ptr destroys it only at the end of the test.
    other->closeModule(&delegate);
}

TEST_F(SigGenControls, ChoosingAUnitWhilePlayingRestartsItAndHidingKeepsItsEditor)
{
    QComboBox* units = controls().auPopUp;
    // The first entry is "None", so a popup with fewer than two entries offers no unit to choose.
    if (units->count() < 2)
        GTEST_SKIP() << "no LV2 generator is installed";
    ZEVOAUGenerator& unit = window->output().auGenerator();
    units->setCurrentIndex(1);
    emit units->activated(1);
    ASSERT_NE(unit.currentAU(), nullptr) << unit.lastErrorMessage();
    // Choosing a unit also opens its editor and checks the show/hide button, without a separate
    // click.
    EXPECT_TRUE(controls().showHideAUButton->isChecked());
    EXPECT_TRUE(window->auViewController()->isVisible());
    EXPECT_EQ(window->auViewController()->windowTitle(), "LV2 Generator: " + units->itemText(1));
    EXPECT_EQ(getProperty(*window, "auGeneratorUnit"), tsl::Value(units->itemText(1).toStdString()));

    window->iaPlayStopButtonPressed(window.get());
    EXPECT_TRUE(unit.runningState());
    EXPECT_EQ(controls().playStopButton->text(), "Stop");
    // Replacing a playing unit happens in two steps: it is stopped at once and started again
    // later. The stopped state must be read before waitFor, which gives the restart time to
    // happen.
    if (units->count() > 2) {
        units->setCurrentIndex(2);
        emit units->activated(2);
        EXPECT_FALSE(unit.runningState()) << "stopped while the unit is replaced";
        EXPECT_TRUE(waitFor([&] { return unit.runningState(); })) << "and started again";
    }

    // Hiding the window takes the editor with it, and showing the window brings it back. The
    // button stays the record of whether the editor is wanted.
    window->setModuleHidden(true);
    EXPECT_FALSE(window->auViewController()->isVisible());
    window->setModuleHidden(false);
    EXPECT_TRUE(window->auViewController()->isVisible());
    EXPECT_TRUE(controls().showHideAUButton->isChecked());

    // Going back to "None" undoes the choice: the unit stops, its editor closes and the button is
    // disabled, as there is nothing left for it to show.
    units->setCurrentIndex(0);
    emit units->activated(0);
    EXPECT_FALSE(unit.runningState());
    EXPECT_FALSE(controls().showHideAUButton->isEnabled());
    EXPECT_FALSE(window->auViewController()->isVisible());
}

TEST_F(SigGenControls, EveryControlsPageIsReadable)
{
    // The controls must be on screen before their layout can be judged, and a tab widget shows one
    // page at a time, so each page is made current before the whole window is checked.
    window->openControlsDrawer();
    QTabWidget* pages = controls().tabs;
    for (int page = 0; page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        for (const auto& problem : readabilityProblemsWhenShown(window.get()))
            ADD_FAILURE() << pages->tabText(page).toStdString() << ": " << problem;
    }
}

namespace {

// The first `wanted` samples an input brings after `skip` others.
class InputRecording : public ZEVODataDestination {
public:
    // The buffer gets its full size here, so setData() never has to allocate while audio is
    // arriving.
    InputRecording(std::size_t skip, std::size_t wanted) : skip_(skip), samples_(wanted) {}
    void setData(const float* data, ZEVODeviceChannel*, int length, int stride) override
    {
        for (int i = 0; i < length; ++i) {
            // The skip is counted in samples rather than blocks, so it may end in the middle of a
            // block and the rest of that block is still recorded.
            if (skip_ > 0) {
                --skip_;
                continue;
            }
            // A relaxed load is enough because setData() is the only place that changes the count.
            // Once the buffer is full nothing more is written, which lets the samples be read
            // without a lock even while data keeps coming.
            const std::size_t at = count_.load(std::memory_order_relaxed);
            if (at >= samples_.size())
                return;
            // Channels may be interleaved, so consecutive samples of this one lie stride apart:
            // with a stride of 2, sample 3 is at data[6].
            samples_[at] = data[static_cast<std::ptrdiff_t>(i) * stride];
            // The sample is stored before the count is raised. This release pairs with the acquire
            // in full(), so a thread that sees the final count also sees the samples it covers.
            count_.store(at + 1, std::memory_order_release);
        }
    }
    bool full() const { return count_.load(std::memory_order_acquire) >= samples_.size(); }
    // To be read once full() has returned true. Before that the tail still holds the zeros it was
    // created with, and setData() may be writing.
    const std::vector<float>& samples() const { return samples_; }

private:
    std::size_t skip_;
    std::vector<float> samples_;
    std::atomic<std::size_t> count_ {0};
};

} // namespace

// A scripted 997 Hz tone at level 50 comes back on input 1 as the sine a
// least-squares fit (scipy) finds: 997 Hz, amplitude 0.5, within 0.01 %.
TEST_F(SigGenControls, AScriptedToneIsTheSineAFitFindsOnInputOne)
{
    EXPECT_EQ(setProperty(*window, "pASignalFrequency", 997.0).error, 0);
    EXPECT_EQ(setProperty(*window, "pASignalLevel", 50.0).error, 0);
    EXPECT_EQ(setProperty(*window, "pASignalOutput", true).error, 0);
    // The law is set explicitly because a pan law can scale the channel being measured, and the
    // fit below expects the level itself as the amplitude.
    EXPECT_EQ(setProperty(*window, "panType", code("PanL")).error, 0);
    const auto rate = static_cast<std::size_t>(loop->nominalSampleRate());
    // Skips one second to let the start settle, then keeps half a second. At 48 kHz that is 48000
    // samples dropped and 24000 recorded, about 498 periods of the tone.
    InputRecording recording(rate, rate / 2);
    ZEVODeviceChannel* input = loop->getChannelAtIndex(0, true);
    input->addDataDestination(&recording);
    controller->StartOutputDeviceIO(window->outputDevicePopup()->currentIndex());
    // The device has to be running before the analyzer is toggled on. Each start is waited for, as
    // neither completes within the call.
    ASSERT_TRUE(waitFor([&] { return loop->deviceIsRunning(); }));
    window->toggleAnalyzer(window.get());
    ASSERT_TRUE(waitFor([&] { return recording.full(); }, std::chrono::seconds(30)));
    // The input holds a pointer to a local object, so it is detached before the recording goes out
    // of scope. The second toggle then switches the analyzer off again.
    input->removeDataDestination(&recording);
    window->toggleAnalyzer(window.get());

    TempDir dir;
    const std::string file = dir.path() + "/input1.f32";
    // The stream is a temporary, destroyed at the end of this statement, which flushes and closes
    // the file before the script opens it. The samples are written as raw floats in the machine's
    // byte order.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(recording.samples().data()),
               static_cast<std::streamsize>(recording.samples().size() * sizeof(float)));
    const CommandResult fit =
        runReferenceScript("tests/siggen/support/fit_sine.py", shellQuote(file) + " " + std::to_string(rate));
    ASSERT_EQ(fit.exitCode, 0) << fit.output;
    std::istringstream fields(fit.output);
    // Starting from zero means that output without two numbers fails the comparisons below rather
    // than leaving the values undefined.
    double frequency = 0;
    double amplitude = 0;
    fields >> frequency >> amplitude;
    // The tolerances are 0.01 % of the expected values: 0.0997 Hz for the frequency and 0.00005
    // for the amplitude.
    EXPECT_NEAR(frequency, 997.0, 997.0e-4) << fit.output;
    EXPECT_NEAR(amplitude, 0.5, 0.5e-4) << fit.output;
}

TEST_F(SigGenControls, ScriptsListTheEffectChainAndTheChosenUnitsEditor)
{
    const std::vector<tsl::ScriptableObject*> processors = window->scriptingElements("processors");
    ASSERT_EQ(processors.size(), 1u);
    EXPECT_EQ(processors[0]->scriptingName(), "SigGen Output Processor");
    // The element comes as a scriptable object and its properties belong to another base class, so
    // a dynamic_cast crosses between the two and gives null if the object has none.
    auto* chain = dynamic_cast<tsl::ScriptPropertyOwner*>(processors[0]);
    ASSERT_NE(chain, nullptr);
    const tsl::ScriptPropertyDefinition* slotTitles = chain->scriptProperties().property("auProcessors");
    ASSERT_NE(slotTitles, nullptr);
    EXPECT_EQ(slotTitles->get().value(), tsl::Value(tsl::Array {"None", "None", "None"}));
    {
        // The setter returns nothing and reports a refusal on the command being executed. The
        // Execution object makes this command the current one for the length of the block, and the
        // error is read from it afterwards.
        tsl::ScriptCommand command("set");
        tsl::ScriptCommand::Execution running(command);
        slotTitles->set(tsl::ScriptParameter(tsl::Value(tsl::Array {"No such effect"})));
        EXPECT_EQ(command.errorNumber(), -1708);
        EXPECT_EQ(command.errorString(), "Invalid value for AU processor.");
    }
    EXPECT_TRUE(window->scriptingElements("audioUnits").empty()) << "no unit chosen";
    QComboBox* units = controls().auPopUp;
    // Returns rather than skipping, so the checks already made on the chain still count as a
    // passed test where no generator is installed.
    if (units->count() < 2)
        return;
    units->setCurrentIndex(1);
    emit units->activated(1);
    const std::vector<tsl::ScriptableObject*> editors = window->scriptingElements("audioUnits");
    ASSERT_EQ(editors.size(), 1u);
    EXPECT_EQ(editors[0]->scriptingName(), "LV2 Generator: " + units->itemText(1).toStdString());
}

namespace {

tsl::ScriptProperties const& propertiesOf(tsl::ScriptableObject* object)
{
    auto* owner = dynamic_cast<tsl::ScriptPropertyOwner*>(object);
    // EXPECT is used because ASSERT cannot return from a function with a result. The shared empty
    // set is static, so the reference returned for an object without properties stays valid.
    EXPECT_NE(owner, nullptr);
    static const tsl::ScriptProperties none;
    return owner ? owner->scriptProperties() : none;
}

Answer setOn(tsl::ScriptableObject* object, const std::string& name, const tsl::Value& value)
{
    tsl::ScriptCommand command("set");
    // Declared after the command so that it is destroyed first. The command must outlive its
    // execution, and the setter's error is read from it below.
    tsl::ScriptCommand::Execution running(command);
    const tsl::ScriptPropertyDefinition* property = propertiesOf(object).property(name);
    // A read-only property exists but has no setter, and calling an empty one would throw. Both
    // cases are recorded as failures of the test, not passed off as a script error.
    if (!property || !property->set) {
        ADD_FAILURE() << name << " cannot be set";
        return {};
    }
    property->set(tsl::ScriptParameter(value));
    return {command.errorNumber(), command.errorString()};
}

tsl::Value getOn(tsl::ScriptableObject* object, const std::string& name)
{
    const tsl::ScriptPropertyDefinition* property = propertiesOf(object).property(name);
    EXPECT_NE(property, nullptr) << name;
    // A missing property has already been recorded as a failure, so an empty value is returned and
    // the test carries on.
    return property ? property->get().value() : tsl::Value();
}

} // namespace

// A slot's editor is the chain's element, named by its window and giving
// its plug-in's identity; its elements are the unit's control ports, whose
// values scripts set within their ranges only, on every instance that
// plays the unit, and find again by their port numbers.
TEST_F(SigGenControls, ScriptsReachTheEffectsEditorsAndTheirParameters)
{
    tsl::ScriptableObject* chain = window->scriptingElements("processors").at(0);
    EXPECT_EQ(getOn(chain, "maxAudioUnits"), tsl::Value(std::int64_t {3}));
    const tsl::Value offered = getOn(chain, "availableAudioUnits");
    ASSERT_NE(offered.array(), nullptr);
    ASSERT_FALSE(offered.array()->empty());
    EXPECT_EQ(offered.array()->front().toString(), "None");
    EXPECT_TRUE(chain->scriptingElements("audioUnits").empty());
    ZVOAUProcessingViewController* processing = window->auProcessingController();
    // Slots count from 0 here and from 1 in the titles, so slot 1 appears as "Processor 2" below.
    // Slot 0 stays empty on purpose, to show that the list leaves out unfilled slots.
    if (!processing->selectSlot(1, "Test Mono Offset") || !processing->selectSlot(2, "Test Stereo Gain"))
        GTEST_SKIP() << "LV2_PATH does not hold the test effects";

    const std::vector<tsl::ScriptableObject*> editors = chain->scriptingElements("audioUnits");
    ASSERT_EQ(editors.size(), 2u) << "the filled slots, in slot order";
    EXPECT_EQ(editors[0]->scriptingName(), "Processor 2: Test Mono Offset");
    EXPECT_EQ(getOn(editors[1], "component"), tsl::Value("Test Stereo Gain"));
    EXPECT_EQ(getOn(editors[1], "manufacturer"), tsl::Value("Tessaline Tests"));
    EXPECT_EQ(getOn(editors[1], "info"), tsl::Value("Test Stereo Gain by Tessaline Tests"));

    const std::vector<tsl::ScriptableObject*> parameters = editors[0]->scriptingElements("parameters");
    const std::vector<tsl::LV2Instance*> instances = processing->chain().slotInstances(1);
    // One slot can stand for several running instances. The mono effect has two for the stereo
    // output, and a parameter has to reach both of them.
    ASSERT_EQ(instances.size(), 2u) << "a mono effect plays once per channel";
    ASSERT_EQ(parameters.size(), instances.front()->parameters().size());
    tsl::ScriptableObject* offset = parameters.front();
    EXPECT_EQ(offset->scriptingName(), "Offset");
    // The id is the control port's number as text, the same 0 that parameterValue() is given
    // below.
    EXPECT_EQ(offset->scriptingUniqueID(), "0");
    // The specifier is the path a script uses to find the parameter again, read from the inside
    // out: parameter 0 of this editor, within the audio units of the chain, within the window's
    // processors.
    const tsl::ObjectSpecifier where = offset->objectSpecifier();
    EXPECT_EQ(where.key(), "parameters");
    EXPECT_EQ(where.uniqueID(), "0");
    ASSERT_NE(where.container(), nullptr);
    EXPECT_EQ(where.container()->key(), "audioUnits");
    EXPECT_EQ(where.container()->uniqueID(), editors[0]->scriptingUniqueID());
    ASSERT_NE(where.container()->container(), nullptr);
    EXPECT_EQ(where.container()->container()->key(), "processors");
    EXPECT_EQ(getOn(offset, "minValue"), tsl::Value(-1.0));
    EXPECT_EQ(getOn(offset, "maxValue"), tsl::Value(1.0));
    EXPECT_EQ(getOn(offset, "defaultValue"), tsl::Value(0.0));
    EXPECT_EQ(getOn(offset, "units"), tsl::Value(""));
    EXPECT_EQ(getOn(offset, "flags"), tsl::Value(tsl::Array {"Readable", "Writable"}));
    EXPECT_EQ(getOn(offset, "availableIndexedValues"), tsl::Value(tsl::Array {}));

    struct Case {
        tsl::Value value;
        int error;
        float after;
    };
    // Both ends of the range are accepted, and the refused rows expect the 1.0 left by the row
    // before them, so the order matters here too.
    const Case cases[] = {
        {0.5, 0, 0.5f},      {-1.0, 0, -1.0f},    {1.0, 0, 1.0f},
        {1.01, -1708, 1.0f}, {-7.0, -1708, 1.0f}, {std::numeric_limits<double>::quiet_NaN(), -1708, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toDouble());
        const Answer a = setOn(offset, "value", c.value);
        EXPECT_EQ(a.error, c.error);
        if (c.error) {
            EXPECT_EQ(a.message, "Invalid value for audio unit parameter.");
        }
        // Both instances are read directly, not just the script value: if one were missed, the
        // left and right channels would be processed differently.
        for (tsl::LV2Instance* instance : instances)
            EXPECT_FLOAT_EQ(instance->parameterValue(0), c.after);
        EXPECT_EQ(getOn(offset, "value"), tsl::Value(double(c.after)));
    }
    // The text form obeys the same range: "2" is a number but too large, and "loud" is not a
    // number. After both refusals the last instance still holds 0.25.
    EXPECT_EQ(setOn(offset, "stringValue", tsl::Value("0.25")).error, 0);
    EXPECT_EQ(getOn(offset, "stringValue"), tsl::Value("0.25"));
    EXPECT_EQ(setOn(offset, "stringValue", tsl::Value("2")).error, -1708);
    EXPECT_EQ(setOn(offset, "stringValue", tsl::Value("loud")).error, -1708);
    EXPECT_FLOAT_EQ(instances.back()->parameterValue(0), 0.25f);

    // Emptying slot 1 removes its editor from the list, leaving the one for slot 2.
    EXPECT_TRUE(processing->selectSlot(1, "None"));
    EXPECT_EQ(chain->scriptingElements("audioUnits").size(), 1u);
}
