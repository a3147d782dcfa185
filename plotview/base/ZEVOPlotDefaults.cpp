/*
 * Reads a colour from the standard user defaults and narrows its four double components to the
 * floats QColor takes, passing an absent colour on as none.
 */
#include "ZEVOPlotDefaults.h"

#include "ColorDefaults.h"
#include "UserDefaults.h"

std::optional<QColor> ZEVODefaultColor(const std::string& key)
{
    const std::optional<tsl::Color> stored = tsl::colorForKey(tsl::UserDefaults::standard(), key);
    if (!stored)
        return std::nullopt;
    const std::array<double, 4> c = stored->rgba();
    return QColor::fromRgbF(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]),
                            static_cast<float>(c[3]));
}
