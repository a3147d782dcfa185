/*
 * Writes a colour as a keyed archive of four doubles and reads it back through the same key table,
 * so both directions agree on names and order. Reading is strict: an absent or empty entry, an
 * archive that fails to decode, a missing component or one outside 0 to 1 gives no colour, never a
 * partly filled one.
 */
#include "ZEVOKeyedColors.h"

#include "ArchiveError.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"

#include <array>
#include <cmath>

namespace {

// The order has to match the red, green, blue, alpha order of both component arrays; renaming a
// key makes colours already stored unreadable.
constexpr std::array<const char*, 4> kComponentKeys = {"ZEVOColorRed", "ZEVOColorGreen", "ZEVOColorBlue",
                                                       "ZEVOColorAlpha"};

} // namespace

void ZEVOKeyedColors::setKeyedColor(tsl::UserDefaults& defaults, const QColor& color, const std::string& key)
{
    if (!color.isValid()) {
        defaults.removeObjectForKey(key);
        return;
    }
    const QColor rgb = color.toRgb();
    const std::array<double, 4> components = {rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()};
    tsl::KeyedArchiver archiver;
    for (std::size_t i = 0; i < components.size(); ++i)
        archiver.encodeDouble(kComponentKeys[i], components[i]);
    defaults.setObject(tsl::Value(archiver.encodedData()), key);
}

std::optional<QColor> ZEVOKeyedColors::keyedColorForKey(const tsl::UserDefaults& defaults, const std::string& key)
{
    const tsl::Data data = defaults.dataForKey(key);
    if (data.empty())
        return std::nullopt;
    try {
        const tsl::KeyedUnarchiver unarchiver(data);
        std::array<double, 4> c {};
        for (std::size_t i = 0; i < c.size(); ++i) {
            if (!unarchiver.containsKey(kComponentKeys[i]))
                return std::nullopt;
            c[i] = unarchiver.decodeDouble(kComponentKeys[i]);
            // isfinite catches NaN, which would pass both range comparisons.
            if (!std::isfinite(c[i]) || c[i] < 0.0 || c[i] > 1.0)
                return std::nullopt;
        }
        return QColor::fromRgbF(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]),
                                static_cast<float>(c[3]));
    } catch (const tsl::ArchiveError&) {
        return std::nullopt;
    }
}
