#pragma once
// Window positions and sizes read from an archive, made safe to hand to the
// window system: a damaged file may hold NaN, infinities or 1e30, which
// would make the conversion to pixels undefined. Positions are clamped to
// what X11 can address; a size that is not finite or negative becomes 0
// (left as the window is), a huge one the largest X11 can show.

#include <array>

namespace ZEVOArchivedGeometry {

inline constexpr float kLargestCoordinate = 32767.0f;

float position(float value);
float size(float value);
// x, y, width, height.
std::array<float, 4> frame(const std::array<float, 4>& stored);

} // namespace ZEVOArchivedGeometry
