// The primitives of a frame: the drawing code fills several at once (a grid
// with its decade lines), so one handed out must stay where it is while
// more are added, in the first frame and in frames that reuse the buffers.
#include "ZEVOTraceScene.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TraceScene, APrimitiveHandedOutTakesSegmentsAfterManyMoreWereAdded)
{
    ZEVOTraceScene scene;
    for (int frame = 0; frame < 2; ++frame) {
        scene.clear();
        ZEVOScenePrimitive& first = scene.add(ZEVOScenePrimitive::Kind::Lines, {}, 1.0f);
        for (int i = 0; i < 100 * (frame + 1); ++i)
            scene.add(ZEVOScenePrimitive::Kind::Lines, {}, 2.0f);
        ZEVOTraceScene::addSegment(first, 0.0f, 1.0f, 2.0f, 3.0f);
        ASSERT_EQ(scene.size(), 101u + 100u * frame);
        EXPECT_EQ(scene[0].points, (std::vector<float> {0.0f, 1.0f, 2.0f, 3.0f})) << "frame " << frame;
        EXPECT_EQ(scene[0].width, 1.0f);
        EXPECT_TRUE(scene[1].points.empty());
    }
}

} // namespace
