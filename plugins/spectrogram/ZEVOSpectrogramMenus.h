#pragma once
// The spectrogram window's own menus: item titles as the window lists them
// and as its defaults name them, the numbers the time-scale and draw-rate
// items stand for, and the older archives' surface rows. Plain rules, no
// widgets.

#include <cstdint>
#include <string>
#include <vector>

namespace ZEVOSpectrogramMenus {

enum class Menu { MagnitudeScale, TimeScale, FrequencyScale, ColorScheme, DrawRate, SurfaceType, MeshType };

const std::vector<std::string>& titles(Menu menu);

// The seconds of history of a time-scale item and the redraws a second of
// a draw-rate item: the number its title starts with; 0 outside the menu.
double timeScaleSeconds(std::int32_t item);
double drawRatePerSecond(std::int32_t item);

// The magnitude-scale item (0 linear, 1 dB) as the channel's scale type
// (0 linear, 2 dB).
std::uint32_t channelScaleType(std::int32_t item);

// Archives up to build 972 (or naming none) stored the surface rows one
// higher: their row is lowered by one, row 0 stays.
inline constexpr int kLastBuildWithShiftedSurfaceRows = 972;
std::int32_t surfaceRowFromArchive(std::int32_t row, int build);

} // namespace ZEVOSpectrogramMenus
