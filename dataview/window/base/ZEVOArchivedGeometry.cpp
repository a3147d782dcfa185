/*
 * Limits archived window coordinates one by one, so a damaged number does not spoil the others in
 * a frame.
 */
#include "ZEVOArchivedGeometry.h"

#include <algorithm>
#include <cmath>

float ZEVOArchivedGeometry::position(float value)
{
    return std::isfinite(value) ? std::clamp(value, -kLargestCoordinate, kLargestCoordinate) : 0.0f;
}

float ZEVOArchivedGeometry::size(float value)
{
    // Infinity fails the finite test and becomes 0, while 1e30 becomes 32767.
    return std::isfinite(value) && value > 0.0f ? std::min(value, kLargestCoordinate) : 0.0f;
}

std::array<float, 4> ZEVOArchivedGeometry::frame(const std::array<float, 4>& stored)
{
    return {position(stored[0]), position(stored[1]), size(stored[2]), size(stored[3])};
}
