/*
 * Converts colours to bytes for user defaults and back, and to RGBA for drawing. componentCount
 * decides how many components are compared, written and read, so the encoder and decoder stay in
 * step through it. setColor stores what encodeColor builds; colorForKey passes the fetched bytes
 * to decodeColor, which checks header and length before reading a number and returns no colour if
 * one is not finite.
 */
#include "ColorDefaults.h"

#include <cmath>
#include <cstring>

namespace tsl {

namespace {

// Stored form: "CL", version, space, component count, then the components
// and alpha as little-endian IEEE doubles.
constexpr std::uint8_t kMagic0 = 'C', kMagic1 = 'L', kVersion = 1;
constexpr std::size_t kHeader = 5;

bool knownSpace(std::uint8_t s)
{
    // Relies on the enumerators running without a gap from 1 to 5, so 0 and 6 are refused; a new
    // space at either end must move these bounds.
    return s >= static_cast<std::uint8_t>(Color::Space::CalibratedRGB)
        && s <= static_cast<std::uint8_t>(Color::Space::DeviceCMYK);
}

void putDouble(tsl::Data& out, double d)
{
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    // Shifting the integer, not copying its memory, puts the lowest byte first whatever the host's
    // byte order.
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

double getDouble(const std::uint8_t* p)
{
    std::uint64_t bits = 0;
    // Each byte is widened before the shift, since shifts up to 56 would overflow a promoted int.
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

Color make(Color::Space space, std::array<double, 4> c, double a)
{
    Color color;
    color.space = space;
    color.components = c;
    color.alpha = a;
    return color;
}

} // namespace

Color Color::calibratedRGB(double r, double g, double b, double a)
{
    return make(Space::CalibratedRGB, {r, g, b, 0}, a);
}
Color Color::deviceRGB(double r, double g, double b, double a) { return make(Space::DeviceRGB, {r, g, b, 0}, a); }
Color Color::calibratedWhite(double white, double a) { return make(Space::CalibratedWhite, {white, 0, 0, 0}, a); }
Color Color::deviceWhite(double white, double a) { return make(Space::DeviceWhite, {white, 0, 0, 0}, a); }
Color Color::deviceCMYK(double c, double m, double y, double k, double a)
{
    return make(Space::DeviceCMYK, {c, m, y, k}, a);
}

std::size_t Color::componentCount(Space space)
{
    switch (space) {
    case Space::CalibratedRGB:
    case Space::DeviceRGB: return 3;
    case Space::CalibratedWhite:
    case Space::DeviceWhite: return 1;
    case Space::DeviceCMYK: return 4;
    }
    // Reached only when space holds a number that is no enumerator.
    return 0;
}

std::array<double, 4> Color::rgba() const
{
    const auto& c = components;
    switch (space) {
    case Space::CalibratedRGB:
    case Space::DeviceRGB: return {c[0], c[1], c[2], alpha};
    case Space::CalibratedWhite:
    case Space::DeviceWhite: return {c[0], c[0], c[0], alpha};
    // Black scales down each inverted ink: c 0.5 with k 0.2 gives red 0.5 * 0.8 = 0.4.
    case Space::DeviceCMYK: return {(1 - c[0]) * (1 - c[3]), (1 - c[1]) * (1 - c[3]), (1 - c[2]) * (1 - c[3]), alpha};
    }
    return {0, 0, 0, alpha};
}

bool Color::operator==(const Color& o) const
{
    if (space != o.space || alpha != o.alpha)
        return false;
    // Entries past the count are ignored, so leftovers there do not make two colours differ.
    for (std::size_t i = 0; i < componentCount(space); ++i) {
        if (components[i] != o.components[i])
            return false;
    }
    return true;
}

tsl::Data encodeColor(const Color& color)
{
    const std::size_t n = Color::componentCount(color.space);
    tsl::Data out {kMagic0, kMagic1, kVersion, static_cast<std::uint8_t>(color.space), static_cast<std::uint8_t>(n)};
    for (std::size_t i = 0; i < n; ++i)
        putDouble(out, color.components[i]);
    putDouble(out, color.alpha);
    return out;
}

std::optional<Color> decodeColor(const tsl::Data& data)
{
    if (data.size() < kHeader || data[0] != kMagic0 || data[1] != kMagic1 || data[2] != kVersion
        || !knownSpace(data[3]))
        return std::nullopt;
    Color color;
    color.space = static_cast<Color::Space>(data[3]);
    const std::size_t n = Color::componentCount(color.space);
    // The length must match exactly, which keeps the reads below inside the data: three components
    // need 5 + 8 * 4 = 37 bytes, with alpha at offset 29. Extra trailing bytes are refused too.
    if (data[4] != n || data.size() != kHeader + 8 * (n + 1))
        return std::nullopt;
    for (std::size_t i = 0; i < n; ++i)
        color.components[i] = getDouble(&data[kHeader + 8 * i]);
    color.alpha = getDouble(&data[kHeader + 8 * n]);
    // Any eight bytes form some double, so infinities and NaN have to be turned away after
    // reading.
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(color.components[i]))
            return std::nullopt;
    }
    if (!std::isfinite(color.alpha))
        return std::nullopt;
    return color;
}

void setColor(UserDefaults& defaults, const Color& color, const std::string& key)
{
    defaults.setObject(Value(encodeColor(color)), key);
}

std::optional<Color> colorForKey(const UserDefaults& defaults, const std::string& key)
{
    const Value v = defaults.objectForKey(key);
    if (!v.data())
        return std::nullopt;
    return decodeColor(*v.data());
}

} // namespace tsl
