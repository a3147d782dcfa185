/*
 * Keeps one trace camera and a pair of rotations usable for both flat and 3D surface types, and
 * maps scroll and click positions for the flat ones. The live camera and rotations belong to the
 * caller, while camera3D_, worldRotation3D_ and objectRotation3D_ hold the 3D state that a flat
 * view would overwrite. changeSurfaceType saves that state on entering a flat type and reloads it
 * on entering a 3D one. The scroll and click helpers are plain arithmetic on their arguments.
 */
#include "ZEVOSurfaceCamera.h"

#include <algorithm>
#include <cmath>

namespace {

void set3(double (&to)[3], double x, double y, double z)
{
    to[0] = x;
    to[1] = y;
    to[2] = z;
}

// Pan scales are not copied, so the destination keeps its own horzPanScale and vertPanScale.
void copyPose(ZEVOTraceCamera& to, const ZEVOTraceCamera& from)
{
    to.aperture = from.aperture;
    std::copy(std::begin(from.rotPoint), std::end(from.rotPoint), to.rotPoint);
    std::copy(std::begin(from.viewPos), std::end(from.viewPos), to.viewPos);
    std::copy(std::begin(from.viewDir), std::end(from.viewDir), to.viewDir);
    std::copy(std::begin(from.viewUp), std::end(from.viewUp), to.viewUp);
}

} // namespace

void ZEVOSurfaceCamera::flatCamera(ZEVOTraceCamera& camera, const Frame& frame)
{
    camera.aperture = 90.0;
    set3(camera.rotPoint, frame.origin[0], frame.origin[1], frame.origin[2]);
    // A bipolar axis is centred on 0 and a unipolar one on 1, the midpoints that the scroll
    // functions map to 0.5.
    set3(camera.viewPos, frame.bipolarX ? 0.0 : 1.0, frame.bipolarY ? 0.0 : 1.0, 1.001);
    set3(camera.viewDir, 0.0, 0.0, -1.0);
    set3(camera.viewUp, 0.0, 1.0, 0.0);
}

namespace {

// Clamping happens before narrowing to int; count must be at least 1 or the clamp bounds would be
// reversed.
int clampIndex(long long index, int count) { return static_cast<int>(std::clamp<long long>(index, 0, count - 1)); }

double finiteOrHalf(double value) { return std::isfinite(value) ? value : 0.5; }

} // namespace

void ZEVOSurfaceCamera::resetCamera(ZEVOTraceCamera& camera, int surfaceType, const Frame& frame)
{
    // The saved pose is reset even for a flat type, so a later switch to 3D starts from these
    // defaults.
    camera3D_.aperture = 20.0;
    set3(camera3D_.rotPoint, frame.origin[0], frame.origin[1], frame.origin[2]);
    set3(camera3D_.viewPos, 0.0, 0.0, 8.0);
    set3(camera3D_.viewDir, 0.0, 0.0, -1.0);
    set3(camera3D_.viewUp, 0.0, 1.0, 0.0);
    if (isFlat(surfaceType))
        flatCamera(camera, frame);
    else
        copyPose(camera, camera3D_);
}

void ZEVOSurfaceCamera::resetCamera(ZEVOTraceCamera& camera, int surfaceType, bool save, const Frame& frame)
{
    if (!isFlat(surfaceType)) {
        copyPose(camera, camera3D_);
        return;
    }
    // Saving must come before flatCamera overwrites the pose.
    if (save)
        copyPose(camera3D_, camera);
    flatCamera(camera, frame);
}

void ZEVOSurfaceCamera::resetRotation(ZEVORotation& world, ZEVORotation& object, int surfaceType, bool save)
{
    if (!isFlat(surfaceType)) {
        world = worldRotation3D_;
        object = objectRotation3D_;
        return;
    }
    if (save) {
        worldRotation3D_ = world;
        objectRotation3D_ = object;
    }
    world = {};
    object = {};
}

void ZEVOSurfaceCamera::changeSurfaceType(int from, int to, ZEVOTraceCamera& camera, ZEVORotation& world,
                                          ZEVORotation& object, const Frame& frame)
{
    if (from == to)
        return;
    // Flat to flat matches neither branch and leaves the view alone.
    if (!isFlat(from) && isFlat(to)) {
        resetRotation(world, object, to, true);
        resetCamera(camera, to, true, frame);
    } else if (!isFlat(to)) {
        resetRotation(world, object, to, false);
        resetCamera(camera, to, false, frame);
    }
}

void ZEVOSurfaceCamera::setRotation(const ZEVORotation& rotation, ZEVORotation& world)
{
    worldRotation3D_ = rotation;
    world = rotation;
}

void ZEVOSurfaceCamera::addRotation(const ZEVORotation& rotation, ZEVORotation& world)
{
    // Composes onto the saved rotation, not the caller's world, which is simply overwritten.
    worldRotation3D_ = ZEVOTrackball::compose(rotation, worldRotation3D_);
    world = worldRotation3D_;
}

void ZEVOSurfaceCamera::pan3D(ZEVOTraceCamera& camera, float dx, float dy)
{
    // Scaling by distance makes a drag move further when zoomed out: z = 8, scale 400 and dx = 50
    // shift x by -1.
    const auto z = static_cast<float>(camera.viewPos[2]);
    if (camera.horzPanScale > 0.0)
        camera.viewPos[0] += dx * -z / static_cast<float>(camera.horzPanScale);
    if (camera.vertPanScale > 0.0)
        camera.viewPos[1] += dy * z / static_cast<float>(camera.vertPanScale);
}

void ZEVOSurfaceCamera::dolly3D(ZEVOTraceCamera& camera, double startY, double y)
{
    const double z = camera.viewPos[2];
    // The step is proportional to z: dragging from 100 to 130 at z = 8 gives 8.8.
    camera.viewPos[2] = std::clamp(z + (startY - y) * z / -300.0, kMinDolly, kMaxDolly);
}

double ZEVOSurfaceCamera::horzScrollValue(double x, double hz, bool bipolar)
{
    // At full zoom the divisor is zero, so the bar is centred.
    if (hz == 1.0)
        return 0.5;
    return finiteOrHalf(bipolar ? (x - hz + 1.0) * 0.5 / (1.0 - hz) : (x - hz) * 0.5 / (1.0 - hz));
}

double ZEVOSurfaceCamera::vertScrollValue(double y, double vz, bool bipolar)
{
    if (vz == 1.0)
        return 0.5;
    // Runs opposite to the horizontal case: unipolar y = 2 - vz gives 0 and y = vz gives 1.
    return finiteOrHalf(bipolar ? (y - 1.0 + vz) * 0.5 / (vz - 1.0) : (y - 2.0 + vz) * 0.5 / (vz - 1.0));
}

int ZEVOSurfaceCamera::clickColumn(double px, double width, double zoom, double cameraX, int columns)
{
    if (columns < 1 || !(width > 0.0))
        return 0;
    // The bracket spans 0 to 2 at zoom 1 and cameraX 0. With zoom 0.5, width 400, px 240 and 101
    // columns it is 1.1, giving column 55.
    const double index = (columns - 1) * (px * 2.0 * zoom / width + cameraX + 1.0 - zoom) * 0.5;
    return std::isfinite(index) ? clampIndex(std::llround(index), columns) : 0;
}

double ZEVOSurfaceCamera::clickRowPosition(double py, double height, double zoom, double cameraY)
{
    return height > 0.0 ? py * 2.0 * zoom / height + cameraY + 1.0 - zoom : 0.0;
}

int ZEVOSurfaceCamera::linearRow(double l, int rows)
{
    if (rows < 1 || !std::isfinite(l))
        return 0;
    return clampIndex(std::llround(l * (rows - 1) * 0.5), rows);
}

int ZEVOSurfaceCamera::logRow(double l, int rows)
{
    if (rows < 1 || !std::isfinite(l))
        return 0;
    // Maps l from 0 to 2 onto rows 1 to rows - 1 exponentially; with 101 rows, l = 1 gives row 10.
    const double row = std::pow(static_cast<double>(rows - 1), l * 0.5);
    if (!std::isfinite(row))
        return l > 0.0 ? rows - 1 : 0;
    const double whole = std::floor(row);
    // An exact half rounds down here, unlike llround in linearRow.
    return clampIndex(static_cast<long long>(row - whole > 0.5 ? whole + 1.0 : whole), rows);
}
