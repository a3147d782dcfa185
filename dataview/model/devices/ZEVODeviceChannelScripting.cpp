// What scripts read and set of a device channel.
#include "ZEVODeviceChannel.h"

// The accessors capture this, so the table is valid only for the channel that built it. A rename
// goes through setName() instead of setLabel(), so that it posts ZEVODeviceChannelNameChanged;
// properties added without a setter are read-only to scripts.
void ZEVODeviceChannel::declareScriptProperties()
{
    tsl::ScriptProperties& p = scriptProperties_;
    p.addText(
        "name", [this] { return label(); }, [this](const std::string& name) { setName(name); });
    p.addInteger("channelNumber", [this] { return static_cast<std::int64_t>(chanIndex()); });
    p.addBoolean("isInput", [this] { return isInputChannel(); });
    p.addText("unit", [this] { return shownUnitLabel(); });
    p.addReal("sensitivity", [this] { return sensitivity(); });
    p.addCode(
        "polarity", [this] { return std::optional<std::uint32_t>(polarity()); },
        [this](std::uint32_t code) { setPolarity(code); }, {ZEVOPolarityInverted, ZEVOPolarityNormal});
}
