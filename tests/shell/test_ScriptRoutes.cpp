// Route and unroute of tools and generators by tessaline-script on the
// loopback: each answers true with the route made, or its error with
// nothing changed.
#include "ScriptedApplication.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using ScriptRoutes = ScriptedApplication;

// Runs a table of route commands against one application and reads a probe before and after each.
// The comparison shows whether a command had its effect, and that a refused one left the probed
// value alone.
TEST_F(ScriptRoutes, EachRouteIsMadeOrRefusedWithNothingChanged)
{
    // All four plug-ins are needed, as the table uses tools from each; one missing file skips the
    // whole test.
    for (const char* path : {FFT_PLUGIN_PATH, DUALFFT_PLUGIN_PATH, SLM_PLUGIN_PATH, SIGGEN_PLUGIN_PATH})
        if (!std::filesystem::exists(path))
            GTEST_SKIP() << path << " is not built";
    // One of each kind, so that index 1 in the commands below names an existing tool or generator.
    for (const char* kind :
         {"FFTAnalyzers", "dualFFTAnalyzers", "soundLevelMeters", "signalGenerators", "sineGenerators"})
        ASSERT_EQ(script({"make", kind}).status, 0) << kind;
    const QString in1 = QStringLiteral("devices[1].inputChannels[1]");
    const QString in2 = QStringLiteral("devices[1].inputChannels[2]");
    const QString out1 = QStringLiteral("devices[1].outputChannels[1]");

    struct Case {
        const char* name;
        QStringList command;
        std::string answer; // the whole answer, or the error's start
        // What shows the route: it changes when routed, stays otherwise.
        QStringList probe;
        // Kept apart from the answer, because "true" does not imply a change: routing an input
        // that is already there succeeds and alters nothing.
        bool changes;
    };
    // The analyzers gain or lose channels, so a count shows a route. The meter moves from one
    // input to another, which only its selected channels reveal.
    const QStringList fftChannels {"count", "FFTAnalyzers[1]", "dataChannels"};
    const QStringList dualChannels {"count", "dualFFTAnalyzers[1]", "dataChannels"};
    const QStringList slmInput {"get", "soundLevelMeters[1]", "selectedChannels"};
    // The order matters, since each case starts from what the earlier ones left. Input 2 goes to
    // the FFT analyzer, is routed again without effect, then is taken off, and only for that
    // reason is the second unroute refused.
    const Case cases[] = {
        {"second input to the FFT analyzer",
         {"route", "FFTAnalyzers[1]", "FromChannel", in2},
         "true\n",
         fftChannels,
         true},
        {"the same input again", {"route", "FFTAnalyzers[1]", "FromChannel", in2}, "true\n", fftChannels, false},
        {"a tool as a channel's source",
         {"route", "FFTAnalyzers[1]", "ToChannel", out1},
         "error -1708: ",
         fftChannels,
         false},
        {"an output of the device to the FFT analyzer",
         {"route", "FFTAnalyzers[1]", "FromChannel", out1},
         "true\n",
         fftChannels,
         true},
        {"the input off the FFT analyzer",
         {"unroute", "FFTAnalyzers[1]", "FromChannel", in2},
         "true\n",
         fftChannels,
         true},
        {"an input it does not read off it",
         {"unroute", "FFTAnalyzers[1]", "FromChannel", in2},
         "error -1708: ",
         fftChannels,
         false},
        {"the dual FFT's first input, its measurement's already",
         {"route", "dualFFTAnalyzers[1]", "FromChannel", in1},
         "true\n",
         dualChannels,
         false},
        {"second input to the dual FFT",
         {"route", "dualFFTAnalyzers[1]", "FromChannel", in2},
         "true\n",
         dualChannels,
         true},
        {"an output to the dual FFT",
         {"route", "dualFFTAnalyzers[1]", "FromChannel", out1},
         "error -1708: ",
         dualChannels,
         false},
        {"the sound level meter moved to input 2",
         {"route", "soundLevelMeters[1]", "FromChannel", in2},
         "true\n",
         slmInput,
         true},
        {"an input to the signal generator",
         {"route", "signalGenerators[1]", "FromChannel", in1},
         "error -1708: ",
         {"get", "signalGenerators[1]", "selectedChannels"},
         false},
        {"an input to a sine generator",
         {"route", "sineGenerators[1]", "FromChannel", in1},
         "error -1708: ",
         {"get", "sineGenerators[1]", "frequency"},
         false},
        {"a sine generator and a tool to one output",
         {"route", "{sineGenerators[1], FFTAnalyzers[1]}", "ToChannel", out1},
         "error -1708: ",
         fftChannels,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read anew for every case, so a row states only its own effect and not the total so far.
        const std::string before = script(c.probe).out;
        const ScriptAnswer a = script(c.command);
        // Compares only as many characters as the row gives. "error -1708: " checks the first 13
        // and leaves the wording after it free; an answer shorter than that simply fails to match.
        EXPECT_EQ(a.out.substr(0, c.answer.size()), c.answer) << a.out;
        const std::string after = script(c.probe).out;
        // Expectations rather than assertions, so the remaining cases still run after a failure.
        // They then start from a different state, so look at the first failing case before the
        // later ones.
        if (c.changes)
            EXPECT_NE(after, before);
        else
            EXPECT_EQ(after, before);
    }
}

} // namespace
