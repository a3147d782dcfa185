// What scripts read and set on a signal generator ("signalGenerators"):
// levels and pans in percent, tone B's phase in degrees, enumerations as
// four-character codes. A value out of range (not-a-number included) or an
// unknown code changes nothing and answers -1708 with the property's text.

#include "ZEVOSigGenWinController.h"

#include "ScriptCommand.h"
#include "ScriptErrors.h"
#include "ScriptFieldProperties.h"
#include "ScriptProperties.h"
#include "ZEVOAUGenerator.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODeviceSetupWindowController.h"
#include "ZEVOFieldControls.h"
#include "ZEVOFourCharCode.h"
#include "ZEVOMasterOutput.h"
#include "ZEVONoiseSignal.h"
#include "ZEVOPeriodicSignal.h"
#include "ZEVOPlugInHost.h"
#include "ZEVOSigGenControlRules.h"
#include "ZEVOSigGenControlsView.h"
#include "ZEVOSigGenScriptElements.h"
#include "ZEVOSweptSine.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace {

using tsl::ScriptParameter;

bool within(double v, double low, double high) { return v >= low && v <= high; }

struct Code {
    std::uint32_t code;
    int value;
};

std::optional<std::uint32_t> codeOf(const std::vector<Code>& codes, int value, std::size_t fallback)
{
    for (const Code& c : codes)
        if (c.value == value)
            return c.code;
    return codes[fallback].code;
}

std::optional<int> valueOf(const std::vector<Code>& codes, std::uint32_t code)
{
    for (const Code& c : codes)
        if (c.code == code)
            return c.value;
    return std::nullopt;
}

const std::vector<Code> kFilters {{ZEVOFourCharCode("Whit"), 0}, {ZEVOFourCharCode("Pink"), 1}};
const std::vector<Code> kWaveforms {{ZEVOFourCharCode("pSin"), 0},
                                    {ZEVOFourCharCode("pRct"), 1},
                                    {ZEVOFourCharCode("pTri"), 2},
                                    {ZEVOFourCharCode("pSaw"), 3}};
const std::vector<Code> kSweepTypes {{ZEVOFourCharCode("LinS"), 0}, {ZEVOFourCharCode("LogS"), 1}};
const std::vector<Code> kDirections {{ZEVOFourCharCode("SwUp"), 0},
                                     {ZEVOFourCharCode("SwDn"), 1},
                                     {ZEVOFourCharCode("SwUD"), 2},
                                     {ZEVOFourCharCode("SwDU"), 3}};

ScriptParameter objects(const std::vector<tsl::ScriptableObject*>& list)
{
    std::vector<ScriptParameter> items;
    for (tsl::ScriptableObject* object : list)
        items.emplace_back(object);
    return ScriptParameter(std::move(items));
}

// A 0 … 1 or −1 … 1 setting shown × 100.
void addPercent(tsl::ScriptProperties& p, const char* name, std::function<double()> get,
                std::function<void(double)> set, double low, const char* message)
{
    p.addReal(
        name, [get] { return get() * 100; },
        [set, low, message](double v) {
            if (!within(v, low, 100))
                return tsl::reportInvalidValue(message);
            set(v / 100);
        });
}

void addLevel(tsl::ScriptProperties& p, const char* name, std::function<double()> get, std::function<void(double)> set,
              const char* message)
{
    addPercent(p, name, std::move(get), std::move(set), 0, message);
}

void addPan(tsl::ScriptProperties& p, const char* name, std::function<double()> get, std::function<void(double)> set,
            const char* message)
{
    addPercent(p, name, std::move(get), std::move(set), -100, message);
}

void addCodes(tsl::ScriptProperties& p, const char* name, const std::vector<Code>& codes, std::function<int()> get,
              std::function<void(int)> set, const char* message)
{
    p.addCode(
        name, [&codes, get] { return codeOf(codes, get(), codes.size() - 1); },
        [&codes, set, message](std::uint32_t c) {
            const std::optional<int> value = valueOf(codes, c);
            if (!value)
                return tsl::reportInvalidValue(message);
            set(*value);
        });
}

} // namespace

void ZEVOSigGenWinController::declareScriptProperties()
{
    tsl::ScriptProperties& p = scriptPropertiesToExtend();
    ZEVOSigGenOutput& out = *output_;
    // An opened project replaces the generators, so every property finds
    // its generator when it is called.
    const auto noise = [&out]() -> ZEVONoiseSignal& { return out.noiseSignal(); };
    addLevel(
        p, "masterVolume", [&out] { return out.masterOutput().signalAmplitude(); },
        [&out](double v) { out.masterOutput().setSignalAmplitude(v); }, "Invalid value for master volume.");
    p.addCode(
        "panType",
        [noise]() -> std::optional<std::uint32_t> {
            return noise().panType() == ZEVOGenerator::kPanTypeBalance ? ZEVOGenerator::kPanTypeBalanceCode
                                                                       : ZEVOGenerator::kPanTypeSplitCode;
        },
        [this](std::uint32_t c) {
            if (c == ZEVOGenerator::kPanTypeBalanceCode)
                setPanTypes(ZEVOGenerator::kPanTypeBalance);
            else if (c == ZEVOGenerator::kPanTypeSplitCode)
                setPanTypes(ZEVOGenerator::kPanTypeSplit);
            else
                tsl::reportInvalidValue("Invalid value for pan type.");
        });

    declareToneProperties(p);
    declareNoiseProperties(p);
    declareSweepProperties(p);
    declareUnitProperties(p);
    declareOutputProperties(p);
}

// Tones A (0) and B (1).
void ZEVOSigGenWinController::declareToneProperties(tsl::ScriptProperties& p)
{
    ZEVOSigGenOutput& out = *output_;
    const auto tone = [&out]() -> ZEVOPeriodicSignal& { return out.periodicSignal(); };
    struct ToneTexts {
        const char *output, *level, *pan, *type, *frequency, *duty;
        const char *levelText, *panText, *typeText, *frequencyText, *dutyText;
    };
    const std::array<ToneTexts, 2> texts {
        ToneTexts {"pASignalOutput", "pASignalLevel", "pASignalPan", "pASignalType", "pASignalFrequency",
                   "pASignalDutyCycle", "Invalid value for periodic signal A level.",
                   "Invalid value for periodic signal A pan.", "Invalid value for periodic signal A type.",
                   "Invalid value for periodic signal A frequency.", "Invalid value for periodic signal A duty cycle."},
        ToneTexts {"pBSignalOutput", "pBSignalLevel", "pBSignalPan", "pBSignalType", "pBSignalFrequency",
                   "pBSignalDutyCycle", "Invalid value for periodic signal B level.",
                   "Invalid value for periodic signal B pan.", "Invalid value for periodic signal B type.",
                   "Invalid value for periodic signal B frequency.",
                   "Invalid value for periodic signal B duty cycle."}};
    for (int t = 0; t < 2; ++t) {
        const ToneTexts& x = texts[static_cast<std::size_t>(t)];
        const bool a = t == 0;
        p.addBoolean(
            x.output, [tone, a] { return a ? tone().runningState() : tone().runningState2(); },
            [tone, a, t](bool on) {
                a ? tone().setRunningState(on) : tone().setRunningState2(on);
                tone().startGeneratorForSignal(t);
            });
        addLevel(
            p, x.level, [tone, a] { return a ? tone().signalAmplitude() : tone().signalAmplitude2(); },
            [tone, a](double v) { a ? tone().setSignalAmplitude(v) : tone().setSignalAmplitude2(v); }, x.levelText);
        addPan(
            p, x.pan, [tone, a] { return a ? tone().panValue() : tone().panValue2(); },
            [tone, a](double v) { a ? tone().setPanValue(v) : tone().setPanValue2(v); }, x.panText);
        addCodes(
            p, x.type, kWaveforms, [tone, a] { return a ? tone().signalType() : tone().signalType2(); },
            [tone, a, t](int w) {
                a ? tone().setSignalType(w) : tone().setSignalType2(w);
                switch (w) {
                case 0: tone().switchSignalToSine(t); break;
                case 1: tone().switchSignalToRect(t); break;
                case 2: tone().switchSignalToTriangle(t); break;
                default: tone().switchSignalToSawtooth(t); break;
                }
            },
            x.typeText);
        p.addReal(
            x.frequency, [tone, a] { return a ? tone().fundamentalFrequency() : tone().fundamentalFrequency2(); },
            [this, tone, t, message = x.frequencyText](double f) {
                if (!within(f, 0, sampleRate() / 2))
                    return tsl::reportInvalidValue(message);
                tone().setFundamentalFrequency(f, t);
                setPeriodicFrequency(this);
            });
        addLevel(
            p, x.duty, [tone, a] { return a ? tone().rectangularDutyCycle() : tone().rectangularDutyCycle2(); },
            [tone, a](double v) { a ? tone().setRectangularDutyCycle(v) : tone().setRectangularDutyCycle2(v); },
            x.dutyText);
    }
    p.addReal(
        "pBSignalPhase", [tone] { return tone().initialPhaseB() * 360; },
        [tone](double degrees) {
            if (!within(degrees, -180, 180))
                return tsl::reportInvalidValue("Invalid value for periodic signal B relative phase.");
            tone().setInitialPhaseB(degrees / 360);
            tone().startGeneratorForSignal(1);
        });
}

// Random noise, the maximum-length sequence and the pseudo-random sequence.
void ZEVOSigGenWinController::declareNoiseProperties(tsl::ScriptProperties& p)
{
    ZEVOSigGenOutput& out = *output_;
    const auto noise = [&out]() -> ZEVONoiseSignal& { return out.noiseSignal(); };
    p.addBoolean(
        "randomNoiseOutput", [noise] { return noise().runningState(); },
        [noise](bool on) { noise().setRunningState(on); });
    addLevel(
        p, "randomNoiseLevel", [noise] { return noise().signalAmplitude(); },
        [noise](double v) { noise().setSignalAmplitude(v); }, "Invalid value for random noise level.");
    addPan(
        p, "randomNoisePan", [noise] { return noise().panValue(); }, [noise](double v) { noise().setPanValue(v); },
        "Invalid value for random noise pan.");
    addCodes(
        p, "randomNoiseFilter", kFilters, [noise] { return noise().noiseType() == 0 ? 0 : 1; },
        [noise](int f) { noise().setNoiseType(f); }, "Invalid value for random noise filter.");
    p.addBoolean(
        "mlsOutput", [noise] { return noise().runningStateMLS(); },
        [noise](bool on) {
            noise().setCurrentSequenceMLS();
            noise().setRunningStateMLS(on);
        });
    addLevel(
        p, "mlsLevel", [noise] { return noise().signalAmplitudeMLS(); },
        [noise](double v) { noise().setSignalAmplitudeMLS(v); }, "Invalid value for mls level.");
    addPan(
        p, "mlsPan", [noise] { return noise().panValueMLS(); }, [noise](double v) { noise().setPanValueMLS(v); },
        "Invalid value for mls pan.");
    addCodes(
        p, "mlsFilter", kFilters, [noise] { return noise().filterTypeMLS() == 0 ? 0 : 1; },
        [noise](int f) { noise().setFilterTypeMLS(f); }, "Invalid value for mls filter.");
    p.addInteger(
        "mlsLength", [noise] { return static_cast<std::int64_t>(noise().sequenceLengthMLS()) + 5; },
        [this, noise](std::int64_t order) {
            if (order < 5 || order > 20)
                return tsl::reportInvalidValue("Invalid value for mls sequence order.");
            noise().setSequenceLengthMLS(static_cast<int>(order - 5));
            noise().setCurrentSequenceMLS();
            if (controlsView_)
                controlsView_->mls.length->setCurrentIndex(static_cast<int>(order - 5));
        });
    p.addBoolean(
        "pseudorandomOutput", [noise] { return noise().runningStatePsRand(); },
        [noise](bool on) {
            noise().setCurrentSequencePsRand();
            noise().setRunningStatePsRand(on);
        });
    addLevel(
        p, "pseudorandomLevel", [noise] { return noise().signalAmplitudePsRand(); },
        [noise](double v) { noise().setSignalAmplitudePsRand(v); }, "Invalid value for pseudorandom noise level.");
    addPan(
        p, "pseudorandomPan", [noise] { return noise().panValuePsRand(); },
        [noise](double v) { noise().setPanValuePsRand(v); }, "Invalid value for pseudorandom noise pan.");
    addCodes(
        p, "pseudorandomFilter", kFilters, [noise] { return noise().filterTypePsRand() == 0 ? 0 : 1; },
        [noise](int f) { noise().setFilterTypePsRand(f); }, "Invalid value for pseudorandom noise filter.");
    p.addProperty("availablePseudorandomLengths",
                  {tsl::ScriptType::List,
                   [] {
                       tsl::Array lengths;
                       for (int length : ZEVOSigGenControlsView::kPseudorandomLengths)
                           lengths.emplace_back(length);
                       return ScriptParameter(tsl::Value(std::move(lengths)));
                   },
                   {}});
    p.addInteger(
        "pseudorandomLength", [noise] { return static_cast<std::int64_t>(noise().sequenceLengthPsRand()); },
        [this, noise](std::int64_t length) {
            const auto& lengths = ZEVOSigGenControlsView::kPseudorandomLengths;
            const auto found = std::find(lengths.begin(), lengths.end(), length);
            if (found == lengths.end())
                return tsl::reportInvalidValue(
                    "Invalid value for pseudorandom noise sequence length.  Use the 'available "
                    "pseudorandom sequence lengths property to obtain valid values.");
            if (!controlsView_) {
                noise().setSequenceLengthPsRand(static_cast<int>(length));
                noise().setCurrentSequencePsRand();
                return;
            }
            controlsView_->pseudorandom.length->setCurrentIndex(static_cast<int>(found - lengths.begin()));
            setNoiseParameters(controlsView_->pseudorandom.length);
        });
}

// The swept sine and its cosine.
void ZEVOSigGenWinController::declareSweepProperties(tsl::ScriptProperties& p)
{
    ZEVOSigGenOutput& out = *output_;
    const auto sweep = [&out]() -> ZEVOSweptSine& { return out.sweptSine(); };
    p.addBoolean(
        "sweptSineOutput", [sweep] { return sweep().runningState(); },
        [sweep](bool on) { sweep().setRunningState(on); });
    p.addBoolean(
        "sweptSineRepeat", [sweep] { return sweep().sweepRepeat(); }, [sweep](bool on) { sweep().setSweepRepeat(on); });
    addLevel(
        p, "sweptSineLevel", [sweep] { return sweep().signalAmplitude(); },
        [sweep](double v) { sweep().setSignalAmplitude(v); }, "Invalid value for swept sine level.");
    p.addReal(
        "sweptSineLower", [sweep] { return sweep().bottomFrequency(); },
        [this, sweep](double f) {
            if (!within(f, 0, sampleRate() / 2))
                return tsl::reportInvalidValue("Invalid value for swept sine lower frequency.");
            sweep().setBottomFrequency(f);
        });
    p.addReal(
        "sweptSineUpper", [sweep] { return sweep().topFrequency(); },
        [this, sweep](double f) {
            if (!within(f, 0, sampleRate() / 2))
                return tsl::reportInvalidValue("Invalid value for swept sine upper frequency.");
            sweep().setTopFrequency(f);
        });
    addPan(
        p, "sweptSinePan", [sweep] { return sweep().panValue(); }, [sweep](double v) { sweep().setPanValue(v); },
        "Invalid value for swept sine pan.");
    addCodes(
        p, "sweptSineType", kSweepTypes, [sweep] { return sweep().sweepType() == 0 ? 0 : 1; },
        [sweep](int type) { sweep().setSweepType(type); }, "Invalid value for swept sine type.");
    addCodes(
        p, "sweptSineDirection", kDirections, [sweep] { return sweep().sweepDirection(); },
        [sweep](int d) { sweep().setSweepDirection(d); }, "Invalid value for swept sine direction.");
    const auto setLength = [this, sweep](std::int32_t samples, int unit) {
        sweep().setSweepDuration(samples);
        sweep().setSweepDurationType(unit);
        sweep().setCurrentSequence();
        if (controlsView_)
            showSweepDuration();
    };
    p.addReal(
        "sweptSineLengthSamples", [sweep] { return static_cast<double>(sweep().sweepDuration()); },
        [setLength](double samples) {
            const auto length = ZEVOSigGenControlRules::sweepSamples(samples, 1, 1);
            if (!length)
                return tsl::reportInvalidValue("Invalid value for swept sine samples.");
            setLength(*length, 1);
        });
    p.addReal(
        "sweptSineLengthSeconds", [this, sweep] { return sweep().sweepDuration() / sampleRate(); },
        [this, setLength](double seconds) {
            const auto length = ZEVOSigGenControlRules::sweepSamples(seconds, 0, sampleRate());
            if (!length)
                return tsl::reportInvalidValue("Invalid value for swept sine seconds.");
            setLength(*length, 0);
        });
    p.addBoolean(
        "sweptCosineOutput", [sweep] { return sweep().runningStateCosine(); },
        [sweep](bool on) { sweep().setRunningStateCosine(on); });
    addLevel(
        p, "sweptCosineLevel", [sweep] { return sweep().signalAmplitudeCosine(); },
        [sweep](double v) { sweep().setSignalAmplitudeCosine(v); }, "Invalid value for swept cosine level.");
    addPan(
        p, "sweptCosinePan", [sweep] { return sweep().panValueCosine(); },
        [sweep](double v) { sweep().setPanValueCosine(v); }, "Invalid value for swept cosine pan.");
}

// The LV2 generator unit, the window's unit settings, the effect chain and the unit's editor.
void ZEVOSigGenWinController::declareUnitProperties(tsl::ScriptProperties& p)
{
    ZEVOSigGenOutput& out = *output_;
    const auto unit = [&out]() -> ZEVOAUGenerator& { return out.auGenerator(); };
    p.addBoolean(
        "auGeneratorOutput", [unit] { return unit().isOn(); },
        [this](bool on) {
            // Without a unit there is nothing to start.
            if (!controlsView_ || (on && controlsView_->auPopUp->currentIndex() <= 0))
                return tsl::reportInvalidValue("Invalid value for AU generator output.");
            controlsView_->playStopButton->setChecked(on);
            iaPlayStopButtonPressed(controlsView_->playStopButton);
        });
    addLevel(
        p, "auGeneratorLevel", [unit] { return unit().signalAmplitude(); },
        [unit](double v) { unit().setSignalAmplitude(v); }, "Invalid value for AU generator level.");
    addPan(
        p, "auGeneratorPan", [unit] { return unit().panValue(); }, [unit](double v) { unit().setPanValue(v); },
        "Invalid value for AU generator pan.");
    // The window's own settings that scripts see, from its settings table.
    tsl::addFieldProperties(p, settingsFields(), *this, fields_->pusher());
    p.addProperty("availableGeneratorUnits",
                  {tsl::ScriptType::List,
                   [this] {
                       tsl::Array titles;
                       if (controlsView_)
                           for (int i = 0; i < controlsView_->auPopUp->count(); ++i)
                               titles.emplace_back(controlsView_->auPopUp->itemText(i).toStdString());
                       return ScriptParameter(tsl::Value(std::move(titles)));
                   },
                   {}});

    tsl::ScriptElementsDefinition processors;
    processors.list = [this]() -> std::vector<tsl::ScriptableObject*> {
        if (!processorsElement_ && processing_) {
            processorsElement_ = std::make_unique<ZEVOSigGenProcessorsElement>(*processing_);
            processorsElement_->setContainer(this, "processors");
        }
        return processorsElement_ ? std::vector<tsl::ScriptableObject*> {processorsElement_.get()}
                                  : std::vector<tsl::ScriptableObject*> {};
    };
    p.addElements("processors", processors);
    tsl::ScriptElementsDefinition units;
    units.list = [this]() -> std::vector<tsl::ScriptableObject*> {
        if (!controlsView_ || controlsView_->auPopUp->currentIndex() <= 0)
            return {};
        if (!unitEditorElement_) {
            unitEditorElement_ = std::make_unique<ZEVOSigGenUnitEditorElement>(*generatorEditor_);
            unitEditorElement_->setContainer(this, "audioUnits");
        }
        return {unitEditorElement_.get()};
    };
    p.addElements("audioUnits", units);
}

// The output side of the base's device properties.
void ZEVOSigGenWinController::declareOutputProperties(tsl::ScriptProperties& p)
{
    p.addProperty("availableDevices",
                  {tsl::ScriptType::ObjectList,
                   [this] {
                       std::vector<tsl::ScriptableObject*> devices;
                       ZEVOPlugInHost* application = host();
                       ZEVODeviceSetupWindowController* setup =
                           application ? application->getDeviceSetupWinController() : nullptr;
                       const std::uint32_t count = setup ? numAudioDevices(false) : 0;
                       for (std::uint32_t i = 0; i < count; ++i)
                           if (ZEVODeviceChannelSetup* device = setup->getOutputDeviceAtIndex(i))
                               devices.push_back(device);
                       return objects(devices);
                   },
                   {}});
    p.addObject(
        "selectedDevice", [this]() -> tsl::ScriptableObject* { return selectedDevice(); },
        [this](tsl::ScriptableObject* object) {
            auto* device = dynamic_cast<ZEVODeviceChannelSetup*>(object);
            const std::int32_t index = device ? getIndexOfOutputDeviceWithUID(device->deviceUID()) : -1;
            if (index < 0 || !outputDevicePopup()) {
                if (tsl::ScriptCommand* command = tsl::ScriptCommand::current())
                    command->setScriptError(tsl::kScriptErrorWrongKind, "The object is not an audio output device.");
                return;
            }
            outputDevicePopup()->setCurrentIndex(index);
            outputDeviceChosen();
        });
    p.addProperty("selectedChannels",
                  {tsl::ScriptType::ObjectList,
                   [this] {
                       std::vector<tsl::ScriptableObject*> channels;
                       for (int i = 0; i < output_->numOutputChannels(); ++i)
                           channels.push_back(output_->outputChannel(i));
                       return objects(channels);
                   },
                   [this](const ScriptParameter& value) {
                       const std::vector<tsl::ScriptableObject*> list = value.evaluatedObjects();
                       std::vector<ZEVODeviceChannel*> channels;
                       for (tsl::ScriptableObject* object : list)
                           if (auto* channel = dynamic_cast<ZEVODeviceChannel*>(object))
                               channels.push_back(channel);
                       if (channels.empty() || channels.size() != list.size())
                           return tsl::reportInvalidValue("Invalid value for selected channels.");
                       for (std::size_t i = 0; i < channels.size() && i < 2; ++i)
                           updateDataSourceSelectionWithItemForIndex(channels[i], static_cast<int>(i));
                   }});
}
