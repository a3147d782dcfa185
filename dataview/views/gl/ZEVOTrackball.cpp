/*
 * Turns pointer drags into rotations, held as an angle in degrees and an axis. start() stores the
 * ball and the pressed point, and must come before rollTo(), which measures from that point
 * without moving it, so each result covers the whole drag so far. compose() then joins such a
 * rotation to an existing one by way of quaternions.
 */
#include "ZEVOTrackball.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDegrees = 180.0 / 3.14159265358979323846;

using Quaternion = std::array<double, 4>; // w, x, y, z

Quaternion toQuaternion(const ZEVORotation& r)
{
    // The axis need not have unit length: dividing the sine by its length makes the quaternion a
    // unit one.
    const double length = std::sqrt(double(r[1]) * r[1] + double(r[2]) * r[2] + double(r[3]) * r[3]);
    if (r[0] == 0.0f || length == 0.0)
        return {1.0, 0.0, 0.0, 0.0};
    const double half = r[0] / kDegrees * 0.5;
    const double s = std::sin(half) / length;
    return {std::cos(half), r[1] * s, r[2] * s, r[3] * s};
}

} // namespace

void ZEVOTrackball::start(double x, double y, double originX, double originY, double width, double height)
{
    centreX_ = originX + width * 0.5;
    centreY_ = originY + height * 0.5;
    // The floor of 1 keeps onSphere() from dividing by zero in an empty area.
    radius_ = std::max(1.0, std::min(width, height) * 0.5);
    start_ = onSphere(x, y);
}

std::array<double, 3> ZEVOTrackball::onSphere(double x, double y) const
{
    const double px = (x - centreX_) / radius_;
    const double py = (y - centreY_) / radius_;
    const double d2 = px * px + py * py;
    if (d2 >= 1.0) {
        // Outside the ball the pointer slides along its rim.
        const double d = std::sqrt(d2);
        return {px / d, py / d, 0.0};
    }
    return {px, py, std::sqrt(1.0 - d2)};
}

ZEVORotation ZEVOTrackball::rollTo(double x, double y) const
{
    const std::array<double, 3> end = onSphere(x, y);
    const std::array<double, 3>& a = start_;
    // The axis is start x end. A drag from the centre (0, 0, 1) to the right rim (1, 0, 0) gives
    // axis (0, 1, 0) and 90 degrees.
    const std::array<double, 3> axis {a[1] * end[2] - a[2] * end[1], a[2] * end[0] - a[0] * end[2],
                                      a[0] * end[1] - a[1] * end[0]};
    const double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    // Equal points, or opposite ones on the rim, define no axis and count as no rotation.
    if (length < 1e-12)
        return {0.0f, 0.0f, 0.0f, 0.0f};
    // Rounding can push the product just past 1, where acos gives NaN.
    const double dot = std::clamp(a[0] * end[0] + a[1] * end[1] + a[2] * end[2], -1.0, 1.0);
    return {static_cast<float>(std::acos(dot) * kDegrees), static_cast<float>(axis[0] / length),
            static_cast<float>(axis[1] / length), static_cast<float>(axis[2] / length)};
}

ZEVORotation ZEVOTrackball::compose(const ZEVORotation& delta, const ZEVORotation& rotation)
{
    const Quaternion q1 = toQuaternion(delta);
    const Quaternion q2 = toQuaternion(rotation);
    // q1 * q2: rotation first, then delta.
    const Quaternion q {q1[0] * q2[0] - q1[1] * q2[1] - q1[2] * q2[2] - q1[3] * q2[3],
                        q1[0] * q2[1] + q1[1] * q2[0] + q1[2] * q2[3] - q1[3] * q2[2],
                        q1[0] * q2[2] - q1[1] * q2[3] + q1[2] * q2[0] + q1[3] * q2[1],
                        q1[0] * q2[3] + q1[1] * q2[2] - q1[2] * q2[1] + q1[3] * q2[0]};
    const double w = std::clamp(q[0], -1.0, 1.0);
    const double s = std::sqrt(std::max(0.0, 1.0 - w * w));
    if (s < 1e-9)
        return {0.0f, 0.0f, 0.0f, 0.0f};
    // w is the cosine of half the angle. Two turns of 90 degrees about one axis give w = 0, hence
    // 2 * 90 = 180 degrees.
    return {static_cast<float>(2.0 * std::acos(w) * kDegrees), static_cast<float>(q[1] / s),
            static_cast<float>(q[2] / s), static_cast<float>(q[3] / s)};
}
