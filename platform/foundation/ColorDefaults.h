#pragma once
// Colours kept in user defaults: each is stored as data, a compact
// versioned binary form of the colour (its space, components and alpha).

#include "UserDefaults.h"
#include "Value.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tsl {

struct Color {
    // The numbers are part of the stored form; never renumber them.
    enum class Space : std::uint8_t {
        CalibratedRGB = 1,
        DeviceRGB = 2,
        CalibratedWhite = 3, // generic gray
        DeviceWhite = 4,
        DeviceCMYK = 5,
    };

    Space space = Space::DeviceRGB;
    // The first componentCount(space) entries are used: r g b, white, or
    // c m y k; the rest are 0.
    std::array<double, 4> components {};
    double alpha = 1.0;

    static Color calibratedRGB(double r, double g, double b, double a = 1.0);
    static Color deviceRGB(double r, double g, double b, double a = 1.0);
    static Color calibratedWhite(double white, double a = 1.0);
    static Color deviceWhite(double white, double a = 1.0);
    static Color deviceCMYK(double c, double m, double y, double k, double a = 1.0);

    static std::size_t componentCount(Space space);

    // The colour as red, green, blue and alpha, for drawing.
    std::array<double, 4> rgba() const;

    // Same space, same used components and same alpha.
    bool operator==(const Color& o) const;
    bool operator!=(const Color& o) const { return !(*this == o); }
};

// The stored form, also what the application registers as a default colour.
tsl::Data encodeColor(const Color& color);
// None for data that is not a colour of a known version.
std::optional<Color> decodeColor(const tsl::Data& data);

// Stores the colour's data under `key`; nothing is synchronised here.
void setColor(UserDefaults& defaults, const Color& color, const std::string& key);
// None when the key holds no data, or data that is not a colour.
std::optional<Color> colorForKey(const UserDefaults& defaults, const std::string& key);

} // namespace tsl
