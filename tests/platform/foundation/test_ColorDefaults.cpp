/*
 * Stores colours in user defaults kept in memory and reads them back, checking that space,
 * components and alpha survive and that unusable data gives no colour at all. A colour passes
 * through encodeColor into a byte block held under a key, and colorForKey finds the block and
 * decodes it. Values come from two layers, the registered defaults and what setColor stores, with
 * the stored one read first. Each test builds its own storage, so nothing carries over between
 * them.
 */
#include "ColorDefaults.h"
#include "DefaultsStorage.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tsl;

TEST(ColorDefaults, EverySpaceRoundTripsThroughTheDefaults)
{
    UserDefaults d(std::make_unique<MemoryDefaultsStorage>());
    const Color colors[] = {
        Color::deviceRGB(0, 0.9, 0.9),
        Color::calibratedRGB(0.1, 0.2, 0.30000000000000004, 0.5),
        Color::calibratedWhite(0.3),
        Color::deviceWhite(1.0, 0.25),
        Color::deviceCMYK(0.1, 0.2, 0.3, 0.4, 0.75),
    };
    for (const Color& c : colors) {
        // One key serves all five colours, so each pass also proves that a new colour replaces one
        // of another space and component count.
        setColor(d, c, "SelectionColorKey");
        const auto back = colorForKey(d, "SelectionColorKey");
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, c);
        EXPECT_EQ(back->space, c.space);
    }
}

TEST(ColorDefaults, EqualityWeighsSpaceComponentsAndAlpha)
{
    EXPECT_EQ(Color::deviceRGB(1, 0, 0), Color::deviceRGB(1, 0, 0, 1));
    EXPECT_NE(Color::deviceRGB(1, 0, 0), Color::calibratedRGB(1, 0, 0));
    EXPECT_NE(Color::deviceRGB(1, 0, 0), Color::deviceRGB(1, 0, 0.5));
    EXPECT_NE(Color::deviceRGB(1, 0, 0), Color::deviceRGB(1, 0, 0, 0.5));
    // Components a space does not use are not compared.
    Color gray = Color::deviceWhite(0.5);
    // A white uses one component, so index 2 is left over and must not affect equality.
    gray.components[2] = 7;
    EXPECT_EQ(gray, Color::deviceWhite(0.5));
}

TEST(ColorDefaults, RegisteredColourReadsUntilTheUserSetsOne)
{
    UserDefaults d(std::make_unique<MemoryDefaultsStorage>());
    d.registerDefaults({{"TraceColor1Key", encodeColor(Color::deviceRGB(1, 0, 0))}});
    EXPECT_EQ(colorForKey(d, "TraceColor1Key"), Color::deviceRGB(1, 0, 0));
    setColor(d, Color::deviceRGB(0, 1, 0.5), "TraceColor1Key");
    EXPECT_EQ(colorForKey(d, "TraceColor1Key"), Color::deviceRGB(0, 1, 0.5));
}

TEST(ColorDefaults, NoColourForAbsentForeignOrBrokenData)
{
    UserDefaults d(std::make_unique<MemoryDefaultsStorage>());
    // The damaged copies below differ from this good encoding in one byte or in length alone, so
    // each refusal has a single cause.
    const Data good = encodeColor(Color::deviceRGB(0.5, 0.5, 0.5));
    Data wrongVersion = good;
    wrongVersion[2] = 9;
    Data unknownSpace = good;
    unknownSpace[3] = 0;
    Data wrongCount = good;
    wrongCount[4] = 4;
    // Encoding accepts a NaN; it is the reading side that must turn it down.
    Data nanComponent = encodeColor(Color::deviceRGB(std::numeric_limits<double>::quiet_NaN(), 0, 0));
    d.registerDefaults({
        {"Text", "red"},
        {"Number", 3},
        {"Empty", Data {}},
        {"Short", Data(good.begin(), good.end() - 1)},
        {"Long",
         [&] {
             Data x = good;
             x.push_back(0);
             return x;
         }()},
        {"WrongVersion", wrongVersion},
        {"UnknownSpace", unknownSpace},
        {"WrongCount", wrongCount},
        {"NaN", nanComponent},
    });
    for (const char* key :
         {"Absent", "Text", "Number", "Empty", "Short", "Long", "WrongVersion", "UnknownSpace", "WrongCount", "NaN"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(colorForKey(d, key));
    }
    // Cuts the encoding at each length from zero to one byte short.
    for (std::size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(decodeColor(Data(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n))));
}

TEST(ColorDefaults, RgbaForDrawing)
{
    using A = std::array<double, 4>;
    EXPECT_EQ(Color::deviceRGB(0.5, 0, 1, 0.5).rgba(), (A {0.5, 0, 1, 0.5}));
    EXPECT_EQ(Color::calibratedWhite(0.25).rgba(), (A {0.25, 0.25, 0.25, 1}));
    // Each channel is (1 - ink) * (1 - black): red 0 * 0.5 = 0, green 1 * 0.5 = 0.5, blue 0.5 *
    // 0.5 = 0.25.
    EXPECT_EQ(Color::deviceCMYK(1, 0, 0.5, 0.5).rgba(), (A {0, 0.5, 0.25, 1}));
}
