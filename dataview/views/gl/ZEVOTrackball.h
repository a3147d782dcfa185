#pragma once
// A virtual trackball: a drag across the view turns a sphere under the
// pointer. Rotations are kept as (angle in degrees, axis x, y, z), the form
// the GL rotation call takes.

#include <array>

using ZEVORotation = std::array<float, 4>;

class ZEVOTrackball {
public:
    // The drag starts at (x, y) in a view area of that origin and size.
    void start(double x, double y, double originX, double originY, double width, double height);
    // The rotation from the start point to (x, y); angle 0 when they meet.
    ZEVORotation rollTo(double x, double y) const;

    // `delta` applied after `rotation`, as one rotation.
    static ZEVORotation compose(const ZEVORotation& delta, const ZEVORotation& rotation);

private:
    std::array<double, 3> onSphere(double x, double y) const;

    double centreX_ = 0.0;
    double centreY_ = 0.0;
    double radius_ = 1.0;
    std::array<double, 3> start_ {0.0, 0.0, 1.0};
};
