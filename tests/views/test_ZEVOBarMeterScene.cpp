// The bar meter's colour bands and scene against the colour map's closed
// form: linear interpolation of the map's colours between its points.
#include "ZEVOBarMeterColorMap.h"
#include "ZEVOBarMeterScene.h"

#include <gtest/gtest.h>

namespace {

void expectColor(const ZEVOSceneColor& c, float r, float g, float b, const char* what)
{
    EXPECT_NEAR(c.r, r, 1e-5) << what;
    EXPECT_NEAR(c.g, g, 1e-5) << what;
    EXPECT_NEAR(c.b, b, 1e-5) << what;
    EXPECT_FLOAT_EQ(c.a, 1.0f) << what;
}

} // namespace

TEST(BarMeterColorMap, TheDefaultSchemeFillsABarAt099InThreeBandsWithASolidRedTop)
{
    ZEVOBarMeterColorMap map;
    ASSERT_EQ(map.colors().size(), 4u);
    EXPECT_TRUE(map.solidTopColor());
    std::vector<ZEVOBarBand> bands;
    map.bandsFor(0.99f, bands);
    ASSERT_EQ(bands.size(), 3u);
    EXPECT_FLOAT_EQ(bands[0].from, 0.0f);
    EXPECT_FLOAT_EQ(bands[0].to, 0.5f);
    expectColor(bands[0].fromColor, 0, 0, 1, "blue foot");
    expectColor(bands[0].toColor, 0, 1, 0, "green at 0.5");
    EXPECT_FLOAT_EQ(bands[1].to, 0.975f);
    expectColor(bands[1].toColor, 1, 1, 0, "yellow at 0.975");
    // Above the second-to-last point the band starts red and ends where
    // yellow→red stands at 0.99: t = 0.015 / 0.025 = 0.6.
    EXPECT_FLOAT_EQ(bands[2].from, 0.975f);
    EXPECT_FLOAT_EQ(bands[2].to, 0.99f);
    expectColor(bands[2].fromColor, 1, 0, 0, "solid top");
    expectColor(bands[2].toColor, 1, 0.4f, 0, "yellow-red at 0.99");
    // Without the solid top the band starts yellow.
    map.setSolidTopColor(false);
    map.bandsFor(0.99f, bands);
    expectColor(bands[2].fromColor, 1, 1, 0, "no solid top");
}

TEST(BarMeterColorMap, BandsAtTheEndsAndOnThePoints)
{
    ZEVOBarMeterColorMap map;
    std::vector<ZEVOBarBand> bands;
    map.bandsFor(0.0f, bands);
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(bands[0].from, bands[0].to) << "a value of 0 shows no bar";
    map.bandsFor(-3.0f, bands);
    EXPECT_EQ(bands.back().to, 0.0f);
    map.bandsFor(1.7f, bands);
    EXPECT_FLOAT_EQ(bands.back().to, 1.0f) << "a value above 1 fills to the top";
    map.bandsFor(0.5f, bands);
    ASSERT_EQ(bands.size(), 1u) << "a value on a point ends there";
    EXPECT_FLOAT_EQ(bands[0].to, 0.5f);

    // One colour: a plain bar to the value.
    map.setColors({{0.2f, 0.4f, 0.6f, 0.5f}});
    map.bandsFor(0.3f, bands);
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_FLOAT_EQ(bands[0].to, 0.3f);
    expectColor(bands[0].toColor, 0.2f, 0.4f, 0.6f, "single colour");
}

TEST(BarMeterColorMap, SchemesPointsAndLineColours)
{
    ZEVOBarMeterColorMap map;
    map.setColorScheme(0);
    ASSERT_EQ(map.colors().size(), 5u);
    EXPECT_FLOAT_EQ(map.divisionPoints()[1], 0.25f);
    expectColor(map.colorAt(0.125f), 0, 0.5f, 1, "blue-cyan halfway");
    map.setColorScheme(2);
    expectColor(map.colorAt(0.25f), 0.75f, 0.75f, 0.75f, "white to black");
    expectColor(map.colorAt(-1.0f), 1, 1, 1, "below the first point");
    expectColor(map.colorAt(2.0f), 0, 0, 0, "above the last point");
    // Points of another count than the colours are ignored.
    map.setDivisionPoints({0.0f, 0.2f, 1.0f});
    EXPECT_FLOAT_EQ(map.divisionPoints()[1], 1.0f);
    map.setDivisionPoints({0.0f, 0.5f});
    EXPECT_FLOAT_EQ(map.divisionPoints()[1], 0.5f);
    expectColor(map.colorAt(0.5f), 0, 0, 0, "on the last point");
    // An empty colour list keeps the map.
    map.setColors({});
    EXPECT_EQ(map.colors().size(), 2u);
    // A line below the first point is drawn at it.
    map.setDivisionPoints({0.1f, 0.5f});
    EXPECT_FLOAT_EQ(map.linePosition(0.05f), 0.1f);
    EXPECT_FLOAT_EQ(map.linePosition(0.3f), 0.3f);
}

TEST(BarMeterScene, OneBarSpansTheUnitIntervalAndLayersLinesOverIt)
{
    ZEVOBarMeterState state;
    state.numberOfBars = 1;
    state.values[0] = 0.6f;
    state.updateBarCoordinates();
    EXPECT_FLOAT_EQ(state.barWidth, 1.0f);
    EXPECT_FLOAT_EQ(state.barCentre(0), 0.5f);
    state.drawMaxLines = true;
    state.maxValues[0] = 0.8f;
    state.drawCursor[0] = true;
    state.drawLevelLine[0] = true;
    ZEVOBarMeterScene scene;
    scene.build(state, 100, 200);
    ASSERT_EQ(scene.quads.size(), 2u);
    EXPECT_FLOAT_EQ(scene.quads[0].x0, 0.0f);
    EXPECT_FLOAT_EQ(scene.quads[0].x1, 1.0f);
    EXPECT_FLOAT_EQ(scene.quads[1].y1, 0.6f);
    // No separators for one bar; max line, frame, cursor in that order.
    ASSERT_EQ(scene.lines.size(), 3u);
    EXPECT_FLOAT_EQ(scene.lines[0].points[1], 0.8f);
    EXPECT_FLOAT_EQ(scene.lines[0].width, state.gridWidth + 2.0f);
    const ZEVOScenePrimitive& cursor = scene.lines[2];
    ASSERT_EQ(cursor.points.size(), 8u);
    EXPECT_FLOAT_EQ(cursor.points[0], 0.5f) << "the cursor stands at the bar centre";
    EXPECT_FLOAT_EQ(cursor.points[5], 0.6f) << "its level line at the bar value";

    // Horizontal bars swap the axes; more bars bring separators in the
    // background colour.
    state.vertical = false;
    state.numberOfBars = 4;
    state.values = {0.2f, 0.4f, 0.6f, 0.8f};
    state.updateBarCoordinates();
    state.drawMaxLines = false;
    state.drawCursor[0] = false;
    scene.build(state, 200, 100);
    EXPECT_FLOAT_EQ(scene.quads.back().y0, 0.75f);
    EXPECT_FALSE(scene.quads.back().alongY);
    ASSERT_GE(scene.lines.size(), 1u);
    EXPECT_EQ(scene.lines[0].points.size(), 5u * 4u) << "the first bar's lower side and every upper side";
}
