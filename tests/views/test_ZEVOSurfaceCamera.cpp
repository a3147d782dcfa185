// The 3-D view's camera side: flat and 3-D cameras across surface-type
// changes, pan and dolly, scroll values, and click positions to cursor
// indexes, against values worked out by hand.
#include "ZEVOSurfaceCamera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

ZEVOSurfaceCamera::Frame bipolar() { return {}; }

void expectPose(const ZEVOTraceCamera& c, double aperture, double x, double y, double z)
{
    EXPECT_DOUBLE_EQ(c.aperture, aperture);
    EXPECT_DOUBLE_EQ(c.viewPos[0], x);
    EXPECT_DOUBLE_EQ(c.viewPos[1], y);
    EXPECT_DOUBLE_EQ(c.viewPos[2], z);
    EXPECT_DOUBLE_EQ(c.viewDir[2], -1.0);
    EXPECT_DOUBLE_EQ(c.viewUp[1], 1.0);
}

} // namespace

TEST(ZEVOSurfaceCamera, ResetGivesTheFlatOrThe3DDefault)
{
    ZEVOSurfaceCamera s;
    ZEVOTraceCamera cam;
    s.resetCamera(cam, 0, bipolar());
    expectPose(cam, 90.0, 0.0, 0.0, 1.001);
    expectPose(s.camera3D(), 20.0, 0.0, 0.0, 8.0);
    ZEVOSurfaceCamera::Frame unipolar;
    unipolar.bipolarX = unipolar.bipolarY = false;
    s.resetCamera(cam, -2, unipolar);
    expectPose(cam, 90.0, 1.0, 1.0, 1.001);
    s.resetCamera(cam, 2, bipolar());
    expectPose(cam, 20.0, 0.0, 0.0, 8.0);
}

TEST(ZEVOSurfaceCamera, ThreeDToFlatAndBackRestoresRotationAndCamera)
{
    ZEVOSurfaceCamera s;
    ZEVOTraceCamera cam;
    ZEVORotation world {};
    ZEVORotation object {};
    s.resetCamera(cam, 1, bipolar());
    s.setRotation({30.0f, 1.0f, 0.0f, 0.0f}, world);
    s.addRotation({90.0f, 0.0f, 0.0f, 1.0f}, world);
    cam.horzPanScale = 200.0;
    cam.vertPanScale = 150.0;
    ZEVOSurfaceCamera::pan3D(cam, 25.0f, 30.0f);
    ZEVOSurfaceCamera::dolly3D(cam, 100.0, 70.0);
    const ZEVOTraceCamera before = cam;
    const ZEVORotation rotated = world;
    ASSERT_NE(rotated[0], 0.0f);

    s.changeSurfaceType(1, 0, cam, world, object, bipolar());
    // The flat map always starts from its default, unrotated.
    expectPose(cam, 90.0, 0.0, 0.0, 1.001);
    EXPECT_EQ(world, (ZEVORotation {}));
    // Changing between flat types moves nothing.
    cam.viewPos[0] = 0.3;
    s.changeSurfaceType(0, -1, cam, world, object, bipolar());
    EXPECT_DOUBLE_EQ(cam.viewPos[0], 0.3);

    s.changeSurfaceType(-1, 2, cam, world, object, bipolar());
    expectPose(cam, 20.0, before.viewPos[0], before.viewPos[1], before.viewPos[2]);
    EXPECT_EQ(world, rotated);
    // Between 3-D types the view saved at the last switch to flat returns.
    cam.viewPos[2] = 3.0;
    s.changeSurfaceType(2, 1, cam, world, object, bipolar());
    EXPECT_DOUBLE_EQ(cam.viewPos[2], before.viewPos[2]);
}

TEST(ZEVOSurfaceCamera, AddRotationComposesOntoTheStoredOne)
{
    ZEVOSurfaceCamera s;
    ZEVORotation world {};
    s.addRotation({30.0f, 0.0f, 1.0f, 0.0f}, world);
    s.addRotation({60.0f, 0.0f, 1.0f, 0.0f}, world);
    EXPECT_NEAR(world[0], 90.0f, 1e-3f);
    EXPECT_NEAR(world[2], 1.0f, 1e-5f);
    EXPECT_EQ(s.worldRotation3D(), world);
}

TEST(ZEVOSurfaceCamera, PanAndDollyWithTheClamp)
{
    ZEVOTraceCamera cam;
    cam.viewPos[0] = 0.0;
    cam.viewPos[1] = 0.0;
    cam.viewPos[2] = 8.0;
    cam.horzPanScale = 200.0;
    cam.vertPanScale = 100.0;
    // x += 20 x -8 / 200 = -0.8; y += 10 x 8 / 100 = 0.8.
    ZEVOSurfaceCamera::pan3D(cam, 20.0f, 10.0f);
    EXPECT_NEAR(cam.viewPos[0], -0.8, 1e-6);
    EXPECT_NEAR(cam.viewPos[1], 0.8, 1e-6);

    // 150 points down from the start: z + (100 - 250) x 8 / -300 = 12.
    ZEVOSurfaceCamera::dolly3D(cam, 100.0, 250.0);
    EXPECT_DOUBLE_EQ(cam.viewPos[2], 12.0);
    ZEVOSurfaceCamera::dolly3D(cam, 100.0, 400.0);
    EXPECT_DOUBLE_EQ(cam.viewPos[2], ZEVOSurfaceCamera::kMaxDolly);
    // 600 points up would pass through the data: never nearer than 0.3.
    ZEVOSurfaceCamera::dolly3D(cam, 0.0, -600.0);
    EXPECT_DOUBLE_EQ(cam.viewPos[2], ZEVOSurfaceCamera::kMinDolly);
}

TEST(ZEVOSurfaceCamera, ScrollValuesAreNeverNaN)
{
    struct Case {
        double position, zoom;
        bool bipolar;
        double horz, vert;
    };
    const Case cases[] = {
        {0.0, 1.0, true, 0.5, 0.5}, // zoom 1: the bar is hidden, 0.5 stands in for 0/0
        {1.0, 1.0, false, 0.5, 0.5},
        // (0.25 - 0.5 + 1) x 0.5 / 0.5 = 0.75; (0.25 - 1 + 0.5) x 0.5 / -0.5 = 0.25.
        {0.25, 0.5, true, 0.75, 0.25},
        // (1.5 - 0.5) x 0.5 / 0.5 = 1; (1.5 - 2 + 0.5) x 0.5 / -0.5 = 0.
        {1.5, 0.5, false, 1.0, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(ZEVOSurfaceCamera::horzScrollValue(c.position, c.zoom, c.bipolar), c.horz);
        EXPECT_DOUBLE_EQ(ZEVOSurfaceCamera::vertScrollValue(c.position, c.zoom, c.bipolar), c.vert);
    }
    EXPECT_FALSE(std::isnan(ZEVOSurfaceCamera::horzScrollValue(NAN, 0.5, true)));
}

TEST(ZEVOSurfaceCamera, ClickToColumnAndRow)
{
    // A 400 x 300 view at zoom 1, camera at the centre: the left edge is
    // column 0, the right edge the last, the middle (n - 1) / 2.
    EXPECT_EQ(ZEVOSurfaceCamera::clickColumn(0.0, 400.0, 1.0, 0.0, 11), 0);
    EXPECT_EQ(ZEVOSurfaceCamera::clickColumn(200.0, 400.0, 1.0, 0.0, 11), 5);
    EXPECT_EQ(ZEVOSurfaceCamera::clickColumn(400.0, 400.0, 1.0, 0.0, 11), 10);
    // 10 x (100 x 2 x 0.5 / 400 + 0.5 + 0.5) x 0.5 = 6.25 -> 6.
    EXPECT_EQ(ZEVOSurfaceCamera::clickColumn(100.0, 400.0, 0.5, 0.5, 11), 6);
    EXPECT_EQ(ZEVOSurfaceCamera::clickColumn(-50.0, 400.0, 1.0, 0.0, 11), 0);
    EXPECT_EQ(ZEVOSurfaceCamera::clickColumn(10.0, 0.0, 1.0, 0.0, 11), 0);

    // l = 75 x 2 / 300 + 0 + 1 - 1 = 0.5; linear rows: 0.5 x 100 x 0.5 = 25.
    const double l = ZEVOSurfaceCamera::clickRowPosition(75.0, 300.0, 1.0, 0.0);
    EXPECT_DOUBLE_EQ(l, 0.5);
    EXPECT_EQ(ZEVOSurfaceCamera::linearRow(l, 101), 25);
    EXPECT_EQ(ZEVOSurfaceCamera::linearRow(2.0, 101), 100);
    EXPECT_EQ(ZEVOSurfaceCamera::linearRow(2.5, 101), 100);
    // Logarithmic rows: 100^(l/2). l = 1 -> 10; l = 2 -> 100; l = 0 -> 1.
    EXPECT_EQ(ZEVOSurfaceCamera::logRow(1.0, 101), 10);
    EXPECT_EQ(ZEVOSurfaceCamera::logRow(2.0, 101), 100);
    EXPECT_EQ(ZEVOSurfaceCamera::logRow(0.0, 101), 1);
    // 100^0.3 = 3.98 -> 4; 100^0.25 = 3.16 -> 3 (a fraction up to one half
    // stays down); 9 rows, l = 1: 8^0.5 = 2.83 -> 3.
    EXPECT_EQ(ZEVOSurfaceCamera::logRow(0.6, 101), 4);
    EXPECT_EQ(ZEVOSurfaceCamera::logRow(0.5, 101), 3);
    EXPECT_EQ(ZEVOSurfaceCamera::logRow(1.0, 9), 3);
    EXPECT_EQ(ZEVOSurfaceCamera::logRow(1.0, 0), 0);
}
