// An FFT analyzer driven only by tessaline-script through the real
// application: two tones played on the loopback, the distortion read at
// cursor 1 against its closed form; one tone on several routes.
#include "ScriptedApplication.h"

#include <gtest/gtest.h>

#include <QString>
#include <QThread>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using FFTAnalyzerScripts = ScriptedApplication;

TEST_F(FFTAnalyzerScripts, TheDistortionOfTwoPlayedTonesReadsAtCursorOne)
{
    if (!fftPlugInBuilt())
        GTEST_SKIP() << "the FFT Analyzer plug-in is not built";
    ASSERT_EQ(script({"make", "FFTAnalyzers"}).status, 0);
    ASSERT_EQ(script({"route", "FFTAnalyzers[1]", "FromChannel", "devices[1].inputChannels[1]"}).out, "true\n");
    const QString rate = QString::fromStdString(script({"get", "devices[1]", "nominalSampleRate"}).out).trimmed();
    ASSERT_GT(rate.toDouble(), 0.0) << rate.toStdString();
    // A fundamental and its second harmonic at 1 % of it; the newest
    // generator is the first of the list.
    for (const auto& [frequency, amplitude] : {std::pair {"1000", "0.5"}, std::pair {"2000", "0.005"}}) {
        ASSERT_EQ(script({"make", "sineGenerators"}).status, 0);
        for (const auto& [key, value] : {std::pair {"sampleRate", rate}, std::pair {"frequency", QString(frequency)},
                                         std::pair {"amplitude", QString(amplitude)}})
            ASSERT_EQ(script({"set", "sineGenerators[1]", key, value}).status, 0) << key;
        ASSERT_EQ(script({"route", "sineGenerators[1]", "ToChannel", "devices[1].outputChannels[1]"}).out, "true\n");
    }
    ASSERT_EQ(script({"set", "devices[1]", "running", "true"}).status, 0);
    ASSERT_EQ(script({"start", "FFTAnalyzers[1]"}).out, "true\n");
    for (const auto& [key, value] : {std::pair {"enableCursor1", "true"}, std::pair {"cursor1Frequency", "1000"},
                                     std::pair {"cursor1Harmonics", "1"}}) {
        const ScriptAnswer a = script({"set", "FFTAnalyzers[1]", key, value});
        ASSERT_EQ(a.status, 0) << key << ": " << a.out;
    }
    EXPECT_EQ(script({"get", "FFTAnalyzers[1]", "cursor1Frequency"}).out, "1000\n");

    // 20·log10(0.005 / 0.5), once the spectra of both tones are in.
    const double expected = 20.0 * std::log10(0.005 / 0.5);
    std::string thd;
    for (int i = 0; i < 100; ++i) {
        thd = script({"get", "FFTAnalyzers[1]", "THD"}).out;
        if (std::fabs(std::atof(thd.c_str() + thd.find_first_of("-0123456789")) - expected) < 0.1)
            break;
        QThread::msleep(200);
    }
    EXPECT_NEAR(std::atof(thd.c_str() + thd.find_first_of("-0123456789")), expected, 0.1) << thd;
    EXPECT_EQ(script({"get", "FFTAnalyzers[1]", "running"}).out, "true\n");

    // Cursor 1 follows the first channel's peak; the property answers the
    // channel itself.
    ASSERT_EQ(script({"set", "FFTAnalyzers[1]", "cursor1PeakTrack", "99"}).status, 0);
    const ScriptAnswer tracked = script({"get", "FFTAnalyzers[1]", "cursor1PeakTrack"});
    EXPECT_NE(tracked.out.find("dataChannels"), std::string::npos) << tracked.out;
    const ScriptAnswer refused = script({"set", "FFTAnalyzers[1]", "cursor1Index", "100000"});
    EXPECT_EQ(refused.out, "error -1708: Invalid value for cursor index.\n");
}

namespace {

// The numbers of an answer, in order.
std::vector<double> numbers(const std::string& text)
{
    std::vector<double> values;
    for (const char* at = text.c_str(); *at;) {
        char* end = nullptr;
        const double v = std::strtod(at, &end);
        if (end != at) {
            values.push_back(v);
            at = end;
        } else {
            ++at;
        }
    }
    return values;
}

} // namespace

TEST_F(FFTAnalyzerScripts, OneToneOnSeveralRoutesPlaysTheSameSamplesOnEach)
{
    if (!fftPlugInBuilt())
        GTEST_SKIP() << "the FFT Analyzer plug-in is not built";
    // The analyzer reads inputs 1 and 2, where the loopback returns outputs
    // 1 and 2; 1 kHz lies on a line of its default 10 Hz grid at 48 kHz.
    ASSERT_EQ(script({"make", "FFTAnalyzers"}).status, 0);
    for (const char* input : {"devices[1].inputChannels[1]", "devices[1].inputChannels[2]"})
        ASSERT_EQ(script({"route", "FFTAnalyzers[1]", "FromChannel", input}).out, "true\n") << input;
    for (const auto& [key, value] :
         {std::pair {"averagingType", "AvgN"}, std::pair {"dataWindow", "UnWn"}, std::pair {"enableCursor1", "true"},
          std::pair {"cursor1Frequency", "1000"}, std::pair {"cursor1Harmonics", "5"}}) {
        const ScriptAnswer a = script({"set", "FFTAnalyzers[1]", key, value});
        ASSERT_EQ(a.error, 0) << key << ": " << a.out;
    }
    const QString rate = QString::fromStdString(script({"get", "devices[1]", "nominalSampleRate"}).out).trimmed();
    ASSERT_EQ(script({"make", "sineGenerators"}).status, 0);
    for (const auto& [key, value] : {std::pair {"sampleRate", rate}, std::pair {"frequency", QStringLiteral("1000")},
                                     std::pair {"amplitude", QStringLiteral("0.25")}})
        ASSERT_EQ(script({"set", "sineGenerators[1]", key, value}).status, 0) << key;
    ASSERT_EQ(script({"set", "devices[1]", "running", "true"}).status, 0);
    ASSERT_EQ(script({"start", "FFTAnalyzers[1]"}).out, "true\n");

    // Each route adds the tone's samples once: one route on output 1 sets
    // the tone's level (the input's sensitivity scales it), one on output 2
    // plays it there as well, and a second one on output 1 adds the same
    // samples again (+6.02 dB).
    const double twice = 20.0 * std::log10(2.0);
    double tone = 0.0;
    struct Step {
        const char* output;
        double level1, level2; // above the tone's level; NAN: silent
    };
    for (const Step& s :
         {Step {"devices[1].outputChannels[1]", 0.0, NAN}, Step {"devices[1].outputChannels[2]", 0.0, 0.0},
          Step {"devices[1].outputChannels[1]", twice, 0.0}}) {
        SCOPED_TRACE(s.output);
        ASSERT_EQ(script({"route", "sineGenerators[1]", "ToChannel", s.output}).out, "true\n");
        std::vector<double> levels, thdn;
        const auto holds = [&](std::size_t i, double expected) {
            if (std::isnan(expected))
                return levels[i] < -100.0;
            // The first route's clean block sets the tone's level.
            const bool first = i == 0 && tone == 0.0;
            return thdn[i] < -100.0 && (first || std::fabs(levels[i] - tone - expected) < 0.01);
        };
        for (int i = 0; i < 150; ++i) {
            QThread::msleep(100);
            levels = numbers(script({"get", "FFTAnalyzers[1]", "cursor1Value"}).out);
            thdn = numbers(script({"get", "FFTAnalyzers[1]", "THDN"}).out);
            if (levels.size() == 2 && thdn.size() == 2 && holds(0, s.level1) && holds(1, s.level2))
                break;
        }
        ASSERT_EQ(levels.size(), 2u);
        ASSERT_EQ(thdn.size(), 2u);
        if (tone == 0.0)
            tone = levels[0];
        EXPECT_NEAR(levels[0] - tone, s.level1, 0.01);
        EXPECT_LT(thdn[0], -100.0);
        if (std::isnan(s.level2)) {
            EXPECT_LT(levels[1], -100.0);
        } else {
            EXPECT_NEAR(levels[1] - tone, s.level2, 0.01);
            EXPECT_LT(thdn[1], -100.0);
        }
    }
}
