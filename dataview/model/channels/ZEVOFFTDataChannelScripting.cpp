// Scripting properties of ZEVOFFTDataChannel: enumerated settings as
// four-character codes. An invalid code is reported through the current
// script command (-1708) and changes nothing; a code naming the current
// setting changes nothing either.

#include "ZEVOFFTDataChannel.h"

#include "ScriptCommand.h"

#include <array>

namespace {

// The selection a code stands for; reports an invalid one.
template <std::size_t n>
std::optional<std::uint32_t> selectionForCode(const std::array<std::uint32_t, n>& codes, std::uint32_t code,
                                              const char* message)
{
    for (std::size_t i = 0; i < n; ++i) {
        if (codes[i] == code)
            return static_cast<std::uint32_t>(i);
    }
    if (tsl::ScriptCommand* command = tsl::ScriptCommand::current())
        command->setScriptError(tsl::kScriptErrorInvalidValue, message);
    return std::nullopt;
}

template <std::size_t n>
std::optional<std::uint32_t> codeForSelection(const std::array<std::uint32_t, n>& codes, std::uint32_t selection)
{
    if (selection < n)
        return codes[selection];
    return std::nullopt;
}

} // namespace

std::uint32_t ZEVOFFTDataChannel::decimation() const
{
    return codeForSelection(kDecimationCodes, frequencySpanSelection_).value_or(kDecimationBy1);
}

void ZEVOFFTDataChannel::setDecimation(std::uint32_t code)
{
    const auto selection = selectionForCode(kDecimationCodes, code, "Invalid value for decimation factor.");
    if (selection && *selection != frequencySpanSelection_)
        setFrequencySpanSelection(*selection);
}

std::optional<std::uint32_t> ZEVOFFTDataChannel::dataWindow() const
{
    return codeForSelection(kWindowCodes, windowingSelection());
}

void ZEVOFFTDataChannel::setDataWindow(std::uint32_t code)
{
    const auto selection = selectionForCode(kWindowCodes, code, "Invalid value for data window type.");
    if (selection && *selection != windowingSelection())
        setWindowingSelection(*selection);
}

std::optional<std::uint32_t> ZEVOFFTDataChannel::averagingType() const
{
    return codeForSelection(kAveragingCodes, averagingSelection());
}

void ZEVOFFTDataChannel::setAveragingType(std::uint32_t code)
{
    const auto selection = selectionForCode(kAveragingCodes, code, "Invalid value for averaging type.");
    if (selection && *selection != averagingSelection())
        setAveragingSelection(*selection);
}

std::optional<std::uint32_t> ZEVOFFTDataChannel::frequencyWeighting() const
{
    return codeForSelection(kWeightingCodes, frequencyWeightingSelection());
}

void ZEVOFFTDataChannel::setFrequencyWeighting(std::uint32_t code)
{
    const auto selection = selectionForCode(kWeightingCodes, code, "Invalid value for frequency weighting.");
    if (selection && *selection != frequencyWeightingSelection())
        setFrequencyWeightingSelection(*selection);
}

std::optional<std::uint32_t> ZEVOFFTDataChannel::levelTypeAS() const
{
    return codeForSelection(kLevelCodes, levelType_);
}

void ZEVOFFTDataChannel::setLevelTypeAS(std::uint32_t code)
{
    const auto selection = selectionForCode(kLevelCodes, code, "Invalid value for level type.");
    if (selection && *selection != levelType_)
        setLevelType(*selection);
}
