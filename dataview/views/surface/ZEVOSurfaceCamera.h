#pragma once
// The camera side of the 3-D view without any drawing: the flat map's
// camera, the 3-D camera and rotations kept while the flat map is shown,
// pan and dolly of the 3-D camera, the scroll-bar values, and where a click
// puts a cursor. Surface type 0 or below is the flat map, anything above a
// 3-D type.

#include "ZEVOTraceCamera.h"
#include "ZEVOTrackball.h"

class ZEVOSurfaceCamera {
public:
    static constexpr double kMinDolly = 0.3;
    static constexpr double kMaxDolly = 15.0;

    static bool isFlat(int surfaceType) { return surfaceType <= 0; }

    struct Frame {
        double origin[3] = {0.0, 0.0, 0.0};
        bool bipolarX = true;
        bool bipolarY = true;
    };

    // The flat map's default camera.
    static void flatCamera(ZEVOTraceCamera& camera, const Frame& frame);
    // Both cameras to their defaults: the 3-D one at (0, 0, 8) looking
    // down -z with aperture 20; the view's the flat default or the 3-D one.
    void resetCamera(ZEVOTraceCamera& camera, int surfaceType, const Frame& frame);
    // Flat type: saves the view's camera as the 3-D one first when asked,
    // then gives it the flat default. 3-D types: the view's camera becomes
    // the saved 3-D camera.
    void resetCamera(ZEVOTraceCamera& camera, int surfaceType, bool save, const Frame& frame);
    // Flat type: saves the rotations first when asked, then zeroes them.
    // 3-D types: the saved rotations return.
    void resetRotation(ZEVORotation& world, ZEVORotation& object, int surfaceType, bool save);
    // A change of surface type: leaving 3-D saves the 3-D view, entering
    // 3-D brings it back; between flat types nothing moves.
    void changeSurfaceType(int from, int to, ZEVOTraceCamera& camera, ZEVORotation& world, ZEVORotation& object,
                           const Frame& frame);

    // Both the stored 3-D rotation and the view's become `rotation`.
    void setRotation(const ZEVORotation& rotation, ZEVORotation& world);
    // `rotation` composed onto the stored 3-D rotation, copied to the view's.
    void addRotation(const ZEVORotation& rotation, ZEVORotation& world);

    const ZEVOTraceCamera& camera3D() const { return camera3D_; }
    const ZEVORotation& worldRotation3D() const { return worldRotation3D_; }
    const ZEVORotation& objectRotation3D() const { return objectRotation3D_; }

    // A 3-D pan by a drag of (dx, dy) points, in single precision.
    static void pan3D(ZEVOTraceCamera& camera, float dx, float dy);
    // A 3-D dolly from the drag's start Y to the current Y (points from the
    // top): 300 points change the distance by 100 %, within 0.3 ... 15.
    static void dolly3D(ZEVOTraceCamera& camera, double startY, double y);

    // Scroll-bar values 0 ... 1 of the camera; 0.5 at zoom 1, where the
    // bar is hidden (never NaN).
    static double horzScrollValue(double cameraX, double zoom, bool bipolar);
    static double vertScrollValue(double cameraY, double zoom, bool bipolar);

    // The ring offset under a click at px points from the left of a view w
    // points wide; within 0 ... columns - 1.
    static int clickColumn(double px, double width, double zoom, double cameraX, int columns);
    // The click's place along Y, 0 at the bottom of the full range and 2 at
    // the top, from py points above the bottom of a view h points high.
    static double clickRowPosition(double py, double height, double zoom, double cameraY);
    // The row at that place on linear rows, and on logarithmic ones (rows
    // - 1 to the power l / 2, rounded up only above one half); both within
    // 0 ... rows - 1, 0 without rows.
    static int linearRow(double l, int rows);
    static int logRow(double l, int rows);

private:
    ZEVOTraceCamera camera3D_;
    ZEVORotation worldRotation3D_ {};
    ZEVORotation objectRotation3D_ {};
};
