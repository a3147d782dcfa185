// Values a careless or hostile script sends to the tools' own properties,
// against the real application: huge numbers, the largest integers, codes
// where numbers belong, lengths no period can be built for, levels above
// full scale, requests that would do nothing. Each is refused at once and
// changes nothing, or is taken within range; the application serves on.
#include "ScriptedApplication.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using HostileToolValues = ScriptedApplication;

struct ToolValue {
    const char* specifier;
    const char* property;
    QString value;
    // The error number, or kAnyError; 0: taken.
    int error;
    // What a get answers afterwards; "" to skip the get.
    std::string after = {};
};

bool built(const char* plugIn) { return std::filesystem::exists(plugIn); }

} // namespace

TEST_F(HostileToolValues, EachIsRefusedOrTakenWithinRangeAndTheApplicationServesOn)
{
    std::vector<ToolValue> cases;
    if (built(SIGGEN_PLUGIN_PATH)) {
        ASSERT_EQ(script({"make", "signalGenerators"}).status, 0);
        const char* g = "signalGenerators[1]";
        ASSERT_EQ(script({"set", g, "sweptSineLengthSamples", "4800"}).status, 0);
        ASSERT_EQ(script({"set", g, "pASignalLevel", "25"}).status, 0);
        cases.insert(cases.end(),
                     {
                         // A code is no number: 'ABCD' is not 1,094,861,636 samples.
                         {g, "sweptSineLengthSamples", "'ABCD'", -1700, "4800\n"},
                         {g, "sweptSineLengthSamples", "2000000000", -1708, "4800\n"},
                         {g, "sweptSineLengthSamples", "1e308", -1708, "4800\n"},
                         {g, "sweptSineLengthSeconds", "1000", -1708},
                         {g, "pseudorandomLength", "1000000000", -1708},
                         {g, "pseudorandomLength", "9223372036854775807", -1708},
                         {g, "pASignalLevel", "1e308", -1708, "25\n"},
                         {g, "pASignalLevel", "-1e308", -1708, "25\n"},
                         {g, "pASignalLevel", "'ABCD'", -1700, "25\n"},
                         {g, "pASignalFrequency", "1e9", -1708},
                         {g, "pBSignalPhase", "1e9", -1708},
                         {g, "mlsLength", "9223372036854775808", kAnyError},
                         // Requests that would do nothing.
                         {g, "auGeneratorOutput", "true", -1708, "false\n"},
                         {g, "selectedChannels", "{}", -1708},
                     });
    }
    if (built(DUALFFT_PLUGIN_PATH)) {
        ASSERT_EQ(script({"make", "dualFFTAnalyzers"}).status, 0);
        const char* d = "dualFFTAnalyzers[1]";
        ASSERT_EQ(script({"set", d, "excitationLevel", "-20"}).status, 0);
        ASSERT_EQ(script({"set", d, "numberOfAverages", "4"}).status, 0);
        ASSERT_EQ(script({"set", d, "overlapPercentage", "50"}).status, 0);
        const std::string length = script({"get", d, "fftLength"}).out;
        cases.insert(cases.end(),
                     {
                         // No output above full scale.
                         {d, "excitationLevel", "40", -1708, "-20\n"},
                         {d, "excitationLevel", "1e308", -1708, "-20\n"},
                         {d, "excitationLevel", "-1e308", -1708, "-20\n"},
                         {d, "numberOfAverages", "0", -1708, "4\n"},
                         {d, "numberOfAverages", "-1", -1708, "4\n"},
                         {d, "numberOfAverages", "9223372036854775807", -1708, "4\n"},
                         {d, "fftLength", "0", -1708, length},
                         {d, "fftLength", "1", -1708, length},
                         {d, "fftLength", "-1", -1708, length},
                         {d, "fftLength", "100", -1708, length},
                         {d, "fftLength", "101", -1708, length},
                         {d, "overlapPercentage", "1e308", -1708, "50\n"},
                         {d, "overlapPercentage", "-1e308", -1708, "50\n"},
                         {d, "overlapPercentage", "-5", -1708, "50\n"},
                         {d, "overlapPercentage", "100", -1708, "50\n"},
                         {d, "excitationChannel", "'ABCD'", -1708},
                         {d, "excitationChannel", "1e308", -1708},
                     });
    }
    if (built(OCTAVE_PLUGIN_PATH)) {
        ASSERT_EQ(script({"make", "octaveAnalyzers"}).status, 0);
        const char* o = "octaveAnalyzers[1]";
        ASSERT_EQ(script({"set", o, "cursor1Index", "0"}).status, 0);
        const std::string lowest = script({"get", o, "cursor1Frequency"}).out;
        // Below the lowest band: the lowest band, not the highest.
        cases.push_back({o, "cursor1Frequency", "0.5", 0, lowest});
        cases.push_back({o, "cursor1Index", "-9223372036854775808", 0, "0\n"});
    }
    if (fftPlugInBuilt()) {
        ASSERT_EQ(script({"make", "FFTAnalyzers"}).status, 0);
        const char* f = "FFTAnalyzers[1]";
        cases.push_back({f, "cursor1Index", "-9223372036854775808", 0});
        cases.push_back({f, "cursor1Bar", "1e308", -1708});
        cases.push_back({f, "cursor1PeakTrack", "'ABCD'", -1708});
    }
    if (cases.empty())
        GTEST_SKIP() << "no tool plug-in is built";

    for (const ToolValue& c : cases) {
        SCOPED_TRACE(std::string(c.specifier) + " " + c.property + " " + c.value.toStdString());
        const ScriptAnswer a = script({"set", c.specifier, c.property, c.value});
        ASSERT_TRUE(expectAnswer(a, c.error));
        ASSERT_TRUE(applicationIsServing());
        if (!c.after.empty()) {
            EXPECT_EQ(script({"get", c.specifier, c.property}).out, c.after);
        }
    }
}

TEST_F(HostileToolValues, GrabWritesNothingOutsideTheFolderItNames)
{
    if (!fftPlugInBuilt())
        GTEST_SKIP() << "the FFT Analyzer plug-in is not built";
    ASSERT_EQ(script({"make", "FFTAnalyzers"}).status, 0);
    const std::filesystem::path folder = path("shots");
    std::filesystem::create_directory(folder);
    for (const QString& target : {QStringLiteral("/"), QString::fromStdString(folder.string() + "/"),
                                  QString::fromStdString(folder.string() + "/..")}) {
        SCOPED_TRACE(target.toStdString());
        const ScriptAnswer a = script({"grab", "FFTAnalyzers[1]", "ToDirectory", target});
        EXPECT_EQ(a.error, -1708) << a.out;
        EXPECT_EQ(a.out, "error -1708: The 'to' parameter was invalid.\n");
    }
    EXPECT_FALSE(std::filesystem::exists("/.pdf"));
    EXPECT_FALSE(std::filesystem::exists(path("shots.pdf")));
    EXPECT_FALSE(std::filesystem::exists(path("..pdf")));
    EXPECT_TRUE(fileNames(folder.string()).empty());
}
