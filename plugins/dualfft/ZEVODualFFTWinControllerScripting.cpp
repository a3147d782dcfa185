// The dual-channel analyzer window's script properties ("dualFFTAnalyzers").
// The settings its table holds are that table's properties: they read the
// settings value and a change shows in its control and runs its action.
// The rest here read what the window shows (the scale type of the shown
// function, the FFT length, the excitation and its options); their setters
// set a control and run its action with the window as sender, so a script
// change stops and restarts a running tool as a change by hand does. A
// refused value sets -1708 and its message on the current command and
// changes nothing.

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

constexpr std::array<std::uint32_t, 3> kVerticalCodes {ZEVOFourCharCode("ScLn"), ZEVOFourCharCode("ScLg"),
                                                       ZEVOFourCharCode("ScdB")};
constexpr std::array<std::uint32_t, 2> kHorizontalCodes {ZEVOFourCharCode("ScLn"), ZEVOFourCharCode("ScLg")};

template <std::size_t N> std::optional<std::uint32_t> codeAt(const std::array<std::uint32_t, N>& codes, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= N)
        return std::nullopt;
    return codes[static_cast<std::size_t>(index)];
}

template <std::size_t N> int indexOf(const std::array<std::uint32_t, N>& codes, std::uint32_t code)
{
    const auto at = std::find(codes.begin(), codes.end(), code);
    return at == codes.end() ? -1 : static_cast<int>(at - codes.begin());
}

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
    // The settings the table holds; a change shows in its control before
    // its action runs.
    tsl::addFieldProperties(p, settingsTable(), *this, [this](const tsl::Field<ZEVODualFFTWinController>& f) {
        if (fields_)
            fields_->push(f.key);
    });

    // A popup shown as a code: the code's item is selected and the action runs.
    const auto popupCode = [this, &p](const char* name, std::function<QComboBox*()> popup,
                                      std::function<std::optional<std::uint32_t>(int)> code,
                                      std::function<int(std::uint32_t)> index, const char* invalid,
                                      std::function<void()> action) {
        p.addCode(
            name,
            [this, popup, code]() -> std::optional<std::uint32_t> {
                ensureWindowLoaded();
                QComboBox* box = popup();
                return box ? code(box->currentIndex()) : std::nullopt;
            },
            [this, popup, index, invalid, action](std::uint32_t value) {
                ensureWindowLoaded();
                const int item = index(value);
                QComboBox* box = popup();
                if (item < 0 || !box || item >= box->count()) {
                    tsl::reportInvalidValue(invalid);
                    return;
                }
                box->setCurrentIndex(item);
                action();
            });
    };
    popupCode(
        "verticalScaleType", [this] { return controls_ ? controls_->verticalScaleTypePopup() : nullptr; },
        [](int i) { return codeAt(kVerticalCodes, i); }, [](std::uint32_t c) { return indexOf(kVerticalCodes, c); },
        "Invalid value for vertical scale type.", [this] { verticalScaleTypePopupAction(); });
    popupCode(
        "horizontalScaleType", [this] { return controls_ ? controls_->horizontalScaleTypePopup() : nullptr; },
        [](int i) { return codeAt(kHorizontalCodes, i); }, [](std::uint32_t c) { return indexOf(kHorizontalCodes, c); },
        "Invalid value for horizontal scale type.", [this] { horizontalScaleTypePopupAction(); });

    p.addInteger(
        "fftLength",
        [this] {
            ensureWindowLoaded();
            return FFTLength();
        },
        [this](std::int64_t length) {
            ensureWindowLoaded();
            if (length == FFTLength())
                return;
            const auto& available = ZEVOFFTDataChannel::availableFFTLengths();
            if (std::find(available.begin(), available.end(), length) == available.end()) {
                tsl::reportInvalidValue("Invalid value for FFT length.");
                return;
            }
            controls_->setSpectralLinesText(std::to_string(ZEVOFFTDataChannel::SpectralLinesForFFTLength(
                static_cast<std::uint64_t>(length), controls_->guardbanding())));
            spectralLinesComboBoxAction();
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

    buildExcitationScripting(p);
    cursorScripting_ = std::make_unique<ZEVODualFFTCursorScripting>(*this);
    cursorScripting_->addProperties(p);
}

void ZEVODualFFTWinController::buildExcitationScripting(tsl::ScriptProperties& p)
{
    p.addCode(
        "excitation",
        [this]() -> std::optional<std::uint32_t> {
            ensureWindowLoaded();
            return excitationCode_;
        },
        [this](std::uint32_t code) {
            ensureWindowLoaded();
            ZEVODualFFTExcitationControls* c = excitationControls_;
            const auto choice = ZEVODualFFTExcitationRules::choiceForCode(code);
            if (!choice) {
                tsl::reportInvalidValue("Invalid value for excitation signal.");
                excitationTypeRadioButtonsAction(this);
                return;
            }
            c->typeRadioButtons()->button(choice->typeRow)->setChecked(true);
            if (choice->typeRow == ZEVODualFFTExcitationRules::SineSweep) {
                c->sweepTypePopup()->setCurrentIndex(choice->subIndex);
                excitationSweepTypePopupAction(this);
            } else {
                c->freqWeightPopup()->setCurrentIndex(choice->subIndex);
                excitationFreqWeightPopupAction(this);
            }
            excitationTypeRadioButtonsAction(this);
        });

    p.addProperty(
        "excitationChannel",
        {tsl::ScriptType::Any,
         [this] {
             ensureWindowLoaded();
             if (excitationDestination_)
                 return ScriptParameter(static_cast<tsl::ScriptableObject*>(excitationDestination_));
             return ScriptParameter(Value(0));
         },
         [this](const ScriptParameter& value) {
             ensureWindowLoaded();
             QComboBox* popup = excitationControls_->outputChannelPopup();
             if (const auto n = wholeNumber(value)) {
                 if (*n < 0 || *n >= popup->count()) {
                     tsl::reportInvalidValue(
                         "Invalid value for excitation channel (index exceeds the number of available channels).");
                     return;
                 }
                 popup->setCurrentIndex(static_cast<int>(*n));
                 excitationOutputChannelPopupAction();
                 return;
             }
             auto* channel = dynamic_cast<ZEVODeviceChannel*>(value.evaluatedObject());
             if (!channel) {
                 tsl::reportInvalidValue("Invalid value for excitation channel.");
                 return;
             }
             // A channel that is no output of the selected device is ignored.
             ZEVODeviceChannelSetup* device = selectedDevice();
             const std::vector<ZEVODeviceChannel*> outputs =
                 device ? device->outputChannels() : std::vector<ZEVODeviceChannel*> {};
             const auto at = std::find(outputs.begin(), outputs.end(), channel);
             if (at == outputs.end())
                 return;
             popup->setCurrentIndex(static_cast<int>(at - outputs.begin()) + 1);
             excitationOutputChannelPopupAction();
         }});

    p.addReal(
        "excitationLevel",
        [this] {
            ensureWindowLoaded();
            return excitationLeveldB_;
        },
        [this](double dB) {
            ensureWindowLoaded();
            if (!ZEVODualFFTExcitationRules::isValidLevel(dB)) {
                tsl::reportInvalidValue("Invalid value for excitation level.");
                return;
            }
            setExcitationLevel(dB);
        });
    buildCorrectionScripting(p);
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
