// The dual-channel analyzer window's script properties ("dualFFTAnalyzers").
// The settings its table holds are that table's properties: they read the
// settings value and a change shows in its control and runs its action.
// So do the derived fields for what the window shows (the scale types of
// the shown function, the excitation, its level, the FFT length): their
// setters set a control and run its action with the window as sender, so a
// script change stops and restarts a running tool as a change by hand
// does. The rest here read the window too (the resolutions, the
// excitation's options). A refused value sets -1708 and its message on the
// current command and changes nothing.

#include "ZEVODualFFTWinController.h"

#include "CheckedConversion.h"
#include "ScriptCommand.h"
#include "ScriptErrors.h"
#include "ScriptFieldProperties.h"
#include "ScriptProperties.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODualFFTCursorScripting.h"
#include "ZEVODualFFTDataChannel.h"
#include "ZEVODualFFTExcitationControls.h"
#include "ZEVODualFFTExcitationRules.h"
#include "ZEVOExcitationOptionsWinController.h"
#include "ZEVOFFTOptionRules.h"
#include "ZEVOFFTToolControls.h"
#include "ZEVOFourCharCode.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace {

using tsl::ScriptParameter;
using tsl::Value;

// A number that is a whole integer, or nullopt.
std::optional<std::int64_t> wholeNumber(const ScriptParameter& value)
{
    if (value.isObject() || value.isList() || value.isCode())
        return std::nullopt;
    return tsl::integerOf(value.value());
}

} // namespace

void ZEVODualFFTWinController::buildScripting()
{
    tsl::ScriptProperties& p = scriptPropertiesToExtend();
    // The cursors' host first: the peak-tracking fields find their popups
    // through it.
    cursorScripting_ = std::make_unique<ZEVODualFFTCursorScripting>(*this);
    // The settings the table holds; a change shows in its control before
    // its action runs.
    tsl::addFieldProperties(p, settingsTable(), *this, [this](const tsl::Field<ZEVODualFFTWinController>& f) {
        if (fields_)
            fields_->push(f.key);
    });
    p.addProperty("availableFFTLengths",
                  {tsl::ScriptType::List,
                   [] {
                       tsl::Array lengths;
                       for (std::uint32_t n : ZEVOFFTDataChannel::availableFFTLengths())
                           lengths.emplace_back(static_cast<std::int64_t>(n));
                       return ScriptParameter(Value(std::move(lengths)));
                   },
                   {}});
    const auto firstChannelValue = [this](double (*read)(const ZEVODualFFTDataChannel&)) {
        return [this, read] {
            ensureWindowLoaded();
            const ZEVODualFFTDataChannel* first = measurement(0);
            if (!first) {
                tsl::reportInvalidValue("The dual fft analyzer tool has no selected input channel.");
                return 0.0;
            }
            return read(*first);
        };
    };
    p.addReal("timeResolution",
              firstChannelValue([](const ZEVODualFFTDataChannel& c) { return c.displayUpdateTime(); }));
    p.addReal("frequencyResolutionAS", firstChannelValue([](const ZEVODualFFTDataChannel& c) {
                  return static_cast<double>(c.frequencyResolution());
              }));

    buildCorrectionScripting(p);
    cursorScripting_->addProperties(p);
}

// The pre-emphasis settings of the options window, which every setter of
// the measurement or level opens first, as the options button does.
void ZEVODualFFTWinController::buildCorrectionScripting(tsl::ScriptProperties& p)
{
    p.addProperty(
        "excitationCorrectionChannel",
        {tsl::ScriptType::Any,
         [this] {
             ensureWindowLoaded();
             const std::int32_t s = excitationOptions_->measurementSelection();
             if (s >= 0 && static_cast<std::size_t>(s) < sourceCorrectionDataChannels_.size())
                 return ScriptParameter(
                     static_cast<tsl::ScriptableObject*>(sourceCorrectionDataChannels_[static_cast<std::size_t>(s)]));
             return ScriptParameter(Value(0));
         },
         [this](const ScriptParameter& value) {
             ensureWindowLoaded();
             openExcitationOptions();
             if (const auto n = wholeNumber(value)) {
                 if (*n < 0 || static_cast<std::size_t>(*n) > sourceCorrectionDataChannels_.size()) {
                     tsl::reportInvalidValue("Invalid value for correction measurement (index exceeds limits).");
                     return;
                 }
                 excitationOptions_->setMeasurementSelection(static_cast<std::int32_t>(*n));
                 return;
             }
             auto* channel = dynamic_cast<ZEVODualFFTDataChannel*>(value.evaluatedObject());
             if (!channel) {
                 tsl::reportInvalidValue("Invalid value for correction measurement.");
                 return;
             }
             const auto& list = sourceCorrectionDataChannels_;
             if (std::find(list.begin(), list.end(), channel) != list.end()) {
                 const int item = excitationOptions_->measurementSelectionPopUp()->findText(
                     QString::fromStdString(channel->name()), Qt::MatchExactly);
                 excitationOptions_->setMeasurementSelection(std::max(0, item));
                 return;
             }
             if (const auto mismatch = correctionMismatch(*channel)) {
                 const std::string message = "Invalid value for correction measurement: " + *mismatch;
                 tsl::reportInvalidValue(message);
                 return;
             }
             preEmphasise(*channel, ZEVODualFFTExcitationRules::SineSweep);
             preEmphasise(*channel, ZEVODualFFTExcitationRules::PseudoRandom);
             excitationOptions_->setStatusText(channel->name());
         }});
    const auto limit = [this, &p](const char* name, bool isMax) {
        p.addReal(
            name,
            [this, isMax] {
                ensureWindowLoaded();
                return getAutoLevelLimitFreq(isMax);
            },
            [this, isMax](double f) {
                ensureWindowLoaded();
                setAutoLevelLimitFreq(f, isMax);
                excitationOptions_->updateFrequencyLimits();
                excitationOptions_->applySelectedMeasurement();
            });
    };
    limit("excitationCorrectionMinFreq", false);
    limit("excitationCorrectionMaxFreq", true);
    p.addReal(
        "excitationCorrectionLevel",
        [this] {
            ensureWindowLoaded();
            return excitationOptions_->excitationLeveldB();
        },
        [this](double dB) {
            ensureWindowLoaded();
            openExcitationOptions();
            excitationOptions_->setWindowTitle(windowTitle() + QStringLiteral(" Advanced Options"));
            excitationOptions_->setExcitationLeveldB(dB);
        });
    p.addBoolean(
        "excitationCorrectionLevelEnabled",
        [this] {
            ensureWindowLoaded();
            return excitationOptions_->levelCheckBoxState() == 1;
        },
        [this](bool on) {
            ensureWindowLoaded();
            excitationOptions_->setLevelCheckBoxState(on ? 1 : 0);
        });
}

namespace {

using Window = ZEVODualFFTWinController;

// Reading what only the loaded window holds loads it, as a change does.
const Window& loaded(const Window& w)
{
    const_cast<Window&>(w).ensureWindowLoaded();
    return w;
}

// The excitation choices: per type row, its two weightings or sweep laws.
std::vector<std::uint32_t> excitationCodes()
{
    std::vector<std::uint32_t> codes;
    for (std::int32_t row = 0; row < 3; ++row)
        for (std::int32_t sub = 0; sub < 2; ++sub)
            codes.push_back(ZEVODualFFTExcitationRules::excitationCode(row, sub, sub));
    return codes;
}

} // namespace

void ZEVODualFFTWinController::addViewFields(tsl::FieldTable<Window>& t)
{
    using tsl::FieldScriptKind;
    using tsl::FieldType;
    const std::vector<std::uint32_t> linLog {ZEVOFourCharCode("ScLn"), ZEVOFourCharCode("ScLg")};
    // The shown function's type: its remembered one, or linear where it
    // forces that; the popup's once it is built.
    t.derived(
         "verticalScaleType", FieldType::Int32,
         [](const Window& w) {
             if (w.controls_)
                 return Value(std::max(0, w.controls_->verticalScaleTypePopup()->currentIndex()));
             const auto slot = static_cast<std::uint32_t>(w.settings_.functionSelection);
             const auto display = ZEVODualFFTOptionRules::slotDisplay(slot);
             return Value(display && display->storedVerticalType ? w.settings_.verticalScaleTypes[slot] : 0);
         },
         [](Window& w, const Value& v) {
             w.ensureWindowLoaded();
             w.controls_->verticalScaleTypePopup()->setCurrentIndex(static_cast<int>(v.toInt()));
         })
        .within(0, 2)
        .codes({linLog[0], linLog[1], ZEVOFourCharCode("ScdB")}, {}, "Invalid value for vertical scale type.")
        .scriptedAs(FieldScriptKind::Code)
        .onChange([](Window& w) { w.verticalScaleTypePopupAction(); });
    t.derived(
         "horizontalScaleType", FieldType::Int32,
         [](const Window& w) {
             if (w.controls_)
                 return Value(std::max(0, w.controls_->horizontalScaleTypePopup()->currentIndex()));
             const auto display =
                 ZEVODualFFTOptionRules::slotDisplay(static_cast<std::uint32_t>(w.settings_.functionSelection));
             return Value(w.settings_.horizontalScaleTypes[display ? display->horizontalEntry : 0]);
         },
         [](Window& w, const Value& v) {
             w.ensureWindowLoaded();
             w.controls_->horizontalScaleTypePopup()->setCurrentIndex(static_cast<int>(v.toInt()));
         })
        .within(0, 1)
        .codes(linLog, {}, "Invalid value for horizontal scale type.")
        .scriptedAs(FieldScriptKind::Code)
        .onChange([](Window& w) { w.horizontalScaleTypePopupAction(); });
    // The type row with its weighting, or the sweep with its law.
    t.derived(
         "excitation", FieldType::Int32,
         [](const Window& w) {
             const std::vector<std::uint32_t> codes = excitationCodes();
             const auto at = std::find(codes.begin(), codes.end(), loaded(w).excitationCode_);
             return Value(at == codes.end() ? -1LL : static_cast<long long>(at - codes.begin()));
         },
         [](Window& w, const Value& v) {
             w.ensureWindowLoaded();
             ZEVODualFFTExcitationControls* c = w.excitationControls_;
             const auto row = static_cast<int>(v.toInt() / 2);
             const auto sub = static_cast<int>(v.toInt() % 2);
             c->typeRadioButtons()->button(row)->setChecked(true);
             if (row == ZEVODualFFTExcitationRules::SineSweep) {
                 c->sweepTypePopup()->setCurrentIndex(sub);
                 w.excitationSweepTypePopupAction(&w);
             } else {
                 c->freqWeightPopup()->setCurrentIndex(sub);
                 w.excitationFreqWeightPopupAction(&w);
             }
         })
        .within(0, 5)
        .codes(excitationCodes(), {}, "Invalid value for excitation signal.")
        .scriptedAs(FieldScriptKind::Code)
        .onChange([](Window& w) { w.excitationTypeRadioButtonsAction(&w); });
    // The length the line count makes; a script's new length is a new line
    // count, the length it holds already changes nothing.
    t.derived(
         "fftLength", FieldType::Int64, [](const Window& w) { return Value(loaded(w).FFTLength()); },
         [](Window& w, const Value& v) {
             w.ensureWindowLoaded();
             if (v.toInt() == w.FFTLength())
                 return;
             w.controls_->setSpectralLinesText(std::to_string(ZEVOFFTDataChannel::SpectralLinesForFFTLength(
                 static_cast<std::uint64_t>(v.toInt()), w.controls_->guardbanding())));
             w.spectralLinesComboBoxAction();
         })
        .invalidMessage("Invalid value for FFT length.")
        .acceptingFromScripts([](const Window& w, const Value& v) {
            const auto& available = ZEVOFFTDataChannel::availableFFTLengths();
            return v.toInt() == loaded(w).FFTLength()
                || std::find(available.begin(), available.end(), v.toInt()) != available.end();
        })
        .scriptedAs(FieldScriptKind::Integer);
    // The generators hold the level; the window's copy is what it shows.
    t.derived(
         "excitationLevel", FieldType::Double, [](const Window& w) { return Value(loaded(w).excitationLeveldB_); },
         [](Window& w, const Value& v) {
             w.ensureWindowLoaded();
             w.setExcitationLevel(v.toDouble());
         })
        .accepting([](const Value& v) { return ZEVODualFFTExcitationRules::isValidLevel(v.toDouble()); })
        .invalidMessage("Invalid value for excitation level.")
        .scriptedAs(FieldScriptKind::Real);
}

// The excitation's output as scripts name it: the device channel it plays
// into (0 for none), set by that channel or by its place in the popup (0
// "None", n output n). A channel that is no output of the selected device
// is ignored.
tsl::FieldObjects<Window> ZEVODualFFTWinController::excitationChannelObjects()
{
    tsl::FieldObjects<Window> form;
    form.object = [](const Window& w) -> tsl::ScriptableObject* { return loaded(w).excitationDestination_; };
    form.places = [](Window& w) {
        w.ensureWindowLoaded();
        return std::optional<std::int64_t>(w.excitationControls_->outputChannelPopup()->count());
    };
    form.match = [](Window& w, tsl::ScriptableObject& object) {
        w.ensureWindowLoaded();
        auto* channel = dynamic_cast<ZEVODeviceChannel*>(&object);
        if (!channel)
            return tsl::FieldObjectMatch::otherKind();
        ZEVODeviceChannelSetup* device = w.selectedDevice();
        const std::vector<ZEVODeviceChannel*> outputs =
            device ? device->outputChannels() : std::vector<ZEVODeviceChannel*> {};
        const auto at = std::find(outputs.begin(), outputs.end(), channel);
        if (at == outputs.end())
            return tsl::FieldObjectMatch::ignored();
        return tsl::FieldObjectMatch::named(Value(static_cast<long long>(at - outputs.begin()) + 1));
    };
    form.otherKindMessage = "Invalid value for excitation channel.";
    form.outsideMessage = "Invalid value for excitation channel (index exceeds the number of available channels).";
    return form;
}
