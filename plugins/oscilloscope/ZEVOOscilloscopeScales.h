#pragma once
// The oscilloscope's two scale tables (units and seconds per division, the
// same steps as the time-domain channel's), the titles of their menus, and
// the rules by which a window gates and keeps its sweeps. Plain C++, tested
// on its own.

#include "ZEVOVerticalScaleSteps.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ZEVODataChannel;

namespace oscope {

// The time-domain channel's vertical steps (ZEVOVerticalScaleSteps.h).
inline constexpr std::size_t kVerticalScaleCount = verticalsteps::kCount;
// 1-2-5 steps from 1e-4 to 2 seconds per division; index 3 is 1 ms.
inline constexpr std::size_t kTimeScaleCount = 14;

inline double unitsPerDivision(std::size_t index) { return verticalsteps::unitsPerDivision(index); }
double secondsPerDivision(std::size_t index);

// One title of each vertical step in unit, as a row's menu shows it.
inline std::vector<std::string> verticalScaleTitles(const std::string& unit) { return verticalsteps::titles(unit); }
inline const std::vector<std::string>& verticalScaleTitles() { return verticalsteps::titles(); }
// "100 µs/Div" … "2 s/Div".
const std::vector<std::string>& timeScaleTitles();
// The index of a title in a list; none for a title it lacks.
std::optional<std::size_t> titleIndex(const std::vector<std::string>& titles, const std::string& title);

// The sweeps of the live channels may be drawn when each is ready, frozen
// or waiting for a normal-mode trigger: such a channel never holds back the
// others.
bool sweepsMayDraw(const std::vector<const ZEVODataChannel*>& live);
// A channel whose normal-mode trigger has not fired for its sweep keeps its
// previous picture.
bool keepsPreviousPicture(const ZEVODataChannel& channel);

} // namespace oscope
