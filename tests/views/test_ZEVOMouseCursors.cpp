// Which mouse-cursor image each mode and modifier set shows.
#include "ZEVOMouseCursors.h"

#include <gtest/gtest.h>

using ZEVOMouseCursors::Choice;

// The table fixes how modifiers combine in mode 2: Option alone decides Plus or Minus, while Shift
// adds Horz and Control adds Vert. In mode 1 Option gives the dolly, and Shift with Control but no
// Option gives the open hand. Modes 0 and 3 show the crosshair, mode 0 even with all three
// modifiers held.
TEST(TraceMouseCursors, ImagesByModeAndModifiers)
{
    struct Case {
        int mode;
        bool option, shift, control;
        Choice::Kind kind;
        const char* image;
    };
    const Case cases[] = {
        {2, false, false, false, Choice::Kind::Image, "MagGlassPlus.tiff"},
        {2, true, false, false, Choice::Kind::Image, "MagGlassMinus.tiff"},
        {2, false, true, false, Choice::Kind::Image, "MagGlassPlusHorz.tiff"},
        {2, true, true, false, Choice::Kind::Image, "MagGlassMinusHorz.tiff"},
        {2, false, false, true, Choice::Kind::Image, "MagGlassPlusVert.tiff"},
        {2, true, false, true, Choice::Kind::Image, "MagGlassMinusVert.tiff"},
        {2, false, true, true, Choice::Kind::Image, "MagGlassPlusHorz.tiff"}, // Shift before Control
        {1, true, false, false, Choice::Kind::Image, "Dolly.tiff"},
        {1, false, true, true, Choice::Kind::OpenHand, ""},
        {0, true, true, true, Choice::Kind::Crosshair, ""},
        {3, false, false, false, Choice::Kind::Crosshair, ""},
    };
    for (const Case& c : cases) {
        const Choice choice = ZEVOMouseCursors::choiceFor(c.mode, c.option, c.shift, c.control);
        // The four values print run together on failure, so 2110 means mode 2 with Option and
        // Shift but not Control.
        EXPECT_EQ(choice.kind, c.kind) << c.mode << c.option << c.shift << c.control;
        EXPECT_EQ(choice.imageName, c.image) << c.mode << c.option << c.shift << c.control;
    }
}

// The hot spot follows the image width, not only the name: a 24 wide magnifier still has the small
// one, a 32 wide one the large.
TEST(TraceMouseCursors, HotSpotsBySizeOfImage)
{
    EXPECT_EQ(ZEVOMouseCursors::hotSpot("MagGlassPlus.tiff", 16), QPoint(6, 6));
    EXPECT_EQ(ZEVOMouseCursors::hotSpot("MagGlassPlus.tiff", 32), QPoint(26, 26));
    EXPECT_EQ(ZEVOMouseCursors::hotSpot("MagGlassMinusVert.tiff", 24), QPoint(6, 6));
    EXPECT_EQ(ZEVOMouseCursors::hotSpot("MagGlassMinusVert.tiff", 32), QPoint(26, 26));
    EXPECT_EQ(ZEVOMouseCursors::hotSpot("Dolly.tiff", 16), QPoint(6, 7));
    EXPECT_EQ(ZEVOMouseCursors::hotSpot("Dolly.tiff", 32), QPoint(26, 31));
}

// Mode 3 with Option is the trackball here, though choiceFor gives a crosshair for mode 3 without
// modifiers.
TEST(TraceMouseCursors, TheThreeDViewsTrackballAndHotSpots)
{
    const Choice trackball = ZEVOMouseCursors::choiceFor3D(3, true, false, false);
    EXPECT_EQ(trackball.kind, Choice::Kind::Image);
    EXPECT_EQ(trackball.imageName, "Trackball.tiff");
    EXPECT_EQ(ZEVOMouseCursors::choiceFor3D(2, true, true, false).imageName, "MagGlassMinusHorz.tiff");
    EXPECT_EQ(ZEVOMouseCursors::choiceFor3D(4, false, false, false).kind, Choice::Kind::Crosshair);

    struct Case {
        const char* image;
        int width;
        QPoint hot;
    };
    // The width limit depends on the image: 24 to 25 for the trackball and the Vert magnifier, 16
    // to 17 for the plain one. Dolly's coordinates are swapped against hotSpot: (7, 6) here, (6,
    // 7) there.
    const Case cases[] = {
        {"Trackball.tiff", 24, {7, 8}},
        {"Trackball.tiff", 25, {29, 33}},
        {"Dolly.tiff", 24, {7, 6}},
        {"Dolly.tiff", 32, {31, 26}},
        {"MagGlassPlus.tiff", 16, {6, 6}},
        {"MagGlassPlus.tiff", 17, {26, 26}},
        {"MagGlassPlusVert.tiff", 24, {6, 6}},
        {"MagGlassPlusVert.tiff", 25, {26, 26}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZEVOMouseCursors::hotSpot3D(c.image, c.width), c.hot) << c.image << " " << c.width;
}
