/*
 * Checks the values the application registers as its preference defaults and how they combine with
 * values a user has set. Before each test the shared defaults object gets a new in-memory store
 * and the registration runs against it, so no test reads real settings or another test's. The
 * tests then read plain values by type, colours through one helper, and finally set, re-register
 * and remove keys to show which layer answers.
 */
#include "ColorDefaults.h"
#include "UserDefaults.h"
#include "ZEVOApplicationDefaults.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ApplicationDefaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The storage is replaced before registering, because standard() is one object shared by
        // the whole process and would otherwise carry values over from the test before.
        tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>());
        ZEVOApplicationDefaults::registerDefaults(defaults());
    }
    static tsl::UserDefaults& defaults() { return tsl::UserDefaults::standard(); }
    static tsl::Color colour(const std::string& key)
    {
        const auto c = tsl::colorForKey(defaults(), key);
        // A helper that returns a value can't use ASSERT, so a missing key is recorded as a
        // failure with its name and the test goes on with a default colour.
        EXPECT_TRUE(c.has_value()) << key;
        return c.value_or(tsl::Color {});
    }
};

TEST_F(ApplicationDefaults, AFreshUserReadsTheRegisteredValues)
{
    EXPECT_EQ(defaults().integerForKey("OpenRecentProjectKey"), 2);
    EXPECT_EQ(defaults().integerForKey("ModuleStartDeviceKey"), 0);
    EXPECT_TRUE(defaults().boolForKey("RestoreProjectDeviceInfoKey"));
    EXPECT_TRUE(defaults().boolForKey("RestoreProjectDeviceRateInfoKey"));
    EXPECT_EQ(defaults().stringForKey("CheckForUpdatesAtLaunchKey"), "YES");
    EXPECT_FALSE(defaults().boolForKey("CloseAllDrawersWithToolbarKey"));
    EXPECT_EQ(defaults().integerForKey("AllowRealtimeSurfacePlots"), 1);
    EXPECT_EQ(defaults().integerForKey("ShowAdvancedExcitationOptions"), 0);
    EXPECT_EQ(defaults().doubleForKey("OutOfBandExcitationAmplitude"), 0.0);
    EXPECT_FLOAT_EQ(defaults().floatForKey("TraceDecimationThresholdKey"), 3.0f);
    EXPECT_EQ(defaults().integerForKey("TraceDecimationTypeKey"), 1);
    for (const char* key : {"GridWidthKey", "CursorWidthKey", "TraceWidthKey"})
        EXPECT_FLOAT_EQ(defaults().floatForKey(key), 1.6f) << key;
    EXPECT_EQ(defaults().stringForKey("BarColorTypeKey"), "Default");
    EXPECT_EQ(defaults().stringForKey("FontName"), "Helvetica");
    EXPECT_FLOAT_EQ(defaults().floatForKey("FontSize"), 12.0f);
}

TEST_F(ApplicationDefaults, ColoursAreDeviceRGBWithFullAlpha)
{
    const struct {
        const char* key;
        double r, g, b;
    } cases[] = {
        {"BackgroundColorKey", 0, 0, 0},     {"SelectionColorKey", 0, 0.9, 0.9}, {"GridColorKey", 0.3, 0.3, 0.3},
        {"CursorColorKey", 0, 0, 1},         {"CursorColor2Key", 0.5, 0, 1},     {"TextColorKey", 0, 1, 1},
        {"TextBackgroundColorKey", 0, 0, 0}, {"CustomBarColorKey", 0, 1, 1},     {"TraceColor1Key", 1, 0, 0},
        {"TraceColor2Key", 0, 1, 0},         {"TraceColor3Key", 1, 1, 0},        {"TraceColor4Key", 0, 1, 1},
        {"TraceColor5Key", 1, 0, 1},         {"TraceColor6Key", 0.5, 0.5, 0.5},  {"TraceColor7Key", 0.5, 1, 0},
        {"TraceColor8Key", 0, 1, 0.5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(colour(c.key), tsl::Color::deviceRGB(c.r, c.g, c.b)) << c.key;
    // Colours 9 to 16 repeat 1 to 8: for i = 1, TraceColor9Key must equal TraceColor1Key, and for
    // i = 8, 16 must equal 8.
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(colour("TraceColor" + std::to_string(i + 8) + "Key"),
                  colour("TraceColor" + std::to_string(i) + "Key"))
            << i;
    // Asked directly and not through colour(), which would count the absent key as a failure.
    EXPECT_FALSE(tsl::colorForKey(defaults(), "TraceColor17Key").has_value());
}

TEST_F(ApplicationDefaults, AUserValueWinsAndRemovingItBringsTheRegisteredOneBack)
{
    tsl::setColor(defaults(), tsl::Color::deviceRGB(1, 1, 1), "BackgroundColorKey");
    defaults().setInteger(1, "ModuleStartDeviceKey");
    EXPECT_EQ(colour("BackgroundColorKey"), tsl::Color::deviceRGB(1, 1, 1));
    EXPECT_EQ(defaults().integerForKey("ModuleStartDeviceKey"), 1);

    // Registering again at the next launch leaves the user's values alone.
    ZEVOApplicationDefaults::registerDefaults(defaults());
    EXPECT_EQ(defaults().integerForKey("ModuleStartDeviceKey"), 1);

    // Removing a key takes away only the user's value, so reads fall back to black and 0.
    defaults().removeObjectForKey("BackgroundColorKey");
    defaults().removeObjectForKey("ModuleStartDeviceKey");
    EXPECT_EQ(colour("BackgroundColorKey"), tsl::Color::deviceRGB(0, 0, 0));
    EXPECT_EQ(defaults().integerForKey("ModuleStartDeviceKey"), 0);
}

} // namespace
