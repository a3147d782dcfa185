// The window's rules without a window: the scale lists per unit, the family
// of a parameter title, the key a display keeps its scale under, the turn of
// the circular range-top slider and how an edge time snaps to a sample; and
// the information text of a response with and without a decay.
#include "ZEVORoomAnalyzer.h"
#include "ZEVORoomDisplayRules.h"
#include "ZEVORoomInfoText.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tsl::room;

TEST(ZEVORoomDisplayRules, ScaleListsAndTheirLabelsFollowTheUnits)
{
    const struct {
        const char* units;
        std::size_t items;
        const char* first;
        const char* last;
        const char* label;
    } cases[] = {
        {"dB", 14, "0.1", "20.0", "dB/Div"},      {"dBNorm", 14, "0.1", "20.0", "dB/Div"},
        {"Clarity", 14, "0.1", "20.0", "dB/Div"}, {"s", 8, "0.01", "2.0", "s/Div"},
        {"FS", 17, "0.01", "20.0", "FS/Div"},     {"Pa/V", 17, "0.01", "20.0", "Pa/V/Div"},
        {"", 17, "0.01", "20.0", "/Div"},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> items = verticalScaleItems(c.units);
        ASSERT_EQ(items.size(), c.items) << c.units;
        EXPECT_EQ(items.front(), c.first) << c.units;
        EXPECT_EQ(items.back(), c.last) << c.units;
        EXPECT_EQ(verticalScaleUnitLabel(c.units), c.label) << c.units;
    }
    // "2.0" of the time list is followed by the decibel list from "3.0".
    EXPECT_EQ(verticalScaleItems("FS")[8], "3.0");
}

TEST(ZEVORoomDisplayRules, ParameterTitlesFallIntoTheirFamiliesAndUnitKeys)
{
    const struct {
        const char* title;
        ParameterFamily family;
        const char* key;
    } cases[] = {
        {"T30 \xCE\xBE", ParameterFamily::Nonlinearity, "\xE2\x80\xB0"},
        {"EDT \xCE\xBE", ParameterFamily::Nonlinearity, "\xE2\x80\xB0"},
        {"EDT", ParameterFamily::Times, "s"},
        {"Ts", ParameterFamily::Times, "s"},
        {"C80", ParameterFamily::Clarity, "Clarity"},
        {"D50", ParameterFamily::Definition, "Definition"},
        {"t30", ParameterFamily::Other, "default"},
        {"", ParameterFamily::Other, "default"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(familyOf(c.title), c.family) << c.title;
        EXPECT_EQ(unitKeyForDisplay(kParametersDisplay, false, c.title), c.key) << c.title;
    }
    EXPECT_EQ(unitKeyForDisplay(kIRDisplay, true, "C80"), "IRNorm");
    EXPECT_EQ(unitKeyForDisplay(kIRDisplay, false, "C80"), "IR");
    EXPECT_EQ(unitKeyForDisplay(kSquaredIRDisplay, true, ""), "dBNorm");
    EXPECT_EQ(unitKeyForDisplay("anything else", false, ""), "dB");
    EXPECT_EQ(cursorKeyForDisplay(kParametersDisplay), "Parameter");
    EXPECT_EQ(cursorKeyForDisplay("IR"), "IR");
    EXPECT_EQ(cursorKeyForDisplay("Other"), "Squared IR");
}

TEST(ZEVORoomDisplayRules, OneTurnOfTheSliderMovesTheTopByOneDivision)
{
    const struct {
        double now, previous, divisions;
    } cases[] = {
        {0.1, 0.9, 0.2}, // over the top going forward
        {0.9, 0.1, -0.2}, // over the top going back
        {0.8, 0.25, 0.55}, // exactly 0.25 does not wrap
        {0.2, 0.76, 0.44}, // just past 0.75 does
        {0.5, 0.5, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(turnedRangeTop(-20.0, 10.0, c.now, c.previous), -20.0 + 10.0 * c.divisions, 1e-9)
            << c.previous << " to " << c.now;
}

TEST(ZEVORoomDisplayRules, EdgeTimesSnapToTheNearestSampleOrTheChosenEnd)
{
    const double period = 1.0 / 48000.0;
    EXPECT_EQ(snappedEdgeIndex(10.4 * period, 0.0, period, 100, 0), 10);
    EXPECT_EQ(snappedEdgeIndex(10.5 * period, 0.0, period, 100, 0), 11) << "halves away from zero";
    EXPECT_EQ(snappedEdgeIndex(-1e20, 0.0, period, 100, 0), 0);
    EXPECT_EQ(snappedEdgeIndex(1e20, 0.0, period, 100, 99), 99);
    EXPECT_EQ(snappedEdgeIndex(100 * period, 0.0, period, 100, 99), 99) << "one past the end";
    EXPECT_EQ(snappedEdgeIndex(5 * period, 0.0, 0.0, 100, 7), 7) << "no period";
}

TEST(ZEVORoomInfoText, WithoutADecayTheTextSaysSoAndWithOneItReadsTheCursors)
{
    ZEVORoomAnalyzer engine;
    InfoCursors cursors;
    cursors.function = kSquaredIRDisplay;
    cursors.cursor1Shown = cursors.cursor2Shown = true;
    EXPECT_EQ(infoText(engine, "Full Bandwidth", cursors),
              "T20/T30: \tInsufficient Decay\nClarity: \tUnavailable\nDefinition: \tUnavailable\n");

    // An exact decay of T60 0.5 s at 48 kHz.
    const double rate = 48000.0;
    std::vector<float> x(static_cast<std::size_t>(1.2 * rate));
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float>(std::exp(-6.9078 * double(i) / rate / 0.5));
    engine.roomResponse().responseData().setSamples(x.data(), x.size());
    engine.roomResponse().setNominalSampleRate(rate);
    engine.roomResponse().setUnitLabel("FS");
    engine.computeFilteredIRs();
    engine.setTeCutoff(0.05f);
    engine.computeRoomParameters();
    cursors.index1 = 0;
    cursors.index2 = 4800;
    const std::string text = infoText(engine, "Full Bandwidth", cursors);
    EXPECT_NE(text.find("T30: \t\t"), std::string::npos) << text;
    EXPECT_NE(text.find("\tC50: \t"), std::string::npos) << text;
    // te of 50 ms names its clarity line after it: C50 twice.
    EXPECT_NE(text.find("\tC50: \t"), text.rfind("\tC50: \t")) << text;
    EXPECT_NE(text.find("\n\tCursor 1:\n\t\tX: "), std::string::npos) << text;
    EXPECT_NE(text.find("\n\tCursor Delta:\n\t\tdt: 100.000 ms"), std::string::npos) << text;
    // 0.1 s into a 0.5 s T60 the squared response is 12 dB down.
    EXPECT_NE(text.find("\t\tdy: -12.0 dB"), std::string::npos) << text;

    cursors.cursor1Shown = false;
    EXPECT_EQ(infoText(engine, "Full Bandwidth", cursors).find("Cursor Delta"), std::string::npos)
        << "no delta with one cursor";
}
