// Scripting properties of ZEVOFFTDataChannel: enumerated settings as
// four-character codes, taken from the channel's field table. An invalid
// code is reported through the current script command (-1708) and changes
// nothing; a code naming the current setting changes nothing either.

#include "ZEVOFFTDataChannel.h"

#include "FieldTable.h"
#include "ScriptCommand.h"
#include "ScriptFieldProperties.h"

#include <algorithm>

namespace {

const tsl::Field<ZEVOFFTDataChannel>& field(const char* name)
{
    return *ZEVOFFTDataChannel::fftFields().scriptField(name);
}

} // namespace

std::uint32_t ZEVOFFTDataChannel::decimation() const
{
    return tsl::fieldCode(field("decimation"), *this).value_or(kDecimationBy1);
}

void ZEVOFFTDataChannel::setDecimation(std::uint32_t code) { tsl::setFieldCode(field("decimation"), *this, code); }

std::optional<std::uint32_t> ZEVOFFTDataChannel::dataWindow() const
{
    return tsl::fieldCode(field("dataWindow"), *this);
}

void ZEVOFFTDataChannel::setDataWindow(std::uint32_t code) { tsl::setFieldCode(field("dataWindow"), *this, code); }

std::optional<std::uint32_t> ZEVOFFTDataChannel::averagingType() const
{
    return tsl::fieldCode(field("averagingType"), *this);
}

void ZEVOFFTDataChannel::setAveragingType(std::uint32_t code)
{
    tsl::setFieldCode(field("averagingType"), *this, code);
}

std::optional<std::uint32_t> ZEVOFFTDataChannel::frequencyWeighting() const
{
    return tsl::fieldCode(field("frequencyWeighting"), *this);
}

void ZEVOFFTDataChannel::setFrequencyWeighting(std::uint32_t code)
{
    tsl::setFieldCode(field("frequencyWeighting"), *this, code);
}

// The level type is the window's to keep, so it is no field of the channel.
std::optional<std::uint32_t> ZEVOFFTDataChannel::levelTypeAS() const
{
    if (levelType_ < kLevelCodes.size())
        return kLevelCodes[levelType_];
    return std::nullopt;
}

void ZEVOFFTDataChannel::setLevelTypeAS(std::uint32_t code)
{
    const auto at = std::find(kLevelCodes.begin(), kLevelCodes.end(), code);
    if (at == kLevelCodes.end()) {
        tsl::reportInvalidValue("Invalid value for level type.");
        return;
    }
    const auto selection = static_cast<std::uint32_t>(at - kLevelCodes.begin());
    if (selection != levelType_)
        setLevelType(selection);
}
