/*
 * Keeps the item titles of the spectrogram's popups and turns item indexes into the values they
 * stand for. The time and rate numbers are read out of the titles themselves, so a changed title
 * changes the value too.
 */
#include "ZEVOSpectrogramMenus.h"

#include "ZEVOFFTDataChannel.h"

#include <cstdlib>

namespace ZEVOSpectrogramMenus {

const std::vector<std::string>& titles(Menu menu)
{
    static const std::vector<std::string> magnitude = {"Linear", "dB"};
    static const std::vector<std::string> time = {"1 s", "2 s", "5 s", "10 s", "20 s", "30 s", "60 s"};
    static const std::vector<std::string> frequency = {"Linear", "Logarithmic"};
    // In the order of the 3-D view's colour schemes.
    static const std::vector<std::string> colors = {"Standard", "White On Black", "Black On White", "Background"};
    static const std::vector<std::string> rates = {"5 per second", "10 per second", "20 per second", "30 per second"};
    static const std::vector<std::string> surface = {"2-D Map", "3-D Surface"};
    static const std::vector<std::string> mesh = {"Quads", "Columns", "Rows", "Points"};
    switch (menu) {
    case Menu::MagnitudeScale: return magnitude;
    case Menu::TimeScale: return time;
    case Menu::FrequencyScale: return frequency;
    case Menu::ColorScheme: return colors;
    case Menu::DrawRate: return rates;
    case Menu::SurfaceType: return surface;
    case Menu::MeshType: return mesh;
    }
    // Reached only by a value outside the enumeration; the reference returned must still be valid.
    return magnitude;
}

namespace {

// strtod stops at the first character that is no number: item 3 of the time scales, "10 s", gives
// 10. An index outside the list gives 0.
double leadingNumber(Menu menu, std::int32_t item)
{
    const std::vector<std::string>& list = titles(menu);
    if (item < 0 || static_cast<std::size_t>(item) >= list.size())
        return 0.0;
    return std::strtod(list[static_cast<std::size_t>(item)].c_str(), nullptr);
}

} // namespace

double timeScaleSeconds(std::int32_t item) { return leadingNumber(Menu::TimeScale, item); }
double drawRatePerSecond(std::int32_t item) { return leadingNumber(Menu::DrawRate, item); }

std::uint32_t channelScaleType(std::int32_t item)
{
    return item == 1 ? ZEVOFFTDataChannel::ScaleDecibel : ZEVOFFTDataChannel::ScaleLinear;
}

// With build 972 a stored row 2 becomes 1 and row 0 stays 0; with build 973 row 2 is returned
// unchanged.
std::int32_t surfaceRowFromArchive(std::int32_t row, int build)
{
    if (build <= kLastBuildWithShiftedSurfaceRows && row > 0)
        return row - 1;
    return row;
}

} // namespace ZEVOSpectrogramMenus
